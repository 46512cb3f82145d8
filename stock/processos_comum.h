#pragma once
// What the two process screens share (TfrmIndust, stock/frmindust.h; TfrmRemessa, stock/frmremessa.h):
// the fixed password of manual changes, adding, removing and moving material by hand, closing processes
// and the report of one process. Every routine tells the user why it refused and answers false; the
// stock itself moves only through TdmoB::Movimenta_Est_Indust (stock/estoque_processos.h).
#include "core/moeda.h"
#include "shell/autorizacao_administrador.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace Processos {

// True when the screen's manual process changes were already authorized (`autorizado`) or an
// administrator authorizes them now (then kept in `autorizado`, recorded by the screen's first change);
// a refusal ends the caller's action.
bool Autoriza(std::optional<Autorizacao>& autorizado);

// A process as the screens read it.
struct Processo {
    int numero = 0;
    QString tipo; // IND_TIPO: "P", "C" or "R"
    int p_id = 0;
    QString p_nome;
    int cfop = 0;
    QString situacao; // "A" open, "F" closed
};
std::optional<Processo> LeProcesso(int numero);

// A material held by a process, as its row stands.
struct MaterialProcesso {
    QString mat_id;
    int mat_pk = 0;
    Moeda quant;
    Moeda custo;
};
std::optional<MaterialProcesso> LeMaterial(int processo, const QString& mat_id);

// How a screen moves process stock: the process's CFOP and, on the industrialisation screen, the first
// letter of its kind; the remittances screen always passes "R".
struct Movimento {
    Processo processo;
    QChar tipo;
};

// "Adicionar material": asks the quantity and the unit cost of `mat_id` and puts it into the process.
bool AdicionaMaterial(const Movimento& m, const QString& mat_id);
// "Remover material selecionado": asks confirmation and the quantity (proposed `quantLinha`, its fraction
// kept where the product has fractions), checks what the process holds and takes it out.
bool RemoveMaterial(const Movimento& m, const QString& mat_id, Moeda quantLinha);

// The destination of a move between processes, checked against the origin; the refusal shown. With
// `mesmoTipo` the kinds must agree (industrialisation screen), with `tipoRemessa` the destination must be
// of kind "R"; with `pessoaComSenha` a destination of another person may be accepted, behind an
// administrator's authorization of that move, for the companies of the switch: given into `daPessoa`,
// which the caller keeps only until the move's write records it.
struct RegrasDestino {
    bool mesmoTipo = false;
    bool tipoRemessa = false;
    bool pessoaComSenha = false;
};
std::optional<Processo> ConfereDestino(const Processo& origem, int destino, const RegrasDestino& regras,
                                       std::optional<Autorizacao>& daPessoa);
// Moves `quant` of `mat_id` from the origin to the destination at `custo` and records the move in
// INDUSTRIALIZACAO_TRANS, all in one transaction: a refusal or failure leaves both processes as they were.
bool MoveEntreProcessos(const Movimento& origem, const Processo& destino, const QString& mat_id, Moeda quant,
                        Moeda custo);
// "Transferir material ... para outro processo": confirmation, destination number, quantity (proposed
// `quantLinha` as a whole number, not above it), then the move.
bool TransfereMaterial(const Movimento& origem, const QString& mat_id, Moeda quantLinha, Moeda custo,
                       const RegrasDestino& regras);

// "Fechar Processo": closes it when it holds nothing and has no transfer to own stock pending, or
// "Esse processo não pode ser fechado.".
bool FechaProcesso(int numero);
// Closes every empty open process, emptiness checked by the closing statement.
void FechaProcessosVazios();

// The report of one process (stock, notes, production lots, moves in and out); empty when the process
// does not exist. ListaEstoqueProcesso shows it in the listing window.
QStringList LinhasEstoqueProcesso(int processo);
void ListaEstoqueProcesso(int processo);
// The stock lines of a process as the reports lay them out (code, description, quantity, unit, total).
QString LinhaMaterial(const QString& codigo, const QString& descricao, Moeda quant, Moeda unitario);
// The column line above them.
QString ColunasMaterial();

} // namespace Processos
