#pragma once
// Write-offs of accounts payable and receivable (CONTA_PR_BAIXA), in two stages: a write-off, reversal or
// title discount is registered without touching the account or any cash box, then confirmed into a box,
// which writes its cash movement (type "C"), stamps the row and brings the account's paid value, status
// and write-off date up to date, all in one transaction. Every refusal is told to the user here and
// stores nothing. The accounts screen (finance/frmcontapr.h) asks for the box and calls these.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <functional>

namespace Baixas {

// The per-company switch that shows "Apagar registro estornado".
inline const QString InterruptorApagaEstornado = QStringLiteral("ApagaBaixaEstornada");

// An account as the write-offs read it, straight from the database.
struct ContaBaixa {
    bool existe = false;
    QChar tipo;       // 'P' payable, 'R' receivable
    QChar situacao;   // CPR_SITUACAO
    Moeda valor;      // V: CPR_VALOR
    Moeda adicionais; // A: sum of its additions and discounts
    Moeda baixas;     // S: sum of its write-off rows, registered or confirmed
    Moeda pago;       // P: CPR_VALOR_PAGO
    QString pessoa;   // "id - name" as the details show it; empty without a person
    QString titulo;   // CPR_NUM_TITULO
    QDate dataTitulo; // NOT_DT, the title's own date; invalid without one
};
ContaBaixa LeConta(int cpr_id);

enum class Cadastro { Nada, Registrada, Quitada, Confirmada };
struct ResultadoCadastro {
    Cadastro feito = Cadastro::Nada;
    int cb_id = 0;  // the new row
    QChar situacao; // the account's new status once confirmed
};

// What the screen answers, once a new row is decided and before anything is written, to "Deseja
// confirmar ... agora?": later (the row is registered), now on a day into a box (the row is registered
// and confirmed in one transaction, so a refusal of the day or the box writes nothing), or abandoned.
struct ConfirmacaoAgora {
    enum Escolha { Depois, Agora, Desistiu };
    Escolha escolha = Depois;
    QDate data;
    int cx_id = 0;
};
using PerguntaConfirmacao = std::function<ConfirmacaoAgora()>;

// "Cadastrar Baixa": on an open or partial account the value (the open value offered) and the remark
// are asked and the row registered (or confirmed at once, after `agora`); on a discounted title the
// settlement by the customer is recorded after its question (a confirmed zero row and the account paid).
ResultadoCadastro CadastraBaixa(int cpr_id, const PerguntaConfirmacao& agora = {});
// "Descontar Título" on an open receivable without write-offs: the whole value registered as a title
// discount.
ResultadoCadastro DescontaTitulo(int cpr_id, const PerguntaConfirmacao& agora = {});
// "Cadastrar Estorno" on a partial, paid or discounted account: the typed value, stored with the
// opposite sign.
ResultadoCadastro CadastraEstorno(int cpr_id, const PerguntaConfirmacao& agora = {});

// False, after "Essa baixa já foi confirmada.", when the row is confirmed already, or after
// MsgRegistroApagadoOutraEstacao when it was cancelled on another workstation.
bool PodeConfirmar(int cb_id);

// The cash movement's history in at most 50 characters: "Baixa " or "Estorno ", "CRec. " or "CPag. ", the
// person text in 25 characters or fewer, so that " NF " and the whole title fit; trimmed.
QString HistoricoBaixa(Moeda w, Moeda valorConta, QChar tipo, const QString& pessoa, const QString& titulo);

// Money moves in cents: what an account has open (or paid) counted to the cent, so that a fraction of a
// cent an older database holds is settled with the cents offered, never left open for ever.
Moeda EmCentavos(Moeda valor);

// The account's status once `w` is confirmed on value `v` plus additions `a` with `p` already paid;
// `desconto` when the row is a title discount.
QChar SituacaoConfirmada(Moeda v, Moeda a, Moeda w, Moeda p, bool desconto);

// Confirms row `cb_id` into box `cx_id` on `data`: re-reads the row and the account, refuses a row
// already confirmed, an account cancelled since the row was registered, more than is open, a reversal
// beyond what was paid, a day before the last reconciliation (the manual movements' rule and message), a
// day before the date of a numbered title and a box that would leave its limits; then the movement, the
// row and the account in one transaction. The account's new status, or a null QChar when nothing was stored.
QChar Confirma(int cb_id, QDate data, int cx_id);
inline const QString MsgDataAntesDoTitulo = QStringLiteral("Data da baixa inferior à data do título.");

// What another workstation's change to the account, made between the reading and the writing, gets.
inline const QString MsgContaAlterada =
    QStringLiteral("A conta foi alterada em outra estação. A operação não foi confirmada.");
// The WHERE tail that claims account `cpr_id` as it was read: not cancelled, `pago` paid and
// `adicionais` in additions.
QString ContaComoLida(int cpr_id, Moeda pago, Moeda adicionais);

// "Cancelar Baixa": after its question deletes a registered row; a confirmed one is refused, also when
// another workstation confirms it meanwhile. True when the row was deleted.
bool CancelaBaixa(int cb_id);
inline const QString MsgBaixaConfirmadaNaoCancela =
    QStringLiteral("Essa baixa não pode ser cancelada porque já foi confirmada. Você pode fazer uma baixa "
                   "negativa para fazer seu estorno.");
// "Apagar registro estornado": after its question deletes the row whatever its status, as it was when
// asked about (changed or deleted on another workstation meanwhile: told and kept). True when deleted.
bool ApagaEstornado(int cb_id);

} // namespace Baixas
