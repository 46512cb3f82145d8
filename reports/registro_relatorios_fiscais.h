#pragma once
// Wires the tax sheets, audit files and listings of this group to their tree items and buttons.
void RegistraRelatoriosFiscais();
