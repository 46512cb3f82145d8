// Internal transfers: who may make and confirm them, the availability of the normal stock, closing,
// confirming with its movements, deleting, loading items, the listings and the hourly reminder.
#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/rotina_em_curso.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/movimenta_estoque.h"
#include "stock/transferencias.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <utility>

#include <initializer_list>
#include <memory>

namespace TI = TransferenciaInterna;

namespace {

const QString SemEstoque = QStringLiteral("Não existe estoque disponível para");
const QString SemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");

QString Valor(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

double Saldo(int est, int pk) {
    return ValorTeste(
               QStringLiteral("select coalesce(sum(ms_saldo),0) from materiais_saldo where est_id=%1 and "
                              "mat_pk=%2")
                   .arg(est)
                   .arg(pk))
        .toDouble();
}

class Transferencias : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        Executa("delete from usuario where usu_id between 701 and 709");
        for (const auto& [est, nome] :
             std::initializer_list<std::pair<int, const char*>>{{1, "NORMAL"},
                                                                {2, "NAO CONFORME"},
                                                                {3, "ASSISTENCIA"},
                                                                {4, "SUCATA"},
                                                                {5, "ESTOQUE X"},
                                                                {6, "ESTOQUE Y"},
                                                                {7, "ESTOQUE Z"},
                                                                {9, "EMPRESTIMO"},
                                                                {999, "ATIVO FIXO"}})
            InsereEstoque(est, QString::fromUtf8(nome));
        InsereMaterial(1, "P1", "PARAFUSO");
        InsereMaterial(2, "P2", "PORCA");
        // Movements are valued at the average cost, which must not be 0.
        Executa("update materiais set mat_prcom=1.5");
        for (int u : {701, 702, 703})
            Executa(QStringLiteral("insert into usuario(usu_id,usu_login,usu_tipo,usu_dh_atualiza) values(%1,"
                                   "'USU%1',0,'2024-01-01')")
                        .arg(u));
        MsgSemEstoque = SemEstoque;
        MsgSemAcesso = SemAcesso;
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
        MsgSemEstoque = semEstoqueAntes_;
        MsgSemAcesso = semAcessoAntes_;
        PedeFimAplicacao = pedeFimAntes_;
    }

    // Signs in user `id` (701 to 703) with only the rights given.
    static void Usuario(int id, std::initializer_list<int> direitos) {
        IdUsuario = id;
        Direitos.fill(u'N');
        for (int d : direitos)
            Direitos[static_cast<std::size_t>(d)] = u'S';
    }
    static void Item(int ti, const QString& mat, double quant) {
        Executa(QStringLiteral("insert into ti_lote_item(iti_id,ti_id,mat_id,iti_quant) values((select "
                               "coalesce(max(iti_id),0)+1 from ti_lote_item),%1,'%2',%3)")
                    .arg(ti)
                    .arg(mat)
                    .arg(quant));
    }
    static void Situacao(int ti, const QString& s) {
        Executa(QStringLiteral("update ti_lote set ti_situacao='%1' where ti_id=%2").arg(s).arg(ti));
    }
    static QString Itens(int ti) {
        return Valor(
            QStringLiteral("select list(mat_id||':'||cast(iti_quant as integer),' ') from (select * from "
                           "ti_lote_item where ti_id=%1 order by mat_id)")
                .arg(ti));
    }
    static void RespondeQuantidade(double q) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = q;
        Roteiro().Responde(TipoDialogo::PedeValor, r);
    }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
    int usuarioAntes_ = IdUsuario;
    QString semEstoqueAntes_ = MsgSemEstoque;
    QString semAcessoAntes_ = MsgSemAcesso;
    std::function<void()> pedeFimAntes_ = PedeFimAplicacao;
};

TEST_F(Transferencias, CriacaoFicaDoLadoOndeOUsuarioTemDireito) {
    const struct {
        std::initializer_list<int> direitos;
        int origem, destino;
        const char* usu_o;
        const char* usu_d;
        const char* mensagem; // a refusal, nothing created
    } casos[] = {
        {{60}, 1, 0, "701", "-", nullptr},
        {{59}, 1, 0, "-", "701", nullptr},
        {{59, 60}, 1, 0, "701", "-", nullptr},
        {{0}, 4, 5, "701", "-", nullptr}, // administrator
        {{61}, 1, 0, nullptr, nullptr, "Você não tem acesso a nenhum dos estoques escolhidos."},
        {{59}, -1, 0, nullptr, nullptr, "Defina o estoque de Origem da Transferência Interna."},
        {{59}, 0, -1, nullptr, nullptr, "Defina o estoque de Destino da Transferência Interna."},
        {{59}, 0, 0, nullptr, nullptr, "Os estoques de Origem e Destino não podem ser o mesmo."},
    };
    for (const auto& c : casos) {
        Executa("delete from ti_lote");
        Usuario(701, c.direitos);
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        const int ti = TI::CriaTI(c.origem, c.destino, QStringLiteral(" peças 'urgentes' "));
        if (c.mensagem) {
            EXPECT_EQ(ti, 0) << c.mensagem;
            EXPECT_EQ(Valor("select count(*) from ti_lote"), "0");
            continue;
        }
        // The key comes from the table's generator: the one row written.
        ASSERT_EQ(QString::number(ti), Valor("select ti_id from ti_lote"));
        EXPECT_EQ(Valor("select coalesce(cast(usu_id_o as varchar(9)),'-') from ti_lote"), c.usu_o);
        EXPECT_EQ(Valor("select coalesce(cast(usu_id_d as varchar(9)),'-') from ti_lote"), c.usu_d);
        EXPECT_EQ(Valor("select ti_situacao||ti_origem||ti_destino from ti_lote"),
                  QStringLiteral("0%1%2").arg(c.origem).arg(c.destino));
        EXPECT_EQ(Valor("select ti_obs from ti_lote"), QStringLiteral("PEÇAS URGENTES"));
        EXPECT_EQ(ValorTeste("select ti_dh from ti_lote").toDateTime().time(), QTime(0, 0));
    }
}

TEST_F(Transferencias, OutroLadoConfirmaEMoveOsEstoques) {
    InsereSaldo(2, 1, 5);
    Usuario(701, {60});
    const int ti = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "DEVOLVE");
    Item(ti, "P1", 3);
    Roteiro().RespondeSN(true, QStringLiteral("fechar essa TI"));
    ASSERT_TRUE(TI::FechaTI(ti));
    EXPECT_EQ(Valor("select ti_situacao from ti_lote"), "A");

    // The creator's side is not enough: the destination needs its own right.
    Roteiro().EsperaMensagem(QStringLiteral("Você não tem acesso ao estoque de destino."));
    EXPECT_FALSE(TI::ConfirmaTI(ti));

    Usuario(702, {59});
    Roteiro().RespondeSN(true, QStringLiteral("confirmar essa TI"));
    ASSERT_TRUE(TI::ConfirmaTI(ti));
    EXPECT_EQ(Saldo(2, 1), 2);
    EXPECT_EQ(Saldo(1, 1), 3);
    EXPECT_EQ(Valor("select ti_situacao||usu_id_o||'/'||usu_id_d from ti_lote"), "C701/702");
    EXPECT_EQ(Valor("select list(est_id||':'||cast(flu_quant as integer)||':'||flu_tipo||':'||flu_doc) from "
                    "(select * from fluxo_novo order by flu_id)"),
              QStringLiteral("2:-3:11:%1,1:3:11:%1").arg(ti));
}

TEST_F(Transferencias, SaidaRecusadaNaConfirmacaoNadaMove) {
    // The second item's balance leaves through another workstation after the check.
    InsereSaldo(2, 1, 5);
    InsereSaldo(2, 2, 2);
    Usuario(701, {60});
    const int ti = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "DEVOLVE");
    Item(ti, "P1", 3);
    Item(ti, "P2", 2);
    Situacao(ti, "A");
    Usuario(702, {59});
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        TdmoB::Movimenta_Estoque(2, "P2", Moeda(-1), Moeda(), false, TdmoB::FluxoTransferenciaInterna, 999,
                                 -1, -1, QString());
    });
    Roteiro().RespondeSN(true, QStringLiteral("confirmar essa TI"));
    Roteiro().EsperaMensagem(QStringLiteral("O ítem P2 não tem saldo suficiente no estoque 2"));
    EXPECT_FALSE(TI::ConfirmaTI(ti));
    EXPECT_EQ(Saldo(2, 1), 5);
    EXPECT_EQ(Saldo(1, 1), 0);
    EXPECT_EQ(Saldo(2, 2), 1);
    EXPECT_EQ(Saldo(1, 2), 0);
    EXPECT_EQ(Valor("select ti_situacao from ti_lote"), "A");
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from fluxo_novo where flu_doc=%1").arg(ti)), "0");
}

TEST_F(Transferencias, FeitaNoDestinoPedeDireitoDaOrigem) {
    InsereSaldo(2, 1, 5);
    Usuario(701, {59});
    const int ti = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "");
    Item(ti, "P1", 1);
    Situacao(ti, "A");
    Roteiro().EsperaMensagem(QStringLiteral("Você não tem acesso ao estoque de origem."));
    EXPECT_FALSE(TI::ConfirmaTI(ti));
    Usuario(702, {60});
    Roteiro().RespondeSN(true);
    ASSERT_TRUE(TI::ConfirmaTI(ti));
    EXPECT_EQ(Valor("select usu_id_o||'/'||usu_id_d from ti_lote"), "702/701");
}

TEST_F(Transferencias, IndefinidoMoveSoUmLadoEPedeDireito23) {
    InsereSaldo(1, 1, 10);
    const struct {
        int origem, destino;
        double normal; // place 1 after the confirmation
    } casos[] = {{TI::LocalNormal, TI::LocalIndefinido, 6}, {TI::LocalIndefinido, TI::LocalNormal, 10}};
    for (const auto& c : casos) {
        Usuario(701, {59, 67});
        const int ti = TI::CriaTI(c.origem, c.destino, "");
        Item(ti, "P1", 4);
        Situacao(ti, "A");
        Roteiro().RespondeSN(true);
        Roteiro().EsperaMensagem(SemAcesso);
        EXPECT_FALSE(TI::ConfirmaTI(ti));
        Usuario(702, {59, 67, 23});
        Roteiro().RespondeSN(true);
        ASSERT_TRUE(TI::ConfirmaTI(ti));
        EXPECT_EQ(Saldo(1, 1), c.normal);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from fluxo_novo where flu_doc=%1").arg(ti)), "1");
    }
}

TEST_F(Transferencias, EmpComoOrigemPodeFicarNegativo) {
    InsereSaldo(2, 1, 1);
    Usuario(701, {0});
    const int ti = TI::CriaTI(TI::LocalEmp, TI::LocalNaoConforme, "");
    Item(ti, "P1", 4);
    Roteiro().RespondeSN(true);
    ASSERT_TRUE(TI::FechaTI(ti)); // no balance check out of EMP
    Roteiro().RespondeSN(true);
    ASSERT_TRUE(TI::ConfirmaTI(ti));
    EXPECT_EQ(Saldo(9, 1), -4);
    EXPECT_EQ(Saldo(2, 1), 5);
}

TEST_F(Transferencias, FechamentoConfereOSaldoDaOrigem) {
    InsereSaldo(1, 1, 5);
    InsereSaldo(2, 2, 1);
    const struct {
        int origem;
        const char* mat;
        double quant;
        const char* falta; // null: closes
    } casos[] = {
        // The normal stock equal to every commitment, this transfer's included, is enough.
        {TI::LocalNormal, "P1", 5, nullptr},
        {TI::LocalNormal, "P1", 6,
         "Atenção, não existe saldo suficiente do ítem \"P1\" no estoque Normal. Essa tranferência não "
         "poderá ser "
         "confirmada."},
        {TI::LocalNaoConforme, "P2", 2,
         "Atenção, não existe saldo suficiente do ítem \"P2\" no estoque Não Conforme. Essa tranferência não "
         "poderá ser feita."},
        {2, "P2", 1,
         "Atenção, não existe saldo suficiente do ítem \"P2\" no ASSISTENCIA. Essa tranferência não poderá "
         "ser "
         "feita."},
        {TI::LocalAtivoFixo, "P2", 1,
         "Atenção, não existe saldo suficiente do ítem \"P2\" no estoque de Ativo Fixo. Essa tranferência "
         "não "
         "poderá ser feita."},
        {TI::LocalEmp, "P2", 2, nullptr},
    };
    Usuario(701, {0});
    for (const auto& c : casos) {
        Executa("delete from ti_lote");
        const int ti = TI::CriaTI(c.origem, 3, "");
        Item(ti, c.mat, c.quant);
        Roteiro().RespondeSN(true);
        if (c.falta) Roteiro().EsperaMensagem(QString::fromUtf8(c.falta));
        EXPECT_EQ(TI::FechaTI(ti), c.falta == nullptr) << c.origem << " " << c.quant;
        EXPECT_EQ(Valor("select ti_situacao from ti_lote"), c.falta ? "0" : "A");
    }
}

TEST_F(Transferencias, FechamentoSemItensERecusas) {
    Usuario(701, {59});
    const int ti = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(QStringLiteral("Os ítens não foram definidos."));
    EXPECT_FALSE(TI::FechaTI(ti));
    // Another user's transfer is not changed.
    Usuario(702, {59});
    Roteiro().EsperaMensagem(QStringLiteral("Essa TI é de outro usuário."));
    EXPECT_FALSE(TI::FechaTI(ti));
    // Reopening a transfer that is open already: its situation changed since the list was read.
    Usuario(701, {59});
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(QStringLiteral("Situação foi mudada."));
    EXPECT_FALSE(TI::AbreTI(ti));
}

TEST_F(Transferencias, InsercaoAcimaDoDisponivelRecusadaMantemALinhaAnterior) {
    InsereSaldo(1, 1, 8);
    Usuario(701, {59});
    const int outra = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Item(outra, "P1", 4);
    const int ti = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Item(ti, "P1", 2);
    RespondeQuantidade(5);
    Roteiro().EsperaMensagem(SemEstoque + QStringLiteral(" essa TI. "));
    EXPECT_FALSE(TI::InsereItem(ti, "P1"));
    EXPECT_EQ(Itens(ti), "P1:2");
    // Its own earlier row is free again for the new quantity.
    RespondeQuantidade(4);
    EXPECT_TRUE(TI::InsereItem(ti, "P1"));
    EXPECT_EQ(Itens(ti), "P1:4");
    RespondeQuantidade(0);
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida."));
    EXPECT_FALSE(TI::InsereItem(ti, "P1"));
    // Adding goes over what is left.
    const int item = Valor(QStringLiteral("select iti_id from ti_lote_item where ti_id=%1").arg(ti)).toInt();
    RespondeQuantidade(1);
    Roteiro().EsperaMensagem(SemEstoque + QStringLiteral(" essa TI. "));
    EXPECT_FALSE(TI::AdicionaQuantidade(ti, item));
    Executa("update materiais_saldo set ms_saldo=9 where mat_pk=1 and est_id=1");
    RespondeQuantidade(1);
    EXPECT_TRUE(TI::AdicionaQuantidade(ti, item));
    EXPECT_EQ(Itens(ti), "P1:5");
    Roteiro().RespondeSN(true, QStringLiteral("remover o ítem"));
    EXPECT_TRUE(TI::RemoveItem(ti, item));
    EXPECT_EQ(Itens(ti), "");
}

// Goods sold by weight: half a kilo goes into a transfer, 2,5 kg more added make exactly 3, and the
// free normal stock of 3,2 kg is counted to the gram; a serial-controlled product stays whole.
TEST_F(Transferencias, PesoFracionadoNaTIExato) {
    InsereSaldo(1, 1, 3.2);
    Usuario(701, {59});
    const QChar antes = std::exchange(QuantFracionada, QChar(u'S'));
    const int ti = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    RespondeQuantidade(0.5);
    EXPECT_TRUE(TI::InsereItem(ti, "P1"));
    const int item = Valor(QStringLiteral("select iti_id from ti_lote_item where ti_id=%1").arg(ti)).toInt();
    RespondeQuantidade(2.8);
    Roteiro().EsperaMensagem(SemEstoque + QStringLiteral(" essa TI. "));
    EXPECT_FALSE(TI::AdicionaQuantidade(ti, item));
    RespondeQuantidade(2.5);
    EXPECT_TRUE(TI::AdicionaQuantidade(ti, item));
    EXPECT_EQ(Valor(QStringLiteral("select iti_quant from ti_lote_item where iti_id=%1").arg(item)), "3");
    Executa("update materiais set mat_ns='C' where mat_pk=2");
    InsereSaldo(1, 2, 5);
    RespondeQuantidade(0.5);
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida."));
    EXPECT_FALSE(TI::InsereItem(ti, "P2"));
    QuantFracionada = antes;
}

TEST_F(Transferencias, CarregaTotaisDaNotaEItensDeOutraTI) {
    InsereSaldo(1, 1, 3);
    InsereSaldo(1, 2, 100);
    Executa(
        "insert into notas(not_id,not_tipo,not_situacao,not_es,est_id,not_uf) values(50,'V','N','S',1,'SP')");
    int id = 0;
    for (const auto& [mat, q] :
         std::initializer_list<std::pair<const char*, int>>{{"P2", 2}, {"P2", 3}, {"P1", 4}})
        Executa(
            QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_pm,itn_cfop,itn_bc_icms,"
                           "itn_icms_st) values(%1,50,'%2',%3,'N',5102,0,0)")
                .arg(++id)
                .arg(mat)
                .arg(q));
    Usuario(701, {59});
    const int ti = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Item(ti, "P1", 1);
    RespondeQuantidade(50);
    Roteiro().EsperaMensagem(SemEstoque + QStringLiteral(" essa TI para o ítem \"P1\", quantidade \"4\"."));
    EXPECT_TRUE(TI::CarregaDaNota(ti));
    // P1 is short and keeps its row; P2 gets the note's total.
    EXPECT_EQ(Itens(ti), "P1:1 P2:5");

    const int outra = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "");
    Roteiro().RespondeSN(true, QStringLiteral("a partir de outra TI"));
    RespondeQuantidade(ti);
    EXPECT_TRUE(TI::CarregaDeOutraTI(outra));
    EXPECT_EQ(Itens(outra), "P1:1 P2:5");
}

// Another workstation changes the transfer after this one read it and just before it writes: the write
// claims the situation it read, so this one is told and its change not made (a transfer reopened or
// deleted after its confirmation would move its stock twice or lose its record).
TEST_F(Transferencias, DuasEstacoesMudandoASituacaoSoUmaGrava) {
    struct Caso {
        const char* nome;
        const char* situacao; // before
        const char* outra;    // what the other workstation runs
        std::function<bool(int)> acao;
        std::function<void()> respostas;
        const char* mensagem;
        const char* depois; // "situation|items|observation"
    };
    const auto sim = [](const char* contem) { return [contem] { Roteiro().RespondeSN(true, contem); }; };
    const Caso casos[] = {
        {"reabrir a confirmada", "A", "update ti_lote set ti_situacao='C'",
         [](int ti) { return TI::AbreTI(ti); }, sim("abrir essa TI"), "Situação foi mudada.", "C|P1:3|VELHA"},
        {"apagar a confirmada", "A", "update ti_lote set ti_situacao='C'",
         [](int ti) { return TI::ApagaTI(ti); }, sim("apagar essa TI"), "TI Confirmada.", "C|P1:3|VELHA"},
        {"inserir na fechada", "0", "update ti_lote set ti_situacao='A'",
         [](int ti) { return TI::InsereItem(ti, "P2"); }, [] { RespondeQuantidade(2); },
         "Situação foi mudada.", "A|P1:3|VELHA"},
        {"somar na fechada", "0", "update ti_lote set ti_situacao='A'",
         [](int ti) { return TI::AdicionaQuantidade(ti, Valor("select iti_id from ti_lote_item").toInt()); },
         [] { RespondeQuantidade(2); }, "Situação foi mudada.", "A|P1:3|VELHA"},
        {"remover da fechada", "0", "update ti_lote set ti_situacao='A'",
         [](int ti) { return TI::RemoveItem(ti, Valor("select iti_id from ti_lote_item").toInt()); },
         sim("remover o ítem"), "Situação foi mudada.", "A|P1:3|VELHA"},
        {"observação da fechada", "0", "update ti_lote set ti_situacao='A'",
         [](int ti) { return TI::AlteraObservacao(ti); },
         [] { Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("NOVA")); },
         "Situação foi mudada.", "A|P1:3|VELHA"},
        {"fechar sem os itens", "0", "delete from ti_lote_item", [](int ti) { return TI::FechaTI(ti); },
         sim("fechar essa TI"), "Os ítens não foram definidos.", "0||VELHA"},
    };
    InsereSaldo(2, 1, 10);
    Usuario(701, {0});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from ti_lote");
        const int ti = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "velha");
        Item(ti, "P1", 3);
        Situacao(ti, QString::fromLatin1(c.situacao));
        SegundaEstacao b;
        const QString outra = QString::fromLatin1(c.outra);
        b.AntesDaEscrita([outra] { Bdfb->ExecSQL(outra); });
        c.respostas();
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(c.acao(ti));
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        // Nothing left for a later operation when the write never opened its transaction.
        TransacaoBanco::AntesDaProxima({});
        EXPECT_EQ(Valor(QStringLiteral("select ti_situacao||'|'||coalesce((select list(mat_id||':'||"
                                       "cast(iti_quant as integer)) from ti_lote_item),'')||'|'||ti_obs "
                                       "from ti_lote where ti_id=%1")
                            .arg(ti)),
                  QString::fromUtf8(c.depois));
    }
}

TEST_F(Transferencias, ConfirmadaNaoSeApagaFechadaSim) {
    Usuario(701, {0});
    const int fechada = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Item(fechada, "P1", 1);
    Situacao(fechada, "A");
    const int confirmada = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "");
    Situacao(confirmada, "C");
    Roteiro().RespondeSN(true, QStringLiteral("apagar essa TI"));
    Roteiro().EsperaMensagem(QStringLiteral("TI Confirmada."));
    EXPECT_FALSE(TI::ApagaTI(confirmada));
    Roteiro().RespondeSN(true, QStringLiteral("apagar essa TI"));
    EXPECT_TRUE(TI::ApagaTI(fechada));
    EXPECT_EQ(Valor("select list(ti_id) from ti_lote"), QString::number(confirmada));
    EXPECT_EQ(Valor("select count(*) from ti_lote_item"), "0");
}

TEST_F(Transferencias, ObservacaoAlteradaSemAspas) {
    Usuario(701, {59});
    const int ti = TI::CriaTI(TI::LocalNormal, TI::LocalNaoConforme, "velha");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("  nova 'obs'  "));
    EXPECT_TRUE(TI::AlteraObservacao(ti));
    EXPECT_EQ(Valor("select ti_obs from ti_lote"), "nova obs");
}

TEST_F(Transferencias, ImpressaoParaAssinatura) {
    Usuario(701, {60});
    const int ti = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "obs");
    Item(ti, "P1", 2);
    Item(ti, "P2", 3.675);
    Situacao(ti, "A");
    const QStringList l = TI::LinhasImpressaoAssinatura(ti);
    ASSERT_GE(l.size(), 20);
    EXPECT_TRUE(l[1].startsWith(
        QStringLiteral("TRANSFERENCIA INTERNA            Numero %1  de   ").arg(ti, 6, 10, QChar(u'0'))));
    EXPECT_EQ(l[4], "Situacao: FECHADA");
    EXPECT_EQ(l[6], "| Estoque Origem: NAO CONFORME   |   Estoque Destino: NORMAL");
    EXPECT_EQ(l[8], "| Observacao: OBS");
    EXPECT_EQ(l[11], QStringLiteral("     P1") + QString(19, u' ') + QStringLiteral("PARAFUSO") +
                         QString(57, u' ') + u'2');
    EXPECT_EQ(l[12].right(9), QStringLiteral("    3,675"));
    // The quantities add with their fractions: each was once rounded to whole units (2 + 4).
    EXPECT_EQ(l[14], QString(72, u' ') + QStringLiteral("Total Itens:   5,675"));
    EXPECT_EQ(l[19], QStringLiteral(
                         "   Usuario de Origem: USU701                              Usuario de Destino: "));
    EXPECT_EQ(l.last(), "<hr>");
}

TEST_F(Transferencias, RelatorioPeriodicoSoConfirmadasDosLocaisMarcados) {
    Usuario(701, {0});
    const int a = TI::CriaTI(TI::LocalNormal, TI::LocalEmp, "primeira");
    Item(a, "P1", 2);
    const int b = TI::CriaTI(TI::LocalNaoConforme, TI::LocalNormal, "segunda");
    Item(b, "P2", 1);
    const int aberta = TI::CriaTI(TI::LocalNormal, TI::LocalEmp, "");
    Item(aberta, "P1", 9);
    Situacao(a, "C");
    Situacao(b, "C");
    TI::FiltroRelatorioTI f;
    f.inicio = f.fim = ValorTeste("select current_date from rdb$database").toDate();
    f.origens.fill(true);
    f.destinos.fill(true);
    f.destinos[TI::LocalEmp] = false;
    const QStringList l = TI::LinhasRelatorioPeriodico(f);
    const QString texto = l.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("NAO CONFORME >>->> NORMAL......")));
    EXPECT_FALSE(texto.contains(QStringLiteral(">>->> EMP")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Usu.: USU701  OBS: SEGUNDA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("P2") + QString(18, u'.') + QStringLiteral(" PORCA") +
                               QString(35, u'.') + QStringLiteral("      1")));
    EXPECT_TRUE(texto.contains(
        QStringLiteral("  Com Destino no(s) Estoque(s): NORMAL - NÃO CONFORME - ASSISTENCIA")));
    // Every text is followed by " - ", the last dash a blank.
    EXPECT_TRUE(l.filter(QStringLiteral("  Com Origem no(s) Estoque(s):  NORMAL - "))
                    .value(0)
                    .endsWith(QStringLiteral("ESTOQUE Z   ")));
    EXPECT_EQ(l.filter(QStringLiteral(">>->>")).size(), 1);
}

// Records whether the reminder's timer runs while its message is open.
class ProvedorLembrete : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        textos << pedido.texto;
        timerAtivoNaMensagem = TdmoB::TimerTIAtivo();
        return {};
    }
    QStringList textos;
    bool timerAtivoNaMensagem = true;
};

TEST_F(Transferencias, LembreteContaSoAsFechadasDoUsuario) {
    auto provedor = std::make_shared<ProvedorLembrete>();
    const auto anterior = InstalaProvedorDialogos(provedor);
    TdmoB::IniciaTimerTI();
    Usuario(701, {0});
    const int aberta = TI::CriaTI(TI::LocalNormal, TI::LocalEmp, "");
    TdmoB::timTITimer();
    EXPECT_TRUE(provedor->textos.isEmpty()); // open transfers don't count

    Situacao(aberta, "A");
    Usuario(702, {0});
    TdmoB::timTITimer();
    EXPECT_TRUE(provedor->textos.isEmpty()); // another user's

    // Made on the destination side for user 702.
    Executa(QStringLiteral("update ti_lote set usu_id_o=null,usu_id_d=702 where ti_id=%1").arg(aberta));
    TdmoB::timTITimer();
    InstalaProvedorDialogos(anterior);
    ASSERT_EQ(provedor->textos.size(), 1);
    EXPECT_EQ(provedor->textos[0],
              "Existe alguma TI feita por você que ainda está em ABERTO. Solicite sua confirmação.");
    EXPECT_FALSE(provedor->timerAtivoNaMensagem);
    EXPECT_TRUE(TdmoB::TimerTIAtivo());
}

// The reminder's tick in the middle of another routine (an operation's transaction open, a wait that lets
// the screen's events run) does nothing: its message would stop that routine. The next tick reminds.
TEST_F(Transferencias, LembreteEsperaARotinaEmCurso) {
    auto provedor = std::make_shared<ProvedorLembrete>();
    const auto anterior = InstalaProvedorDialogos(provedor);
    Usuario(703, {0});
    const int aberta = TI::CriaTI(TI::LocalNormal, TI::LocalEmp, "");
    Situacao(aberta, "A");
    {
        TransacaoBanco t;
        TdmoB::timTITimer();
    }
    {
        const EventosDentroDeRotina espera;
        TdmoB::timTITimer();
    }
    EXPECT_TRUE(provedor->textos.isEmpty());
    TdmoB::timTITimer();
    InstalaProvedorDialogos(anterior);
    EXPECT_EQ(provedor->textos.size(), 1);
}

} // namespace
