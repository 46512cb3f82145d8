#pragma once
// The generator form of the monthly fiscal files. One form for every job, chosen by `op` (set by whoever
// opens it, e.g. the navigation tree's property "op"): "1" accounting-system export and coupon file,
// "7" EFD ICMS/IPI, "8" month XML folders, "9" EFD-Contribuições, "19"/"20" EFD-Contribuições of the
// previous / second-previous month without dialogs; "S" (the default) does nothing.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TfrmTopo;
class TLabeledEdit;
class TUpDown;
class TfrmAF;

// The generators the form runs. Each is set by the part of the program that writes that file; a job
// whose generator is not there says so instead of pretending to run.
struct GeradoresAF {
    std::function<void(TfrmAF&)> GeraProsoft;           // op "1"
    std::function<void(TfrmAF&)> GeraSpedCupom;         // op "1", after the export
    std::function<void(TfrmAF&)> GeraSpedFiscal;        // op "7"
    std::function<void(TfrmAF&)> ExportaXmlPeriodo;     // op "8"
    std::function<void(TfrmAF&)> GeraSpedContribuicoes; // ops "9", "19", "20"
    // The automatic monthly chain: n = 1 previous month (F5), 2 the month before it (F6).
    std::function<void(int n)> CadeiaMensal;
};
GeradoresAF& GeradoresFormAF();
// The EFD-Contribuições step of the monthly chain for the month n back: a form with job "19" (n = 1) or
// "20" (n = 2), shown until it closes itself. Set as that step when the program starts. Answers what
// went wrong, "" when the file was written and uploaded.
QString ArquivoEFDContribuicoesDoMes(int n);
// F5/F6: the monthly chain for the month n back (shell/mensal_spedc.h), what it could not produce told.
void CadeiaMensalAF(int n);

// The month proposed for a job on `hoje` (its first day): two months back for "9" and "20", the
// previous month for every other job.
QDate PeriodoPadraoAF(const QString& op, QDate hoje);
// The title of a job; "Geração do Sintegra" for "S" and unknown codes.
QString TituloAF(const QString& op);
// The caption while a file is made: the screen's task and the notes read so far (a bare count read as the
// screen's name).
QString TituloProgressoAF(const QString& op, int feitas);

class TfrmAF : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString op MEMBER op)
public:
    explicit TfrmAF(QWidget* pai = nullptr);

    // Handlers, callable by tests.
    void FormActivate();
    void cmdOkClick();
    void cmdCClick();
    void timFecharTimer();
    void FormKeyDown(int key); // 116 F5, 117 F6
    void InformarIDs1Click();
    void updMChangingEx(int novo);
    void updAChangingEx(int novo);

    // The period on screen.
    QDate Inicio() const;
    QDate Fim() const;
    // The texts of file names: the year, and the month padded to two digits.
    QString TextoAno() const;
    QString TextoMes() const;
    // COD_FIN of the EFD ICMS/IPI file: "0" for "1-Normal", "1" otherwise.
    QString CodFin() const;

    // The registration registers and the closing block of the EFD-layout files (efd_blocos.h), with
    // the form's job.
    void GeraBloco0Cadastros(QStringList& participantes, QStringList& itens, QStringList& unidades,
                             QStringList& naturezas, QStringList& textos, QStringList& servicos,
                             QStringList& contas, QDate fim, QStringList* avisos = nullptr);
    static void GeraBloco9(QStringList& arquivo);

    QString op = QStringLiteral("S");
    QString ids_filtragem;
    // Set by a generator whose run ends the screen's work: it closes when the click is over.
    bool FechaAoTerminar = false;

    TfrmTopo* frmTopo1;
    TLabeledEdit* edtM;
    TUpDown* updM;
    TLabeledEdit* edtA;
    TUpDown* updA;
    QLabel* labT;
    QLabel* labK; // how block K of the EFD ICMS/IPI is made for the company
    QComboBox* cboT;
    TLabeledEdit* edtDI;
    TLabeledEdit* edtDF;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    QMenu* PopupMenu1;
    QAction* InformarIDs1;
    QTimer* timFechar;

protected:
    void showEvent(QShowEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void DiasDoMes(int mes, int ano);
    void Executa(const std::function<void(TfrmAF&)>& gerador);
    bool ativado_ = false;
};
