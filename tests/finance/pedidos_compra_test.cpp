#include "finance/pedidos_compra.h"

#include "core/bdfb.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "tests/finance/pedidos_compra_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

using namespace PedidosCompra;

namespace {

QString Campo(int oc_id, const char* campo) {
    return ValorTeste(
               QStringLiteral("select %1 from ordcompra where oc_id=%2").arg(QLatin1String(campo)).arg(oc_id))
        .toString()
        .trimmed();
}

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

class PedidosCompraTeste : public BancoPedidos {};

} // namespace

TEST_F(PedidosCompraTeste, NovaOrdemFicaEmAbertoComValorZeroEParcelas) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.modalidade = u'C';
    const int id = CriaOrdem(c, {{QDate(2024, 7, 10), M(60)}, {QDate(2024, 8, 10), M(40)}});
    EXPECT_EQ(Campo(id, "oc_situacao"), "0");
    EXPECT_EQ(ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).toDouble(),
              0);
    EXPECT_EQ(Campo(id, "oc_obs"), "URGENTE");
    EXPECT_EQ(Campo(id, "oc_modalidade"), "C");
    EXPECT_EQ(Campo(id, "oc_moeda"), "R");
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select p_id_trans from ordcompra where oc_id=%1").arg(id)).isNull());
    EXPECT_EQ(Campo(id, "usu_id").toInt(), UsuarioFinanceiro);
    EXPECT_EQ(Campo(id, "usu_id_alter").toInt(), UsuarioFinanceiro);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_cp where oc_id=%1").arg(id)), 2);
}

TEST_F(PedidosCompraTeste, ConfirmarRecusaFreteEPrazoInvalidos) {
    struct Caso {
        const char* frete;
        const char* prazo;
        CampoRecusado esperado;
    };
    const Caso casos[] = {
        {"-1,00", "10", CampoRecusado::Frete},      {"", "10", CampoRecusado::Frete},
        {"abc", "10", CampoRecusado::Frete},        {"0", "", CampoRecusado::Prazo},
        {"0", "-2", CampoRecusado::Prazo},          {"1.250,50", "3,5", CampoRecusado::Prazo},
        {"0", "99999999999", CampoRecusado::Prazo},
    };
    for (const Caso& caso : casos) {
        PedidosCompra::Cabecalho c = CabecalhoPadrao();
        c.frete = QString::fromUtf8(caso.frete);
        c.prazo = QString::fromUtf8(caso.prazo);
        Roteiro().EsperaMensagem(caso.esperado == CampoRecusado::Frete
                                     ? QStringLiteral("Frete Inválido.")
                                     : QStringLiteral("Prazo de entrega inválido."));
        EXPECT_EQ(GravaOrdem(0, c, true, {}), 0) << caso.frete << " / " << caso.prazo;
    }
    // The freight is money: a fraction of a cent is told, not taken.
    for (const char* frete : {"12,345", "0,0001"}) {
        PedidosCompra::Cabecalho c = CabecalhoPadrao();
        c.frete = QString::fromUtf8(frete);
        Roteiro().EsperaMensagem(MensagemCentavos);
        EXPECT_EQ(GravaOrdem(0, c, true, {}), 0) << frete;
    }
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra")), 0);
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.freteConta = u'2';
    c.frete = QStringLiteral("0");
    EXPECT_GT(GravaOrdem(0, c, true, {}), 0);
}

// The term is read as every typed whole number is: zeros after the comma and a thousands point are no
// fault, and the figure stored is the one read.
TEST_F(PedidosCompraTeste, PrazoLidoComoNumeroDigitado) {
    const std::pair<const char*, const char*> casos[] = {{"10,0", "10"}, {"1.000", "1000"}, {" 7 ", "7"}};
    for (const auto& [digitado, gravado] : casos) {
        PedidosCompra::Cabecalho c = CabecalhoPadrao();
        c.prazo = QString::fromUtf8(digitado);
        const int id = GravaOrdem(0, c, true, {});
        ASSERT_GT(id, 0) << digitado;
        EXPECT_EQ(Campo(id, "oc_prazo_ent"), gravado) << digitado;
    }
}

TEST_F(PedidosCompraTeste, ValorEmDolarUsaTaxaDeCambio) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.moeda = u'D';
    c.taxa = QStringLiteral("5,20");
    const int id = CriaOrdem(c);
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 10, 2.0));
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-B"), QStringLiteral("PORCA"), 1, 3.5));
    EXPECT_NEAR(
        ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).toDouble(),
        122.20, 1e-9);
}

TEST_F(PedidosCompraTeste, TaxaVaziaGravaNulaEAprovaSoComParcelasZeradas) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.moeda = u'D';
    c.taxa = QString();
    const int id = CriaOrdem(c, {{QDate(2024, 7, 1), M(10)}});
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 2, 4.0));
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select oc_tx_cambio from ordcompra where oc_id=%1").arg(id)).isNull());
    EXPECT_TRUE(ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).isNull());
    Roteiro().RespondeSN(true, QStringLiteral("aprovar"));
    Roteiro().EsperaMensagem(QStringLiteral("Condições de pagamento não conferem com o valor total."));
    EXPECT_FALSE(Aprova(id));
    ExecutaTeste(QStringLiteral("delete from ordcompra_cp where oc_id=%1").arg(id));
    Roteiro().RespondeSN(true, QStringLiteral("aprovar"));
    Roteiro().EsperaMensagem(QStringLiteral("\"APROVADA\""));
    EXPECT_TRUE(Aprova(id));
}

TEST_F(PedidosCompraTeste, AprovacaoConfereParcelasComToleranciaDeUmCentavo) {
    struct Caso {
        double segunda;
        bool aprova;
    };
    for (const Caso caso : {Caso{49.99, true}, Caso{49.98, false}, Caso{50.01, true}, Caso{50.02, false}}) {
        const int id =
            CriaOrdem(CabecalhoPadrao(), {{QDate(2024, 7, 1), M(50)}, {QDate(2024, 8, 1), M(caso.segunda)}});
        ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 4, 25.0));
        Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja aprovar esta Ordem de Compra?"));
        Roteiro().EsperaMensagem(caso.aprova
                                     ? QStringLiteral("A situação dessa ordem de compra foi alterada para "
                                                      "\"APROVADA\".")
                                     : QStringLiteral("Condições de pagamento não conferem"));
        EXPECT_EQ(Aprova(id), caso.aprova) << caso.segunda;
        EXPECT_EQ(Campo(id, "oc_situacao"), caso.aprova ? "A" : "0");
        if (caso.aprova) EXPECT_EQ(Campo(id, "usu_id_aprv").toInt(), UsuarioFinanceiro);
    }
}

TEST_F(PedidosCompraTeste, AprovarRecusaSemItensOuForaDeAberto) {
    const int id = CriaOrdem(CabecalhoPadrao());
    Roteiro().EsperaMensagem(QStringLiteral("Os ítens não foram definidos."));
    EXPECT_FALSE(Aprova(id));
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 0.01));
    ForcaSituacao(id, 'C');
    Roteiro().EsperaMensagem(QStringLiteral("Esta Ordem de Compra não está em aberto."));
    EXPECT_FALSE(Aprova(id));
    Roteiro().EsperaMensagem(QStringLiteral("Esta Ordem de Compra não está aprovada."));
    EXPECT_FALSE(RemoveAprovacao(id));
    Roteiro().EsperaMensagem(QStringLiteral("Esta Ordem de Compra não está aprovada."));
    EXPECT_FALSE(Fatura(id));
}

TEST_F(PedidosCompraTeste, RemoverAprovacaoEFaturar) {
    const int id = CriaOrdem(CabecalhoPadrao());
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 0.01));
    ExecutaTeste(QStringLiteral("update ordcompra set oc_situacao='A',usu_id_aprv=5 where oc_id=%1").arg(id));
    Roteiro().RespondeSN(true, QStringLiteral("remover a aprovação"));
    Roteiro().EsperaMensagem(QStringLiteral("\"EM ABERTO\""));
    EXPECT_TRUE(RemoveAprovacao(id));
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select usu_id_aprv from ordcompra where oc_id=%1").arg(id)).isNull());
    ForcaSituacao(id, 'A');
    Roteiro().RespondeSN(true, QStringLiteral("faturar"));
    Roteiro().Cancela(TipoDialogo::PedeData, QStringLiteral("Defina a Data de Faturamento:"));
    EXPECT_FALSE(Fatura(id));
    EXPECT_EQ(Campo(id, "oc_situacao"), "A");
    Roteiro().RespondeSN(true, QStringLiteral("faturar"));
    DigitaData(QDate(2024, 6, 20), QStringLiteral("Defina a Data de Faturamento:"));
    Roteiro().EsperaMensagem(
        QStringLiteral("A situação dessa ordem de compra foi alterada para \"FATURADA\"."));
    EXPECT_TRUE(Fatura(id));
    EXPECT_EQ(Campo(id, "oc_situacao"), "F");
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select oc_data_fatur from ordcompra where oc_id=%1").arg(id)).toDate(),
        QDate(2024, 6, 20));
}

TEST_F(PedidosCompraTeste, AlterarOrdemAprovadaMantemParcelasERecalculaComTaxaGuardada) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.moeda = u'E';
    c.taxa = QStringLiteral("6,00");
    const int id = CriaOrdem(c, {{QDate(2024, 7, 1), M(60)}});
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 5, 2.0));
    ForcaSituacao(id, 'A');
    ExecutaTeste(QStringLiteral("update ordcompra set oc_valor=0 where oc_id=%1").arg(id));
    c.contato = QStringLiteral("PEDRO");
    c.prazo = QStringLiteral("20");
    c.lido = RegistroLido(QStringLiteral("ordcompra"), QStringLiteral("oc_id"), QString::number(id));
    EXPECT_EQ(GravaOrdem(id, c, false, {}), id);
    EXPECT_EQ(Campo(id, "oc_contato"), "PEDRO");
    EXPECT_EQ(Campo(id, "oc_prazo_ent"), "20");
    EXPECT_EQ(Campo(id, "oc_situacao"), "A");
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).toDouble(), 60);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_cp where oc_id=%1").arg(id)), 1);
}

TEST_F(PedidosCompraTeste, ApagarAbertaLevaItensEParcelasCancelarFaturadaOsMantem) {
    const int aberta = CriaOrdem(CabecalhoPadrao(), {{QDate(2024, 7, 1), M(10)}});
    ASSERT_TRUE(GravaItem(aberta, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 10));
    Roteiro().RespondeSN(false, QStringLiteral("Tem certeza que deseja apagar essa ordem de compra?"));
    EXPECT_EQ(ApagaOuCancela(aberta), Remocao::Nada);
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar essa ordem de compra?"));
    EXPECT_EQ(ApagaOuCancela(aberta), Remocao::Apagada);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_item where oc_id=%1").arg(aberta)), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_cp where oc_id=%1").arg(aberta)), 0);

    const int faturada = CriaOrdem(CabecalhoPadrao(), {{QDate(2024, 7, 1), M(10)}});
    ASSERT_TRUE(GravaItem(faturada, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 10));
    ForcaSituacao(faturada, 'F');
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja cancelar essa ordem de compra?"));
    Roteiro().EsperaMensagem(
        QStringLiteral("A situação dessa ordem de compra foi alterada para \"CANCELADA\"."));
    EXPECT_EQ(ApagaOuCancela(faturada), Remocao::Cancelada);
    EXPECT_EQ(Campo(faturada, "oc_situacao"), "C");
    EXPECT_EQ(Campo(faturada, "usu_id_aprv").toInt(), UsuarioFinanceiro);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_item where oc_id=%1").arg(faturada)),
              1);

    for (char s : {'P', 'R', 'C'}) {
        ForcaSituacao(faturada, s);
        EXPECT_EQ(ApagaOuCancela(faturada), Remocao::Nada) << s;
    }
}

TEST_F(PedidosCompraTeste, OrdemMudadaEmOutraEstacaoNaoEApagadaNemCancelada) {
    const QString cancelar = QStringLiteral("Tem certeza que deseja cancelar essa ordem de compra?");
    const QString apagar = QStringLiteral("Tem certeza que deseja apagar essa ordem de compra?");
    const struct {
        const char* nome;
        char lida;         // the state when the button is pressed
        const char* agora; // set by the other workstation while the question is up; null: deleted
        QString pergunta;  // empty: no question
    } casos[] = {
        {"faturada, recebida enquanto perguntava", 'F', "R", cancelar},
        {"faturada, cancelada enquanto perguntava", 'F', "C", cancelar},
        {"aberta, aprovada enquanto perguntava", '0', "A", apagar},
        {"aprovada, apagada enquanto perguntava", 'A', nullptr, apagar},
        {"listada faturada, já recebida", 'R', "R", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = CriaOrdem(CabecalhoPadrao());
        ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 10));
        ForcaSituacao(id, c.lida);
        SegundaEstacao b;
        if (!c.pergunta.isEmpty()) {
            Roteiro().RespondeSN(true, c.pergunta);
            b.AntesDaEscrita([&] {
                Bdfb->ExecSQL(c.agora ? QStringLiteral("update ordcompra set oc_situacao='%1' where oc_id=%2")
                                            .arg(QLatin1String(c.agora))
                                            .arg(id)
                                      : QStringLiteral("delete from ordcompra where oc_id=%1").arg(id));
            });
        }
        Roteiro().EsperaMensagem(c.agora ? MsgSituacaoMudou(QLatin1Char(c.agora[0]))
                                         : MsgRegistroApagadoOutraEstacao);
        EXPECT_EQ(ApagaOuCancela(id, u'F'), Remocao::Nada);
        EXPECT_EQ(Campo(id, "oc_situacao"), c.agora ? QString::fromLatin1(c.agora) : QString());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(PedidosCompraTeste, ItemSemCadastroSoEmOrdemAtivoOuConsumo) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.modalidade = u'A';
    const int ativo = CriaOrdem(c);
    Roteiro().RespondeSN(false, QStringLiteral("Escolha a opção de lançamento do ítem:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral(" Torno mecânico "),
                            QStringLiteral("descrição"));
    DigitaNumero(2, QStringLiteral("Digite a Quantidade:"));
    DigitaNumero(1500.5, QStringLiteral("Digite o Valor:"));
    bool procurou = false;
    EXPECT_TRUE(InsereItem(ativo, [&procurou] {
        procurou = true;
        return QString();
    }));
    EXPECT_FALSE(procurou);
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select mat_id from ordcompra_item where oc_id=%1").arg(ativo)).isNull());
    EXPECT_EQ(ValorTeste(QStringLiteral("select mat_descricao from ordcompra_item where oc_id=%1").arg(ativo))
                  .toString(),
              "Torno mecânico");
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(ativo)).toDouble(),
        3001);

    // A normal order goes straight to the product search, without the question. With fractional
    // quantities off, 3,9 used to become 3 unseen: it is refused now, and 3 taken.
    const int normal = CriaOrdem(CabecalhoPadrao());
    DigitaNumero(3.9, QStringLiteral("Digite a Quantidade:"));
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade Inválida."));
    EXPECT_FALSE(InsereItem(normal, [] { return QStringLiteral("OC-B"); }));
    DigitaNumero(3, QStringLiteral("Digite a Quantidade:"));
    DigitaNumero(2.5, QStringLiteral("Digite o Valor:"));
    EXPECT_TRUE(InsereItem(normal, [] { return QStringLiteral("OC-B"); }));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select mat_descricao from ordcompra_item where oc_id=%1").arg(normal))
            .toString(),
        "PORCA");
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select ioc_quant from ordcompra_item where oc_id=%1").arg(normal)).toInt(),
        3);
}

TEST_F(PedidosCompraTeste, ItemPesadoGuardaAFracaoOndeAEmpresaVendePorPeso) {
    // 2,5 kg ordered is 2,5 stored and valued (2,5 x 4 = 10), registered or not; a serial-controlled
    // product stays whole.
    const QChar antes = std::exchange(QuantFracionada, QChar(u'S'));
    ExecutaTeste(QStringLiteral("update materiais set mat_ns='C' where mat_id='OC-B'"));
    const int id = CriaOrdem(CabecalhoPadrao());
    DigitaNumero(2.5, QStringLiteral("Digite a Quantidade:"));
    DigitaNumero(4, QStringLiteral("Digite o Valor:"));
    EXPECT_TRUE(InsereItem(id, [] { return QStringLiteral("OC-A"); }));
    DigitaNumero(2.5, QStringLiteral("Digite a Quantidade:"));
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade Inválida."));
    EXPECT_FALSE(InsereItem(id, [] { return QStringLiteral("OC-B"); }));
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.modalidade = u'C';
    const int consumo = CriaOrdem(c);
    Roteiro().RespondeSN(false, QStringLiteral("Escolha a opção de lançamento do ítem:"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Farinha"), QStringLiteral("descrição"));
    DigitaNumero(0.75, QStringLiteral("Digite a Quantidade:"));
    DigitaNumero(4, QStringLiteral("Digite o Valor:"));
    EXPECT_TRUE(InsereItem(consumo, [] { return QString(); }));
    QuantFracionada = antes;
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select ioc_quant from ordcompra_item where oc_id=%1").arg(id)).toDouble(),
        2.5);
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).toDouble(), 10);
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select ioc_quant from ordcompra_item where oc_id=%1").arg(consumo))
            .toDouble(),
        0.75);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_item where oc_id=%1").arg(id)), 1);
}

TEST_F(PedidosCompraTeste, ItemComQuantidadeOuValorInvalidoNaoEGravado) {
    const int id = CriaOrdem(CabecalhoPadrao());
    DigitaNumero(0, QStringLiteral("Digite a Quantidade:"));
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade Inválida."));
    EXPECT_FALSE(InsereItem(id, [] { return QStringLiteral("OC-A"); }));
    DigitaNumero(1, QStringLiteral("Digite a Quantidade:"));
    DigitaNumero(-3, QStringLiteral("Digite o Valor:"));
    Roteiro().EsperaMensagem(QStringLiteral("Valor Inválido."));
    EXPECT_FALSE(InsereItem(id, [] { return QStringLiteral("OC-A"); }));
    EXPECT_FALSE(InsereItem(id, [] { return QString(); }));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_item where oc_id=%1").arg(id)), 0);
}

TEST_F(PedidosCompraTeste, RemoverItemRecalculaValor) {
    const int id = CriaOrdem(CabecalhoPadrao());
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 2, 5));
    ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-B"), QStringLiteral("PORCA"), 1, 7));
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"));
    EXPECT_TRUE(RemoveItem(id, ItemDe(id, QStringLiteral("OC-A"))));
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select oc_valor from ordcompra where oc_id=%1").arg(id)).toDouble(), 7);
}

// The items, the header and the approval claim what they were decided on: another workstation's
// approval, change or deletion made meanwhile is told and nothing of this one is written.
TEST_F(PedidosCompraTeste, ItensEAprovacaoComOrdemMudadaEmOutraEstacao) {
    const QString remover = QStringLiteral("Tem certeza que deseja remover o ítem selecionado?");
    const QString aprovar = QStringLiteral("Tem certeza que deseja aprovar esta Ordem de Compra?");
    enum class Acao { InsereItem, RemoveItem, Aprova, AlteraAberta };
    const struct {
        const char* nome;
        Acao acao;
        const char* outra; // the other workstation's statement, %1 the order
        QString recusa;
        int itens; // the order's items afterwards
        const char* situacao;
    } casos[] = {
        {"item inserido em ordem aprovada", Acao::InsereItem,
         "update ordcompra set oc_situacao='A' where oc_id=%1", MsgSituacaoMudou(u'A'), 1, "A"},
        {"item removido de ordem aprovada", Acao::RemoveItem,
         "update ordcompra set oc_situacao='A' where oc_id=%1", MsgSituacaoMudou(u'A'), 1, "A"},
        {"item já removido", Acao::RemoveItem, "delete from ordcompra_item where oc_id=%1",
         MsgRegistroApagadoOutraEstacao, 0, "0"},
        {"aprovada com item novo", Acao::Aprova,
         "execute block as begin insert into ordcompra_item(oci_id,oc_id,mat_id,mat_descricao,ioc_quant,"
         "ioc_prcom,ioc_quant_r) values(90000+%1,%1,'OC-B','PORCA',1,3,0); update ordcompra set oc_valor=23 "
         "where oc_id=%1; end",
         QStringLiteral("Condições de pagamento não conferem com o valor total."), 2, "0"},
        {"aprovada sem itens", Acao::Aprova, "delete from ordcompra_item where oc_id=%1",
         QStringLiteral("Os ítens não foram definidos."), 0, "0"},
        {"parcelas de ordem aprovada", Acao::AlteraAberta,
         "update ordcompra set oc_situacao='A' where oc_id=%1", MsgSituacaoMudou(u'A'), 1, "A"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = CriaOrdem(CabecalhoPadrao(), {{QDate(2024, 7, 1), M(20)}});
        ASSERT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 2, 10));
        SegundaEstacao b;
        const QString outra = QString::fromLatin1(c.outra).arg(id);
        b.AntesDaEscrita([&] { Bdfb->ExecSQL(outra); });
        Roteiro().Limpa();
        if (c.acao == Acao::RemoveItem) Roteiro().RespondeSN(true, remover);
        if (c.acao == Acao::Aprova) Roteiro().RespondeSN(true, aprovar);
        Roteiro().EsperaMensagem(c.recusa);
        switch (c.acao) {
        case Acao::InsereItem:
            EXPECT_FALSE(GravaItem(id, QStringLiteral("OC-B"), QStringLiteral("PORCA"), 1, 3));
            break;
        case Acao::RemoveItem:
            EXPECT_FALSE(RemoveItem(id, ItemDe(id, QStringLiteral("OC-A"))));
            break;
        case Acao::Aprova:
            EXPECT_FALSE(Aprova(id));
            break;
        case Acao::AlteraAberta:
            EXPECT_EQ(GravaOrdem(id, CabecalhoPadrao(), true, {{QDate(2024, 8, 1), M(5)}}), 0);
            break;
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_item where oc_id=%1").arg(id)),
                  c.itens);
        EXPECT_EQ(Campo(id, "oc_situacao"), QString::fromLatin1(c.situacao));
        EXPECT_EQ(
            Contagem(
                QStringLiteral("select count(*) from ordcompra_cp where oc_id=%1 and occ_valor=20").arg(id)),
            1);
    }
}

// The header changed on another workstation after "Alterar" read it: this save is refused in words and
// the other's change stays; read again, it goes through.
TEST_F(PedidosCompraTeste, CabecalhoMudadoEmOutraEstacaoNaoESobrescrito) {
    const int id = CriaOrdem(CabecalhoPadrao());
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.lido = RegistroLido(QStringLiteral("ordcompra"), QStringLiteral("oc_id"), QString::number(id));
    c.obs = QStringLiteral("DESTA ESTACAO");
    SegundaEstacao b;
    b.AntesDaEscrita([id] {
        Bdfb->ExecSQL(QStringLiteral("update ordcompra set oc_obs=\"DA OUTRA\" where oc_id=%1").arg(id));
    });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_EQ(GravaOrdem(id, c, false, {}), 0);
    EXPECT_EQ(Campo(id, "oc_obs").trimmed(), QStringLiteral("DA OUTRA"));

    c.lido = RegistroLido(QStringLiteral("ordcompra"), QStringLiteral("oc_id"), QString::number(id));
    EXPECT_EQ(GravaOrdem(id, c, false, {}), id);
    EXPECT_EQ(Campo(id, "oc_obs").trimmed(), QStringLiteral("DESTA ESTACAO"));
}

TEST_F(PedidosCompraTeste, TransportadoraDefinidaEmOutraEstacaoDuranteABusca) {
    const int id = CriaOrdem(CabecalhoPadrao());
    Direitos.fill(u'N');
    Direitos[DireitoIA] = u'S';
    QString atual;
    ASSERT_TRUE(PodeDefinirTransportadora(id, atual));
    SegundaEstacao b;
    b.Faz(
        [id] { Bdfb->ExecSQL(QStringLiteral("update ordcompra set p_id_trans=0 where oc_id=%1").arg(id)); });
    Roteiro().EsperaMensagem(
        QStringLiteral("A transportadora dessa ordem de compra foi definida em outra estação."));
    EXPECT_FALSE(DefineTransportadora(id, Transportadora, atual));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(id, "p_id_trans").toInt(), 0);

    // The administrator too replaces only the carrier the search opened on.
    Direitos[0] = u'S';
    ASSERT_TRUE(PodeDefinirTransportadora(id, atual));
    EXPECT_EQ(atual, QStringLiteral("0"));
    b.Faz([id] {
        Bdfb->ExecSQL(
            QStringLiteral("update ordcompra set p_id_trans=%1 where oc_id=%2").arg(Transportadora).arg(id));
    });
    Roteiro().EsperaMensagem(
        QStringLiteral("A transportadora dessa ordem de compra foi definida em outra estação."));
    EXPECT_FALSE(DefineTransportadora(id, 0, atual));
    EXPECT_EQ(Campo(id, "p_id_trans").toInt(), Transportadora);
}

TEST_F(PedidosCompraTeste, DireitosDasOrdens) {
    const int id = CriaOrdem(CabecalhoPadrao());
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(InsereItem(id, [] { return QStringLiteral("OC-A"); }));
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(Aprova(id));
    // The right to insert defines the first carrier; changing it is for the administrator.
    Direitos[DireitoIA] = u'S';
    QString atual;
    EXPECT_TRUE(PodeDefinirTransportadora(id, atual));
    EXPECT_TRUE(DefineTransportadora(id, 0, atual));
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(PodeDefinirTransportadora(id, atual));
    Direitos[0] = u'S';
    EXPECT_TRUE(PodeDefinirTransportadora(id, atual));
    EXPECT_TRUE(DefineTransportadora(id, Transportadora, atual));
    EXPECT_EQ(Campo(id, "p_id_trans").toInt(), Transportadora);
}

TEST(LinhaParcelaOC, FormatoDeIdaEVolta) {
    const Parcela p{QDate(2024, 3, 5), Moeda::DeDouble(1234.5)};
    const QString linha = LinhaParcela(p);
    EXPECT_EQ(linha, QStringLiteral("05/03/2024          1234,50"));
    EXPECT_EQ(linha.size(), 27);
    Parcela lida;
    ASSERT_TRUE(LeLinhaParcela(linha, lida));
    EXPECT_EQ(lida.data, p.data);
    EXPECT_EQ(lida.valor, p.valor);
}
