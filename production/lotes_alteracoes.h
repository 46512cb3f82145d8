#pragma once
// Changes of a lot's descriptive data after its creation: customer, notes, document, alpha code,
// validity and lot dates, label remarks, product and service cost. The lot screen's menu items are in
// production/frmproducao1_alteracoes.cpp.
#include <QDateTime>
#include <QString>

#include <functional>

class TransacaoBanco;

// The refusal of an inactive person (its own message), which lives with the accounts; app/ installs it
// at start-up. Until then every person is accepted. Returns the one it replaces.
std::function<bool(int p_id)> InstalaChecaInativoLotes(std::function<bool(int p_id)> checa);
bool ChecaInativoLotes(int p_id);

// LOP_SITUACAO as stored now; empty for no such lot.
QString SituacaoGravadaLote(int lop_id);

// False, after telling the user, when the lot is confirmed in a closed fiscal month (its production, its
// items and its stock rows are in a filed K230/K235): the check before a question whose answer the
// database would refuse. An open lot states no production yet.
bool LoteNoPeriodoAberto(int lop_id);

// A lot or validity date is accepted unless it is more than 370 days before the server's now (its
// midnight counts, so exactly 370 days ago passes only at midnight).
bool DataLoteAceita(QDate data);

// The lot's two label remarks as the screen read them: the keys of their shared texts (TEXTO) and the
// texts; empty where none.
struct EtiquetasLote {
    QString id1, id2;
    QString texto1, texto2;
};
EtiquetasLote LeEtiquetasLote(int lop_id);
inline const QString MsgEtiquetasAlteradas = QStringLiteral(
    "As observações das etiquetas do lote foram alteradas em outra estação. Nada foi gravado.");
// The remarks the user changed, in one transaction, each claimed on the key it was read with: one changed
// on another workstation meanwhile (or the lot gone) is told (MsgEtiquetasAlteradas) and nothing is
// written. A blank text clears its column; a text no row has yet gets a new row, its key from the
// generator. False when nothing was written because of a refusal.
bool GravaEtiquetasLote(int lop_id, const EtiquetasLote& lidas, const QString& texto1, const QString& texto2);

// Inside the operation that re-dates a confirmed lot: the lot claimed still confirmed and not cancelled
// (else MsgLoteNaoMaisConfirmado), and its stock movements moved to `data` with it, so that its production
// and its ledger rows stay in one month.
void MovimentosAcompanhamDataLote(TransacaoBanco& t, int lop_id, QDate data);

// The refusal of a product change while the lot brings back a manufacturer serial of its product.
inline const QString MsgRetornoImpedeMudarProduto = QStringLiteral(
    "Este lote faz o retorno de números de série do fabricante do produto atual. Retire-os da definição "
    "de números de série antes de mudar o produto.");
// The lot's product becomes `mat_id` and its date today; the product serials the lot entered, its entered
// component serials and the manufacturer serials it creates go over to the new product, all in one
// transaction. A lot bringing back a manufacturer serial is refused (MsgRetornoImpedeMudarProduto). False
// when refused or the batch failed (nothing changed).
bool MudaProdutoLote(int lop_id, const QString& mat_id);
