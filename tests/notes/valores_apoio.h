#pragma once
// Notes with values for the instalment, account, rate, sharing, cost and IBPT tests: the company, a
// user, persons, products and items in the test database.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

inline const QString CNPJValores = QStringLiteral("11222333000181");
constexpr int UsuarioValores = 7;

// One ITEMNS row; what a test leaves out is 0 or empty.
struct ItemValores {
    QString mat;
    double quant = 1;
    double prven = 0;
    QString cst = "000";
    int cfop = 5102;
    double icms = 0;
    double bcIcms = 0;
    double vipi = 0;
    double vicmsSt = 0;
    QString stPago = "null";
    double despesa = 0;
    double fretSeg = 0;
    QString vicms = "null"; // the ICMS the note states for the item
};

class BancoValores : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A NOTAS row of state `uf` dated `dh`, then "update notas set <atribuicoes>" when given.
    static void Nota(int id, const QDateTime& dh, const QString& uf = "BA", const QString& atribuicoes = {});
    static void AlteraNota(int id, const QString& atribuicoes);
    // A product coded `id` (tests use the prefix "TV").
    static void Material(const QString& id, const QString& ncm, const QString& st_cf = "1800",
                         const QString& ppb = "N");
    static int Item(int not_id, const ItemValores& it);
    static void Pessoa(int p_id, const QString& limite = "null");
    // An open receivable of the person, outside any note.
    static void ContaAberta(int p_id, double valor, double pago, const QString& situacao = "A",
                            const QString& tipo = "R");
    static QString Texto(const QString& consulta);
    static double Numero(const QString& consulta);
};
