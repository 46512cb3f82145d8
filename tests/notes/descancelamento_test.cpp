// Un-cancelling a note that never went to the authority while another live note holds its access key:
// refused in words that name the key, never the engine's, and nothing of the note, its stock or its
// accounts changes; also when the other note comes from another workstation meanwhile.
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/estoque_nota.h"
#include "notes/frmnotas.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>

#include <functional>
#include <optional>

namespace {

const QString Chave = QStringLiteral("29240511222333000181550010000079401000079401");
const QString Pergunta = QStringLiteral("DESCANCELAR");

class Descancelamento : public BancoEstoqueNota {
protected:
    void SetUp() override {
        BancoEstoqueNota::SetUp();
        financeiroAntes_ = UsaFinanceiro;
        UsaFinanceiro = u'N';
        Roteiro().Limpa();
    }
    void TearDown() override {
        UsaFinanceiro = financeiroAntes_;
        EXPECT_FALSE(Roteiro().Pendentes()) << "respostas de diálogo não usadas";
        BancoEstoqueNota::TearDown();
    }

    // A sale of 2 × ENDESC, cancelled (its stock already back: 10 in place 1), its key kept.
    static void Cancelada(int id) {
        Nota(id, QStringLiteral("not_situacao='N',not_num=%1,not_dh=current_timestamp,est_id=1,not_vp=100,"
                                "not_vtotal=100,not_chave_nfe='%2',not_dh_c=current_timestamp")
                     .arg(id)
                     .arg(Chave));
        Item(id, {.quant = 2, .prven = 50, .mat = QStringLiteral("ENDESC")});
        DefineSaldo(1, QStringLiteral("ENDESC"), 10);
    }
    // Another note with the same key, live: entered by hand after the first was cancelled.
    static QString OutraViva(int id) {
        return QStringLiteral("insert into notas(not_id,not_dh,not_uf,not_es,not_tipo,not_ct,fis_cfop,"
                              "not_modelo,not_serie,not_lan_emi,not_situacao,not_num,not_chave_nfe)values(%1,"
                              "current_timestamp,'BA','E','C',101,1102,'55',1,'L','N',%1,'%2')")
            .arg(id)
            .arg(Chave);
    }
    // The screen standing on the cancelled note; the refusal after the question, answered yes.
    static void Descancela(TfrmNotaS& f, int id, const std::function<void()>& durante = {}) {
        f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(id));
        AutorizacaoAutomatica operador(true);
        Roteiro().RespondeSN(true, Pergunta);
        if (durante) Roteiro().Durante(durante);
        Roteiro().EsperaMensagem(QStringLiteral("chave de acesso ") + Chave);
        f.DescancelarNotaFiscal(id);
    }
    // What the user saw: words, never the engine's text nor a statement.
    static void SemTextoDoMotor() {
        for (const QString& m : Roteiro().Mensagens())
            for (const char* motor : {"QSqlError", "duplicate", "UN_NOTAS_CHAVE_NFE", "SQL", "UPDATE"})
                EXPECT_FALSE(m.contains(QLatin1String(motor), Qt::CaseInsensitive)) << m.toStdString();
    }
    // The note as it was: cancelled, its stock still back, no account.
    void AindaCancelada(int id) {
        EXPECT_FALSE(Nulo(QStringLiteral("select not_dh_c from notas where not_id=%1").arg(id)));
        EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda(10));
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from conta_pr where not_id=%1").arg(id)), 0);
    }

private:
    QChar financeiroAntes_;
};

TEST_F(Descancelamento, ChaveDeOutraNotaVivaRecusadaEmPalavras) {
    ExecutaTeste("delete from autorizacao_operacao");
    const QString registros = QStringLiteral(
        "select count(*) from autorizacao_operacao where auo_operacao='Descancelar nota fiscal' and "
        "auo_motivo containing '7940'");
    Cancelada(7940);
    ExecutaTeste(OutraViva(7941));
    TfrmNotaS f;
    Descancela(f, 7940);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    SemTextoDoMotor();
    AindaCancelada(7940);
    // Refused after its authorization: no record of an un-cancellation that never happened.
    EXPECT_EQ(Numero(registros), 0);
    // The refusal names the note that holds the key.
    EXPECT_TRUE(Roteiro().Mensagens().join(' ').contains(QStringLiteral("7941")))
        << Roteiro().Mensagens().join(" | ").toStdString();

    // Without the other note the same screen un-cancels it, and the stock goes out again.
    ExecutaTeste("delete from notas where not_id=7941");
    AutorizacaoAutomatica operador(true);
    Roteiro().RespondeSN(true, Pergunta);
    f.DescancelarNotaFiscal(7940);
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7940"));
    EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda(8));
    EXPECT_EQ(Numero(registros), 1);
}

// The un-cancellation records its authorization only with its own write: a wrong password, the question
// answered no or a write that fails leave no record and the note cancelled; done, one record.
TEST_F(Descancelamento, DescancelarNotaRegistraAutorizacaoSoComAEscrita) {
    const QString nome = NomeOperacao(OperacaoGuardada::DescancelarNota);
    enum class Fim { SenhaErrada, Recusada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Recusada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        for (const char* tabela : {"itemns", "notas_dest", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id=7946").arg(QLatin1String(tabela)));
        Cancelada(7946);
        TfrmNotaS f;
        f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(7946));
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                Roteiro().RespondeSN(fim != Fim::Recusada, Pergunta);
                if (fim == Fim::Falhou) {
                    falha.emplace(QStringLiteral("NOTAS"), 1, QStringLiteral("update"));
                    Roteiro().EsperaMensagem();
                }
            }
            f.DescancelarNotaFiscal(7946);
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        const bool feita = fim == Fim::Feita;
        if (feita) {
            EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7946"));
            EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda(8));
        } else {
            AindaCancelada(7946);
        }
        EXPECT_EQ(Numero("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
        EXPECT_EQ(
            Numero(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' and "
                                  "auo_motivo containing '7946'")
                       .arg(nome)),
            feita ? 1 : 0);
    }
}

// The other workstation makes the live note with the key while this one's question is up; or after this
// one's operation began, where only the database's refusal can tell (it stays the last word).
TEST_F(Descancelamento, DuasEstacoesChaveTomadaEnquantoPergunta) {
    Cancelada(7942);
    SegundaEstacao b;
    TfrmNotaS f;
    Descancela(f, 7942, [&b] { b.Faz([] { Bdfb->ExecSQL(OutraViva(7943)); }); });
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(Roteiro().Mensagens().join(' ').contains(QStringLiteral("7943")));
    SemTextoDoMotor();
    AindaCancelada(7942);

    ExecutaTeste("delete from notas where not_id=7943");
    Roteiro().Limpa();
    {
        // The snapshot of an operation already open does not show the other workstation's note.
        TransacaoBanco aberta;
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where not_id=7942"));
        b.Faz([] { Bdfb->ExecSQL(OutraViva(7944)); });
        Descancela(f, 7942);
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    SemTextoDoMotor();
    AindaCancelada(7942);
}

// The serials come back with the note: a manufacturer serial its cancellation brought back in leaves with
// it again. One that moved since, or serials of products and components (the cancellation keeps no trace of
// them), keep the note cancelled, said in words. The un-cancelling used to put the stock out and leave the
// serials in stock.
TEST_F(Descancelamento, SeriesVoltamComANotaOuElaFicaCancelada) {
    struct Caso {
        const char* nome;
        const char* preparo;  // after the note, its serial FABD1 and its history
        const char* recusa;   // null: un-cancelled
        const char* situacao; // FABD1 afterwards
    };
    const Caso casos[] = {
        {"fabricante de volta ao estoque", "", nullptr, "S"},
        {"fabricante vendido com outra nota depois",
         "update ns_fab set ns_situacao='S' where ns_id='FABD1';insert into ns_fab_mov(ns_pk,ns_es,ns_tip,"
         "ns_doc,ns_dh) values(7950,'S','1',7999,'2024-05-22')",
         "O número de série FABD1 liberado no cancelamento já foi movimentado depois", "S"},
        {"produto com série", "update materiais set mat_ns='P' where mat_id='ENDESC'",
         "os números de série do ítem ENDESC foram liberados no cancelamento", "E"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from ns_fab_mov");
        ExecutaTeste("delete from ns_fab");
        ExecutaTeste("delete from itemns where not_id=7945");
        ExecutaTeste("delete from notas where not_id=7945");
        Cancelada(7945);
        ExecutaTeste("update materiais set mat_ns='F' where mat_id='ENDESC'");
        ExecutaTeste(
            "insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_defeito) select 7950,mat_pk,'FABD1','E',"
            "'N' from materiais where mat_id='ENDESC'");
        ExecutaTeste("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(7950,'S','1',7945,"
                     "'2024-05-20')");
        ExecutaTeste("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(7950,'E','2',7945,"
                     "'2024-05-21')");
        for (const QString& sql : QString::fromUtf8(c.preparo).split(u';', Qt::SkipEmptyParts))
            ExecutaTeste(sql);
        TfrmNotaS f;
        f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(7945));
        AutorizacaoAutomatica operador(true);
        Roteiro().RespondeSN(true, Pergunta);
        if (c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        f.DescancelarNotaFiscal(7945);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(ValorTeste("select trim(ns_situacao) from ns_fab where ns_id='FABD1'").toString(),
                  QLatin1String(c.situacao));
        if (c.recusa) {
            AindaCancelada(7945);
        } else {
            EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7945"));
            EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda(8));
            EXPECT_EQ(ValorTeste("select list(ns_es||ns_tip,' ') from (select ns_es,ns_tip from ns_fab_mov "
                                 "order by ns_dh)")
                          .toString(),
                      "S1 E2 S1");
        }
    }
    ExecutaTeste("delete from ns_fab_mov");
    ExecutaTeste("delete from ns_fab");
}

// The stock goes out again only where the cancellation brought it back, and all of it or the note stays
// cancelled: a sale cancelled while in transit never moved its goods (its transit movement moves them
// later), and an exit the stock refuses (a linked note, whose balance is not checked before) keeps the
// note cancelled. The un-cancelling used to move the goods of the note in transit, which its transit
// movement then moved a second time, and to un-cancel the linked note with its goods still in stock.
TEST_F(Descancelamento, EstoqueSaiDeNovoSoOndeOCancelamentoDevolveu) {
    struct Caso {
        const char* nome;
        const char* preparo; // the cancelled sale of 2 × ENDESC, balance 10 in place 1
        double saldoAntes;   // set before the un-cancelling
        bool descancela;     // the note is live afterwards
        double saldoDepois;  // place 1 after the un-cancelling
        double razao;        // the note's ledger afterwards
        bool recusada;       // the stock's refusal shown, then that the note stays cancelled
    };
    const Caso casos[] = {
        {"venda comum", "", 10, true, 8, -2, false},
        {"venda em trânsito", "update notas set not_posicao='T' where not_id=7946", 10, true, 10, 0, false},
        {"venda vinculada sem saldo", "update notas set not_vinculada='S' where not_id=7946", 1, false, 1, 0,
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from fluxo_novo where flu_doc=7946");
        ExecutaTeste("delete from itemns where not_id=7946");
        ExecutaTeste("delete from notas where not_id=7946");
        Cancelada(7946);
        ExecutaTeste("update notas set not_chave_nfe=null where not_id=7946");
        if (*c.preparo) ExecutaTeste(c.preparo);
        DefineSaldo(1, QStringLiteral("ENDESC"), c.saldoAntes);
        TfrmNotaS f;
        f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(7946));
        AutorizacaoAutomatica operador(true);
        Roteiro().RespondeSN(true, Pergunta);
        if (c.recusada) {
            Roteiro().EsperaMensagem(QStringLiteral("não tem saldo suficiente"));
            Roteiro().EsperaMensagem(QStringLiteral("A nota continua cancelada"));
        }
        f.DescancelarNotaFiscal(7946);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Nulo("select not_dh_c from notas where not_id=7946"), c.descancela);
        EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda::DeDouble(c.saldoDepois));
        EXPECT_EQ(Razao(7946, QStringLiteral("ENDESC")), c.razao);
    }
    // The sale in transit, live again, moves its goods once, by its transit movement.
    ExecutaTeste("delete from fluxo_novo where flu_doc=7946");
    ExecutaTeste("delete from itemns where not_id=7946");
    ExecutaTeste("delete from notas where not_id=7946");
    Cancelada(7946);
    ExecutaTeste("update notas set not_chave_nfe=null,not_posicao='T' where not_id=7946");
    TfrmNotaS f;
    f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7946));
    AutorizacaoAutomatica operador(true);
    Roteiro().RespondeSN(true, Pergunta);
    f.DescancelarNotaFiscal(7946);
    ASSERT_TRUE(Nulo("select not_dh_c from notas where not_id=7946"));
    EXPECT_TRUE(NotaS::MovimentaNotaTransito(7946));
    EXPECT_EQ(Saldo(1, QStringLiteral("ENDESC")), Moeda(8));
    EXPECT_EQ(Razao(7946, QStringLiteral("ENDESC")), -2.0);
    Roteiro().Limpa();
}

} // namespace
