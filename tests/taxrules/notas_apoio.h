#pragma once
// Notes with priced items of registered products, for the tax splits and the exempt revenue.
#include "tests/taxrules/cfop_apoio.h"

#include <QString>
#include <QStringList>

#include <optional>

// One ITEMNS row; what a test leaves out is 0 or empty.
struct ItemTeste {
    QString mat;
    double quant = 1;
    double prven = 0;
    QString cst = "000";
    QString pm = "N";
    int cfop = 5102;
    double icms = 0;
    double vipi = 0;
    double rbc = 0;
    double bcIcms = 0;
    double vicms = 0;
    double bcIpi = 0;
    double bcSt = 0;
    double vicmsSt = 0;
    double pis = 0;
    double cofins = 0;
    double despesa = 0;
    std::optional<double> ipc = {};
    std::optional<double> ipcSimulado = {};
};

class BancoNotas : public BancoCfop {
protected:
    void SetUp() override;

    // A product coded `id` (tests use the prefix "TX"), its NCM text "9999.99.99", description and
    // basic-production-process flag.
    static void Material(const QString& id, const QString& ncm, const QString& descricao = {},
                         const QString& ppb = "N");
    // The item's ITN_ID.
    static int Item(int not_id, const ItemTeste& it);
    // "update notas set <atribuicoes> where not_id=<id>".
    static void AlteraNota(int not_id, const QString& atribuicoes);
};
