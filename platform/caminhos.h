#pragma once
// Where the Windows paths of the system live on this machine.
#include <QString>

namespace plataforma {

// <raiz>: $ZORB_RAIZ, or ~/zorb; ~/zorb-dados when ~/zorb holds the program's source checkout, so that
// the data never lie among the sources (where a clean of the checkout would take the database along).
QString RaizDados();

// True when `pasta` holds a source checkout of this program.
bool PastaEhCheckout(const QString& pasta);

// c:\X\Y -> <raiz>/X/Y (any drive letter, either slash). Other paths only get forward slashes.
// Folder names keep their letters and case.
QString MapeiaCaminho(const QString& caminho);

// The executable's folder, or $ZORB_PASTA_EXE when set (tests).
QString PastaExecutavel();

// <pasta do executável>/<nome>.
QString ArquivoPastaExecutavel(const QString& nome);

// c:\tempzorb mapped and created when missing.
QString PastaTemp();

} // namespace plataforma
