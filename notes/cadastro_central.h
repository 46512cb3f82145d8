#pragma once
// The product registry kept in step with the central registry's text pages (CONFIG.PRO_LINK_CAD_MAT,
// else PRO_LINK_CAD_MAT2): the list of products changed in the last 365 days, then one page per product.
#include <QString>
#include <QStringList>

#include <functional>

namespace NotaS {

// With an empty `mat_id` every product the list names (ending with "Fim da atualização de produtos.");
// otherwise that product alone, inserted when missing. `progresso` gets the caption texts.
void AtualizaCadastroMateriais(const QString& mat_id,
                               const std::function<void(const QString&)>& progresso = {});

// The product is registered, after `busca` (a fetch from the central registry) was given its code when
// it was not; false when it still is not.
bool ProdutoCadastrado(const QString& mat_id, const std::function<void(const QString&)>& busca);

// A list reply: at least two lines, "INICIO" first and "FIM" last.
bool ListaCadastroValida(const QStringList& linhas);

} // namespace NotaS
