#pragma once
// Free-text observations of one document in OBS (kind '1': a production batch), oldest first.
// The caller sets o_tipo and o_doc before showing it; SomenteLeitura() leaves only "Fechar".
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmObserv : public QDialog {
    Q_OBJECT
public:
    explicit TfrmObserv(QWidget* pai = nullptr);
    ~TfrmObserv() override;

    QChar o_tipo = u'1';
    int o_doc = 0;

    // Hides the entry and every button but "Fechar".
    void SomenteLeitura();

    void FormActivate();
    void cmdInserirClick();
    // "Alterar", and "Confirmar" while changing.
    void cmdAlterarClick();
    // "Remover", and "Cancelar" while changing.
    void cmdRemoverClick();
    void cmdFecharClick();

    bool Alterando() const { return alterando_; }
    int Linhas() const;
    // O_ID of the current row; 0 without one.
    int IdAtual() const;

    TfrmTopo* frmTopo;
    QLineEdit* edtO;
    QPushButton* cmdInserir;
    QPushButton* cmdAlterar;
    QPushButton* cmdRemover;
    QPushButton* cmdFechar;
    TZorbDBGrid* grd;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    void VoltaANavegar();
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
    bool alterando_ = false;
    bool aberto_ = false;
    QString obsLida_; // the text being changed, as it was read
};
