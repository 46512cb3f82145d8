#pragma once
// The cost of a product at a date from its last purchase or, for a manufactured product, from the
// components of its last confirmed lot; and the last-cost table TEMP_ULTIMO_CUSTO. They only read
// notes, items, lots and products, apart from that table.
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

namespace TdmoB {

// What the last purchase line of a product tells. Fields keep their values when a guard refuses the
// call, except the four of the last line, which every call clears first.
struct DadosUltimaCompra {
    int not_numE = 0;
    QDateTime not_dhE;
    int p_idE = 0;
    QString p_nomeE, p_cnpjE, p_ufE;
    int itn_cfopE = 0;
    Moeda itn_prvenE, Icms_ST_UniE;
    QString cidadeE;
    int itn_idxE = 0;
    QString itn_cstE, not_chaveE, diE;
    Moeda fsdE, AliqICMS, ValICMS, ValIPI; // expenses, ICMS rate (as charged), ICMS and IPI, per unit
    Moeda ReducaoBaseICMS;                 // the line's base reduction, percent
    // The line's ICMS value was never filled (a note older than the column): the note is silent on it.
    bool IcmsNaoInformado = false;
};

// The date the look-ups give when they found no note (1 January 2001).
QDateTime DataSemCompra();

// Unit cost of the product up to the end of the day of `dataMov`: its last lot, purchase or other entry,
// else the cost it states (MAT_PRCOM); never a sale. 0 when none is found. An unknown
// product ("Ítem não existe.") or a date after tomorrow ("Data Inválida.") is refused with 0.
Moeda busca_ultimo_custo(const QString& mat_id, const QDateTime& dataMov);

// The last purchase line of the product up to the end of the day of `dataMov`: the item's key (ITN_ID);
// -1 when the cost came from the last lot of a manufactured product; 0 when nothing was found or the
// call was refused (the same guards as busca_ultimo_custo).
int busca_ultima_compra(const QString& mat_id, const QDateTime& dataMov, DadosUltimaCompra& compra);

// 1 when the product's last purchase was an import (CFOP above 3000), else 0.
int busca_ultima_origem(const QString& mat_id);

// Refreshes TEMP_ULTIMO_CUSTO for every product, a purchase costed by the entry's own rule
// (PartesCustoItemEntrada); a product without purchase keeps its row. A row that can't be written ends the
// run with AbortaSilencioso (the gateway showed why) and the old row stays.
void Salva_Custo_ultima_compra();

} // namespace TdmoB
