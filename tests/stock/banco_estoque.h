#pragma once
// The stock tests' database: the program's structure, made once for the binary, and the rows each test
// puts in it. Tests empty the tables they use first (EsvaziaTabelas).
#include <QString>
#include <QStringList>

// Deletes every row of the tables, in the order given (children first).
void EsvaziaTabelas(const QStringList& tabelas);
// Every table these tests write, emptied.
void EsvaziaBanco();

void InsereEstoque(int est_id, const QString& nome);
void InsereMaterial(int mat_pk, const QString& mat_id, const QString& descricao, const QString& ativo = "S");
void InsereSaldo(int est_id, int mat_pk, double saldo);

struct PessoaTeste {
    int id;
    QString nome;
    QString ativo = QStringLiteral("S");
    QString apelido = {};
    QString cpfCnpj = {};
    QString ie = {};
    QString uf = QStringLiteral("SP");
    QString cidade = QStringLiteral("SAO PAULO");
    QString vendedor = QStringLiteral("N");
};
void InserePessoa(const PessoaTeste& pessoa);

// One inventory row of the month; p_id 0 leaves it without a person.
void InsereInventario(int ano, int mes, const QString& mat_id, int saldo, double custo, int propriedade = 0,
                      int p_id = 0);
// The inventory screen tests' start: no inventory, the company's row, materials 1 "P1" PARAFUSO and
// 2 "P2" PORCA, person 5 CLIENTE.
void PreparaInventario();

// The statement's text as the test wrote it, single quotes and all.
void Executa(const QString& comando);
