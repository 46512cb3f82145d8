#pragma once
// The reconciliation screen, opened from the cash movements: the reconciliations made, the per-box
// totals of the selected one with their check, and making or undoing one (rules in
// finance/conciliacao.h).
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class TZorbDBGrid;

class TfrmCaixaCons : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaixaCons(QWidget* pai = nullptr);
    ~TfrmCaixaCons() override;

    void FormActivate();
    void cmdFazerClick();
    void cmdDesfazerClick();

    // The reconciliation list.
    int Linhas() const;
    int Codigo(int linha) const;
    void Seleciona(int linha);
    int LinhaAtual() const;
    // The totals grid: row `linha`, column by its caption.
    int LinhasSaldos() const;
    QString TextoSaldo(int linha, const QString& titulo) const;

    TZorbDBGrid *grdCon, *grdSaldos;
    QLineEdit *edtTotalAnterior, *edtTotalEntradas, *edtTotalSaidas, *edtTotalFinal;
    QPushButton *cmdFazer, *cmdDesfazer, *cmdFechar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Atualiza();
    void CarregaSaldos();
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QStandardItemModel> conciliacoes_, saldos_;
    bool carregando_ = false;
};
