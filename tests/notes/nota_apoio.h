#pragma once
// Notes of the state, recipient, number and reconciliation tests: NOTAS rows with keys from 7000,
// persons from 8000, products "TN…" and items in the test database.
#include <QString>

#include <ostream>

#include <gtest/gtest.h>

// One ITEMNS row; what a test leaves out is 0 or empty.
struct ItemNota {
    double quant = 1;
    double prven = 0;
    double despesa = 0;
    double bcIcms = 0;
    double vicms = 0;
    double bcSt = 0;
    double vicmsSt = 0;
    double vipi = 0;
    double vipidevol = 0;
    double pis = 0;
    double cofins = 0;
    QString cst = "040";
    double icms = 0;
    int idx = 1;
    QString mat; // a product created on demand; empty: no product
};

class BancoNota : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An issued NF-e quote of state BA, then "update notas set <atribuicoes>" when given.
    static void Nota(int id, const QString& atribuicoes = {});
    static void AlteraNota(int id, const QString& atribuicoes);
    // The item's ITN_ID.
    static int Item(int not_id, const ItemNota& it);
    // "insert into cliente(p_id,p_nome,<colunas>)values(p_id,nome,<valores>)"; the name's apostrophes are
    // doubled.
    static void Pessoa(int p_id, const QString& nome, const QString& colunas = {},
                       const QString& valores = {});
    // The value as the database gives it (CHAR columns padded).
    static QString Texto(const QString& consulta);
    // A CHAR column's value without the blanks the connection pads it with.
    static QString TextoChar(const QString& consulta);
    static bool Nulo(const QString& consulta);
    static double Numero(const QString& consulta);
};

// Readable failures for texts and lists of texts.
static inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}
