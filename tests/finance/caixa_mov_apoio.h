#pragma once
// Rows of the cash tests of movements and transfers: boxes, movements and reconciliations written
// straight into the test database.
#include "core/moeda.h"

#include <QDate>
#include <QString>

Moeda Valor(const char* texto);
// Every box, movement, transfer, reconciliation and standard text removed.
void EsvaziaCaixas();
// `minimo`/`maximo` null: no limit.
void InsereCaixaTeste(int id, const QString& nome, const char* minimo = nullptr, const char* maximo = nullptr,
                      char situacao = 'A');
void InsereMovimentoTeste(int id, int cx_id, const char* valor, QDate dia, char tipo = 'L', int cxc_id = 0,
                          const QString& historico = QStringLiteral("MOV"));
// A reconciliation on `dia`; it locks nothing by itself.
void InsereConciliacaoTeste(int cxc_id, QDate dia);
