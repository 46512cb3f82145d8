#pragma once
// The monthly chain that F5 (n = 1, last month) and F6 (n = 2, the month before) of the fiscal-files
// screen start: the notes report's items spreadsheet, the EFD-Contribuições conference sheet and, but for
// the head office, the EFD-Contribuições file, each saved in the automatic-files folder and uploaded.
void CadeiaMensalSpedc(int n);
