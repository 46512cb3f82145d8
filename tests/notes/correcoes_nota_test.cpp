// Corrections of one value or date of the selected note, and the merge of a supplier's note entered twice.
#include "notes/correcoes_nota.h"

#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/acoes_nota.h"
#include "notes/frmentrada.h"
#include "notes/impostos_notas_antigas.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include "core/aborta.h"
#include "core/formularios.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

void Valor(double v, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

void Data(TipoDialogo tipo, const QDateTime& d) {
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = d;
    Roteiro().Responde(tipo, r);
}

class CorrecoesNota : public BancoNota {
protected:
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoNota::TearDown();
    }
    static double Comissao(int id) {
        return Numero(QStringLiteral("select p_com_v from notas where not_id=%1").arg(id));
    }
};

TEST_F(CorrecoesNota, ComissaoPorPercentualEPorValorNosLimites) {
    Nota(7401, "not_ct=217,not_vp=150,not_vipi=20,not_frete=10,not_seguro=10,not_despesa=10,p_com_v=5");
    const struct {
        const char* caso;
        bool percentual;
        double digitado;
        bool aceito;
        double esperado;
    } casos[] = {
        {"100 por cento", true, 100, true, 100},
        {"100,01 por cento", true, 100.01, false, 0},
        {"negativo", true, -1, false, 0},
        {"valor igual ao da nota", false, 200, true, 100},
        {"um centavo a mais", false, 200.01, false, 0},
        {"metade do valor", false, 50, true, 25},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().Limpa();
        AlteraNota(7401, "p_com_v=5");
        Roteiro().RespondeSN(true, c.percentual ? "percentual de comissão" : "valor da comissão");
        Valor(c.digitado, c.percentual ? "Digite o novo percentual:" : "Digite o novo valor:");
        if (!c.aceito) Roteiro().EsperaMensagem(c.percentual ? "Percentual Inválido." : "Valor Inválido.");
        const bool gravou =
            c.percentual ? NotaS::DefinirPercentual1Click(7401) : NotaS::DefinirValor1Click(7401);
        EXPECT_EQ(gravou, c.aceito);
        EXPECT_EQ(Roteiro().FocoDaPergunta(), "Não");
        EXPECT_NEAR(Comissao(7401), c.aceito ? c.esperado : 5, 0.0001);
        // the amount's prompt starts at the current commission of the note value
        if (!c.percentual) EXPECT_DOUBLE_EQ(Roteiro().Mostrados().at(1).valorInicial, 10);
    }
}

TEST_F(CorrecoesNota, TransferenciaNaoAceitaComissaoESemDireitoNadaMuda) {
    Nota(7402, "not_ct=218,p_com_v=3");
    Roteiro().EsperaMensagem("Esse tipo de nota não permite comisionamento.");
    EXPECT_FALSE(NotaS::DefinirPercentual1Click(7402));
    Roteiro().EsperaMensagem("Esse tipo de nota não permite comisionamento.");
    EXPECT_FALSE(NotaS::DefinirValor1Click(7402));
    Nota(7403, "not_ct=217,p_com_v=3");
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(NotaS::DefinirPercentual1Click(7403));
    EXPECT_DOUBLE_EQ(Comissao(7403), 3);
    EXPECT_FALSE(NotaS::DefinirPercentual1Click(0)); // an empty list
}

TEST_F(CorrecoesNota, EntradaDeNotaConfirmadaRecusadaDeOrcamentoAbreODialogo) {
    Nota(7404, "not_situacao='N',not_entrada=10");
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_FALSE(NotaS::RedefinirValorEntrada1Click(7404));
    Nota(7405, "not_entrada=10");
    FormulariosRoteiro formularios;
    QString inicial;
    formularios.Espera([&inicial](QDialog& d) {
        auto* credito = qobject_cast<TfrmLCredito*>(&d);
        if (!credito) return 0;
        inicial = credito->edtE->text();
        credito->edtE->setText(QStringLiteral("25,50"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(NotaS::RedefinirValorEntrada1Click(7405));
    EXPECT_EQ(formularios.Abertos().size(), 1u);
    EXPECT_EQ(inicial, "10,00");
    EXPECT_DOUBLE_EQ(Numero("select not_entrada from notas where not_id=7405"), 25.5);
}

TEST_F(CorrecoesNota, DataHoraDaNotaNoFuturoOuNoPeriodoFechadoRecusada) {
    Nota(7406, "not_dh='2024-05-20 09:00:00'");
    const QDateTime agora = AgoraEmpresa();
    const QDateTime minuto(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    const struct {
        const char* caso;
        QDateTime digitada;
        const char* mensagem;
    } casos[] = {
        {"um minuto no futuro", minuto.addSecs(60), "Data Hora Inválida."},
        {"antes de 2000", QDateTime(QDate(1999, 12, 31), QTime(10, 0)), "Data Hora Inválida."},
        {"período fechado", QDateTime(QDate(2000, 1, 10), QTime(10, 0)), "está fechado. Nada foi gravado."},
        {"o minuto corrente", minuto, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().RespondeSN(true, "alterar a data da nota");
        Data(TipoDialogo::PedeDataHora, c.digitada);
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        const auto nova = NotaS::AlterarDatadeNotaLanada1Click(7406);
        EXPECT_EQ(nova.has_value(), c.mensagem == nullptr);
        EXPECT_EQ(Roteiro().FocoDaPergunta(), "Não");
    }
    EXPECT_EQ(ValorTeste("select not_dh from notas where not_id=7406").toDateTime(), minuto);
    // a note already inside the closed period asks nothing
    AlteraNota(7406, "not_dh='2000-01-10 10:00:00'");
    Roteiro().EsperaMensagem("está fechado. Nada foi gravado.");
    EXPECT_FALSE(NotaS::AlterarDatadeNotaLanada1Click(7406));
}

TEST_F(CorrecoesNota, EmissaoDeEntradaAteODiaDaEntrada) {
    Nota(7407, "not_es='E',fis_cfop=1102,not_dh='2024-05-20 15:00:00',not_dh_emi='2024-05-18'");
    Roteiro().RespondeSN(true, "data de emissão");
    Data(TipoDialogo::PedeData, QDateTime(QDate(2024, 5, 21), QTime()));
    Roteiro().EsperaMensagem("Data Inválida.");
    EXPECT_FALSE(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(7407));
    EXPECT_EQ(Roteiro().Mostrados().at(1).data1.date(), QDate(2024, 5, 18));
    Roteiro().RespondeSN(true, "data de emissão");
    Data(TipoDialogo::PedeData, QDateTime(QDate(2024, 5, 20), QTime()));
    EXPECT_TRUE(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(7407));
    EXPECT_EQ(ValorTeste("select not_dh_emi from notas where not_id=7407").toDate(), QDate(2024, 5, 20));
    Nota(7408, "fis_cfop=5102");
    Roteiro().EsperaMensagem("A data de emissão só pode ser alterada em notas de entrada.");
    EXPECT_FALSE(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(7408));
}

// A received note's access key carries the year and month of its issue (AAMM, the key's 3rd to 6th digits,
// MOC 7.0, 2.2.6): its issue date moves only inside that month.
TEST_F(CorrecoesNota, EmissaoDeEntradaComChaveNoMesDaChave) {
    // BA, March 2024, issuer 11.222.333/0001-81, model 55, series 1, number 123
    const QString chave = QStringLiteral("29240311222333000181550010000001231000012345");
    const struct {
        const char* caso;
        QDate digitada;
        bool aceita;
    } casos[] = {
        {"no mês da chave", QDate(2024, 3, 2), true},
        {"no mês anterior", QDate(2024, 2, 29), false},
    };
    int id = 7440;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Nota(++id, QStringLiteral("not_es='E',not_lan_emi='L',fis_cfop=1102,not_dh='2024-03-20 15:00:00',"
                                  "not_dh_emi='2024-03-18',not_chave_nfe='%1'")
                       .arg(chave));
        Roteiro().RespondeSN(true, "data de emissão");
        Data(TipoDialogo::PedeData, QDateTime(c.digitada, QTime()));
        if (!c.aceita)
            Roteiro().EsperaMensagem(QStringLiteral("Esta nota tem a chave de acesso ") + chave +
                                     QStringLiteral(":\r\rAno e mês de emissão divergem da chave de acesso."
                                                    "\r\rA data de emissão não foi alterada."));
        EXPECT_EQ(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(id), c.aceita);
        EXPECT_EQ(ValorTeste(QStringLiteral("select not_dh_emi from notas where not_id=%1").arg(id)).toDate(),
                  c.aceita ? c.digitada : QDate(2024, 3, 18));
        EXPECT_FALSE(Roteiro().Pendentes());
        // the next case's note holds the key: one note per key
        ExecutaTeste(QStringLiteral("update notas set not_chave_nfe=null where not_id=%1").arg(id));
    }
}

// A note of the company's own that went to the authority keeps the date and the key it was sent with:
// re-dating it is refused in words, for every state in which the authority knows it, and its key stays the
// one stored at its authorisation even when its date was moved (by an older version) after it.
TEST_F(CorrecoesNota, NotaQueFoiASefazNaoMudaDeDataNemDeChave) {
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("12345678000195");
    const std::shared_ptr<void> restaura(nullptr, [cnpjAntes](void*) { CNPJEmpresa = cnpjAntes; });
    Nota(7430, "not_lan_emi='E',not_es='S',fis_cfop=5102,not_num=124,not_serie=1,not_modelo='55',"
               "not_nfe_versao='4',not_dh='2024-03-31 10:00:00',not_dh_emi=null");
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(7430, dv, false);
    ASSERT_EQ(chave.mid(2, 4), QStringLiteral("2403"));
    AlteraNota(7430, QStringLiteral("not_chave_nfe='%1'").arg(chave));
    const struct {
        int status;
        const char* situacao;
    } casos[] = {
        {2, "enviada e aguardando a resposta da SEFAZ"},
        {3, "autorizada pela SEFAZ"},
        {4, "em transmissão para a SEFAZ"},
        {7, "cancelada na SEFAZ"},
        {8, "denegada pela SEFAZ"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        AlteraNota(7430, QStringLiteral("not_status_xml=%1").arg(c.status));
        Roteiro().EsperaMensagem(QStringLiteral("Esta nota foi ") + QString::fromUtf8(c.situacao) +
                                 QStringLiteral(": a sua data não pode ser alterada"));
        EXPECT_FALSE(NotaS::AlterarDatadeNotaLanada1Click(7430));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(ValorTeste("select not_dh from notas where not_id=7430").toDateTime(),
              QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
    // an entry the company issued itself carries its issue date in its key as well
    Nota(7431, "not_lan_emi='E',not_es='E',fis_cfop=1202,not_status_xml=3,not_dh='2024-05-20 15:00:00',"
               "not_dh_emi='2024-05-18'");
    Roteiro().EsperaMensagem(QStringLiteral("Esta nota foi autorizada pela SEFAZ"));
    EXPECT_FALSE(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(7431));
    EXPECT_EQ(ValorTeste("select not_dh_emi from notas where not_id=7431").toDate(), QDate(2024, 5, 18));

    // moved to the next month behind the authority's back: every use still reads the key it knows
    AlteraNota(7430, "not_status_xml=3,not_dh='2024-04-01 10:00:00'");
    EXPECT_EQ(TModNotaClass::Chave_Acesso_NFE(7430, dv, false), chave);
    EXPECT_EQ(dv, chave.right(1).toInt());
    EXPECT_EQ(TModNotaClass::Chave_Acesso_NFE(7430, dv, true).remove(u' '), chave);
}

// Sent to the authority on another workstation while the person was asked: the date is not written.
TEST_F(CorrecoesNota, DuasEstacoesNotaEnviadaDuranteAPerguntaNaoMudaDeData) {
    Nota(7432, "not_lan_emi='E',not_status_xml=1,not_dh='2024-05-20 09:00:00'");
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "alterar a data da nota");
    Roteiro().Durante([&b] {
        b.Faz([] { Bdfb->ExecSQL(QStringLiteral("update notas set not_status_xml=2 where not_id=7432")); });
    });
    Data(TipoDialogo::PedeDataHora, QDateTime(QDate(2024, 5, 21), QTime(8, 0)));
    Roteiro().EsperaMensagem(QStringLiteral("A nota foi enviada à SEFAZ em outra estação"));
    EXPECT_THROW(NotaS::AlterarDatadeNotaLanada1Click(7432), AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(ValorTeste("select not_dh from notas where not_id=7432").toDateTime(),
              QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
}

// An entry booked inside the closed period keeps its issue date: refused before any question.
TEST_F(CorrecoesNota, EmissaoDeEntradaNoPeriodoFechadoRecusada) {
    Nota(7409, "not_es='E',fis_cfop=1102,not_dh='2000-01-10 15:00:00',not_dh_emi='2000-01-08'");
    Roteiro().EsperaMensagem("está fechado. Nada foi gravado.");
    EXPECT_FALSE(NotaS::AlterarDatadeEmissodeNotadeEntrada1Click(7409));
    EXPECT_EQ(ValorTeste("select not_dh_emi from notas where not_id=7409").toDate(), QDate(2000, 1, 8));
}

class UniaoNotas : public CorrecoesNota {
protected:
    void SetUp() override {
        CorrecoesNota::SetUp();
        Pessoa(8040, "FORNECEDOR UNIAO");
        Pessoa(8041, "OUTRO FORNECEDOR");
        const QString lancada =
            QStringLiteral("not_lan_emi='L',not_es='E',p_id=8040,not_num=555,not_situacao='N',");
        Nota(7410,
             lancada + "not_dh='2024-05-20 08:00:00',fis_cfop=1102,not_vp=100,not_vtotal=110,not_vipi=10");
        Nota(7411, lancada + "not_dh='2024-05-20 17:30:00',fis_cfop=2102,not_vp=40,not_vtotal=40,not_vipi=0");
        Item(7410, {.quant = 1, .prven = 100, .idx = 1});
        Item(7411, {.quant = 2, .prven = 20, .idx = 1});
    }
    static void Une(int outra) {
        Roteiro().RespondeSN(true, "unir os lançamentos");
        Valor(outra, "Digite o ID da nota que deseja unir a esta:");
    }
    static int Itens(int id) {
        return ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(id)).toInt();
    }
};

TEST_F(UniaoNotas, DuasLancadasDoMesmoDiaSomamOsTotaisEOItemMuda) {
    Une(7411);
    EXPECT_TRUE(NotaS::UnirLanamentodeNF1Click(7410));
    EXPECT_EQ(Roteiro().FocoDaPergunta(), "Não");
    EXPECT_DOUBLE_EQ(Numero("select not_vp from notas where not_id=7410"), 140);
    EXPECT_DOUBLE_EQ(Numero("select not_vtotal from notas where not_id=7410"), 150);
    EXPECT_DOUBLE_EQ(Numero("select not_vipi from notas where not_id=7410"), 10);
    EXPECT_EQ(Numero("select fis_cfop from notas where not_id=7410"), 2000);
    EXPECT_EQ(Itens(7410), 2);
    EXPECT_EQ(Itens(7411), 0);
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7411"));
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7410"));
}

TEST_F(UniaoNotas, RecusasNaOrdemDasVerificacoes) {
    const struct {
        const char* caso;
        int outra;
        const char* atribuicoes; // on note 7411
        const char* mensagem;
    } casos[] = {
        {"mesmo id", 7410, "", "Mesmo ID."},
        {"nota que não existe", 7499, "", "Números diferentes."},
        {"outro número", 7411, "not_num=556", "Números diferentes."},
        {"outra pessoa", 7411, "p_id=8041", "Pessoas diferentes"},
        {"outro dia", 7411, "not_dh='2024-05-21 08:00:00'", "Datas diferentes"},
        {"outra situação", 7411, "not_situacao='O'", "Situações diferentes"},
        // the same number of another series, or of another key, is another document of the supplier
        {"outra série", 7411, "not_serie='2'", "Séries diferentes"},
        {"outra chave", 7411, "not_chave_nfe='29240512345678000195550010000005551000005551'",
         "Chaves de acesso diferentes"},
        {"outra cancelada", 7411, "not_dh_c='2024-05-20 18:00:00'", "NF ID 7411 Cancelada"},
        {"outra emitida", 7411, "not_lan_emi='E'", "NF ID 7411 não é lançada"},
    };
    AlteraNota(7410, "not_chave_nfe='29240512345678000195550010000005551000005550'");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (*c.atribuicoes) AlteraNota(7411, QLatin1String(c.atribuicoes));
        Une(c.outra);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(NotaS::UnirLanamentodeNF1Click(7410));
        EXPECT_EQ(Itens(7411), 1);
        if (*c.atribuicoes)
            AlteraNota(7411,
                       "not_num=555,p_id=8040,not_dh='2024-05-20 17:30:00',not_situacao='N',not_dh_c=null,"
                       "not_lan_emi='L',not_serie=(select not_serie from notas where not_id=7410),"
                       "not_chave_nfe=null");
    }
    EXPECT_DOUBLE_EQ(Numero("select not_vp from notas where not_id=7410"), 100);
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(NotaS::UnirLanamentodeNF1Click(7410));
}

TEST_F(UniaoNotas, FalhaNoMeioDeixaAsDuasNotasComoEram) {
    Une(7411);
    {
        // the kept note's totals, the last of the three writes, fail
        const FalhaNaLinha falha(QStringLiteral("NOTAS"), 2, QStringLiteral("update"));
        Roteiro().EsperaMensagem();
        EXPECT_THROW(NotaS::UnirLanamentodeNF1Click(7410), AbortaSilencioso);
    }
    EXPECT_DOUBLE_EQ(Numero("select not_vp from notas where not_id=7410"), 100);
    EXPECT_EQ(Numero("select fis_cfop from notas where not_id=7410"), 1102);
    EXPECT_EQ(Itens(7411), 1);
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7411"));
}

TEST_F(CorrecoesNota, EntradaDeOrcamentoConfirmadoEmOutraEstacaoRecusada) {
    Nota(7409, "not_entrada=10");
    SegundaEstacao b;
    FormulariosRoteiro formularios;
    formularios.Espera([&b](QDialog& d) {
        // while the dialog is up, the other workstation confirms the quote
        b.Faz([] { Bdfb->ExecSQL(QStringLiteral("update notas set not_situacao='N' where not_id=7409")); });
        qobject_cast<TfrmLCredito*>(&d)->edtE->setText(QStringLiteral("99,00"));
        return int(QDialog::Accepted);
    });
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_THROW(NotaS::RedefinirValorEntrada1Click(7409), AbortaSilencioso);
    EXPECT_DOUBLE_EQ(Numero("select not_entrada from notas where not_id=7409"), 10);
}

TEST_F(UniaoNotas, OutraEstacaoCancelaAOutraNotaNadaEUnido) {
    SegundaEstacao b;
    // its transaction still open while this one merges
    b.AbertaAntesDaEscrita(
        {QStringLiteral("update notas set not_dh_c='2024-05-20 18:00:00' where not_id=7411")},
        QStringLiteral("update notas"));
    Une(7411);
    Roteiro().EsperaMensagem("A nota foi alterada em outra estação. Nada foi unido.");
    EXPECT_THROW(NotaS::UnirLanamentodeNF1Click(7410), AbortaSilencioso);
    EXPECT_TRUE(b.Termina());
    EXPECT_DOUBLE_EQ(Numero("select not_vp from notas where not_id=7410"), 100);
    EXPECT_EQ(Itens(7411), 1);
}

// What the merge decided on (both notes as read) changed on another workstation before the write: the
// stale totals are not summed and nothing is merged.
TEST_F(UniaoNotas, DuasEstacoesNotaMudadaDepoisDaLeituraNadaEUnido) {
    const struct {
        const char* caso;
        int nota;
        const char* atribuicoes;
    } casos[] = {
        {"outra nota ganhou um item", 7411, "not_vp=60,not_vtotal=60"},
        {"outra nota de outra pessoa", 7411, "p_id=8041"},
        {"nota mantida com outro número", 7410, "not_num=556"},
        {"nota mantida com outro total", 7410, "not_vp=130,not_vtotal=140"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SegundaEstacao b;
        const QString sql = QStringLiteral("update notas set %1 where not_id=%2")
                                .arg(QLatin1String(c.atribuicoes))
                                .arg(c.nota);
        // its transaction still open while this one merges
        b.AbertaAntesDaEscrita({sql}, QStringLiteral("update notas"));
        Une(7411);
        Roteiro().EsperaMensagem("A nota foi alterada em outra estação. Nada foi unido.");
        EXPECT_THROW(NotaS::UnirLanamentodeNF1Click(7410), AbortaSilencioso);
        EXPECT_TRUE(b.Termina());
        EXPECT_EQ(Itens(7410), 1);
        EXPECT_EQ(Itens(7411), 1);
        EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7411"));
        EXPECT_EQ(Numero("select fis_cfop from notas where not_id=7410"), 1102);
        AlteraNota(7410, "not_num=555,not_vp=100,not_vtotal=110");
        AlteraNota(7411, "not_vp=40,not_vtotal=40,p_id=8040");
    }
}

// While the person answers, another workstation changes what the question showed or the answer is
// worked from: nothing is written over it and the person is told.
TEST_F(CorrecoesNota, DuasEstacoesValorMudadoDuranteAPerguntaNadaGrava) {
    const QString comoEra =
        "not_ct=217,not_vp=100,p_com_v=5,not_pedido_compra='PC-1',not_item_pedido_compra=3,"
        "not_dh='2024-05-20 09:00:00',not_retencao_pis_cof=null";
    Nota(7420, comoEra);
    SegundaEstacao b;
    // the other workstation's change, while the dialog queued last is up
    const auto outra = [&b](const char* atribuicoes) {
        Roteiro().Durante([&b, atribuicoes] {
            b.Faz([atribuicoes] {
                Bdfb->ExecSQL(
                    QStringLiteral("update notas set %1 where not_id=7420").arg(QLatin1String(atribuicoes)));
            });
        });
    };
    const struct {
        const char* caso;
        std::function<void()> roteiro;
        std::function<void()> acao;
        const char* consulta; // what the other workstation left
        const char* esperado;
    } casos[] = {
        {"pedido de compra",
         [&] {
             Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "PC-2", "Informe o pedido:");
             outra("not_pedido_compra='PC-9'");
         },
         [] { NotaS::Definirpedidodecompra1Click(7420); }, "select trim(not_pedido_compra) from notas",
         "PC-9"},
        {"item do pedido de compra",
         [&] {
             Valor(4, "Informe o Item do Pedido de Compra:");
             outra("not_item_pedido_compra=8");
         },
         [] { NotaS::DefinirItemdoPedidodeCompra1Click(7420); }, "select not_item_pedido_compra from notas",
         "8"},
        {"percentual de comissão",
         [&] {
             Roteiro().RespondeSN(true, "percentual de comissão");
             Valor(10, "Digite o novo percentual:");
             outra("p_com_v=7");
         },
         [] { NotaS::DefinirPercentual1Click(7420); }, "select cast(p_com_v as integer) from notas", "7"},
        {"valor da comissão sobre outro valor da nota",
         [&] {
             Roteiro().RespondeSN(true, "valor da comissão");
             Valor(10, "Digite o novo valor:");
             outra("not_vp=200");
         },
         [] { NotaS::DefinirValor1Click(7420); }, "select cast(p_com_v as integer) from notas", "5"},
        {"data da nota",
         [&] {
             Roteiro().RespondeSN(true, "alterar a data da nota");
             outra("not_dh='2024-05-19 10:00:00'");
             Data(TipoDialogo::PedeDataHora, QDateTime(QDate(2024, 5, 20), QTime(8, 0)));
         },
         [] { NotaS::AlterarDatadeNotaLanada1Click(7420); },
         "select extract(day from not_dh)||'/'||extract(hour from not_dh) from notas", "19/10"},
        {"retenção de PIS e COFINS",
         [&] {
             Roteiro().RespondeSN(true, "Situação atual dessa nota: SEM RETENÇÃO");
             outra("not_retencao_pis_cof='S'");
         },
         [] { NotaS::MarcarnotacomretenodePiseCofins1Click(7420); },
         "select coalesce(not_retencao_pis_cof,'-') from notas", "S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        AlteraNota(7420, comoEra);
        c.roteiro();
        Roteiro().EsperaMensagem(NotaS::MsgNotaAlteradaOutraEstacao);
        EXPECT_THROW(c.acao(), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(TextoChar(QLatin1String(c.consulta) + QStringLiteral(" where not_id=7420")),
                  QLatin1String(c.esperado));
    }
}

} // namespace
