#pragma once
// Purchase-order tests: the finance database with the orders emptied around each test, and the rows
// they start from.
#include "finance/pedidos_compra.h"
#include "tests/finance/banco_financeiro.h"

#include <QString>

class BancoPedidos : public BancoFinanceiro {
protected:
    void SetUp() override;
    void TearDown() override;
};

void EsvaziaPedidos();

// Persons and products of these tests.
constexpr int Fornecedor = 7601;
constexpr int Transportadora = 7602;
void InsereMaterial(int pk, const QString& mat_id, const QString& descricao);

// A header as "Inserir" fills it: real, CIF, term 10 days, billing on `fatur`.
PedidosCompra::Cabecalho CabecalhoPadrao(QDate fatur = QDate(2024, 6, 10));
// An order stored through the rules (state "0"); the state forced by hand.
int CriaOrdem(const PedidosCompra::Cabecalho& c, const QList<PedidosCompra::Parcela>& parcelas = {});
void ForcaSituacao(int oc_id, char situacao);
int ItemDe(int oc_id, const QString& mat_id);

// Scripted answers.
void DigitaNumero(double valor, const QString& contem);
void DigitaData(QDate dia, const QString& contem);
