#pragma once
// An import under the drawback integrado suspensão: goods bought abroad to be used or consumed in making
// goods for export, under an act the foreign trade authority grants (its number on the declaration's
// addition, the NF-e's nDraw). Every place that books such an addition asks here.
#include <QString>

// 3.127 "Compra para industrialização sob o regime de drawback" (Convênio s/nº de 1970, CFOP table as
// Ajuste SINIEF 05/2005 gave it) in place of the import purchases 3.101 and 3.102.
int CfopImportacaoDrawback(int cfop);
// The ICMS of the import is exempt, conditioned on the export of the goods made with it (Convênio ICMS
// 27/1990, cláusula primeira, in the words of Convênio ICMS 48/2017: "Ficam isentas do ICMS as operações
// de importação realizadas sob o regime aduaneiro especial na modalidade drawback integrado suspensão"):
// situation 40, nothing to credit.
inline const QString SituacaoIcmsDrawback = QStringLiteral("40");
// The IPI of the import is suspended (Lei 11.945/2009, art. 12; Decreto-Lei 37/1966, art. 78, II): entry
// CST 05, "entrada com suspensão".
inline const QString CstIpiDrawback = QStringLiteral("05");
// PIS/PASEP-Importação and COFINS-Importação are suspended (Lei 11.945/2009, art. 12): CST 72, "operação
// de aquisição com suspensão", no credit.
inline const QString CstPisCofinsDrawback = QStringLiteral("72");
