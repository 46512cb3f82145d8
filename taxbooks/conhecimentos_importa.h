#pragma once
// The CT-e XML import of the transport documents screen: every file of a folder whose name ends with
// "CTE.XML" is checked against the official CT-e 4.00 schema (the package beside the NF-e ones, in
// [NFe] PastaSchemas), then read from its parsed tree (comments and CDATA are no tags) against the
// company (model 57, the company as the taker), its carrier found or registered, its key (the Id of
// infCte, the protocol's the same) tested part by part against the document and refused when already
// booked, and written as a CTC row with the CFOP and PIS/COFINS credit its parties give. Each file
// stands alone: a refused file is told with its path and skipped, rows of earlier files stay.
#include <QString>

// The schema a CT-e XML is checked against, by its root element: the authorised document (cteProc) or
// the bare CT-e. Relative to the schema folder.
QString SchemaDoCTe(const QString& xml);

// Imports the folder of `arquivoEscolhido` (the chosen file only names the folder). Returns the key of
// the last row written, 0 when none was.
int ImportaXmlCTe(const QString& arquivoEscolhido);
