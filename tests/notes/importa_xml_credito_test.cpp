// A purchase entered from its supplier's XML credits what the document states, item by item: its base, rate
// and ICMS, in the state the document gives its issuer, whatever the registry says of the supplier or the
// goods (LC 87/1996 arts. 20 and 23).
#include "notes/importa_xml_recebido.h"
#include "tests/notes/importa_xml_apoio.h"

namespace {

using namespace importa_xml_teste;

// The default note with the ICMS groups of its two items replaced: the goods' 21,00 and 5,00.
QString ComIcms(const XmlNFe& x, const QString& icms1, const QString& icms2) {
    const auto grupo = [](const char* base) {
        return QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>18.00"
                              "</pICMS><vICMS>1.80</vICMS></ICMS00>")
            .arg(QLatin1String(base));
    };
    QString texto = x.Texto();
    EXPECT_EQ(texto.count(grupo("21.00")), 1);
    EXPECT_EQ(texto.count(grupo("5.00")), 1);
    return texto.replace(grupo("21.00"), icms1).replace(grupo("5.00"), icms2);
}

// From São Paulo to Bahia the registry's rate is 7 % (Resolução do Senado 22/1989), for both goods, which
// it has as national: the monitor the supplier imported goes at 4 % (Resolução do Senado 13/2012), the
// keyboard at 7 % on the base the document reduced by half. Each item keeps the document's base, rate and
// ICMS through the confirmation.
TEST_F(ImportaXML, CreditoDeCadaItemEOQueODocumentoDestaca) {
    XmlNFe x;
    x.nNF = "23960";
    const QString texto = ComIcms(
        x,
        QStringLiteral(
            "<ICMS00><orig>1</orig><CST>00</CST><modBC>3</modBC><vBC>21.00</vBC><pICMS>4.00</pICMS>"
            "<vICMS>0.84</vICMS></ICMS00>"),
        QStringLiteral("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>50.0000</pRedBC><vBC>2.50"
                       "</vBC><pICMS>7.00</pICMS><vICMS>0.18</vICMS></ICMS20>"));
    QString erro;
    ASSERT_TRUE(ValidaXMLRecebido(texto, QStringLiteral("credito.xml"), erro)) << erro.toStdString();
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    noEditor_ = [](TfrmNotaS_Itens& e) { e.cboF->setCurrentIndex(1); }; // "Comercialização"
    Roteiro().EsperaMensagem("XML Armazenado.");
    TfrmNotaS f;
    const int id = f.ImportaXMLNFe(0, Arquivo("credito.xml", texto), 0, false, {});
    ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    const struct {
        const char* item;
        double base, aliquota, icms;
    } esperados[] = {
        {"TNX1", 21.00, 4, 0.84}, // Resolução do Senado 13/2012 art. 1º: 21,00 × 4 %
        {"TNX2", 2.50, 7, 0.18},  // the document's base, 5,00 reduced by half; 2,50 × 7 %
    };
    const auto confere = [&](const char* quando) {
        SCOPED_TRACE(quando);
        for (const auto& e : esperados) {
            SCOPED_TRACE(e.item);
            const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='%2'")
                                     .arg(id)
                                     .arg(QLatin1String(e.item));
            EXPECT_DOUBLE_EQ(Numero("select itn_bc_icms" + item), e.base);
            EXPECT_DOUBLE_EQ(Numero("select itn_icms" + item), e.aliquota);
            EXPECT_DOUBLE_EQ(Numero("select itn_vicms" + item), e.icms);
        }
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_bc_icms from notas where not_id=%1").arg(id)),
                         23.5);
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_v_icms from notas where not_id=%1").arg(id)),
                         1.02);
    };
    confere("importada");
    Confirma(id);
    confere("confirmada");
}

// The supplier registered in Bahia, the company's own state, sends an NF-e from São Paulo: the import says
// both states and asks. "No" writes nothing; "Yes" books the note in São Paulo, the document's state, as an
// interstate purchase (CFOP 2.xxx, not the 1.xxx the registry would give), and leaves the registry as it was.
TEST_F(ImportaXML, FornecedorCadastradoEmOutroEstadoPerguntaEEntraNoEstadoDoDocumento) {
    Pessoa(8090, "FORNECEDOR SP LTDA", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie",
           QStringLiteral("'S','BA','J','%1','47615845'").arg(Fornecedor));
    const QString pergunta = QStringLiteral("está cadastrado no estado BA, e o XML informa o estado SP");
    XmlNFe x;
    x.nNF = "23961";

    Roteiro().RespondeSN(false, pergunta);
    TfrmNotaS recusa;
    EXPECT_EQ(recusa.ImportaXMLNFe(0, Arquivo("nota.xml", x.Texto()), 0, false, {}), -1);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Roteiro().FocoDaPergunta(pergunta), "Não");

    Roteiro().RespondeSN(true, pergunta);
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "nota.xml", true);
    ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Coluna(id, "p_id"), "8090");
    EXPECT_EQ(Coluna(id, "not_uf"), "SP");
    // an entry from another state (CFOP group 2.000 of the Convênio s/nº of 1970)
    EXPECT_EQ(Coluna(id, "fis_cfop").left(1), "2");
    EXPECT_EQ(TextoChar(QStringLiteral("select p_uf from cliente where p_id=8090")), "BA");
}

} // namespace
