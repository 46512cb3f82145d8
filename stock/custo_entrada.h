#pragma once
// What one unit of an entered item really cost: its price plus the note's charges and the taxes that
// give no credit, less the taxes the company takes as credits: the ICMS of goods to resell or industrialise,
// the ICMS an import paid apart from its price goes in only where no credit returns it (use and
// consumption, other entries), the PIS/COFINS of the non-cumulative regime (on a base without the ICMS
// charged from 01/05/2023) and the IPI of a company that industrialises.

// 0 for item 0 or an item that does not exist. A note without a product total spreads no charges.
double CustoUnitarioItemEntrada(int itn_id);
