#pragma once
// The note listings of the report tree: a salesperson's commission, the sales notes' instalments, the
// users behind each note and the largest customers of a period. Each entry point asks its parameters and
// shows the listing; the Monta routines build the lines after the company header and answer false when
// the user abandoned the run (nothing is shown then). They only read.
#include <QDate>
#include <QStringList>

void RelComissaoVendedor();
// `sobreNota`: the commission on the note total, otherwise on the products total.
bool MontaComissaoVendedor(int vendedor, QDate inicio, QDate fim, bool sobreNota, QStringList& linhas);

void RelParcelasNotas();
bool MontaParcelasNotas(QDate inicio, QDate fim, QStringList& linhas);

void RelUsuariosNotas();
bool MontaUsuariosNotas(QDate inicio, QDate fim, QStringList& linhas);

void RelMaioresClientes();
// Stops after the customer ranked `quantos`; below 1 every customer is listed.
bool MontaMaioresClientes(QDate inicio, QDate fim, int quantos, QStringList& linhas);
