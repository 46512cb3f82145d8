#pragma once
// The free texts of a note for the XML (infAdProd, infCpl) and the printed forms: each builder reads
// the database and appends whole lines to the caller's list; the caller orders, separates and cuts them.
// Money as "#,##0.00" the Brazilian way (1.234,56).
#include "core/moeda.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The composition of a production lot (the list is emptied first): serial-numbered components, or all.
void TextoComposicaoLote(int lop_id, QStringList& lista);
// Serial numbers made in the item's lot and sent out by its note.
void TextoNumerosSerieItem(int itn_id, QStringList& lista);
// The item's labels as serial numbers.
void TextoEtiquetasItem(int itn_id, QStringList& lista);
void TextoIPIDevolvido(int not_id, QStringList& lista);
// The same for a note whose NOT_VIPIDEVOL is already read.
void TextoIPIDevolvido(int not_id, Moeda devolvido, QStringList& lista);
void MensagensNota(int not_id, QStringList& lista);
// Bahia's notice for goods sent for or back from repair without ICMS.
void TextoICMSSuspenso(int cfop, QStringList& lista, Moeda valorIcms, QDate dia);
// Bahia's reduced-base notice, by the note's day.
void TextoReducaoICMS(int not_id, QStringList& lista, const QDateTime& dataNota);
// Its notice for a note known to have an item of reduced base (CST_ID ending in 20).
void TextoCargaReduzidaICMS(QStringList& lista, const QDateTime& dataNota);
void TextoDI(int not_id, QStringList& lista);
// The same from the note's FIS_CFOP, NOT_DI, NOT_DATA_DI and NOT_V_ICMS already read.
void TextoDI(int cfop, const QString& di, const QDate& dataDi, Moeda valorIcms, QStringList& lista);
// One totals line per item CFOP, when the note has more than one.
void TextoTotaisCFOP(int not_id, QStringList& lista);
// Its lines for a note known to have more than one item CFOP.
void TextoTotaisPorCFOP(int not_id, QStringList& lista);
// The shared texts linked to the note's items.
void TextosItens(int not_id, QStringList& lista);

// "#,##0.00": 1.234,56 and -0,50.
QString FormataMoedaMilhar(Moeda valor);
