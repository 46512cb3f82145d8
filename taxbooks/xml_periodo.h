#pragma once
// The month's electronic notes as a folder tree of XML files (job "8" of the fiscal-files screen): beside
// the place the user picks, a folder "Xml_<year>_<month>" with "Emitidas" (the company's notes) and
// "Terceiros" (documents received), one file per confirmed note that keeps its real document: the authorised
// XML of an issued note, the supplier's XML of a received one (kept in the note or moved to the secondary
// XML database), named by the key the document states; and one per CT-e of the month imported from its
// XML, the XML as received ("<key>-cte.xml" in "Terceiros"). A note or CT-e without one (none stored, not
// an NF-e or CT-e, an issued one without its authorisation, another key) gets no file and is listed, with
// why, in the closing message: nothing is rebuilt or left empty.
#include <QString>

class TfrmAF;

// The month folder of `pasta` for the month: pasta/Xml_2024_03.
QString PastaXmlMes(const QString& pasta, int ano, int mes);

// The whole run. True when the month folder was made with every file in it; an existing month folder is
// never touched, and a run that fails leaves no month folder behind.
bool ExportaXmlPeriodo(TfrmAF& form);
