#pragma once
// The accounts a confirmed note creates, the customer's credit at confirmation and the note screen's
// two menu items over a quote's instalments and payment condition.
#include "core/moeda.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Operation types (NOT_CT) that create instalments, and those without instalment control.
bool OperacaoComParcelas(int not_ct);
bool OperacaoSemParcelas(int not_ct);

// The cost centre of a stored CFOP by its longest prefix in CENTRO_CUSTO_PARAM1; several at that length
// are chosen by the user. 0 when none is mapped (NULL in the account); false when the choice was
// abandoned.
bool CentroCustoDoCfop(const QString& cfop, int& cc_id);

namespace NotaS {

// Appends to the confirmation's batch one CONTA_PR insert per instalment of the note; runs after the
// batch's own update of the note, whose new number and date the rows take. Nothing unless `gera` is
// 'S' and the finance module is in use. False when the cost-centre choice was abandoned: the
// confirmation is abandoned with it, so no note goes without its accounts.
bool GeraContasNota(QStringList& lista, QChar gera, int not_id, QChar cpr_sinal, QChar cpr_ondegera);
// The same in two steps, so that the accounts are made inside the confirmation's transaction from what it
// reads: whether the note makes accounts at all, the cost centre (which may ask the user; false when
// abandoned), then the inserts with that centre, never asking.
bool GeraContas(QChar gera);
bool CentroCustoContasNota(int not_id, int& cc_id);
void ContasNota(QStringList& lista, int not_id, QChar cpr_sinal, QChar cpr_ondegera, int cc_id);

inline const QString MsgEntradaMaiorQueNota = QStringLiteral("Valor da entrada maior que valor da nota.");
inline const QString MsgLimiteCreditoExcedido =
    QStringLiteral("O Limite de crédito desse cliente foi excedido.");
// The part of the note on term (ParteAPrazoDaNota) against the customer's free credit (limit less open
// receivables), as the caller's transaction reads them; an empty down payment counts as 0. Nothing
// written or shown.
enum class LimiteCredito { Cabe, EntradaMaior, Excedido };
// The figures of the last judgement of a limit: what the refusal tells.
struct FigurasLimite {
    Moeda limite, aberto, financiado;
};
LimiteCredito AvaliaLimiteCredito(int not_id, FigurasLimite* figuras = nullptr);
// The refusal with the limit, what the customer has open, this note's financed part, and where the limit
// is set (a new customer's limit is 0,00).
QString MensagemLimiteExcedido(const FigurasLimite& f);
// The same after an empty down payment of the note was stored as 0; each refusal is told with its own
// message, the only one the user sees. True when it fits.
bool ChecaLimiteCredito(int not_id);

// "Acessar Parcelas" on the list's current note (0: an empty list); `orcamentos` the list shows quotes,
// `legenda` the screen's caption.
void AcessarParcelas1Click(int not_id, bool orcamentos, const QString& legenda);

// "Alterar Forma de Pagamento" on the list's current note (0: an empty list). True when the condition
// changed, so the screen rebuilds its list and stands on the note again.
bool AlterarFormadePagamento1Click(int not_id);

} // namespace NotaS
