// The work order of a lot and the production book of a period: their lines, columns and sections, and
// the lot screen's listings menu that shows them.
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "production/frmproducao1.h"
#include "production/livro_producao.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/dialogos_roteiro.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Linha(const QString& codigo, const QString& descricao, int largura, const QString& sufixo) {
    return codigo.leftJustified(20, u' ') + u' ' + descricao.leftJustified(largura, u' ') + sufixo;
}

class LivroProducao : public TesteLotes {
protected:
    LivroProducao() : TesteLotes(QStringLiteral("MARIA"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        InserePessoa(8001, "ANA TESTE");
        configInserida_ = Contagem("select count(*) from config") == 0;
        if (configInserida_) Executa("insert into config(pro_cnpj,pro_uf) values('11222333000181','SP')");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        Executa("update or insert into estoques(est_id,est_nome)values(2,'NAO CONFORME')matching(est_id)");
        Executa("update config set pro_ntc='N', pro_nome='FABRICA TESTE  '");
        dataAntes_ = DataHoraServidor;
        DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 5));
    }
    void TearDown() override {
        DataHoraServidor = dataAntes_;
        TesteLotes::TearDown();
        Executa("update config set pro_ntc='N'");
        if (configInserida_) Executa("delete from config");
    }
    void LimpaTabelas() override {
        Executa("delete from materiais_saldo");
        Executa("delete from obs where o_id>=9001");
    }
    // An open lot of 3 units: C1 short by one unit, C2 covered.
    static void LoteAberto() {
        InsereLote({100, "E", "2024-05-18 09:00:00", "PROD1", 3,
                    "p_id=8001, lop_obs='URGENTE', lop_obs2='SEGUNDA LINHA'"});
        InsereItemLote(1, 100, "C1", 0.5, 1, 0);
        InsereItemLote(2, 100, "C2", 2, 4, 2);
        Executa("insert into obs(o_id,o_tipo,o_doc,o_obs) values(9001,'1',100,'NOTA A')");
        Executa("insert into obs(o_id,o_tipo,o_doc,o_obs) values(9002,'1',100,'NOTA B')");
        Executa("insert into obs(o_id,o_tipo,o_doc,o_obs) values(9003,'2',100,'OUTRO DOCUMENTO')");
    }

    bool configInserida_ = false;
    QDateTime dataAntes_;
};

TEST_F(LivroProducao, OrdemDeLoteAbertoComSaldoEPendencias) {
    LoteAberto();
    // Another open lot holds 3 separated units of C1: they leave the free balance.
    InsereLote({200, "A", "2024-05-18 09:00:00", "PROD1", 1, {}});
    InsereItemLote(3, 200, "C1", 3, 0, 3);
    Executa("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(1,1,2,10)");
    Executa("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(2,2,2,50)");

    const QStringList l = LinhasOrdemFabricacao(100, true);
    const QStringList esperado = {
        "FABRICA TESTE       Impressão: 20/05/2024 10:05 - MARIA",
        "Ordem de Fabricação de Lote de Produção",
        "<hr>",
        "Numero do Lote: 100    Lote Em Aberto    Data da Producao: 18/05/2024",
        "Cliente       : 8001 - ANA TESTE",
        "Produto       : PROD1 - PRODUTO MONTADO",
        "Quantidade    : 3",
        "Observacoes   : URGENTE",
        "  SEGUNDA LINHA",
        "  NOTA A",
        "  NOTA B",
        "<hr>",
        "Codigo               Descricao                                  Unidade  Total  Reser. Separ.   "
        "Saldo",
        // Half a unit each, 1,5 for the lot: they were printed rounded, 1 and 2.
        Linha("C1", "PLACA", 41, "      0,5    1,5      1      0        7"),
        Linha("C2", "GABINETE", 41, "        2      6      4      2       -2"),
        "<hr>",
        "Lote com Pendências:",
        "",
        "   C1 - PLACA, falta(m) 1",
    };
    EXPECT_EQ(l, esperado);

    // Out of the open views: no balance column.
    const QStringList semSaldo = LinhasOrdemFabricacao(100, false);
    EXPECT_EQ(
        semSaldo[12],
        "Codigo               Descricao                                  Unidade  Total  Reser. Separ.");
    EXPECT_EQ(semSaldo[13], Linha("C1", "PLACA", 41, "      0,5    1,5      1      0"));
}

// Goods sold by weight: 2,5 kg separated for another open lot leave 7,5 of the 10 kg free, not 7.
TEST_F(LivroProducao, SaldoDaOrdemTiraOSeparadoExato) {
    Executa("update config set pro_ntc='S'");
    LoteAberto();
    InsereLote({200, "A", "2024-05-18 09:00:00", "PROD1", 1, {}});
    InsereItemLote(3, 200, "C1", 2.5, 0, 2.5);
    Executa("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(1,1,2,10)");
    const QStringList l = LinhasOrdemFabricacao(100, true);
    ASSERT_GT(l.size(), 13);
    EXPECT_TRUE(l[13].startsWith("C1 ")) << l[13].toStdString();
    EXPECT_TRUE(l[13].endsWith("      7,5")) << l[13].toStdString();
}

TEST_F(LivroProducao, OrdemSemSecaoDePendencias) {
    const struct {
        int lote;
        const char* situacao;
        int quant;
        const char* atribuicoes;
        const char* estado;
    } casos[] = {
        {300, "C", 3, "", "Confirmado"},
        {400, "C", 3, "lop_data_c='2024-05-19'", "Cancelado"},
        {500, "E", -3, "", "Em Aberto"}, // dismantling
        {600, "A", 1, "", "Em Aberto"},  // every line covered
    };
    for (const auto& c : casos) {
        InsereLote({c.lote, c.situacao, "2024-05-18 09:00:00", "PROD1", c.quant, c.atribuicoes});
        InsereItemLote(c.lote + 1, c.lote, "C1", 2, 0, c.quant > 0 && QString(c.situacao) == "A" ? 2 : 0);
        const QStringList l = LinhasOrdemFabricacao(c.lote, false);
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(l[3], QStringLiteral("Numero do Lote: %1    Lote %2    Data da Producao: 18/05/2024")
                            .arg(c.lote)
                            .arg(QString::fromUtf8(c.estado)));
        EXPECT_FALSE(l.contains("Lote com Pendências:"));
        EXPECT_EQ(l.last(), l[l.indexOf("Produto       : PROD1 - PRODUTO MONTADO") + 5]) << "última é o ítem";
        if (QString(c.situacao) == "C") {
            EXPECT_EQ(l.last(), Linha("C1", "PLACA", 41, "        2      6"));
            EXPECT_TRUE(l[l.size() - 2].endsWith("Unidade  Total "));
        }
    }
    EXPECT_EQ(LinhasOrdemFabricacao(500, false).last(),
              Linha("C1", "PLACA", 41, "        2     -6      0      0"));
    EXPECT_TRUE(LinhasOrdemFabricacao(999, false).isEmpty());
}

TEST_F(LivroProducao, QuantidadeFracionadaComCincoCasas) {
    Executa("update config set pro_ntc='S'");
    LoteAberto();
    const QStringList l = LinhasOrdemFabricacao(100, false);
    // The lot's total keeps its fraction too (1,5 and 37,5 were printed 2 and 38).
    EXPECT_EQ(l[13], Linha("C1", "PLACA", 41, "  0,50000    1,5 1,00000      0"));
    // A longer quantity is never cut.
    Executa("update itemlp set ilp_quant=12.5 where ilp_id=1");
    EXPECT_EQ(LinhasOrdemFabricacao(100, false)[13],
              Linha("C1", "PLACA", 41, " 12,50000   37,5 1,00000      0"));

    Executa("update lotep set lop_situacao='C', lop_data='2024-05-20 11:00' where lop_id=100");
    const QStringList livro = LinhasLivroProducao(QDate(2024, 5, 20), QDate(2024, 5, 20));
    EXPECT_TRUE(livro.contains(Linha("C1", "PLACA", 60, " 12,50000 37,50000")))
        << livro.join('\n').toStdString();
}

// Goods by weight on an installation whose structures keep whole numbers: 0,35 kg a unit of a lot of 2,5
// and 0,875 reserved are printed as they are (they came out 0 and 1; the lot screen showed them right).
TEST_F(LivroProducao, OrdemMostraAsFracoesDoLote) {
    InsereLote({800, "E", "2024-05-18 09:00:00", "PROD1", 2, {}});
    Executa("update lotep set lop_quant=2.5 where lop_id=800");
    InsereItemLote(1, 800, "C1", 0.35, 0.875, 0);
    const QStringList l = LinhasOrdemFabricacao(800, false);
    EXPECT_TRUE(l.contains("Quantidade    : 2,5")) << l.join('\n').toStdString();
    EXPECT_EQ(l[l.indexOf("Quantidade    : 2,5") + 4],
              Linha("C1", "PLACA", 41, "     0,35  0,875  0,875      0"));
}

TEST_F(LivroProducao, PendenciaDeQuantidadeFracionadaContaAUnidadeInteira) {
    InsereLote({700, "E", "2024-05-18 09:00:00", "PROD1", 5, {}});
    InsereItemLote(1, 700, "C1", 0.3, 1, 0); // needs 1.5 → 2 units, one covered
    const QStringList l = LinhasOrdemFabricacao(700, false);
    EXPECT_EQ(l.last(), "   C1 - PLACA, falta(m) 1");
}

TEST_F(LivroProducao, LivroComLotesConfirmadosDoPeriodo) {
    InsereLote({350, "C", "2024-05-31 18:00:00", "PROD1", 2, "p_id=8001"});
    InsereLote({400, "C", "2024-05-01 00:00:00", "PROD1", 4, {}});
    InsereLote({500, "C", "2024-05-12 00:00:00", "PROD1", 4, "lop_data_c='2024-05-13'"});
    InsereLote({600, "C", "2024-06-01 00:00:00", "PROD1", 4, {}});
    InsereLote({650, "E", "2024-05-12 00:00:00", "PROD1", 4, {}});
    InsereItemLote(1, 350, "C2", 1);
    InsereItemLote(2, 350, "C1", 2);
    InsereItemLote(3, 400, "C1", 1);

    const QStringList l = LinhasLivroProducao(QDate(2024, 5, 1), QDate(2024, 5, 31));
    const qsizetype inicio = l.indexOf("Livro de Produção: 01/05/2024 a 31/05/2024");
    ASSERT_EQ(inicio, 3) << "depois das três linhas do cabeçalho da empresa";
    QString separador;
    for (int i = 0; i < 44; ++i)
        separador += "_ ";
    separador += '_';
    const QString titulo =
        "Codigo               Descricao                                                    Unidade   Total";
    const QStringList esperado = {
        "<hr>",
        "Numero do Lote: 350       Data da Producao: 31/05/2024",
        "Cliente       : 8001 - ANA TESTE",
        "Produto       : PROD1 - PRODUTO MONTADO",
        "Quantidade    : 2",
        separador,
        titulo,
        Linha("C1", "PLACA", 60, "        2      4"),
        Linha("C2", "GABINETE", 60, "        1      2"),
        "<hr>",
        "Numero do Lote: 400       Data da Producao: 01/05/2024",
        "Produto       : PROD1 - PRODUTO MONTADO",
        "Quantidade    : 4",
        separador,
        titulo,
        Linha("C1", "PLACA", 60, "        1      4"),
        "<hr>",
    };
    EXPECT_EQ(l.mid(inicio + 1), esperado);

    const QStringList vazio = LinhasLivroProducao(QDate(2024, 7, 1), QDate(2024, 7, 31));
    EXPECT_EQ(vazio.mid(3), (QStringList{"Livro de Produção: 01/07/2024 a 31/07/2024", "<hr>"}));
}

TEST_F(LivroProducao, MenuDeListagensAbreAsDuas) {
    LoteAberto();
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::ComPendencia);
    f.CarregaLotes(true);
    ASSERT_EQ(f.LoteSelecionado(), 100);
    const QString pagina = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\rel1.htm"));
    QFile::remove(pagina);
    f.Item("Ordem Fabricação Lote Selecionado")->trigger();
    QFile arquivo(pagina);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(texto.contains("Ordem de Fabricação de Lote de Produção"));
    EXPECT_TRUE(texto.contains("   Saldo")) << "visão em aberto";
    arquivo.close();

    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas, "Determine o período:");
    f.Item("Livro de Produção")->trigger();
    const auto& pedido = Roteiro().Mostrados().back();
    EXPECT_EQ(pedido.data1.date(), QDate(2024, 5, 20));
    EXPECT_EQ(pedido.data2.date(), QDate(2024, 5, 20));
}

} // namespace
