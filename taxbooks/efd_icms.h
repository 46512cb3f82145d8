#pragma once
// The monthly EFD ICMS/IPI file (the digital ICMS/IPI book): the run of the generator form's job "7",
// the company's registers of block 0 (0000 to 0100), the gathering of the blocks in file order and
// the counting registers of blocks 0, C and D. The month must have its apportionment.
#include "taxbooks/efd_blocos.h"

#include "core/moeda.h"
#include "taxrules/situacao_ipi.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LinhasGuardadas;

class TfrmAF;

// What one run holds while the blocks are written (created at its start, dropped at its end).
struct ExecucaoSpedFiscal {
    QString op = QStringLiteral("7");
    QDate ini, fim;
    QString codFin;  // "0" normal, "1" rectifying
    QString indAtiv; // "0" industrial or equivalent, "1" other
    int apu_id = -1; // the month's APURACAO row
    QString codMun;  // the company's municipality code (0000)

    QStringList arquivo; // the lines of the file, in file order
    QStringList blocoC;  // C100 groups of the notes, then the fiscal printers' C400 groups
    QStringList energia; // C500/C590 of the electricity bills, after the C400 groups
    // When set, the note walk moves blocoC's lines here as it goes: they come before blocoC's.
    std::shared_ptr<LinhasGuardadas> blocoCGuardado;
    QStringList blocoD;     // D100/D190
    QStringList blocoE;     // E001 to E990
    QStringList blocoK;     // K001 to K990
    QStringList inventario; // H010 lines of the February file
    QStringList exportacoes; // 1100 and 1105 of the exports concluded in the month
    ColecoesSped colecoes;  // participants, items, natures, texts; services and accounts stay empty

    // Parallel lists: a state, the interstate-sharing ICMS due to it and its poverty-fund amount (the
    // sales'), and the same returned (the returns', credits of E310). A list shorter than ufs reads 0.
    QStringList ufs, difal, fcp, difalCredito, fcpCredito;
    // The sales' sharing and its fund per state and day of issue: a state where the company has no
    // registration is paid by a GNRE at each operation (Convênio ICMS 236/2021).
    struct PartilhaDoDia {
        Moeda difal, fcp;
    };
    QMap<QString, QMap<QDate, PartilhaDoDia>> partilhaPorDia;
    bool st = false; // a valid note carries ICMS substitution: block E writes E200 to E250
    QStringList avisos;
    QString recusa;         // why the file is not made, in words for the user; empty when it may be
    CstIpiC170 situacaoIpi; // C170's CST_IPI, with what it read of the registry
    // The credits' PIS/COFINS CST by the month's revenue, as the EFD-Contribuições states them; read at the
    // first credit line.
    std::optional<QString> cstCredito;
};

// The writers of the other blocks, set by the parts of the program that write them. A step without
// its writer adds nothing.
struct EtapasSpedFiscal {
    std::function<void(ExecucaoSpedFiscal&)> BlocoD;     // transport documents into blocoD
    std::function<void(ExecucaoSpedFiscal&)> Inventario; // February: inventory of 31 December
    std::function<void(ExecucaoSpedFiscal&)> BlocoC400;  // fiscal printers into blocoC
    std::function<void(ExecucaoSpedFiscal&)> BlocoK;     // into blocoK
    std::function<void(ExecucaoSpedFiscal&)> BlocoB;     // appended to the file
    std::function<void(ExecucaoSpedFiscal&)> BlocoE;     // into blocoE, appended as written
    std::function<void(ExecucaoSpedFiscal&)> BlocosGHK1; // appended to the file
};
EtapasSpedFiscal& EtapasFormSpedFiscal();

// The save dialog of the file: the proposed name in, the chosen path out (empty: cancelled).
std::function<QString(const QString& proposto)>& EscolheArquivoSpedFiscal();

// COD_VER of the layout in force on `fim`.
QString VersaoLeiauteSpedFiscal(QDate fim);
// IND_PERFIL: "A" for the group's companies (and the one other company of the switch below) in BA,
// ES or SP from February 2023 on, "B" otherwise.
inline const QString InterruptorPerfilASpedFiscal = QStringLiteral("SpedFiscalPerfilA");
QString PerfilSpedFiscal(QDate fim, const QString& cnpj, const QString& uf);

// The run of job "7" on the period of the form; every message of the run is its own.
void GeraSpedFiscal(TfrmAF& form);

// The note walk of the month: each selected note reconciled with its items, then its block C lines.
// `progresso` gets the count of notes done.
void NotasSpedFiscal(ExecucaoSpedFiscal& e, const std::function<void(int)>& progresso = {});
