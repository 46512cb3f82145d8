#pragma once
// The monthly apportionment screen: the apportioned months, the CFOP lines and totals of the selected
// month with its ICMS and IPI summaries; it generates the next month, regenerates a chosen month,
// deletes the latest month and leads to the adjustments and the PIS/COFINS credit registers.
#include "core/moeda.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class TfrmTopo;
class TZorbDBGrid;

// The PIS/COFINS credit-control actions of the "Créditos Fiscais" menu, set by the credit registers;
// each gets the selected apportionment. An item whose action is not set stays disabled.
struct AcoesCreditosApuracao {
    std::function<void(int apu_id)> ControlePis;
    std::function<void(int apu_id)> ControleCofins;
    std::function<void(int apu_id)> RepeteMesAnterior;
};
AcoesCreditosApuracao& CreditosApuracao();

class TfrmApuracao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmApuracao(QWidget* pai = nullptr);
    ~TfrmApuracao() override;

    // Handlers, callable by tests.
    void FormActivate();
    void qAfterScroll();
    void cmdGAClick();
    void cmdRMClick();
    void cmdAAClick();
    // "Reaberturas": every recorded reopening of a closed month, who, when and why.
    void cmdReabClick();
    void cmdCredClick();
    void cmdRfClick();
    void Button4Click();
    void Button1Click(); // "Inserir Ajuste ICMS"
    void Button2Click(); // "Remover Ajuste ICMS"
    void Button5Click(); // "Inserir Ajuste IPI"
    void Button6Click(); // "Remover Ajuste IPI"

    void AtualizaApuracoes();
    void MostraItensApuracao();
    void HabilitaBotoes(bool habilitado);
    void PedeMesInicial();
    void ResumoApuracaoIcms();
    void ResumoApuracaoIpi();
    // Generates a month and shows it with its balances, brought forward from row `anterior` (0: typed).
    void CalculaApuracao(int apu_id, int ano, int mes, Moeda saldoIcms, Moeda saldoIpi, int anterior);
    // Balances of the selected apportionment, then the list on it and the summaries rebuilt.
    void RecalculaSaldos();

    // The selected row: APU_ID (0 without rows), month and year.
    int ApuracaoAtual() const;
    int MesAtual() const;
    int AnoAtual() const;
    int Linhas() const;
    // Selects the apportionment apu_id.
    void SelecionaApuracao(int apu_id);

    TfrmTopo* frmTopo1;
    TZorbDBGrid* ZorbDBGrid1; // q
    QTabWidget* pc;
    TZorbDBGrid* ZorbDBGrid2; // qE
    TZorbDBGrid* ZorbDBGrid3; // qS
    QLineEdit *labEnt_VC, *labEnt_BC_ICMS, *labEnt_V_ICMS, *labEnt_BC_IPI, *labEnt_V_IPI;
    QLineEdit *labSai_VC, *labSai_BC_ICMS, *labSai_V_ICMS, *labSai_BC_IPI, *labSai_V_IPI;
    QListWidget* lbx;
    QListWidget* lbxI;
    QPushButton *cmdGA, *cmdRM, *cmdCred, *cmdRf, *cmdAA, *cmdReab, *Button4;
    QPushButton *Button1, *Button2, *Button5, *Button6;
    QMenu* menuCred;
    QMenu* menuRF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    void AbreItens(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& condicao);
    void LigaCursor();
    void ArrumaGradeMeses();
    // The value of a column of the selected row.
    QVariant Campo(const char* coluna) const;

    std::unique_ptr<QSqlQueryModel> q_, qE_, qS_;
    bool aberto_ = false;
};
