#include "notes/frmpagamentos.h"
#include "notes/frmtransporte.h"

#include "core/bdfb.h"
#include "core/frmpedevalor.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DialogoPagamentos : public BancoDialogos {
protected:
    void SetUp() override {
        BancoDialogos::SetUp();
        ExecutaTeste(
            "insert into creden_cartao(cre_id,cre_nome,cre_cnpj)values(71,'REDE TESTE','11222333000181')");
        ExecutaTeste(
            "insert into creden_cartao(cre_id,cre_nome,cre_cnpj)values(72,'CIELO TESTE','11222333000181')");
        Nota(7620, "not_modelo='65'");
    }
    // An open payment dialog of note 7620 with total 100.
    static std::unique_ptr<TfrmNotasPag> Abre(int nota = 7620, Moeda total = 100) {
        auto f = std::make_unique<TfrmNotasPag>();
        f->NOT_ID = nota;
        f->DefineValorTotal(total);
        f->FormActivate();
        return f;
    }
    static void Forma(TfrmNotasPag& f, const QString& inicio, const QString& tipo = {}) {
        f.cboFP->setCurrentIndex(f.cboFP->findText(inicio, Qt::MatchStartsWith));
        if (!tipo.isEmpty()) f.cboTipo->setCurrentIndex(f.cboTipo->findText(tipo));
    }
    static QString Linha(const QString& colunas) {
        return Texto("select " + colunas + " from notas_pag where not_id=7620 order by npg_id desc rows 1");
    }
};

TEST_F(DialogoPagamentos, CamposDeCartaoPorFormaETipo) {
    auto f = Abre();
    struct Caso {
        QString forma, tipo;
        bool tipoVisivel, cartaoVisivel;
    };
    const Caso casos[] = {
        {"01", {}, false, false},    {"03", "1=TEF", true, true},   {"04", "2=POS", true, false},
        {"04", "1=TEF", true, true}, {"99", "1=TEF", false, false}, {"17", "2=POS", true, false},
        {"17", "1=TEF", true, true}, {"20", "1=TEF", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.forma + c.tipo).toStdString());
        Forma(*f, c.forma, c.tipo);
        EXPECT_EQ(f->TipoIntegracaoVisivel(), c.tipoVisivel);
        EXPECT_EQ(f->CamposCartaoVisiveis(), c.cartaoVisivel);
        // a PIX has no card brand
        EXPECT_EQ(!f->cboBC->isHidden(), c.cartaoVisivel && c.forma != u"17");
    }
    EXPECT_EQ(f->edtValor->text(), "100,00");
    EXPECT_EQ(f->cboCre->count(), 3);
    EXPECT_EQ(f->cboCre->itemText(1), "CIELO TESTE");
}

TEST_F(DialogoPagamentos, GravaCadaFormaComSuasColunasDeCartao) {
    auto f = Abre();
    // Dinheiro: no card columns; the grid's "Tipo" stays empty.
    Forma(*f, "01");
    f->edtValor->setText("10");
    f->GravaPagamento();
    EXPECT_EQ(Linha("npg_tpag||'|'||cast(npg_vpag as "
                    "numeric(15,2))||'|'||coalesce(npg_tpintegra,'-')||coalesce(cre_id,'-')||"
                    "coalesce(npg_tband,'-')||coalesce(npg_caut,'-')"),
              "1|10.00|----");
    EXPECT_EQ(f->TextoGrade(0, "Forma de pagamento"), "01=Dinheiro");
    EXPECT_EQ(f->TextoGrade(0, "Tipo"), "");
    EXPECT_EQ(f->edtValor->text(), "90,00");

    // Crédito by POS: integration 2 only.
    Forma(*f, "03", "2=POS");
    f->edtValor->setText("20");
    f->GravaPagamento();
    EXPECT_EQ(Linha("npg_tpag||'|'||npg_tpintegra||'|'||coalesce(cre_id,'-')||coalesce(npg_tband,'-')||"
                    "coalesce(npg_caut,'-')"),
              "3|2|---");
    EXPECT_EQ(f->TextoGrade(1, "Tipo"), "POS");

    // Débito by TEF with all three card fields.
    Forma(*f, "04", "1=TEF");
    f->cboCre->setCurrentIndex(2); // REDE TESTE
    f->cboBC->setCurrentIndex(f->cboBC->findText("02=Mastercard"));
    f->edtNA->setText("AUT123");
    f->edtValor->setText("30");
    f->GravaPagamento();
    EXPECT_EQ(Linha("npg_tpag||'|'||npg_tpintegra||'|'||cre_id||'|'||npg_tband||'|'||npg_caut"),
              "4|1|71|2|AUT123");
    EXPECT_EQ(f->TextoGrade(2, "Credenciadora"), "REDE TESTE");
    EXPECT_EQ(f->TextoGrade(2, "Bandeira operadora cartão"), "02=Mastercard");
    EXPECT_EQ(f->TextoGrade(2, "Tipo"), "TEF");
    EXPECT_EQ(f->edtVP->text(), "60,00");
    EXPECT_EQ(f->edtVPendente->text(), "40,00");
    EXPECT_EQ(f->cboFP->currentIndex(), 0);
    EXPECT_TRUE(f->edtNA->text().isEmpty());
}

TEST_F(DialogoPagamentos, ValoresRecusadosNaoGravam) {
    struct Caso {
        const char* nome;
        QString digitado;
        QString mensagem;
        QString volta;
    };
    const Caso casos[] = {
        {"zero", "0", "\"0\"\r\rValor inválido.", "100,00"},
        {"texto", "abc", "\"abc\"\r\rValor inválido.", "100,00"},
        {"um centavo acima", "100,01", "\"100,01\"\r\rValor superior ao valor pendente.", "100,00"},
        // money keeps centavos: these were rounded unseen (65,005 stored as 65,01)
        {"tres casas", "65,005", "\"65,005\"\r\r" + MensagemCentavos, "100,00"},
        {"quatro casas", "33,3333", "\"33,3333\"\r\r" + MensagemCentavos, "100,00"},
        {"meio centavo acima", "100,004", "\"100,004\"\r\r" + MensagemCentavos, "100,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = Abre();
        Roteiro().EsperaMensagem(c.mensagem);
        f->edtValor->setText(c.digitado);
        f->GravaPagamento();
        EXPECT_EQ(f->edtValor->text(), c.volta);
        EXPECT_EQ(Conta("select count(*) from notas_pag where not_id=7620"), 0);
    }
    // Zeros after the centavos are no decimals: 100,000 is the whole pending value.
    auto f = Abre();
    f->edtValor->setText("100,000");
    f->GravaPagamento();
    EXPECT_EQ(Numero("select npg_vpag from notas_pag where not_id=7620"), 100.0);
    // Nothing pending: Enter on the value shows "Valor inválido.".
    EXPECT_EQ(f->edtValor->text(), "0,00");
    Roteiro().EsperaMensagem("Valor inválido.");
    f->edtValorKeyPress();
    EXPECT_EQ(Conta("select count(*) from notas_pag where not_id=7620"), 1);
}

// Another workstation paid 60 of the 100 after this form read the pending value: the whole 100 would
// pay the note twice over.
TEST_F(DialogoPagamentos, PagamentoDeOutraEstacaoContaNoPendente) {
    auto f = Abre();
    EXPECT_EQ(f->edtValor->text(), "100,00");
    ExecutaTeste(
        "insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values(gen_id(gen_notas_pag_npg_id,1),"
        "7620,'01',60)");
    Roteiro().EsperaMensagem("\"100,00\"\r\rValor superior ao valor pendente.");
    f->GravaPagamento();
    EXPECT_EQ(Numero("select sum(npg_vpag) from notas_pag where not_id=7620"), 60.0);
    EXPECT_EQ(f->edtVPendente->text(), "40,00");
    f->GravaPagamento();
    EXPECT_EQ(Numero("select sum(npg_vpag) from notas_pag where not_id=7620"), 100.0);
}

TEST_F(DialogoPagamentos, TefIncompletoPedeOsTresCampos) {
    auto f = Abre();
    Forma(*f, "04", "1=TEF");
    f->cboCre->setCurrentIndex(1);
    f->cboBC->setCurrentIndex(1);
    f->edtValor->setText("5");
    Roteiro().EsperaMensagem("devem ser informadas em conjunto.");
    f->GravaPagamento();
    EXPECT_EQ(Conta("select count(*) from notas_pag where not_id=7620"), 0);
    // Enter on the value moves on to the accreditor instead of storing.
    f->edtValorKeyPress();
    EXPECT_EQ(Conta("select count(*) from notas_pag where not_id=7620"), 0);
}

TEST_F(DialogoPagamentos, RemoverDevolveOPendente) {
    auto f = Abre();
    f->edtValor->setText("40");
    f->GravaPagamento();
    EXPECT_EQ(f->ValorPendente(), Moeda(60));
    Roteiro().RespondeSN(false, "Remover pagamento selecionado?");
    f->cmdRClick();
    EXPECT_EQ(f->Linhas(), 1);
    Roteiro().RespondeSN(true, "Remover pagamento selecionado?");
    f->cmdRClick();
    EXPECT_EQ(f->Linhas(), 0);
    EXPECT_EQ(f->edtVPendente->text(), "100,00");
    EXPECT_EQ(f->edtValor->text(), "100,00");
}

TEST_F(DialogoPagamentos, NotaConfirmadaSoMostraEComprovanteAbre) {
    ExecutaTeste(
        "insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag,npg_tpintegra,cre_id,npg_tband)values("
        "gen_id(gen_notas_pag_npg_id,1),7620,3,1234.5,'1',71,7)");
    const int comTef = ValorTeste("select max(npg_id) from notas_pag where not_id=7620").toInt();
    Bdfb->SalvaTexto("NOTAS_PAG", "NPG_ID", "NPG_COM_TEF", QString::number(comTef),
                     "VIA CLIENTE\r\nAPROVADO");
    ExecutaTeste(
        "insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values(gen_id(gen_notas_pag_npg_id,1),7620,"
        "42,1)");
    const int semTef = ValorTeste("select max(npg_id) from notas_pag where not_id=7620").toInt();
    AlteraNota(7620, "not_situacao='N'");
    auto f = Abre(7620, Moeda(1235) + Moeda::DeBruto(5000));
    EXPECT_FALSE(f->ModoEdicao());
    EXPECT_TRUE(f->cboFP->isHidden());
    EXPECT_TRUE(f->cmdR->isHidden());
    EXPECT_TRUE(f->edtVPendente->isHidden());
    EXPECT_EQ(f->TextoGrade(0, "Valor Pagamento"), "1.234,50");
    EXPECT_EQ(f->TextoGrade(0, "Bandeira operadora cartão"), "99=Outros");
    EXPECT_EQ(f->TextoGrade(1, "Forma de pagamento"), "99=Outros");
    f->GravaPagamento(); // no entry line in view mode
    f->SelecionaPagamento(comTef);
    Roteiro().EsperaMensagem("VIA CLIENTE");
    f->VisualizarComprovante1Click();
    f->SelecionaPagamento(semTef);
    Roteiro().EsperaMensagem("Não encontrado.");
    f->VisualizarComprovante1Click();
    EXPECT_EQ(Conta("select count(*) from notas_pag where not_id=7620"), 2);
}

// The window has a button to leave it, in both modes, that closes it with the payments as stored; Enter
// on the entry line still stores the line instead of pressing it.
TEST_F(DialogoPagamentos, OKFechaAJanelaEEnterContinuaNaLinha) {
    for (const char* situacao : {"", "N"}) {
        SCOPED_TRACE(situacao);
        AlteraNota(7620, QStringLiteral("not_situacao='%1'").arg(QLatin1String(situacao)));
        auto f = Abre();
        f->show();
        ASSERT_NE(f->cmdOK, nullptr);
        EXPECT_TRUE(f->cmdOK->isVisible());
        EXPECT_EQ(f->cmdOK->text(), "OK");
        EXPECT_FALSE(f->cmdOK->autoDefault() || f->cmdOK->isDefault());
        if (!*situacao) {
            Forma(*f, "01");
            f->edtValor->setText("10");
            f->edtValor->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(f.get(), &enter);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->edtVP->text(), "10,00");
        }
        if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
            f->grab().save(pasta +
                           QStringLiteral("/pagamentos_%1.png").arg(*situacao ? "nota" : "orcamento"));
        f->cmdOK->click();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->result(), QDialog::Accepted);
    }
    ExecutaTeste("delete from notas_pag where not_id=7620");
    AlteraNota(7620, "not_situacao=''");
}

TEST(TextosPagamento, TabelasDaGrade) {
    EXPECT_EQ(TextoFormaPagamento(13), "13=Vale Combustível");
    EXPECT_EQ(TextoFormaPagamento(6), "99=Outros");
    EXPECT_EQ(TextoFormaPagamento(17), "17=PIX Dinâmico");
    EXPECT_EQ(TextoFormaPagamento(20), "20=PIX Estático");
    EXPECT_EQ(TextoBandeiraCartao(0), "");
    EXPECT_EQ(TextoBandeiraCartao(4), "04=Sorocred");
    EXPECT_EQ(TextoBandeiraCartao(5), "99=Outros");
    EXPECT_EQ(TextoTipoIntegracao(1, "2"), "");
    EXPECT_EQ(TextoTipoIntegracao(3, ""), "TEF");
    // the codes as the authorities took them: 16 to 19 from 05/04/2021, 20 to 22 from 01/07/2024, 23 and
    // 24 from 04/05/2026
    EXPECT_EQ(FormasPagamento(QDate(2021, 4, 4)).size(), 11);
    EXPECT_EQ(FormasPagamento(QDate(2024, 6, 30)).size(), 15);
    EXPECT_EQ(FormasPagamento(QDate(2024, 7, 1)).size(), 18);
    EXPECT_EQ(FormasPagamento(QDate(2026, 5, 3)).size(), 18);
    EXPECT_EQ(FormasPagamento(QDate(2026, 5, 4)).size(), 20);
    EXPECT_TRUE(FormasPagamento(QDate(2024, 7, 1)).contains("21=Crédito em Loja"));
    EXPECT_EQ(BandeirasCartao().first(), "");
}

} // namespace

namespace {

// The two busiest dialogs drawn offscreen, for a look at their layout.
TEST_F(DialogoPagamentos, RetratoDasTelas) {
    const QString pasta = QDir::temp().filePath("zorb_dialogos_nota");
    QDir().mkpath(pasta);
    auto f = Abre();
    Forma(*f, "04", "1=TEF");
    f->edtValor->setText("30");
    f->cboCre->setCurrentIndex(1);
    f->cboBC->setCurrentIndex(1);
    f->edtNA->setText("123456");
    f->GravaPagamento();
    // the next entry a PIX of the sale's QR code: institution, end-to-end id and terminal, no brand
    Forma(*f, "17", "1=TEF");
    f->edtNA->setText("E01425787202405201200ABCDEF123456");
    f->edtTerm->setText("PDV01");
    f->resize(900, 380);
    EXPECT_TRUE(f->grab().save(pasta + "/pagamentos.png"));

    TfrmTransporte t;
    t.Not_id = 7620;
    t.FormActivate();
    t.edtN->setText("TRANSPORTADORA EXEMPLO LTDA");
    t.edtCNPJ->setText("11222333000181");
    EXPECT_TRUE(t.grab().save(pasta + "/transporte.png"));
}

} // namespace
