#pragma once
// Purchase orders (ORDCOMPRA with its items ORDCOMPRA_ITEM and instalments ORDCOMPRA_CP): entry and
// change of the header, items, approval, invoicing, deletion and cancellation, and the carrier. Orders
// move no stock and create no accounts. Every refusal is told to the user here and stores nothing; the
// writes of one action go in one transaction. The screen (finance/frmpedidocompra.h) calls these.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TransacaoBanco;

namespace PedidosCompra {

// Rights of the purchase orders (elements of Direitos).
inline constexpr int DireitoIA = 70;     // USU_IA_OC
inline constexpr int DireitoAprova = 71; // USU_APR_OC
inline constexpr int DireitoRecebe = 72; // USU_REC_OC

// "EM ABERTO", "APROVADA", ... as messages and printouts name the state letter.
QString NomeSituacao(QChar situacao);
// The order's state read from the database; a null QChar when the order doesn't exist.
QChar Situacao(int oc_id);
int QuantidadeItens(int oc_id);

// Inside an operation's transaction: the order's row locked and its state read again, so that what
// another workstation committed meanwhile is seen; a null QChar when the order is gone.
QChar TravaOrdem(TransacaoBanco& t, int oc_id);
// What the loser of a change of state is told when the order went from the state it read to `agora`.
QString MsgSituacaoMudou(QChar agora);
// A receipt of an order cancelled since it was read.
inline const QString MsgOrdemCancelada =
    QStringLiteral("Essa ordem de compra foi cancelada em outra estação. O recebimento não foi informado.");

struct Parcela {
    QDate data;
    Moeda valor;
};
// "dd/mm/yyyy", two blanks, the amount "#0.00" right-aligned in 15 characters.
QString LinhaParcela(const Parcela& parcela);
// False when the line holds no valid day or amount.
bool LeLinhaParcela(const QString& linha, Parcela& parcela);

// "#,##0.00000": an item's unit price, as the item grid and the printed order show it.
QString FormataCincoCasas(double valor);
// An item's value from its exact unit price (a price of 0,00456 is not 0,0046), as the grid shows it.
Moeda ValorItem(Moeda quant, double preco);

// The edit panel as typed.
struct Cabecalho {
    int p_id = 0;
    QString contato;
    QString lentrega;
    QString obs;
    int p_id_trans = -1;     // -1 none, 0 the supplier itself, else the carrier
    QChar freteConta = u'1'; // '1' CIF, '2' FOB
    QString frete;           // typed in the local format
    QChar moeda = u'R';      // 'R', 'D', 'E'
    QString taxa;            // typed exchange rate
    QDate dataFatur;
    QString prazo;     // delivery term in days, typed
    QChar modalidade;  // null normal, 'A' fixed assets, 'C' consumption
    RegistroLido lido; // a change: the order as "Alterar" read it
};

enum class CampoRecusado { Nenhum, Frete, Prazo };
// The checks of "Confirmar", in order; the first failure is told and named.
CampoRecusado ConfereCabecalho(const Cabecalho& c);

// "Confirmar": with `oc_id` 0 a new order (state "0", value 0), otherwise the change of that order with
// its value recomputed, claimed as `c.lido` holds it (another workstation's change meanwhile is told and
// not overwritten). With `gravaParcelas` the order's instalments become `parcelas`. Everything in one
// transaction. The order's key, 0 when refused or not stored.
int GravaOrdem(int oc_id, const Cabecalho& c, bool gravaParcelas, const QList<Parcela>& parcelas);

// The statement that recomputes OC_VALOR = rate x the sum of quantity x unit price (four decimals).
QString SQLRecalculaValor(int oc_id);

enum class Remocao { Nada, Apagada, Cancelada };
// The delete button: an open or approved order deleted, an invoiced one cancelled, after the question.
// `vista`, the state the list showed it in: found in another state that offers nothing, the change is
// told.
Remocao ApagaOuCancela(int oc_id, QChar vista = QChar());

// "Inserir Ítem": the product search is `escolheMaterial` (it answers the code, empty when cancelled).
// True when the item was stored.
bool InsereItem(int oc_id, const std::function<QString()>& escolheMaterial);
// Stores one item and the order's new value together; `mat_id` empty for an item without registration.
bool GravaItem(int oc_id, const QString& mat_id, const QString& descricao, Moeda quant, double preco);
bool RemoveItem(int oc_id, int oci_id);

// "Aprovar", "Remover Aprovação" and "Faturar": true when the state changed (the message shown).
bool Aprova(int oc_id);
bool RemoveAprovacao(int oc_id);
bool Fatura(int oc_id);

// "Definir Transportadora" and "... como o mesmo": the right test (a carrier once set, 0 included, is
// changed only by the administrator), then P_ID_TRANS = the carrier, or 0 for the supplier itself.
// `atual` is the carrier as the test read it (empty for none): one set or changed on another workstation
// while the search was open is not replaced.
bool PodeDefinirTransportadora(int oc_id, QString& atual);
bool DefineTransportadora(int oc_id, int p_id_trans, const QString& atual);

} // namespace PedidosCompra
