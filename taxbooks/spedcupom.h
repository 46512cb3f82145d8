#pragma once
// The coupon file in the EFD ICMS/IPI line form, written for the accounting system after its
// fixed-width files (job "1" of the fiscal-files screen): the fiscal-printer coupons of the day interval
// (C400 to C490), the received transport documents (D100, D190), the month's apportionment (block E), the
// year-end inventory total in the February file and the blocks the layout requires.
#include "core/moeda.h"
#include "taxbooks/efd_blocos.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TfrmAF;

struct ExecucaoSpedCupom {
    QDate ini, fim;       // the day interval, both days included
    int mes = 0, ano = 0; // the screen's month (apportionment, February file)
    QString codFin = QStringLiteral("0");
    QStringList arquivo, blocoC, blocoD, blocoE;
    ColecoesSped colecoes; // participants and items; units filled by the block-0 writer
    Moeda inventario;      // February: the total of 31 December
    QStringList avisos;    // note reconciliation lines
    QString recusa;        // why the file is not made, in words for the user; empty when it may be
};

// COD_VER on `fim`: "001" before 2009 up to "006" from July 2012 on.
QString VersaoLeiauteSpedCupom(QDate fim);

// The fiscal printers' C400 to C490 lines of the interval into `e.blocoC`; their items join `e.colecoes`.
void RegistrosECFSpedCupom(ExecucaoSpedCupom& e);
// D100 and D190 of the interval's transport documents into `e.blocoD`; their carriers join the collections.
void RegistrosCTCSpedCupom(ExecucaoSpedCupom& e);
// E001 to E990 of the month's apportionment into `e.blocoE`; a revenue code the company's state lacks
// sets `e.recusa`.
void BlocoESpedCupom(ExecucaoSpedCupom& e);

// The whole run on the screen's interval. True when the file reached both its places.
bool GeraSpedCupom(TfrmAF& form);
