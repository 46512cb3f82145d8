#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/apuracao_saldos_apoio.h"
#include "tests/taxbooks/banco_livros.h"

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

struct CasoSaldo {
    const char* nome;
    double sai, ent, ant;
    AjustesE111 ajustes;
    double apurado, recolher, transportar, debEsp;
};

TEST(SaldosApuracao, IcmsPorCaso) {
    const CasoSaldo casos[] = {
        {"debito a pagar", 1000, 300, 0, {}, 700, 700, 0, 0},
        {"credito transportado", 300, 1000, 50, {}, 0, 0, 750, 0},
        {"deducao maior que o saldo", 100, 0, 0, {M(0), M(0), M(0), M(0), M(150), M(0)}, 100, 0, 50, 0},
        {"deducao menor que o saldo", 100, 0, 0, {M(0), M(0), M(0), M(0), M(30), M(0)}, 100, 70, 0, 0},
        {"outros creditos", 1000, 300, 0, {M(0), M(0), M(80), M(0), M(0), M(0)}, 620, 620, 0, 0},
        {"outros debitos e estornos", 100, 100, 0, {M(40), M(10), M(0), M(20), M(0), M(0)}, 30, 30, 0, 0},
        {"debitos especiais fora do saldo",
         500,
         100,
         0,
         {M(0), M(0), M(0), M(0), M(0), M(99)},
         400,
         400,
         0,
         99},
    };
    for (const CasoSaldo& c : casos) {
        ValoresSaldos v;
        v.saiIcms = M(c.sai);
        v.entIcms = M(c.ent);
        v.credorAnterior = M(c.ant);
        v.ajustes = c.ajustes;
        const SaldosApuracao s = CalculaSaldos(v);
        EXPECT_EQ(s.sldApurado, M(c.apurado)) << c.nome;
        EXPECT_EQ(s.icmsRecolher, M(c.recolher)) << c.nome;
        EXPECT_EQ(s.sldCredorTransportar, M(c.transportar)) << c.nome;
        EXPECT_EQ(s.debEsp, M(c.debEsp)) << c.nome;
        EXPECT_EQ(s.totAjCreditos, c.ajustes[2]) << c.nome;
        EXPECT_EQ(s.totDed, c.ajustes[4]) << c.nome;
    }
}

TEST(SaldosApuracao, IpiComAjustesESaldoAnterior) {
    ValoresSaldos v;
    v.saiIpi = M(500);
    v.entIpi = M(200);
    v.creditosIpi = M(50);
    v.ipiAnterior = M(100);
    SaldosApuracao s = CalculaSaldos(v);
    EXPECT_EQ(s.sdIpi, M(150));
    EXPECT_EQ(s.scIpi, Moeda());
    EXPECT_EQ(s.ocIpi, M(50));
    v.debitosIpi = M(10);
    v.ipiAnterior = M(500);
    s = CalculaSaldos(v);
    EXPECT_EQ(s.sdIpi, Moeda());
    EXPECT_EQ(s.scIpi, M(240));
    EXPECT_EQ(s.odIpi, M(10));
}

TEST(CodigosAjuste, ListasDosEstados) {
    QStringList ba, se, sp;
    CodigosAjusteE111(QStringLiteral("BA"), ba);
    CodigosAjusteE111(QStringLiteral("SE"), se);
    CodigosAjusteE111(QStringLiteral("SP"), sp);
    ASSERT_EQ(ba.size(), 20);
    ASSERT_EQ(se.size(), 26);
    EXPECT_TRUE(sp.isEmpty());
    EXPECT_TRUE(ba.first().startsWith(QStringLiteral("BA000001 -\tOUTROS DÉBITOS - REMETENTE")));
    EXPECT_TRUE(ba.filter(QStringLiteral("BA020140 - OUTROS CRÉDITOS - CREDITO PRESUMIDO")).size() == 1);
    EXPECT_EQ(se.first(), QStringLiteral("SE000001 - OUTROS DÉBITOS|01012009|"));
    EXPECT_EQ(se.last(), QStringLiteral("SE099999 - Controle do ICMS extra-apuração para SE|01012016|"));
    // Sergipe's current table (Portaria SEFAZ 356/2020, Anexo I), each from the day its act was published.
    const QStringList atuais[] = {
        // Portaria SEFAZ 319/2022, DOE 27/10/2022.
        {QStringLiteral("SE020008 - Outros Créditos restituição|27102022|")},
        // Portaria SEFAZ 450/2022, DOE 27/12/2022.
        {QStringLiteral("SE020009 - Outros Créditos- Aquisição Interestadual de Farinha de Trigo- "
                        "Ressarcimento|27122022|")},
        {QStringLiteral("SE020010 - Crédito presumido- Comercio atacadista- outros créditos ref. ao valor "
                        "total|27122022|")},
    };
    for (const QStringList& linha : atuais)
        EXPECT_EQ(se.filter(linha.first().left(8)), linha);
    // Kept in code order, so the new credits sit among the other credits.
    EXPECT_TRUE(se.at(14).startsWith(QStringLiteral("SE020008")));
    EXPECT_TRUE(se.at(17).startsWith(QStringLiteral("SE030000")));
    // Portaria SEFAZ/BA 133/2002 art. 1º, III, a (Portaria 160/2019): the fund as an estorno de débito
    EXPECT_EQ(
        ba.filter(QStringLiteral("BA030012 -\tESTORNO DE DÉBITO - LANÇAMENTO RELATIVO AO FECEP")).size(), 1);
    EXPECT_EQ(TipoAjusteE111(QStringLiteral("BA030012")), 3);
    EXPECT_EQ(TipoAjusteE111(QStringLiteral("BA020014")), 2);
    EXPECT_EQ(TipoAjusteE111(QStringLiteral("SE059999")), 5);
    EXPECT_EQ(TipoAjusteE111(QStringLiteral("SE099999")), -1);
    EXPECT_EQ(CodigosAjusteE530(u'1').size(), 9);
    EXPECT_EQ(CodigosAjusteE530(u'0').size(), 4);
    EXPECT_EQ(IndDocDaLinha(4), 9);
    EXPECT_EQ(IndDocDaLinha(2), 1);
}

// Adjustments on apportionments written directly; each test clears the table, since only the latest
// month of all is written without the access code.
class AjustesApuracao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        SoDireitos({46});
        UFEmpresa = QStringLiteral("BA");
    }
    void TearDown() override {
        RestauraDireitos();
        UFEmpresa = QStringLiteral("SP");
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static int IndiceCodigo(const QString& codigo) {
        QStringList linhas;
        CodigosAjusteE111(UFEmpresa, linhas);
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].startsWith(codigo)) return i + 1;
        return 0;
    }
    static void RoteiroAjusteIcms(const QString& codigo, const QString& descricao, double valor) {
        RespondeOpcao(IndiceCodigo(codigo), QStringLiteral("Escolha o código do ajuste:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, descricao, codigo);
        RespondeValor(valor, QStringLiteral("Imforme o valor do ajuste:"));
    }
};

TEST_F(AjustesApuracao, AjusteIcmsRecalculaSaldoERemocaoRestaura) {
    InsereApuracaoTeste({9101, 5, 2014, 300, 1000});
    ASSERT_TRUE(RecalculaSaldosApuracao(9101));
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(700));

    RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral(" erro de escrituração "), 80);
    ASSERT_TRUE(InsereAjusteIcms(9101));
    EXPECT_EQ(ValorTeste(QStringLiteral("select descr_compl_aj from apuracao_sped_e111 where apu_id=9101"))
                  .toString(),
              QStringLiteral("ERRO DE ESCRITURAÇÃO"));
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_TOT_AJ_CREDITOS")), M(80));
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_SLD_APURADO")), M(620));
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(620));

    const int ase =
        ValorTeste(QStringLiteral("select ase_id from apuracao_sped_e111 where apu_id=9101")).toInt();
    {
        BuscaApuracaoRoteiro busca;
        busca.Escolhe(QString::number(ase));
        ASSERT_TRUE(RemoveAjusteIcms(9101));
        EXPECT_EQ(busca.titulo, QStringLiteral("Escolha o ajuste a ser removido:"));
        EXPECT_EQ(busca.ofertas, QStringList{QStringLiteral("BA020014 - ERRO DE ESCRITURAÇÃO")});
    }
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9101")), 0);
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_TOT_AJ_CREDITOS")), Moeda());
    EXPECT_EQ(ColunaApuracao(9101, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(700));
}

// An adjustment is money in cents: 55,555 was taken and rounded to 55,56 unseen; a fraction of a cent is
// refused in words, in the E111 and the E530 prompts alike.
TEST_F(AjustesApuracao, DebitoEspecialSoMudaSuaColuna) {
    UFEmpresa = QStringLiteral("SE");
    InsereApuracaoTeste({9102, 6, 2014, 100, 400});
    for (const double fracao : {55.555, 55.5501}) {
        SCOPED_TRACE(fracao);
        RoteiroAjusteIcms(QStringLiteral("SE059999"), QStringLiteral("ESPECIAL"), fracao);
        Roteiro().EsperaMensagem(MensagemCentavos);
        EXPECT_FALSE(InsereAjusteIcms(9102));
        Roteiro().RespondeSN(true, QStringLiteral("Indicador do tipo de ajuste:"));
        RespondeValor(fracao, QStringLiteral("Valor do ajuste"));
        Roteiro().EsperaMensagem(MensagemCentavos);
        EXPECT_FALSE(InsereAjusteIpi(9102));
    }
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9102")), 0);
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e530 where apu_id=9102")), 0);
    RoteiroAjusteIcms(QStringLiteral("SE059999"), QStringLiteral("ESPECIAL"), 55.56);
    ASSERT_TRUE(InsereAjusteIcms(9102));
    EXPECT_EQ(ColunaApuracao(9102, QStringLiteral("E110_DEB_ESP")), M(55.56));
    EXPECT_EQ(ColunaApuracao(9102, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(300));
    EXPECT_EQ(ColunaApuracao(9102, QStringLiteral("E110_VL_TOT_AJ_DEBITOS")), Moeda());
}

TEST_F(AjustesApuracao, EntradasInvalidasOuAbandonadasNaoGravam) {
    InsereApuracaoTeste({9103, 7, 2014, 0, 100});
    // Negative ICMS value.
    RespondeOpcao(1);
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("X"));
    RespondeValor(-1);
    Roteiro().EsperaMensagem(QStringLiteral("Valor inválido."));
    EXPECT_FALSE(InsereAjusteIcms(9103));
    // Empty description ends silently.
    RespondeOpcao(1);
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("   "));
    EXPECT_FALSE(InsereAjusteIcms(9103));
    // IPI value 0.
    Roteiro().RespondeSN(true, QStringLiteral("Indicador do tipo de ajuste:"));
    RespondeValor(0, QStringLiteral("Valor do ajuste"));
    Roteiro().EsperaMensagem(QStringLiteral("Valor Inválido"));
    EXPECT_FALSE(InsereAjusteIpi(9103));
    // Abandoned code choice.
    RespondeOpcao(0);
    EXPECT_FALSE(InsereAjusteIcms(9103));
    // A state without a list offers only a code typed from its own table.
    UFEmpresa = QStringLiteral("SP");
    RespondeOpcao(0);
    EXPECT_FALSE(InsereAjusteIcms(9103));
    EXPECT_EQ(Roteiro().Mostrados().back().opcoes,
              QStringList{QStringLiteral("Outro código da tabela 5.1.1 do estado...")});
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9103")), 0);
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e530 where apu_id=9103")), 0);
}

TEST_F(AjustesApuracao, AjusteIpiCreditoEntraNoSaldo) {
    InsereApuracaoTeste({9104, 8, 2014, 0, 0, 0, 200, 500, 100});
    Roteiro().RespondeSN(false, QStringLiteral("Indicador do tipo de ajuste:"));
    RespondeValor(50, QStringLiteral("Valor do ajuste"));
    RespondeOpcao(9); // 099 - Outros créditos
    RespondeOpcao(4); // 9 – Outros
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("per 123"),
                            QStringLiteral("Número do documento"));
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("credito"),
                            QStringLiteral("Descrição resumida"));
    ASSERT_TRUE(InsereAjusteIpi(9104));
    EXPECT_EQ(ValorTeste(QStringLiteral("select cod_aj||ind_aj||ind_doc||num_doc||'/'||descr_aj from "
                                        "apuracao_sped_e530 where apu_id=9104"))
                  .toString(),
              QStringLiteral("09919PER 123/CREDITO"));
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E520_VL_SD_IPI")), M(150));
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E520_VL_SC_IPI")), Moeda());
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E520_VL_OC_IPI")), M(50));

    const int ase =
        ValorTeste(QStringLiteral("select ase_id from apuracao_sped_e530 where apu_id=9104")).toInt();
    {
        BuscaApuracaoRoteiro busca;
        busca.Escolhe(QString::number(ase));
        ASSERT_TRUE(RemoveAjusteIpi(9104));
        EXPECT_EQ(busca.ofertas, QStringList{QStringLiteral("099 - CREDITO")});
    }
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E520_VL_SD_IPI")), M(200));
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E520_VL_OC_IPI")), Moeda());
}

TEST_F(AjustesApuracao, SemDireitoNadaMuda) {
    InsereApuracaoTeste({9105, 9, 2014});
    SoDireitos({33});
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(InsereAjusteIcms(9105));
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(RemoveAjusteIpi(9105));
}

// An adjustment of an earlier month that changes the credit it carries reaches the month after it in the
// adjustment's own transaction, told (July kept bringing forward June's old credit, and nothing said so).
TEST_F(AjustesApuracao, AjusteDeMesAnteriorLevaOSaldoAosSeguintes) {
    InsereAdministradorTeste();
    InsereApuracaoTeste({9160, 6, 2013, 1000, 300});
    ASSERT_TRUE(RecalculaSaldosApuracao(9160));
    InsereApuracaoTeste({9161, 7, 2013, 0, 100, 700});
    ASSERT_TRUE(RecalculaSaldosApuracao(9161));
    ASSERT_EQ(ColunaApuracao(9161, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(600));
    RespondeAdministrador();
    RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral("CREDITO"), 80);
    Roteiro().EsperaMensagem(
        QStringLiteral("Os saldos credores que a apuração de 06/2013 transporta mudaram: "
                       "a apuração de 07/2013 foi refeita com eles."));
    ASSERT_TRUE(InsereAjusteIcms(9160));
    EXPECT_EQ(ColunaApuracao(9160, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(780));
    EXPECT_EQ(ColunaApuracao(9161, QStringLiteral("E110_VL_SLD_CREDOR_ANT")), M(780));
    EXPECT_EQ(ColunaApuracao(9161, QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")), M(680));
}

// October's balances are worked out while it is the latest month: November's closes it. An
// administrator's own login and password reopen it for the one adjustment, recorded with it. (It was a
// password compiled into the program, the same in every installation, a wrong one closing the box
// without a word.)
TEST_F(AjustesApuracao, MesAnteriorSoComUmAdministrador) {
    InsereAdministradorTeste();
    InsereApuracaoTeste({9106, 10, 2014, 0, 500});
    ASSERT_TRUE(RecalculaSaldosApuracao(9106));
    InsereApuracaoTeste({9107, 11, 2014, 0, 900});
    ASSERT_TRUE(RecalculaSaldosApuracao(9107));
    const QString reaberturas =
        QStringLiteral("select count(*) from periodo_fiscal_reabertura where pfr_mes=10 and pfr_ano=2014 and "
                       "pfr_administrador='CHEFE' and pfr_motivo='Ajuste da apuração de 10/2014'");
    const int antes = ContaTeste(reaberturas);
    // Wrong password: told, nothing more.
    RespondeAdministrador(LoginAdministradorTeste, QStringLiteral("DOMPASTILE"));
    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
    EXPECT_FALSE(InsereAjusteIcms(9106));
    // Abandoned after the reopening: nothing recorded.
    RespondeAdministrador();
    Roteiro().Cancela(TipoDialogo::EscolheOpcao);
    EXPECT_FALSE(InsereAjusteIcms(9106));
    EXPECT_EQ(ContaTeste(reaberturas), antes);
    // The administrator lets it through, and only that month's balances change.
    RespondeAdministrador();
    RoteiroAjusteIcms(QStringLiteral("BA040005"), QStringLiteral("FAZATLETA"), 100);
    ASSERT_TRUE(InsereAjusteIcms(9106));
    EXPECT_EQ(ColunaApuracao(9106, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(400));
    EXPECT_EQ(ColunaApuracao(9107, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(900));
    EXPECT_EQ(ContaTeste(reaberturas), antes + 1);
    // Closed again once the action is over.
    Roteiro().EsperaMensagem(QStringLiteral("O período fiscal de 10/2014 está fechado. Nada foi gravado."));
    EXPECT_FALSE(GravaAjusteIcms(9106, QStringLiteral("BA040005"), QStringLiteral("SEM CODIGO"), M(1)));
    EXPECT_EQ(ColunaApuracao(9106, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(400));
}

TEST_F(AjustesApuracao, ResumoIcmsAlinhaValoresEListaAjustes) {
    InsereApuracaoTeste({9108, 12, 2014, 300, 1234.5, 10});
    RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral("B"), 20);
    ASSERT_TRUE(InsereAjusteIcms(9108));
    RoteiroAjusteIcms(QStringLiteral("BA020003"), QStringLiteral("A"), 5);
    ASSERT_TRUE(InsereAjusteIcms(9108));
    const QStringList r = ResumoApuracaoIcms(9108);
    ASSERT_EQ(r.size(), 40); // 38 fixed lines and two adjustments
    EXPECT_EQ(r[2], QStringLiteral("001 - Por saidas/prestações com débito:").leftJustified(57) +
                        QStringLiteral("1.234,50").rightJustified(60));
    EXPECT_EQ(r[17], QStringLiteral("   1 BA020003 - ") + QStringLiteral("A").leftJustified(60) +
                         QStringLiteral("5,00").rightJustified(20));
    EXPECT_TRUE(r[18].startsWith(QStringLiteral("   2 BA020014 - B")));
    for (const QString& l : r)
        // Amount lines end at character 117; adjustment lines ("   1 BA...") have their own layout.
        if (l.contains(u',') && !(l.size() > 3 && l.at(3).isDigit()))
            EXPECT_EQ(l.size(), 117) << l.toStdString();
    EXPECT_TRUE(r.last().endsWith(QStringLiteral("0,00")));
    EXPECT_TRUE(r[r.size() - 3].endsWith(QStringLiteral("899,50"))); // 1234.50 - 300 - 25 - 10
    const QStringList ipi = ResumoApuracaoIpi(9108);
    EXPECT_EQ(ipi.size(), 27); // no IPI adjustment lines
    EXPECT_TRUE(ResumoApuracaoIcms(0).isEmpty());
}

// Two workstations adjusting the same month: the second one's change is committed after the first has
// read the month and before it writes. Both changes end in the balances; a row the other removed is
// refused in words and not taken off twice.
TEST_F(AjustesApuracao, DuasEstacoesAjustamOMesmoMes) {
    const auto icms = [](double valor) {
        RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral("OUTRO CREDITO"), valor);
    };
    const auto ipiCredito = [](double valor) {
        Roteiro().RespondeSN(false, QStringLiteral("Indicador do tipo de ajuste:"));
        RespondeValor(valor, QStringLiteral("Valor do ajuste"));
        RespondeOpcao(9);
        RespondeOpcao(4);
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, QString(), QStringLiteral("Número do documento"));
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("CREDITO"),
                                QStringLiteral("Descrição resumida"));
    };
    const int guardado = 9151; // the adjustment stored before, in the cases that remove it
    struct Caso {
        const char* nome;
        bool comGuardado;
        std::function<bool(int)> primeira; // queues its answers and runs
        std::function<void(int)> segunda;
        bool primeiraGrava;
        double totCreditos, recolher, outrosCreditosIpi;
        int linhasE111, linhasE530;
    };
    const Caso casos[] = {
        {"dois ajustes de ICMS", false,
         [&](int id) {
             icms(80);
             return InsereAjusteIcms(id);
         },
         [&](int id) {
             icms(30);
             EXPECT_TRUE(InsereAjusteIcms(id));
         },
         true, 110, 590, 0, 2, 0},
        {"dois ajustes de IPI", false,
         [&](int id) {
             ipiCredito(50);
             return InsereAjusteIpi(id);
         },
         [&](int id) {
             ipiCredito(30);
             EXPECT_TRUE(InsereAjusteIpi(id));
         },
         true, 0, 700, 80, 0, 2},
        {"remocao e ajuste novo", true,
         [&](int id) {
             BuscaApuracaoRoteiro busca;
             busca.Escolhe(QString::number(guardado));
             return RemoveAjusteIcms(id);
         },
         [&](int id) {
             icms(30);
             EXPECT_TRUE(InsereAjusteIcms(id));
         },
         true, 30, 670, 0, 1, 0},
        {"as duas removem o mesmo", true,
         [&](int id) {
             BuscaApuracaoRoteiro busca;
             busca.Escolhe(QString::number(guardado));
             Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
             return RemoveAjusteIcms(id);
         },
         [&](int id) {
             BuscaApuracaoRoteiro busca;
             busca.Escolhe(QString::number(guardado));
             EXPECT_TRUE(RemoveAjusteIcms(id));
         },
         false, 0, 700, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        InsereApuracaoTeste({9150, 3, 2013, 300, 1000, 0, 0, 500, 0});
        if (c.comGuardado)
            ExecutaTeste(
                QStringLiteral("insert into apuracao_sped_e111(ase_id,apu_id,cod_aj_apur,descr_compl_aj,"
                               "vl_aj_apur) values(%1,9150,'BA020014','GUARDADO',40)")
                    .arg(guardado));
        ASSERT_TRUE(RecalculaSaldosApuracao(9150));
        SegundaEstacao outra;
        outra.AntesDaEscrita([&] { c.segunda(9150); });
        EXPECT_EQ(c.primeira(9150), c.primeiraGrava);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ColunaApuracao(9150, QStringLiteral("E110_VL_TOT_AJ_CREDITOS")), M(c.totCreditos));
        EXPECT_EQ(ColunaApuracao(9150, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(c.recolher));
        EXPECT_EQ(ColunaApuracao(9150, QStringLiteral("E520_VL_OC_IPI")), M(c.outrosCreditosIpi));
        EXPECT_EQ(ColunaApuracao(9150, QStringLiteral("E520_VL_SD_IPI")), M(500 - c.outrosCreditosIpi));
        EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9150")),
                  c.linhasE111);
        EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e530 where apu_id=9150")),
                  c.linhasE530);
    }
}

// The month deleted on another workstation while the adjustment was typed: told, nothing written.
TEST_F(AjustesApuracao, ApuracaoApagadaEmOutraEstacaoNadaGrava) {
    InsereAdministradorTeste();
    InsereApuracaoTeste({9152, 4, 2013, 300, 1000});
    RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral("X"), 10);
    // There, an administrator authorizes the deletion.
    RespondeAdministrador();
    SegundaEstacao outra;
    // Deleted there as the program deletes the latest month: reopened by an administrator, with the
    // reason recorded (a plain delete is refused by the database).
    outra.AntesDaEscrita([] {
        EXPECT_TRUE(ApagaUltimaApuracao(
            9152, RegistroLido(QStringLiteral("apuracao"), QStringLiteral("apu_id"), QStringLiteral("9152")),
            QStringLiteral("NOTA ESQUECIDA")));
    });
    Roteiro().EsperaMensagem(MsgApuracaoApagadaOutraEstacao);
    EXPECT_FALSE(InsereAjusteIcms(9152));
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9152")), 0);
}

} // namespace

namespace {

// The balances are written in the same transaction as the adjustment: when they can't be written, the
// adjustment isn't either.
TEST_F(AjustesApuracao, AjusteSemSaldosGravadosNaoFica) {
    InsereApuracaoTeste({9109, 1, 2013, 0, 100});
    ExecutaTeste(QStringLiteral("create exception e_teste_apuracao 'saldos recusados'"));
    // The balances refused, not the hold the operation takes on the month's row first.
    ExecutaTeste(QStringLiteral("create trigger tr_teste_apuracao for apuracao before update as begin "
                                "if (new.apu_id = 9109 and new.e110_vl_tot_aj_creditos is distinct from "
                                "old.e110_vl_tot_aj_creditos) then exception e_teste_apuracao; end"));
    RoteiroAjusteIcms(QStringLiteral("BA020014"), QStringLiteral("X"), 10);
    // The user is told the real cause.
    Roteiro().EsperaMensagem(QStringLiteral("saldos recusados"));
    const bool gravou = InsereAjusteIcms(9109);
    ExecutaTeste(QStringLiteral("drop trigger tr_teste_apuracao"));
    ExecutaTeste(QStringLiteral("drop exception e_teste_apuracao"));
    EXPECT_FALSE(gravou);
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9109")), 0);
}

} // namespace

// A code the state published and the list doesn't hold is typed in, checked by its form: the state's two
// letters and six digits; the fourth digit still says which E110 sum it enters.
TEST(CodigosAjuste, CodigoDigitadoPelaFormaDaTabela) {
    const struct {
        const char* uf;
        const char* codigo;
        bool valido;
    } casos[] = {
        {"SE", "SE050001", true},  {"BA", "BA030012", true},  {"SP", "SP000207", true},
        {"SE", "BA030012", false}, {"BA", "BA30012", false},  {"BA", "BA0300120", false},
        {"SE", "SE05000A", false}, {"SE", "se050001", false}, {"SE", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoAjusteE111NaForma(QLatin1String(c.uf), QLatin1String(c.codigo)), c.valido)
            << c.codigo;
}

TEST_F(AjustesApuracao, CodigoDigitadoDaTabelaDoEstadoEntraNaSuaSoma) {
    UFEmpresa = QStringLiteral("SE");
    InsereApuracaoTeste({9104, 8, 2014, 100, 400});
    QStringList lista;
    CodigosAjusteE111(UFEmpresa, lista);
    const int outro = int(lista.size()) + 1;
    // Portaria SEFAZ/SE 319/2022, Anexo I, linha 23: SE050001, débito especial (quarto caractere 5)
    RespondeOpcao(outro, QStringLiteral("Escolha o código do ajuste:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral(" se050001 "),
                            QStringLiteral("tabela 5.1.1"));
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, QStringLiteral("feef"), QStringLiteral("SE050001:"));
    RespondeValor(12.5, QStringLiteral("Imforme o valor do ajuste:"));
    ASSERT_TRUE(InsereAjusteIcms(9104));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select cod_aj_apur from apuracao_sped_e111 where apu_id=9104")).toString(),
        QStringLiteral("SE050001"));
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E110_DEB_ESP")), M(12.5));
    EXPECT_EQ(ColunaApuracao(9104, QStringLiteral("E110_VL_ICMS_RECOLHER")), M(300));
    // another state's code, or one out of form, is refused in words and writes nothing
    for (const char* errado : {"BA030012", "SE5001"}) {
        RespondeOpcao(outro);
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, QLatin1String(errado), QStringLiteral("tabela 5.1.1"));
        Roteiro().EsperaMensagem(QStringLiteral("não é um código de ajuste da apuração do ICMS de SE"));
        EXPECT_FALSE(InsereAjusteIcms(9104));
    }
    EXPECT_EQ(ContaTeste(QStringLiteral("select count(*) from apuracao_sped_e111 where apu_id=9104")), 1);
}
