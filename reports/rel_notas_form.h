#pragma once
// "Notas de Entrada" / "Notas de Saída": the notes of a period, or their items, with their taxes, to the
// listing window or to a spreadsheet, followed on request by the summary per CFOP. Also run unattended
// (automatico 1 or 2) to save last month's items spreadsheet. The rows are reports/rel_notas.h; the
// handlers read the controls into OpcoesRelNotas and call them.
#include "reports/rel_notas.h"

#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TfrmTopo;
class TPlanilha;

class TfrmRES : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRES(QWidget* pai = nullptr);

    // The items report, installed by its own routines; while it is missing "Produtos" is refused.
    struct RelatorioItens {
        // The heading row and types (spreadsheet) or line (listing), with the cost column or not.
        std::function<void(TfrmRES& form, QStringList& lista, TPlanilha* planilha, bool custo)> Cabecalho;
        // The rows; the product of a one-product run, empty otherwise.
        std::function<QString(TfrmRES& form, QStringList& lista, TPlanilha* planilha, bool custo)> Monta;
        // The product summary lines after the rows.
        std::function<void(TfrmRES& form, QStringList& lista, const QString& produto)> Resumo;
    };
    static RelatorioItens& Itens();
    // "Conferência Prossoft"; the button is disabled while it is missing.
    static std::function<void(TfrmRES& form)>& ConferenciaProssoft();
    // The upload of the automatic run; tests replace it.
    static std::function<bool(const QString& arquivo)>& EnviaArquivoAutomatico();

    // 0 interactive, 1 automatic for last month, 2 for the month before; set before showing.
    int automatico = 0;

    void FormActivate();
    void cmdLClick();
    // The selection of the notes into `condicao`, the kinds' description appended to `descricao`;
    // false when no period is set (the period dialog is offered first).
    bool FiltroTiposNota(QString& condicao, QStringList& descricao);
    void cmdTudoClick();
    void cmdNadaClick();
    void radFCClick();
    void cmdFCClick();
    void timFecharTimer();
    void chkEntradasClick();
    void chkSFClick();
    void cmdDPClick();
    void radCClick();
    void radClick();

    // The options as the controls hold them.
    OpcoesRelNotas Opcoes() const;
    // "Notas Fiscais" (0) or "Produtos" (1); "Todas" (0) or "De Uma Pessoa " (1); "Válidas" (0) or
    // "Canceladas" (1).
    int Tipo() const;
    void setTipo(int indice);
    int Pessoa() const;
    void setPessoa(int indice);
    int Validade() const;
    void setValidade(int indice);
    // Ticks or unticks one kind by caption; false when it is not in the list.
    bool MarcaTipo(const QString& legenda, bool marcado);
    // The path of the last automatic spreadsheet saved; empty before.
    QString ArquivoAutomatico() const { return arquivoAutomatico_; }
    // Whether the server took that spreadsheet.
    bool EnviadoAutomatico() const { return enviadoAutomatico_; }

    TfrmTopo* frmTopo1;
    QGroupBox* rad;
    QButtonGroup* grpRad;
    QLabel* labD1;
    QLineEdit* edtD1;
    QLineEdit* edtD2;
    QPushButton* cmdDP;
    QGroupBox* radFC;
    QButtonGroup* grpRadFC;
    QPushButton* cmdFC;
    QLabel* labFC;
    QLineEdit* edtFC;
    QLineEdit* edtNFC;
    QGroupBox* radC;
    QButtonGroup* grpRadC;
    QCheckBox* cbxT;
    QLabel* labFilCFOP;
    QLineEdit* edtFilCFOP;
    QCheckBox* cbxEx;
    QCheckBox* chkDI;
    QCheckBox* chkRST;
    QListWidget* chkUnicoES;
    QCheckBox* chkEntradas;
    QCheckBox* chkSaidas;
    QCheckBox* chkCTC;
    QCheckBox* chkNS;
    QCheckBox* chkUltimaEntrada;
    QCheckBox* chkSF;
    QCheckBox* chbRecPC;
    QToolButton* cmdTudo;
    QToolButton* cmdNada;
    QPushButton* cmdL;
    QPushButton* cmdF;
    QPushButton* BitBtn1;
    QTimer* timFechar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FormCreate();
    // The automatic branch after the report: save, upload, close a second later.
    bool GravaAutomatico(TPlanilha& planilha);
    template <typename Metodo> void Protegido(Metodo metodo);

    QString arquivoAutomatico_;
    bool enviadoAutomatico_ = false;
};
