// The inquiries of the serial-number screen: where a component or manufacturer serial came from and went,
// the serials in stock and all serials of one material.
#include "production/serie_consultas.h"
#include "tests/production/serie_tela_apoio.h"

namespace {

class SerieConsultasTela : public SerieTela {};

TEST_F(SerieConsultasTela, ComponenteLidoPelosDigitosMostraEntradaAvulsaComPessoaDaEmpresa) {
    Executa(
        "insert into nsavulso(nsa_id,nsa_data,p_id,nsa_obs) values(7,'2024-03-01',null,'TROCA DE BANCADA')");
    Comp(123, "E", "A", "7");
    QString texto = "AB-12.3";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_EQ(texto, "123");
    EXPECT_TRUE(Contem(stl, "NS: \"123\"   Ítem: PLACA - PLACA MAE"));
    EXPECT_TRUE(Contem(stl, "Entrada:     ...AVULSA... "));
    const auto mov = std::find_if(stl.begin(), stl.end(),
                                  [](const QString& l) { return l.contains("Movimentação: 7 de "); });
    ASSERT_NE(mov, stl.end());
    EXPECT_TRUE(mov->endsWith("      EMPRESA PROPRIA")) << mov->toStdString();
    EXPECT_TRUE(Contem(stl, "             Obs: TROCA DE BANCADA"));
    EXPECT_TRUE(Contem(stl, "             Componente em Estoque"));
}

TEST_F(SerieConsultasTela, ComponenteInexistenteOuSemDigitosNaoMostraListagem) {
    QString texto = "999";
    QStringList stl;
    Roteiro().EsperaMensagem("O número de série  \"999\"  não existe.");
    EXPECT_FALSE(SerieConsultas::ConsultaNSComponente(texto, stl));
    texto = "ABC";
    EXPECT_FALSE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_TRUE(stl.isEmpty());
}

TEST_F(SerieConsultasTela, ComponenteMontadoMostraLoteDoProdutoENotaDeSaidaDoProduto) {
    InsereLote({.id = 40, .produto = "PROD1"});
    InserePessoa(8, "CLIENTE FINAL");
    Nota(900, 510, "4321", 8);
    Executa("insert into notas_dest(not_id,dest_xnome) values(900,'CLIENTE FINAL LTDA')");
    Prod(5000, "N", "L", "40", "N", "900");
    Prod(5001, "A", "L", "40", "A");
    Comp(10, "L", "A", "null", "L", "5000");
    Comp(11, "L", "A", "null", "L", "5001");
    QStringList stl;
    QString texto = "10";
    ASSERT_TRUE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_TRUE(Contem(stl, "Saida:       Producao: PROD1 - PRODUTO MONTADO"));
    const auto lote = std::find_if(stl.begin(), stl.end(), [](const QString& l) {
        return l.startsWith("             Numero de Série: \"5000\" produzido no lote \"40\" de ");
    });
    EXPECT_NE(lote, stl.end());
    const auto saida = std::find_if(stl.begin(), stl.end(), [](const QString& l) {
        return l.startsWith("Saida Produto:    Nota Fiscal: 4321 de ");
    });
    EXPECT_NE(saida, stl.end());
    EXPECT_TRUE(Contem(stl, "                  Pessoa: 8 - CLIENTE FINAL LTDA"));
    // A product that left otherwise than by note reads as in stock.
    stl.clear();
    texto = "11";
    ASSERT_TRUE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_TRUE(Contem(stl, "             Produto em Estoque"));
}

TEST_F(SerieConsultasTela, EstoqueSemCodigoPerguntaComFocoNoNao) {
    QStringList stl;
    Roteiro().RespondeSN(false, "Deseja selecionar todos os Produtos?");
    EXPECT_FALSE(SerieConsultas::ListaNSEmEstoque("", stl));
    EXPECT_EQ(Roteiro().FocoDaPergunta("Deseja selecionar"), "Não");
    Comp(20, "E");
    Roteiro().RespondeSN(true);
    ASSERT_TRUE(SerieConsultas::ListaNSEmEstoque("", stl));
    EXPECT_TRUE(stl.contains("Serie de Componentes"));
    // Sections without rows are left out whole.
    EXPECT_FALSE(stl.contains("Serie de Produtos"));
    EXPECT_FALSE(stl.contains("Serie de Fabricante"));
}

TEST_F(SerieConsultasTela, MaterialDeFabricanteAceitoNoEstoqueRecusadoEmTodosDeUmMaterial) {
    Fab(1, "SN-A1", "E");
    Nota(700, 101, "77");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(1,'E','1',700,'2024-03-05')");
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ListaNSEmEstoque("HD", stl));
    EXPECT_TRUE(stl.contains("Ítem: HD - DISCO"));
    const auto linha =
        std::find_if(stl.begin(), stl.end(), [](const QString& l) { return l.startsWith("SN-A1"); });
    ASSERT_NE(linha, stl.end());
    EXPECT_EQ(*linha, QString("SN-A1").leftJustified(30) + ' ' + QString("HD-DISCO").leftJustified(45) + ' ' +
                          QString("NF ID: 700").leftJustified(20) + " Num NF: 77        Data NF: 05/03/24");
    struct Caso {
        const char* codigo;
        const char* mensagem;
    };
    for (const Caso& c :
         {Caso{"HD", "Este ítem não é controlado por Numeros de Serie."}, Caso{"XX", "Ítem Inexistente."},
          Caso{"CABO", "Este ítem não é controlado por Numeros de Serie."}}) {
        stl.clear();
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(SerieConsultas::ListaNSMaterial(c.codigo, stl)) << c.codigo;
    }
    Roteiro().EsperaMensagem("Defina o código do ítem.");
    EXPECT_FALSE(SerieConsultas::ListaNSMaterial(" ", stl));
}

TEST_F(SerieConsultasTela, TodosDeUmMaterialMostraEntradaESaidaComPrefixos) {
    Comp(30, "L", "N", "700", "L", "5000");
    Comp(31, "A", "A", "null", "A", "null");
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ListaNSMaterial("PLACA", stl));
    const QString item = QString("PLACA-PLACA MAE").leftJustified(45);
    EXPECT_TRUE(stl.contains(QString("30").rightJustified(14) + ' ' + item + ' ' +
                             QString("NF ID: 700").leftJustified(22) + ' ' +
                             QString("PROD: 5000").leftJustified(22)));
    EXPECT_TRUE(stl.contains(QString("31").rightJustified(14) + ' ' + item + ' ' +
                             QString().leftJustified(22) + ' ' + QString().leftJustified(22)));
    EXPECT_FALSE(stl.contains("Serie de Produtos"));
}

TEST_F(SerieConsultasTela, FabricantePendenteMostraDocumentoEHistorico) {
    InsereLote({.id = 41, .produto = "PROD1"});
    Prod(6000, "0", "L", "41");
    Fab(2, "SN-B2", "ES");
    Executa("update ns_fab set ns_tip='5',ns_doc=6000 where ns_pk=2");
    Nota(701, 101, "88");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(2,'E','1',701,'2024-03-05')");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(2,'S','8',0,'2024-03-06')");
    QString texto = "  SN-B2 ";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSFabricante(texto, stl));
    EXPECT_EQ(texto, "SN-B2");
    EXPECT_TRUE(stl.contains("Situação Atual: ÍTEM SAINDO"));
    EXPECT_TRUE(stl.contains("                Producao: PROD1 - PRODUTO MONTADO"));
    EXPECT_TRUE(std::any_of(stl.begin(), stl.end(), [](const QString& l) {
        return l.startsWith("                Numero de Série: \"6000\" produzido no lote \"41\" de ");
    }));
    EXPECT_TRUE(stl.contains("   Historico:"));
    EXPECT_TRUE(std::any_of(stl.begin(), stl.end(), [](const QString& l) {
        return l.startsWith("      Entrada via Nota Fiscal: ID 701   Nota Nº 88 de ");
    }));
    EXPECT_TRUE(stl.contains("      Saida - Tipo não identificado."));
}

// A lot's cancellation is written with the lot as its document: the history names the lot, not the product
// serial of the same number (it used to show that product).
TEST_F(SerieConsultasTela, CancelamentoDoLoteNoHistoricoNomeiaOLote) {
    InsereLote({.id = 42, .data = "2024-05-20 00:00:00", .produto = "PROD1"});
    Prod(42, "E", "L", "41");
    Fab(6, "SN-F6", "S");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(6,'E','3',42,'2024-03-05')");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(6,'S','4',42,'2024-03-06')");
    QString texto = "SN-F6";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSFabricante(texto, stl));
    const qsizetype historico = stl.indexOf("   Historico:");
    ASSERT_GE(historico, 0);
    EXPECT_EQ(stl.mid(historico + 1).join(u'|').toStdString(),
              "|Entrada:     Lote de Producao \"42\" de 20/05/2024 00:00:00||"
              "      Saida via cancelamento do Lote de Producao \"42\" de 20/05/2024 00:00:00");
}

TEST_F(SerieConsultasTela, FabricanteEmEstoqueSoMostraHistorico) {
    Fab(3, "SN-C3", "E");
    QString texto = "SN-C3";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSFabricante(texto, stl));
    EXPECT_EQ(stl.last(), "Situação Atual: ÍTEM EM ESTOQUE");
}

// Two makers printed the same text: the trace shows each product's unit with its own situation (it used to
// show the first row found as if it were the only one).
TEST_F(SerieConsultasTela, FabricanteDeDoisProdutosComOMesmoTextoMostraCadaUm) {
    InsereMaterial(6, "SSD", "OUTRO DISCO");
    Executa("update materiais set mat_ns='F' where mat_pk=6");
    Fab(4, "SN-D4", "E");
    Fab(5, "SN-D4", "S", 6);
    QString texto = "SN-D4";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSFabricante(texto, stl));
    const qsizetype hd = stl.indexOf(QStringLiteral("NS: \"SN-D4\"   Ítem: HD - DISCO"));
    const qsizetype ssd = stl.indexOf(QStringLiteral("NS: \"SN-D4\"   Ítem: SSD - OUTRO DISCO"));
    ASSERT_GE(hd, 0);
    ASSERT_GT(ssd, hd);
    EXPECT_GT(stl.indexOf(QStringLiteral("Situação Atual: ÍTEM EM ESTOQUE"), hd), hd);
    EXPECT_GT(stl.indexOf(QStringLiteral("Situação Atual: ÍTEM JA SAIU"), ssd), ssd);
    EXPECT_LT(stl.indexOf(QStringLiteral("Situação Atual: ÍTEM EM ESTOQUE"), hd), ssd);
}

} // namespace
