#pragma once
// Changes of a lot's descriptive data after its creation: customer, notes, document, alpha code,
// validity and lot dates, label remarks, product and service cost. The lot screen's menu items are in
// production/frmproducao1_alteracoes.cpp.
#include <QDateTime>
#include <QString>

#include <functional>

// The refusal of an inactive person (its own message), which lives with the accounts; app/ installs it
// at start-up. Until then every person is accepted. Returns the one it replaces.
std::function<bool(int p_id)> InstalaChecaInativoLotes(std::function<bool(int p_id)> checa);
bool ChecaInativoLotes(int p_id);

// LOP_SITUACAO as stored now; empty for no such lot.
QString SituacaoGravadaLote(int lop_id);

// A lot or validity date is accepted unless it is more than 370 days before the server's now (its
// midnight counts, so exactly 370 days ago passes only at midnight).
bool DataLoteAceita(QDate data);

// The key of the shared remark text, inserted when no row has it yet.
int IdTextoEtiqueta(const QString& texto);
// The two label remarks of the lot: a blank text clears its column.
void GravaEtiquetasLote(int lop_id, const QString& texto1, const QString& texto2);
// The texts of the lot's two label remarks; empty where none.
void LeEtiquetasLote(int lop_id, QString& texto1, QString& texto2);

// The lot's product becomes `mat_id` and its date today; the product serials the lot entered and its
// entered component serials go over to the new product, all in one transaction. False when the batch
// failed (nothing changed).
bool MudaProdutoLote(int lop_id, const QString& mat_id);
