#pragma once
// The sales whose value is the company's gross revenue, as the PIS/COFINS file's revenue split (0111),
// the contribution on gross revenue and the exemption listing count it: goods made here or bought, sold in
// the state or to another, from another establishment or outside it, on consignment, by order, with the
// tax substituted, to the Manaus free zone, the billing of a future delivery (its later delivery is no
// new revenue) and services under ISSQN. Exports apart.
#include <QString>

// "5100,5101,..." for an SQL "in(...)".
QString CfopsReceitaVenda();
// The same with the exports and the sales with the end of export (TCfopClass::Eh_Receita_Exportacao).
QString CfopsReceitaVendaExportacao();
// The returns of those sales (goods made here or bought, with the tax substituted or not): of items, and of
// notes without items by their header's CFOP (with the families 1200 and 2200).
QString CfopsDevolucaoVendaItens();
QString CfopsDevolucaoVendaNotas();
// The export revenue of a note by its header's CFOP: those and the family 7100 (7101 with 7102).
QString CfopsReceitaExportacaoNota();
