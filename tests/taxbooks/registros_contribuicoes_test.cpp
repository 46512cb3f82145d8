// The registers that feed the EFD-Contribuições file: the credit controls of an apportionment, the rent
// rows and the service documents, through their rules and their screens.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/localiza_apoio.h"
#include "core/registros_apuracao.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxbooks/aluguel_creditos.h"
#include "taxbooks/creditos_pis_cofins.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/frmcredpiscof.h"
#include "taxbooks/frmservico.h"

#include "core/frmlocalizacli.h"
#include "taxbooks/frmspedf100.h"
#include "taxbooks/servicos_sped.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"
#include <QGroupBox>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The closed month's refusal, whichever month it names.
const QString MesFechado = QStringLiteral("está fechado. Nada foi gravado.");

int Apuracao(int mes, int ano) {
    return ValorTeste(QStringLiteral("select max(apu_id) from apuracao where apu_mes=%1 and apu_ano=%2")
                          .arg(mes)
                          .arg(ano))
        .toInt();
}

int Conta(const QString& sql) {
    return ValorTeste(sql).toInt();
}

// Also the months of the service documents, of 2026, the last year with PIS/COFINS.
void RemoveApuracoes() {
    RemoveApuracoesEfd();
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano=2026 and apu_mes in(5,6)"));
}

class RegistrosContribuicoes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        GaranteServicosSped();
        Roteiro().Limpa();
        RemoveApuracoesEfd();
    }
    void TearDown() override {
        RemoveApuracoes();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
};

EntradaCreditoPisCofins Credito(const QString& mes, const QString& ano) {
    EntradaCreditoPisCofins e;
    e.mes = mes;
    e.ano = ano;
    e.origem = 0;
    e.tipo = QStringLiteral("101");
    for (QString& v : e.valores)
        v = QStringLiteral("0,00");
    e.valores[6] = QStringLiteral("10,00");
    return e;
}

TEST_F(RegistrosContribuicoes, CreditoRecusasEPeriodos) {
    InsereApuracaoEfd(5, 2031);
    const int apu = Apuracao(5, 2031);
    struct Caso {
        const char* mes;
        const char* ano;
        int origem;
        const char* cnpj;
        const char* tipo;
        int valor;
        const char* texto;
        const char* mensagem; // empty: written
    };
    const Caso casos[] = {
        {"6", "2031", 0, "", "101", -1, "",
         "Período de Apuração do Crédito não pode ser posterior ao Mês de Apuração."},
        {"5", "2004", 0, "", "101", -1, "", "Período de Apuração do Crédito Inválido."},
        {"5", "2101", 0, "", "101", -1, "", "Período de Apuração do Crédito Inválido."},
        {"0", "2031", 0, "", "101", -1, "", "Período de Apuração do Crédito Inválido."},
        {"13", "2031", 0, "", "101", -1, "", "Período de Apuração do Crédito Inválido."},
        {"5", "2031", -1, "", "101", -1, "", "Defina a origem do crédito."},
        {"5", "2031", 1, "11222333000180", "101", -1, "", "CNPJ Inválido."},
        {"5", "2031", 0, "", "", -1, "", "Defina a tipo do crédito."},
        {"5", "2031", 0, "", "101", 6, "0", "Valor inválido."},
        {"5", "2031", 0, "", "101", 2, "abc", "Valor inválido."},
        {"5", "2031", 0, "", "101", 0, "-1", "Valor inválido."},
        {"5", "2031", 0, "11222333000181", "101", 0, "0", ""},
        {"12", "2019", 1, "11222333000181", "308", -1, "", ""},
    };
    for (const Caso& c : casos) {
        EntradaCreditoPisCofins e = Credito(QLatin1String(c.mes), QLatin1String(c.ano));
        e.origem = c.origem;
        e.cnpj = QLatin1String(c.cnpj);
        e.tipo = QLatin1String(c.tipo);
        if (c.valor >= 0) e.valores[c.valor] = QLatin1String(c.texto);
        const bool grava = *c.mensagem == 0;
        if (!grava) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        const ResultadoCreditoPisCofins r = SalvaCreditoPisCofins(false, apu, 0, e);
        EXPECT_EQ(r.gravado, grava) << c.mensagem;
    }
    // Origin "01" keeps no CNPJ typed before; a one-digit month gets its zero.
    EXPECT_EQ(ValorTeste(QStringLiteral(
                             "select ase_per_apu_cred||'/'||ase_orig_cred||'/'||coalesce(ase_cnpj_suc,'') "
                             "from apuracao_sped_1100 where apu_id=%1 and ase_cod_cred='101'")
                             .arg(apu))
                  .toString(),
              QStringLiteral("05/2031/01/"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_sped_1100 where apu_id=%1").arg(apu)), 2);
    EXPECT_EQ(TiposCreditoPisCofins().size(), 25);
    EXPECT_EQ(TiposCreditoPisCofins()[7],
              QStringLiteral(
                  "109 - Crédito vinculado à receita tributada no mercado interno - Atividade Imobiliária"));
    EXPECT_EQ(TiposCreditoPisCofins()[24],
              QStringLiteral("399 - Crédito vinculado à receita de exportação - Outros"));
}

// The form of the COFINS register: insert, edit (the same key, the list back on it), remove asking "no"
// first.
TEST_F(RegistrosContribuicoes, TelaDeCreditosInsereEditaERemove) {
    InsereApuracaoEfd(5, 2031);
    const int apu = Apuracao(5, 2031);
    TfrmCredPisCof form;
    form.apuracao_id = apu;
    form.CreditoFiscal = cfCofins;
    form.FormActivate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("1500 - Controle de Créditos Fiscais - COFINS"));
    EXPECT_EQ(form.edtPeriodo->text(), QStringLiteral("05/2031"));

    form.cmdInserirClick();
    EXPECT_EQ(form.op, QStringLiteral("I"));
    form.edtPer->setText(QStringLiteral("4"));
    form.edtPerA->setText(QStringLiteral("2031"));
    form.cboO->setCurrentIndex(0);
    form.cboT->setCurrentIndex(0);
    // A credit is money in cents: 1.234,565 was taken and rounded to 1.234,57 unseen; it is refused in words.
    form.edtV[6]->setText(QStringLiteral("1.234,565"));
    Roteiro().EsperaMensagem(MensagemCentavos);
    form.Button5Click();
    EXPECT_EQ(form.Linhas(), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    form.edtV[6]->setText(QStringLiteral("1.234,57"));
    form.Button5Click();
    ASSERT_EQ(form.Linhas(), 1);
    const int id = form.IdSelecionado();
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select ase_sd_cred_disp_efd from apuracao_sped_1500 where ase_id=%1").arg(id))
            .toDouble(),
        1234.57);

    form.cmdEditarClick();
    EXPECT_EQ(form.op, QStringLiteral("E"));
    EXPECT_EQ(form.edtPer->text(), QStringLiteral("04"));
    EXPECT_EQ(form.cboT->currentText().left(3), QStringLiteral("101"));
    form.cboT->setCurrentIndex(1);
    form.Button5Click();
    EXPECT_EQ(form.IdSelecionado(), id);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select ase_cod_cred from apuracao_sped_1500 where ase_id=%1").arg(id))
            .toString()
            .trimmed(),
        QStringLiteral("102"));

    Roteiro().RespondeSN(false, QStringLiteral("Tem certeza que deseja remover o crédito selecionado?"));
    form.cmdRemoverClick();
    EXPECT_EQ(Roteiro().FocoDaPergunta(), QStringLiteral("Não"));
    Roteiro().RespondeSN(true);
    form.cmdRemoverClick();
    EXPECT_EQ(form.Linhas(), 0);

    // The apportionment screen's menu reaches this form.
    LigaCreditosPisCofins();
    EXPECT_TRUE(CreditosApuracao().ControlePis && CreditosApuracao().ControleCofins &&
                CreditosApuracao().RepeteMesAnterior);
}

// The form's removal and edit take the row as it was when asked about or opened: changed on another
// workstation meanwhile, it is told and stays as the other left it.
TEST_F(RegistrosContribuicoes, TelaDeCreditosComLinhaMudadaEmOutraEstacao) {
    InsereApuracaoEfd(5, 2031);
    const int apu = Apuracao(5, 2031);
    ExecutaTeste(QStringLiteral("delete from apuracao_sped_1100 where apu_id=%1").arg(apu));
    const ResultadoCreditoPisCofins r = SalvaCreditoPisCofins(false, apu, 0, Credito("5", "2031"));
    ASSERT_TRUE(r.gravado);
    TfrmCredPisCof form;
    form.apuracao_id = apu;
    form.CreditoFiscal = cfPis;
    form.FormActivate();
    ASSERT_EQ(form.IdSelecionado(), r.ase_id);
    SegundaEstacao outra;
    const auto mudaNaOutra = [&outra, &r](int saldo) {
        outra.Faz([&r, saldo] {
            Bdfb->ExecSQL(QStringLiteral("update apuracao_sped_1100 set ase_sld_cred_fim=%1 where ase_id=%2")
                              .arg(saldo)
                              .arg(r.ase_id));
        });
    };
    const auto saldo = [&r] {
        return ValorTeste(QStringLiteral("select ase_sld_cred_fim from apuracao_sped_1100 where ase_id=%1")
                              .arg(r.ase_id))
            .toDouble();
    };
    const QString mudou = QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado.");

    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja remover o crédito selecionado?"));
    Roteiro().Durante([&] { mudaNaOutra(33); });
    Roteiro().EsperaMensagem(mudou);
    form.cmdRemoverClick();
    EXPECT_EQ(saldo(), 33);
    EXPECT_EQ(form.Linhas(), 1);

    form.cmdEditarClick();
    form.edtV[12]->setText(QStringLiteral("44,00"));
    mudaNaOutra(55);
    Roteiro().EsperaMensagem(mudou);
    form.Button5->click(); // through the form's guard: the refusal ends the handler
    EXPECT_EQ(saldo(), 55);

    // Opened again, the panel shows the other's value and the save goes through.
    form.cmdEditarClick();
    EXPECT_EQ(form.edtV[12]->text(), QStringLiteral("55,00"));
    form.edtV[12]->setText(QStringLiteral("66,00"));
    form.Button5Click();
    EXPECT_EQ(saldo(), 66);
}

TEST_F(RegistrosContribuicoes, RepeteCreditosDoMesAnterior) {
    InsereApuracaoEfd(4, 2031);
    InsereApuracaoEfd(5, 2031);
    const int abril = Apuracao(4, 2031);
    int maio = Apuracao(5, 2031);
    const auto insere = [](bool cofins, int apu) {
        APURACAO_SPED_Insert(cofins, apu, QStringLiteral("03/2031"), QStringLiteral("01"), QString(),
                             QStringLiteral("101"), Moeda(5), Moeda(), Moeda(5), Moeda(), Moeda(), Moeda(),
                             Moeda(5), Moeda(), Moeda(), Moeda(), Moeda(), Moeda(), Moeda(5));
    };
    Roteiro().EsperaMensagem(
        QStringLiteral("Não existem créditos fiscais lançados no mês anterior ao selecionado."));
    RepeteCreditosMesAnterior(maio);

    // Only PIS rows in April: only PIS rows copied. They are entered while April is the latest month (May
    // closes it), and May generated again after them.
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=%1").arg(maio));
    insere(false, abril);
    insere(false, abril);
    InsereApuracaoEfd(5, 2031);
    maio = Apuracao(5, 2031);
    Roteiro().EsperaMensagem(QStringLiteral("Créditos fiscais importados com sucesso."));
    RepeteCreditosMesAnterior(maio);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_sped_1100 where apu_id=%1").arg(maio)), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_sped_1500 where apu_id=%1").arg(maio)), 0);

    // A month with COFINS rows only is already filled.
    ExecutaTeste(QStringLiteral("delete from apuracao_sped_1100 where apu_id=%1").arg(maio));
    insere(true, maio);
    Roteiro().EsperaMensagem(QStringLiteral("Já existem créditos fiscais lançados para o mês selecionado."));
    RepeteCreditosMesAnterior(maio);
    // No previous apportionment: nothing, silently.
    RepeteCreditosMesAnterior(abril);
}

// The new row's key is the one drawn for it: another workstation's row of the same month with a greater
// key (drawn after, committed first) used to be taken for it by a max() read back.
TEST_F(RegistrosContribuicoes, CreditoNovoGuardaAChaveDaPropriaLinha) {
    InsereApuracaoEfd(5, 2031);
    const int apu = Apuracao(5, 2031);
    ExecutaTeste(QStringLiteral("delete from apuracao_sped_1100 where apu_id=%1").arg(apu));
    SegundaEstacao outra;
    outra.Faz([apu] {
        Bdfb->ExecSQL(
            QStringLiteral("insert into apuracao_sped_1100(ase_id,apu_id,ase_per_apu_cred,ase_orig_cred,"
                           "ase_cod_cred) values(2000000000,%1,'04/2031','01','101')")
                .arg(apu));
    });
    const ResultadoCreditoPisCofins r = SalvaCreditoPisCofins(false, apu, 0, Credito("5", "2031"));
    ASSERT_TRUE(r.gravado);
    EXPECT_NE(r.ase_id, 2000000000);
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select ase_per_apu_cred from apuracao_sped_1100 where ase_id=%1").arg(r.ase_id))
            .toString()
            .trimmed(),
        QStringLiteral("05/2031"));
    ExecutaTeste(QStringLiteral("delete from apuracao_sped_1100 where apu_id=%1").arg(apu));
}

// Two workstations copy the previous month at once: both find the month empty before writing; the later
// one, inside its write, finds the other's copy and copies nothing.
TEST_F(RegistrosContribuicoes, DuasEstacoesRepetemCreditosDoMesAnterior) {
    // April's credits entered while it is the latest month: May closes it.
    InsereApuracaoEfd(4, 2031);
    const int abril = Apuracao(4, 2031);
    for (const bool cofins : {false, true})
        APURACAO_SPED_Insert(cofins, abril, QStringLiteral("03/2031"), QStringLiteral("01"), QString(),
                             QStringLiteral("101"), Moeda(5), Moeda(), Moeda(5), Moeda(), Moeda(), Moeda(),
                             Moeda(5), Moeda(), Moeda(), Moeda(), Moeda(), Moeda(), Moeda(5));
    InsereApuracaoEfd(5, 2031);
    const int maio = Apuracao(5, 2031);
    SegundaEstacao outra;
    outra.AntesDaEscrita([maio] { RepeteCreditosMesAnterior(maio); });
    Roteiro().EsperaMensagem(QStringLiteral("Créditos fiscais importados com sucesso."));
    Roteiro().EsperaMensagem(QStringLiteral("Já existem créditos fiscais lançados para o mês selecionado."));
    RepeteCreditosMesAnterior(maio);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_sped_1100 where apu_id=%1").arg(maio)), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from apuracao_sped_1500 where apu_id=%1").arg(maio)), 1);
}

// "Alterar Valor" of a rent row gives the cumulative company no credit (Lei 10.637/2002 and 10.833/2003,
// art. 3º, IV: the non-cumulative regime's alone): refused in words, the row as it was (it took 1,65 and
// 7,6).
TEST_F(RegistrosContribuicoes, AluguelDaEmpresaCumulativaSemCredito) {
    InsereParticipante({4731101, QStringLiteral("Locador Um")});
    ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id between 473100 and 473199"));
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper,spe_aliq_pis,spe_aliq_cofins) values(473110,'0',4731101,'ALUGUEL',"
                       "'2026-06-30',500,0,0)"));
    {
        RegimeContribuicoesTeste cumulativa(true);
        Roteiro().EsperaMensagem(QStringLiteral("A empresa está no regime cumulativo do PIS e da COFINS: o "
                                                "aluguel não dá crédito e não é lançado aqui."));
        EXPECT_FALSE(AlteraValorAluguel(473110));
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select cast(spe_vl_oper as integer)||'/'||cast(spe_aliq_pis as "
                                        "integer) from sped_f100 where spe_id=473110"))
                  .toString(),
              QStringLiteral("500/0"));
    ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id=473110"));
}

TEST_F(RegistrosContribuicoes, AluguelValorNovoEApagarAteOBloqueio) {
    InsereParticipante({4731001, QStringLiteral("Locador Um")});
    ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id between 473100 and 473199"));
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper,spe_aliq_pis,spe_aliq_cofins) values(473101,'0',4731001,'ALUGUEL',"
                       "'2030-12-31',500,1,3)"));
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper) values(473102,'0',4731001,'ALUGUEL','2031-01-01',500)"));
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 1000},
                       QStringLiteral("Informe o valor do aluguel para Locador Um"));
    EXPECT_TRUE(AlteraValorAluguel(473101));
    QStringList colunas;
    for (const char* c : {"spe_vl_oper", "spe_vl_bc_pis", "spe_aliq_pis", "spe_vl_pis", "spe_vl_bc_cofins",
                          "spe_aliq_cofins", "spe_vl_cofins"})
        colunas << QStringLiteral("cast(%1 as numeric(15,2))").arg(QLatin1String(c));
    EXPECT_EQ(ValorTeste(QStringLiteral("select ") + colunas.join(QStringLiteral("||'/'||")) +
                         QStringLiteral(" from sped_f100 where spe_id=473101"))
                  .toString(),
              QStringLiteral("1000.00/1000.00/0.00/0.00/1000.00/0.00/0.00"));
    // (The rates 1 and 3 the row was written with are not kept: a rent of 2030 gives no PIS/COFINS
    // credit, and one of June 2026 takes 1,65 and 7,6 whatever it carried.)
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper,spe_aliq_pis,spe_aliq_cofins) values(473105,'0',4731001,'ALUGUEL',"
                       "'2026-06-30',500,1,3)"));
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 1000});
    EXPECT_TRUE(AlteraValorAluguel(473105));
    EXPECT_EQ(ValorTeste(QStringLiteral("select ") + colunas.join(QStringLiteral("||'/'||")) +
                         QStringLiteral(" from sped_f100 where spe_id=473105"))
                  .toString(),
              QStringLiteral("1000.00/1000.00/1.65/16.50/1000.00/7.60/76.00"));
    ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id=473105"));
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 0});
    EXPECT_FALSE(AlteraValorAluguel(473101));

    // Lock on 31/03/2031: rows of 31/12/2030 and 01/01/2031 neither change nor go (the row of 01/01 used to
    // go, 90 days before the lock being allowed), one of 01/04/2031 may go.
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper) values(473103,'0',4731001,'ALUGUEL','2031-04-01',500)"));
    InsereApuracaoEfd(3, 2031);
    for (const int fechada : {473101, 473102}) {
        Roteiro().EsperaMensagem(MesFechado);
        EXPECT_FALSE(ApagaUltimoAluguel(fechada)) << fechada;
        Roteiro().EsperaMensagem(MesFechado);
        EXPECT_FALSE(AlteraValorAluguel(fechada)) << fechada;
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select list(cast(spe_vl_oper as integer),'/') from (select "
                                        "spe_vl_oper from sped_f100 where spe_id in (473101,473102) "
                                        "order by spe_id)"))
                  .toString(),
              QStringLiteral("1000/500"));
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar \no registro selecionado?"));
    EXPECT_TRUE(ApagaUltimoAluguel(473103));
    EXPECT_EQ(Roteiro().FocoDaPergunta(), QStringLiteral("Sim"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100 where spe_id=473103")), 0);

    // April closed on another workstation while the new value was typed: the row keeps its value.
    ExecutaTeste(
        QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                       "spe_vl_oper,spe_aliq_pis,spe_aliq_cofins) values(473104,'0',4731001,'ALUGUEL',"
                       "'2031-04-15',500,1.65,7.6)"));
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 900});
    SegundaEstacao outra;
    Roteiro().Durante([&outra] {
        outra.Faz([] {
            Bdfb->ExecSQL(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values((select "
                                         "coalesce(max(apu_id),0)+1 from apuracao),4,2031)"));
        });
    });
    Roteiro().EsperaMensagem(MesFechado);
    EXPECT_THROW(AlteraValorAluguel(473104), AbortaSilencioso);
    EXPECT_EQ(Conta(QStringLiteral("select cast(spe_vl_oper as integer) from sped_f100 where spe_id=473104")),
              500);

    // The screen lists the rows of the persons it knows, from its date on, the latest last.
    DataHoraServidor = QDateTime(QDate(2031, 2, 1), QTime(9, 0));
    TfrmSpedF100 form;
    form.FormActivate();
    EXPECT_EQ(form.Linhas(), Conta(QStringLiteral("select count(*) from sped_f100 a,cliente b where "
                                                  "a.spe_cod_part=b.p_id and spe_dt_oper>='2030-09-24'")));
    form.edtD->setDate(QDate(2030, 12, 31));
    form.edtDChange();
    ASSERT_GE(form.Linhas(), 1);
    PosicionaLinha(*form.grd, 0);
    EXPECT_EQ(form.IdSelecionado(), 473101);
    ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id between 473100 and 473199"));
}

// With no rent typed yet, "Gerar próximo mês" types the first one (it did nothing and said nothing): the
// landlord, the month, building or machines and the value, written at the non-cumulative rates of its month
// (PIS and COFINS end with 2026) with CST 50; the next month then repeats it.
TEST_F(RegistrosContribuicoes, PrimeiroAluguelDigitadoComATabelaVazia) {
    InsereParticipante({4731002, QStringLiteral("LOCADOR PRIMEIRO")});
    ExecutaTeste(QStringLiteral("delete from sped_f100"));
    TfrmSpedF100 form;
    Roteiro().RespondeSN(false, QStringLiteral("Não há aluguel lançado. Deseja lançar o primeiro aluguel?"));
    form.cmdNovoClick();
    EXPECT_EQ(Roteiro().FocoDaPergunta(), QStringLiteral("Sim"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100")), 0);

    // The nature of the credit's base follows the kind chosen (EFD-Contribuições table 4.3.7): 05 a
    // building's rent, 06 machines' (a building's used to go as 04, electric energy).
    const struct {
        bool predio;
        QString natureza, descricao;
    } casos[] = {
        {true, QStringLiteral("05"), QStringLiteral("ALUGUEL DE PRÉDIO")},
        {false, QStringLiteral("06"), QStringLiteral("ALUGUEL DE MÁQUINAS")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao.toStdString());
        ExecutaTeste(QStringLiteral("delete from sped_f100"));
        Roteiro().RespondeSN(true, QStringLiteral("Não há aluguel lançado"));
        AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) {
            QTest::keyClicks(l->edt, "LOCADOR PRIMEIRO");
            l->cmdSeguir->click();
        });
        Roteiro().Responde(TipoDialogo::PedeMesAno,
                           {.confirmado = true, .data1 = QDateTime(QDate(2026, 6, 1), QTime())});
        Roteiro().RespondeSN(c.predio, QStringLiteral("O aluguel é de:"));
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 2000},
                           QStringLiteral("Informe o valor do aluguel para LOCADOR PRIMEIRO"));
        form.cmdNovoClick();
        // 2.000,00 × 1,65 % = 33,00 and × 7,6 % = 152,00.
        EXPECT_EQ(
            ValorTeste(QStringLiteral(
                           "select spe_cod_part||'/'||cast(spe_dt_oper as date)||'/'||cast(spe_vl_oper as "
                           "numeric(15,2))||'/'||spe_cst_pis||'/'||cast(spe_vl_pis as numeric(15,2))||'/'||"
                           "spe_cst_cofins||'/'||cast(spe_vl_cofins as numeric(15,2))||'/'||"
                           "spe_nat_bc_cred||'/'||spe_ind_orig_cred||'/'||spe_desc_doc_oper from sped_f100"))
                .toString(),
            QStringLiteral("4731002/2026-06-30/2000.00/50/33.00/50/152.00/%1/0/%2")
                .arg(c.natureza, c.descricao));

        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 2100},
                           QStringLiteral("Informe o valor do aluguel para LOCADOR PRIMEIRO"));
        form.cmdNovoClick();
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100 where spe_dt_oper='2026-07-31' and "
                                       "spe_vl_oper=2100 and spe_nat_bc_cred='%1'")
                            .arg(c.natureza)),
                  1);
    }
    ExecutaTeste(QStringLiteral("delete from sped_f100"));
}

// The first rent is checked against the regime of its own month's year, not today's: the option holds for
// the whole calendar year (Lei 10.637/2002 art. 8º, Lei 10.833/2003 art. 10), and only the non-cumulative
// regime credits rent (Lei 10.637/2002 and 10.833/2003, art. 3º, IV). Cumulative in 2024, not from 2025.
TEST_F(RegistrosContribuicoes, PrimeiroAluguelPeloRegimeDoAnoDoMes) {
    InsereParticipante({4731003, QStringLiteral("LOCADOR DO ANO")});
    RegimeContribuicoesTeste regime;
    RegimeContribuicoesTeste::Grava({QStringLiteral("2024:S"), QStringLiteral("2025:N")});
    const struct {
        QDate hoje, mes;
        bool lancado;
    } casos[] = {
        // a December 2024 rent typed in 2025: that year was cumulative, no credit (it was written)
        {QDate(2025, 2, 10), QDate(2024, 12, 1), false},
        // a January 2025 rent typed in December 2024: the new year's regime credits it (it was refused)
        {QDate(2024, 12, 20), QDate(2025, 1, 1), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString(Qt::ISODate).toStdString());
        ExecutaTeste(QStringLiteral("delete from sped_f100"));
        DataHoraServidor = QDateTime(c.hoje, QTime(9, 0));
        TfrmSpedF100 form;
        Roteiro().RespondeSN(true, QStringLiteral("Não há aluguel lançado"));
        AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) {
            QTest::keyClicks(l->edt, "LOCADOR DO ANO");
            l->cmdSeguir->click();
        });
        Roteiro().Responde(TipoDialogo::PedeMesAno, {.confirmado = true, .data1 = QDateTime(c.mes, QTime())});
        if (c.lancado) {
            Roteiro().RespondeSN(true, QStringLiteral("O aluguel é de:"));
            Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 1000},
                               QStringLiteral("Informe o valor do aluguel para LOCADOR DO ANO"));
        } else {
            Roteiro().EsperaMensagem(MsgSemCreditoCumulativa(QStringLiteral("o aluguel")));
        }
        form.cmdNovoClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        // 1.000,00 × 1,65 % = 16,50 of PIS (Lei 10.637/2002 art. 2º)
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100 where spe_vl_pis=16.5")),
                  c.lancado ? 1 : 0);
    }
    ExecutaTeste(QStringLiteral("delete from sped_f100"));
}

// Of June 2026, whose PIS/COFINS are still due, unless a test needs a month after its closed one.
EntradaServico Servico(const QString& numero, bool prestacao, int parte, QDate dia = QDate(2026, 6, 10)) {
    EntradaServico e;
    e.cod_part = parte;
    e.numero = numero;
    e.dtDoc = e.dtExe = dia;
    e.total = QStringLiteral("1.000,00");
    e.iss = e.pisRetido = e.cofinsRetido = QStringLiteral("0,00");
    e.prestacao = prestacao;
    return e;
}

// A cumulative-regime company's service rendered and its item take 0,65 and 3 (they were fixed at 1,65 and
// 7,6), as its other registers for the book do. A service it takes gives no credit at all: no base, no
// value, and its item's CST is 70 (it took 0,65 and 3 as a credit); the screen shows "Não" chosen for it
// (a credit asked all the same was saved without it and told as saved: now refused).
TEST_F(RegistrosContribuicoes, DocumentoDeServicoPeloRegimeDaEmpresa) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
    const RegimeContribuicoesTeste cumulativo(true);
    InsereParticipante({4751001, QStringLiteral("Prestador da Cumulativa")});
    {
        // The screen offers no credit it would not give.
        TfrmServico form;
        form.FormActivate();
        EXPECT_EQ(form.radC->checkedId(), 1);
        EXPECT_FALSE(form.grpC->isEnabled());
    }
    const struct {
        const char* caso;
        const char* numero;
        bool prestacao;
        const char* documento; // base/PIS/COFINS in cents
        const char* item;      // CST/rate of PIS/rate of COFINS (hundredths)/PIS in cents
    } casos[] = {{"prestado", "47511", true, "100000/650/3000", "01/65/300/650"},
                 {"tomado", "47512", false, "0/0/0", "70/0/0/0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EntradaServico entrada =
            Servico(QString::fromLatin1(c.numero), c.prestacao, c.prestacao ? 0 : 4751001);
        // "Não" as the screen chooses it; a credit asked on a cumulative year is refused
        // (CreditoSoDePessoaJuridica)
        if (!c.prestacao) entrada.credito = false;
        const ResultadoServico r = SalvaServico(0, entrada);
        ASSERT_TRUE(r.gravado);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select cast(spe_vl_bc_pis*100 as integer)||'/'||cast(spe_vl_pis*100 "
                                      "as integer)||'/'||cast(spe_vl_cofins*100 as integer) from sped_a100 "
                                      "where spe_id=%1")
                           .arg(r.spe_id))
                .toString(),
            QString::fromLatin1(c.documento));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV1"),
                                QStringLiteral("Informe o código do serviço:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Consultoria"));
        EXPECT_TRUE(LancaItemServico(r.spe_id));
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select spe_cst_pis||'/'||cast(spe_aliq_pis*100 as integer)||'/'||"
                                      "cast(spe_aliq_cofins*100 as integer)||'/'||cast(spe_vl_pis*100 as "
                                      "integer) from sped_a170 where spe_id=%1")
                           .arg(r.spe_id))
                .toString(),
            QString::fromLatin1(c.item));
    }
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
}

// Credits come only from legal persons (Lei 10.637/2002 and 10.833/2003, art. 3º, IV and § 3º): a service
// taken from a natural person with "Crédito Pis/Cofins" is refused, without it it is kept with no base; the
// same service from a company keeps its 1.000,00 of base. The first rent paid to a natural person is refused
// too, and nothing is written.
TEST_F(RegistrosContribuicoes, CreditoSoDePessoaJuridica) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4753'"));
    InsereParticipante({4753001, QStringLiteral("PRESTADOR PESSOA FISICA"), QStringLiteral("F")});
    InsereParticipante({4753002, QStringLiteral("PRESTADOR EMPRESA")});
    const struct {
        const char* caso;
        const char* numero;
        int parte;
        bool credito, gravado;
        const char* base; // in cents
    } casos[] = {{"pessoa física com crédito", "47531", 4753001, true, false, ""},
                 {"pessoa física sem crédito", "47532", 4753001, false, true, "0"},
                 {"pessoa jurídica com crédito", "47533", 4753002, true, true, "100000"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().Limpa();
        EntradaServico entrada = Servico(QString::fromLatin1(c.numero), false, c.parte);
        entrada.credito = c.credito;
        if (!c.gravado) Roteiro().EsperaMensagem(QStringLiteral("pessoa física não dá crédito"));
        const ResultadoServico r = SalvaServico(0, entrada);
        EXPECT_EQ(r.gravado, c.gravado);
        EXPECT_EQ(ValorTeste(QStringLiteral("select cast(spe_vl_bc_pis*100 as integer) from sped_a100 where "
                                            "spe_doc_num='%1'")
                                 .arg(QLatin1String(c.numero)))
                      .toString(),
                  QString::fromLatin1(c.base));
    }
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4753'"));
    {
        // The credit a screen offered by today's regime, on a document of a cumulative year, was saved
        // without its base and told as saved: refused, nothing written.
        const RegimeContribuicoesTeste cumulativa(true);
        Roteiro().Limpa();
        EntradaServico entrada = Servico(QStringLiteral("47534"), false, 4753002);
        entrada.credito = true;
        Roteiro().EsperaMensagem(QStringLiteral("o serviço tomado não dá crédito"));
        EXPECT_FALSE(SalvaServico(0, entrada).gravado);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a100 where spe_doc_num='47534'")), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }

    InsereParticipante({4753003, QStringLiteral("LOCADOR PESSOA FISICA"), QStringLiteral("F")});
    ExecutaTeste(QStringLiteral("delete from sped_f100"));
    TfrmSpedF100 form;
    Roteiro().RespondeSN(true, QStringLiteral("Não há aluguel lançado"));
    AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) {
        QTest::keyClicks(l->edt, "LOCADOR PESSOA FISICA");
        l->cmdSeguir->click();
    });
    Roteiro().EsperaMensagem(QStringLiteral("O aluguel pago a pessoa física não dá crédito"));
    form.cmdNovoClick();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100")), 0);
}

// An item given to the document on another workstation while the answers were typed: the document is
// let go before "Ítem já inserido." is shown, so nobody waits on it while the user reads.
TEST_F(RegistrosContribuicoes, ItemDeOutraEstacaoSoltaODocumentoAntesDoAviso) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4752'"));
    const ResultadoServico r = SalvaServico(0, Servico(QStringLiteral("47521"), true, 0));
    ASSERT_TRUE(r.gravado);
    SegundaEstacao b;
    bool livre = false;
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV1"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Consultoria"));
    Roteiro().Durante([&] {
        b.Faz([&] {
            SPED_A170_Insert(r.spe_id, 1, QStringLiteral("OUTRA"), QStringLiteral("Outra estacao"), 1000, 0,
                             {}, {}, QStringLiteral("01"), 1000, 1.65, 16.5, QStringLiteral("01"), 1000, 7.6,
                             76, {}, {});
        });
    });
    Roteiro().EsperaMensagem(QStringLiteral("Ítem já inserido."));
    Roteiro().Durante([&] {
        livre = b.AtualizaSemEsperar(
            QStringLiteral("update sped_a100 set spe_vl_iss=spe_vl_iss where spe_id=%1").arg(r.spe_id));
    });
    EXPECT_FALSE(LancaItemServico(r.spe_id));
    EXPECT_TRUE(livre) << "o documento ficou preso enquanto a mensagem estava na tela";
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(r.spe_id)), 1);
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4752'"));
}

TEST_F(RegistrosContribuicoes, DocumentosDeServicoChecagensEItem) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4741'"));
    InsereApuracaoEfd(5, 2026);
    struct Caso {
        EntradaServico e;
        const char* mensagem;
    };
    EntradaServico longo = Servico(QStringLiteral("474100000000000000001"), true, 0);
    EntradaServico fechado = Servico(QStringLiteral("47411"), true, 0);
    fechado.dtDoc = QDate(2026, 5, 31);
    EntradaServico antigo = Servico(QStringLiteral("47411"), true, 0);
    antigo.dtDoc = QDate(2010, 12, 31);
    EntradaServico semValor = Servico(QStringLiteral("47411"), true, 0);
    semValor.total = QStringLiteral("0");
    EntradaServico issNegativo = Servico(QStringLiteral("47411"), true, 0);
    issNegativo.iss = QStringLiteral("x");
    EntradaServico pisRetido = Servico(QStringLiteral("47411"), true, 0);
    pisRetido.pisRetido = QStringLiteral("-1");
    EntradaServico csllRetido = Servico(QStringLiteral("47411"), true, 0);
    csllRetido.csllRetido = QStringLiteral("-0,01");
    const Caso casos[] = {{longo, "Número inválido."},
                          {Servico(QStringLiteral("--"), true, 0), "Número inválido."},
                          {antigo, "Data inválida."},
                          {fechado, "está fechado. Nada foi gravado."},
                          {semValor, "Valor inválido."},
                          {issNegativo, "Valor ISS inválido."},
                          {pisRetido, "Valor PIS retido inválido."},
                          {csllRetido, "Valor CSLL retido inválido."}};
    for (const Caso& c : casos) {
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(SalvaServico(0, c.e).gravado) << c.mensagem;
    }
    // The values are money: a fraction of a cent is told, not taken.
    EntradaServico totalFracao = Servico(QStringLiteral("47411"), true, 0);
    totalFracao.total = QStringLiteral("1.000,005");
    EntradaServico issFracao = Servico(QStringLiteral("47411"), true, 0);
    issFracao.iss = QStringLiteral("50,0001");
    for (const EntradaServico& e : {totalFracao, issFracao}) {
        Roteiro().EsperaMensagem(MensagemCentavos);
        EXPECT_FALSE(SalvaServico(0, e).gravado);
    }

    // A number typed with punctuation is kept as its digits; a provision's number is unique.
    const ResultadoServico r = SalvaServico(0, Servico(QStringLiteral("47.41-1"), true, 0));
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(r.numero, QStringLiteral("47411"));
    Roteiro().EsperaMensagem(QStringLiteral("Existe outra nota lançada com esse número."));
    EXPECT_FALSE(SalvaServico(0, Servico(QStringLiteral("47411"), true, 0)).gravado);
    // Two contractings with one number from two parties are both kept; without credit, no base.
    InsereParticipante({4741001, QStringLiteral("Prestador Um")});
    InsereParticipante({4741002, QStringLiteral("Prestador Dois")});
    EntradaServico semCredito = Servico(QStringLiteral("47412"), false, 4741001);
    semCredito.credito = false;
    const ResultadoServico tomado = SalvaServico(0, semCredito);
    ASSERT_TRUE(tomado.gravado);
    EXPECT_TRUE(SalvaServico(0, Servico(QStringLiteral("47412"), false, 4741002)).gravado);
    EXPECT_EQ(ValorTeste(QStringLiteral("select spe_ind_emit||'/'||cast(spe_vl_bc_pis as integer)||'/'||"
                                        "cast(spe_vl_pis as integer) from sped_a100 where spe_id=%1")
                             .arg(tomado.spe_id))
                  .toString(),
              QStringLiteral("1/0/0"));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select cast(spe_vl_pis*100 as integer)||'/'||cast(spe_vl_cofins*100 as "
                                  "integer) from sped_a100 where spe_id=%1")
                       .arg(r.spe_id))
            .toString(),
        QStringLiteral("1650/7600"));

    // Its single item: CST 98 at rate 0 for a contracting without credit; a second one is refused.
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV9"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
    EXPECT_TRUE(LancaItemServico(tomado.spe_id));
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select spe_cst_pis||'/'||spe_cst_cofins||'/'||cast(spe_aliq_pis as integer)||'/'"
                           "||spe_ind_orig_cred from sped_a170 where spe_id=%1")
                .arg(tomado.spe_id))
            .toString(),
        QStringLiteral("98/98/0/0"));
    Roteiro().EsperaMensagem(QStringLiteral("Ítem já inserido."));
    EXPECT_FALSE(LancaItemServico(tomado.spe_id));

    // The register's IT mark by number: two parties' documents share it, so the user chooses one (it used
    // to mark both, reaching the other party's document too).
    Roteiro().Responde(TipoDialogo::PedeStringList,
                       {.confirmado = true, .linhas = {QStringLiteral(" 47412 "), {}}});
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 2},
                       QStringLiteral("Escolha a nota 47412"));
    EXPECT_TRUE(InformaNotasTI());
    const PedidoDialogo& escolha = Roteiro().Mostrados().back();
    ASSERT_EQ(escolha.opcoes.size(), 2);
    EXPECT_EQ(escolha.opcoes[0], QStringLiteral("10/06/2026 - Contratação - Prestador Um"));
    EXPECT_EQ(escolha.opcoes[1], QStringLiteral("10/06/2026 - Contratação - Prestador Dois"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select list(spe_cod_part) from sped_a100 where spe_doc_num='47412' "
                                        "and spe_servico_ti='S'"))
                  .toString(),
              QStringLiteral("4741002"));

    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
    EXPECT_TRUE(ApagaServico(tomado.spe_id));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(tomado.spe_id)), 0);
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4741'"));
}

// The CSLL the taker withheld is typed and kept with the document (no EFD asks it: F600 holds only the
// PIS/COFINS withheld) and shown again by "Alterar".
TEST_F(RegistrosContribuicoes, CsllRetidoGuardadoComODocumento) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
    EntradaServico e = Servico(QStringLiteral("47511"), true, 0);
    e.csllRetido = QStringLiteral("10,00");
    e.pisRetido = QStringLiteral("6,50");
    const ResultadoServico r = SalvaServico(0, e);
    ASSERT_TRUE(r.gravado);
    EntradaServico lida;
    ASSERT_TRUE(LeServicoParaAlterar(r.spe_id, lida));
    EXPECT_EQ(lida.csllRetido, QStringLiteral("10,00"));
    lida.csllRetido = QStringLiteral("12,34");
    ASSERT_TRUE(SalvaServico(r.spe_id, lida).gravado);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select cast(spe_vl_csll_ret*100 as integer)||'/'||cast(spe_vl_pis_ret*"
                                  "100 as integer) from sped_a100 where spe_id=%1")
                       .arg(r.spe_id))
            .toString(),
        QStringLiteral("1234/650"));
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
}

// The item's code is one the EFD-Contribuições accepts: a service registered for its register 0200 (an item
// of "SERVICO", proposed before, was written without a 0200 and refused by the validator). With one
// registered it is the proposal, and its description too.
TEST_F(RegistrosContribuicoes, ItemDeServicoSoComCodigoCadastradoNo0200) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4761'"));
    const ResultadoServico r = SalvaServico(0, Servico(QStringLiteral("47611"), true, 0));
    ASSERT_TRUE(r.gravado);
    const QString semCadastro = QStringLiteral("A EFD-Contribuições só aceita no ítem um código de serviço "
                                               "descrito no seu Registro 0200: cadastre-o "
                                               "em Cadastros... > Serviços Sped e lance o ítem de novo.");
    const QString itens = QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(r.spe_id);

    ExecutaTeste(QStringLiteral("delete from sped_0200_serv"));
    Roteiro().EsperaMensagem(semCadastro);
    EXPECT_FALSE(LancaItemServico(r.spe_id));

    InsereServicoSped(QStringLiteral("CONS1"), QStringLiteral("CONSULTORIA"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERVICO"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().EsperaMensagem(QStringLiteral("O código \"SERVICO\" não está em Serviços Sped. Códigos "
                                            "cadastrados: CONS1.\n\n") +
                             semCadastro);
    EXPECT_FALSE(LancaItemServico(r.spe_id));
    EXPECT_EQ(Conta(itens), 0);

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("CONS1"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("CONSULTORIA"));
    EXPECT_TRUE(LancaItemServico(r.spe_id));
    const auto& pedidos = Roteiro().Mostrados();
    ASSERT_GE(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[pedidos.size() - 2].textoInicial, QStringLiteral("CONS1"));
    EXPECT_EQ(pedidos.back().textoInicial, QStringLiteral("CONSULTORIA"));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select trim(spe_cod_item)||'/'||trim(spe_descr_compl) from sped_a170 "
                                  "where spe_id=%1")
                       .arg(r.spe_id))
            .toString(),
        QStringLiteral("CONS1/CONSULTORIA"));
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4761'"));
    ExecutaTeste(QStringLiteral("delete from sped_0200_serv where cod_item='CONS1'"));
}

// "Informar Retenções" and "Informar Notas TI" mark the one document a number names in an open period,
// never another party's or a closed month's; "Lançar Ítem" is refused in a closed month too.
TEST_F(RegistrosContribuicoes, RetencaoETIMarcamSoADocumentoAberto) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4781'"));
    InsereParticipante({4781001, QStringLiteral("Fornecedor Maio")});
    InsereParticipante({4781002, QStringLiteral("Fornecedor Junho")});
    const auto grava = [](const char* numero, int parte, int dia, int mes) {
        EntradaServico e = Servico(QString::fromLatin1(numero), false, parte);
        e.dtDoc = e.dtExe = QDate(2026, mes, dia);
        const ResultadoServico r = SalvaServico(0, e);
        EXPECT_TRUE(r.gravado) << numero;
        return r.spe_id;
    };
    const int maio = grava("47811", 4781001, 20, 5), junho = grava("47811", 4781002, 10, 6);
    const int soMaio = grava("47812", 4781001, 20, 5);
    InsereApuracaoEfd(5, 2026);
    const auto marca = [](int spe_id) {
        return ValorTeste(QStringLiteral("select cast(spe_vl_pis_ret*100 as integer)||'/'||"
                                         "cast(spe_vl_cofins_ret*100 as integer)||'/'||spe_servico_ti from "
                                         "sped_a100 where spe_id=%1")
                              .arg(spe_id))
            .toString();
    };
    const auto numeros = [](QStringList linhas) {
        Roteiro().Responde(TipoDialogo::PedeStringList, {.confirmado = true, .linhas = linhas});
    };

    // Two suppliers' 47811: only June's is open, so it alone becomes withheld, without a question.
    numeros({QStringLiteral("47811")});
    EXPECT_TRUE(InformaRetencoes());
    EXPECT_EQ(marca(junho), QStringLiteral("1650/7600/N"));
    EXPECT_EQ(marca(maio), QStringLiteral("0/0/N"));

    // A number found only in the closed month, or nowhere, is told and nothing of the list is written.
    struct Caso {
        QStringList linhas;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{QStringLiteral("47812")}, "Nota 47812: período fiscal fechado e bloqueado."},
        {{QStringLiteral("47811"), QStringLiteral("47819")}, "Nota 47819 não encontrada."},
    };
    for (const Caso& c : casos) {
        numeros(c.linhas);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(InformaNotasTI()) << c.mensagem;
        EXPECT_EQ(marca(junho), QStringLiteral("1650/7600/N"));
        EXPECT_EQ(marca(soMaio), QStringLiteral("0/0/N"));
    }

    // The closed month's document gets no item.
    Roteiro().EsperaMensagem(MesFechado);
    EXPECT_FALSE(LancaItemServico(maio));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(maio)), 0);

    // June closed on another workstation while the choice was up: nothing marked.
    const int junho2 = grava("47813", 4781001, 11, 6);
    grava("47813", 4781002, 12, 6);
    numeros({QStringLiteral("47813")});
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 1});
    SegundaEstacao outra;
    const auto fechaJunhoNaOutra = [&outra] {
        outra.Faz([] {
            Bdfb->ExecSQL(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values((select "
                                         "coalesce(max(apu_id),0)+1 from apuracao),6,2026)"));
        });
    };
    Roteiro().Durante(fechaJunhoNaOutra);
    Roteiro().EsperaMensagem(MesFechado);
    EXPECT_THROW(InformaNotasTI(), AbortaSilencioso);
    EXPECT_EQ(marca(junho2), QStringLiteral("0/0/N"));

    // Closed while the item's description was typed: no item.
    RemoveApuracoes();
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV8"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
    Roteiro().Durante(fechaJunhoNaOutra);
    Roteiro().EsperaMensagem(MesFechado);
    EXPECT_THROW(LancaItemServico(junho2), AbortaSilencioso);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(junho2)), 0);
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4781'"));
}

// The screen: "Importar" only where the municipality has a layout; "Ok" writes the document and goes on to
// its item at once; a document with its item is not changed.
// The screen fits a 1280×1024 monitor (its frame and title bar aside) with every button shown, listing and
// editing; its one row of buttons and filters was once 1,511 pixels wide.
TEST_F(RegistrosContribuicoes, TelaDeServicosCabeNumaTelaDe1280Por1024) {
    ExecutaTeste(QStringLiteral("update config set pro_municipio='ILHEUS'"));
    TfrmServico form;
    form.FormActivate();
    form.cmdImp->setVisible(true);
    form.cmdRet->setVisible(true);
    const auto cabe = [&form](const char* como) {
        form.layout()->activate();
        const QSize minimo = form.minimumSizeHint();
        EXPECT_LE(minimo.width(), 1280 - 20) << como;
        EXPECT_LE(minimo.height(), 1024 - 60) << como;
        // To look at: the screen as small as it goes.
        form.resize(minimo);
        form.grab().save(QDir::temp().filePath(QStringLiteral("servicos_%1.png").arg(QLatin1String(como))));
    };
    cabe("listando");
    form.lista->hide();
    form.pan->show();
    cabe("editando");
}

TEST_F(RegistrosContribuicoes, TelaDeServicosGravaELancaOItem) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
    DataHoraServidor = QDateTime(QDate(2031, 7, 20), QTime(9, 0));
    TfrmServico form;
    form.FormActivate();
    EXPECT_TRUE(form.cmdImp->isHidden());
    EXPECT_TRUE(form.cmdRet->isHidden());
    ExecutaTeste(QStringLiteral("update config set pro_municipio='ILHEUS'"));
    form.FormActivate();
    EXPECT_FALSE(form.cmdImp->isHidden());
    ExecutaTeste(QStringLiteral("update config set pro_municipio='Cidade Efd Teste'"));
    Roteiro().EsperaMensagem(QStringLiteral("Modelo de XML não definido."));
    form.cmdImpClick();

    form.IA = u'I';
    form.edtCli->setText(QStringLiteral("0"));
    form.edtNum->setText(QStringLiteral("4751-1"));
    form.edtDD->setDate(QDate(2031, 7, 1));
    form.edtDE->setDate(QDate(2031, 7, 1));
    form.edtVT->setText(QStringLiteral("250,00"));
    for (QLineEdit* v : {form.edtIss, form.edtPis, form.edtCof, form.edtCsll})
        v->setText(QStringLiteral("0,00"));
    form.radO->button(1)->setChecked(true);
    form.radS->button(0)->setChecked(true);
    form.radP->button(1)->setChecked(true);
    form.radT->button(0)->setChecked(true);
    Roteiro().Cancela(TipoDialogo::PedeTexto, QStringLiteral("Informe o código do serviço:"));
    Roteiro().EsperaMensagem(QStringLiteral("Atenção: lançamento incompleto."));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV1"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Suporte"));
    form.cmdOkClick();
    EXPECT_TRUE(form.pan->isHidden());
    const int id = form.IdSelecionado();
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select spe_doc_num||'/'||spe_ind_oper||'/'||spe_servico_ti from sped_a100 where "
                           "spe_id=%1")
                .arg(id))
            .toString(),
        QStringLiteral("47511/1/S"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select spe_cst_pis from sped_a170 where spe_id=%1").arg(id))
                  .toString()
                  .trimmed(),
              QStringLiteral("01"));
    // The list started 60 days back and moved to the document's earlier date.
    EXPECT_EQ(form.edtV->date(), QDate(2031, 5, 21));
    Roteiro().EsperaMensagem(QStringLiteral("Para alterar essa nota, romova o ítem"));
    form.Button1Click();
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4751'"));
}

// A service document or rent row deleted on another workstation meanwhile: the change or deletion is
// told and refused, not reported done.
TEST_F(RegistrosContribuicoes, ServicoEAluguelApagadosEmOutraEstacao) {
    const QString apagado = QStringLiteral("O registro foi apagado em outra estação.");
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4761'"));
    SegundaEstacao outra;
    const auto apagaNaOutra = [&outra](const char* tabela, int id) {
        outra.Faz([tabela, id] {
            Bdfb->ExecSQL(
                QStringLiteral("delete from %1 where spe_id=%2").arg(QLatin1String(tabela)).arg(id));
        });
    };

    const ResultadoServico alterado = SalvaServico(0, Servico(QStringLiteral("47611"), true, 0));
    ASSERT_TRUE(alterado.gravado);
    EntradaServico mudando = Servico(QStringLiteral("47612"), true, 0);
    mudando.lido =
        RegistroLido(QStringLiteral("sped_a100"), QStringLiteral("spe_id"), QString::number(alterado.spe_id));
    apagaNaOutra("sped_a100", alterado.spe_id);
    Roteiro().EsperaMensagem(apagado);
    EXPECT_THROW(SalvaServico(alterado.spe_id, mudando), AbortaSilencioso);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_a100 where spe_doc_num starting with '4761'")),
              0);

    const ResultadoServico apagando = SalvaServico(0, Servico(QStringLiteral("47613"), true, 0));
    ASSERT_TRUE(apagando.gravado);
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
    Roteiro().Durante([&] { apagaNaOutra("sped_a100", apagando.spe_id); });
    Roteiro().EsperaMensagem(apagado);
    EXPECT_FALSE(ApagaServico(apagando.spe_id));

    InsereParticipante({4761001, QStringLiteral("Locador Estacoes")});
    const auto aluguel = [] {
        ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id=476101"));
        ExecutaTeste(
            QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                           "spe_vl_oper) values(476101,'0',4761001,'ALUGUEL','2031-06-01',500)"));
    };
    aluguel();
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 800},
                       QStringLiteral("Informe o valor do aluguel"));
    Roteiro().Durante([&] { apagaNaOutra("sped_f100", 476101); });
    Roteiro().EsperaMensagem(apagado);
    EXPECT_THROW(AlteraValorAluguel(476101), AbortaSilencioso);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sped_f100 where spe_id=476101")), 0);

    aluguel();
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
    Roteiro().Durante([&] { apagaNaOutra("sped_f100", 476101); });
    Roteiro().EsperaMensagem(apagado);
    EXPECT_THROW(ApagaUltimoAluguel(476101), AbortaSilencioso);
}

// A rent row or service document changed on another workstation while this one asked about it: its
// value, or the row itself, is kept as the other left it.
TEST_F(RegistrosContribuicoes, AluguelEServicoMudadosEmOutraEstacao) {
    const QString mudou = QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado.");
    InsereParticipante({4762001, QStringLiteral("Locador Mudado")});
    SegundaEstacao outra;
    const auto naOutra = [&outra](const QString& comando) {
        outra.Faz([comando] { Bdfb->ExecSQL(comando); });
    };
    const auto valor = [] {
        return Conta(
            QStringLiteral("select cast(spe_vl_oper as integer) from sped_f100 where spe_id=476201"));
    };
    const struct {
        const char* nome;
        bool apaga;
    } casos[] = {{"valor novo", false}, {"apagar", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from sped_f100 where spe_id=476201"));
        ExecutaTeste(
            QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                           "spe_vl_oper) values(476201,'0',4762001,'ALUGUEL','2031-06-01',500)"));
        if (c.apaga)
            Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
        else
            Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 800},
                               QStringLiteral("Informe o valor do aluguel"));
        Roteiro().Durante(
            [&] { naOutra(QStringLiteral("update sped_f100 set spe_vl_oper=650 where spe_id=476201")); });
        Roteiro().EsperaMensagem(mudou);
        if (c.apaga)
            EXPECT_THROW(ApagaUltimoAluguel(476201), AbortaSilencioso);
        else
            EXPECT_THROW(AlteraValorAluguel(476201), AbortaSilencioso);
        EXPECT_EQ(valor(), 650);
    }

    // A service document changed there after "Alterar" read it.
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4762'"));
    const ResultadoServico doc = SalvaServico(0, Servico(QStringLiteral("47621"), true, 0));
    ASSERT_TRUE(doc.gravado);
    EntradaServico e;
    ASSERT_TRUE(LeServicoParaAlterar(doc.spe_id, e));
    naOutra(QStringLiteral("update sped_a100 set spe_vl_iss=7 where spe_id=%1").arg(doc.spe_id));
    e.iss = QStringLiteral("9,00");
    Roteiro().EsperaMensagem(mudou);
    EXPECT_THROW(SalvaServico(doc.spe_id, e), AbortaSilencioso);
    EXPECT_EQ(Conta(QStringLiteral("select cast(spe_vl_iss as integer) from sped_a100 where spe_id=%1")
                        .arg(doc.spe_id)),
              7);
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4762'"));
}

// Credits and service items deleted, or an item added, on another workstation after this one read them:
// told, nothing written, never reported saved.
TEST_F(RegistrosContribuicoes, CreditoEItemDeServicoMudadosEmOutraEstacao) {
    const QString apagado = QStringLiteral("O registro foi apagado em outra estação.");
    InsereApuracaoEfd(5, 2031);
    const int apu = Apuracao(5, 2031);
    const auto credito = [apu] {
        const ResultadoCreditoPisCofins r = SalvaCreditoPisCofins(true, apu, 0, Credito("5", "2031"));
        EXPECT_TRUE(r.gravado);
        return r.ase_id;
    };
    const auto contaCreditos = [apu] {
        return Conta(QStringLiteral("select count(*) from apuracao_sped_1500 where apu_id=%1").arg(apu));
    };
    const QString mudou = QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado.");
    struct Caso {
        const char* nome;
        bool remove;
        const char* naOutra; // what the other workstation does to the row after this one read it
        QString mensagem;
        int ficam;
        double saldoFinal; // of the row that stays
    };
    const Caso casos[] = {
        {"alteracao de credito apagado", false, "delete from apuracao_sped_1500 where ase_id=%1", apagado, 0,
         0},
        {"remocao de credito apagado", true, "delete from apuracao_sped_1500 where ase_id=%1", apagado, 0, 0},
        {"alteracao de credito mudado", false,
         "update apuracao_sped_1500 set ase_sld_cred_fim=77 where ase_id=%1", mudou, 1, 77},
        {"remocao de credito mudado", true,
         "update apuracao_sped_1500 set ase_sld_cred_fim=77 where ase_id=%1", mudou, 1, 77},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from apuracao_sped_1500 where apu_id=%1").arg(apu));
        const int ase = credito();
        const RegistroLido lido = APURACAO_SPED_Lido(true, ase);
        SegundaEstacao b;
        b.AntesDaEscrita([&c, ase] { Bdfb->ExecSQL(QString::fromLatin1(c.naOutra).arg(ase)); });
        Roteiro().EsperaMensagem(c.mensagem);
        if (c.remove) {
            EXPECT_FALSE(APURACAO_SPED_Delete(lido));
        } else {
            EntradaCreditoPisCofins e = Credito("4", "2031");
            e.lido = lido;
            EXPECT_THROW(SalvaCreditoPisCofins(true, apu, ase, e), AbortaSilencioso);
        }
        EXPECT_EQ(contaCreditos(), c.ficam);
        if (c.ficam > 0) {
            const QString onde = QStringLiteral(" from apuracao_sped_1500 where ase_id=%1").arg(ase);
            EXPECT_EQ(ValorTeste(QStringLiteral("select ase_sld_cred_fim") + onde).toDouble(), c.saldoFinal);
            EXPECT_EQ(ValorTeste(QStringLiteral("select ase_per_apu_cred") + onde).toString().trimmed(),
                      QStringLiteral("05/2031"));
        }
    }

    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4771'"));
    const auto item = [](int spe_id) {
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV7"),
                                QStringLiteral("Informe o código do serviço:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
        return LancaItemServico(spe_id);
    };
    const auto itens = [](int spe_id) {
        return Conta(QStringLiteral("select count(*) from sped_a170 where spe_id=%1").arg(spe_id));
    };
    // The document deleted while the description was typed.
    const ResultadoServico doc =
        SalvaServico(0, Servico(QStringLiteral("47711"), true, 0, QDate(2031, 6, 10)));
    ASSERT_TRUE(doc.gravado);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV7"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
    SegundaEstacao outra;
    Roteiro().Durante([&] {
        outra.Faz(
            [&] { Bdfb->ExecSQL(QStringLiteral("delete from sped_a100 where spe_id=%1").arg(doc.spe_id)); });
    });
    Roteiro().EsperaMensagem(apagado);
    EXPECT_THROW(LancaItemServico(doc.spe_id), AbortaSilencioso);
    EXPECT_EQ(itens(doc.spe_id), 0);

    // Its item given by another workstation meanwhile: one item.
    const ResultadoServico doc2 =
        SalvaServico(0, Servico(QStringLiteral("47712"), true, 0, QDate(2031, 6, 10)));
    ASSERT_TRUE(doc2.gravado);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV7"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
    Roteiro().Durante([&] {
        outra.Faz([&] {
            Bdfb->ExecSQL(QStringLiteral("insert into sped_a170(spe_a170_id,spe_id,spe_num_item) select "
                                         "coalesce(max(spe_a170_id),0)+1,%1,1 from sped_a170")
                              .arg(doc2.spe_id));
        });
    });
    Roteiro().EsperaMensagem(QStringLiteral("Ítem já inserido."));
    EXPECT_FALSE(LancaItemServico(doc2.spe_id));
    EXPECT_EQ(itens(doc2.spe_id), 1);

    // Its values corrected on another workstation while the description was typed: the item copies the
    // document's figures, so none is written from the ones read before.
    const ResultadoServico doc3 =
        SalvaServico(0, Servico(QStringLiteral("47713"), true, 0, QDate(2031, 6, 10)));
    ASSERT_TRUE(doc3.gravado);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV7"),
                            QStringLiteral("Informe o código do serviço:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Limpeza"));
    Roteiro().Durante([&] {
        outra.Faz([&] {
            Bdfb->ExecSQL(QStringLiteral("update sped_a100 set spe_vl_doc=1500,spe_vl_bc_pis=1500,"
                                         "spe_vl_pis=24.75,spe_vl_bc_cofins=1500,spe_vl_cofins=114 "
                                         "where spe_id=%1")
                              .arg(doc3.spe_id));
        });
    });
    Roteiro().EsperaMensagem(QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado."));
    EXPECT_THROW(LancaItemServico(doc3.spe_id), AbortaSilencioso);
    EXPECT_EQ(itens(doc3.spe_id), 0);
    ASSERT_TRUE(item(doc3.spe_id));
    EXPECT_EQ(ValorTeste(QStringLiteral("select spe_vl_item from sped_a170 where spe_id=%1").arg(doc3.spe_id))
                  .toDouble(),
              1500);

    // The item removed on another workstation since the screen listed it.
    ExecutaTeste(QStringLiteral("delete from sped_a170 where spe_id=%1").arg(doc2.spe_id));
    ASSERT_TRUE(item(doc2.spe_id));
    const int a170 =
        Conta(QStringLiteral("select spe_a170_id from sped_a170 where spe_id=%1").arg(doc2.spe_id));
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"));
    Roteiro().Durante([&] {
        outra.Faz(
            [&] { Bdfb->ExecSQL(QStringLiteral("delete from sped_a170 where spe_a170_id=%1").arg(a170)); });
    });
    Roteiro().EsperaMensagem(apagado);
    EXPECT_FALSE(RemoveItemServico(doc2.spe_id, a170));
}

// "Alterar" brings the stored document back as typed; not in a closed period, not while it has its item.
TEST_F(RegistrosContribuicoes, AlterarTrazODocumentoGravado) {
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4771'"));
    InsereParticipante({4771001, QStringLiteral("Tomador Alterar")});
    EntradaServico e = Servico(QStringLiteral("47711"), false, 4771001);
    e.chave = QStringLiteral("ABC123");
    e.dtExe = QDate(2031, 6, 12);
    e.iss = QStringLiteral("12,34");
    e.pisRetido = QStringLiteral("1,50");
    e.cancelada = true;
    e.pagamento = 2;
    e.ti = true;
    const ResultadoServico r = SalvaServico(0, e);
    ASSERT_TRUE(r.gravado);
    EntradaServico lido;
    ASSERT_TRUE(LeServicoParaAlterar(r.spe_id, lido));
    EXPECT_EQ(lido.cod_part, 4771001);
    EXPECT_EQ(lido.numero, QStringLiteral("47711"));
    EXPECT_EQ(lido.chave, QStringLiteral("ABC123"));
    EXPECT_EQ(lido.dtDoc, e.dtDoc);
    EXPECT_EQ(lido.dtExe, e.dtExe);
    EXPECT_EQ(lido.total, QStringLiteral("1000,00"));
    EXPECT_EQ(lido.iss, QStringLiteral("12,34"));
    EXPECT_EQ(lido.pisRetido, QStringLiteral("1,50"));
    EXPECT_EQ(lido.cofinsRetido, QStringLiteral("0,00"));
    EXPECT_FALSE(lido.prestacao);
    EXPECT_TRUE(lido.cancelada);
    EXPECT_EQ(lido.pagamento, 2);
    EXPECT_TRUE(lido.ti);
    // The screen asks no series and a service invoice has none: A100 field 06 is left empty (it said '1').
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select coalesce(spe_ser,'') from sped_a100 where spe_id=%1").arg(r.spe_id))
            .toString(),
        QString());

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("SERV7"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Consultoria"));
    ASSERT_TRUE(LancaItemServico(r.spe_id));
    Roteiro().EsperaMensagem(QStringLiteral("Para alterar essa nota, romova o ítem"));
    EXPECT_FALSE(LeServicoParaAlterar(r.spe_id, lido));

    InsereApuracaoEfd(6, 2031);
    Roteiro().EsperaMensagem(QStringLiteral("está fechado. Nada foi gravado."));
    EXPECT_FALSE(LeServicoParaAlterar(r.spe_id, lido));
    EXPECT_FALSE(LeServicoParaAlterar(0, lido));
    ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4771'"));
}

} // namespace
