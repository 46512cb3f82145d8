#pragma once
// The small actions of the note list on the selected note (buyer's order and order item, the product
// made from an entry's materials, seller, industrialisation process, audit users), the access keys of
// old issued notes, the search in the observations and the openings of the DI and production screens.
// Each runs without the screen: a test calls it with the note's key (0 for an empty list).
#include <QString>
#include <QStringList>

#include <vector>

namespace NotaS {

inline const QString MsgNotaAlteradaOutraEstacao =
    QStringLiteral("A nota foi alterada em outra estação. Nada foi gravado.");

// One thing a change of the note expects of it, and the refusal when the note no longer holds it.
struct CondicaoNota {
    QString condicao;
    QString recusa = MsgNotaAlteradaOutraEstacao;
};
// Claims the note's row for one change: "update notas set <atribuicao> where not_id=<key> and <every
// condition>" (the state the change was decided on) must change the row; otherwise the refusal of the
// first condition the note fails is shown ("A nota não existe mais." when it was deleted meanwhile) and
// AbortaSilencioso thrown.
void GravaNota(int not_id, const QString& atribuicao, const std::vector<CondicaoNota>& condicoes);
inline void GravaNota(int not_id, const QString& atribuicao, const QString& condicao,
                      const QString& recusa = MsgNotaAlteradaOutraEstacao) {
    GravaNota(not_id, atribuicao, std::vector<CondicaoNota>{{condicao, recusa}});
}
// The condition that the note's `colunas` (columns or expressions of its columns) still hold what they
// hold now: read when the person sees the values or is asked, for the claim that follows. A note that
// does not exist matches nothing.
QString ColunasComoLidas(int not_id, const QStringList& colunas);
inline QString ColunaComoLida(int not_id, const QString& coluna) {
    return ColunasComoLidas(not_id, {coluna});
}

// "Definir pedido de compra" and "Definir Item do Pedido de Compra".
void Definirpedidodecompra1Click(int not_id);
void DefinirItemdoPedidodeCompra1Click(int not_id);
// "Definir ítem a ser produzido com materiais desta nota": MAT_ID_PRODUCAO of an entry.
void Definirtemaserproduzidocommateriaisdestanota1Click(int not_id);
// "Definir Vendedor": P_ID_VEND among the persons that are sellers.
void DefinirVendedor1Click(int not_id);
// "Consultar Número do Processo do Orçamento Selecionado" and "Limpar ..."; the latter true when it
// emptied the process.
void ConsultarNmerodoProcesso1Click(int not_id);
bool LimparNmerodoProcesso1Click(int not_id);
// "Gerar Conversão de DI": the import-declaration screen.
void GerarConversodeDI1Click();
// "Checagem de Usuário": who inserted, changed, confirmed and cancelled the note.
void ChecagemdeUsurio1Click(int not_id);
// "Preencher Chave de Acesso de Notas Antigas".
void Preencher1Click();
// The button "Localizar Texto Observação".
void cmdLTOClick();
// The button "Produção": the production-lot screen with the note screen's caption.
void cmdProdClick(const QString& legenda);
// F3: the person registry in its insert mode.
void CadastraPessoaTecla();

} // namespace NotaS
