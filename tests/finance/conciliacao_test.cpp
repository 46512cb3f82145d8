#include "finance/conciliacao.h"
#include "finance/frmconciliacao.h"

#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/caixas.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/finance/caixa_mov_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QDate Marco(2024, 3, 1);

// The previous reconciliation's totals row of a box, written straight.
void InsereSaldoTeste(int cxc_id, int cx_id, const char* saldo) {
    ExecutaTeste(QStringLiteral("insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo) "
                                "values(%1,%2,0,0,%3)")
                     .arg(cxc_id)
                     .arg(cx_id)
                     .arg(QString::fromLatin1(saldo)));
}

int Abertos() {
    return Contagem(QStringLiteral("select count(*) from caixa_mov where cxc_id is null"));
}

Conciliacao::LinhaSaldo LinhaDa(const std::vector<Conciliacao::LinhaSaldo>& linhas, int cx_id) {
    for (const auto& l : linhas)
        if (l.cx_id == cx_id) return l;
    ADD_FAILURE() << "caixa " << cx_id << " sem linha";
    return {};
}

int FazConfirmando() {
    Roteiro().RespondeSN(true, QStringLiteral("fazer a concliação e bloquear os registros"));
    return Conciliacao::Faz();
}

bool DesfazConfirmando() {
    Roteiro().RespondeSN(true, QStringLiteral("desfazer a última concliação"));
    return Conciliacao::Desfaz();
}

class ConciliacaoTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        Direitos.fill(QChar());
        EsvaziaCaixas();
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        Direitos.fill(QChar());
        EsvaziaCaixas();
    }
};

// Reconciliation 5 left box 1 at 500 and box 2 at -20; box 4 came after it.
TEST_F(ConciliacaoTeste, ConciliacaoTotalizaCadaCaixaSobreAAnterior) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereCaixaTeste(2, QStringLiteral("BANCO VELHO"), nullptr, nullptr, 'I');
    InsereCaixaTeste(3, QStringLiteral("PARADO"));
    InsereCaixaTeste(4, QStringLiteral("NOVO"));
    InsereConciliacaoTeste(5, Marco);
    InsereSaldoTeste(5, 1, "500");
    InsereSaldoTeste(5, 2, "-20");
    InsereSaldoTeste(5, 3, "0");
    InsereMovimentoTeste(10, 1, "999", Marco, 'L', 5); // already locked by 5
    InsereMovimentoTeste(11, 1, "100", Marco);
    InsereMovimentoTeste(12, 1, "-30.5", Marco);
    InsereMovimentoTeste(13, 1, "0.1", Marco);
    InsereMovimentoTeste(14, 1, "0.2", Marco);
    InsereMovimentoTeste(15, 1, "10", HojeEmpresa().addDays(1)); // tomorrow is stamped too
    InsereMovimentoTeste(16, 2, "-5", Marco, 'T');
    InsereMovimentoTeste(17, 4, "7.25", Marco, 'C');
    const Moeda antes1 = TdmoB::CX_SALDO(1), antes2 = TdmoB::CX_SALDO(2), antes4 = TdmoB::CX_SALDO(4);

    ASSERT_EQ(FazConfirmando(), 6);

    EXPECT_EQ(Abertos(), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_mov where cxc_id=6")), 7);
    EXPECT_EQ(TextoTeste(QStringLiteral("select usu_id from caixa_con where cxc_id=6")),
              QString::number(UsuarioFinanceiro));
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), HojeEmpresa());
    EXPECT_EQ(TdmoB::CX_SALDO(1), antes1);
    EXPECT_EQ(TdmoB::CX_SALDO(2), antes2);
    EXPECT_EQ(TdmoB::CX_SALDO(4), antes4);

    const auto linhas = Conciliacao::Saldos(6);
    ASSERT_EQ(linhas.size(), 4u); // the inactive box and the one without movements too
    struct Esperado {
        int cx_id;
        const char *anterior, *entradas, *saidas, *final;
    };
    for (const Esperado& e :
         {Esperado{1, "500", "110.3", "30.5", "579.8"}, Esperado{2, "-20", "0", "5", "-25"},
          Esperado{3, "0", "0", "0", "0"}, Esperado{4, "0", "7.25", "0", "7.25"}}) {
        SCOPED_TRACE(e.cx_id);
        const auto l = LinhaDa(linhas, e.cx_id);
        EXPECT_EQ(l.anterior, Valor(e.anterior));
        EXPECT_EQ(l.entradas, Valor(e.entradas));
        EXPECT_EQ(l.saidas, Valor(e.saidas));
        EXPECT_EQ(l.final, Valor(e.final));
        EXPECT_EQ(l.Conferencia(), QStringLiteral("OK"));
    }
    const Conciliacao::Totais t = Conciliacao::Soma(linhas);
    EXPECT_EQ(t.anterior, Valor("480"));
    EXPECT_EQ(t.final, Valor("562.05"));
}

TEST_F(ConciliacaoTeste, PrimeiraConciliacaoESegundaNoMesmoDia) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereMovimentoTeste(11, 1, "40", Marco);
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), QDate(2000, 1, 1));

    ASSERT_EQ(FazConfirmando(), 1);
    auto l = LinhaDa(Conciliacao::Saldos(1), 1);
    EXPECT_EQ(l.anterior, Moeda());
    EXPECT_EQ(l.final, Valor("40"));
    EXPECT_EQ(l.Conferencia(), QStringLiteral("OK"));
    const QDate dia = TdmoB::Data_Ultima_Conciliacao();

    InsereMovimentoTeste(12, 1, "-15", Marco);
    ASSERT_EQ(FazConfirmando(), 2);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_mov where cxc_id=2")), 1);
    l = LinhaDa(Conciliacao::Saldos(2), 1);
    EXPECT_EQ(l.anterior, Valor("40"));
    EXPECT_EQ(l.saidas, Valor("15"));
    EXPECT_EQ(l.final, Valor("25"));
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), dia);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("25"));
}

// The very first reconciliation made on another workstation while this one asked: this one, built on
// none, once wrote a second with every box at 0 on top of it, and the balances were gone.
TEST_F(ConciliacaoTeste, PrimeiraConciliacaoDeOutraEstacaoAoMesmoTempo) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereMovimentoTeste(11, 1, "40", Marco);
    // The other workstation drew its key first: this one's comes after it.
    const int dela = Bdfb->novo_id(QStringLiteral("CAIXA_CON"), QStringLiteral("CXC_ID"));
    SegundaEstacao b;
    b.AntesDaEscrita([dela] {
        Bdfb->ExecSQL(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(%1,'2024-03-02',%2)")
                          .arg(dela)
                          .arg(UsuarioFinanceiro));
        Bdfb->ExecSQL(QStringLiteral("update caixa_mov set cxc_id=%1 where cxc_id is null").arg(dela));
        Bdfb->ExecSQL(
            QStringLiteral("insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo) "
                           "values(%1,1,40,0,40)")
                .arg(dela));
    });
    Roteiro().RespondeSN(true, QStringLiteral("fazer a concliação e bloquear os registros"));
    Roteiro().EsperaMensagem(
        "A conciliação não foi feita: outra estação fez ou desfez uma conciliação ao mesmo tempo.");
    EXPECT_EQ(Conciliacao::Faz(), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 1);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("40"));
}

// A totals row that does not add up shows as an error line.
TEST_F(ConciliacaoTeste, TotaisQueNaoFechamMostramErro) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereConciliacaoTeste(1, Marco);
    InsereSaldoTeste(1, 1, "100");
    InsereConciliacaoTeste(2, Marco);
    InsereSaldoTeste(2, 1, "90");
    const auto l = LinhaDa(Conciliacao::Saldos(2), 1);
    EXPECT_EQ(l.anterior, Valor("100"));
    EXPECT_EQ(l.Conferencia(), QStringLiteral("ERRO"));
}

// A statement failing after the movements were stamped leaves everything as it was.
TEST_F(ConciliacaoTeste, FalhaNoMeioNaoDeixaConciliacaoPelaMetade) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereCaixaTeste(2, QStringLiteral("ESTOURO"));
    InsereMovimentoTeste(11, 1, "100", Marco);
    InsereMovimentoTeste(12, 2, "1e16", Marco); // its total overflows the four-decimal money
    Roteiro().RespondeSN(true, QStringLiteral("fazer a concliação"));
    // The cause told as it is (it was the batch's general "Rollback" text).
    Roteiro().EsperaMensagem(
        QStringLiteral("Valor numérico acima do que o campo comporta. Nada foi gravado."));
    EXPECT_EQ(Conciliacao::Faz(), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con_saldo")), 0);
    EXPECT_EQ(Abertos(), 2);
}

TEST_F(ConciliacaoTeste, DesfazSempreAUltimaEReabreOsMovimentos) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereConciliacaoTeste(1, Marco);
    InsereSaldoTeste(1, 1, "500");
    InsereMovimentoTeste(10, 1, "500", Marco, 'L', 1);
    InsereMovimentoTeste(11, 1, "100", Marco);
    InsereMovimentoTeste(12, 1, "-30", Marco);
    ASSERT_EQ(FazConfirmando(), 2);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("570"));

    // The screen on the older reconciliation: the newest is undone all the same.
    TfrmCaixaCons tela;
    tela.FormActivate();
    ASSERT_EQ(tela.Linhas(), 2);
    EXPECT_EQ(tela.LinhaAtual(), 1);
    tela.Seleciona(0);
    Roteiro().RespondeSN(true, QStringLiteral("desfazer a última concliação"));
    tela.cmdDesfazer->click();

    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 1);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con_saldo where cxc_id=2")), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_mov")), 3); // none lost to the cascade
    EXPECT_EQ(Abertos(), 2);
    EXPECT_EQ(TdmoB::CX_SALDO(1), Valor("570"));
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), Marco);
    EXPECT_EQ(tela.Linhas(), 1);

    ASSERT_TRUE(DesfazConfirmando());
    EXPECT_EQ(Abertos(), 3);
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), QDate(2000, 1, 1));
    EXPECT_FALSE(DesfazConfirmando()); // none left: nothing happens
}

TEST_F(ConciliacaoTeste, RecusasNaoMudamNada) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereMovimentoTeste(11, 1, "100", Marco);

    Roteiro().RespondeSN(false, QStringLiteral("fazer a concliação e bloquear os registros"));
    EXPECT_EQ(Conciliacao::Faz(), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 0);
    EXPECT_EQ(Abertos(), 1);

    ASSERT_EQ(FazConfirmando(), 1);
    Roteiro().RespondeSN(false, QStringLiteral("desfazer a última concliação"));
    EXPECT_FALSE(Conciliacao::Desfaz());
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 1);

    Direitos.fill(u'N'); // not an administrator
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Conciliacao::Desfaz());
    EXPECT_EQ(Roteiro().Mensagens().value(0), MsgSemAcesso);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from caixa_con")), 1);
    EXPECT_EQ(Abertos(), 0);
}

TEST_F(ConciliacaoTeste, TelaMostraSaldosETotais) {
    InsereCaixaTeste(1, QStringLiteral("LOJA"));
    InsereCaixaTeste(2, QStringLiteral("BANCO"));
    InsereMovimentoTeste(11, 1, "1234.5", Marco);
    InsereMovimentoTeste(12, 2, "-2000", Marco);
    InsereMovimentoTeste(13, 2, "300", Marco);

    TfrmCaixaCons tela;
    tela.show();
    EXPECT_EQ(tela.Linhas(), 0);
    Roteiro().RespondeSN(true, QStringLiteral("fazer a concliação e bloquear os registros"));
    tela.cmdFazer->click();

    ASSERT_EQ(tela.Linhas(), 1);
    ASSERT_EQ(tela.LinhasSaldos(), 2);
    EXPECT_EQ(tela.TextoSaldo(0, QStringLiteral("Caixa/Banco")), QStringLiteral("LOJA"));
    EXPECT_EQ(tela.TextoSaldo(0, QStringLiteral("Total Entradas")), QStringLiteral("1.234,50"));
    EXPECT_EQ(tela.TextoSaldo(1, QStringLiteral("Total Saídas")), QStringLiteral("2.000,00"));
    EXPECT_EQ(tela.TextoSaldo(1, QStringLiteral("Saldo Final")), QStringLiteral("-1.700,00"));
    EXPECT_EQ(tela.TextoSaldo(1, QStringLiteral("Conferência")), QStringLiteral("OK"));
    EXPECT_EQ(tela.edtTotalAnterior->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela.edtTotalEntradas->text(), QStringLiteral("1.534,50"));
    EXPECT_EQ(tela.edtTotalSaidas->text(), QStringLiteral("2.000,00"));
    EXPECT_EQ(tela.edtTotalFinal->text(), QStringLiteral("-465,50"));
    EXPECT_TRUE(tela.edtTotalFinal->styleSheet().contains(QStringLiteral("red")));
    EXPECT_FALSE(tela.edtTotalAnterior->styleSheet().contains(QStringLiteral("red")));
    tela.grab().save(QDir::temp().filePath(QStringLiteral("conciliacao.png")));
}

} // namespace
