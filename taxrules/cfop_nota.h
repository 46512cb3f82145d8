#pragma once
// The CFOP routines of the second data module (see stock/dmob_estoque.h for the convention).
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace TdmoB {

// The note's distinct item CFOPs in ascending order; the header's FIS_CFOP when it has no items. `stl` is
// cleared first.
void CFOPs_NF(int id, QStringList& stl);
// The note's CFOP text: "5.102", or the first two joined ("5.101/5.102"); empty for a note that does not
// exist.
QString acha_texto_cfop_NF(int id);
// The same text from a note's CFOPs as CFOPs_NF gives them, for a caller that read many notes' at once.
QString TextoCfopsNF(const QStringList& cfops);
// The first CFOP of the note; 0 when the note does not exist.
int Primeiro_CFOP_NF(int id);
// The second CFOP of the note, or the first when it has only one; 0 when the note does not exist.
int Segundo_CFOP_NF(int id);
// Lets the user tick the CFOPs used in the notes of the period; the chosen ones as a comma list followed
// by one blank ("5102,6102 "), empty when cancelled or nothing is ticked.
QString EscolheCfops(const QDateTime& d1, const QDateTime& d2);

} // namespace TdmoB
