#include "finance/baixas.h"

#include "finance/caixa_movimentos.h"
#include "finance/caixa_transferencias.h"
#include "finance/caixas.h"

#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/geradores_teste.h"
#include "tests/support/segunda_estacao.h"

#include <functional>

namespace {

const QDate Dia = QDate(2024, 6, 14);
const QString Pessoa = QStringLiteral("7301 - CLIENTE DAS BAIXAS");

Moeda M(const char* texto) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(QString::fromLatin1(texto), m)) << texto;
    return m;
}

void EsvaziaCaixas() {
    for (const char* tabela :
         {"caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa_historico", "caixa"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    RecomecaGeradoresTeste();
}

void InsereCaixa(int id, const QString& nome, const QString& minimo = QStringLiteral("null")) {
    ExecutaTeste(QStringLiteral("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao,cx_limite_min) "
                                "values(%1,'I','%2','A',%3)")
                     .arg(id)
                     .arg(nome, minimo));
}

void DigitaValor(double valor, const QString& contem = QStringLiteral("Digite o Valor:")) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

// The last value prompt.
PedidoDialogo UltimoPedidoDeValor() {
    for (auto i = Roteiro().Mostrados().rbegin(); i != Roteiro().Mostrados().rend(); ++i)
        if (i->tipo == TipoDialogo::PedeValor) return *i;
    ADD_FAILURE() << "no value prompt";
    return {};
}

// The value the last value prompt offered.
double ValorOferecido() {
    return UltimoPedidoDeValor().valorInicial;
}

// A write-off of `valor` registered; `parcial` answers the partial question.
int Registra(int cpr_id, double valor, bool parcial) {
    DigitaValor(valor);
    if (parcial) Roteiro().RespondeSN(true, "baixa parcial");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, " pago no balcao ", "Observação:");
    const Baixas::ResultadoCadastro r = Baixas::CadastraBaixa(cpr_id);
    EXPECT_EQ(r.feito, Baixas::Cadastro::Registrada);
    return r.cb_id;
}

int Estorna(int cpr_id, double valor, bool parcial) {
    DigitaValor(valor);
    if (parcial) Roteiro().RespondeSN(true, "estorno parcial");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "devolvido");
    return Baixas::CadastraEstorno(cpr_id).cb_id;
}

// Status, paid value and write-off day of the account.
QString Conta(int cpr_id) {
    return TextoTeste(QStringLiteral("select cpr_situacao||'|'||cast(cpr_valor_pago as numeric(18,2))||'|'||"
                                     "coalesce(cast(cpr_dt_baixa as date),'-') from conta_pr where cpr_id=%1")
                          .arg(cpr_id));
}

// Type, value, day, document and history of the movement of a write-off row.
QString Movimento(int cb_id) {
    return TextoTeste(QStringLiteral("select m.cxm_tipo||'|'||cast(m.cxm_valor as numeric(18,2))||'|'||"
                                     "cast(m.cxm_data as date)||'|'||m.cxm_doc||'|'||m.cxm_historico||'|'||"
                                     "m.cx_id from conta_pr_baixa b join caixa_mov m on m.cxm_id=b.cxm_id "
                                     "where b.cb_id=%1")
                          .arg(cb_id));
}

QString Linha(int cb_id) {
    return TextoTeste(QStringLiteral("select cb_situacao||'|'||cast(cb_valor as numeric(18,2))||'|'||"
                                     "coalesce(cast(cb_data_bx as date),'-')||'|'||coalesce(cb_obs,'-') "
                                     "from conta_pr_baixa where cb_id=%1")
                          .arg(cb_id));
}

int Movimentos() {
    return Contagem("select count(*) from caixa_mov");
}

class BaixasTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        EsvaziaCaixas();
        InsereCaixa(1, "CAIXA GERAL");
        InsereCaixa(2, "BANCO COM LIMITE", "0");
        InserePessoa(7301, "CLIENTE DAS BAIXAS");
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        EsvaziaCaixas();
    }
};

TEST_F(BaixasTeste, BaixaParcialDepoisTotalPorTipoDeConta) {
    struct Caso {
        char tipo;
        const char* sinal;
        const char* inicio;
    };
    for (const Caso& caso : {Caso{'R', "", "Baixa CRec. "}, Caso{'P', "-", "Baixa CPag. "}}) {
        SCOPED_TRACE(caso.tipo);
        EsvaziaFinanceiro();
        ExecutaTeste("delete from caixa_mov");
        InserePessoa(7301, "CLIENTE DAS BAIXAS");
        InsereConta({.id = 1, .tipo = caso.tipo, .pessoa = 7301, .vencimento = Dia, .titulo = "123"});
        const int primeira = Registra(1, 60, true);
        EXPECT_EQ(ValorOferecido(), 100);
        // Money keeps centavos: a write-off of 33,3333 took four decimals and left 0,0067 open.
        EXPECT_EQ(UltimoPedidoDeValor().casas, 2);
        EXPECT_TRUE(UltimoPedidoDeValor().centavos);
        // Registering moves nothing.
        EXPECT_EQ(Linha(primeira), "A|60.00|-|PAGO NO BALCAO");
        EXPECT_EQ(Conta(1), "A|0.00|-");
        EXPECT_EQ(Movimentos(), 0);

        EXPECT_EQ(Baixas::Confirma(primeira, Dia, 1), u'P');
        const QString historico = QString::fromLatin1(caso.inicio) + Pessoa.leftJustified(25) + " NF 123";
        EXPECT_EQ(
            Movimento(primeira).toStdString(),
            ("C|" + QLatin1String(caso.sinal) + "60.00|2024-06-14|1|" + historico + "|1").toStdString());
        EXPECT_EQ(Linha(primeira), "C|60.00|2024-06-14|PAGO NO BALCAO");
        EXPECT_EQ(Contagem(QStringLiteral("select usu_id from conta_pr_baixa where cb_id=%1").arg(primeira)),
                  UsuarioFinanceiro);
        EXPECT_EQ(Conta(1), "P|60.00|2024-06-14");
        EXPECT_EQ(TdmoB::CX_SALDO(1), M(caso.tipo == 'R' ? "60" : "-60"));

        DigitaValor(50);
        Roteiro().EsperaMensagem("Valor superior ao que está em aberto.");
        EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
        EXPECT_EQ(ValorOferecido(), 40);
        const int segunda = Registra(1, 40, false);
        EXPECT_EQ(Baixas::Confirma(segunda, Dia.addDays(3), 1), u'B');
        EXPECT_EQ(Conta(1), "B|100.00|2024-06-17");
        EXPECT_EQ(TdmoB::CX_SALDO(1), M(caso.tipo == 'R' ? "100" : "-100"));

        // A confirmed row is confirmed once only.
        Roteiro().EsperaMensagem("Essa baixa já foi confirmada.");
        EXPECT_TRUE(Baixas::Confirma(segunda, Dia, 1).isNull());
        EXPECT_EQ(Movimentos(), 2);
        Roteiro().EsperaMensagem("Para cadastramento de baixa, a conta deve está em aberto ou parcial.");
        EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    }
}

// An older database holds an account of 33,3334. It was offered whole: a write-off of 33,33 left 0,0034 open
// for ever and 33,34 was refused as more than is open. Money moves in cents: the open value is offered to
// the cent, a fraction of a cent is refused in words, and the cents offered settle the account.
TEST_F(BaixasTeste, FracaoDeCentavoDeBaseAntigaQuitadaPeloValorEmCentavos) {
    InsereConta({.id = 1, .tipo = 'R', .pessoa = 7301, .vencimento = Dia, .valor = 33.3334, .titulo = "9"});
    const struct {
        double digitado;
        QString mensagem;
    } recusas[] = {
        {33.3334, MensagemCentavos},
        {33.335, MensagemCentavos},
        {33.34, QStringLiteral("Valor superior ao que está em aberto.")},
        {-33.33, QStringLiteral("Valor Inválido.")},
        {1e9, QStringLiteral("Valor superior ao que está em aberto.")},
    };
    for (const auto& c : recusas) {
        SCOPED_TRACE(c.digitado);
        DigitaValor(c.digitado);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
        EXPECT_EQ(ValorOferecido(), 33.33);
    }
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 0);
    // No question of a partial write-off: 33,33 is all that is open.
    const int cb_id = Registra(1, 33.33, false);
    EXPECT_EQ(Baixas::Confirma(cb_id, Dia, 1), u'B');
    EXPECT_EQ(Conta(1), "B|33.33|2024-06-14");
    EXPECT_EQ(TdmoB::CX_SALDO(1), M("33.33"));
    // Its reversal offers the cents paid and gives the account back open.
    EXPECT_NE(Estorna(1, 33.33, false), 0);
    EXPECT_EQ(ValorOferecido(), 33.33);
}

// An observation longer than its column is told and asked again with what was typed, never cut unseen.
TEST_F(BaixasTeste, ObservacaoLongaPedidaDeNovoSemCortar) {
    InsereConta({.id = 1, .tipo = 'R', .pessoa = 7301, .vencimento = Dia, .titulo = "123"});
    const QString longa = QStringLiteral("pago no balcao pelo irmao do cliente, que trouxe o boleto vencido");
    DigitaValor(100);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, longa, "Observação:");
    Roteiro().EsperaMensagem(
        QStringLiteral("O texto tem %1 caracteres e cabem 50: encurte-o.").arg(longa.size()));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "pago pelo irmao do cliente", "Observação:");
    const Baixas::ResultadoCadastro r = Baixas::CadastraBaixa(1);
    ASSERT_EQ(r.feito, Baixas::Cadastro::Registrada);
    EXPECT_EQ(Linha(r.cb_id), "A|100.00|-|PAGO PELO IRMAO DO CLIENTE");
}

TEST_F(BaixasTeste, EstornoDevolveContaECaixa) {
    InsereConta({.id = 1, .pessoa = 7301, .vencimento = Dia, .titulo = "77"});
    EXPECT_EQ(Baixas::Confirma(Registra(1, 100, false), Dia, 1), u'B');

    DigitaValor(120);
    Roteiro().EsperaMensagem("Valor superior ao que foi baixado.");
    EXPECT_EQ(Baixas::CadastraEstorno(1).cb_id, 0);
    EXPECT_EQ(ValorOferecido(), 100);
    EXPECT_EQ(UltimoPedidoDeValor().casas, 2);
    EXPECT_TRUE(UltimoPedidoDeValor().centavos);
    DigitaValor(-10);
    Roteiro().EsperaMensagem("Valor Inválido.");
    EXPECT_EQ(Baixas::CadastraEstorno(1).cb_id, 0);

    const int estorno = Estorna(1, 30, true);
    EXPECT_EQ(Linha(estorno), "A|-30.00|-|DEVOLVIDO");
    EXPECT_EQ(Baixas::Confirma(estorno, Dia, 1), u'P');
    EXPECT_EQ(Movimento(estorno),
              "C|-30.00|2024-06-14|1|Estorno CRec. " + Pessoa.leftJustified(25) + " NF 77|1");
    EXPECT_EQ(Conta(1), "P|70.00|2024-06-14");

    // The rest of it brings everything back as it was before the write-off.
    EXPECT_EQ(Baixas::Confirma(Estorna(1, 70, false), Dia, 1), u'A');
    EXPECT_EQ(Conta(1), "A|0.00|2024-06-14");
    EXPECT_EQ(TdmoB::CX_SALDO(1), Moeda());
    Roteiro().EsperaMensagem(
        "Para cadastramento de estorno, a conta deve está em parcial, baixada ou descontada.");
    EXPECT_EQ(Baixas::CadastraEstorno(1).cb_id, 0);
    // And it is open again for a new write-off of the whole value.
    DigitaValor(100);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Registrada);
    EXPECT_EQ(ValorOferecido(), 100);
}

TEST_F(BaixasTeste, BaixasRegistradasContamNoAberto) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int a = Registra(1, 50, true);
    const int b = Registra(1, 50, false);
    EXPECT_EQ(ValorOferecido(), 50);
    EXPECT_EQ(Baixas::Confirma(a, Dia, 1), u'P');
    EXPECT_EQ(Baixas::Confirma(b, Dia, 1), u'B');
    EXPECT_EQ(Conta(1), "B|100.00|2024-06-14");
    // Without a person the history keeps the blanks' place and is trimmed.
    EXPECT_EQ(TextoTeste(QStringLiteral("select m.cxm_historico from caixa_mov m join conta_pr_baixa b on "
                                        "b.cxm_id=m.cxm_id where b.cb_id=%1")
                             .arg(a)),
              "Baixa CRec. " + QString(25, u' ') + " NF");
}

TEST_F(BaixasTeste, ContaNegativaBaixadaEmValoresNegativos) {
    InsereConta({.id = 1, .pessoa = 7301, .vencimento = Dia, .valor = -50});
    DigitaValor(20);
    Roteiro().EsperaMensagem("Valor Inválido.");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    DigitaValor(0);
    Roteiro().EsperaMensagem("Valor Inválido.");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    const int baixa = Registra(1, -20, true);
    EXPECT_EQ(ValorOferecido(), -50);
    EXPECT_EQ(Baixas::Confirma(baixa, Dia, 1), u'P');
    EXPECT_EQ(Conta(1), "P|-20.00|2024-06-14");
    EXPECT_EQ(TdmoB::CX_SALDO(1), M("-20"));
    EXPECT_TRUE(Movimento(baixa).contains("|Baixa CRec. "));
    // Its reversal is positive.
    EXPECT_EQ(Baixas::Confirma(Estorna(1, -20, false), Dia, 1), u'A');
    EXPECT_EQ(Conta(1), "A|0.00|2024-06-14");
}

TEST_F(BaixasTeste, DescontoDeTituloEQuitacaoPeloCliente) {
    InsereConta({.id = 1, .pessoa = 7301, .vencimento = Dia, .acresDesc = 10});
    InsereAdicional(1, "JUROS", 10, Dia);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "banco x");
    const int desconto = Baixas::DescontaTitulo(1).cb_id;
    ASSERT_GT(desconto, 0);
    EXPECT_EQ(Linha(desconto), "D|110.00|-|BANCO X");
    EXPECT_EQ(Baixas::Confirma(desconto, Dia, 1), u'D');
    EXPECT_EQ(Conta(1), "D|110.00|2024-06-14");
    EXPECT_TRUE(Movimento(desconto).startsWith("C|110.00|"));

    Roteiro().RespondeSN(false, "Tem certeza que deseja informar a baixa desse título descontado?");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    Roteiro().RespondeSN(true, "título descontado");
    const Baixas::ResultadoCadastro r = Baixas::CadastraBaixa(1);
    EXPECT_EQ(r.feito, Baixas::Cadastro::Quitada);
    EXPECT_EQ(
        TextoTeste(QStringLiteral("select cb_situacao||'|'||cast(cb_valor as integer)||'|'||cb_obs||'|'||"
                                  "iif(cb_data_bx=current_date,'hoje','nada')||'|'||"
                                  "coalesce(cxm_id,0) from conta_pr_baixa where cb_id=%1")
                       .arg(r.cb_id))
            .toStdString(),
        "C|0|TITULO QUITADO PELO CLIENTE|hoje|0");
    EXPECT_EQ(Conta(1), "B|110.00|2024-06-14");
    EXPECT_EQ(Movimentos(), 1);
}

// What a registration was decided on (the open value, the discounted state) changed on another
// workstation while its questions were up: nothing is registered and the user is told.
TEST_F(BaixasTeste, ContaMudadaEmOutraEstacaoEnquantoPerguntava) {
    // A write-off of the whole value registered elsewhere while "Observação:" was asked.
    InsereConta({.id = 1, .pessoa = 7301, .vencimento = Dia});
    DigitaValor(100);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "balcao", "Observação:");
    Roteiro().Durante([] {
        SegundaEstacao b;
        b.Faz([] {
            Bdfb->ExecSQL(
                QStringLiteral("insert into conta_pr_baixa(cb_id,cpr_id,cb_valor,cb_situacao,usu_id) "
                               "values(900,1,100,'A',%1)")
                    .arg(UsuarioFinanceiro));
        });
    });
    Roteiro().EsperaMensagem(Baixas::MsgContaAlterada);
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa where cpr_id=1"), 1);

    // A discounted title's payment while the account was taken out of "D" elsewhere.
    InsereConta({.id = 2, .pessoa = 7301, .vencimento = Dia});
    ExecutaTeste("update conta_pr set cpr_situacao='D' where cpr_id=2");
    Roteiro().RespondeSN(true, "título descontado");
    Roteiro().Durante([] {
        SegundaEstacao b;
        b.Faz([] { Bdfb->ExecSQL("update conta_pr set cpr_situacao='A' where cpr_id=2"); });
    });
    Roteiro().EsperaMensagem(Baixas::MsgContaAlterada);
    EXPECT_EQ(Baixas::CadastraBaixa(2).feito, Baixas::Cadastro::Nada);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa where cpr_id=2"), 0);
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=2"), "A");
}

TEST_F(BaixasTeste, DescontoDeTituloRecusado) {
    InsereConta({.id = 1, .vencimento = Dia, .pago = 10, .situacao = 'P'});
    InsereConta({.id = 2, .vencimento = Dia});
    InsereBaixa(1, 2, 10, 'A', Dia);
    InsereConta({.id = 3, .vencimento = Dia, .valor = 10, .acresDesc = -10});
    InsereAdicional(3, "DESCONTO", -10, Dia);
    InsereConta({.id = 4, .tipo = 'P', .vencimento = Dia});
    InsereConta({.id = 5, .vencimento = Dia, .valor = -10});
    Roteiro().EsperaMensagem("Para descontar o título, a conta deve está em aberto.");
    EXPECT_EQ(Baixas::DescontaTitulo(1).cb_id, 0);
    Roteiro().EsperaMensagem("Esse título não pode ser descontado porque existe alguma baixa cadastrada.");
    EXPECT_EQ(Baixas::DescontaTitulo(2).cb_id, 0);
    Roteiro().EsperaMensagem("Essa conta não tem valor em aberto.");
    EXPECT_EQ(Baixas::DescontaTitulo(3).cb_id, 0);
    // Payables and negative receivables can't be discounted: nothing is asked.
    EXPECT_EQ(Baixas::DescontaTitulo(4).cb_id, 0);
    EXPECT_EQ(Baixas::DescontaTitulo(5).cb_id, 0);
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 1);
}

TEST_F(BaixasTeste, LimiteDoCaixaRecusaSemGravar) {
    InsereConta({.id = 1, .tipo = 'P', .vencimento = Dia});
    const int baixa = Registra(1, 100, false);
    Roteiro().EsperaMensagem("Limite mínimo excedido para o caixa \"2-BANCO COM LIMITE\".");
    EXPECT_TRUE(Baixas::Confirma(baixa, Dia, 2).isNull());
    EXPECT_EQ(Linha(baixa), "A|100.00|-|PAGO NO BALCAO");
    EXPECT_EQ(Conta(1), "A|0.00|-");
    EXPECT_EQ(Movimentos(), 0);
    // With money in the box it passes, down to exactly the minimum.
    ExecutaTeste(
        QStringLiteral("insert into caixa_mov(cxm_id,cx_id,cxm_tipo,cxm_data,cxm_historico,cxm_valor,"
                       "usu_id) values(50,2,'L','2024-06-01','DEPOSITO',100,%1)")
            .arg(UsuarioFinanceiro));
    EXPECT_EQ(Baixas::Confirma(baixa, Dia, 2), u'B');
    EXPECT_EQ(TdmoB::CX_SALDO(2), Moeda());
}

TEST_F(BaixasTeste, DataAnteriorAConciliacaoOuAoTituloRecusadaNaConfirmacao) {
    ExecutaTeste(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(1,'2024-06-10',%1)")
                     .arg(UsuarioFinanceiro));
    InsereConta({.id = 1, .vencimento = Dia, .titulo = "4512"});
    ExecutaTeste("update conta_pr set not_dt='2024-06-12' where cpr_id=1");
    const int baixa = Registra(1, 100, false);
    const struct {
        QDate dia;
        const char* mensagem;
    } recusas[] = {
        // A reconciled balance never changes after the fact: the manual movements' rule and message.
        {QDate(2024, 6, 9), "Data inferior à última conciliação."},
        {QDate(2024, 6, 11), "Data da baixa inferior à data do título."},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.mensagem);
        Roteiro().EsperaMensagem(QString::fromUtf8(r.mensagem));
        EXPECT_TRUE(Baixas::Confirma(baixa, r.dia, 1).isNull());
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Movimentos(), 0);
        EXPECT_EQ(Linha(baixa), "A|100.00|-|PAGO NO BALCAO");
        EXPECT_EQ(Conta(1), "A|0.00|-");
    }
    // The title's own day is accepted; a title without a date has no such bound.
    EXPECT_EQ(Baixas::Confirma(baixa, QDate(2024, 6, 12), 1), u'B');
    InsereConta({.id = 2, .vencimento = Dia});
    EXPECT_EQ(Baixas::Confirma(Registra(2, 100, false), QDate(2024, 6, 10), 1), u'B');
    // Nor an account without a title number: its date is only the day the entry panel proposed (the
    // entry or a later change of its history), and a bill paid before it was typed in was refused its
    // real day of payment.
    InsereConta({.id = 3, .vencimento = Dia});
    ExecutaTeste("update conta_pr set not_dt='2024-06-12' where cpr_id=3");
    EXPECT_EQ(Baixas::Confirma(Registra(3, 100, false), QDate(2024, 6, 11), 1), u'B');
    EXPECT_EQ(Movimentos(), 3);
}

// A new row confirmed at once: a confirmation refused (a day before the reconciliation or the title, a box
// past its limit) leaves no row behind, neither registered nor confirmed; an accepted one writes the row
// confirmed with its movement, in one go. The bill used to keep an undated pending write-off.
TEST_F(BaixasTeste, ConfirmadaAoCadastrarRecusadaNaoDeixaLinha) {
    ExecutaTeste(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(1,'2024-06-10',%1)")
                     .arg(UsuarioFinanceiro));
    const auto agora = [](QDate dia, int cx_id) {
        return [dia, cx_id] { return Baixas::ConfirmacaoAgora{Baixas::ConfirmacaoAgora::Agora, dia, cx_id}; };
    };
    const struct {
        const char* caso;
        char situacao; // of the account: 'A' write-off or title discount, 'B' reversal
        QDate dia;
        int cx_id;
        const char* recusa;
    } casos[] = {
        {"baixa antes da conciliacao", 'A', QDate(2024, 6, 9), 1, "Data inferior à última conciliação."},
        {"baixa antes do titulo", 'A', QDate(2024, 6, 11), 1, "Data da baixa inferior à data do título."},
        {"desconto antes da conciliacao", 'D', QDate(2024, 6, 9), 1, "Data inferior à última conciliação."},
        {"estorno antes da conciliacao", 'B', QDate(2024, 6, 9), 1, "Data inferior à última conciliação."},
        {"estorno alem do limite do caixa", 'B', Dia, 2, "Limite mínimo excedido para o caixa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EsvaziaFinanceiro();
        InsereConta({.id = 1,
                     .vencimento = Dia,
                     .valor = 500,
                     .pago = c.situacao == 'B' ? 500.0 : 0.0,
                     .situacao = c.situacao == 'B' ? 'B' : 'A',
                     .titulo = "4512"});
        ExecutaTeste("update conta_pr set not_dt='2024-06-12' where cpr_id=1");
        const QString antes = Conta(1);
        Roteiro().Limpa();
        if (c.situacao != 'D') DigitaValor(500);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "no balcao", "Observação:");
        Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        const Baixas::ResultadoCadastro r =
            c.situacao == 'A'   ? Baixas::CadastraBaixa(1, agora(c.dia, c.cx_id))
            : c.situacao == 'D' ? Baixas::DescontaTitulo(1, agora(c.dia, c.cx_id))
                                : Baixas::CadastraEstorno(1, agora(c.dia, c.cx_id));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(r.feito, Baixas::Cadastro::Nada);
        EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 0);
        EXPECT_EQ(Movimentos(), 0);
        EXPECT_EQ(Conta(1), antes);
    }
    // Accepted: the row is written confirmed, with its movement and the account paid.
    EsvaziaFinanceiro();
    InsereConta({.id = 1, .vencimento = Dia, .valor = 500});
    DigitaValor(500);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "no balcao", "Observação:");
    const Baixas::ResultadoCadastro r = Baixas::CadastraBaixa(1, agora(Dia, 1));
    EXPECT_EQ(r.feito, Baixas::Cadastro::Confirmada);
    EXPECT_EQ(r.situacao, u'B');
    EXPECT_EQ(Linha(r.cb_id), "C|500.00|2024-06-14|NO BALCAO");
    EXPECT_EQ(Conta(1), "B|500.00|2024-06-14");
    EXPECT_EQ(Movimentos(), 1);
    // Abandoned at the day or the box: nothing.
    InsereConta({.id = 2, .vencimento = Dia, .valor = 80});
    DigitaValor(80);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "");
    EXPECT_EQ(
        Baixas::CadastraBaixa(2, [] { return Baixas::ConfirmacaoAgora{Baixas::ConfirmacaoAgora::Desistiu}; })
            .feito,
        Baixas::Cadastro::Nada);
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa where cpr_id=2"), 0);
}

TEST_F(BaixasTeste, FalhaNoLoteNaoGravaNada) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int baixa = Registra(1, 100, false);
    ExecutaTeste("create exception e_baixa_teste 'conta travada'");
    ExecutaTeste("create trigger t_baixa_teste for conta_pr before update as begin "
                 "if (new.cpr_id=1) then exception e_baixa_teste; end");
    Roteiro().EsperaMensagem();
    const QChar letra = Baixas::Confirma(baixa, Dia, 1);
    ExecutaTeste("drop trigger t_baixa_teste");
    ExecutaTeste("drop exception e_baixa_teste");
    EXPECT_TRUE(letra.isNull());
    EXPECT_TRUE(Roteiro().Mensagens().join("\n").contains("update conta_pr"))
        << Roteiro().Mensagens().join("\n").toStdString();
    // The movement and the row's stamp went back with the account's update.
    EXPECT_EQ(Movimentos(), 0);
    EXPECT_EQ(Linha(baixa), "A|100.00|-|PAGO NO BALCAO");
    EXPECT_EQ(Conta(1), "A|0.00|-");
}

TEST_F(BaixasTeste, CancelaSoBaixaNaoConfirmada) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int a = Registra(1, 40, true);
    const int b = Registra(1, 60, false);
    EXPECT_EQ(Baixas::Confirma(a, Dia, 1), u'P');
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar a baixa cadastrada?");
    Roteiro().EsperaMensagem(
        "Essa baixa não pode ser cancelada porque já foi confirmada. Você pode fazer uma "
        "baixa negativa para fazer seu estorno.");
    EXPECT_FALSE(Baixas::CancelaBaixa(a));
    Roteiro().RespondeSN(false);
    EXPECT_FALSE(Baixas::CancelaBaixa(b));
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(Baixas::CancelaBaixa(b));
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 1);
    EXPECT_EQ(Conta(1), "P|40.00|2024-06-14");
    // The company's tool deletes whatever is selected, leaving the account as it is.
    Roteiro().RespondeSN(true, "apagar o registro estornado");
    EXPECT_TRUE(Baixas::ApagaEstornado(a));
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 0);
}

// The company's tool deletes the row as it was when asked about: confirmed on another workstation
// meanwhile, it stays.
TEST_F(BaixasTeste, EstornadoMudadoEmOutraEstacaoNaoEApagado) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int a = Registra(1, 40, true);
    Roteiro().RespondeSN(true, "apagar o registro estornado");
    Roteiro().Durante([a] {
        SegundaEstacao b;
        b.Faz([a] {
            Bdfb->ExecSQL(QStringLiteral("update conta_pr_baixa set cb_valor=45 where cb_id=%1").arg(a));
        });
    });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(Baixas::ApagaEstornado(a));
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 1);
}

TEST_F(BaixasTeste, ContaCanceladaNaoRecebeConfirmacao) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int baixa = Registra(1, 100, false);
    ExecutaTeste("update conta_pr set cpr_situacao='C' where cpr_id=1");
    Roteiro().EsperaMensagem("Esta conta está cancelada.");
    EXPECT_TRUE(Baixas::Confirma(baixa, Dia, 1).isNull());
    EXPECT_EQ(Conta(1), "C|0.00|-");
    EXPECT_EQ(Movimentos(), 0);
}

TEST_F(BaixasTeste, RegistroAbandonadoNaoGrava) {
    InsereConta({.id = 1, .vencimento = Dia});
    Roteiro().Cancela(TipoDialogo::PedeValor);
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    DigitaValor(30);
    Roteiro().RespondeSN(false, "baixa parcial");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    DigitaValor(30);
    Roteiro().RespondeSN(true, "baixa parcial");
    Roteiro().Cancela(TipoDialogo::PedeTexto, "Observação:");
    EXPECT_EQ(Baixas::CadastraBaixa(1).feito, Baixas::Cadastro::Nada);
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 0);
}

// The name gives way to the title's number: a title of 20 was once cut to its first 7 digits.
TEST(HistoricoBaixa, PessoaEm25CaracteresETudoEm50) {
    const QString longa = QStringLiteral("7301 - COMERCIO DE PRODUTOS AGROPECUARIOS LTDA");
    EXPECT_EQ(Baixas::HistoricoBaixa(M("10"), M("100"), u'R', longa, "987654"),
              "Baixa CRec. 7301 - COMERCIO DE PRODUT NF 987654");
    const QString texto = Baixas::HistoricoBaixa(M("-10"), M("100"), u'P', longa, "12345678901234567890");
    EXPECT_EQ(texto, "Estorno CPag. 7301 - COMER NF 12345678901234567890");
    EXPECT_EQ(texto.size(), 50);
    EXPECT_EQ(Baixas::HistoricoBaixa(M("10"), M("100"), u'P', QStringLiteral("ANA"), "12"),
              "Baixa CPag. ANA                       NF 12");
}

TEST(SituacaoConfirmada, PeloRestanteEPeloPago) {
    struct Caso {
        const char *v, *a, *w, *p;
        bool desconto;
        char esperado;
    };
    const Caso casos[] = {
        {"100", "0", "60", "0", false, 'P'},     {"100", "0", "40", "60", false, 'B'},
        {"100", "10", "110", "0", true, 'D'},    {"100", "0", "-30", "100", false, 'P'},
        {"100", "0", "-100", "100", false, 'A'}, {"-50", "0", "-20", "0", false, 'P'},
        {"-50", "0", "20", "-20", false, 'A'},   {"-50", "0", "-50", "0", false, 'B'},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Baixas::SituacaoConfirmada(M(c.v), M(c.a), M(c.w), M(c.p), c.desconto), QChar(c.esperado))
            << c.v << " " << c.w << " " << c.p;
}

TEST_F(BaixasTeste, DuasEstacoesConfirmandoSoUmaPaga) {
    // The same row twice, and two rows of one account that together pass its value.
    InsereConta({.id = 1, .vencimento = Dia});
    const int baixa = Registra(1, 100, false);
    SegundaEstacao b;
    QChar deB;
    b.AntesDaEscrita([&] { deB = Baixas::Confirma(baixa, Dia, 1); });
    Roteiro().EsperaMensagem("Essa baixa já foi confirmada.");
    EXPECT_TRUE(Baixas::Confirma(baixa, Dia, 1).isNull());
    EXPECT_EQ(deB, u'B');
    EXPECT_EQ(Conta(1), "B|100.00|2024-06-14");
    EXPECT_EQ(Movimentos(), 1);

    // Two rows of one account: the one whose account changed since it was read is refused, then
    // confirmed again on what is paid now.
    InsereConta({.id = 2, .vencimento = Dia});
    const int primeira = Registra(2, 60, true);
    const int segunda = Registra(2, 40, false);
    b.AntesDaEscrita([&] { deB = Baixas::Confirma(segunda, Dia, 1); });
    Roteiro().EsperaMensagem("A conta foi alterada em outra estação.");
    EXPECT_TRUE(Baixas::Confirma(primeira, Dia, 1).isNull());
    EXPECT_EQ(deB, u'P');
    EXPECT_EQ(Conta(2), "P|40.00|2024-06-14");
    EXPECT_EQ(Linha(primeira), "A|60.00|-|PAGO NO BALCAO");
    EXPECT_EQ(Movimentos(), 2);
    EXPECT_EQ(Baixas::Confirma(primeira, Dia, 1), u'B');
    EXPECT_EQ(Conta(2), "B|100.00|2024-06-14");
}

// Money of one box moved by two workstations at once: whichever writes second sees the first one's
// movement and is refused by the box's minimum, whatever the screen of either.
TEST_F(BaixasTeste, DuasEstacoesNaoLevamOCaixaAbaixoDoMinimo) {
    const QString recusa = QStringLiteral("Limite mínimo excedido para o caixa \"2-BANCO COM LIMITE\".");
    const auto confirma = [](int cb_id) {
        return [cb_id] { return !Baixas::Confirma(cb_id, Dia, 2).isNull(); };
    };
    const auto saida = [] {
        CaixaMovimentos::DadosMovimento d;
        d.op = CaixaMovimentos::InsereSaida;
        d.cx_id = 2;
        d.dia = Dia;
        d.historico = QStringLiteral("SAQUE");
        d.valor = QStringLiteral("60");
        return CaixaMovimentos::Grava(d).gravado;
    };
    const auto transferencia = [] { return CaixaTransferencias::Insere(2, 1, Dia, "60", "TROCO").gravado; };
    struct Caso {
        const char* nome;
        std::function<bool()> a, b;
    };
    int conta = 10;
    for (int vez = 0; vez < 3; ++vez) {
        EsvaziaFinanceiro();
        EsvaziaCaixas();
        InsereCaixa(1, "CAIXA GERAL");
        InsereCaixa(2, "BANCO COM LIMITE", "0");
        InserePessoa(7301, "CLIENTE DAS BAIXAS");
        ExecutaTeste(QStringLiteral("insert into caixa_mov(cxm_id,cx_id,cxm_tipo,cxm_data,cxm_historico,"
                                    "cxm_valor,usu_id) values(50,2,'L','2024-06-01','DEPOSITO',90,%1)")
                         .arg(UsuarioFinanceiro));
        InsereConta({.id = ++conta, .tipo = 'P', .vencimento = Dia, .valor = 60});
        const int pagamento = Registra(conta, 60, false);
        const Caso casos[] = {
            {"baixa contra saida manual", confirma(pagamento), saida},
            {"saida manual contra baixa", saida, confirma(pagamento)},
            {"transferencia contra saida manual", transferencia, saida},
        };
        const Caso& c = casos[vez];
        SCOPED_TRACE(c.nome);
        SegundaEstacao b;
        bool deB = false;
        b.AntesDaEscrita([&] { deB = c.b(); });
        Roteiro().EsperaMensagem(recusa);
        EXPECT_FALSE(c.a());
        EXPECT_TRUE(deB);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(TdmoB::CX_SALDO(2), M("30"));
        EXPECT_EQ(Contagem("select count(*) from caixa_mov where cx_id=2"), 2);
    }
}

// "Cancelar Baixa" read the row registered; another workstation confirms it before the delete. The
// confirmed row stays with its movement and the account paid, and the cancellation is refused.
TEST_F(BaixasTeste, CancelamentoDeBaixaConfirmadaEmOutraEstacaoRecusado) {
    InsereConta({.id = 1, .vencimento = Dia});
    const int baixa = Registra(1, 100, false);
    SegundaEstacao b;
    QChar deB;
    b.AntesDaEscrita([&] { deB = Baixas::Confirma(baixa, Dia, 1); });
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar a baixa cadastrada?");
    Roteiro().EsperaMensagem(Baixas::MsgBaixaConfirmadaNaoCancela);
    EXPECT_FALSE(Baixas::CancelaBaixa(baixa));
    EXPECT_EQ(deB, u'B');
    EXPECT_EQ(Linha(baixa), "C|100.00|2024-06-14|PAGO NO BALCAO");
    EXPECT_EQ(Movimento(baixa), "C|100.00|2024-06-14|1|Baixa CRec. " + QString(25, u' ') + " NF|1");
    EXPECT_EQ(Conta(1), "B|100.00|2024-06-14");

    // The other way round: the row cancelled before the confirmation writes leaves no movement behind.
    InsereConta({.id = 2, .vencimento = Dia});
    const int outra = Registra(2, 100, false);
    bool cancelou = false;
    b.AntesDaEscrita([&] { cancelou = Baixas::CancelaBaixa(outra); });
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar a baixa cadastrada?");
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    EXPECT_TRUE(Baixas::Confirma(outra, Dia, 1).isNull());
    EXPECT_TRUE(cancelou);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from conta_pr_baixa where cpr_id=2")), 0);
    EXPECT_EQ(Conta(2), "A|0.00|-");
    EXPECT_EQ(Movimentos(), 1);
}

// The confirmation's transaction had begun when another workstation's cancellation committed, as when
// it waits on the row the cancellation deletes: it is told the row is gone, not that it was confirmed.
TEST_F(BaixasTeste, DuasEstacoesCancelamentoDuranteAConfirmacao) {
    InsereConta({.id = 3, .vencimento = Dia});
    const int baixa = Registra(3, 100, false);
    SegundaEstacao b;
    bool cancelou = false;
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar a baixa cadastrada?");
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    {
        TransacaoBanco jaIniciada;
        b.Faz([&] { cancelou = Baixas::CancelaBaixa(baixa); });
        EXPECT_TRUE(Baixas::Confirma(baixa, Dia, 1).isNull());
    }
    EXPECT_TRUE(cancelou);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from conta_pr_baixa where cpr_id=3")), 0);
    EXPECT_EQ(Conta(3), "A|0.00|-");
    EXPECT_EQ(Movimentos(), 0);
}

} // namespace
