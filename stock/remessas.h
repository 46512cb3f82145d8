#pragma once
// "Remessas Pendentes": every process with other parties by kind, and what only this screen does with
// them: substitutions by a material of the same NCM, transfers of a third party's material into own
// stock and their return, moving all of a process's materials, avulse processes and the listings. The
// screen is TfrmRemessa (stock/frmremessa.h); what it shares with the industrialisation screen is in
// stock/processos_comum.h. Process stock moves with the process's CFOP and the kind "R"; own stock with
// movement type 17.
#include "core/moeda.h"
#include "stock/processos_comum.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace Remessas {

inline constexpr int FluxoSubstituicaoRemessa = 17;

// The kinds of the type filter, in its order: text, filter of the process query, and the CFOP and kind
// of an avulse process (0 for the three groups that can't make one).
struct TipoRemessa {
    QString texto;
    QString filtro;
    int cfop;
    QChar tipo;
};
const std::vector<TipoRemessa>& Tipos();
QString FiltroTipo(int indice);

// The process list: kind and situation (0 all, 1 open, 2 closed) filters, person, note id or number
// (0 none), ordered by number or by person name.
QString SqlProcessos(int tipo, int situacao, int p_id, int not_id, int not_num, bool porPessoa);
QString SqlMateriais(int processo);
// The transfers to own stock still pending.
QString SqlTransferidos(int processo);

// Other parties' goods held by the company (CFOP below 5000).
bool DeTerceiros(const Processos::Processo& p);
Processos::Movimento MovimentoRemessa(const Processos::Processo& p);

using Processos::MaterialProcesso;

// "Informe a quantidade:" of `mat_id` proposed the whole `maximo`, from the least quantity to it, with
// fractions where the product takes them (or `maximo` has one), else "Quantidade Inválida." and the
// range. False when cancelled or refused.
bool PedeQuantidade(Moeda maximo, const QString& mat_id, Moeda& quant);

// A substitution of `quant` of the row's material by `substituto`: the destination and origin places
// (third party's goods only; 0 otherwise) already chosen. Checks the balances, then writes
// REMESSA_SUBS and REMESSA_SUBS_DEV and moves the stock, all in one transaction: a refused or failed
// movement leaves nothing. The RS_ID, or 0 when refused.
int CadastraSubstituicao(const Processos::Processo& p, const MaterialProcesso& linha, Moeda quant,
                         int destino, int origem, const QString& substituto);
// A third party's material taken into the own place `destino`, owed back (RS_QUANT_PEN), in one
// transaction. 0 when refused or when the process holds the company's own goods.
int TransfereParaProprio(const Processos::Processo& p, const MaterialProcesso& linha, Moeda quant,
                         int destino);
// Part of a pending transfer returned from the own place `origem` as `mat_id`: the pending quantity goes
// down only when the process's row claims as much as is returned; the return and both movements stand
// only together.
bool DevolveTransferencia(const Processos::Processo& p, int rs_id, int origem, const QString& mat_id,
                          Moeda quant);

// "Transferir todos os materiais para outro processo": every row of the process moves whole to the
// destination, with its own cost, all in one transaction. False when a check refused or a move failed,
// and then nothing moved.
bool TransfereTodos(const Processos::Processo& origem, int destino);

// "Criar Processo Avulso" of the kind `tipo` (index of the filter) for person `p_id`: its CFOP adapted to
// the person's state; the new process's number, drawn by the inserting statement, or 0 with the refusal
// shown.
int CriaProcessoAvulso(int tipo, int p_id);

// Listings: the stock of each listed process in turn; the total per material of the open processes of
// the kind `tipo` (and person).
QStringList LinhasProcessosUmAUm(const QList<int>& processos);
QStringList LinhasEstoqueTotal(int tipo, const QString& tipoTexto, int p_id);

} // namespace Remessas
