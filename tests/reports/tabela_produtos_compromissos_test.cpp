// The commitment listings of the product table: the production-planning matrix of products against
// batches, and the consolidation of availability, commitments and purchases.
#include "tests/reports/tabela_produtos_apoio.h"

#include <gtest/gtest.h>

namespace {

class CompromissosTabela : public TabelaProdutos {
protected:
    void TearDown() override {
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

} // namespace
