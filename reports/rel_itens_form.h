#pragma once
// The items report as the notes report form runs it: its options read from the form's controls, the
// product and order questions of an interactive run, and the unattended monthly step that opens the form
// for last month.
#include "reports/rel_itens.h"
#include "reports/rel_notas_form.h"

// The hooks TfrmRES::Itens() starts with.
TfrmRES::RelatorioItens RelatorioItensNotas();
// The options of the items report as the form's controls hold them (no product, no cost column).
OpcoesRelItens OpcoesItensDoForm(const TfrmRES& form);
// The monthly chain's step: the form in automatic mode n (1 last month, 2 the month before), shown until
// it closes itself. Answers what went wrong (no spreadsheet, its upload refused), "" when it was saved
// and sent.
QString RelatorioNotasMensal(int n);
