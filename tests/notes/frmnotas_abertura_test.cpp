// The note screen's opening of rows in the item editor, the deletion of quotes and the note lock.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QAction>
#include <QComboBox>
#include <QSqlRecord>

namespace {

const QString Bloqueio =
    QStringLiteral("Esse registro está bloqueado pelo computador \"OUTRA\" e, no momento, "
                   "não pode ser acessado.");
const QString Confirmada = QStringLiteral("Esta é uma nota confirmada e não pode ser apagada.");
const QString Pergunta = QStringLiteral("Tem certeza que deseja apagar o orçamento selecionado?");

// What the item editor was opened with, seen through the form opener.
struct Abertura {
    bool aberto = false;
    bool alteracao = false;
    int nota = 0;
    QString titulo;
    QString maquinaAoAbrir; // NOT_MAQUINA while the editor is open
};

class AberturaNotas : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        for (const char* tabela : {"parcelanota", "itemns_serv"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id between 7000 and 7999")
                             .arg(QLatin1String(tabela)));
        ExecutaTeste("delete from ns_prod where nsp_id between 7000 and 7999");
        RegistraFormulario("TfrmNotaS_Itens", [] { return std::make_unique<TfrmNotaS_Itens>(); });
        anterior_ = InstalaInterceptadorFormularios([this](QDialog& d, const QString& nome) {
            auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
            if (nome != "TfrmNotaS_Itens" || !e) return -1;
            aberta_.aberto = true;
            aberta_.alteracao = e->ModoAlteracao();
            aberta_.nota = e->Get_NotId();
            aberta_.titulo = e->windowTitle();
            aberta_.maquinaAoAbrir = TextoChar(
                QStringLiteral("select not_maquina from notas where not_id=%1").arg(e->Get_NotId()));
            return 0;
        });
    }
    void TearDown() override {
        InstalaInterceptadorFormularios(anterior_);
        // Serial numbers hold the test product the next set-up deletes.
        ExecutaTeste("delete from ns_prod where nsp_id between 7000 and 7999");
        EXPECT_FALSE(Roteiro().Pendentes());
        TelaNotas::TearDown();
    }

    static QString Minha() { return MaquinaBloqueio(NomeComputador()); }
    static QString Maquina(int id) {
        return TextoChar(
            QStringLiteral("select coalesce(not_maquina,'') from notas where not_id=%1").arg(id));
    }
    static int Conta(const QString& consulta) { return ValorTeste(consulta).toInt(); }
    // The screen standing on the row, in the list of its kind.
    static void Seleciona(TfrmNotaS& f, int id) {
        const bool nota =
            TextoChar(QStringLiteral("select not_situacao from notas where not_id=%1").arg(id)) == "N";
        f.cbo->setCurrentIndex(int(nota ? TipoListaNotas::Notas : TipoListaNotas::Orcamentos));
        f.cboChange(nullptr);
        ASSERT_TRUE(Bdfb->Posiciona_Registro(*f.grd, "NOT_ID", QString::number(id), u'D'));
    }
    // A quote with an item, an instalment and a service item.
    static void OrcamentoCompleto(int id, int ct, const QString& atribuicoes = {}) {
        Escreve({id, "O", std::nullopt, "2024-05-20 09:00:00", QStringLiteral("not_ct=%1").arg(ct)});
        if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
        Item(id, {.mat = "TNAB1"});
        ExecutaTeste(
            QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values(%1,%1,15,100)")
                .arg(id));
        ExecutaTeste(QStringLiteral("insert into itemns_serv(its_id,not_id,its_servico,its_quant,its_prven)"
                                    "values(%1,%1,'MONTAGEM',1,10)")
                         .arg(id));
    }
    static QList<int> Restantes(int de, int ate) {
        QList<int> r;
        for (int id = de; id <= ate; ++id)
            if (Conta(QStringLiteral("select count(*) from notas where not_id=%1").arg(id)) > 0) r << id;
        return r;
    }

    Abertura aberta_;

private:
    InterceptadorFormularios anterior_;
};

// Opening for change and for consultation by the row's state and its lock.
TEST_F(AberturaNotas, AberturaPeloEstadoEBloqueio) {
    struct Caso {
        const char* nome;
        QString situacao;
        QString maquina; // "*": this computer
        QString dh;
        bool consulta;
        bool abre;
        bool alteracao;
        QString maquinaDepois;
    };
    const QString minha = "*";
    const Caso casos[] = {
        {"livre, alterar", "O", "", "2024-05-20 09:00:00", false, true, true, minha},
        {"livre, consultar", "O", "", "2024-05-20 09:00:00", true, true, false, ""},
        {"deste computador, alterar", "O", minha, "2024-05-19 09:00:00", false, true, true, minha},
        {"outro, recente, alterar", "O", "OUTRA", "2024-05-18 10:00:00", false, false, false, "OUTRA"},
        {"outro, recente, consultar", "O", "OUTRA", "2024-05-19 09:00:00", true, false, false, "OUTRA"},
        {"outro, antigo, alterar", "O", "OUTRA", "2024-05-18 09:00:00", false, true, true, minha},
        {"outro, antigo, consultar", "O", "OUTRA", "2024-05-10 09:00:00", true, true, false, "OUTRA"},
        {"nota de outro, alterar", "N", "OUTRA", "2024-05-20 09:00:00", false, true, false, "OUTRA"},
        {"nota, consultar", "N", "", "2024-05-20 09:00:00", true, true, false, ""},
    };
    int id = 7200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        const QString maquina = c.maquina == minha ? Minha() : c.maquina;
        Escreve({id, c.situacao, c.situacao == "N" ? std::optional<int>(3) : std::nullopt, c.dh,
                 QStringLiteral("not_maquina='%1'").arg(maquina)});
        TfrmNotaS f;
        Seleciona(f, id);
        aberta_ = {};
        if (!c.abre) Roteiro().EsperaMensagem(Bloqueio);
        (c.consulta ? f.ConsultaSelecionado : f.mnuA)->trigger();
        EXPECT_EQ(aberta_.aberto, c.abre);
        if (c.abre) {
            EXPECT_EQ(aberta_.nota, id);
            EXPECT_EQ(aberta_.alteracao, c.alteracao);
            EXPECT_EQ(aberta_.titulo, f.windowTitle());
            // The change locks the row before the editor shows.
            EXPECT_EQ(aberta_.maquinaAoAbrir, c.alteracao ? Minha().trimmed() : maquina.trimmed());
        }
        // A lock taken for change is released once the editor closes; the others stay as they were.
        if (!(c.abre && c.alteracao))
            EXPECT_EQ(Maquina(id), c.maquinaDepois == minha ? Minha().trimmed() : c.maquinaDepois);
        if (c.abre && c.alteracao) {
            EXPECT_EQ(Maquina(id), "");
            // Back on the quotes list, on the row.
            EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Orcamentos));
            EXPECT_EQ(f.NotaSelecionada(), id);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

TEST_F(AberturaNotas, DuploCliqueAlteraOrcamentoEConsultaNota) {
    Escreve({7220, "O"});
    Escreve({7221, "N", 3});
    TfrmNotaS f;
    Seleciona(f, 7220);
    f.grdDblClick();
    EXPECT_TRUE(aberta_.alteracao);
    EXPECT_EQ(aberta_.nota, 7220);
    aberta_ = {};
    Seleciona(f, 7221);
    f.grdDblClick();
    EXPECT_TRUE(aberta_.aberto);
    EXPECT_FALSE(aberta_.alteracao);
    EXPECT_EQ(aberta_.nota, 7221);
}

// A quote another workstation confirmed after the list was read is only consulted.
TEST_F(AberturaNotas, OrcamentoConfirmadoPorOutraEstacaoAbreEmConsulta) {
    Escreve({7225, "O"});
    TfrmNotaS f;
    Seleciona(f, 7225);
    AlteraNota(7225, "not_situacao='N',not_status_xml=1");
    f.mnuA->trigger();
    EXPECT_TRUE(aberta_.aberto);
    EXPECT_FALSE(aberta_.alteracao);
    EXPECT_EQ(Maquina(7225), "");
}

// Change and deletion need the right of the row's direction; consultation does not.
TEST_F(AberturaNotas, DireitoPelaDirecaoDaOperacao) {
    Escreve({7230, "O", std::nullopt, "2024-05-20 09:00:00", "not_ct=101,not_es='E'"});
    Escreve({7231, "O", std::nullopt, "2024-05-20 09:00:00", "not_ct=203"});
    Direitos[0] = u'N';
    Direitos[28] = u'N';
    TfrmNotaS f;
    Seleciona(f, 7230);
    f.mnuA->trigger();
    EXPECT_TRUE(aberta_.alteracao);
    aberta_ = {};
    Seleciona(f, 7231);
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.mnuA->trigger();
    EXPECT_FALSE(aberta_.aberto);
    EXPECT_EQ(Maquina(7231), "");
    f.ConsultaSelecionado->trigger();
    EXPECT_TRUE(aberta_.aberto);
    EXPECT_FALSE(aberta_.alteracao);

    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(f.ApagaOrcamento(7231, true)); // refused also when silent
    Roteiro().RespondeSN(true, Pergunta);
    EXPECT_TRUE(f.ApagaOrcamento(7230, false));
    EXPECT_EQ(Restantes(7230, 7231), QList<int>{7231});
}

// Deleting one quote by its state and lock.
TEST_F(AberturaNotas, ApagarOrcamentoPeloEstadoEBloqueio) {
    struct Caso {
        const char* nome;
        QString situacao;
        QString maquina;
        QString dh;
        bool responde; // the question is asked and answered yes
        QString mensagem;
        bool apaga;
    };
    const Caso casos[] = {
        {"livre", "O", "", "2024-05-20 09:00:00", true, "", true},
        {"deste computador", "O", "*", "2024-05-20 09:00:00", true, "", true},
        {"outro, recente", "O", "OUTRA", "2024-05-20 09:00:00", true, Bloqueio, false},
        {"outro, antigo", "O", "OUTRA", "2024-04-01 09:00:00", true, Bloqueio, false},
        {"nota", "N", "", "2024-05-20 09:00:00", false, Confirmada, false},
    };
    int id = 7240;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        OrcamentoCompleto(id, 203,
                          QStringLiteral("not_situacao='%1',not_dh='%2',not_maquina='%3'")
                              .arg(c.situacao, c.dh, c.maquina == "*" ? Minha() : c.maquina));
        if (c.situacao == "N") AlteraNota(id, "not_status_xml=3");
        TfrmNotaS f;
        Seleciona(f, id);
        if (c.responde) Roteiro().RespondeSN(true, Pergunta);
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        f.Item("Apagar Orçamento Selecionado")->trigger();
        const QString nota = QString::number(id);
        const int restam = Conta("select count(*) from notas where not_id=" + nota) +
                           Conta("select count(*) from itemns where not_id=" + nota) +
                           Conta("select count(*) from parcelanota where not_id=" + nota) +
                           Conta("select count(*) from itemns_serv where not_id=" + nota);
        EXPECT_EQ(restam, c.apaga ? 0 : 4);
        EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Orcamentos));
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

TEST_F(AberturaNotas, RespostaNaoNaoApaga) {
    OrcamentoCompleto(7250, 203);
    TfrmNotaS f;
    Seleciona(f, 7250);
    Roteiro().RespondeSN(false, Pergunta);
    f.mnuEClick();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().front()), "Não");
    EXPECT_EQ(Restantes(7250, 7250), QList<int>{7250});
    EXPECT_EQ(f.Linhas(), 1);
}

// The four deletes go together: a refused one leaves the quote whole, and the list is rebuilt.
TEST_F(AberturaNotas, ExclusaoRecusadaNaoDeixaCabecalhoSemItens) {
    OrcamentoCompleto(7255, 203);
    ExecutaTeste("create exception ERRO_PARCELA_ABERTURA 'parcela presa'");
    ExecutaTeste("create trigger PRENDE_PARCELA_ABERTURA for parcelanota before delete as begin "
                 "if (old.not_id = 7255) then exception ERRO_PARCELA_ABERTURA; end");
    {
        TfrmNotaS f;
        Seleciona(f, 7255);
        Roteiro().RespondeSN(true, Pergunta);
        Roteiro().EsperaMensagem();
        f.Item("Apagar Orçamento Selecionado")->trigger();
        EXPECT_EQ(f.Linhas(), 1);
    }
    ExecutaTeste("drop trigger PRENDE_PARCELA_ABERTURA");
    ExecutaTeste("drop exception ERRO_PARCELA_ABERTURA");
    EXPECT_EQ(Conta("select count(*) from notas where not_id=7255"), 1);
    EXPECT_EQ(Conta("select count(*) from itemns where not_id=7255"), 1);
    EXPECT_EQ(Conta("select count(*) from itemns_serv where not_id=7255"), 1);
    EXPECT_EQ(Conta("select count(*) from parcelanota where not_id=7255"), 1);
}

// "Apagar todos os Orçamentos" keeps notes and rows locked by others, telling each lock once.
TEST_F(AberturaNotas, ApagarTodosDeixaNotasEBloqueados) {
    ExecutaTeste("delete from autorizacao_operacao");
    OrcamentoCompleto(7261, 203);
    OrcamentoCompleto(7262, 203, "not_maquina='OUTRA'");
    OrcamentoCompleto(7263, 101, QStringLiteral("not_es='E',not_maquina='%1'").arg(Minha()));
    OrcamentoCompleto(7264, 203);
    Escreve({7265, "N", 3});
    TfrmNotaS f;
    ASSERT_EQ(f.Linhas(), 4);
    // Confirmed by another workstation after the list was read.
    AlteraNota(7264, "not_situacao='N',not_status_xml=1");
    {
        AutorizacaoAutomatica operador(true);
        Roteiro().EsperaMensagem(Bloqueio);
        f.Item("Apagar todos os Orçamentos")->trigger();
        EXPECT_EQ(operador.operacoes.size(), 1);
    }
    EXPECT_EQ(Restantes(7261, 7265), (QList<int>{7262, 7264, 7265}));
    EXPECT_EQ(Conta("select count(*) from itemns where not_id in (7261,7263)"), 0);
    EXPECT_EQ(Conta("select count(*) from parcelanota where not_id in (7261,7263)"), 0);
    EXPECT_EQ(TelaNotas::Ids(f), QList<int>{7262});
    // Recorded once, with the first quote removed.
    EXPECT_EQ(Conta("select count(*) from autorizacao_operacao where auo_operacao='Excluir todos os "
                    "orçamentos listados'"),
              1);
}

TEST_F(AberturaNotas, ApagarTodosComSenhaErradaNaoApaga) {
    ExecutaTeste("delete from autorizacao_operacao");
    OrcamentoCompleto(7268, 203);
    TfrmNotaS f;
    {
        AutorizacaoAutomatica operador(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f.mnuETodosClick();
    }
    EXPECT_EQ(Restantes(7268, 7268), QList<int>{7268});
    EXPECT_EQ(Conta("select count(*) from autorizacao_operacao where auo_operacao='Excluir todos os "
                    "orçamentos listados'"),
              0);
}

// Removing every listed quote records its authorization with a quote removed, in that removal's
// transaction: taking the quote's lock is no part of it, so a list of quotes all locked by another
// workstation, or a removal failing in the database, leave no record and the quote in place.
TEST_F(AberturaNotas, ApagarTodosRegistraAutorizacaoSoComOrcamentoApagado) {
    const QString operacao = NomeOperacao(OperacaoGuardada::ExcluirTodosOrcamentos);
    enum class Fim { SenhaErrada, Bloqueado, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Bloqueado, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        for (const char* tabela : {"itemns", "itemns_serv", "parcelanota", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id=7269").arg(QLatin1String(tabela)));
        OrcamentoCompleto(7269, 203,
                          fim == Fim::Bloqueado ? QStringLiteral("not_maquina='OUTRA'") : QString());
        TfrmNotaS f;
        ASSERT_EQ(f.Linhas(), 1);
        {
            AutorizacaoAutomatica operador(fim != Fim::SenhaErrada);
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Bloqueado) Roteiro().EsperaMensagem(Bloqueio);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("ITEMNS"), 1, QStringLiteral("delete"));
                Roteiro().EsperaMensagem();
            }
            f.Item("Apagar todos os Orçamentos")->trigger();
            EXPECT_EQ(operador.operacoes, QStringList{operacao});
        }
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Restantes(7269, 7269), feita ? QList<int>{} : QList<int>{7269});
        EXPECT_EQ(Conta("select count(*) from itemns where not_id=7269"), feita ? 0 : 1);
        EXPECT_EQ(Conta("select count(*) from autorizacao_operacao where auo_operacao='" + operacao + "'"),
                  feita ? 1 : 0);
        EXPECT_EQ(Conta("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
    }
}

// The serial numbers a sale quote had taken go back to stock; other operations leave them.
TEST_F(AberturaNotas, NumerosDeSerieVoltamAoEstoquePelaOperacao) {
    struct Caso {
        int ct;
        QString situacao;
        QString nota;
    };
    const std::pair<int, Caso> casos[] = {{7271, {217, "E", ""}}, {7272, {119, "EN", "7272"}}};
    for (const auto& [id, c] : casos) {
        SCOPED_TRACE(c.ct);
        OrcamentoCompleto(id, c.ct, c.ct < 200 ? "not_es='E'" : "");
        ExecutaTeste(QStringLiteral(
                         "insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao,nsp_s,not_id_s)"
                         "values(%1,(select mat_pk from materiais where mat_id='TNAB1'),'L',10,'EN','N',%1)")
                         .arg(id));
        TfrmNotaS f;
        EXPECT_TRUE(f.ApagaOrcamento(id, true));
        EXPECT_EQ(TextoChar(QStringLiteral("select ns_situacao from ns_prod where nsp_id=%1").arg(id)),
                  c.situacao);
        EXPECT_EQ(
            TextoChar(QStringLiteral(
                          "select coalesce(cast(not_id_s as varchar(12)),'') from ns_prod where nsp_id=%1")
                          .arg(id)),
            c.nota);
    }
}

// The serials go back in the delete's own transaction: when giving them back fails, the quote stays whole
// with its serials, and the user is told.
TEST_F(AberturaNotas, NumerosDeSerieDevolvidosComAExclusaoOuNada) {
    OrcamentoCompleto(7273, 217);
    ExecutaTeste("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao,nsp_s,not_id_s)"
                 "values(7273,(select mat_pk from materiais where mat_id='TNAB1'),'L',10,'EN','N',7273)");
    {
        FalhaNaLinha falha(QStringLiteral("ns_prod"), 1, QStringLiteral("update"));
        Roteiro().EsperaMensagem();
        TfrmNotaS f;
        EXPECT_THROW(f.ApagaOrcamento(7273, true), AbortaSilencioso);
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Conta("select count(*) from notas where not_id=7273"), 1);
    EXPECT_EQ(Conta("select count(*) from itemns where not_id=7273"), 1);
    EXPECT_EQ(TextoChar("select ns_situacao from ns_prod where nsp_id=7273"), "EN");
    EXPECT_EQ(Conta("select count(*) from ns_prod where nsp_id=7273 and not_id_s=7273"), 1);
    EXPECT_EQ(TextoChar("select not_maquina from notas where not_id=7273"), "");
}

// Only this workstation's own lock is given back; another's stays.
TEST_F(AberturaNotas, DesbloqueiaNotaLimpaSoOBloqueioDestaEstacao) {
    Escreve({7280, "O", std::nullopt, "2024-05-20 09:00:00", "not_maquina='OUTRA'"});
    Escreve(
        {7281, "O", std::nullopt, "2024-05-20 09:00:00", QStringLiteral("not_maquina='%1'").arg(Minha())});
    TfrmNotaS f;
    f.DesbloqueiaNota(7280);
    f.DesbloqueiaNota(7281);
    EXPECT_EQ(Maquina(7280), "OUTRA");
    EXPECT_EQ(Maquina(7281), "");
}

// A wired menu item runs its routine on the current row.
TEST_F(AberturaNotas, ItemDoMenuChamaSuaRotina) {
    Escreve({7290, "O"});
    Item(7290, {});
    ExecutaTeste("update itemns set itn_reservado='S' where not_id=7290");
    TfrmNotaS f;
    Seleciona(f, 7290);
    Roteiro().RespondeSN(true, "Deseja remover a reserva desse orçamento?");
    Roteiro().EsperaMensagem("Reserva removida.");
    f.Item("Remover reserva do orçamento selecionado")->trigger();
    EXPECT_EQ(Conta("select count(*) from itemns where not_id=7290 and itn_reservado is not null"), 0);
}

// An editor that could not be opened leaves no lock behind, and the list comes back on the row.
TEST_F(AberturaNotas, EditorQueNaoAbreNaoDeixaBloqueio) {
    Escreve({7285, "O", std::nullopt, "2024-05-20 09:00:00", ""});
    TfrmNotaS f;
    Seleciona(f, 7285);
    const auto anterior = InstalaInterceptadorFormularios([](QDialog&, const QString&) { return -1; });
    f.mnuA->trigger();
    InstalaInterceptadorFormularios(anterior);
    EXPECT_EQ(Maquina(7285), "");
    EXPECT_EQ(f.NotaSelecionada(), 7285);
}

} // namespace
