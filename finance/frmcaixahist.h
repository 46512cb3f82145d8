#pragma once
// The screen of standard entry texts "Cacastro de Historicos de Lançamento", opened from the cash
// movements: the list of texts with their box and direction, insertion and deletion (rules in
// finance/caixa_historico.h).
#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmCaixaHist : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaixaHist(QWidget* pai = nullptr);
    ~TfrmCaixaHist() override;

    void FormActivate();
    void cmdInserirClick(); // the box asked, then the panel
    // The panel for box `cx_id` (0: every box).
    void AbrePainel(int cx_id);
    void cmdApagarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();

    int Linhas() const;
    QVariant Valor(int linha, const QString& campo) const;
    QString TextoCelula(int linha, const QString& campo) const;
    void Seleciona(int linha);
    int LinhaAtual() const;

    TZorbDBGrid* grd;
    QWidget* panBotoes;
    QPushButton *cmdInserir, *cmdApagar, *cmdFechar;
    QWidget* pan;
    QLineEdit* edtTexto;
    QComboBox* cboTipo;
    QLineEdit *edtCaixa, *edtNomeCaixa;
    QPushButton *cmdConfirmar, *cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void AbreLista();
    void MostraPainel(bool mostra);
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};
