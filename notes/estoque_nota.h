#pragma once
// What a note does to stock: the place it moves (NOTAS.EST_ID), the reservation of a quote's items, the
// balance check before goods leave, the movement itself on confirmation or cancellation, the audit of
// a confirmed note against the ledger, and the note screen's stock menu items. Balances, the ledger and
// average costs are written only by the stock routines (stock/movimenta_estoque.h).
#include <QList>
#include <QString>

// Stock places a note may name, besides those of ESTOQUES.
namespace EstoqueNota {
constexpr int Nenhum = 0;      // the note moves no stock
constexpr int Normal = 1;      // main stock
constexpr int NaoConforme = 2; // non-conforming goods
constexpr int Assistencia = 3; // technical assistance
constexpr int AtivoFixo = 999; // fixed assets
constexpr int Terceiros = -1;  // other parties' goods held by the company
} // namespace EstoqueNota

// The stock place of a note with stored CFOP `cfop` and operation type `CT`.
int DefineEstoqueNota(int cfop, int CT);

namespace NotaS {

// Reserves the items of an exit quote of the normal stock, each against what the normal stock still
// has free. False when some item could not be reserved: `faltas` gets a line per such item, with what
// it asks and what it lacks (nothing is shown, the caller tells it once); true when nothing needed it.
bool ReservaOrcamento(int not_id, bool pergunta, QString* faltas = nullptr);
// The reservation's shortages after the caller's own sentence; empty when there are none.
QString TextoFaltasReserva(const QString& faltas);

// The goods the note (or its cancellation) takes out are there: own stock or the process stock.
// Entries are never checked. False after the stock routine told what is short.
bool ChecaSaldoNota(int not_id, bool cancelamento);

// Moves every item of the note, the entry side first, in the place and kind the CFOP says; with
// `cancelamento` the movement is reversed. False when the stock routine refused an item's exit (told,
// that item not moved, the others moved): a caller that needs all or nothing undoes its transaction.
bool MovimentaEstoqueNota(int not_id, bool cancelamento);

// Marks NOT_AUDITORIA when the ledger holds exactly the note's movements; a note that never moved may be
// put in transit with the operator's code.
void AuditaEstoqueNota(int not_id);

// The production lots the note's items come from are confirmed, still standing and of the same product.
bool ChecaLotesNota(int not_id);

// The production lots an item may name, as a condition on LOTEP: those the confirmation above accepts.
extern const QString CondicaoLoteUtilizavel;
// Why an item of `produto` may not name lot `lote` (any product when empty); empty when it may.
QString RecusaLoteItem(int lote, const QString& produto);

// Moves the stock of a note confirmed in transit and records it as gone out or in, in one transaction
// that first claims the note still in transit. True when it moved.
bool MovimentaNotaTransito(int not_id);

// Menu items on the list's current note (0: an empty list).
// "Reservar o orçamento selecionado".
void Reservaooramentoselecionado1Click(int not_id);
// "Remover reserva do orçamento selecionado".
void Romoverreservadooramentoselecionado2Click(int not_id);
// "Alterar Estoque de Movimentação": true when the place changed, so the screen reopens its list.
bool AlterarEstoquedeMovimentao1Click(int not_id);
// "Limpar Estoque de Movimentação": true when the place was cleared.
bool LimparEstoquedeMovimentao1Click(int not_id);
// "Movimentar estoque de nota em TRÂNSITO".
void Movimentarestoquedenotasemmovimentao1Click(int not_id);
// "Movimentar estoque de nota em TRÂNSITO (todas)": the list's notes from its first row.
void MovimentarestoquedenotaemTRNSITO1Click(const QList<int>& notasDaLista);
// "Informar entrada de Importação em Trânsito": the goods of an import confirmed in transit enter the
// stock, with its serial numbers (or their waiver), as one transaction. `listaDeNotas`: the list shows
// notes. True when the note changed.
bool InformarentradadeImportaoemTrnsito1Click(int not_id, bool listaDeNotas);
// "Auditoria Estoque Nota Selecionada".
void AuditoriaEstoque1Click(int not_id);
// "Auditoria Fluxo da NF Selecionada": the period audit of the operations reports, by name.
void AuditoriaFluxodaNFSelecionada1Click();

} // namespace NotaS
