#include "finance/caixa_transferencias.h"
#include "finance/caixas.h"
#include "finance/frmcaixamov_trans.h"

#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/finance/caixa_mov_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QLineEdit>

namespace CT = CaixaTransferencias;

namespace {

class CaixaTransferenciasTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        EsvaziaCaixas();
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        EsvaziaCaixas();
    }
};

const QDate Dia(2024, 5, 10);

int Linhas(const QString& tabela) {
    return Contagem(QStringLiteral("select count(*) from ") + tabela);
}

} // namespace

TEST_F(CaixaTransferenciasTeste, TransferenciaMoveOValorExatoEntreOsCaixas) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X");
    InsereMovimentoTeste(1, 1, "500", Dia);
    const CT::Resultado r =
        CT::Insere(1, 2, Dia, QStringLiteral("123,45"), QStringLiteral("deposito do dia"));
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("376.55"));
    EXPECT_EQ(TdmoB::CX_SALDO(2), Valor("123.45"));
    EXPECT_EQ(
        TextoTeste(QStringLiteral("select cxm_id_o||'|'||cxm_id_d||'|'||cxt_obs from caixa_transf where "
                                  "cxt_id=%1")
                       .arg(r.cxt_id)),
        QStringLiteral("2|3|DEPOSITO DO DIA"));
    const QString lado = QStringLiteral(
        "select cx_id||'|'||cxm_tipo||'|'||cxm_doc||'|'||cxm_historico from caixa_mov where cxm_id=%1");
    EXPECT_EQ(TextoTeste(lado.arg(2)), QStringLiteral("1|T|%1|TRANF. 2-BANCO X").arg(r.cxt_id));
    EXPECT_EQ(TextoTeste(lado.arg(3)), QStringLiteral("2|T|%1|TRANF. 1-LOJA").arg(r.cxt_id));
    // Numbered by the generator, one up per transfer.
    const CT::Resultado outra = CT::Insere(2, 1, Dia, QStringLiteral("0,45"), {});
    ASSERT_TRUE(outra.gravado);
    EXPECT_EQ(outra.cxt_id, r.cxt_id + 1);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("377"));
    EXPECT_EQ(TdmoB::CX_SALDO(2), Valor("123"));
}

// Both movement keys come from the generator: a workstation whose snapshot does not yet see the
// transfer's rows draws from the generator alone, and must not be handed the destination's key.
TEST_F(CaixaTransferenciasTeste, AsDuasChavesSaemDoGerador) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X");
    InsereMovimentoTeste(1, 1, "500", Dia);
    const CT::Resultado r = CT::Insere(1, 2, Dia, QStringLiteral("10"), {});
    ASSERT_TRUE(r.gravado);
    const int destino =
        ValorTeste(QStringLiteral("select cxm_id_d from caixa_transf where cxt_id=%1").arg(r.cxt_id)).toInt();
    const int gerador = ValorTeste(QStringLiteral("select gen_id(") +
                                   NomeGeradorChave(QStringLiteral("CAIXA_MOV"), QStringLiteral("CXM_ID")) +
                                   QStringLiteral(",0) from rdb$database"))
                            .toInt();
    EXPECT_GE(gerador, destino);
}

TEST_F(CaixaTransferenciasTeste, RecusasNadaGravam) {
    InsereCaixaTeste(1, "LOJA", "0", nullptr);
    InsereCaixaTeste(2, "COFRE", nullptr, "10");
    InsereMovimentoTeste(1, 1, "50", Dia);
    InsereConciliacaoTeste(1, QDate(2024, 5, 9));
    struct Caso {
        const char* nome;
        QDate dia;
        const char* valor;
        QString mensagem;
        CT::Foco foco;
    };
    const Caso casos[] = {
        {"ilegivel", Dia, "abc", "Valor Inválido.", CT::Foco::Valor},
        {"zero", Dia, "0", "Valor Inválido.", CT::Foco::Valor},
        {"fracao de centavo", Dia, "5,0001", MensagemCentavos, CT::Foco::Valor},
        {"vespera da conciliacao", QDate(2024, 5, 8), "5", "Data inferior à última conciliação.",
         CT::Foco::Data},
        // The origin's minimum is told; the destination's maximum is then not tested.
        {"origem sem saldo", Dia, "100", "Limite mínimo excedido para o caixa \"1-LOJA\".", CT::Foco::Valor},
        {"destino acima do maximo", Dia, "11", "Limite máximo excedido para o caixa \"2-COFRE\".",
         CT::Foco::Valor},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().EsperaMensagem(c.mensagem);
        const CT::Resultado r = CT::Insere(1, 2, c.dia, QString::fromLatin1(c.valor), {});
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Linhas(QStringLiteral("caixa_mov")), 1);
        EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 0);
    }
    // The reconciliation's own day is accepted.
    EXPECT_TRUE(CT::Insere(1, 2, QDate(2024, 5, 9), QStringLiteral("10"), {}).gravado);
}

TEST_F(CaixaTransferenciasTeste, ApagarDesfazAsDuasPontas) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X", "0", nullptr);
    InsereMovimentoTeste(1, 1, "300", Dia);
    const CT::Resultado r = CT::Insere(1, 2, Dia, QStringLiteral("200"), {});
    ASSERT_TRUE(r.gravado);
    Roteiro().RespondeSN(false, QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"));
    EXPECT_FALSE(CT::Apaga(r.cxt_id));
    EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 1);
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(CT::Apaga(r.cxt_id));
    EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 0);
    EXPECT_EQ(Linhas(QStringLiteral("caixa_mov")), 1);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("300"));
    EXPECT_EQ(TdmoB::CX_SALDO(2), Moeda());
}

// The transfer changed on another workstation while the question was up: it and both its movements stay.
TEST_F(CaixaTransferenciasTeste, ApagarTransferenciaMudadaEmOutraEstacaoNadaApaga) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X", "0", nullptr);
    InsereMovimentoTeste(1, 1, "300", Dia);
    const CT::Resultado r = CT::Insere(1, 2, Dia, QStringLiteral("200"), {});
    ASSERT_TRUE(r.gravado);
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"));
    Roteiro().Durante([&r] {
        SegundaEstacao b;
        b.Faz([&r] {
            Bdfb->ExecSQL(QStringLiteral("update caixa_transf set cxt_obs=\"CONFERIDA\" where cxt_id=%1")
                              .arg(r.cxt_id));
        });
    });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(CT::Apaga(r.cxt_id));
    EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 1);
    EXPECT_EQ(Linhas(QStringLiteral("caixa_mov")), 3);
}

TEST_F(CaixaTransferenciasTeste, ApagarRecusadoPorDestinoGastoOuConciliado) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X", "0", nullptr);
    InsereMovimentoTeste(1, 1, "300", Dia);
    const CT::Resultado r = CT::Insere(1, 2, Dia, QStringLiteral("200"), {});
    ASSERT_TRUE(r.gravado);
    // The destination has spent part of the money since.
    InsereMovimentoTeste(50, 2, "-150", Dia);
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem(QStringLiteral("Limite mínimo excedido para o caixa \"2-BANCO X\"."));
    EXPECT_FALSE(CT::Apaga(r.cxt_id));
    EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 1);
    EXPECT_EQ(TdmoB::CX_SALDO(2), Valor("50"));
    // One side stamped by a reconciliation: no question at all.
    InsereConciliacaoTeste(1, Dia);
    ExecutaTeste(
        QStringLiteral("update caixa_mov set cxc_id=1 where cxm_id=(select cxm_id_d from caixa_transf "
                       "where cxt_id=%1)")
            .arg(r.cxt_id));
    Roteiro().EsperaMensagem(QStringLiteral("Esse registro não pode ser apagado porque já foi conciliado."));
    EXPECT_FALSE(CT::Apaga(r.cxt_id));
    EXPECT_EQ(Linhas(QStringLiteral("caixa_mov")), 4);
}

TEST_F(CaixaTransferenciasTeste, ListaIncluiODiaInicialEOfereceSoCaixasAtivos) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "BANCO X");
    InsereCaixaTeste(3, "VELHO", nullptr, nullptr, 'I');
    InsereMovimentoTeste(1, 1, "300", Dia);
    ASSERT_TRUE(CT::Insere(1, 2, Dia, QStringLiteral("1"), {}).gravado);
    ASSERT_TRUE(CT::Insere(1, 2, Dia.addDays(-1), QStringLiteral("1"), {}).gravado);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from (") + CT::SQLLista(Dia) + u')'), 1);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from (") + CT::SQLCaixas(1) + u')'), 1);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from (") + CT::SQLCaixas() + u')'), 2);

    // The list starts a week before today.
    DataHoraServidor = QDateTime(Dia.addDays(7), QTime(10, 0));
    TfrmCaixaTrans f;
    f.show();
    EXPECT_EQ(f.Linhas(), 1);
    EXPECT_EQ(f.Valor(0, QStringLiteral("CXO")).toString().trimmed(), QStringLiteral("LOJA"));
    f.AbrePainel(1, 2);
    EXPECT_EQ(f.edtSaldoOrigem->text(), QStringLiteral("298,00"));
    f.edtValor->setText(QStringLiteral("8"));
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmcaixatrans_edicao.png")));
    f.cmdConfirmarClick();
    EXPECT_EQ(f.Linhas(), 2);
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmcaixatrans.png")));
}

TEST_F(CaixaTransferenciasTeste, FalhaNoMeioNaoDeixaMovimentoSemTransferencia) {
    InsereCaixaTeste(1, "LOJA");
    InsereMovimentoTeste(1, 1, "300", Dia);
    // Box 99 does not exist: the destination's insert fails after the origin's.
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(CT::Insere(1, 99, Dia, QStringLiteral("50"), {}).gravado);
    EXPECT_EQ(Linhas(QStringLiteral("caixa_mov")), 1);
    EXPECT_EQ(Linhas(QStringLiteral("caixa_transf")), 0);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("300"));
}
