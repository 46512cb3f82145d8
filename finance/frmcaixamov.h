#pragma once
// The cash-movement screen: the movements of one box from a chosen day with its balance, direct entries
// and exits typed on an edit panel, the statement, and the doors to transfers, reconciliation and
// standard texts (rules in finance/caixa_movimentos.h).
#include <QChar>
#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmMCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMCaixa(QWidget* pai = nullptr);
    ~TfrmMCaixa() override;

    QStringList CX_ID_LIST, CX_NOME_LIST;
    QChar OP; // 'E', 'S' inserting an entry or exit; '1', '2' changing one

    void FormActivate();
    void Atualiza();
    int CaixaAtual() const; // 0 without an active box
    void cmdEntradaClick();
    void cmdSaidaClick();
    void cmdAlterarClick();
    void cmdApagarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void cmdTransferenciasClick();
    void cmdConciliacaoClick();
    void cmdHistoricosClick();
    void cmdExtratoClick();

    int Linhas() const;
    QVariant Valor(int linha, const QString& campo) const;
    void Seleciona(int linha);
    int LinhaAtual() const;

    QWidget* panPrincipal;
    QLabel* lblNenhum;
    QComboBox* cboCaixa;
    QLineEdit* edtSaldo;
    QDateEdit* dtpInicio;
    QPushButton *cmdEntrada, *cmdSaida, *cmdAlterar, *cmdApagar, *cmdTransferencias, *cmdConciliacao,
        *cmdHistoricos, *cmdExtrato, *cmdFechar;
    TZorbDBGrid* grd;
    QWidget* panEdicao;
    QLabel* lblTitulo;
    QLabel* lblCodigo;
    QLineEdit* edtCodigo;
    QDateEdit* dtpData;
    QComboBox* cboHistorico;
    QLineEdit *edtDoc, *edtValor;
    QPushButton *cmdConfirmar, *cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void AbrePainel(QChar op, const QString& titulo);
    void MostraPainel(bool mostra);
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
    bool ativado_ = false;
};
