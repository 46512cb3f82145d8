#pragma once
// Standard entry texts (CAIXA_HISTORICO): ready-made descriptions offered by the cash-movement screen,
// bound to one box or to every box, to entries, exits or both. Inserted and deleted, never changed; the
// screen is finance/frmcaixahist.h.
#include <QChar>
#include <QString>
#include <QStringList>

namespace CaixaHistorico {

// The choices of "Tipo" in the edit panel, and the letter each one stores (null for "TODOS").
inline const QStringList OpcoesTipo = {QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA"),
                                       QStringLiteral("TODOS")};
QString LetraTipo(const QString& opcao);
// The grid's "Tipo": "ENTRADAS", "SAÍDAS" or "TODAS".
QString LegendaTipo(const QString& letra);

// The grid of the screen: every text with its box's name, by box name and text.
QString SQLLista();

// The texts offered for a movement of box `cx_id` in direction `es` ('E' entry, 'S' exit): those of the
// box and those of every box, for that direction or for both, sorted.
QStringList Textos(int cx_id, QChar es);

// "Confirmar": the text (trimmed, upper case) stored for box `cx_id` (0: every box) and the "Tipo"
// chosen. False, after "O preenchimento do campo Histórico Padrão é obrigatório.", for a blank text.
bool Insere(const QString& texto, const QString& tipo, int cx_id);

// "Apagar", after its question; true when the row is gone.
bool Apaga(int ch_id);

} // namespace CaixaHistorico
