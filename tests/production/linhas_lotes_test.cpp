// A lot's lines changed by hand: the swap and the removals refused on separated lines and confirmed
// lots, the return of a confirmed lot's line, the requisition import (all or nothing); and the
// confirmed-lot listings.
#include "core/varglobal.h"
#include "production/frmproducao1.h"
#include "production/lotes_apoio.h"
#include "production/lotes_linhas.h"
#include "production/lotes_listagens.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

class LinhasLotes : public TesteLotes {
protected:
    LinhasLotes() : TesteLotes(QStringLiteral("LINHAS"), SemDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereUsuario(9002, QStringLiteral("OUTRO"));
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        InsereMaterial(4, "C3", "OUTRA PLACA");
        Executa("update materiais set mat_ncm='8471.30.12' where mat_pk in(2,4)");
        Executa("update materiais set mat_ncm='8500.00.00' where mat_pk=3");
        Executa("update materiais set mat_prcom=5");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 2, "usu_id=9002"});
        InsereItemLote(90001, 100, "C1", 1.5, 3, 0);
        InsereItemLote(90002, 100, "C2", 1, 2, 1);
    }
    void LimpaTabelas() override {
        Executa("delete from materiais_saldo");
        Executa("delete from fluxo_novo");
    }
    static QString Linhas(int lote) {
        return Valor(
            QStringLiteral("select list(trim(mat_id)||'='||cast(ilp_quant as numeric(9,1))) from (select * "
                           "from itemlp where lop_id=%1 order by mat_id)")
                .arg(lote));
    }
};

// The swap's check before a material is chosen sees a separated fraction: 0,4 passed as 0 and the swap was
// refused only after the choice.
TEST_F(LinhasLotes, TrocaAvisaSeparacaoFracionadaAntesDaEscolha) {
    EXPECT_FALSE(SeparacaoImpedeTroca(90001));
    Executa("update itemlp set ilp_quant_s=0.4 where ilp_id=90001");
    Roteiro().EsperaMensagem("A separação desse ítem deve ser removida antes da troca.");
    EXPECT_TRUE(SeparacaoImpedeTroca(90001));
    Roteiro().EsperaMensagem("A separação desse ítem deve ser removida antes da troca.");
    EXPECT_TRUE(SeparacaoImpedeTroca(90002));
}

TEST_F(LinhasLotes, TrocaERemocoesRecusamSeparadoEConfirmado) {
    Roteiro().EsperaMensagem("A separação desse ítem deve ser removida antes da troca.");
    EXPECT_FALSE(TrocaMaterialLinha(100, 90002, "C3"));
    EXPECT_TRUE(TrocaMaterialLinha(100, 90001, "C3"));
    EXPECT_EQ(
        Valor("select trim(mat_id)||'/'||cast(ilp_quant as numeric(9,1))||'/'||cast(ilp_quant_r as integer) "
              "from itemlp where ilp_id=90001"),
        "C3/1.5/0")
        << "a quantidade fica, a reserva sai";
    // A lot without situation (older data) is open, as the screens show it: not refused as confirmed.
    Executa("update lotep set lop_situacao=null where lop_id=100");
    EXPECT_TRUE(TrocaMaterialLinha(100, 90001, "C1"));
    EXPECT_TRUE(TrocaMaterialLinha(100, 90001, "C3"));
    // A material already on a line of the lot (its own included) is refused.
    for (const char* material : {"C2", "C3"}) {
        Roteiro().EsperaMensagem(
            "O ítem selecionado já é componente desse lote e não pode ser selecionado para uma troca.");
        EXPECT_FALSE(TrocaMaterialLinha(100, 90001, material)) << material;
    }

    Executa("update lotep set lop_situacao='C' where lop_id=100");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    EXPECT_FALSE(TrocaMaterialLinha(100, 90001, "C1"));
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    EXPECT_FALSE(RemoveLinhaLote(100, 90001));
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    EXPECT_FALSE(RemoveTodasLinhasLote(100));
    EXPECT_EQ(Contagem("select count(*) from itemlp where lop_id=100"), 2);

    // The confirmed lot's line goes back to stock whole: 1.5 x 2 = 3 units.
    EXPECT_TRUE(RemoveLinhaLoteConfirmado(100, 90001));
    EXPECT_EQ(SaldoDe(1, 4), "3");
    EXPECT_EQ(Contagem("select count(*) from itemlp where lop_id=100"), 1);
    EXPECT_FALSE(RemoveLinhaLoteConfirmado(100, 90001)) << "nada volta duas vezes";
    EXPECT_EQ(SaldoDe(1, 4), "3");
}

// The lot cancelled or unconfirmed on another workstation after this one saw it confirmed: that already
// returned the line's component, so taking the line back returns nothing a second time.
TEST_F(LinhasLotes, LinhaDeLoteCanceladoOuDesconfirmadoNaoVoltaDeNovo) {
    const struct {
        const char* caso;
        const char* lote;
    } casos[] = {
        {"cancelado", "lop_situacao='C',lop_data_c='2024-05-21',lop_posse=null"},
        {"desconfirmado", "lop_situacao='E',lop_data_c=null,lop_posse=null"},
        {"em posse de terceiro", "lop_situacao='C',lop_data_c=null,lop_posse='C'"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa(QStringLiteral("update lotep set %1 where lop_id=100").arg(QLatin1String(c.lote)));
        Roteiro().EsperaMensagem(MsgLoteNaoMaisConfirmado);
        EXPECT_FALSE(RemoveLinhaLoteConfirmado(100, 90001));
        EXPECT_EQ(Linhas(100), "C1=1.5,C2=1.0");
        EXPECT_EQ(Contagem("select count(*) from fluxo_novo where flu_doc=100"), 0);
    }
}

TEST_F(LinhasLotes, TrocaPorComponenteInseridoEmOutraEstacaoRecusada) {
    // The material was not on the lot when the user picked it; another workstation adds it meanwhile.
    SegundaEstacao b;
    b.AntesDaEscrita([] { InsereItemLote(90009, 100, "C3", 1); });
    Roteiro().EsperaMensagem("O ítem selecionado já é componente desse lote");
    EXPECT_FALSE(TrocaMaterialLinha(100, 90001, "C3"));
    EXPECT_EQ(Linhas(100), "C1=1.5,C2=1.0,C3=1.0");
}

TEST_F(LinhasLotes, RemoverUltimaLinhaDeixaLotePendente) {
    Executa("delete from itemlp where ilp_id=90002");
    Executa("update itemlp set ilp_quant_r=3 where ilp_id=90001");
    EXPECT_TRUE(RemoveLinhaLote(100, 90001));
    EXPECT_EQ(Valor("select lop_situacao from lotep where lop_id=100"), "E");

    // On the screen, a lot of another user asks first, "Não" in focus.
    InsereItemLote(90003, 100, "C1", 1);
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().RespondeSN(false, "Deseja mesmo alterar o lote de outro usuário?");
    f.Romovertodosostensdolote1Click();
    EXPECT_EQ(Roteiro().FocoDaPergunta("outro usuário"), "Não");
    Roteiro().RespondeSN(true, "Deseja mesmo alterar o lote de outro usuário?");
    Roteiro().RespondeSN(true, "Tem certeza que deseja remover todos os ítens?");
    f.Romovertodosostensdolote1Click();
    EXPECT_EQ(Roteiro().FocoDaPergunta("remover todos"), "Não");
    EXPECT_EQ(Contagem("select count(*) from itemlp where lop_id=100"), 0);
}

// A line removed from a confirmed lot on the screen records its authorization in the removal's own
// transaction: a wrong password, the lot no longer confirmed when the removal claims it, or the stock's
// return failing leave no record, the line in place and no stock back.
TEST_F(LinhasLotes, RemoverItemDeLoteConfirmadoRegistraAutorizacaoSoComARemocao) {
    const QString cnpjAntes = std::exchange(CNPJEmpresa, QStringLiteral("11222333000181"));
    InterruptorTeste interruptor(InterruptorRemoveItemLoteConfirmado, CNPJEmpresa);
    const QString operacao = NomeOperacao(OperacaoGuardada::RemoverItemDeLoteConfirmado);
    enum class Fim { SenhaErrada, DesconfirmadoEmOutraEstacao, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::DesconfirmadoEmOutraEstacao, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        for (const char* tabela :
             {"autorizacao_operacao", "fluxo_novo", "materiais_saldo", "itemlp", "lotep"})
            Executa(QStringLiteral("delete from ") + QLatin1String(tabela));
        InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2, "usu_id=9001"});
        InsereItemLote(90001, 100, "C1", 1.5);
        TfrmProducao1 f;
        f.DefineVisao(VisaoLotes::Confirmados);
        ASSERT_TRUE(f.LocalizaLote(100));
        SegundaEstacao b;
        if (fim == Fim::DesconfirmadoEmOutraEstacao)
            b.AntesDaEscrita([] { Bdfb->ExecSQL("update lotep set lop_situacao='E' where lop_id=100"); });
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            Roteiro().RespondeSN(true, "Tem certeza que deseja remover");
            Roteiro().EsperaMensagem("Este lote já foi confirmado.");
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::DesconfirmadoEmOutraEstacao) Roteiro().EsperaMensagem(MsgLoteNaoMaisConfirmado);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("FLUXO_NOVO"), 1, QStringLiteral("insert"));
                Roteiro().EsperaMensagem();
            }
            f.Removertemselecionado1Click();
            EXPECT_EQ(administrador.operacoes, QStringList{operacao});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Linhas(100), feita ? "" : "C1=1.5");
        EXPECT_EQ(SaldoDe(1, 2), feita ? "3" : "0");
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao where auo_operacao='" + operacao +
                           "' and auo_motivo='Lote 100'"),
                  feita ? 1 : 0);
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
    }
    CNPJEmpresa = cnpjAntes;
}

TEST_F(LinhasLotes, RequisicaoSubstituiLinhasEPrecoDeUmaVez) {
    const QStringList texto = {
        "Cod. Descrição Quant Preço",
        "C1 PLACA MAE 2 R$1.234,50",
        "C2 GABINETE 1 5",
        "XX9 NAO EXISTE 1 3,00",
        "curta linha",
        "Nº Série",
        "NS-5001",
        "NS-5002",
    };
    QStringList series;
    Roteiro().EsperaMensagem("Material \"XX9 NAO EXISTE 1 3,00\" não existe.");
    int quantidade = 0;
    EXPECT_TRUE(ImportaRequisicaoLote(100, texto, series, &quantidade));
    EXPECT_EQ(quantidade, 2) << "a tela pede com ela os números de série dos dois produtos";
    EXPECT_EQ(series, QStringList({"R", "5002", "5001"}));
    EXPECT_EQ(Linhas(100), "C1=2.0,C2=1.0");
    EXPECT_EQ(Valor("select cast(lop_prven as numeric(12,2)) from lotep where lop_id=100"), "2477")
        << "2 x 1234,50 + 5 + 3 (o inexistente também soma)";

    // One serial too many: the lot keeps its lines.
    QStringList demais = texto;
    demais << "NS-5003";
    Roteiro().EsperaMensagem(
        "A quantidade de produtos do lote é diferente da quantidade de números de série");
    EXPECT_FALSE(ImportaRequisicaoLote(100, demais, series));
    EXPECT_EQ(Linhas(100), "C1=2.0,C2=1.0");

    // A bad quantity and a bad price are each named for what they are.
    for (const auto& [linha, mensagem] :
         {std::pair{"C2 GABINETE um 5", "Quantidade inválida para \"C2 GABINETE um 5\".\rum\r"},
          std::pair{"C2 GABINETE 1 R$cinco", "Preço inválido para \"C2 GABINETE 1 R$cinco\".\rR$cinco\r"}}) {
        QStringList ruim = texto;
        ruim[2] = QString::fromUtf8(linha);
        Roteiro().EsperaMensagem(QString::fromUtf8(mensagem));
        EXPECT_FALSE(ImportaRequisicaoLote(100, ruim, series));
        EXPECT_EQ(Linhas(100), "C1=2.0,C2=1.0");
    }

    // Not a requisition: nothing at all.
    EXPECT_FALSE(ImportaRequisicaoLote(100, {"Codigo", "C1 A 1 1", "C2 B 1 1", "C3 C 1 1"}, series));
    EXPECT_FALSE(ImportaRequisicaoLote(100, {"Cod.", "C1 A 1 1", "C2 B 1 1"}, series));
    EXPECT_EQ(Linhas(100), "C1=2.0,C2=1.0");

    Executa("update lotep set lop_situacao='C' where lop_id=100");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    EXPECT_FALSE(ImportaRequisicaoLote(100, texto, series));
}

TEST_F(LinhasLotes, ListagensDeLotesConfirmados) {
    InserePessoa(8001, "ANA TESTE");
    InsereLote({200, "C", "2024-05-20 09:00:00", "PROD1", 3, "lop_doc=55,p_id=8001"});
    InsereItemLote(90010, 200, "C1", 1);
    InsereLote({300, "C", "2024-05-21 09:00:00", "PROD1", 4, "lop_doc=56"});
    InsereItemLote(90011, 300, "C2", 1);
    InsereLote({400, "C", "2024-05-21 09:00:00", "PROD1", 5, "lop_data_c='2024-05-22'"});
    InsereLote({500, "C", "2024-06-21 09:00:00", "PROD1", 6});

    const QStringList todos = LinhasLotesConfirmados(QDate(2024, 5, 20), QDate(2024, 5, 21), 0);
    const QString esperada =
        QStringLiteral("   200 20/05/24 ") + QStringLiteral("PROD1-PRODUTO MONTADO").leftJustified(43) +
        QStringLiteral("      3     55  ") + QStringLiteral("8001-ANA TESTE").leftJustified(30) + u' ';
    EXPECT_TRUE(todos.contains(esperada)) << todos.join(u'\n').toStdString();
    EXPECT_TRUE(todos.join(u'\n').contains(QStringLiteral("   300 21/05/24")));
    EXPECT_FALSE(todos.join(u'\n').contains(QStringLiteral("   400 "))) << "cancelado";
    EXPECT_FALSE(todos.join(u'\n').contains(QStringLiteral("   500 "))) << "fora do período";
    EXPECT_TRUE(todos.contains(QStringLiteral("Listagem de Lotes Confirmados: 20/05/2024 a 21/05/2024")));
    const QString doc = LinhasLotesConfirmados(QDate(2024, 5, 20), QDate(2024, 5, 21), 56).join(u'\n');
    EXPECT_TRUE(doc.contains(QStringLiteral("   300 ")));
    EXPECT_FALSE(doc.contains(QStringLiteral("   200 ")));

    // Without NCM 8471.30.12, typed with or without points.
    for (const char* ncm : {"8471.30.12", "84713012"}) {
        const QString sem =
            LinhasLotesSemNCM(QDate(2024, 5, 20), QDate(2024, 5, 21), QString::fromUtf8(ncm), QString())
                .join(u'\n');
        EXPECT_TRUE(sem.contains(
            QStringLiteral("Listagem de Lotes sem o NCM \"8471.30.12\" - 20/05/2024 a 21/05/2024")));
        EXPECT_TRUE(sem.contains(QStringLiteral("       300 21/05/24")));
        EXPECT_FALSE(sem.contains(QStringLiteral("       200 ")));
    }
    // An equivalent code excludes its lots too.
    const QString equivalentes = LinhasLotesSemNCM(QDate(2024, 5, 20), QDate(2024, 5, 21),
                                                   QStringLiteral("84713012"), QStringLiteral(" C2 "))
                                     .join(u'\n');
    EXPECT_FALSE(equivalentes.contains(QStringLiteral("       300 ")));
}

} // namespace
