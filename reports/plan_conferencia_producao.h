#pragma once
// The production conference: for one own-made product or every product of a family, the movements of
// each component in a period (received on notes earmarked for the product, consumed by its confirmed
// batches), one column per note or batch, against the component's stock balance and value; an HTML
// table saved as .xls. It only reads.
#include <QDate>
#include <QStringList>

// Tree item "Conferência de Produção".
void PlanConferenciaProducao();
// The page's lines for the products (MAT_ID) listed.
QStringList LinhasConferenciaProducao(QDate inicio, QDate fim, const QStringList& produtos);
