#include "finance/caixa_movimentos.h"
#include "finance/caixas.h"
#include "finance/frmcaixamov.h"

#include "core/bdfb.h"
#include "core/registros_caixa.h"
#include "core/relogio_empresa.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/finance/caixa_mov_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace CM = CaixaMovimentos;

namespace {

class CaixaMovimentosTeste : public BancoFinanceiro {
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

CM::DadosMovimento Movimento(QChar op, int cx_id, const QString& valor, const QString& historico = "VENDA",
                             QDate dia = Dia) {
    CM::DadosMovimento d;
    d.op = op;
    d.cx_id = cx_id;
    d.dia = dia;
    d.historico = historico;
    d.documento = QStringLiteral("nf12");
    d.valor = valor;
    return d;
}

int Movimentos() {
    return Contagem(QStringLiteral("select count(*) from caixa_mov"));
}

} // namespace

TEST_F(CaixaMovimentosTeste, EntradasESaidasGravamComSinalEMudamOSaldo) {
    InsereCaixaTeste(1, "LOJA");
    const CM::Resultado entrada = CM::Grava(Movimento(CM::InsereEntrada, 1, "100,50", "  RECEBIMENTO  "));
    ASSERT_TRUE(entrada.gravado);
    const CM::Resultado saida = CM::Grava(Movimento(CM::InsereSaida, 1, "30"));
    ASSERT_TRUE(saida.gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("70.5"));
    EXPECT_EQ(TextoTeste(QStringLiteral("select cxm_tipo||'|'||cxm_historico||'|'||cxm_doc||'|'||usu_id from "
                                        "caixa_mov where cxm_id=%1")
                             .arg(entrada.cxm_id)),
              QStringLiteral("L|RECEBIMENTO|NF12|%1").arg(UsuarioFinanceiro));
    EXPECT_EQ(ValorTeste(QStringLiteral("select cxm_valor from caixa_mov where cxm_id=%1").arg(saida.cxm_id))
                  .toDouble(),
              -30.0);
}

TEST_F(CaixaMovimentosTeste, RecusasNaOrdemDaTelaNadaGravam) {
    InsereCaixaTeste(1, "LOJA", "0", nullptr);
    InsereMovimentoTeste(1, 1, "5", QDate(2024, 5, 1));
    InsereConciliacaoTeste(1, QDate(2024, 5, 9));
    struct Caso {
        const char* nome;
        CM::DadosMovimento dados;
        QString mensagem;
        CM::Foco foco;
    };
    const Caso casos[] = {
        {"historico de espacos", Movimento(CM::InsereEntrada, 1, "10", "   "), "Histórico Inválido.",
         CM::Foco::Historico},
        {"valor ilegivel", Movimento(CM::InsereEntrada, 1, "1,2,3"), "Valor Inválido.", CM::Foco::Valor},
        {"valor zero", Movimento(CM::InsereEntrada, 1, "0,00"), "Valor Inválido.", CM::Foco::Valor},
        {"valor vazio", Movimento(CM::InsereEntrada, 1, ""), "Valor Inválido.", CM::Foco::Valor},
        // Cash is money in cents: a fraction of a cent is told, not taken.
        {"fracao de centavo", Movimento(CM::InsereEntrada, 1, "10,005"), MensagemCentavos, CM::Foco::Valor},
        {"negativo", Movimento(CM::InsereEntrada, 1, "-10"), "Valor Inválido.", CM::Foco::Valor},
        {"vespera da conciliacao", Movimento(CM::InsereEntrada, 1, "10", "X", QDate(2024, 5, 8)),
         "Data inferior à última conciliação.", CM::Foco::Data},
        {"abaixo do minimo", Movimento(CM::InsereSaida, 1, "10"),
         "Limite mínimo excedido para o caixa \"1-LOJA\".", CM::Foco::Valor},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().EsperaMensagem(c.mensagem);
        const CM::Resultado r = CM::Grava(c.dados);
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Movimentos(), 1);
    }
    // The day of the last reconciliation itself is accepted, and an exit down to the minimum exactly.
    EXPECT_TRUE(CM::Grava(Movimento(CM::InsereSaida, 1, "5", "X", QDate(2024, 5, 9))).gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Moeda());
}

TEST_F(CaixaMovimentosTeste, AlteracaoConfereLimiteComADiferenca) {
    InsereCaixaTeste(1, "COFRE", nullptr, "120");
    InsereMovimentoTeste(1, 1, "100", Dia);
    // 100 -> 110 changes the box by +10 only.
    CM::DadosMovimento d = Movimento(CM::AlteraEntrada, 1, "110");
    d.cxm_id = 1;
    EXPECT_TRUE(CM::Grava(d).gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("110"));
    d.valor = QStringLiteral("120,01");
    Roteiro().EsperaMensagem(QStringLiteral("Limite máximo excedido"));
    EXPECT_FALSE(CM::Grava(d).gravado);

    InsereCaixaTeste(2, "LOJA", "40", nullptr);
    InsereMovimentoTeste(2, 2, "200", Dia);
    InsereMovimentoTeste(3, 2, "-100", Dia);
    // An exit of 100 raised to 150 changes the box by -50.
    CM::DadosMovimento s = Movimento(CM::AlteraSaida, 2, "150");
    s.cxm_id = 3;
    EXPECT_TRUE(CM::Grava(s).gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(2), Valor("50"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select cxm_valor from caixa_mov where cxm_id=3")).toDouble(),
              -150.0);
    s.valor = QStringLiteral("170");
    Roteiro().EsperaMensagem(QStringLiteral("Limite mínimo excedido"));
    EXPECT_FALSE(CM::Grava(s).gravado);
    EXPECT_EQ(TdmoB::CX_SALDO(2), Valor("50"));
}

TEST_F(CaixaMovimentosTeste, SoLancamentoDiretoAbertoSeAlteraOuApaga) {
    InsereCaixaTeste(1, "LOJA");
    InsereConciliacaoTeste(1, QDate(2024, 1, 1));
    InsereMovimentoTeste(1, 1, "10", Dia, 'L', 1);
    InsereMovimentoTeste(2, 1, "10", Dia, 'T');
    InsereMovimentoTeste(3, 1, "10", Dia, 'C');
    struct Caso {
        int cxm_id;
        QString alterar, apagar;
    };
    const Caso casos[] = {
        {1, "Esse registro não pode ser alterado porque já foi conciliado.",
         "Esse registro não pode ser apagado porque já foi conciliado."},
        {2, "Apenas os registros com lançamento direto podem ser alterados.",
         "Apenas os registros com lançamento direto podem ser apagados."},
        {3, "Apenas os registros com lançamento direto podem ser alterados.",
         "Apenas os registros com lançamento direto podem ser apagados."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cxm_id);
        Roteiro().EsperaMensagem(c.alterar);
        EXPECT_FALSE(CM::PodeAlterar(c.cxm_id));
        Roteiro().EsperaMensagem(c.apagar);
        EXPECT_FALSE(CM::Apaga(c.cxm_id));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Movimentos(), 3);
}

TEST_F(CaixaMovimentosTeste, ConciliadoPorOutraEstacaoNaoSeAlteraNemApaga) {
    InsereCaixaTeste(1, "LOJA");
    InsereConciliacaoTeste(1, QDate(2024, 1, 1));
    InsereMovimentoTeste(1, 1, "100", Dia);
    SegundaEstacao b;
    CM::DadosMovimento d = Movimento(CM::AlteraEntrada, 1, "150");
    d.cxm_id = 1;
    b.AntesDaEscrita([] { CAIXA_MOV_Fecha(1); });
    Roteiro().EsperaMensagem(MsgMovimentoConciliadoAlterar);
    EXPECT_FALSE(CM::Grava(d).gravado);
    EXPECT_EQ(
        ValorTeste("select cast(cxm_valor as integer)||'/'||cxc_id from caixa_mov where cxm_id=1").toString(),
        "100/1");

    // While the delete's question was up, the other workstation reconciled the movement or deleted it:
    // each told as it happened.
    const struct {
        const char* nome;
        std::function<void()> b;
        QString recusa;
        int restam;
    } casos[] = {
        {"conciliado", [] { CAIXA_MOV_Fecha(1); }, MsgMovimentoConciliadoApagar, 1},
        {"apagado", [] { Bdfb->ExecSQL(QStringLiteral("delete from caixa_mov where cxm_id=1")); },
         MsgRegistroApagadoOutraEstacao, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("update caixa_mov set cxc_id=null");
        Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"));
        b.AntesDaEscrita(c.b);
        Roteiro().EsperaMensagem(c.recusa);
        EXPECT_FALSE(CM::Apaga(1));
        EXPECT_EQ(Movimentos(), c.restam);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// The panel was opened on a movement that another workstation then deleted, before the save or while
// it was being written: the save tells that, not that the movement was reconciled.
TEST_F(CaixaMovimentosTeste, ApagadoEmOutraEstacaoAlteracaoDizOMotivo) {
    for (const bool duranteAGravacao : {false, true}) {
        SCOPED_TRACE(duranteAGravacao ? "durante a gravação" : "antes de gravar");
        EsvaziaCaixas();
        InsereCaixaTeste(1, "LOJA");
        InsereMovimentoTeste(1, 1, "100", Dia);
        ASSERT_TRUE(CM::PodeAlterar(1));
        SegundaEstacao b;
        const auto apaga = [] { Bdfb->ExecSQL(QStringLiteral("delete from caixa_mov where cxm_id=1")); };
        if (duranteAGravacao)
            b.AntesDaEscrita(apaga);
        else
            b.Faz(apaga);
        CM::DadosMovimento d = Movimento(CM::AlteraEntrada, 1, "150");
        d.cxm_id = 1;
        Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
        EXPECT_FALSE(CM::Grava(d).gravado);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Movimentos(), 0);
    }
}

// The list still shows a movement another workstation deleted: "Apagar" and "Alterar" on it say so.
TEST_F(CaixaMovimentosTeste, ApagadoEmOutraEstacaoApagarDizOMotivo) {
    EsvaziaCaixas();
    InsereCaixaTeste(1, "LOJA");
    InsereMovimentoTeste(1, 1, "100", Dia);
    SegundaEstacao b;
    b.Faz([] { Bdfb->ExecSQL(QStringLiteral("delete from caixa_mov where cxm_id=1")); });
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    EXPECT_FALSE(CM::Apaga(1));
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    EXPECT_FALSE(CM::PodeAlterar(1));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A changes an exit of 30 to 95 (the box, 60 with a minimum of 0, would go to -5); B, meanwhile, takes
// the same movement to 10 or deletes it. A's difference, taken from the 30 it read, would then pass the
// minimum: A is refused and B's change stands.
TEST_F(CaixaMovimentosTeste, DuasEstacoesAlterandoOMesmoMovimentoNaoPassamDoLimite) {
    struct Caso {
        const char* nome;
        std::function<void()> b;
        const char* perguntaB; // B's question, answered yes
        QString recusa;
        const char* saldo;
    };
    const Caso casos[] = {
        {"alterado para 10",
         [] {
             CM::DadosMovimento d = Movimento(CM::AlteraSaida, 1, "10");
             d.cxm_id = 2;
             EXPECT_TRUE(CM::Grava(d).gravado);
         },
         nullptr, CM::MsgMovimentoAlteradoOutraEstacao, "80"},
        {"apagado", [] { EXPECT_TRUE(CM::Apaga(2)); },
         "Tem certeza que deseja apagar o registro selecionado?", MsgRegistroApagadoOutraEstacao, "90"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaCaixas();
        InsereCaixaTeste(1, "LOJA", "0", nullptr);
        InsereMovimentoTeste(1, 1, "90", Dia);
        InsereMovimentoTeste(2, 1, "-30", Dia);
        SegundaEstacao b;
        b.AntesDaEscrita(c.b);
        CM::DadosMovimento d = Movimento(CM::AlteraSaida, 1, "95");
        d.cxm_id = 2;
        if (c.perguntaB) Roteiro().RespondeSN(true, QString::fromUtf8(c.perguntaB));
        Roteiro().EsperaMensagem(c.recusa);
        EXPECT_FALSE(CM::Grava(d).gravado);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(TdmoB::CX_SALDO(1), Valor(c.saldo));
    }
}

TEST_F(CaixaMovimentosTeste, ApagarPerguntaEConfereLimite) {
    InsereCaixaTeste(1, "LOJA", "0", nullptr);
    InsereMovimentoTeste(1, 1, "100", Dia);
    InsereMovimentoTeste(2, 1, "-30", Dia);
    // Deleting the entry would leave -30.
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"));
    Roteiro().EsperaMensagem(QStringLiteral("Limite mínimo excedido para o caixa \"1-LOJA\"."));
    EXPECT_FALSE(CM::Apaga(1));
    Roteiro().RespondeSN(false);
    EXPECT_FALSE(CM::Apaga(2));
    EXPECT_EQ(Movimentos(), 2);
    // Deleting the exit gives the 30 back, whatever its day.
    InsereConciliacaoTeste(1, QDate(2024, 12, 31));
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(CM::Apaga(2));
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("100"));
}

TEST_F(CaixaMovimentosTeste, ExtratoLinhasESaldoCorrente) {
    InsereCaixaTeste(1, "LOJA");
    InsereConciliacaoTeste(1, QDate(2024, 5, 2));
    InsereMovimentoTeste(1, 1, "1000", QDate(2024, 5, 1), 'L', 1); // before the period, reconciled
    InsereMovimentoTeste(2, 1, "1234.5", QDate(2024, 5, 5), 'L', 0, "VENDA BALCAO");
    InsereMovimentoTeste(3, 1, "-20", QDate(2024, 5, 10), 'T', 0,
                         "PAGAMENTO DE FORNECEDOR COM HISTORICO MUITO LONGO QUE PASSA DE CINQUENTA");
    InsereMovimentoTeste(4, 1, "7", QDate(2024, 5, 11)); // after the period
    ExecutaTeste(QStringLiteral("insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo) "
                                "values(1,1,0,0,1000)"));
    const CM::TotaisExtrato t = CM::Totais(1, QDate(2024, 5, 5), QDate(2024, 5, 10));
    EXPECT_EQ(t.final, Valor("2214.5"));
    EXPECT_EQ(t.entradas, Valor("1234.5"));
    EXPECT_EQ(t.saidas, Valor("20"));
    EXPECT_EQ(t.inicial, Valor("1000"));

    const QStringList l =
        CM::LinhasExtrato(1, QStringLiteral("1-LOJA"), QDate(2024, 5, 5), QDate(2024, 5, 10));
    qsizetype inicio = 0;
    while (inicio < l.size() && !l[inicio].startsWith(QStringLiteral("Extrato Caixa: ")))
        ++inicio;
    const QStringList c = l.mid(inicio);
    ASSERT_EQ(c.size(), 10) << c.join(u'\n').toStdString();
    EXPECT_EQ(c[0], QStringLiteral("Extrato Caixa: 1-LOJA     Intervalo de 05/05/2024 a 10/05/2024"));
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(c[i].size(), 110) << i << ": " << c[i].toStdString();
    EXPECT_EQ(c[1], QString(110, u'-'));
    EXPECT_TRUE(c[3].startsWith(QStringLiteral("         Saldo Inicial ")));
    EXPECT_TRUE(c[3].endsWith(QStringLiteral(" 1.000,00")));
    EXPECT_TRUE(c[4].startsWith(QStringLiteral("05/05/24 VENDA BALCAO ")));
    EXPECT_EQ(c[4].mid(60, 10), QStringLiteral("D2        "));
    EXPECT_EQ(c[4].mid(71, 12), QStringLiteral("    1.234,50"));
    EXPECT_EQ(c[4].mid(84, 12), QString(12, u' '));
    EXPECT_EQ(c[4].mid(97), QStringLiteral("     2.234,50"));
    // A long history goes on below, indented, with the amounts on its last line.
    EXPECT_TRUE(c[5].startsWith(QStringLiteral("10/05/24 PAGAMENTO DE FORNECEDOR")));
    EXPECT_TRUE(c[6].startsWith(QStringLiteral("         ")));
    EXPECT_EQ(c[6].mid(71, 12), QString(12, u' '));
    EXPECT_EQ(c[6].mid(84, 12), QStringLiteral("       20,00"));
    EXPECT_EQ(c[6].mid(97), QStringLiteral("     2.214,50"));
    EXPECT_EQ(c[8], QStringLiteral("         Saldo Final").leftJustified(71) +
                        QStringLiteral("    1.234,50        20,00      2.214,50"));
}

TEST_F(CaixaMovimentosTeste, ExtratoSemMovimentosEFimFuturo) {
    InsereCaixaTeste(1, "LOJA");
    InsereMovimentoTeste(1, 1, "80", QDate(2024, 5, 1));
    InsereMovimentoTeste(2, 1, "15", QDate(2099, 1, 1));
    const CM::TotaisExtrato vazio = CM::Totais(1, QDate(2024, 6, 1), QDate(2024, 6, 30));
    EXPECT_EQ(vazio.inicial, vazio.final);
    EXPECT_EQ(vazio.final, Valor("80"));
    const QStringList l =
        CM::LinhasExtrato(1, QStringLiteral("1-LOJA"), QDate(2024, 6, 1), QDate(2024, 6, 30));
    EXPECT_EQ(l.at(l.size() - 2), QStringLiteral("         Saldo Final").leftJustified(71) +
                                      QStringLiteral("        0,00         0,00         80,00"));
    EXPECT_EQ(CM::Totais(1, QDate(2024, 1, 1), QDate(2199, 1, 1)).final, TdmoB::CX_SALDO(1));
}

TEST_F(CaixaMovimentosTeste, TelaListaOCaixaEInsereEntrada) {
    InsereCaixaTeste(1, "LOJA");
    InsereCaixaTeste(2, "INATIVO", nullptr, nullptr, 'I');
    DataHoraServidor = AgoraEmpresa();
    InsereMovimentoTeste(1, 1, "-12.5", DataHoraServidor.date());
    TfrmMCaixa f;
    ASSERT_EQ(f.cboCaixa->count(), 1);
    f.show();
    EXPECT_EQ(f.Linhas(), 1);
    EXPECT_EQ(f.edtSaldo->text(), QStringLiteral("-12,50"));
    f.cmdEntradaClick();
    EXPECT_EQ(f.lblTitulo->text(), QStringLiteral("Inserindo Entrada     1-LOJA"));
    f.cboHistorico->setCurrentText(QStringLiteral("SUPRIMENTO"));
    f.edtValor->setText(QStringLiteral("20,5"));
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmcaixamov_edicao.png")));
    f.cmdConfirmarClick();
    EXPECT_TRUE(f.panEdicao->isHidden());
    EXPECT_EQ(f.edtSaldo->text(), QStringLiteral("8,00"));
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmcaixamov.png")));
}
