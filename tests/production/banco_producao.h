#pragma once
// The production tests' database: the program's structure, made once for the binary, and the rows each
// test writes. Each test works on its own keys and empties the serial and lot tables first.
#include <QString>

// Every lot, line, serial and the persons and products these tests write, deleted.
void EsvaziaProducao();
// The statement as written, single quotes and all.
void Executa(const QString& comando);
// The first column of the first row as trimmed text; empty without a row or for NULL.
QString Valor(const QString& comando);
int Contagem(const QString& comando);

void InsereMaterial(int mat_pk, const QString& mat_id, const QString& descricao);
void InserePessoa(int p_id, const QString& nome);
void InsereUsuario(int usu_id, const QString& login);

struct LoteTeste {
    int id;
    QString situacao = QStringLiteral("E");
    QString data = QStringLiteral("2024-05-20 09:00:00");
    QString produto = QStringLiteral("PROD1");
    int quant = 5;
    QString atribuicoes; // more "col=valor" pairs
};
void InsereLote(const LoteTeste& lote);
void InsereItemLote(int ilp_id, int lop_id, const QString& mat_id, double quant, double reservado = 0,
                    double separado = 0);

// A balance row of stock place `est_id`, and the balance read back as a whole-number text when whole
// ("1,5" otherwise).
void InsereSaldo(int est_id, int mat_pk, double saldo);
QString SaldoDe(int est_id, int mat_pk);
