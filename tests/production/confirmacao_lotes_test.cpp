// Confirmation of a lot: components out of the normal stock at their average cost, the product in at
// the summed cost, dismantling the other way, serials settled, the stock audit, the refusals, and a
// movement refused half-way leaving the stock as it was.
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/lotes_confirmacao.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const char* const PerguntaNormal = "Tem certeza que deseja confirmar este lote de produção?";

class ConfirmacaoLotes : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        Executa("update materiais set mat_pm='S' where mat_pk=1");
        Executa("update materiais set mat_prcom=5 where mat_pk=2");
        Executa("update materiais set mat_prcom=3.5 where mat_pk=3");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        direitosAntes_ = Direitos;
        Direitos.fill(QChar());
        Roteiro().Limpa();
        // The notes prompt goes on with what it shows.
        InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
            auto* f = dynamic_cast<Tfrm2Obs*>(&d);
            if (!f) return d.exec();
            if (cancelaObs) {
                f->cmdEsc->click();
                return 0;
            }
            f->edtSenha->setText(QStringLiteral("CONFIRMADO"));
            f->cmdOKClick();
            return 0;
        });
        cancelaObs = false;
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        Direitos = direitosAntes_;
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    static void Limpa() {
        Executa("delete from materiais_saldo");
        Executa("delete from fluxo_novo");
        EsvaziaProducao();
    }
    static void Saldo(int mat_pk, double saldo) {
        Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(%1,1,%1,%2)")
                    .arg(mat_pk)
                    .arg(saldo));
    }
    static QString SaldoDe(int mat_pk) {
        return Valor(
            QStringLiteral("select coalesce(cast(sum(ms_saldo) as numeric(12,2)),0) from materiais_saldo "
                           "where est_id=1 and mat_pk=%1")
                .arg(mat_pk));
    }
    static QString Coluna(int lote, const char* coluna) {
        return Valor(
            QStringLiteral("select coalesce(cast(%1 as varchar(60)),'<null>') from lotep where lop_id=%2")
                .arg(coluna)
                .arg(lote));
    }
    static QString Fluxos(int lote) {
        return Valor(
            QStringLiteral("select list(mat_pk||':'||cast(flu_quant as integer),' ') from (select * from "
                           "fluxo_novo where flu_tipo=3 and flu_doc=%1 order by flu_id)")
                .arg(lote));
    }
    // A ledger row of "type,lot,product key,quantity" on place 1.
    static void Fluxo(const char* tipoLoteProdutoQuant) {
        Executa(
            QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,est_id,"
                           "flu_custo,flu_saldo_est,flu_saldo_tot,flu_custo_tot) values("
                           "gen_id(gen_fluxo_novo_flu_id,1),current_timestamp,%1,1,0,0,0,0)")
                .arg(QLatin1String(tipoLoteProdutoQuant)));
    }
    static void Confirma(int lote) {
        TfrmProducao1 f;
        ASSERT_TRUE(f.LocalizaLote(lote));
        f.cmdConfirmar->click();
    }
    static inline bool cancelaObs = false;

private:
    std::array<QChar, QuantidadeDireitos> direitosAntes_;
};

TEST_F(ConfirmacaoLotes, ComponentesSaemAoCustoEProdutoEntraPelaSoma) {
    // Service 10.00 + 2 x 5.00 + 1 x 3.50 = 23.50 per unit.
    InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 2, "lop_custo_serv_unit=10"});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    InsereItemLote(2, 100, "C2", 1, 0, 2);
    Saldo(2, 10);
    Saldo(3, 10);
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao||'/'||lop_obs||'/'||lop_auditoria"), "C/CONFIRMADO/S");
    EXPECT_EQ(SaldoDe(2), "6");
    EXPECT_EQ(SaldoDe(3), "8");
    EXPECT_EQ(SaldoDe(1), "2");
    EXPECT_EQ(Valor("select cast(mat_prcom as numeric(12,2)) from materiais where mat_pk=1"), "23.5");
    EXPECT_EQ(
        Valor("select list(cast(ilp_custo as numeric(9,2)),' ') from (select * from itemlp order by ilp_id)"),
        "5.00 3.50");
    EXPECT_EQ(
        Contagem("select count(*) from itemlp a join fluxo_novo b on b.flu_id=a.flu_id where a.lop_id=100"),
        2)
        << "cada linha ligada ao seu movimento";
    EXPECT_EQ(Fluxos(100), "2:-4 3:-2 1:2");
}

TEST_F(ConfirmacaoLotes, QuantidadeFracionariaSaiArredondadaEAuditoriaNaoAcusa) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 3});
    InsereItemLote(1, 100, "C1", 0.5, 0, 2);
    Saldo(2, 10);
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(SaldoDe(2), "8");
    EXPECT_EQ(Valor("select cast(mat_prcom as numeric(12,2)) from materiais where mat_pk=1"), "2.5")
        << "custo por 0,5 unidade";
}

// The same component on two lines moves twice; the ledger sums it, and so does the audit: clean, and
// nothing adjusted.
TEST_F(ConfirmacaoLotes, MesmoComponenteEmDuasLinhasAuditaSemDiferenca) {
    InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    InsereItemLote(2, 100, "C1", 1, 0, 2);
    Saldo(2, 10);
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(Fluxos(100), "2:-4 2:-2 1:2");
    EXPECT_EQ(Coluna(100, "lop_auditoria"), "S");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::SemDiferenca);
    EXPECT_EQ(SaldoDe(2), "4");
    EXPECT_EQ(SaldoDe(1), "2");
}

TEST_F(ConfirmacaoLotes, DesmonteDevolveComponentesSemCusto) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", -2});
    InsereItemLote(1, 100, "C1", 3);
    Saldo(1, 5);
    Roteiro().RespondeSN(true, "saída dos produtos acabados");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(SaldoDe(1), "3");
    EXPECT_EQ(SaldoDe(2), "6");
    EXPECT_EQ(Valor("select cast(mat_prcom as numeric(12,2)) from materiais where mat_pk=2"), "5");
    EXPECT_EQ(Valor("select coalesce(ilp_custo,-1) from itemlp where ilp_id=1"), "-1");
}

TEST_F(ConfirmacaoLotes, RecusasNadaGravam) {
    // Without lines.
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem(
        "Os componentes desse lote de produção não foram definidos.\rLote não confirmado.");
    Confirma(100);
    // Short of stock: every missing component listed.
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    InsereItemLote(2, 100, "C2", 1, 0, 2);
    Saldo(2, 1);
    Saldo(3, 2);
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem(QStringLiteral(" o(s) seguinte(s) ítem(ns):\r   C1 - PLACA, falta(m) 3,00"));
    Confirma(100);
    // The notes prompt cancelled.
    Executa("update materiais_saldo set ms_saldo=10");
    cancelaObs = true;
    Roteiro().RespondeSN(true, PerguntaNormal);
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao"), "E");
    EXPECT_EQ(Fluxos(100), "");
    // Already confirmed.
    Executa("update lotep set lop_situacao='C' where lop_id=100");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Confirma(100);
    EXPECT_EQ(Fluxos(100), "");
}

TEST_F(ConfirmacaoLotes, SeriesIncompletasPedemAutorizacao) {
    ExecutaTeste("delete from autorizacao_operacao");
    // A product without serials with a serial-controlled component.
    Executa("update materiais set mat_ns='N' where mat_pk=1");
    Executa("update materiais set mat_ns='C' where mat_pk=2");
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    Saldo(2, 10);
    Roteiro().EsperaMensagem("O produto resultado desse lote não é controlado por números de série.");
    Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
    AutorizaAdministrador(false);
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao"), "E");
    // The authorization is recorded only with the confirmation it let through.
    const auto registros = [] {
        return ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Confirmar lote de "
                          "produção sem números de série' and auo_motivo='Lote 100'")
            .toInt();
    };
    EXPECT_EQ(registros(), 0);
    for (const bool confirma : {false, true}) {
        Roteiro().EsperaMensagem("O produto resultado desse lote não é controlado por números de série.");
        Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
        AutorizaAdministrador();
        Roteiro().RespondeSN(confirma, "Tem certeza que deseja confirmar este lote de produção?");
        if (confirma) Roteiro().EsperaMensagem("Nenhuma diferença encontrada.");
        Confirma(100);
        EXPECT_FALSE(Roteiro().Pendentes()) << confirma;
        EXPECT_EQ(Coluna(100, "lop_situacao"), confirma ? "C" : "E");
        EXPECT_EQ(registros(), confirma ? 1 : 0);
    }
}

// The confirmation without serials records its authorization with the confirmation's own write: the
// separation the screen makes first is no part of it, so notes cancelled after it, or a stock movement
// failing, leave no record and the lot open.
TEST_F(ConfirmacaoLotes, SemSeriesRegistraAutorizacaoSoComAConfirmacao) {
    Executa("update materiais set mat_ns='N' where mat_pk=1");
    Executa("update materiais set mat_ns='C' where mat_pk=2");
    const QString operacao = NomeOperacao(OperacaoGuardada::ConfirmarLoteSemSeries);
    enum class Fim { SenhaErrada, ObservacoesCanceladas, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::ObservacoesCanceladas, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        for (const char* tabela : {"materiais_saldo", "fluxo_novo", "itemlp", "lotep"})
            Executa(QStringLiteral("delete from ") + QLatin1String(tabela));
        // Neither reserved nor separated: the screen separates the lot before the notes.
        InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
        InsereItemLote(1, 100, "C1", 2);
        Saldo(2, 10);
        cancelaObs = fim == Fim::ObservacoesCanceladas;
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            Roteiro().EsperaMensagem("O produto resultado desse lote não é controlado por números de série.");
            Roteiro().EsperaMensagem("Os Números de Série não foram definidos corretamente.");
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim != Fim::SenhaErrada) Roteiro().RespondeSN(true, PerguntaNormal);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("FLUXO_NOVO"), 1, QStringLiteral("insert"));
                Roteiro().EsperaMensagem();
                Roteiro().EsperaMensagem("Lote não confirmado.");
            }
            if (fim == Fim::Feita) Roteiro().EsperaMensagem("Nenhuma diferença encontrada.");
            Confirma(100);
            EXPECT_EQ(administrador.operacoes, QStringList{operacao});
        }
        cancelaObs = false;
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        // Separated or not, the lot stays open until its confirmation.
        EXPECT_EQ(Coluna(100, "lop_situacao") == "C", feita);
        EXPECT_EQ(Fluxos(100), feita ? "2:-4 1:2" : "");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='" + operacao +
                             "' and auo_motivo='Lote 100'")
                      .toInt(),
                  feita ? 1 : 0);
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
    }
}

TEST_F(ConfirmacaoLotes, SerieDeProdutoComComponentesAmarrados) {
    Executa("update materiais set mat_ns='P' where mat_pk=1");
    Executa("update materiais set mat_ns='C' where mat_pk=2");
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    EXPECT_FALSE(ConfereNumerosSerieLote(100)) << "sem séries";
    for (int s : {501, 502})
        Executa(QStringLiteral(
                    "insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(%1,1,'L',100,'0E')")
                    .arg(s));
    const auto amarra = [](int nsc, int nsp) {
        Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_e,nsc_s,ln_id_s,ns_situacao) "
                               "values(%1,2,'N','L',%2,'E')")
                    .arg(nsc)
                    .arg(nsp));
    };
    amarra(601, 501);
    amarra(602, 501);
    amarra(603, 502);
    EXPECT_FALSE(ConfereNumerosSerieLote(100)) << "a segunda série tem só um componente";
    amarra(604, 502);
    EXPECT_TRUE(ConfereNumerosSerieLote(100));
    amarra(605, 502);
    EXPECT_FALSE(ConfereNumerosSerieLote(100)) << "componente a mais";

    // The per-serial rule on its own.
    EXPECT_TRUE(ConfereComponentesSerie({}, {}, {}));
    EXPECT_FALSE(ConfereComponentesSerie({7}, {1}, {}));
    EXPECT_FALSE(ConfereComponentesSerie({7}, {1}, {8}));
    EXPECT_TRUE(ConfereComponentesSerie({7, 8}, {2, 1}, {7, 8, 7}));
}

TEST_F(ConfirmacaoLotes, SaidaRecusadaNoMeioDesfazOsMovimentos) {
    // Another workstation takes C2 between the check and the exit: simulated by a second line of C1,
    // whose exit finds the balance gone after the first.
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    InsereItemLote(2, 100, "C1", 3, 0, 6);
    Saldo(2, 5);
    Executa("update lotep set lop_situacao='C' where lop_id=100");
    Roteiro().EsperaMensagem("não tem saldo suficiente");
    Moeda custo;
    {
        TransacaoBanco t;
        EXPECT_FALSE(MovimentaConfirmacaoLote(t, 100, custo));
    }
    EXPECT_EQ(SaldoDe(2), "5") << "a primeira saída foi devolvida";
    EXPECT_EQ(SaldoDe(1), "0");
    EXPECT_EQ(Valor("select coalesce(sum(flu_quant),0) from fluxo_novo where flu_doc=100"), "0");
    EXPECT_EQ(
        Contagem("select count(*) from itemlp where lop_id=100 and (flu_id is not null or ilp_custo is not "
                 "null)"),
        0);
}

TEST_F(ConfirmacaoLotes, DuasEstacoesConfirmandoSoUmaMoveOEstoque) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    Saldo(2, 10);
    SegundaEstacao b;
    // A has the lot on screen and answers the question while B confirms it from start to end.
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().Durante([&b] { b.Faz([] { Confirma(100); }); });
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao"), "C");
    EXPECT_EQ(SaldoDe(2), "6");
    EXPECT_EQ(SaldoDe(1), "2");
    EXPECT_EQ(Fluxos(100), "2:-4 1:2");
}

// The lot's quantity raised on another workstation after this one checked its serials and stock and the
// user confirmed 2 units: nothing is confirmed, nothing moves.
TEST_F(ConfirmacaoLotes, QuantidadeMudadaEmOutraEstacaoNaoConfirmaDuasEstacoes) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    Saldo(2, 10);
    SegundaEstacao b;
    b.AntesDaEscrita([] { Bdfb->ExecSQL(QStringLiteral("update lotep set lop_quant=3 where lop_id=100")); });
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("O lote foi alterado em outra estação.");
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao||'/'||cast(lop_quant as integer)"), "E/3");
    EXPECT_EQ(SaldoDe(2), "10");
    EXPECT_EQ(Fluxos(100), "");
}

// The lot's service cost set on another workstation after this one listed the lot: the product enters at
// the stored 10.00 + 2 x 5.00, not at the listed cost without service.
TEST_F(ConfirmacaoLotes, CustoDoServicoDefinidoEmOutraEstacaoEntraNoProduto) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    Saldo(2, 10);
    SegundaEstacao b;
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().Durante([&b] {
        b.Faz([] {
            TfrmProducao1 f;
            ASSERT_TRUE(f.LocalizaLote(100));
            f.Item(QStringLiteral("Definir custo do serviço unitário"))->trigger();
        });
    });
    RespondeValor(10);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao||'/'||cast(lop_custo_serv_unit as numeric(9,2))"), "C/10.00");
    EXPECT_EQ(Valor("select cast(mat_prcom as numeric(12,2)) from materiais where mat_pk=1"), "20");
}

// The other workstation gives the lot to another party through its "Posse" menu while this one confirms
// it as the company's own: told, nothing confirmed, no own stock moved. Before the confirmation writes
// (the lot already separated), or while its question is up (the separation still to be done).
TEST_F(ConfirmacaoLotes, PosseDefinidaEmOutraEstacaoNaoConfirmaComoProprio) {
    const auto posseVirtual = [] {
        TfrmProducao1 f;
        ASSERT_TRUE(f.LocalizaLote(100));
        f.Item(QStringLiteral("Prestação de Serviço de Industrialização Virtual"))->trigger();
    };
    for (const bool separado : {true, false}) {
        SCOPED_TRACE(separado ? "antes da gravação" : "durante a pergunta");
        for (const char* t : {"materiais_saldo", "fluxo_novo", "itemlp", "lotep"})
            Executa(QStringLiteral("delete from ") + QLatin1String(t));
        InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
        InsereItemLote(1, 100, "C1", 2, separado ? 0 : 4, separado ? 4 : 0);
        Saldo(2, 10);
        SegundaEstacao b;
        Roteiro().RespondeSN(true, PerguntaNormal);
        if (separado)
            b.AntesDaEscrita(posseVirtual);
        else
            Roteiro().Durante([&b, posseVirtual] { b.Faz(posseVirtual); });
        Roteiro().EsperaMensagem("A posse deste lote foi alterada em outra estação.\rLote não confirmado.");
        Confirma(100);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(100, "lop_situacao||'/'||coalesce(lop_posse,'-')"), "E/V");
        EXPECT_EQ(SaldoDe(2), "10");
        EXPECT_EQ(Fluxos(100), "");
    }
}

TEST_F(ConfirmacaoLotes, FalhaNoMeioDaConfirmacaoDeixaTudoComoEstava) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2, "lop_obs='ANTES'"});
    InsereItemLote(1, 100, "C1", 2, 0, 4);
    InsereItemLote(2, 100, "C2", 1, 0, 2);
    Saldo(2, 10);
    Saldo(3, 10);
    {
        // The product's ledger row, after both components left.
        FalhaNaLinha falha(QStringLiteral("fluxo_novo"), 3, QStringLiteral("insert"));
        Roteiro().RespondeSN(true, PerguntaNormal);
        Roteiro().EsperaMensagem("FLUXO_NOVO");
        Roteiro().EsperaMensagem("Os movimentos de estoque do lote foram desfeitos.\rLote não confirmado.");
        Confirma(100);
    }
    EXPECT_EQ(Coluna(100, "lop_situacao||'/'||lop_obs"), "E/ANTES");
    EXPECT_EQ(SaldoDe(2), "10");
    EXPECT_EQ(SaldoDe(3), "10");
    EXPECT_EQ(SaldoDe(1), "0");
    EXPECT_EQ(Fluxos(100), "");
    EXPECT_EQ(
        Contagem("select count(*) from itemlp where lop_id=100 and (flu_id is not null or ilp_custo is not "
                 "null)"),
        0);
}

TEST_F(ConfirmacaoLotes, AjusteDaAuditoriaRecusadoNadaMoveNemSeDizFeito) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2);
    InsereItemLote(2, 100, "C2", 1);
    // Nothing was moved; C1 could leave, C2 can't.
    Saldo(2, 10);
    Roteiro().EsperaMensagem("O ítem C2 não tem saldo suficiente");
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::AjusteRecusado);
    EXPECT_EQ(SaldoDe(2), "10");
    EXPECT_EQ(SaldoDe(1), "0");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo"), 0);
}

TEST_F(ConfirmacaoLotes, SeriesDoLoteFicamEmEstoque) {
    // Product series without serial-controlled components: one serial per unit is enough.
    Executa("update materiais set mat_ns='P' where mat_pk=1");
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 1, 0, 2);
    Saldo(2, 10);
    for (int s : {501, 502})
        Executa(QStringLiteral(
                    "insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(%1,1,'L',100,'0')")
                    .arg(s));
    Roteiro().RespondeSN(true, PerguntaNormal);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    Confirma(100);
    EXPECT_EQ(Coluna(100, "lop_situacao"), "C");
    EXPECT_EQ(Valor("select list(trim(ns_situacao),' ') from ns_prod"), "E E");
}

TEST_F(ConfirmacaoLotes, AuditoriaAjustaECompensa) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2);
    Saldo(2, 10);
    Executa("update materiais set mat_prcom=20 where mat_pk=1");
    // Only the component left: the product is missing.
    Fluxo("3,100,2,-4");
    Roteiro().EsperaMensagem("Ajuste feito. Execute a auditoria do lote novamente.");
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::Ajustada);
    EXPECT_EQ(Coluna(100, "lop_auditoria"), "<null>");
    EXPECT_EQ(SaldoDe(1), "2");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::SemDiferenca);
    EXPECT_EQ(Coluna(100, "lop_auditoria"), "S");

    // Cancelled: the reversals net every material to zero.
    InsereLote({200, "C", "2024-05-20 09:00:00", "PROD1", 1, "lop_data_c='2024-05-21'"});
    InsereItemLote(2, 200, "C1", 1);
    for (const char* m : {"3,200,2,-1", "3,200,1,1", "4,200,2,1", "4,200,1,-1"})
        Fluxo(m);
    Roteiro().EsperaMensagem("2. Nenhuma diferença encontrada.");
    EXPECT_EQ(AuditaEstoqueLote(200), ResultadoAuditoria::Compensada);
    // Not auditable: silent.
    EXPECT_EQ(AuditaEstoqueLote(999), ResultadoAuditoria::NaoAuditavel);
}

TEST_F(ConfirmacaoLotes, AuditoriasDeDuasEstacoesAjustamUmaVez) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 2);
    Saldo(2, 10);
    Executa("update materiais set mat_prcom=20 where mat_pk=1");
    Fluxo("3,100,2,-4");
    // The other workstation audits and adjusts after this one read the ledger.
    SegundaEstacao b;
    b.AntesDaEscrita([] { AuditaEstoqueLote(100); });
    Roteiro().EsperaMensagem("Ajuste feito. Execute a auditoria do lote novamente.");
    Roteiro().EsperaMensagem("O lote 100 foi auditado ou movimentado em outra estação");
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::AjusteRecusado);
    EXPECT_EQ(SaldoDe(1), "2");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo where mat_pk=1"), 1);
}

// Another workstation moves the lot's stock after this audit read the ledger and found nothing to adjust:
// the lot is not marked audited on a ledger it no longer has, and the user is told.
TEST_F(ConfirmacaoLotes, AuditoriaSemDiferencaMovimentadaEmOutraEstacaoNaoMarca) {
    const struct {
        const char* caso;
        const char* cancelamento; // lop_data_c, empty for none
        std::vector<const char*> fluxo;
    } casos[] = {
        {"sem diferença", "", {"3,100,2,-4", "3,100,1,2"}},
        {"compensada", "2024-05-21", {"3,100,2,-4", "3,100,1,2", "4,100,2,4", "4,100,1,-2"}},
    };
    SegundaEstacao b;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa("delete from fluxo_novo");
        Executa("delete from itemlp");
        Executa("delete from lotep");
        InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2,
                    *c.cancelamento ? QStringLiteral("lop_data_c='%1'").arg(c.cancelamento) : QString()});
        InsereItemLote(1, 100, "C1", 2);
        for (const char* m : c.fluxo)
            Fluxo(m);
        b.AntesDaEscrita([] { Fluxo("5,100,2,-1"); });
        Roteiro().EsperaMensagem("O lote 100 foi auditado ou movimentado em outra estação");
        EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::Mudou);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(100, "lop_auditoria"), "<null>");
        TransacaoBanco::AntesDaProxima({});
    }
}

} // namespace
