#pragma once
// The costs of one purchase note sent to the cost service of the group's web order system
// (ServletRecebeCustosProdutos): per item the unit price, its share of the note's charges, the taxes per
// unit and the unit cost with and without ICMS. A note is sent until the service accepts it, then marked
// in NOTAS.NOT_UPLOAD_JSON_CUSTO and never sent again.
#include <QString>

// Sends the note's document when it has items and is not marked yet; marks it on the service's success
// text, otherwise shows the reply. A failed request throws ErroWeb (the caller's upload run stops).
void EnviaJsonCustoCompra(int not_id);
// The document sent for the note, CR LF after every line; empty for a note without items or unknown.
QString JsonCustoCompra(int not_id);
// "IMPORTADO_VESKO", "NACIONAL_ADQUIRIDO" or "IMPOTADO_ADQUIRIDO" by the origin digit of the ICMS CST.
QString OrigemCustoCompra(const QString& cst);

// The developer item "JONSON": the fixed test note.
void EnviaJsonCustoCompraTeste();
