#pragma once
// The free-text messages printed in the body of one note (LMSG_NOTAS, at most five added here) and
// the catalogue of standard messages (CMSG) they are usually taken from.
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class TfrmTopo;
class TZorbDBGrid;

class TfrmLMN : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaximoMensagens = 5;

    explicit TfrmLMN(QWidget* pai = nullptr);
    ~TfrmLMN() override;

    int NOT_ID = 0;
    int LMN_ID = 0;
    // 'I' inserting, 'A' changing.
    QChar op;

    // The note may not be edited: the note tab keeps only "Fechar".
    void ModoConsulta();

    void FormActivate();
    void pgcChange();
    void cmdIClick();
    void cmdAClick();
    void cmdOkClick();
    void cmdCClick();
    void cmdRClick();
    void cmdAdClick();
    void cmdFClick();

    bool NaAbaNota() const;
    int Linhas() const;
    // The trimmed text of the selected row; empty without one.
    QString TextoSelecionado() const;
    void SelecionaLinha(int linha);
    bool EditandoTexto() const;

    TfrmTopo* frmTopo;
    QTabWidget* pgc;
    QWidget* tasNF;
    QWidget* tasP;
    TZorbDBGrid* grd;
    QWidget* panB;
    QPushButton* cmdI;
    QPushButton* cmdA;
    QPushButton* cmdR;
    QPushButton* cmdF;
    QPushButton* cmdAd;
    QWidget* pan;
    QLineEdit* edtN;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    void Cores(bool catalogo);
    void MostraEntrada(bool mostra);
    QWidget* conteudo_;
    QString lida_; // the line being changed, as it was when the change began
    std::unique_ptr<QSqlQueryModel> q_;
    bool aberto_ = false;
};
