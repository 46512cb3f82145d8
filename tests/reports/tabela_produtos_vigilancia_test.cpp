// The stock watch listings and the inventory count forms of the product table, read back line by line.
#include "core/textos.h"
#include "tests/reports/tabela_produtos_apoio.h"

#include <gtest/gtest.h>

namespace {

class VigilanciaEstoque : public TabelaProdutos {
protected:
    QStringList Do(const QString& prefixo) const { return Comecando(listagem, prefixo); }
    static void Fluxo(int id, int pk, const QString& data, int tipo) {
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_id=%1").arg(id));
        ExecutaTeste(
            QStringLiteral(
                "insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,flu_custo,"
                "est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot)values(%1,'%2',%3,0,%4,1,0,1,1,1,0)")
                .arg(id)
                .arg(data)
                .arg(tipo)
                .arg(pk));
    }
};

TEST_F(VigilanciaEstoque, PendentesEscondeZeradosESugestaoSomaEstoqueX) {
    const int a = Produto("TPV-A");
    Saldo(a, 1, 5);
    Saldo(a, 5, 2);
    Produto("TPV-B");
    TfrmTP tp;
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "saldo zero");
    tp.ListagemMateriaisPendentes1Click();
    ASSERT_EQ(Do("TPV-").size(), 1);
    EXPECT_TRUE(Do("TPV-")[0].endsWith("       5       0       5")) << Do("TPV-")[0].toStdString();

    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    tp.SugestoCompras1Click();
    EXPECT_TRUE(listagem.contains("Listagem de Produtos: Saldo Estoque Normal + LUGAR 5"));
    ASSERT_EQ(Do("TPV-").size(), 1);
    EXPECT_TRUE(Do("TPV-")[0].endsWith("       5       2       0       0       7"))
        << Do("TPV-")[0].toStdString();
}

TEST_F(VigilanciaEstoque, SemMovimentacaoSoContaNotasProducaoECupons) {
    const int a = Produto("TPM-A");
    Saldo(a, 1, 3);
    Fluxo(930001, a, "2021-03-10 10:00", 11); // an internal transfer is no movement
    const int b = Produto("TPM-B");
    Saldo(b, 1, 3);
    Fluxo(930002, b, "2021-03-01 08:00", 1); // a note on the reference day, after midnight
    RespostaDialogo data;
    data.confirmado = true;
    data.data1 = QDateTime(QDate(2021, 3, 1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, data, "Digite a Data de Referência:");
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    TfrmTP tp;
    tp.ListagemdeMasemMovimentao1Click();
    ASSERT_EQ(Do("TPM-").size(), 1);
    EXPECT_TRUE(Do("TPM-")[0].startsWith("TPM-A"));
    EXPECT_TRUE(Do("TPM-")[0].endsWith("       3"));
    ExecutaTeste("delete from fluxo_novo where flu_id in(930001,930002)");
}

TEST_F(VigilanciaEstoque, EstoqueAteXInativosEOrigens) {
    const int a = Produto("TPX-A");
    Saldo(a, 1, 3);
    const int b = Produto("TPX-B");
    Saldo(b, 1, 10);
    Produto("TPX-C"); // nothing anywhere: always listed
    const int d = Produto("TPX-D");
    Saldo(d, 2, 4);
    ExecutaTeste("update materiais set mat_ativo='N' where mat_id='TPX-D'");
    TfrmTP tp;
    RespostaDialogo x;
    x.confirmado = true;
    x.valor = 5;
    Roteiro().Responde(TipoDialogo::PedeValor, x, "Digite X:");
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    tp.ListagemMatEstoqueX1Click();
    QStringList codigos;
    for (const QString& l : Do("TPX-"))
        codigos << l.left(5);
    EXPECT_EQ(codigos, QStringList({"TPX-A", "TPX-C"}));

    x.valor = -1;
    Roteiro().Responde(TipoDialogo::PedeValor, x, "Digite X:");
    Roteiro().EsperaMensagem("Número Inválido");
    listagem.clear();
    tp.ListagemMatEstoqueX1Click();
    EXPECT_TRUE(listagem.isEmpty());

    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    tp.ListagemMatInativo1Click();
    ASSERT_EQ(Do("TPX-").size(), 1);
    EXPECT_EQ(Do("TPX-")[0], PreencheDireita("TPX-D", 20, u' ') + ' ' +
                                 PreencheDireita("DESC TPX-D", 62, u'.') + ' ' + AlinhaDireita("4", 12));

    ExecutaTeste("update materiais set mat_origem='1' where mat_id='TPX-A'");
    tp.ListagemdeOrigensDivergentes1Click();
    ASSERT_EQ(Do("TPX-").size(), 1);
    EXPECT_TRUE(Do("TPX-")[0].endsWith("   1-IMP      0-NAC")) << Do("TPX-")[0].toStdString();
}

TEST_F(VigilanciaEstoque, ListagemDeInventarioFiltraNcmETipoEFichasTerminamEmBranco) {
    const int a = Produto("TPI-A");
    Saldo(a, 1, 1);
    ExecutaTeste("update materiais set mat_ncm='8471.30.12' where mat_id='TPI-A'");
    const int b = Produto("TPI-B");
    Saldo(b, 1, -2);
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(false, "saldo zero");
    Roteiro().RespondeSN(true, "Deseja filtrar um NCM?:");
    RespostaDialogo ncm;
    ncm.confirmado = true;
    ncm.valor = 84713012;
    Roteiro().Responde(TipoDialogo::PedeValor, ncm, "Informe o NCM:");
    tp.Listagem1Click();
    EXPECT_EQ(Roteiro().FocoDaPergunta("NCM"), "Sim");
    ASSERT_EQ(Do("TPI-").size(), 1);
    EXPECT_EQ(Do("TPI-")[0], PreencheDireita("TPI-A", 20, u' ') + ' ' +
                                 PreencheDireita("DESC TPI-A", 62, u'.') + ": ______ ______ ______ ______");

    // A negative own balance is left out with "Sim"; thirty blank cards close the page.
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "saldo zero");
    tp.Fichas1Click();
    EXPECT_EQ(listagem.filter("TPI-A").size(), 2); // the description line and the codes under the fields
    EXPECT_TRUE(listagem.filter("TPI-B").isEmpty());
    EXPECT_EQ(listagem.filter(QString(62, u'_') + ": ").size(), 30);
    EXPECT_TRUE(listagem.last().isEmpty());
}

} // namespace
