#pragma once
// The three short lists of the transfer transport dialog (carriers, drivers with their CPF, vehicle
// plates): the driver's CPF, adding and removing behind an administrator's authorization, and the refresh of
// drivers and plates from the two files on the maker's server. All run without the dialog.
#include <QString>
#include <QStringList>

#include "shell/autorizacao_administrador.h"

enum class ListaTransporte { Transportadoras, Motoristas, Placas };

// The statement that fills the list in its order (name or plate).
QString ConsultaListaTransporte(ListaTransporte lista);

// The CPF of the driver `nome`; empty when no driver or more than one bears that name.
QString CpfDoMotorista(const QString& nome);

// An administrator's authorization (shell/autorizacao_administrador.h) before a list changes, recorded
// by the change's write.
std::optional<Autorizacao> AutorizaListasTransporte();

// "+": after the authorization asks the new entry (a driver with his CPF) and inserts it, refusing one
// that exists or an invalid CPF. The text added; empty when nothing was.
QString IncluiNaListaTransporte(ListaTransporte lista);

// "-": after the authorization lets the user pick the entry and deletes every row with that text. The
// text removed; empty when nothing was.
QString RemoveDaListaTransporte(ListaTransporte lista);

// The drivers file (name|CPF) then the vehicles file (plate), each between an "INICIO" and a "FIM" line:
// new CPFs and plates are inserted. An empty download ends silently; a file without its marks shows
// "INICIO não encontrado" or "FIM não encontrado" and ends.
void AtualizaListasTransporte();
