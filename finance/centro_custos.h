#pragma once
// The rules of the cost centres (table CENTRO_CUSTO): a hierarchy of at most three levels written in
// dotted codes, "05", "05.007", "05.007.0012". The screen (finance/frmcentrocustos.h) reads its boxes and
// calls these; every refusal is told to the user here and leaves the table as it was.
#include <QString>

namespace CentroCustos {

// Lengths of a full code per level, and the width of the segment each level adds.
constexpr int ComprimentoNivel1 = 2;
constexpr int ComprimentoNivel2 = 6;
constexpr int ComprimentoNivel3 = 11;

// The width of the segment a dependant of `codPai` types: 2 without a parent, 3 under a first-level
// centre, 4 under a second-level one; 0 when the parent takes no dependants (a third-level centre).
int LarguraSegmento(const QString& codPai);

// A segment typed or read: digits only, as a whole number above zero; 0 otherwise.
int ValorSegmento(const QString& texto);

// A centre with exactly this code exists.
bool ExisteCodigo(const QString& cod);
// Another centre's code begins with `cod`; a centre without code has no dependants.
bool TemDependentes(const QString& cod);

// Where the entry panel puts the focus after "Confirmar".
enum class FocoEntrada { Nenhum, Codigo, Descricao };

struct ResultadoInsercao {
    bool gravado = false;
    FocoEntrada foco = FocoEntrada::Nenhum;
    QString segmento; // the typed segment padded with zeros, shown back in the code box
    QString codigo;   // the full code written
    int cc_id = 0;
};

// Saving an insertion: the segment typed in the code box, under `codPai` (empty for a first level),
// and the description. Refusals: "Código inválido." and "Já existe outro Centro de Custos com esse
// código." (focus on the code); an empty description only moves the focus.
ResultadoInsercao Insere(const QString& codPai, const QString& digitado, const QString& descricao);

// "Defina a nova descrição:" starting with `nomeAtual`; true when the new description was written.
bool Renomeia(int cc_id, const QString& nomeAtual);

// The recoding of one centre, asking "Digite o novo código:"; true when CC_COD was written.
bool Recodifica(int cc_id, const QString& codAtual);
// The checks of a new code for centre `cc_id`, in the screen's order; empty when it may be written,
// else the message to show.
QString ConfereNovoCodigo(int cc_id, const QString& novo);

// The deletion, after the question; true when the row is gone. A centre with dependants is refused, and
// one that accounts use is refused by the database (its error, then the message about linked entries).
bool Apaga(int cc_id, const QString& cod);

} // namespace CentroCustos
