#pragma once
// The month's electronic notes as a folder tree of XML files (job "8" of the fiscal-files screen): beside
// the place the user picks, a folder "Xml_<year>_<month>" with "Emitidas" (the company's notes) and
// "Terceiros" (notes received), one file per confirmed note, from the XML stored with the note or, for a
// received note entered without it, rebuilt from its tables.
#include <QString>

class TfrmAF;

// The month folder of `pasta` for the month: pasta/Xml_2024_03.
QString PastaXmlMes(const QString& pasta, int ano, int mes);

// The whole run. True when the month folder was made with every file in it; an existing month folder is
// never touched, and a run that fails leaves no month folder behind.
bool ExportaXmlPeriodo(TfrmAF& form);
