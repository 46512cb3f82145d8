// Repair orders: saving checks, exchange items and their serials, confirmation with its stock moves and
// serial changes (all or nothing), delivery, and the service-order printout read back from its PDF.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "production/rma.h"
#include "production/serie_consultas.h"
#include "stock/compromissos.h"
#include "tests/production/pdf_lido.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <functional>
#include <utility>

namespace {

class RmaTela : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        msgSemEstoque_ = MsgSemEstoque;
        MsgSemEstoque = "Não existe estoque disponível para";
        for (int e : {1, 2})
            Executa(QStringLiteral("update or insert into estoques(est_id,est_nome) values(%1,'ESTOQUE %1') "
                                   "matching(est_id)")
                        .arg(e));
        InserePessoa(7, "CLIENTE DO CONSERTO");
        InsereMaterial(5, "MEMORIA", "MEMORIA 8GB");
        Executa("update materiais set mat_ns='C' where mat_pk=5");
        Saldo(2, 1, 5);
        Saldo(5, 1, 5);
        Saldo(4, 1, 10);
    }
    void TearDown() override {
        MsgSemEstoque = msgSemEstoque_;
        SerieTela::TearDown();
    }
    QString msgSemEstoque_;
    static void Saldo(int mat_pk, int est_id, double saldo) {
        Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values((select "
                               "coalesce(max(ms_id),0)+1 from materiais_saldo),%1,%2,%3)")
                    .arg(est_id)
                    .arg(mat_pk)
                    .arg(saldo));
    }
    static QString SaldoDe(int mat_pk, int est_id) {
        return Valor(
            QStringLiteral(
                "select cast(ms_saldo as integer) from materiais_saldo where mat_pk=%1 and est_id=%2")
                .arg(mat_pk)
                .arg(est_id));
    }
    static int Ordem(bool garantia = true, const QString& ns = {}) {
        RMA::Ordem o;
        o.p_id = 7;
        o.garantia = garantia;
        o.mat_id = "PROD1";
        o.equipamento = "PRODUTO MONTADO";
        o.ns = ns;
        o.defeitoI = "NAO LIGA";
        return RMA::Insere(o);
    }
    static void Item(int ir_id, int rma_id, const QString& mat, int quant, const QString& ns = "null",
                     const QString& ns_t = "null", const QString& troca = {}, int quant_troca = 0) {
        Executa(QStringLiteral("insert into item_rma(ir_id,rma_id,mat_id,ir_quant,ir_ns,ir_ns_t,mat_id_troca,"
                               "ir_quant_troca) values(%1,%2,'%3',%4,%5,%6,%7,%8)")
                    .arg(ir_id)
                    .arg(rma_id)
                    .arg(mat)
                    .arg(quant)
                    .arg(ns, ns_t, troca.isEmpty() ? QStringLiteral("null") : u'\'' + troca + u'\'',
                         troca.isEmpty() ? QStringLiteral("null") : QString::number(quant_troca)));
    }
    static QString Situacao(int rma_id) {
        return Valor(QStringLiteral("select trim(rma_situacao)||trim(iif(rma_dh_confirm is null,'','+c'))||"
                                    "trim(iif(rma_dh_entrega is null,'','+e')) from rma where rma_id=%1")
                         .arg(rma_id));
    }
    static std::array<QString, 7> Obs() { return {"", "", "TROCADA A PLACA", "", "", "", ""}; }
};

// The equipment's serial read as a whole number typed in Brazil: "12.345" is twelve thousand three
// hundred and forty-five; an exponent or a fraction is refused, never stored as another number.
TEST_F(RmaTela, SerieDoEquipamentoDigitadaComoNoBrasil) {
    const struct {
        const char* ns;
        const char* gravada; // null: refused
    } casos[] = {
        {"12.345", "12345"}, {" 98765 ", "98765"}, {"1e5", nullptr},    {"12345,6", nullptr},
        {"12.34", nullptr},  {"1.2e5", nullptr},   {"-12345", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ns);
        if (!c.gravada) Roteiro().EsperaMensagem("Número de Série do Equipamento Inválido.");
        EXPECT_EQ(RMA::ConfereGravacao("PC", c.ns), c.gravada != nullptr);
        EXPECT_FALSE(Roteiro().Pendentes());
        if (!c.gravada) continue;
        const int rma = Ordem(true, c.ns);
        EXPECT_EQ(Valor(QStringLiteral("select cast(rma_ns as bigint) from rma where rma_id=%1").arg(rma)),
                  c.gravada);
        RMA::Ordem o;
        o.rma_id = rma;
        o.p_id = 7;
        o.garantia = true;
        o.mat_id = "PROD1";
        o.equipamento = "OUTRO";
        o.ns = "54.321";
        ASSERT_TRUE(RMA::Altera(o));
        EXPECT_EQ(Valor(QStringLiteral("select cast(rma_ns as bigint) from rma where rma_id=%1").arg(rma)),
                  "54321");
    }
}

TEST_F(RmaTela, GravacaoConfereEquipamentoESerie) {
    struct Caso {
        const char *equip, *ns, *msg;
    };
    for (const Caso& c : {Caso{" ", "", "É necessário informar o equipamento."},
                          Caso{"PC", "9999", "Número de Série do Equipamento Inválido."}}) {
        Roteiro().EsperaMensagem(c.msg);
        EXPECT_FALSE(RMA::ConfereGravacao(c.equip, c.ns)) << c.msg;
    }
    EXPECT_TRUE(RMA::ConfereGravacao("PC", "10000"));
    EXPECT_TRUE(RMA::ConfereGravacao("PC", ""));
    const int a = Ordem(true, "");
    const int b = Ordem(true, "12345");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(
        Valor(QStringLiteral("select coalesce(cast(rma_ns as bigint),-1) from rma where rma_id=%1").arg(a)),
        "-1");
    // An emptied serial keeps the stored one; warranty "NÃO" with items is refused.
    RMA::Ordem o;
    o.rma_id = b;
    o.p_id = 7;
    o.garantia = true;
    o.mat_id = "PROD1";
    o.equipamento = "OUTRO";
    ASSERT_TRUE(RMA::Altera(o));
    EXPECT_EQ(
        Valor(QStringLiteral("select cast(rma_ns as bigint)||trim(rma_equipamento) from rma where rma_id=%1")
                  .arg(b)),
        "12345OUTRO");
    Item(1, b, "CABO", 1);
    o.garantia = false;
    Roteiro().EsperaMensagem("Antes de você informar que o equipamento está fora da garantia");
    EXPECT_FALSE(RMA::Altera(o));
    Roteiro().RespondeSN(true, "apagar o registro de RMA");
    ASSERT_TRUE(RMA::Apaga(b));
    EXPECT_EQ(Roteiro().FocoDaPergunta("apagar"), "Não");
    EXPECT_EQ(Contagem("select count(*) from item_rma"), 0);
    EXPECT_EQ(Contagem("select count(*) from rma"), 1);
}

// The warranty and the exchange items change on two workstations at once: an order taken out of warranty
// never keeps an exchange item, whichever of the two writes first.
TEST_F(RmaTela, GarantiaEItemDeTrocaMudadosEmDuasEstacoes) {
    const auto foraDaGarantia = [](int rma) {
        RMA::Ordem o;
        o.rma_id = rma;
        o.p_id = 7;
        o.garantia = false;
        o.mat_id = "PROD1";
        o.equipamento = "OUTRO";
        return o;
    };
    const auto garantia = [](int rma) {
        return Valor(
            QStringLiteral("select rma_garantia||trim(rma_equipamento) from rma where rma_id=%1").arg(rma));
    };
    const auto itens = [](int rma) {
        return Contagem(QStringLiteral("select count(*) from item_rma where rma_id=%1").arg(rma));
    };
    SegundaEstacao b;

    // The other inserts an item after this one checked the order had none.
    const int a = Ordem(true);
    b.AntesDaEscrita([a] { RMA::InsereItem(a, QStringLiteral("CABO"), Moeda(1)); });
    Roteiro().EsperaMensagem("Um ítem para Troca em Garantia foi inserido nesse RMA em outra estação. A "
                             "alteração não foi feita.");
    EXPECT_THROW(RMA::Altera(foraDaGarantia(a)), AbortaSilencioso);
    EXPECT_EQ(garantia(a), "SPRODUTO MONTADO");
    EXPECT_EQ(itens(a), 1);

    // The other takes the order out of warranty after this one checked it was under warranty.
    const int c = Ordem(true);
    ASSERT_TRUE(RMA::PodeInserirTroca(c));
    b.AntesDaEscrita([&] { RMA::Altera(foraDaGarantia(c)); });
    Roteiro().EsperaMensagem("Este RMA foi tirado da garantia em outra estação.");
    EXPECT_THROW(RMA::InsereItem(c, QStringLiteral("CABO"), Moeda(1)), AbortaSilencioso);
    EXPECT_EQ(garantia(c), "NOUTRO");
    EXPECT_EQ(itens(c), 0);
}

TEST_F(RmaTela, ItensSoEmGarantiaEComponenteSemPerguntarQuantidade) {
    const int fora = Ordem(false);
    Roteiro().EsperaMensagem("não está em garantia.");
    EXPECT_FALSE(RMA::PodeInserirTroca(fora));
    const int rma = Ordem(true);
    EXPECT_TRUE(RMA::PodeInserirTroca(rma));
    Moeda quant;
    ASSERT_TRUE(RMA::QuantidadeDoMaterial("PLACA", quant));
    EXPECT_EQ(quant, 1);
    RespondeValor(3, "Digite a Quantidade:");
    ASSERT_TRUE(RMA::QuantidadeDoMaterial("CABO", quant));
    EXPECT_EQ(quant, 3);
    // Nothing, a negative quantity (once taken as -3) or one beyond the range (once wrapped) is refused
    // with the range; nothing was told for 0 before.
    for (const double q : {0.0, -3.0, 999999999999.0}) {
        SCOPED_TRACE(q);
        RespondeValor(q, "Digite a Quantidade: (de 1 a 999.999)");
        Roteiro().EsperaMensagem("Quantidade Inválida\rO valor aceito vai de 1 a 999.999.");
        EXPECT_FALSE(RMA::QuantidadeDoMaterial("CABO", quant));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    const int ir = RMA::InsereItem(rma, "PLACA", 1);
    EXPECT_EQ(
        Valor(
            QStringLiteral("select mat_id||cast(ir_quant as integer) from item_rma where ir_id=%1").arg(ir)),
        "PLACA1");
}

TEST_F(RmaTela, SeriesDefeituosoESubstitutoConferidos) {
    const int rma = Ordem(true);
    Item(1, rma, "PLACA", 1);
    Comp(123, "N", "A", "null", "N", "50");
    Comp(124, "E");
    Comp(125, "E", "A", "null", "null", "null", 5);
    Comp(126, "L", "A", "null", "L", "9000");
    struct Caso {
        double ns;
        const char* msg; // null: stored
    };
    for (const Caso& c :
         {Caso{0, "Nº de Série Inválido"}, Caso{999, "O NS defeituoso informado não existe no sistema."},
          Caso{125, "O NS defeituoso informado não é do ítem escolhido."}, Caso{123, nullptr}}) {
        RespondeValor(c.ns, "peça defetuosa");
        if (c.msg) Roteiro().EsperaMensagem(c.msg);
        EXPECT_EQ(RMA::RedefineNSDefeituoso(1), c.msg == nullptr) << c.ns;
    }
    // A defective serial still in stock is taken only after "yes".
    RespondeValor(124);
    Roteiro().RespondeSN(false, "não saiu");
    EXPECT_FALSE(RMA::RedefineNSDefeituoso(1));
    EXPECT_EQ(Roteiro().FocoDaPergunta("não saiu"), "Não");
    EXPECT_EQ(Valor("select cast(ir_ns as bigint) from item_rma where ir_id=1"), "123");
    for (const Caso& c :
         {Caso{126, "O NS substituto informado não está disponível no estoque?"},
          Caso{125, "O NS substituto informado não é do ítem escolhido."}, Caso{124, nullptr}}) {
        RespondeValor(c.ns, "peça substituta");
        if (c.msg) Roteiro().EsperaMensagem(c.msg);
        EXPECT_EQ(RMA::RedefineNSSubstituto(1), c.msg == nullptr) << c.ns;
    }
    RMA::DefineTrocaDiferente(1, "MEMORIA", 1);
    RespondeValor(124);
    Roteiro().EsperaMensagem("O NS substituto informado não é do ítem escolhido para a troca.");
    EXPECT_FALSE(RMA::RedefineNSSubstituto(1));
    RMA::LimpaNS(1, false);
    EXPECT_EQ(Valor("select coalesce(cast(ir_ns_t as bigint),0) from item_rma where ir_id=1"), "0");
    // Other kinds ask nothing.
    Item(2, rma, "CABO", 2);
    EXPECT_FALSE(RMA::RedefineNSDefeituoso(2));
}

TEST_F(RmaTela, ConferenciaDasTrocasRecusaAntesDeGravar) {
    const int fora = Ordem(false);
    Item(10, fora, "CABO", 1);
    Roteiro().EsperaMensagem("Esse RMA não está em garantia.");
    EXPECT_FALSE(RMA::Confirma(fora, Obs()));
    const int rma = Ordem(true);
    Comp(123, "N", "A", "null", "N", "50");
    Comp(124, "E");
    Comp(127, "L", "A", "null", "L", "9000");
    struct Caso {
        const char *ns, *ns_t;
        int quant;
        const char* msg;
    };
    for (const Caso& c : {Caso{"null", "null", 2,
                               "Foi definido para o ítem PLACA a quantidade de troca 2. Para ítens "
                               "controlados por números de série, a "
                               "troca deve ser feita uma a uma."},
                          Caso{"null", "null", 1, "O NS substituto não foi definido."},
                          Caso{"123", "123", 1, "O NS substituto 123 não está disponível no estoque?"},
                          Caso{"124", "124", 1, "O NS substituto não pode ser igual ao defeituoso."},
                          Caso{"null", "127", 1, "O NS substituto 127 não está disponível no estoque?"},
                          Caso{"555", "124", 1, "O NS defeituoso 555 não existe no sistema."}}) {
        Executa("delete from item_rma");
        Item(20, rma, "PLACA", c.quant, c.ns, c.ns_t);
        Roteiro().EsperaMensagem(c.msg);
        EXPECT_FALSE(RMA::Confirma(rma, Obs())) << c.msg;
    }
    EXPECT_EQ(Situacao(rma), "A");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo"), 0);
}

TEST_F(RmaTela, ConfirmacaoMoveEstoquesESeriesEHistoricoMostraATroca) {
    const int rma = Ordem(true);
    Comp(123, "N", "A", "null", "N", "50");
    Comp(456, "E", "A", "null", "null", "null", 5);
    Item(30, rma, "PLACA", 1, "123", "456", "MEMORIA", 1);
    Roteiro().RespondeSN(true, "estoque Não Conforme");
    ASSERT_TRUE(RMA::Confirma(rma, Obs()));
    EXPECT_EQ(Roteiro().FocoDaPergunta("Não Conforme"), "Não");
    EXPECT_EQ(SaldoDe(2, 2), "1");
    EXPECT_EQ(SaldoDe(5, 1), "4");
    EXPECT_EQ(
        Contagem(QStringLiteral("select count(*) from fluxo_novo where flu_tipo=13 and flu_doc=%1").arg(rma)),
        2);
    EXPECT_EQ(EstadoComp(123), "O|A|||");
    EXPECT_EQ(EstadoComp(456), QStringLiteral("S|A||R|%1").arg(rma));
    EXPECT_EQ(Situacao(rma), "C+c");
    EXPECT_EQ(Valor(QStringLiteral("select rma_obs3 from rma where rma_id=%1").arg(rma)), "TROCADA A PLACA");
    // The serials' inquiries tell the exchange.
    QString texto = "456";
    QStringList stl;
    ASSERT_TRUE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_TRUE(stl.contains(QStringLiteral("Saida:       RMA: %1").arg(rma)));
    texto = "123";
    stl.clear();
    ASSERT_TRUE(SerieConsultas::ConsultaNSComponente(texto, stl));
    EXPECT_TRUE(stl.contains("             Componente Nao Conforme"));
    // Confirmed once: its substitute has left.
    Roteiro().EsperaMensagem("O NS substituto 456 não está disponível no estoque?");
    EXPECT_FALSE(RMA::Confirma(rma, Obs()));
}

TEST_F(RmaTela, DisponibilidadeDescontaOComprometido) {
    InsereLote({.id = 90, .situacao = "A", .produto = "PROD1", .quant = 1});
    InsereItemLote(1, 90, "MEMORIA", 6, 6);
    ASSERT_EQ(TdmoB::SaldoLinhaMontagem("MEMORIA"), 6);
    const int rma = Ordem(true);
    Item(40, rma, "CABO", 1, "null", "null", "MEMORIA", 1);
    Comp(456, "E", "A", "null", "null", "null", 5);
    Executa("update item_rma set ir_ns_t=456");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(
        "Não existe estoque disponível para o ítem \"MEMORIA-MEMORIA 8GB\".\rRMA não confirmado.");
    EXPECT_FALSE(RMA::Confirma(rma, Obs()));
    // The whole balance committed leaves nothing for the exchange.
    Executa("update itemlp set ilp_quant=5,ilp_quant_r=5");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(
        "Não existe estoque disponível para o ítem \"MEMORIA-MEMORIA 8GB\".\rRMA não confirmado.");
    EXPECT_FALSE(RMA::Confirma(rma, Obs()));
    Executa("update itemlp set ilp_quant=4,ilp_quant_r=4");
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(RMA::Confirma(rma, Obs()));
}

TEST_F(RmaTela, FalhaNaConfirmacaoNaoDeixaNada) {
    const int rma = Ordem(true);
    Comp(123, "N", "A", "null", "N", "50");
    Comp(456, "E", "A", "null", "null", "null", 5);
    Item(50, rma, "PLACA", 1, "123", "456", "MEMORIA", 1);
    Item(51, rma, "CABO", 1);
    {
        FalhaNaLinha falha("rma", 1, "update");
        Roteiro().RespondeSN(true);
        Roteiro().EsperaMensagem();
        EXPECT_THROW(RMA::Confirma(rma, Obs()), AbortaSilencioso);
    }
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo"), 0);
    EXPECT_EQ(SaldoDe(5, 1), "5");
    EXPECT_EQ(EstadoComp(123), "N|A||N|50");
    EXPECT_EQ(EstadoComp(456), "E|A|||");
    EXPECT_EQ(Situacao(rma), "A");
}

TEST_F(RmaTela, SubstitutoVendidoEmOutraEstacaoRecusaAConfirmacaoDuasEstacoes) {
    const int rma = Ordem(true);
    Comp(456, "E");
    Item(60, rma, "PLACA", 1, "null", "456");
    SegundaEstacao b;
    b.AntesDaEscrita(
        [] { Executa("update ns_comp set ns_situacao='N',nsc_s='N',ln_id_s=77 where nsc_id=456"); });
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("O NS substituto 456 saiu do estoque em outra estação.");
    EXPECT_THROW(RMA::Confirma(rma, Obs()), AbortaSilencioso);
    EXPECT_EQ(SaldoDe(2, 1), "5");
    EXPECT_EQ(Situacao(rma), "A");
}

// The defective component's serial is taken into the non-conforming stock only as it was when the
// confirmation was asked: another workstation that took it elsewhere meanwhile keeps it, and the order is
// not confirmed.
TEST_F(RmaTela, DefeituosoMovidoEmOutraEstacaoRecusaAConfirmacaoDuasEstacoes) {
    const int rma = Ordem(true);
    Comp(455, "S", "A", "null", "N", "71");
    Comp(456, "E");
    Item(60, rma, "PLACA", 1, "455", "456");
    SegundaEstacao b;
    b.AntesDaEscrita(
        [] { Executa("update ns_comp set ns_situacao='E',nsc_s=null,ln_id_s=null where nsc_id=455"); });
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("O NS defeituoso 455 foi alterado em outra estação.");
    EXPECT_THROW(RMA::Confirma(rma, Obs()), AbortaSilencioso);
    EXPECT_EQ(EstadoComp(455), "E|A|||");
    EXPECT_EQ(EstadoComp(456), "E|A|||");
    EXPECT_EQ(SaldoDe(2, 1), "5");
    EXPECT_EQ(Situacao(rma), "A");
}

// The confirmation moves stock only for the items it asked about: an item added or changed on another
// workstation during its question used to be confirmed unseen (or left out, the stock moved for what was
// read before). The order is not confirmed and nothing moves.
TEST_F(RmaTela, ItensMudadosEmOutraEstacaoDuranteAConfirmacaoDuasEstacoes) {
    const struct {
        const char* nome;
        std::function<void(int)> altera;
    } casos[] = {
        {"novo item", [](int rma) { RMA::InsereItem(rma, "CABO", 1); }},
        {"troca diferente", [](int) { RMA::DefineTrocaDiferente(70, "MEMORIA", 1); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from item_rma");
        const int rma = Ordem(true);
        // A replacement without serial numbers, so the question is reached with nothing else missing.
        Item(70, rma, "PLACA", 1, "null", "null", "CABO", 1);
        const QString saldoNC = SaldoDe(2, 2), saldoTroca = SaldoDe(4, 1);
        SegundaEstacao b;
        b.AntesDaEscrita([&c, rma] { c.altera(rma); });
        Roteiro().RespondeSN(true, "estoque Não Conforme");
        Roteiro().EsperaMensagem("Os ítens deste RMA foram alterados em outra estação.\rRMA não confirmado.");
        EXPECT_THROW(RMA::Confirma(rma, Obs()), AbortaSilencioso);
        EXPECT_EQ(Situacao(rma), "A");
        EXPECT_EQ(SaldoDe(2, 2), saldoNC);
        EXPECT_EQ(SaldoDe(4, 1), saldoTroca);
        EXPECT_EQ(
            Contagem(
                QStringLiteral("select count(*) from fluxo_novo where flu_tipo=13 and flu_doc=%1").arg(rma)),
            0);
    }
}

TEST_F(RmaTela, ItensDeRmaConfirmadoEmOutraEstacaoNaoMudam) {
    // The screen still shows the order in progress; another workstation confirms it before each change.
    const int rma = Ordem(true);
    Comp(123, "N", "A", "null", "N", "50");
    Comp(124, "E");
    Item(1, rma, "PLACA", 1, "null", "null", "MEMORIA", 1);
    const auto estado = [] {
        return Valor("select count(*)||'|'||coalesce(max(trim(mat_id_troca)),'')||'|'||"
                     "coalesce(max(cast(ir_ns as bigint)),0)||'|'||coalesce(max(cast(ir_ns_t as bigint)),0) "
                     "from item_rma");
    };
    const QString antes = estado();
    const struct {
        const char* nome;
        std::function<void()> prepara, altera;
    } casos[] = {
        {"troca diferente", {}, [] { RMA::DefineTrocaDiferente(1, "CABO", 2); }},
        {"remove troca", [] { Roteiro().RespondeSN(true, "remover a troca"); },
         [] { RMA::RemoveTrocaDiferente(1); }},
        {"remove item", [] { Roteiro().RespondeSN(true, "remover o ítem"); }, [] { RMA::RemoveItem(1); }},
        {"ns defeituoso", [] { RespondeValor(123, "peça defetuosa"); }, [] { RMA::RedefineNSDefeituoso(1); }},
        {"limpa ns", {}, [] { RMA::LimpaNS(1, false); }},
        {"novo item", {}, [rma] { RMA::InsereItem(rma, "CABO", 1); }},
    };
    for (const auto& c : casos) {
        Executa(QStringLiteral("update rma set rma_situacao='A' where rma_id=%1").arg(rma));
        SegundaEstacao b;
        b.AntesDaEscrita(
            [rma] { Executa(QStringLiteral("update rma set rma_situacao='C' where rma_id=%1").arg(rma)); });
        if (c.prepara) c.prepara();
        Roteiro().EsperaMensagem("Este RMA foi alterado em outra estação.");
        EXPECT_THROW(c.altera(), AbortaSilencioso) << c.nome;
        EXPECT_EQ(estado(), antes) << c.nome;
        EXPECT_EQ(Situacao(rma), "C") << c.nome;
    }
    // In progress, the same change goes through.
    Executa(QStringLiteral("update rma set rma_situacao='A' where rma_id=%1").arg(rma));
    RMA::DefineTrocaDiferente(1, "CABO", 2);
    EXPECT_EQ(Valor("select trim(mat_id_troca)||cast(ir_quant_troca as integer) from item_rma where ir_id=1"),
              "CABO2");
}

TEST_F(RmaTela, EntregaDiretaSoSemItens) {
    const int com = Ordem(true);
    Item(70, com, "CABO", 1);
    Roteiro().EsperaMensagem("precisa ser confirmado.");
    EXPECT_FALSE(RMA::Entrega(com, u'A', Obs()));
    const int sem = Ordem(false);
    // Without items the confirmation is a plain state change, even out of warranty.
    ASSERT_TRUE(RMA::Confirma(sem, Obs()));
    EXPECT_EQ(Situacao(sem), "C+c");
    // A second workstation's confirmation of the same order is refused.
    Roteiro().EsperaMensagem("Este RMA foi alterado em outra estação.");
    EXPECT_THROW(RMA::Confirma(sem, Obs()), AbortaSilencioso);
    ASSERT_TRUE(RMA::Entrega(sem, u'C', Obs()));
    EXPECT_EQ(Situacao(sem), "E+c+e");
    const int direta = Ordem(true);
    ASSERT_TRUE(RMA::Entrega(direta, u'A', Obs()));
    EXPECT_EQ(Situacao(direta), "E+e");
}

TEST_F(RmaTela, OrdemDeServicoEmPdfDeUmaPagina) {
    Executa("update cliente set p_nome='NOME DO CLIENTE COM CINQUENTA CARACTERES EXATOS "
            "AQ',p_ie='12345678901234',"
            "p_cpf_cnpj='12345678909' where p_id=7");
    const int rma = Ordem(false, "123456");
    Executa(QStringLiteral("update rma set rma_obs2='SEGUNDA',rma_obs5='QUINTA' where rma_id=%1").arg(rma));
    const QStringList l = RMA::LinhasOS(rma);
    ASSERT_EQ(l.size(), 66);
    EXPECT_TRUE(l.contains(QStringLiteral("ORDEM DE SERVICO: %1").arg(rma)));
    EXPECT_TRUE(l.contains("SITUACAO: EM ANDAMENTO                EQUIPAMENTO FORA DA GARANTIA: "));
    EXPECT_TRUE(l.contains("Cliente: 7 - NOME DO CLIENTE COM CINQUENTA CARACTER | CNPJ/CPF: 12345678909"));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(),
                            [](const QString& s) { return s.endsWith(" | IE:   12345678901234"); }));
    EXPECT_TRUE(l.contains("EQUIPAMENTO       : PROD1 - PRODUTO MONTADO    -  Num Série: 123456"));
    const qsizetype obs = l.indexOf("OBSERVACOES");
    EXPECT_EQ(l.mid(obs + 1, 3), QStringList({"2. SEGUNDA", "5. QUINTA", QString(97, '-')}));
    // Without items two rules meet.
    EXPECT_EQ(l.at(obs + 4), QString(97, '-'));

    const QString arquivo = RMA::GravaPdfOS(rma);
    ASSERT_FALSE(arquivo.isEmpty());
    const PdfLido pdf = LePdf(arquivo);
    EXPECT_TRUE(pdf.valido);
    EXPECT_EQ(pdf.paginas, 1);
    const QString texto = pdf.linhas.join('\n');
    for (const QString& esperado :
         {QStringLiteral("ORDEM DE SERVICO: %1").arg(rma), QStringLiteral("DEFEITO INFORMADO : NAO LIGA"),
          QStringLiteral("Garantia de mao-de-obra: 30 (trinta) dias."), QStringLiteral("5. QUINTA")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

TEST_F(RmaTela, OrdemDeServicoComTrocaEDatas) {
    const int rma = Ordem(true);
    Item(80, rma, "PLACA", 1, "null", "null", "MEMORIA", 2);
    Item(81, rma, "CABO", 3);
    Executa(QStringLiteral("update rma set rma_situacao='E',rma_dh_confirm='2024-03-05 10:30',rma_dh_entrega="
                           "'2024-03-06 16:45' where rma_id=%1")
                .arg(rma));
    const QStringList l = RMA::LinhasOS(rma);
    EXPECT_TRUE(l.contains("DATA CONFIRMACAO : 05/03/2024 10:30        DATA ENTREGA: 06/03/2024 16:45"));
    EXPECT_TRUE(l.contains(QString("PLACA").leftJustified(20) + ' ' +
                           QString("PLACA MAE").leftJustified(61, '.') + ' ' +
                           QString("1").rightJustified(10)));
    EXPECT_TRUE(l.contains("TROCA POR " + QString("MEMORIA MEMORIA 8GB").leftJustified(64, '-') + ' ' +
                           QString("2").rightJustified(10)));
    const qsizetype cabo = l.indexOf(QString("CABO").leftJustified(20) + ' ' +
                                     QString("CABO SEM CONTROLE").leftJustified(61, '.') + ' ' +
                                     QString("3").rightJustified(10));
    ASSERT_GT(cabo, 0);
    EXPECT_EQ(l.at(cabo + 1), QString(97, '-'));
    // A long order flows onto a second page.
    for (int i = 0; i < 40; ++i)
        Item(100 + i, rma, "CABO", 1, "null", "null", "PLACA", 1);
    const PdfLido pdf = LePdf(RMA::GravaPdfOS(rma));
    EXPECT_EQ(pdf.paginas, 2);
}

// Goods sold by weight: 2,5 m of cable exchanged under warranty moves exactly 2,5 out of the normal stock
// and into the non-conforming one, and the service order states 2,5.
TEST_F(RmaTela, TrocaFracionadaMoveAQuantidadeExata) {
    const QChar antes = std::exchange(QuantFracionada, QChar(u'S'));
    const int rma = Ordem(true);
    Moeda quant;
    RespondeValor(2.5, "Digite a Quantidade: (de 0,0001 a 999.999)");
    ASSERT_TRUE(RMA::QuantidadeDoMaterial("CABO", quant));
    EXPECT_EQ(quant, Moeda::DeDouble(2.5));
    // A serial-controlled part stays whole.
    RespondeValor(2.5, "Digite a Quantidade: (de 1 a 999.999)");
    Roteiro().EsperaMensagem("Quantidade Inválida\rO valor aceito vai de 1 a 999.999.");
    EXPECT_FALSE(RMA::QuantidadeDoMaterial("HD", quant));
    RMA::InsereItem(rma, "CABO", quant);
    Roteiro().RespondeSN(true, "estoque Não Conforme");
    EXPECT_TRUE(RMA::Confirma(rma, Obs()));
    QuantFracionada = antes;
    const auto saldo = [](int est) {
        return Valor(
            QStringLiteral("select ms_saldo from materiais_saldo where mat_pk=4 and est_id=%1").arg(est));
    };
    EXPECT_EQ(saldo(1), "7.5");
    EXPECT_EQ(saldo(2), "2.5");
    EXPECT_TRUE(RMA::LinhasOS(rma).contains(QString("CABO").leftJustified(20) + ' ' +
                                            QString("CABO SEM CONTROLE").leftJustified(61, '.') + ' ' +
                                            QString("2,5").rightJustified(10)));
}

} // namespace
