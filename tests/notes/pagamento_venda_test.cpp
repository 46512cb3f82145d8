// How an NF-e sale was paid, from the screens to the authorised XML and the receivables: the payment
// dialog asked where a part is paid now (the item editor's closing, the quote's confirmation), the card
// and PIX stated with their groups, the means checked before a number is spent, and what was received
// with the note stored as paid.
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/frmpagamentos.h"
#include "notes/frmtransporte.h"
#include "notes/numeros_nota.h"
#include "notes/parcelas_nota.h"
#include "tests/notes/ciclo_nota_apoio.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// A means as the clerk types it in the payment dialog.
struct MeioDigitado {
    const char* forma; // the start of its text in "Forma de pagamento"
    const char* tipo;  // "1=TEF", "2=POS" or empty
    const char* autorizacao;
    const char* terminal;
    bool bandeira = false; // "02=Mastercard"
};

class PagamentoVenda : public CicloNota {
protected:
    void SetUp() override {
        CicloNota::SetUp();
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        RegistraFormulario(QStringLiteral("TfrmTransporte"),
                           [] { return std::make_unique<TfrmTransporte>(); });
        ExecutaTeste("delete from NOTAS_PAG where not_id between 7989 and 7999");
        ExecutaTeste("update or insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(91,"
                     "'REDE PAGAMENTOS','01425787000104')matching(CRE_ID)");
        // the XML bills the instalments the note screen plans, as the program wires it at start-up
        parcelasAntes_ = InstalaParcelasNotaXML(ParcelasNota);
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        InstalaParcelasNotaXML(parcelasAntes_);
        ExecutaTeste("delete from CONTA_PR_BAIXA where cpr_id in (select cpr_id from CONTA_PR where not_id "
                     "between 7989 and 7999)");
        ExecutaTeste("delete from NOTAS_PAG where not_id between 7989 and 7999");
        CicloNota::TearDown();
    }

    // Every form that opens is noted; the payment dialog gets `meio` typed and stored, the rest close.
    void Intercepta(const MeioDigitado* meio) {
        InstalaInterceptadorFormularios([this, meio](QDialog& d, const QString& nome) {
            abertos << nome;
            auto* p = qobject_cast<TfrmNotasPag*>(&d);
            if (!p || !meio) return int(QDialog::Rejected);
            p->FormActivate();
            p->cboFP->setCurrentIndex(p->cboFP->findText(QLatin1String(meio->forma), Qt::MatchStartsWith));
            if (*meio->tipo) p->cboTipo->setCurrentIndex(p->cboTipo->findText(QLatin1String(meio->tipo)));
            if (p->CamposCartaoVisiveis()) {
                p->cboCre->setCurrentIndex(p->cboCre->findText(QStringLiteral("REDE PAGAMENTOS")));
                if (meio->bandeira)
                    p->cboBC->setCurrentIndex(p->cboBC->findText(QStringLiteral("02=Mastercard")));
                p->edtNA->setText(QLatin1String(meio->autorizacao));
                p->edtTerm->setText(QLatin1String(meio->terminal));
            }
            p->GravaPagamento();
            return int(QDialog::Accepted);
        });
    }

    // The quote confirmed from the note screen, sent and authorised.
    void ConfirmaAutoriza(TfrmNotaS& f, int id) {
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        ASSERT_EQ(Campo(id, "not_status_xml"), "3");
    }
    static QString Pag(const QString& xml) {
        return TextoEntre(xml, QStringLiteral("<pag>"), QStringLiteral("</pag>"));
    }
    // The note's receivables: "situation|value|paid|write-off day" each, in order.
    static QStringList Contas(int id) {
        QStringList contas;
        for (TNQuery q(QStringLiteral("select cpr_situacao,cpr_valor,cpr_valor_pago,cpr_dt_baixa,"
                                      "(select count(*) from conta_pr_baixa b where b.cpr_id=c.cpr_id and "
                                      "b.cb_situacao='C' and b.cb_valor=c.cpr_valor) from conta_pr c where "
                                      "not_id=%1 order by cpr_parcela")
                           .arg(id));
             !q.Eof(); q.Next())
            contas << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(q.Fields(0).AsString().trimmed(), FormataValorMilhar(q.Fields(1).AsMoeda()),
                               FormataValorMilhar(q.Fields(2).AsMoeda()),
                               q.Fields(3).IsNull() ? QStringLiteral("-") : FormataData(q.Fields(3).AsDate()),
                               q.Fields(4).AsString());
        return contas;
    }
    static QString Hoje(int id) {
        return FormataData(
            TNQuery(QStringLiteral("select not_dh from notas where not_id=%1").arg(id)).Fields(0).AsDate());
    }

    QStringList abertos;

private:
    ParcelasNotaXML parcelasAntes_;
};

// A sale at sight closed in the item editor: the payment dialog opens by itself, as an NFC-e's does,
// and the card (TEF, its brand, authorisation and terminal) or the PIX (its institution and end-to-end
// id, no brand) typed there is what the authorised NF-e states, with its card group; what was received
// with the note is a receivable paid on its day. Both were once stated as "01 Dinheiro".
TEST_F(PagamentoVenda, AVistaNoCartaoENoPixDaTelaComSeusGrupos) {
    const struct {
        const char* nome;
        int id;
        MeioDigitado meio;
        QString pag;
    } casos[] = {
        {"cartao de credito no TEF",
         7991,
         {"03", "1=TEF", "AUT778899", "PDV01", true},
         "<detPag><tPag>03</tPag><vPag>130.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>01425787000104</CNPJ>"
         "<tBand>02</tBand><cAut>AUT778899</cAut><idTermPag>PDV01</idTermPag></card></detPag>"},
        {"pix do QR code da venda",
         7992,
         {"17", "1=TEF", "E01425787202405201200ABCDEF123456", "", false},
         "<detPag><tPag>17</tPag><vPag>130.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>01425787000104</CNPJ>"
         "<cAut>E01425787202405201200ABCDEF123456</cAut></card></detPag>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Orcamento(c.id, 0);
        Intercepta(&c.meio);
        abertos.clear();
        {
            TfrmNotaS_Itens e;
            e.PreparaDaNota(c.id);
            e.AbreItens(c.id);
            e.cmdFI->click();
            e.edtNo->setText(QStringLiteral("VENDA DE MERCADORIA"));
            ASSERT_TRUE(e.FechaNota());
        }
        EXPECT_EQ(abertos, (QStringList{"TfrmNotasPag", "TfrmTransporte"}));
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        ConfirmaAutoriza(f, c.id);
        EXPECT_EQ(Pag(XmlAutorizadoValido(c.id)), c.pag);
        EXPECT_EQ(Contas(c.id), QStringList{"B|130,00|130,00|" + Hoje(c.id) + "|1"});
    }
}

// A quote confirmed from the note screen, never opened in the editor since, asks how it was paid before
// it is numbered: the PIX taken on a stand-alone machine goes into the XML with its group.
TEST_F(PagamentoVenda, OrcamentoConfirmadoPerguntaComoFoiPago) {
    Orcamento(7993, 0);
    FechaEditor(7993);
    const MeioDigitado pix{"17", "2=POS", "", ""};
    Intercepta(&pix);
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    ConfirmaAutoriza(f, 7993);
    EXPECT_EQ(abertos, QStringList{"TfrmNotasPag"});
    EXPECT_EQ(Pag(XmlAutorizadoValido(7993)),
              "<detPag><tPag>17</tPag><vPag>130.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag>");
    EXPECT_EQ(Contas(7993), QStringList{"B|130,00|130,00|" + Hoje(7993) + "|1"});
}

// Half now and half in 30 days: the dialog, asked at the confirmation, proposes the half at sight; the PIX
// typed on it is stated at sight beside "91" for the rest, and only the half received is stored as paid.
TEST_F(PagamentoVenda, EntradaNoPixEORestoDepois) {
    Orcamento(7998, 0);
    for (const auto& [dias, parte] : {std::pair{0, 50}, std::pair{30, 50}})
        ExecutaTeste(
            QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values((select "
                           "coalesce(max(pn_id),0)+1 from parcelanota),7998,%1,%2)")
                .arg(dias)
                .arg(parte));
    FechaEditor(7998);
    QString proposto;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        abertos << nome;
        auto* p = qobject_cast<TfrmNotasPag*>(&d);
        if (!p) return int(QDialog::Rejected);
        p->FormActivate();
        proposto = p->edtValor->text();
        p->cboFP->setCurrentIndex(p->cboFP->findText(QStringLiteral("17"), Qt::MatchStartsWith));
        p->cboTipo->setCurrentIndex(p->cboTipo->findText(QStringLiteral("2=POS")));
        p->GravaPagamento();
        return int(QDialog::Accepted);
    });
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    ConfirmaAutoriza(f, 7998);
    EXPECT_EQ(abertos, QStringList{"TfrmNotasPag"});
    EXPECT_EQ(proposto, "65,00");
    EXPECT_EQ(Pag(XmlAutorizadoValido(7998)),
              "<detPag><indPag>0</indPag><tPag>17</tPag><vPag>65.00</vPag><card><tpIntegra>2</tpIntegra>"
              "</card></detPag><detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>");
    const QStringList contas = Contas(7998);
    ASSERT_EQ(contas.size(), 2);
    EXPECT_EQ(contas[0], "B|65,00|65,00|" + Hoje(7998) + "|1");
    EXPECT_TRUE(contas[1].startsWith("A|65,00|0,00|-|")) << contas[1].toStdString();
}

// Means that don't close the part at sight are refused in words while the quote is still a quote: no
// number spent, nothing written; a dialog closed without a means is refused too.
TEST_F(PagamentoVenda, PagamentoQueNaoFechaAVistaRecusadoAntesDoNumero) {
    const struct {
        const char* nome;
        const char* pix; // NPG_VPAG of a PIX recorded on the quote; null: none
        QString mensagem;
    } casos[] = {
        {"um centavo a mais", "130.01",
         "Os pagamentos informados na nota somam 130,01, mas a parte à vista da nota é 130,00. Acerte os "
         "pagamentos da nota.\r\rA nota não foi confirmada: acerte os pagamentos no orçamento, em "
         "\"Pagamento\"."},
        {"um centavo a menos", "129.99",
         "Os pagamentos informados na nota somam 129,99, mas a parte à vista da nota é 130,00. Acerte os "
         "pagamentos da nota.\r\rA nota não foi confirmada: acerte os pagamentos no orçamento, em "
         "\"Pagamento\"."},
        {"dialogo fechado sem pagamento", nullptr,
         "Informe em \"Pagamento\" como foi paga a parte à vista da nota, 130,00.\r\rA nota não foi "
         "confirmada."},
    };
    int id = 7994;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Orcamento(id, 0);
        FechaEditor(id);
        if (c.pix)
            ExecutaTeste(QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(gen_id("
                                        "GEN_NOTAS_PAG_NPG_ID,1),%1,17,%2)")
                             .arg(id)
                             .arg(QLatin1String(c.pix)));
        Intercepta(nullptr);
        abertos.clear();
        const qint64 numero = UltimoNumeroNota(55, 1);
        const QString numeroNota = Campo(id, "not_num");
        Roteiro().EsperaMensagem(c.mensagem);
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(abertos, c.pix ? QStringList{} : QStringList{"TfrmNotasPag"});
        EXPECT_EQ(UltimoNumeroNota(55, 1), numero);
        EXPECT_EQ(Campo(id, "not_situacao"), "O");
        EXPECT_EQ(Campo(id, "not_num"), numeroNota);
        EXPECT_TRUE(Contas(id).isEmpty());
        ++id;
    }
}

// A card sale in three instalments states the card for the whole, on credit, with the duplicates still
// billed; nothing goes as "91", and the receivables stay open (the card's company pays them later).
TEST_F(PagamentoVenda, CartaoEmTresParcelasDizOCartao) {
    Orcamento(7997, 3);
    FechaEditor(7997);
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA)values(gen_id("
                 "GEN_NOTAS_PAG_NPG_ID,1),7997,3,130,'2')");
    Intercepta(nullptr);
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    ConfirmaAutoriza(f, 7997);
    EXPECT_TRUE(abertos.isEmpty());
    const QString xml = XmlAutorizadoValido(7997);
    EXPECT_EQ(Pag(xml), "<detPag><indPag>1</indPag><tPag>03</tPag><vPag>130.00</vPag><card><tpIntegra>2"
                        "</tpIntegra></card></detPag>");
    EXPECT_EQ(xml.count(QStringLiteral("<dup>")), 3);
    EXPECT_EQ(Contas(7997).size(), 3);
    for (const QString& conta : Contas(7997))
        EXPECT_TRUE(conta.startsWith(QStringLiteral("A|"))) << conta.toStdString();
}

} // namespace
