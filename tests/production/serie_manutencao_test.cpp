// Manufacturer-serial validation and merge, the bulk exit of lots' product serials and the loose
// movement documents.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "production/movimentos_avulsos.h"
#include "production/serie_manutencao.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"
#include "tests/support/sem_chave_unica.h"

namespace {

class SerieManutencaoTela : public SerieTela {};

TEST_F(SerieManutencaoTela, ValidacaoLimpaTextosEUnificaEstoqueComSaida) {
    Fab(1, "  SÉRIE-1 ", "E");
    Fab(2, "SERIE-1", "S");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(1,'E','8',0,'2024-01-01')");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(2,'S','1',77,'2024-01-02')");
    // Pairs that only show: both in stock (an older database's, which its unique key can't hold yet),
    // left and being created.
    const SemChaveUnica antiga("UN_NS_FAB_SERIE", QStringLiteral("delete from ns_fab where ns_id='DUPLA'"));
    Fab(3, "DUPLA", "E");
    Fab(4, "DUPLA", "E");
    Fab(5, "OUTRA", "S");
    Fab(6, "OUTRA", "0E");
    // Two products' serials are two things: shown, never merged (the in-stock one of product 2 used to be
    // deleted and its history given to product 3's serial).
    Fab(7, "MISTA", "E", 2);
    Fab(8, "MISTA", "S", 3);
    Fab(9, "SOZINHA", "E");
    // Numbers in the order of their first row (situation, then key): OUTRA (6), SERIE-1 (1, asked), DUPLA
    // (3), MISTA (7), each pair once. Each pair used to come up again at its second row, and the count
    // was 7.
    Roteiro().EsperaMensagem("OUTRA");
    Roteiro().RespondeSN(true, "SERIE-1");
    for (const char* n : {"DUPLA", "MISTA"})
        Roteiro().EsperaMensagem(n);
    Roteiro().EsperaMensagem("4");
    QStringList legendas;
    EXPECT_EQ(SerieManutencao::ValidaNSFabricante([&](const QString& l) { legendas << l; }), 4);
    EXPECT_EQ(legendas.at(8), "1/9");
    EXPECT_EQ(legendas.last(), "4/9");
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().FocoDaPergunta("SERIE-1"), "Não");
    EXPECT_EQ(Valor("select list(ns_pk) from ns_fab where ns_id='SERIE-1'"), "2");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_pk=2"), 2);
    EXPECT_EQ(Contagem("select count(*) from ns_fab where ns_id in('DUPLA','OUTRA')"), 4);
    EXPECT_EQ(Valor("select list(ns_pk) from (select ns_pk from ns_fab where ns_id='MISTA' order by ns_pk)"),
              "7,8");
    const auto mostrados = Roteiro().Mostrados();
    EXPECT_TRUE(std::any_of(mostrados.begin(), mostrados.end(), [](const PedidoDialogo& p) {
        return p.texto.startsWith("SERIE-1\r1  3 E\r\rE  8  0\r\r\r\r2  3 S\r\rS  1  77");
    }));
}

// Answered no, the in-stock serial stays with its history, and the pair is not shown again (it came back as
// a message at its left row, counted twice).
TEST_F(SerieManutencaoTela, ValidacaoSoUnificaComConfirmacao) {
    Fab(1, "PAR", "E");
    Fab(2, "PAR", "S");
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(1,'E','8',0,'2024-01-01')");
    Roteiro().RespondeSN(false, "Unificar");
    Roteiro().EsperaMensagem("1");
    EXPECT_EQ(SerieManutencao::ValidaNSFabricante({}), 1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor("select list(ns_pk) from (select ns_pk from ns_fab where ns_id='PAR' order by ns_pk)"),
              "1,2");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_pk=1"), 1);

    // Answered yes while another workstation sold the in-stock one: nothing merged.
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "Unificar");
    Roteiro().Durante(
        [&b] { b.Faz([] { Bdfb->ExecSQL("update ns_fab set ns_situacao=\"S\" where ns_pk=1"); }); });
    Roteiro().EsperaMensagem("O número de série PAR foi alterado em outra estação e não foi unificado.");
    EXPECT_THROW(SerieManutencao::ValidaNSFabricante({}), AbortaSilencioso);
    EXPECT_EQ(Valor("select list(ns_pk) from (select ns_pk from ns_fab where ns_id='PAR' order by ns_pk)"),
              "1,2");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_pk=1"), 1);
}

// Three rows of one number: the in-stock one is offered to the same product's left row whatever order the
// engine reads them in (another product's left row came first and nothing was offered); declined, each
// of the other pairs is shown once.
TEST_F(SerieManutencaoTela, ValidacaoDeTresLinhasDoMesmoNumero) {
    for (bool unifica : {true, false}) {
        SCOPED_TRACE(unifica ? "unificada" : "recusada");
        Executa("delete from ns_fab_mov");
        Executa("delete from ns_fab");
        Fab(31, "TRIO", "E");
        Fab(32, "TRIO", "S", 2);
        Fab(33, "TRIO", "S");
        Fab(34, "TRIO", "S");
        Roteiro().RespondeSN(unifica, "Unificar? O registro 31, em estoque, será apagado e seu histórico "
                                      "passará ao registro 33.");
        // The pairs of the first row left with each other one.
        if (unifica)
            for (const char* par : {"TRIO\r32  2 S", "TRIO\r32  2 S"})
                Roteiro().EsperaMensagem(par);
        else
            for (const char* par : {"TRIO\r31  3 E\r\r\r\r\r32", "TRIO\r31  3 E\r\r\r\r\r34"})
                Roteiro().EsperaMensagem(par);
        Roteiro().EsperaMensagem("3");
        EXPECT_EQ(SerieManutencao::ValidaNSFabricante({}), 3);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(
            Valor("select list(ns_pk) from (select ns_pk from ns_fab where ns_id='TRIO' order by ns_pk)"),
            unifica ? "32,33,34" : "31,32,33,34");
        Roteiro().Limpa();
    }
}

TEST_F(SerieManutencaoTela, ValidacaoSemDuplicadosMostraZero) {
    Fab(1, "UNICA", "E");
    Roteiro().EsperaMensagem("0");
    EXPECT_EQ(SerieManutencao::ValidaNSFabricante({}), 0);
}

TEST_F(SerieManutencaoTela, NumerosDaLinhaSoFechamComValorPositivo) {
    EXPECT_EQ(SerieManutencao::NumerosDaLinha("5310;1200,1300"), QStringList({"5310", "1200", "1300"}));
    EXPECT_EQ(SerieManutencao::NumerosDaLinha("0;0012 x"), QStringList({"00012"}));
    EXPECT_EQ(SerieManutencao::NumerosDaLinha("5310"), QStringList({"5310"}));
}

TEST_F(SerieManutencaoTela, SaidaEmMassaMarcaSoOsEmEstoqueDosLotes) {
    Nota(5310, 510);
    Prod(1, "E", "L", "1200");
    Prod(2, "E", "L", "1200");
    Prod(3, "A", "L", "1200", "A");
    Prod(4, "E", "L", "1300");
    Prod(5, "E", "L", "1400");
    EXPECT_EQ(SerieManutencao::SaidaLotesEmMassa({"5310", "5310;1200,1300"}), 3);
    EXPECT_EQ(EstadoProd(1), "N|L|1200|N|5310");
    EXPECT_EQ(EstadoProd(4), "N|L|1300|N|5310");
    EXPECT_EQ(EstadoProd(3), "A|L|1200|A|");
    EXPECT_EQ(EstadoProd(5), "E|L|1400||");
    EXPECT_EQ(SerieManutencao::SaidaLotesEmMassa({"5310;1200,1300"}), 0);
}

TEST_F(SerieManutencaoTela, SaidaEmMassaRecusadaNoMeioNaoMudaNada) {
    Nota(5310, 510);
    Prod(1, "E", "L", "1200");
    Prod(2, "E", "L", "1300");
    Roteiro().EsperaMensagem("Nota de Saída não existe.");
    EXPECT_THROW(SerieManutencao::SaidaLotesEmMassa({"5310 1200", "9999 1300"}), AbortaSilencioso);
    EXPECT_EQ(Contagem("select count(*) from ns_prod where ns_situacao='E' and not_id_s is null"), 2);
    {
        FalhaNaLinha falha("ns_prod", 2, "update");
        Roteiro().EsperaMensagem();
        EXPECT_THROW(SerieManutencao::SaidaLotesEmMassa({"5310 1200 1300"}), AbortaSilencioso);
    }
    EXPECT_EQ(Contagem("select count(*) from ns_prod where ns_situacao='E' and not_id_s is null"), 2);
}

TEST_F(SerieManutencaoTela, SaidaEmMassaDeSerieQueOutraEstacaoVendeuDuasEstacoes) {
    Nota(5310, 510);
    Nota(5311, 510);
    Prod(1, "E", "L", "1200");
    Prod(2, "E", "L", "1200");
    SegundaEstacao b;
    b.AntesDaEscrita(
        [] { Executa("update ns_prod set ns_situacao='N',nsp_s='N',not_id_s=5311 where nsp_id=2"); });
    Roteiro().EsperaMensagem("O número de série 2 do lote 1200 saiu por outra estação");
    EXPECT_THROW(SerieManutencao::SaidaLotesEmMassa({"5310 1200"}), AbortaSilencioso);
    EXPECT_EQ(EstadoProd(1), "E|L|1200||");
    EXPECT_EQ(EstadoProd(2), "N|L|1200|N|5311");
}

TEST_F(SerieManutencaoTela, MovimentoAvulsoNaoAceitaDataFutura) {
    const QDate hoje = HojeEmpresa();
    Roteiro().EsperaMensagem("A data não pode ser superior à atual.");
    EXPECT_EQ(MovimentosAvulsos::Grava(u'I', 0, hoje.addDays(1), 0, "X"), 0);
    EXPECT_EQ(Contagem("select count(*) from nsavulso"), 0);
    const int a = MovimentosAvulsos::Grava(u'I', 0, hoje, 0, "primeiro");
    const int b = MovimentosAvulsos::Grava(u'I', 0, hoje.addDays(-3), 1, "segundo");
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    const QString segundo =
        QStringLiteral("select trim(nsa_obs)||'|'||coalesce(p_id,0) from nsavulso where nsa_id=%1").arg(b);
    EXPECT_EQ(Valor(segundo), "SEGUNDO|1");
    // A cancelled person search leaves the document without one.
    EXPECT_EQ(MovimentosAvulsos::Grava(u'A', b, hoje.addDays(-1), 0, "mudado",
                                       RegistroLido("NSAVULSO", "NSA_ID", QString::number(b))),
              b);
    EXPECT_EQ(Valor(segundo), "MUDADO|0");
}

} // namespace
