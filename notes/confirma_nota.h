#pragma once
// Turning a quote into a note: the operation groups that decide which serial checks run and what the
// confirmation writes, the checks of the note's values, and the one transaction that writes the note's
// new state together with its accounts. The chain itself is TfrmNotaS::ConfirmaNota
// (notes/confirma_nota_tela.cpp).
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "shell/autorizacao_administrador.h"

namespace NotaS {

// How the confirmation treats an operation type: A and B entries and exits as they are, C exits without
// position, D exits and E entries that rewrite the observation; Nenhum: not confirmed here.
enum class GrupoConfirmacao { Nenhum, A, B, C, D, E };
GrupoConfirmacao GrupoOperacao(int not_ct);
// Operation types whose serial numbers are checked and settled.
bool SaidaComSerie(int not_ct);
bool EntradaComSerie(int not_ct);

// The tax authority's service: 'N' normal, 'S' only the SVC contingency, 'X' none. `sigla` empty asks
// for the NF-e authorities. The program's asks the authority; tests replace it.
extern std::function<QChar(const QString& sigla)> StatusServicoNFe;

// An NFC-e's total within its limits and equal to its payments; false after telling why.
bool ConfereValoresNFCe(int not_id);
// Before the number of a note with its own XML is spent, what its items lack for the authority, read once:
// the CEST of products under substitution, then, on an NF-e, an NCM the TIPI lacks and the IPI's legal
// enquadramento; empty when nothing.
QString FaltaNosItensAntesDaNumeracao(int not_id, bool nfe);
// The refusal of a note entered with an NF3e's key (model 66) whose CFOP `cfop` isn't an electricity
// purchase: the NF3e is the electricity bill (Ajuste SINIEF 1/2019), never a purchase of goods; empty when
// the model and the CFOP agree.
QString RecusaNF3eSemEnergia(const QString& modelo, int cfop);
// Every item's IPI base equals its value when it has a rate, and no IPI without one; false after telling
// the first divergent item.
bool ConfereIPIItens(int not_id);

// The serial numbers of one side ('S' exits, 'E' entries) are complete, or the user waived them with an
// administrator's authorization: the note's assignments of that side are then undone and the waiver
// written in front of `obs` (cut to the column). Otherwise Recusadas (the question answered no) or
// NaoAutorizadas. The authorization, kept by the caller in `autorizacao`, is recorded by the waiver's write.
enum class SeriesNota { Conferidas, Recusadas, NaoAutorizadas };
SeriesNota ConfereSeriesOuDispensa(int not_id, QChar lado, QString& obs,
                                   std::optional<Autorizacao>& autorizacao);

// The transaction: the note's update (number `numero` as SQL text, empty keeps it; observation `obs`,
// empty keeps it; position `posicao`) inserted at the head of `lista`, then every statement of `lista`,
// all committed together or none. The update claims the note as a quote held by this workstation: one
// confirmed meanwhile by another workstation gets "Esta é uma nota já confirmada." and nothing, one
// deleted or whose lock was taken over is told so. Inside an open TransacaoBanco
// it joins it (and commits with it). True when committed (or joined). With `entradaTransito` the note is
// claimed instead as a confirmed note still in transit (the entry of an import). `depois` adds the
// statements that follow from the confirmed note (its receivables, due from the confirmation's date as its
// XML's duplicates are), read after its update in the same transaction.
bool ConfirmaNotaBD(int not_id, const QString& numero, const QString& obs, QStringList& lista, QChar posicao,
                    bool entradaTransito = false, const std::function<void(QStringList&)>& depois = {});

} // namespace NotaS
