#pragma once
// The unattended monthly run (first parameter "SPEDC"): last month's notes report, the EFD-Contribuições
// conference sheet and the EFD-Contribuições file, each saved and uploaded by its own screen, then the
// run's date in CONFIG. Neither the second data module nor a window of the session takes part.
//
// Installation data, in ZORB_INSTALACAO.INI beside the executable:
//
//     [Mensal]
//     ; branches whose month's rent (SPED_F100) must be booked before the run
//     FiliaisAluguel=12345678000190,12345678000270
//     ; the head office, which sends no EFD-Contribuições file
//     Matriz=12345678000100
#include <QString>
#include <QStringList>

#include <functional>

// The steps, set by the parts of the program that produce them. A step left empty is reported as not
// produced, and the run is not recorded as done.
struct EtapasMensais {
    // TfrmRES with automatico = n (months back); answers what went wrong, "" when the spreadsheet was
    // saved and uploaded.
    std::function<QString(int n)> RelatorioNotas;
    // Mode n: the month n back, unattended. Answers what went wrong, "" when the sheet was written.
    std::function<QString(int modo)> PlanSpedContribuicoes;
    // The month n back: TfrmAF with op "19" (n = 1) or "20" (n = 2); answers what went wrong (the file
    // not written, its upload refused), "" when the file was written and uploaded.
    std::function<QString(int n)> ArquivoEFDContribuicoes;
};
EtapasMensais& EtapasMensalSpedc();

struct ResultadoMensal {
    bool aluguelLancado = true;
    QStringList naoProduzidos;
    QStringList falhas; // produced by its step but not written or not sent, with the reason
};

// Where the run says what it did and did not produce (also on the standard error).
QString ArquivoLogMensal();
// A dated line of that log.
void RegistraExecucaoMensal(const QString& texto);
// The run of a copy older than the database, which ends before producing anything.
inline const QString MsgMensalVersaoAnterior = QStringLiteral(
    "Execução mensal não feita: o banco de dados foi atualizado por uma versão mais nova do programa, em "
    "outra máquina, e esta faria os arquivos do mês por regras superadas. Atualize o programa neste "
    "computador.");

// The rent check, the steps in their order and, when every file was produced and sent,
// CONFIG.PRO_DATA_SPEDC_AUTO.
// A rent missing stops it after "Aluguel não lançado." (20 s).
ResultadoMensal ExecutaMensalSpedc();

// True while ExecutaMensalSpedc runs: nobody is there to answer a message, so the steps log and go on.
bool ExecucaoMensalEmCurso();

// F5/F6 of the fiscal-files screen: the same steps for the month n back (1 the previous month, 2 the one
// before); no rent check, no date recorded. Returns the outputs this version could not produce.
ResultadoMensal CadeiaMensal(int n);
