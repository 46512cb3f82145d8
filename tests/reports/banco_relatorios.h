#pragma once
// The reports tests' database: the program's structure, made once for the binary; the company row, and
// small notes with items of registered products. Each test uses product codes and note keys of its own.
#include "shell/mdmo.h"
#include "tests/support/planilha_lida.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TPlanilha;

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
    double bcIcms = 0;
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
    QString lop = {};             // production batch; null when empty
    double bcIcms = 0, vicms = 0; // the ICMS the note states for the item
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
    // A confirmed production batch made at 08:00 of `data` (yyyy-MM-dd); `cancelado` is the SQL of the day it
    // was cancelled.
    static void LoteNoDia(int lop_id, const QString& data, const QString& mat_id, int quant,
                          const QString& cancelado = QStringLiteral("null"));
    // One component line of a production batch.
    static void ComponenteLote(int ilp_id, int lop_id, const QString& mat_id, double quant);
    // A balance row of the product at a stock place.
    static void Saldo(int mat_pk, int est, double saldo);
    // Scripts the period prompt (found by `titulo`) to be answered with these days.
    static void RespondePeriodo(QDate inicio, QDate fim,
                                const QString& titulo = QStringLiteral("\r\rDetermine o período:"));

private:
    Tdmo* dmoAnterior_ = nullptr;
    QDateTime hojeAnterior_;
    std::unique_ptr<Tdmo> dmo_;
};

// The same database with the listing window caught: it keeps the lines last shown and counts the showings.
class BancoListagens : public BancoRelatorios {
protected:
    void SetUp() override;
    void TearDown() override;

    int mostradas = 0;
    QStringList listagem;

private:
    std::function<void(const QStringList&)> anterior_;
};

// The same database for the spreadsheet reports: the sheet `monta` fills is written to a folder of the
// test and read back.
class BancoPlanilhas : public BancoRelatorios {
protected:
    PlanilhaLida Gera(const std::function<void(TPlanilha&)>& monta);

    QTemporaryDir pasta;
};
