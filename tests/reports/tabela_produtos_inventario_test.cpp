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
    // The listing of the stock at `dia`, by code.
    static void InventarioNaData(QDate dia) {
        TfrmTP tp;
        Roteiro().RespondeSN(true, "Escolha a Ordenação:");
        RespostaDialogo data;
        data.confirmado = true;
        data.data1 = QDateTime(dia, QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeData, data, "Digite a Data de Referência:");
        tp.InventrioPeloFluxodeEstoque1Click();
    }
    void TearDown() override {
        ExecutaTeste("delete from fluxo_novo where flu_id between 940000 and 940099");
        ExecutaTeste("delete from fluxo_remessa where ind_processo=94001");
        ExecutaTeste("delete from industrializacao where ind_processo=94001");
        ExecutaTeste("delete from industrializacao_pro where ind_processo=94001");
        ExecutaTeste("delete from cliente where p_id in(9401,9402)");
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
    InventarioNaData(QDate(2022, 5, 10));
    EXPECT_TRUE(listagem.contains("Registro de Inventário na Data 10/05/2022"));
    const QStringList linhas = Comecando(listagem, "TPD-");
    ASSERT_EQ(linhas.size(), 3) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].endsWith("      6         6,00         36,00")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith("      3         7,00         21,00")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].endsWith("      2         5,00         10,00")) << linhas[2].toStdString();
}

// The stock at a date states what the month's inventory and H010 state: 300 units whose ledger is worth
// 1.000,00 are valued 300 × 1.000,00 / 300 = 1.000,00 (QTD × VL_UNIT of H010, the unit cost with all its
// decimals: 300 × 3,3333 gave 999,99), and the goods held by or for other parties are listed as H010's
// IND_PROP 1 and 2 (Guia Prático EFD ICMS/IPI, H010): 4 units at a processor at 8,00 (32,00) and a
// customer's 6 units in place -1 at 10,00 (60,00); 1.092,00 in all.
TEST_F(InventarioTabela, InventarioNaDataComOsValoresDoH010EOsTerceiros) {
    // The total is the whole stock's: the other tests' balances and movements go.
    ExecutaTeste("delete from materiais_saldo");
    ExecutaTeste("delete from fluxo_novo");
    const int a = Produto("TPF-A", 7);
    Saldo(a, 1, 300);
    Fluxo(940020, a, "2022-05-02 10:00", 1, 300, 1000, 300);
    ExecutaTeste("update or insert into estoques(est_id,est_nome)values(-1,'TERCEIROS')matching(est_id)");
    for (const int parte : {9401, 9402})
        ExecutaTeste(
            QStringLiteral(
                "update or insert into cliente(p_id,p_nome,p_ativo)values(%1,'PARTE %1','S')matching(p_id)")
                .arg(parte));
    const int b = Produto("TPF-B", 7);
    ExecutaTeste(
        QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,p_id,flu_quant,"
                       "flu_custo,est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot)values(940021,"
                       "'2022-05-03 10:00',11,0,%1,9401,6,10,-1,6,6,60)")
            .arg(b));
    const int c = Produto("TPF-C", 7);
    ExecutaTeste("insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,ind_cfop)values("
                 "94001,'R',9402,'A',5901)");
    ExecutaTeste(
        QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                       "ind_custo)values(gen_id(gen_industrializacao_ind_id,1),94001,%1,4,0,8)")
            .arg(c));
    ExecutaTeste(QStringLiteral("insert into fluxo_remessa(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,"
                                "flu_custo,ind_processo,flu_saldo,flu_custo_tot)values(gen_id("
                                "gen_fluxo_remessa_flu_id,1),'2022-05-04',0,0,%1,4,0,94001,4,32)")
                     .arg(c));
    InventarioNaData(QDate(2022, 5, 10));
    const QStringList linhas = Comecando(listagem, "TPF-");
    ASSERT_EQ(linhas.size(), 3) << listagem.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].endsWith("    300         3,33       1000,00")) << linhas[0].toStdString();
    const int proprias = listagem.indexOf(linhas[0]);
    const int emPoder = listagem.indexOf("Do informante em poder de terceiros");
    const int deTerceiros = listagem.indexOf("De terceiros em poder do informante");
    ASSERT_GT(emPoder, proprias);
    ASSERT_GT(deTerceiros, emPoder);
    EXPECT_EQ(listagem.indexOf(linhas[1]), emPoder + 1);
    EXPECT_TRUE(linhas[1].contains("Participante 9402")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith("      4         8,00         32,00")) << linhas[1].toStdString();
    EXPECT_EQ(listagem.indexOf(linhas[2]), deTerceiros + 1);
    EXPECT_TRUE(linhas[2].contains("Participante 9401")) << linhas[2].toStdString();
    EXPECT_TRUE(linhas[2].endsWith("      6        10,00         60,00")) << linhas[2].toStdString();
    EXPECT_TRUE(listagem.last().endsWith("   310" + QString(14, u' ') + AlinhaDireita("1092,00", 13)))
        << listagem.join(u'\n').toStdString();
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
