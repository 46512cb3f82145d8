#pragma once
// Accounts payable and receivable (CONTA_PR, one row per instalment): the status letters, the list
// query of the accounts screen with its filters and order, the values it shows, and the opening fix of
// the old note-number column.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

namespace ContasPR {

// The status letters of the status list, in its order; "C" (cancelled) has its own radio.
inline const QString LetrasSituacao = QStringLiteral("VAPBD");
// "A = em aberto" and the like: the captions of the status list and of the radio.
QString LegendaSituacao(QChar letra);
// The status as the details panel titles it ("P = parcial"); empty for "V".
QString SituacaoDetalhe(QChar letra);

// The choices of "Ordenar por:".
QStringList OpcoesOrdem();
inline const QString OrdemPadrao = QStringLiteral("Vencimento");

struct FiltroContas {
    QChar pr = u'R';         // 'P' payables, 'R' receivables
    bool canceladas = false; // the radio "C = canceladas": the letters are ignored
    QString letras;          // the checked letters of the status list
    int pessoa = 0;          // 0: every person
    QString titulo;          // empty: every title number
    QString ordem = OrdemPadrao;
    QDate apartir; // accounts due strictly after this day
};

// The status clause: "and a.cpr_situacao in(...,"Z")", so an empty choice lists nothing.
QString ClausulaSituacao(const FiltroContas& filtro);
// The list query of the screen. Besides every CONTA_PR column: P_NOME, P_APELIDO, CC_NOME (code " - "
// name), NOME_CTA (code " - " name), VALOR (value plus additions and discounts), VALORABERTO (VALOR less
// the paid value) and NOME (nickname, else name, else the cost-centre text), the values worked out in
// fixed point by the database.
QString SQLContas(const FiltroContas& filtro);

// The day the list opens from: ten days before `hoje`, or the day before the oldest open or partly paid
// account of kind `pr` when that falls due earlier, so nothing overdue is out of sight.
QDate InicioDaLista(QChar pr, QDate hoje);

// Rows with no title number but an old note number get that number as their title; the number of rows
// that needed it.
int CorrigeTitulosAntigos();

} // namespace ContasPR
