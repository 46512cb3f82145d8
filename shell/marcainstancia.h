#pragma once
// The instance marker c:\tempzorb\<title>.instancia: holds "1" while a copy with this title runs.
#include <QString>

// The mapped path, named after the application's title.
QString ArquivoMarcaInstancia();
// Every end of a session deletes it; a missing marker is no error.
void ApagaMarcaInstancia();
