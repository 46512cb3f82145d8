// The commitment listings of the product table: the production-planning matrix of products against
// batches, and the consolidation of availability, commitments and purchases.
#include "reports/tabela_produtos.h"
#include "stock/dmob_estoque.h"
#include "tests/reports/tabela_produtos_apoio.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CompromissosTabela : public TabelaProdutos {
protected:
    void TearDown() override {
        ExecutaTeste("delete from itemre where res_id=7704");
        ExecutaTeste("delete from reserva where res_id=7704");
        for (int lote : {7701, 7702, 7703}) {
            ExecutaTeste(QStringLiteral("delete from itemlp where lop_id=%1").arg(lote));
            ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lote));
        }
        TabelaProdutos::TearDown();
    }
};

TEST_F(CompromissosTabela, PlanejamentoCruzaProdutosELotesDoPcp) {
    Produto("TPK-P");
    const int x = Produto("TPK-X");
    Saldo(x, 1, 20);
    ExecutaTeste("update materiais set mat_desc_n='COMPONENTE X' where mat_id='TPK-X'");
    Lote(7701, "TPK-P");
    Lote(7702, "TPK-P");
    Lote(7703, "TPK-P"); // another plan
    ExecutaTeste("update lotep set lop_doc=777,lop_quant=2 where lop_id=7701");
    ExecutaTeste("update lotep set lop_doc=777,lop_quant=3,lop_situacao='E' where lop_id=7702");
    ComponenteLote(877011, 7701, "TPK-X", 1.5);
    ComponenteLote(877021, 7702, "TPK-X", 2);
    ComponenteLote(877031, 7703, "TPK-X", 1);
    Produto("TPK-Y");
    ExecutaTeste("update materiais set mat_desc_n='COMPONENTE Y' where mat_id='TPK-Y'");
    ComponenteLote(877012, 7701, "TPK-Y", 0.35);
    ComponenteLote(877022, 7702, "TPK-Y", 0.125);
    Roteiro().RespondeSN(false, "Seleção dos Lotes");
    RespostaDialogo pcp;
    pcp.confirmado = true;
    pcp.valor = 777;
    Roteiro().Responde(TipoDialogo::PedeValor, pcp, "Digite o Nº do PCP:");
    TfrmTP tp;
    tp.PCP1Click();
    EXPECT_TRUE(listagem.contains("LOTE                |  7701|  7702|  NAO | TOTAL|"));
    EXPECT_TRUE(listagem.contains("SITUACAO            |  CON |  PEN |CONFIR|CONFIR| SALDO|COMPRA|"));
    const QStringList linha = listagem.filter("COMPONENTE X");
    ASSERT_EQ(linha.size(), 1);
    // 2 x 1,5 in the confirmed batch, 3 x 2 in the pending one.
    EXPECT_TRUE(linha[0].startsWith("COMPONENTE X            |     3|     6|     6|     3|"))
        << linha[0].toStdString();
    // Goods by weight: 2 x 0,35 and 3 x 0,125 (they were rounded to 1 and 0); none in stock, so the balance
    // is the 0,375 the pending batch holds, short.
    const QStringList y = listagem.filter("COMPONENTE Y");
    ASSERT_EQ(y.size(), 1);
    EXPECT_TRUE(y[0].startsWith("COMPONENTE Y            |   0,7| 0,375| 0,375|   0,7|-0,375|     0|"))
        << y[0].toStdString();

    // A plan number not above 0 lists nothing.
    listagem.clear();
    Roteiro().RespondeSN(false, "Seleção dos Lotes");
    pcp.valor = 0;
    Roteiro().Responde(TipoDialogo::PedeValor, pcp, "Digite o Nº do PCP:");
    tp.PCP1Click();
    EXPECT_TRUE(listagem.isEmpty());
}

TEST_F(CompromissosTabela, ConsolidacaoSemComprasTiraOColunaDoTotal) {
    const int a = Produto("TPQ-A");
    Saldo(a, 1, 8);
    TfrmTP tp;
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "saldo zero");
    Roteiro().RespondeSN(false, "considerar as compras");
    tp.ConsolidaodeReservaseCompras1Click();
    EXPECT_FALSE(listagem.filter("Comp.").size() > 0);
    const QStringList linha = Comecando(listagem, "TPQ-A");
    ASSERT_EQ(linha.size(), 1);
    EXPECT_TRUE(linha[0].endsWith("       8       0       0       0       8")) << linha[0].toStdString();
}

// A company selling by weight: 10 kg in the normal stock, 1 kg in place 5 and 2,5 kg reserved. Every
// listing shows 2,5 committed and 7,5 free, not 3 and 7.
TEST_F(CompromissosTabela, DoisQuilosEMeioReservadosSaoDoisEMeioEmCadaListagem) {
    const int a = Produto("TPW-A");
    Saldo(a, 1, 10);
    Saldo(a, 5, 1);
    ExecutaTeste("update or insert into reserva(res_id,res_data)values(7704,'2024-05-02 09:00:00')"
                 "matching(res_id)");
    ExecutaTeste(QStringLiteral("insert into itemre(ire_id,res_id,mat_pk,ire_quant,ire_sep)values(877041,"
                                "7704,%1,2.5,'N')")
                     .arg(a));

    const auto opcao = [](int n) {
        RespostaDialogo r;
        r.confirmado = true;
        r.opcao = n;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, r);
    };
    const struct {
        const char* listagem;
        std::function<void(TfrmTP&)> roda;
        const char* numeros; // the end of the product's line, or a part of it
    } casos[] = {
        {"consolidação de reservas e compras (Dispon. Separa. Reser. Abert. Comp. Total)",
         [](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "saldo zero");
             Roteiro().RespondeSN(true, "considerar as compras");
             tp.ConsolidaodeReservaseCompras1Click();
         },
         "     7,5       0     2,5       0       0     7,5"},
        {"saldo total (Físico Separa. Reser. Comp. Total)",
         [](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "saldo zero");
             tp.SaldoEstoqueTotal1Click();
         },
         "      10       0     2,5       0     7,5 | "},
        {"sugestão de compras (Disp. N Disp. X Disp.3 Pedidos Total)",
         [](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             tp.SugestoCompras1Click();
         },
         "     7,5       1       0       0     8,5"},
        {"pendências (Disponivel Compras Total)",
         [](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "saldo zero");
             tp.ListagemMateriaisPendentes1Click();
         },
         "     7,5       0     7,5"},
        {"saldo do estoque normal menos o reservado e separado",
         [](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "reservado e separado");
             Roteiro().RespondeSN(true, "saldo zero");
             Roteiro().RespondeSN(false, "filtrar palavras");
             Roteiro().RespondeSN(false, "com custo");
             tp.SaldoEstoqueNormal1Click();
         },
         "     7,5"},
        {"conferência, Est 1 (o livre da matéria-prima)",
         [&](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "saldo zero");
             if (ValorTeste("select count(*) from grupo_material").toInt() > 0)
                 Roteiro().RespondeSN(false, "grupo");
             opcao(1);
             tp.SaldoConferncia1Click();
         },
         "     7,5        0,0000          0,00"},
        {"conferência, Est 2 (o comprometido)",
         [&](TfrmTP& tp) {
             Roteiro().RespondeSN(true, "Escolha a Ordenação:");
             Roteiro().RespondeSN(true, "saldo zero");
             if (ValorTeste("select count(*) from grupo_material").toInt() > 0)
                 Roteiro().RespondeSN(false, "grupo");
             opcao(2);
             tp.SaldoConferncia1Click();
         },
         "     2,5        0,0000          0,00"},
    };
    TfrmTP tp;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.listagem);
        listagem.clear();
        c.roda(tp);
        const QStringList linha = listagem.filter("TPW-A");
        ASSERT_EQ(linha.size(), 1) << listagem.join('\n').toStdString();
        const QString numeros = QString::fromUtf8(c.numeros);
        EXPECT_TRUE(numeros.endsWith("| ") ? linha[0].contains(numeros) : linha[0].endsWith(numeros))
            << linha[0].toStdString();
    }

    // The grid: 7,5 available and 2,5 in "Reservado".
    SoTipo8(tp);
    TdmoB::CarregaReservado();
    tp.Modelo()->Abre(tp.Modelo()->SQL());
    ASSERT_EQ(tp.Linhas(), 1);
    EXPECT_EQ(tp.Modelo()->Valor(0, ModeloTabelaProdutos::Saldo).toDouble(), 7.5);
    EXPECT_EQ(tp.Modelo()->Valor(0, ModeloTabelaProdutos::Reservados).toDouble(), 2.5);
}

} // namespace
