#pragma once
// The finance tests' database: the program's structure, made once for the binary, and the rows each
// test writes. Every suite uses its own range of keys and empties the finance tables it touches.
#include <QDate>
#include <QString>

#include <gtest/gtest.h>

class BancoFinanceiro : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Every account, addition, write-off and cost centre removed.
void EsvaziaFinanceiro();

void InsereUsuario(int id, const QString& login);
// `ativo` null writes a null flag.
void InserePessoa(int id, const QString& nome, const QString& apelido = {}, const QString& ativo = "S");
void InsereCentro(int id, const QString& cod, const QString& nome);
void InsereContaSped(int id, const QString& cod, const QString& nome);

struct ContaTeste {
    int id;
    char tipo = 'R';
    int pessoa = 0; // 0: none
    QDate vencimento;
    double valor = 100;
    double acresDesc = 0;
    double pago = 0;
    char situacao = 'A';
    int centro = 0; // 0: none
    QString titulo = {};
    QString historico = QStringLiteral("VENDA");
    int contaSped = 0;
    double notNum = 0; // 0: none
};
void InsereConta(const ContaTeste& conta);
void InsereAdicional(int cpr_id, const QString& descricao, double valor, QDate dia);
void InsereBaixa(int cb_id, int cpr_id, double valor, char situacao, QDate dia);

int Contagem(const QString& select);
QString TextoTeste(const QString& select);

// The user every row is written by.
constexpr int UsuarioFinanceiro = 71;
