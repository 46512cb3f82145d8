#pragma once
// "Transferências de Caixa", opened from the cash-movement screen: the transfers from a chosen day, the
// insertion of one between two active boxes and its deletion (rules in finance/caixa_transferencias.h).
#include <QDialog>

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmCaixaTrans : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaixaTrans(QWidget* pai = nullptr);
    ~TfrmCaixaTrans() override;

    void AbreLista();
    void cmdInserirClick(); // both boxes asked, then the panel
    void AbrePainel(int origem, int destino);
    void cmdApagarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();

    int Linhas() const;
    QVariant Valor(int linha, const QString& campo) const;
    void Seleciona(int linha);
    int LinhaAtual() const;

    QWidget* panLista;
    QDateEdit* dtpInicio;
    TZorbDBGrid* grd;
    QPushButton *cmdInserir, *cmdApagar, *cmdFechar;
    QWidget* pan;
    QLineEdit *edtOrigem, *edtNomeOrigem, *edtSaldoOrigem;
    QLineEdit *edtDestino, *edtNomeDestino, *edtSaldoDestino;
    QDateEdit* dtpData;
    QLineEdit *edtValor, *edtObs;
    QPushButton *cmdConfirmar, *cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraPainel(bool mostra);
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};
