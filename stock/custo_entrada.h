#pragma once
// What one unit of an entered item really cost: its price plus the note's charges and the taxes that
// give no credit, less the taxes the company takes as credits.

// 0 for item 0 or an item that does not exist. A note without a product total spreads no charges.
double CustoUnitarioItemEntrada(int itn_id);
