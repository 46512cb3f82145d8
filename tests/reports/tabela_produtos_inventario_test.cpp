// The inventory listings of the product table: today's stock by family, the stock at a date from the
// ledger, and the stock by time since the last movement, with their totals.
#include "core/textos.h"
#include "tests/reports/tabela_produtos_apoio.h"

#include <gtest/gtest.h>

namespace {

class InventarioTabela : public TabelaProdutos {
protected:
    static void Fluxo(int id, int pk, const QString& data, int tipo, double saldoTot, double custoTot,
                      double quant = 1, int est = 1) {
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_id=%1").arg(id));
        ExecutaTeste(
            QStringLiteral(
                "insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,flu_custo,"
                "est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot)values(%1,'%2',%3,0,%4,%5,0,%6,0,%7,%8)")
                .arg(id)
                .arg(data)
                .arg(tipo)
                .arg(pk)
                .arg(NumeroSQL(quant))
                .arg(est)
                .arg(NumeroSQL(saldoTot), NumeroSQL(custoTot)));
    }
    void TearDown() override {
        ExecutaTeste("delete from fluxo_novo where flu_id between 940000 and 940099");
        TabelaProdutos::TearDown();
    }
};

TEST_F(InventarioTabela, InventarioDivideDescricaoLongaESomaTotais) {
    const int a = Produto("TPR-A", 2);
    Saldo(a, 1, 2.5);
    Saldo(a, 999, 100); // fixed assets stay out
    ExecutaTeste("update materiais set mat_descricao='" + QString(120, u'X') + "' where mat_id='TPR-A'");
    const int b = Produto("TPR-B", 1);
    Saldo(b, 2, 3);
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "Dividir descrição");
    if (ValorTeste("select count(*) from grupo_material").toInt() > 0) Roteiro().RespondeSN(false, "grupo");
    tp.Inventrio1Click();
    EXPECT_EQ(listagem[listagem.indexOf("<hr>") + 1].size(), 121);
    int primeira = -1;
    for (int i = 0; i < listagem.size() && primeira < 0; ++i)
        if (listagem[i].mid(16).startsWith("TPR-A")) primeira = i;
    ASSERT_GE(primeira, 0) << listagem.join('\n').toStdString();
    // 120 characters in slices of 48: three lines, the numbers on the third.
    EXPECT_TRUE(listagem[primeira + 2].endsWith("      2,5         2,00          5,00"))
        << listagem[primeira + 2].toStdString();
    // 2,5 + 3: the fraction stays in the total (each balance was rounded up, giving 6).
    EXPECT_EQ(listagem.last(), QStringLiteral("Estoque Total                         ") +
                                   AlinhaDireita("5,5", 56) + QString(14, u' ') + AlinhaDireita("8,00", 13));
}

// The stock at a date as the month's inventory takes it: today's balance of the own places less what moved
// after the day, at the ledger's cost after the last movement up to it.
TEST_F(InventarioTabela, InventarioNaDataUsaUltimoMovimentoAteODia) {
    const int a = Produto("TPD-A", 7);
    Saldo(a, 1, 9);
    Fluxo(940001, a, "2022-05-01 10:00", 1, 4, 20, 4);
    Fluxo(940002, a, "2022-05-10 23:00", 1, 6, 36, 2); // on the reference day: counts
    Fluxo(940003, a, "2022-05-11 08:00", 1, 9, 60, 3); // after it: not
    const int b = Produto("TPD-B", 7);
    Saldo(b, 1, 3); // no line in the ledger up to the day: the product's own cost
    const int c = Produto("TPD-C", 7);
    Fluxo(940005, c, "2022-05-03 10:00", 1, 0, 0); // left at zero: not listed
    Produto("TPD-D");                              // no movement at all
    // The fixed assets (999) are no stock: the two units of the own places at their ledger's 5,00, the five
    // sent to the fixed assets and their line left out (the listing showed 7 at the product's 9,00, 63,00).
    const int e = Produto("TPD-E", 9);
    Saldo(e, 1, 2);
    Saldo(e, 999, 5);
    Fluxo(940006, e, "2022-05-02 10:00", 1, 2, 10, 2);
    Fluxo(940007, e, "2022-05-04 10:00", 1, 7, 0, 5, 999);
    TfrmTP tp;
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    RespostaDialogo data;
    data.confirmado = true;
    data.data1 = QDateTime(QDate(2022, 5, 10), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, data, "Digite a Data de Referência:");
    tp.InventrioPeloFluxodeEstoque1Click();
    EXPECT_TRUE(listagem.contains("Registro de Inventário na Data 10/05/2022"));
    const QStringList linhas = Comecando(listagem, "TPD-");
    ASSERT_EQ(linhas.size(), 3) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].endsWith("      6         6,00         36,00")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith("      3         7,00         21,00")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].endsWith("      2         5,00         10,00")) << linhas[2].toStdString();
}

TEST_F(InventarioTabela, TempoDeEstoqueClassificaPeloUltimoMovimento) {
    const QDate hoje = DataHoraServidor.date();
    const struct {
        const char* codigo;
        int dias;
        int tipo;
        const char* classe;
        double saldo;
    } casos[] = {{"TPT-A", 30, 1, "A1", 2.5},
                 {"TPT-B", 31, 1, "A2", 0.25},
                 {"TPT-C", 361, 1, "D", 1.375},
                 {"TPT-D", 5, 11, "D", 1.375}};
    int id = 940010;
    for (const auto& c : casos) {
        const int pk = Produto(c.codigo, 1);
        Saldo(pk, 1, c.saldo);
        Fluxo(id++, pk, hoje.addDays(-c.dias).toString("yyyy-MM-dd") + " 10:00", c.tipo, 1, 1);
    }
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(false, "Dividir descrição");
    tp.InventrioporTempodeEstoque1Click();
    for (const auto& c : casos) {
        const QStringList linha = Comecando(listagem, c.codigo);
        ASSERT_EQ(linha.size(), 1) << c.codigo;
        EXPECT_TRUE(linha[0].endsWith(QStringLiteral("   ") + c.classe)) << linha[0].toStdString();
    }
    // Empty classes still print their totals; each class's share of the value.
    EXPECT_EQ(listagem.filter("Total do Grupo").size(), 6);
    EXPECT_TRUE(listagem.filter("Total do Grupo").value(2).endsWith("0,00  (0%) A3"));
    EXPECT_TRUE(listagem.filter("Total do Grupo").value(5).endsWith("2,75  (50%) D"));
    // A class's quantity keeps its fractions (each balance was cut to its whole units).
    const auto quantidade = [&](int classe) {
        return listagem.filter("Total do Grupo")
            .value(classe)
            .mid(14)
            .split(u' ', Qt::SkipEmptyParts)
            .value(0);
    };
    EXPECT_EQ(quantidade(0), "2,5");
    EXPECT_EQ(quantidade(1), "0,25");
    EXPECT_EQ(quantidade(5), "2,75");
}

} // namespace
