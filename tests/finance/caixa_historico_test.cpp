/*
 * Tests the standard history texts kept per cash box and direction, both through the
 * CaixaHistorico functions and through the form that lists, adds and deletes them. Each test
 * starts with two boxes and no texts, then compares what is offered or shown with the rows in the
 * table. Dialog answers and expected messages are queued before the call that raises them. Two
 * tests let a second station change the row while the delete question is open, and expect the
 * delete to be refused.
 */
#include "finance/caixa_historico.h"
#include "finance/frmcaixahist.h"

#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Texts for every box are stored with a null box; the structure upkeep must leave the column nullable.
bool CaixaNuloAceito() {
    // In Firebird's system tables a null flag of 1 marks a column as not null, so a count of 0
    // means the column takes nulls. The names are compared in upper case, as the system tables
    // store them.
    return Contagem("select count(*) from rdb$relation_fields where rdb$relation_name='CAIXA_HISTORICO' and "
                    "rdb$field_name='CX_ID' and rdb$null_flag=1") == 0;
}

class HistoricosPadrao : public BancoFinanceiro {
protected:
    void SetUp() override {
        // The base runs first because it readies the database and restarts the generators; checks
        // such as ch_id=1 count on that restart.
        BancoFinanceiro::SetUp();
        Esvazia();
        ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao) values(1,'I','LOJA','A')");
        ExecutaTeste("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao) values(2,'B','BANCO','A')");
    }
    void TearDown() override {
        // The base empties only the finance tables, so the box tables need their own pass here.
        BancoFinanceiro::TearDown();
        Esvazia();
    }
    // The box table comes last because rows in caixa_historico point to it by cx_id.
    static void Esvazia() {
        for (const char* tabela :
             {"caixa_historico", "caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
};

TEST_F(HistoricosPadrao, OferecidosPorCaixaEDirecao) {
    ASSERT_TRUE(CaixaNuloAceito()) << "CAIXA_HISTORICO.CX_ID must accept null (every box)";
    // The stored row checked below shows the conversion: blanks at both ends are cut, letters go
    // to upper case and SAÍDA becomes S.
    ASSERT_TRUE(CaixaHistorico::Insere("  tarifa bancaria ", "SAÍDA", 2));
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    ASSERT_TRUE(CaixaHistorico::Insere("ajuste", "TODOS", 0));
    ASSERT_TRUE(CaixaHistorico::Insere("ajuste", "TODOS", 0)); // texts need not be unique
    ASSERT_TRUE(CaixaHistorico::Insere("sangria", "SAÍDA", 1));
    EXPECT_EQ(TextoTeste("select ch_texto||'|'||cx_id||'|'||ch_es from caixa_historico where ch_id=1"),
              "TARIFA BANCARIA|2|S");
    EXPECT_EQ(Contagem("select count(*) from caixa_historico where cx_id is null and ch_es is null"), 2);
    // Box 2 with E gets its own DEPOSITO plus the two rows with null box and direction; TARIFA
    // BANCARIA drops out by direction and SANGRIA by box. The result is in alphabetical order,
    // since DEPOSITO was inserted before the AJUSTE rows.
    EXPECT_EQ(CaixaHistorico::Textos(2, u'E'), QStringList({"AJUSTE", "AJUSTE", "DEPOSITO"}));
    EXPECT_EQ(CaixaHistorico::Textos(2, u'S'), QStringList({"AJUSTE", "AJUSTE", "TARIFA BANCARIA"}));
    EXPECT_EQ(CaixaHistorico::Textos(1, u'E'), QStringList({"AJUSTE", "AJUSTE"}));
    EXPECT_EQ(CaixaHistorico::Textos(1, u'S'), QStringList({"AJUSTE", "AJUSTE", "SANGRIA"}));
    Roteiro().EsperaMensagem("O preenchimento do campo Histórico Padrão é obrigatório.");
    // Three blanks count as an empty text: the message is shown, false comes back and the table
    // stays at five rows.
    EXPECT_FALSE(CaixaHistorico::Insere("   ", "TODOS", 0));
    EXPECT_EQ(Contagem("select count(*) from caixa_historico"), 5);
}

TEST_F(HistoricosPadrao, TelaInsereListaEApaga) {
    ASSERT_TRUE(CaixaNuloAceito()) << "CAIXA_HISTORICO.CX_ID must accept null (every box)";
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    // Makes box 2 inactive, to show that the form does not filter texts by the state of their box.
    ExecutaTeste("update caixa set cx_situacao='I' where cx_id=2"); // still listed here
    TfrmCaixaHist tela;
    tela.show();
    ASSERT_EQ(tela.Linhas(), 1);
    // The argument is the box key: 1 brings up LOJA, and the panel opens with SAÍDA already
    // chosen. The text below is therefore saved as an outgoing one without touching the combo.
    tela.AbrePainel(1);
    EXPECT_TRUE(tela.pan->isVisible());
    EXPECT_EQ(tela.cboTipo->currentText(), "SAÍDA");
    EXPECT_EQ(tela.edtNomeCaixa->text(), "LOJA");
    tela.edtTexto->setText("SANGRIA");
    tela.grab().save(QDir::temp().filePath("frmcaixahist.png"));
    tela.cmdConfirmar->click();
    EXPECT_FALSE(tela.pan->isVisible());
    // Key 0 opens the panel for every box, and index 2 of the combo is the choice for both
    // directions, shown as TODAS in the grid.
    tela.AbrePainel(0);
    tela.cboTipo->setCurrentIndex(2);
    tela.edtTexto->setText("ajuste");
    tela.cmdConfirmar->click();
    // Boxes without name first, then by name.
    ASSERT_EQ(tela.Linhas(), 3);
    // Row 0 is AJUSTE, which has no box; then BANCO's DEPOSITO comes before LOJA's SANGRIA.
    EXPECT_EQ(tela.TextoCelula(0, "CH_ES"), "TODAS");
    EXPECT_EQ(tela.TextoCelula(1, "CH_TEXTO").trimmed(), "DEPOSITO");
    EXPECT_EQ(tela.TextoCelula(1, "CH_ES"), "ENTRADAS");
    EXPECT_EQ(tela.TextoCelula(2, "CH_ES"), "SAÍDAS");
    // The delete button acts on the current row, so this pins SANGRIA as the one deleted below.
    EXPECT_EQ(tela.LinhaAtual(), 2);
    // Answering no must leave all three rows; only the second click, answered yes, deletes.
    Roteiro().RespondeSN(false, "Tem certeza que deseja apagar o Histórico selecionada?");
    tela.cmdApagar->click();
    EXPECT_EQ(tela.Linhas(), 3);
    Roteiro().RespondeSN(true);
    tela.cmdApagar->click();
    EXPECT_EQ(tela.Linhas(), 2);
    EXPECT_EQ(Contagem("select count(*) from caixa_historico where ch_texto='SANGRIA'"), 0);
}

TEST_F(HistoricosPadrao, ApagadoEmOutraEstacaoEnquantoPerguntava) {
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    const int ch_id = Contagem("select max(ch_id) from caixa_historico");
    Roteiro().RespondeSN(true, "Tem certeza que deseja apagar o Histórico selecionada?");
    // Queued work that runs while the question is on screen, so the row is already gone when the
    // yes takes effect.
    Roteiro().Durante([] {
        SegundaEstacao b;
        b.Faz([] { Bdfb->ExecSQL("delete from caixa_historico"); });
    });
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    // The yes alone is not enough: Apaga finds the row missing, shows the message and returns
    // false.
    EXPECT_FALSE(CaixaHistorico::Apaga(ch_id));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Here the row still exists but its text is no longer the one the user was asked about, so the
// delete is refused and the other station's text must survive.
TEST_F(HistoricosPadrao, MudadoEmOutraEstacaoEnquantoPerguntavaFica) {
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    const int ch_id = Contagem("select max(ch_id) from caixa_historico");
    Roteiro().RespondeSN(true, "Tem certeza que deseja apagar o Histórico selecionada?");
    Roteiro().Durante([ch_id] {
        SegundaEstacao b;
        b.Faz([ch_id] {
            Bdfb->ExecSQL(
                QStringLiteral("update caixa_historico set ch_texto=\"DEPOSITO BANCARIO\" where ch_id=%1")
                    .arg(ch_id));
        });
    });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(CaixaHistorico::Apaga(ch_id));
    EXPECT_EQ(TextoTeste(QStringLiteral("select ch_texto from caixa_historico where ch_id=%1").arg(ch_id)),
              "DEPOSITO BANCARIO");
}

// The same rules without any text for every box or direction, so each list holds only exact
// matches.
TEST_F(HistoricosPadrao, SoDoCaixaEDaDirecao) {
    ASSERT_TRUE(CaixaHistorico::Insere("  tarifa bancaria ", "SAÍDA", 2));
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    ASSERT_TRUE(CaixaHistorico::Insere("deposito", "ENTRADA", 2));
    ASSERT_TRUE(CaixaHistorico::Insere("sangria", "SAÍDA", 1));
    EXPECT_EQ(TextoTeste("select ch_texto||'|'||cx_id||'|'||ch_es from caixa_historico where ch_id=1"),
              "TARIFA BANCARIA|2|S");
    // Equal texts are both kept and both offered; nothing merges them.
    EXPECT_EQ(CaixaHistorico::Textos(2, u'E'), QStringList({"DEPOSITO", "DEPOSITO"}));
    EXPECT_EQ(CaixaHistorico::Textos(2, u'S'), QStringList({"TARIFA BANCARIA"}));
    // Box 1 has only an outgoing text, so asking for incoming ones gives an empty list.
    EXPECT_EQ(CaixaHistorico::Textos(1, u'E'), QStringList());
    Roteiro().EsperaMensagem("O preenchimento do campo Histórico Padrão é obrigatório.");
    EXPECT_FALSE(CaixaHistorico::Insere("   ", "SAÍDA", 1));
    EXPECT_EQ(Contagem("select count(*) from caixa_historico"), 4);
}

} // namespace
