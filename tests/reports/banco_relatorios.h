#pragma once
// The reports tests' database: the program's structure, made once for the binary; the company row, and
// small notes with items of registered products. Each test uses product codes and note keys of its own.
#include "shell/mdmo.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

struct NotaRelatorio {
    int id;
    double num;
    QDateTime dh;
    QString es = QStringLiteral("S");
    QString situacao = QStringLiteral("N");
    QString posicao = {}; // null when empty
    QString ie = QStringLiteral("123456789");
    QString uf = QStringLiteral("SP");
    bool cancelada = false;
    double vp = 0, frete = 0, vicms = 0, vipi = 0;
    int fis_cfop = 5102;
};

struct ItemRelatorio {
    QString mat;
    double quant = 1;
    double prven = 0;
    QString cst = QStringLiteral("000");
    int cfop = 5102;
    double icms = 0;
    double vipi = 0;
    QString pm = QStringLiteral("N");
    double rbc = 0;
    QString lop = {}; // production batch; null when empty
};

class BancoRelatorios : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Removes the notes whose keys lie from `primeira` to `ultima`, and their items.
    static void ApagaNotas(int primeira, int ultima);
    static void Material(const QString& id, const QString& ncm, const QString& descricao = {},
                         const QString& ppb = QStringLiteral("N"), double rbc = 0, double prcom = 0);
    static void Nota(const NotaRelatorio& n);
    static void Item(int not_id, const ItemRelatorio& it);
    // A confirmed production batch of the product, without components (the old ones are removed).
    static void Lote(int lop_id, const QString& mat_id);
    // One component line of a production batch.
    static void ComponenteLote(int ilp_id, int lop_id, const QString& mat_id, double quant);

private:
    Tdmo* dmoAnterior_ = nullptr;
    QDateTime hojeAnterior_;
    std::unique_ptr<Tdmo> dmo_;
};
