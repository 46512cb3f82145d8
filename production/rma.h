#pragma once
// Repair and return orders (RMA) and their exchange items (ITEM_RMA): the order's life "A" in progress
// → "C" confirmed (exchange moved in stock, serials updated) → "E" delivered, the checks of saving, the
// items with their serial numbers, and the service-order printout. Every write that depends on the
// order's state says that state in its WHERE, so an order another workstation confirmed, delivered or
// deleted meanwhile is refused instead of being moved twice.
#include "core/moeda.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>

namespace RMA {

inline constexpr int DireitoConsulta = 51; // USU_C_RMA
inline constexpr int DireitoAltera = 52;   // USU_IA_RMA
inline constexpr int DireitoConfirma = 53; // USU_CONF_RMA
inline constexpr int EstoqueNaoConforme = 2;
inline constexpr int FluxoTrocaGarantia = 13;

// "EM ANDAMENTO", "CONFIRMADO", "ENTREGUE" (any other letter).
QString TextoSituacao(const QString& letra);
// The order list of a state ('A', 'C', 'E'), of one customer when `p_id` > 0.
QString SqlLista(QChar situacao, int p_id);
// The item list of an order.
QString SqlItens(int rma_id);

struct Ordem {
    int rma_id = 0;
    int p_id = 0;
    bool garantia = false;
    QString mat_id, equipamento, ns, defeitoI, defeitoC;
    std::array<QString, 7> obs;
};

// The checks before every saving, confirmation and delivery included: false after the message.
bool ConfereGravacao(const QString& equipamento, const QString& ns);
bool TemItens(int rma_id);
// A new order in progress; its number, drawn by the server.
int Insere(const Ordem& o);
// Saves a change of an order still in progress; false after its message. Taken out of warranty, it must
// hold no exchange item, also one another workstation inserts meanwhile: told, AbortaSilencioso thrown.
bool Altera(const Ordem& o);
// Asks (focus on "Não") and deletes the order in progress with its items, together.
bool Apaga(int rma_id);

// Exchange items.
// The order is under warranty, else the message; false.
bool PodeInserirTroca(int rma_id);
// The quantity of a chosen material: 1 for component serials, else asked (with fractions where the
// product takes them); false when cancelled or refused.
bool QuantidadeDoMaterial(const QString& mat_id, Moeda& quant);
// A new item of an order still in progress and under warranty (an order changed on another workstation
// meanwhile is told, AbortaSilencioso thrown); its IR_ID.
int InsereItem(int rma_id, const QString& mat_id, Moeda quant);
// The changes of an item below claim its order in progress too: when another workstation confirmed,
// delivered or deleted it meanwhile, the message and AbortaSilencioso, nothing written.
void DefineTrocaDiferente(int ir_id, const QString& mat_id, Moeda quant);
bool RemoveTrocaDiferente(int ir_id); // asks first
bool RemoveItem(int ir_id);           // asks first
// Ask, check and store the serial of the defective or substitute part (component series only).
bool RedefineNSDefeituoso(int ir_id);
bool RedefineNSSubstituto(int ir_id);
void LimpaNS(int ir_id, bool defeituoso);

// Confirmation: every item checked (ConfereTrocas), the question, the availability of each exchange
// material, then the stock moves, the serials and the state in one transaction. False when refused or
// answered no; nothing is written then.
bool ConfereTrocas(int rma_id);
bool Confirma(int rma_id, const std::array<QString, 7>& obs);
// Delivery: an order in progress with items must be confirmed first (message). `situacao` is the state
// the order was shown in.
bool PodeEntregar(int rma_id, QChar situacao);
bool Entrega(int rma_id, QChar situacao, const std::array<QString, 7>& obs);

// The service order's lines (company header first, padded to 66 lines).
QStringList LinhasOS(int rma_id);
// The service order as a PDF in the work folder (c:\tempzorb\os<rma_id>.pdf): its path, empty when it
// could not be written.
QString GravaPdfOS(int rma_id);

} // namespace RMA
