#pragma once
// Serial numbers of products (NS_PROD), components (NS_COMP) and manufacturers (NS_FAB, with their
// history NS_FAB_MOV): the codes every serial routine writes, and the settlement of the pending
// movements a note or a production lot wrote while it was being edited.
#include <QChar>
#include <QString>

namespace SerieCodigos {
// MATERIAIS.MAT_NS
inline constexpr QChar SemControle = u'N';
inline constexpr QChar Componentes = u'C';
inline constexpr QChar Produtos = u'P';
inline constexpr QChar Fabricante = u'F';
inline constexpr QChar ProdutosAlfa = u'A';
// Entry and exit kinds (NSP_E, NSC_E, NSP_S, NSC_S).
inline constexpr QChar PorNota = u'N';
inline constexpr QChar PorLote = u'L';
inline constexpr QChar Avulso = u'A';
inline constexpr QChar PorConserto = u'R';
// Situations of product and component serials; a two-letter one is pending (from, to).
inline const QString Criado = QStringLiteral("0");
inline const QString EmEstoque = QStringLiteral("E");
inline const QString EscolhidoParaNota = QStringLiteral("EN");
inline const QString SaiuPorNota = QStringLiteral("N");
inline const QString Montado = QStringLiteral("L");
inline const QString SubstitutoConserto = QStringLiteral("S");
inline const QString SaiuAvulso = QStringLiteral("A");
inline const QString NaoConforme = QStringLiteral("O");
// Situations of manufacturer serials.
inline const QString FabEstoque = QStringLiteral("E");
inline const QString FabSaiu = QStringLiteral("S");
inline const QString FabCriandoEntrada = QStringLiteral("0E");
inline const QString FabCriandoSaida = QStringLiteral("0S");
inline const QString FabRetornando = QStringLiteral("SE");
inline const QString FabSaindo = QStringLiteral("ES");
// NS_FAB.NS_TIP and NS_FAB_MOV.NS_TIP: the kind of NS_DOC. A lot (entry, NS_DOC the lot) and a
// product serial a unit is built into (exit, NS_DOC the NSP_ID) are two kinds, so that no lot id is
// ever read as a product serial.
inline const QString DocNota = QStringLiteral("1");
inline const QString DocCancelamentoNota = QStringLiteral("2");
inline const QString DocLote = QStringLiteral("3");
inline const QString DocCancelamentoLote = QStringLiteral("4");
inline const QString DocProdutoMontado = QStringLiteral("5");
inline const QString DocAvulso = QStringLiteral("8");
} // namespace SerieCodigos

// The NS_PK of the manufacturer serials that left built into the product serials `produtos` (an SQL
// list or sub-select in parentheses) and are there still: that movement is their latest, they are out
// and nothing is pending on them. A serial taken apart and built into another product since is not.
QString FabricantesMontadosEm(const QString& produtos);

namespace TdmoB {

// The document was confirmed: its pending serials reach their final situation and the manufacturer
// serials it moved get their history rows. `not_id_l` a note or 0, `lop_id_l` a lot or 0;
// `ns__situacao_f` the situation the serials reach; `Ent_Sai_l` 'E' for a document that brings units
// in (entry note, lot), anything else for an exit note. Both ids 0: nothing.
// All of it is one transaction: a failure was shown, leaves nothing changed and throws
// AbortaSilencioso.
void ConfirmacaoNS(int not_id_l, int lop_id_l, QChar ns__situacao_f, QChar Ent_Sai_l);

// The document was withdrawn: the serials it created are deleted, those it took are released and the
// manufacturer-serial movements it settled are reversed. `ns__situacao_i`: for an exit note the
// situation its serials go back to; for an entry note a blank asks for the full withdrawal, any other
// letter only discards its pending manufacturer serials; not read for a lot. One transaction, as above.
void DesistenciaNS(int not_id_l, int lop_id_l, QChar ns__situacao_i, QChar Ent_Sai_l);

// A cancelled note brought back (inside the caller's transaction): the manufacturer serials its
// cancellation moved go where the note had taken them, each only while that is still its latest movement.
// A note with product or component serials, or one such serial moved since, is refused in words (the
// operation undone, AbortaSilencioso). `entrada`: an entry note.
void RetomadaNS(int not_id, bool entrada);

} // namespace TdmoB
