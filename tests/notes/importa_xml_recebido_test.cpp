// The import of a received NF-e XML: schema check first, the counterpart, the own codes, the totals, the
// operation of the new quote and the item lines the editor enters; a failure anywhere writes nothing.
#include "notes/importa_xml_recebido.h"
#include "tests/support/caminhos_teste.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modalidade_frete.h"
#include "fiscaldocs/modnota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/parcelas_nota.h"
#include "notes/xml_secundario.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/piscofins_itens.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/fifo_na_pasta.h"

#include "tests/notes/importa_xml_apoio.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using namespace importa_xml_teste;

// A named pipe chosen as the note's file, no writer ever coming: refused in words at once, never waited on,
// nothing created.
TEST_F(ImportaXML, PipeEscolhidoComoArquivoRecusadoSemEsperar) {
    const QString caminho = pasta_.filePath(QStringLiteral("pipe.xml"));
    FifoNaPasta fifo(caminho);
    ASSERT_TRUE(fifo.Criado());
    TfrmNotaS f;
    Roteiro().EsperaMensagem(QStringLiteral("O arquivo ") + caminho + QStringLiteral(" não pôde ser lido: "));
    EXPECT_EQ(f.ImportaXMLNFe(0, caminho, 0, false, {}), -1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_FALSE(fifo.Liberou());
    EXPECT_EQ(Notas(), 0);
}

TEST_F(ImportaXML, ArquivoForaDoSchemaRecusadoComNomeEPrimeiroErro) {
    QString texto = XmlNFe{}.Texto();
    texto.remove(QStringLiteral("<natOp>VENDA</natOp>"));
    TfrmNotaS f;
    Roteiro().EsperaMensagem("quebrada.xml");
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("quebrada.xml", texto), 0, false, {}), -1);
    const QString mensagem = Roteiro().Mensagens().constLast();
    EXPECT_TRUE(mensagem.contains("natOp") || mensagem.contains("mod")) << mensagem.toStdString();
    Roteiro().EsperaMensagem("torta.xml");
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("torta.xml", "<nfeProc><NFe>"), 0, false, {}), -1);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
    EXPECT_EQ(editor_, 0);
}

// A supplier that opened after July 2026 (an alphanumeric CNPJ) sends its note with the IBS/CBS groups of
// the package in force: it passes the schema, the supplier is registered as a company with its letters,
// the key keeps them, the groups stay in the stored XML as stated, and the note is confirmed.
TEST_F(ImportaXML, FornecedorComCnpjAlfanumericoEGruposIbsCbs) {
    XmlNFe x;
    x.emitente = FornecedorNovo;
    x.ibsCbs = true;
    QString erro;
    ASSERT_TRUE(ValidaXMLRecebido(x.Texto(), QStringLiteral("nota.xml"), erro)) << erro.toStdString();
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), x.ChaveNFe());
    EXPECT_EQ(Coluna(id, "not_chave_nfe").mid(6, 14), FornecedorNovo);
    const int p = Coluna(id, "p_id").toInt();
    EXPECT_EQ(TextoChar(QStringLiteral("select p_cpf_cnpj||p_pfpj from cliente where p_id=%1").arg(p)),
              FornecedorNovo + u'J');
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        QString::number(id), linhas);
    const QString guardado = linhas.join(QString());
    EXPECT_TRUE(guardado.contains(QStringLiteral("<vIBS>0.01</vIBS>"))) << guardado.left(200).toStdString();
    EXPECT_TRUE(guardado.contains(QStringLiteral("<IBSCBSTot><vBCIBSCBS>26.00</vBCIBSCBS>")));
    Confirma(id);
}

// A farmer issues his NF-e under his CPF (the schema's emit choice of CNPJ or CPF; the key carries it with
// three zeros ahead): it passes the schema, enters as a purchase and registers him as a person by his CPF.
// It was refused as "XML Inválido.", only emit/CNPJ read.
TEST_F(ImportaXML, ProdutorRuralComCpfEntraComoPessoaFisica) {
    XmlNFe x;
    x.emitTag = "CPF";
    x.emitente = Cpf;
    x.emitNome = "JOAO PRODUTOR RURAL";
    QString erro;
    ASSERT_TRUE(ValidaXMLRecebido(x.Texto(), QStringLiteral("produtor.xml"), erro)) << erro.toStdString();
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "produtor.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "L");
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), x.ChaveNFe());
    EXPECT_EQ(Coluna(id, "not_chave_nfe").mid(6, 14), QStringLiteral("000") + Cpf);
    const int p = Coluna(id, "p_id").toInt();
    EXPECT_EQ(
        TextoChar(QStringLiteral(
                      "select p_cpf_cnpj||'|'||p_nome||'|'||p_uf||'|'||p_pfpj from cliente where p_id=%1")
                      .arg(p)),
        Cpf + QStringLiteral("|JOAO PRODUTOR RURAL|SP|F"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(id)).toInt(), 2);
}

// A note broken against the package in force (an IBS/CBS group without its class code) is refused in
// words, naming the file and the first fault, and nothing is written.
TEST_F(ImportaXML, GrupoIbsCbsForaDoSchemaRecusado) {
    XmlNFe x;
    x.ibsCbs = true;
    QString texto = x.Texto();
    texto.replace(QStringLiteral("<cClassTrib>000001</cClassTrib>"), QString());
    TfrmNotaS f;
    Roteiro().EsperaMensagem("ibscbs.xml não confere com o schema da NF-e");
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("ibscbs.xml", texto), 0, false, {}), -1);
    EXPECT_TRUE(Roteiro().Mensagens().constLast().contains(QStringLiteral("cClassTrib")))
        << Roteiro().Mensagens().constLast().toStdString();
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
}

// "Entrada → Compra" of a supplier's NF-e goes the import's way once the user says it has the XML: the note
// is made from the document with its items, as F11 makes it, never an empty note with the XML beside it.
TEST_F(ImportaXML, EntradaCompraDeNFeLeOsItensDoXML) {
    Pessoa(8090, "FORNECEDOR SP LTDA", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie",
           QStringLiteral("'S','SP','J','%1','%2'").arg(Fornecedor, IeSP));
    const InterceptadorFormularios daImportacao = InstalaInterceptadorFormularios({});
    InstalaInterceptadorFormularios([&daImportacao](QDialog& d, const QString& nome) {
        if (auto* cli = qobject_cast<TfrmLocalizaCli*>(&d)) {
            cli->op = u'L';
            cli->id = 8090;
            d.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        }
        return daImportacao(d, nome);
    });
    carregaItens_ = true;
    Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
    Roteiro().RespondeSN(true, "nota fiscal eletrônica");
    Roteiro().RespondeSN(true, "importar o XML dessa NFe");
    Roteiro().RespondeTexto(TipoDialogo::EscolheArquivo, Arquivo("nota.xml", XmlNFe{}.Texto()),
                            "Arquivo XML");
    Codigos({"TNX1", "TNX2"});
    Roteiro().EsperaMensagem("XML Armazenado.");
    TfrmNotaS f;
    QAction* compra = f.PopupMenu1->findChild<QAction*>(QStringLiteral("m101"));
    ASSERT_NE(compra, nullptr);
    EXPECT_EQ(compra->text(), "Compra");
    compra->trigger();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    ASSERT_GT(editor_, 0);
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(Coluna(editor_, "not_ct"), "101");
    EXPECT_EQ(Coluna(editor_, "not_lan_emi"), "L");
    EXPECT_EQ(Coluna(editor_, "not_chave_nfe"), Chave);
    EXPECT_EQ(TextoChar(QStringLiteral("select list(mat_id) from (select mat_id from itemns where not_id=%1 "
                                       "order by itn_id)")
                            .arg(editor_)),
              "TNX1,TNX2");
}

TEST_F(ImportaXML, CompraDeFornecedorViraLancadaComOsItensDoXML) {
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(editor_, id);
    EXPECT_EQ(Coluna(id, "not_ct"), "101");
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "L");
    EXPECT_EQ(Coluna(id, "not_num"), "12345");
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), Chave);
    EXPECT_EQ(ValorTeste(QStringLiteral("select not_dh_emi from notas where not_id=%1").arg(id)).toDate(),
              QDate(2024, 5, 18));
    // the supplier was registered from the issuer's group
    const int p = Coluna(id, "p_id").toInt();
    EXPECT_EQ(TextoChar(QStringLiteral("select p_cpf_cnpj from cliente where p_id=%1").arg(p)), Fornecedor);
    EXPECT_EQ(TextoChar(QStringLiteral("select p_nome from cliente where p_id=%1").arg(p)),
              "FORNECEDOR SP LTDA");
    EXPECT_EQ(TextoChar(QStringLiteral("select p_uf from cliente where p_id=%1").arg(p)), "SP");
    ASSERT_EQ(pedido_.size(), 32);
    const QChar s(0x00BF);
    EXPECT_EQ(pedido_.at(30).split(s).mid(0, 6), (QStringList{"M", "TNX1", "", "2,0000", "10,5000", "0"}));
    EXPECT_EQ(pedido_.at(31).split(s).at(12), "6102");
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(id)).toInt(), 2);
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select sum(itn_quant*itn_prven) from itemns where not_id=%1").arg(id)), 26);
    // the description went plain: the character reference decoded
    EXPECT_EQ(LeNFeRecebida(XmlNFe{}.Texto()).itens.at(0).descricao, "CABO E CONECTOR");
}

// The supplier's freight and who pays it come with the note, as the document states them: the entry's
// total holds the freight, and the payer is the one the tax files and a reissued XML state.
TEST_F(ImportaXML, FreteDoXMLComQuemPaga) {
    const struct {
        const char* modFrete;
        const char* vFrete;
        const char* pagador;    // NOT_FPC_T
        const char* modalidade; // what the note's payer states again
    } casos[] = {
        {"0", "35.50", "1", "0"}, {"1", "35.50", "2", "1"}, {"9", "0.00", "", "9"},
        {"3", "12.00", "1", "0"}, {"4", "12.00", "2", "1"}, {"2", "12.00", "2", "1"},
    };
    int numero = 23000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modFrete);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        x.modFrete = c.modFrete;
        x.vFrete = c.vFrete;
        EXPECT_EQ(LeNFeRecebida(x.Texto()).pagadorFrete.trimmed(), QLatin1String(c.pagador));
        Codigos({"TNX1", "TNX2"});
        carregaItens_ = true;
        const int id = Importa(x, QStringLiteral("frete%1.xml").arg(numero), true);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Coluna(id, "not_fpc_t"), QLatin1String(c.pagador));
        EXPECT_EQ(ModalidadeFrete(Coluna(id, "not_fpc_t")), QLatin1String(c.modalidade));
        const double frete = QString::fromLatin1(c.vFrete).toDouble();
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_frete from notas where not_id=%1").arg(id)),
                         frete);
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vtotal from notas where not_id=%1").arg(id)),
                         26 + frete);
    }
    EXPECT_EQ(PagadorFreteNFe("7"), "");
}

// The carrier and the volumes the supplier's document states fill the note's transport box: several
// volume groups are added up, the first one's kind, brand and numbering kept.
TEST_F(ImportaXML, TransportadoraEVolumesDoXMLNaCaixaDeTransporte) {
    XmlNFe x;
    x.nNF = QStringLiteral("23101");
    x.modFrete = QStringLiteral("1");
    x.transporte =
        QStringLiteral("<transporta><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTES RAPIDOS LTDA</xNome><IE>") +
        IeSP +
        QStringLiteral("</IE><xEnder>RUA DAS CARGAS, 100</xEnder><xMun>CAMPINAS</xMun><UF>SP</UF>"
                       "</transporta><vol><qVol>3</qVol><esp>CAIXA</esp><marca>ACME</marca>"
                       "<nVol>1-3</nVol><pesoL>2.500</pesoL><pesoB>2.750</pesoB></vol><vol><qVol>1"
                       "</qVol><esp>PALETE</esp><pesoL>10.000</pesoL><pesoB>12.250</pesoB></vol>");
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, QStringLiteral("transporte.xml"), true);
    ASSERT_GT(id, 0);
    const struct {
        const char* coluna;
        QString valor;
    } esperados[] = {
        {"not_fpc_t", QStringLiteral("2")},
        {"not_cpf_cnpj_t", QStringLiteral("11222333000181")},
        {"not_nome_t", QStringLiteral("TRANSPORTES RAPIDOS LTDA")},
        {"not_ie_t", IeSP},
        {"not_endereco_t", QStringLiteral("RUA DAS CARGAS, 100")},
        {"not_munic_t", QStringLiteral("CAMPINAS")},
        {"not_uf2_t", QStringLiteral("SP")},
        {"not_quant_t", QStringLiteral("4")},
        {"not_esp_t", QStringLiteral("CAIXA")},
        {"not_marc_t", QStringLiteral("ACME")},
        {"not_num_t", QStringLiteral("1-3")},
        {"not_pl_t", QStringLiteral("12,5")},
        {"not_pb_t", QStringLiteral("15")},
    };
    for (const auto& e : esperados)
        EXPECT_EQ(Coluna(id, e.coluna), e.valor) << e.coluna;

    // A document without carrier nor volumes leaves the box empty.
    XmlNFe sem;
    sem.nNF = QStringLiteral("23102");
    Codigos({"TNX1", "TNX2"});
    const int semTransporte = Importa(sem, QStringLiteral("semtransporte.xml"), true);
    ASSERT_GT(semTransporte, 0);
    for (const char* coluna : {"not_nome_t", "not_cpf_cnpj_t", "not_quant_t", "not_pl_t"})
        EXPECT_EQ(Coluna(semTransporte, coluna), QString()) << coluna;
}

// The supplier's insurance and discount of the header come with the note: the entry's total is the
// document's vNF.
TEST_F(ImportaXML, SeguroEDescontoDoXMLFechamOTotalDaNota) {
    const struct {
        const char *vFrete, *vSeg, *vDesc, *vNF;
    } casos[] = {
        {"0.00", "4.00", "0.00", "30.00"},
        {"0.00", "0.00", "6.00", "20.00"},
        {"10.00", "2.50", "1.25", "37.25"},
    };
    int numero = 23100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vNF);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        x.modFrete = "1";
        x.vFrete = c.vFrete;
        x.vSeg = c.vSeg;
        x.vDesc = c.vDesc;
        x.vNF = c.vNF;
        const NFeRecebida lida = LeNFeRecebida(x.Texto());
        EXPECT_EQ(lida.seguro, Moeda::DeDouble(QString::fromLatin1(c.vSeg).toDouble()));
        EXPECT_EQ(lida.desconto, Moeda::DeDouble(QString::fromLatin1(c.vDesc).toDouble()));
        Codigos({"TNX1", "TNX2"});
        carregaItens_ = true;
        const int id = Importa(x, QStringLiteral("seguro%1.xml").arg(numero), true);
        ASSERT_GT(id, 0);
        const QString nota = QStringLiteral(" from notas where not_id=%1").arg(id);
        EXPECT_DOUBLE_EQ(Numero("select not_seguro" + nota), QString::fromLatin1(c.vSeg).toDouble());
        EXPECT_DOUBLE_EQ(Numero("select not_desconto" + nota), QString::fromLatin1(c.vDesc).toDouble());
        EXPECT_DOUBLE_EQ(Numero("select not_vtotal" + nota), QString::fromLatin1(c.vNF).toDouble());
    }
}

// A total its own values don't make up is refused naming both figures, and nothing of the note is kept:
// a discount of 50 on 26 of products once entered as a note of -24.
TEST_F(ImportaXML, TotalQueNaoFechaRecusadoSemNadaGravado) {
    const struct {
        const char *vDesc, *vNF, *soma;
    } casos[] = {{"50.00", "26.00", "-24,00"}, {"50.00", "0.00", "-24,00"}, {"1.00", "26.00", "25,00"}};
    int numero = 23200;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.vDesc) + " / " + c.vNF);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        x.vDesc = c.vDesc;
        x.vNF = c.vNF;
        const int notas = Notas();
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(
            QStringLiteral("Essa nota não pode ser carregada. O valor total do XML (") +
            QString(c.vNF).replace(u'.', u',') +
            QStringLiteral(") não confere com a soma dos seus valores (") + c.soma +
            QStringLiteral("): produtos, menos o desconto, mais ST, frete, seguro, outras "
                           "despesas, II, IPI e serviços."));
        TfrmNotaS f;
        EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("nota.xml", x.Texto()), 0, false, {}), -1);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Notas(), notas);
        EXPECT_EQ(Pessoas(), 0);
    }
}

// The supplier's IPI of an item reaches the entry with its rate, not only its value.
TEST_F(ImportaXML, IpiDoItemEntraComAliquotaEValor) {
    XmlNFe x;
    x.nNF = "23100";
    x.itens = {{"TNX1", "CABO", "6101", "2.0000", "800.0000", "1600.00", "5.00", "80.00"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "1605.00";
    x.vIPI = "80.00";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ipi.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select mat_ipi" + item), 5);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 80);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_ipi" + item), 1600);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vipi from notas where not_id=%1").arg(id)), 80);
}

// The supplier's IPI base holds the freight (RIPI art. 190): the item takes the document's base and value.
// They were once made again from the rate on the goods alone (130,00 where the document states 130,66 on
// 4.020,28), and the confirmation then refused the note the import had made.
TEST_F(ImportaXML, IpiDoItemComFreteNaBaseComoODocumento) {
    XmlNFe x;
    x.nNF = "23102";
    x.itens = {{"TNX1", "CHAPA", "6101", "2.0000", "2000.0000", "4000.00", "3.25", "130.66", "4020.28"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "4005.00";
    x.vIPI = "130.66";
    x.vFrete = "20.28";
    x.modFrete = "0";
    const NFeRecebida lida = LeNFeRecebida(x.Texto());
    EXPECT_EQ(lida.itens.at(0).baseIpi, "4020.28");
    EXPECT_EQ(lida.itens.at(0).valorIpi, "130.66");
    EXPECT_EQ(lida.itens.at(1).valorIpi, "");
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ipi_frete.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select mat_ipi" + item), 3.25);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_ipi" + item), 4020.28);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 130.66);
    const QString nota = QStringLiteral(" from notas where not_id=%1").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select not_vipi" + nota), 130.66);
    EXPECT_DOUBLE_EQ(Numero("select not_vtotal" + nota), 4155.94);
    // The other item states no IPI: nothing is made up for it.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select coalesce(itn_vipi,0) from itemns where not_id=%1 and "
                                           "mat_id='TNX2'")
                                .arg(id)),
                     0);
    // Confirmed as the user would: the note agrees with its XML and with its items, nothing is refused.
    Confirma(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 130.66);
}

// An item of that note altered in the editor: while its goods stay as the document states them, the
// document's IPI stays; a new price is no longer the document's, and the rate is applied to the new goods.
TEST_F(ImportaXML, ItemImportadoAlteradoMantemOIpiDoDocumentoAteMudarOValor) {
    XmlNFe x;
    x.nNF = "23103";
    x.itens = {{"TNX1", "CHAPA", "6101", "2.0000", "2000.0000", "4000.00", "3.25", "130.66", "4020.28"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "4005.00";
    x.vIPI = "130.66";
    x.vFrete = "20.28";
    x.modFrete = "0";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    struct Passo {
        const char* preco; // typed over the item's, or kept
        double base, valor;
    };
    const Passo passos[] = {{nullptr, 4020.28, 130.66}, {"2100", 4200, 136.5}};
    std::vector<std::pair<double, double>> vistos;
    aposCarregar_ = [&](TfrmNotaS_Itens& e) {
        const QString onde = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(editor_);
        const int item = ValorTeste("select itn_id" + onde).toInt();
        for (const Passo& p : passos) {
            PosicionaItem(e, item);
            AlteraItemSelecionado(e);
            ASSERT_EQ(e.ITN_ID_ALTERACAO_ITEM, item);
            if (p.preco) e.edtP->setText(QLatin1String(p.preco));
            ExecutaProtegido([&e] { e.InsereItem(); });
            vistos.emplace_back(Numero("select itn_bc_ipi" + onde), Numero("select itn_vipi" + onde));
        }
    };
    const int id = Importa(x, "ipi_alterado.xml", true);
    ASSERT_GT(id, 0);
    ASSERT_EQ(vistos.size(), std::size(passos));
    for (size_t i = 0; i < vistos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(vistos[i].first, passos[i].base);
        EXPECT_DOUBLE_EQ(vistos[i].second, passos[i].valor);
    }
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vipi from notas where not_id=%1").arg(id)), 136.5);
}

// Bought for resale, the item's IPI goes to its other charges: added to the charges the document states for
// it, not in their place, so the note still adds up to the document's total.
TEST_F(ImportaXML, IpiParaRevendaSomaAsOutrasDespesasDoItem) {
    XmlNFe x;
    x.nNF = "23105";
    x.itens = {{"TNX1", "CHAPA", "6101", "2.0000", "2000.0000", "4000.00", "3.25", "130.66", "4020.28"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.itens[0].vOutro = "10.00";
    x.vProd = "4005.00";
    x.vIPI = "130.66";
    x.vFrete = "20.28";
    x.vOutro = "10.00";
    x.modFrete = "0";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    noEditor_ = [](TfrmNotaS_Itens& e) { e.cboF->setCurrentIndex(1); }; // "Comercialização"
    const int id = Importa(x, "ipi_revenda.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select mat_ipi" + item), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_despesa" + item), 140.66);
    // of which the document's IPI, 130,66: the goods' cost in the EFD's VL_ITEM, not another charge
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi_custo" + item), 130.66);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vtotal from notas where not_id=%1").arg(id)), 4165.94);
    Confirma(id);
}

// The IPI kept as the resale item's cost is no charge of the supplier's operation: the ICMS base and credit
// stay the document's (10,00 × 7 % = 0,70 from São Paulo), not 11,00 × 7 % = 0,77 (LC 87/1996 art. 13 §2º).
TEST_F(ImportaXML, IpiComoCustoDaRevendaFicaForaDaBaseDoCredito) {
    XmlNFe x;
    x.nNF = "23106";
    x.itens = {{"TNX1", "CHAPA", "6102", "1.0000", "10.0000", "10.00", "10.00", "1.00"}};
    x.vProd = "10.00";
    x.vIPI = "1.00";
    Codigos({"TNX1"});
    carregaItens_ = true;
    noEditor_ = [](TfrmNotaS_Itens& e) { e.cboF->setCurrentIndex(1); }; // "Comercialização"
    Roteiro().EsperaMensagem("XML Armazenado.");
    TfrmNotaS f;
    const int id =
        f.ImportaXMLNFe(0,
                        Arquivo("ipi_custo.xml", x.Texto().replace("<pICMS>18.00</pICMS><vICMS>1.80",
                                                                   "<pICMS>7.00</pICMS><vICMS>0.70")),
                        0, false, {});
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_despesa" + item), 1.0);
    EXPECT_DOUBLE_EQ(Numero("select itn_bc_icms" + item), 10.0);
    EXPECT_DOUBLE_EQ(Numero("select itn_vicms" + item), 0.7);
    Confirma(id);
}

// The codes typed into the code dialog are the items' own codes: nothing more is asked.
TEST_F(ImportaXML, CodigosDigitadosNoDialogoDeCodigosSaoUsados) {
    codigosDialogo_ = {"TNX2", "TNX1"};
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(dialogosCodigos_, 1);
    const QChar s(0x00BF);
    EXPECT_EQ(pedido_.at(30).split(s).at(1), "TNX2");
    EXPECT_EQ(pedido_.at(31).split(s).at(1), "TNX1");
}

TEST_F(ImportaXML, ImportacaoRecusadaNaoDeixaChaveNumeroNemDataParaOProximoOrcamento) {
    XmlNFe x;
    x.vProd = "99.00";
    Codigos({"TNX1", "TNX2"});
    Roteiro().EsperaMensagem("Valores divergentes.");
    TfrmNotaS f;
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("nota.xml", x.Texto()), 0, false, {}), -1);
    EXPECT_EQ(f.p_id_pedido, 0);
    EXPECT_TRUE(f.str_pedido_chave.isEmpty());
    EXPECT_EQ(f.str_pedido_not_num, "0");
    EXPECT_TRUE(f.str_pedido_emissao.isEmpty());
    EXPECT_TRUE(f.str_pedido->isEmpty());
    // nor does one that went through
    Codigos({"TNX1", "TNX2"});
    Roteiro().EsperaMensagem("XML Armazenado.");
    EXPECT_GT(f.ImportaXMLNFe(0, Arquivo("nota.xml", XmlNFe{}.Texto()), 0, false, {}), 0);
    EXPECT_TRUE(f.str_pedido_emissao.isEmpty());
    EXPECT_TRUE(f.str_pedido_chave.isEmpty());
}

// The note keeps the document's values: an item's vProd may be the one cent the authority lets through
// away from its qCom × vUnCom (2 × 10,5 stated 21,01), not two; and the items' vProd must add up to the
// document's vProd (26,10 for items of 26,00 was let in, ten cents away).
TEST_F(ImportaXML, ValoresDosItensSaoOsDoDocumento) {
    const struct {
        const char *vProdItem, *vProd;
        bool aceito;
    } casos[] = {
        {"21.00", "26.00", true},  {"21.01", "26.01", true},  {"20.99", "25.99", true},
        {"21.02", "26.02", false}, {"21.00", "26.01", false}, {"21.00", "26.10", false},
    };
    int numero = 12345;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.vProdItem) + " " + c.vProd);
        XmlNFe x;
        x.itens[0].vProd = QLatin1String(c.vProdItem);
        x.vProd = QLatin1String(c.vProd);
        x.nNF = QString::number(++numero); // one document each: a key is taken once
        EXPECT_EQ(ValoresDosItensConferem(LeNFeRecebida(x.Texto())), c.aceito);
        Codigos({"TNX1", "TNX2"});
        if (!c.aceito) Roteiro().EsperaMensagem("Essa nota não pode ser carregada. Valores divergentes.");
        const int notas = Notas();
        EXPECT_EQ(Importa(x, "nota.xml", c.aceito) > 0, c.aceito);
        EXPECT_EQ(Notas(), notas + (c.aceito ? 1 : 0));
    }
}

// A supplier's item one cent off its qCom × vUnCom is entered as the document states it: the item keeps
// its 21,01 (the other, whose product is its vProd, keeps nothing) and the note's products and total are
// the document's 26,01. It was entered as 21,00, the note a cent away from the authorised NF-e.
TEST_F(ImportaXML, ItemUmCentavoForaEntraComoODocumento) {
    XmlNFe x;
    x.nNF = "23107";
    x.itens[0].vProd = "21.01";
    x.vProd = "26.01";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "centavo.xml", true);
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral("select itn_vprod from itemns where not_id=%1 and mat_id='%2'");
    EXPECT_DOUBLE_EQ(Numero(item.arg(id).arg("TNX1")), 21.01);
    EXPECT_TRUE(ValorTeste(item.arg(id).arg("TNX2")).isNull());
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vp from notas where not_id=%1").arg(id)), 26.01);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vtotal from notas where not_id=%1").arg(id)), 26.01);
    Confirma(id);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_vp from notas where not_id=%1").arg(id)), 26.01);
}

TEST_F(ImportaXML, FilialDaEmpresaEntraComoTransferenciaSemMapearCodigos) {
    XmlNFe x;
    x.emitente = Filial;
    x.emitUF = "BA";
    x.emitIE = "ISENTO";
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_cpf_cnpj,p_uf,p_ie,p_ativo)values(8060,'FILIAL',"
                       "'%1','BA','ISENTO','S')")
            .arg(Filial));
    const int id = Importa(x, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_ct"), "103");
    EXPECT_EQ(Coluna(id, "p_id"), "8060");
    EXPECT_EQ(pedido_.at(30).split(QChar(0x00BF)).at(1), "TNX1");
}

TEST_F(ImportaXML, PrimeiroItemX949DecideOutrasEntradas) {
    XmlNFe x;
    x.itens[0].cfop = "6949";
    Codigos({"TNX1", "TNX2"});
    const int id = Importa(x, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_ct"), "119");
    const struct {
        bool entrada;
        const char* cfop;
        bool devolucao, raiz;
        int codigo;
    } casos[] = {{true, "2202", false, false, 108},  {true, "2102", true, false, 108},
                 {true, "2102", false, true, 103},   {true, "2102", false, false, 101},
                 {false, "5949", false, false, 233}, {false, "5102", false, true, 203}};
    for (const auto& c : casos)
        EXPECT_EQ(OperacaoDoXMLRecebido(c.entrada, QLatin1String(c.cfop), c.devolucao, c.raiz).codigo,
                  c.codigo)
            << c.cfop;
}

TEST_F(ImportaXML, NotaPropriaAutorizadaViraEmitidaComProtocoloEDestinatarioCpf) {
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.destNome = "JOSE CONSUMIDOR";
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    const int id = Importa(x);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "E");
    EXPECT_EQ(Coluna(id, "not_tipo"), "V");
    EXPECT_EQ(Coluna(id, "not_es"), "S");
    EXPECT_EQ(Coluna(id, "not_protocolo_nfe"), "135240000000001");
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), x.ChaveNFe());
    const int p = Coluna(id, "p_id").toInt();
    EXPECT_EQ(TextoChar(QStringLiteral("select p_cpf_cnpj from cliente where p_id=%1").arg(p)), Cpf);
    EXPECT_EQ(TextoChar(QStringLiteral("select p_ie from cliente where p_id=%1").arg(p)), "ISENTO");

    // without the protocol it is refused, and the customer registered on the way is not kept
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(id));
    ExecutaTeste(QStringLiteral("delete from notas_dest where not_id=%1").arg(id));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(id));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(p));
    x.protocolo = false;
    Roteiro().EsperaMensagem("Protocolo NFe não encontrado.");
    EXPECT_EQ(Importa(x), -1);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
}

// Our own NF-e whose protocol denies its use (MOC 7.0: 110 Uso Denegado, 301 to 303 by the issuer's or the
// recipient's registration) or rejects it is no sale, nor a supplier's a purchase: refused in words, nothing
// written; a note of the homologation environment (tpAmb 2, no fiscal value) is refused in a company that
// issues in production. They were imported as authorised sales, the protocol taken whenever nProt was there.
TEST_F(ImportaXML, NotaDenegadaRejeitadaOuDeHomologacaoNaoEntra) {
    const struct {
        bool propria;
        const char *cStat, *xMotivo, *tpAmb, *ambienteEmpresa;
        const char* recusa; // empty: imported
    } casos[] = {
        {true, "110", "Uso Denegado", "2", "null", "a SEFAZ denegou o seu uso (cStat 110 - Uso Denegado)"},
        {true, "301", "Uso Denegado: Irregularidade fiscal do emitente", "2", "null", "denegou o seu uso"},
        {true, "302", "Uso Denegado: Irregularidade fiscal do destinatario", "2", "null",
         "denegou o seu uso"},
        {true, "303", "Uso Denegado: Destinatario nao habilitado a operar na UF", "2", "2",
         "denegou o seu uso"},
        {false, "302", "Uso Denegado: Irregularidade fiscal do destinatario", "2", "null",
         "denegou o seu uso"},
        {true, "204", "Rejeicao: Duplicidade de NF-e", "2", "null",
         "o protocolo da SEFAZ não autoriza o seu uso (cStat 204 - Rejeicao: Duplicidade de NF-e)"},
        {true, "100", "Autorizado o uso da NF-e", "2", "1", "ambiente de homologação da SEFAZ (tpAmb 2)"},
        {false, "100", "Autorizado o uso da NF-e", "2", "1", "ambiente de homologação da SEFAZ (tpAmb 2)"},
        // authorised out of time; a production note in production (the accepted ones last: they keep
        // the person)
        {true, "150", "Autorizado o uso da NF-e, autorizacao fora de prazo", "2", "null", ""},
        {true, "100", "Autorizado o uso da NF-e", "1", "1", ""},
    };
    int numero = 12400;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.propria ? "propria " : "fornecedor ") + c.cStat + " tpAmb " + c.tpAmb +
                     " empresa " + c.ambienteEmpresa);
        ExecutaTeste(QStringLiteral("update config set amb_nfe=%1").arg(QLatin1String(c.ambienteEmpresa)));
        XmlNFe x;
        if (c.propria) {
            x.emitente = Empresa;
            x.emitUF = "BA";
            x.destTag = "CPF";
            x.dest = Cpf;
            x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
        }
        x.nNF = QString::number(++numero);
        x.cStat = QLatin1String(c.cStat);
        x.xMotivo = QLatin1String(c.xMotivo);
        x.tpAmb = QLatin1String(c.tpAmb);
        QString erro;
        ASSERT_TRUE(ValidaXMLRecebido(x.Texto(), QStringLiteral("nota.xml"), erro)) << erro.toStdString();
        const int notas = Notas();
        if (*c.recusa) {
            Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
            EXPECT_EQ(Importa(x), -1);
            EXPECT_FALSE(Roteiro().Pendentes());
            EXPECT_EQ(Notas(), notas);
            EXPECT_EQ(Pessoas(), 0);
        } else {
            const int id = Importa(x);
            ASSERT_GT(id, 0);
            EXPECT_EQ(Coluna(id, "not_protocolo_nfe"), "135240000000001");
        }
    }
    ExecutaTeste("update config set amb_nfe=null");
}

// The protocol's instant, read with the offset the authority sent, is the company's (BA, -03:00): at
// -05:00, 23:30 of a month's last day is already 01:30 of the next, the month the note then takes.
TEST_F(ImportaXML, NotaPropriaDataOProtocoloComOFusoDaAutoridade) {
    const struct {
        const char* dhRecbto;
        const char* nNF;
        QDateTime esperado;
    } casos[] = {
        {"2024-05-31T23:30:00-03:00", "12346", QDateTime(QDate(2024, 5, 31), QTime(23, 30))},
        {"2024-05-31T23:30:00-05:00", "12347", QDateTime(QDate(2024, 6, 1), QTime(1, 30))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dhRecbto);
        XmlNFe x;
        x.emitente = Empresa;
        x.emitUF = "BA";
        x.destTag = "CPF";
        x.dest = Cpf;
        x.nNF = QLatin1String(c.nNF);
        x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
        x.dhRecbto = QLatin1String(c.dhRecbto);
        const int id = Importa(x);
        ASSERT_GT(id, 0);
        EXPECT_EQ(ValorTeste(QStringLiteral("select not_protocolo_nfe_dh from notas where not_id=%1").arg(id))
                      .toDateTime(),
                  c.esperado);
    }
}

TEST_F(ImportaXML, ItensDiferentesDoPedidoOuNaoCadastrados) {
    Codigos({"TNX1"});
    Roteiro().Cancela(TipoDialogo::PedeTexto, "Informe o código próprio do ítem:");
    Roteiro().EsperaMensagem(
        "Numero de ítens diferentes na NFe e no Pedido.\rÍtens da NFe: 2\rÍtens do pedido: 1");
    EXPECT_EQ(Importa(XmlNFe{}), -1);
    EXPECT_EQ(Roteiro().FocoDaPergunta(), "");

    // the branch of the switch may take the supplier's codes
    ConfiguraInstalacao(QStringLiteral("Interruptores/RegraCodigosFornecedor"), Empresa);
    XmlNFe x;
    x.itens = {{"TNA1", "CABO", "6102", "1.0000", "26.0000", "26.00"}};
    Roteiro().Cancela(TipoDialogo::PedeTexto, "Informe o código próprio do ítem:");
    Roteiro().EsperaMensagem("Numero de ítens diferentes");
    Roteiro().RespondeSN(true, "Deseja usar códigos do fornecedor?");
    const int id = Importa(x, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Roteiro().FocoDaPergunta(), "Não");
    EXPECT_EQ(pedido_.at(30).split(QChar(0x00BF)).at(1), "TNA1");

    Codigos({"TNZ9", "TNX2"});
    // the central registry is asked for the missing product first; here it has no address
    Roteiro().EsperaMensagem("Não foi possível atualizar o cadastro do ítem TNZ9.");
    Roteiro().EsperaMensagem(
        "Essa nota não pode ser carregada porque os seguintes ítens não estão cadastrados:\r\r"
        "TNZ9 - CABO E CONECTOR");
    XmlNFe outra; // another document: the first one's key is taken
    outra.nNF = "12346";
    EXPECT_EQ(Importa(outra), -1);
    EXPECT_EQ(Notas(), 1);
}

TEST_F(ImportaXML, ArquivoDeOutraUnidade) {
    XmlNFe x;
    x.dest = "11222333000262";
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem("Este arquivo não é destinado a esta unidade.\r\r11222333000262\r" + Fornecedor);
    EXPECT_EQ(Importa(x), -1);
    Direitos.fill(u'S');
    Roteiro().EsperaMensagem("Este arquivo não é destinado a esta unidade.");
    Roteiro().RespondeSN(false, "Deseja importar mesmo assim este XML?");
    EXPECT_EQ(Importa(x), -1);
    EXPECT_EQ(Roteiro().FocoDaPergunta(), "Não");
    EXPECT_EQ(Notas(), 0);
    // Yes, without an administrator's authorization: nothing imported, nothing recorded.
    const QString registros = QStringLiteral("select count(*) from autorizacao_operacao");
    const int registrosAntes = ValorTeste(registros).toInt();
    Roteiro().EsperaMensagem("Este arquivo não é destinado a esta unidade.");
    Roteiro().RespondeSN(true, "Deseja importar mesmo assim este XML?");
    AutorizaAdministrador(false);
    EXPECT_EQ(Importa(x), -1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(ValorTeste(registros).toInt(), registrosAntes);
    // With it, the party's check still refuses a file of which this unit is neither issuer nor recipient:
    // nothing written, so nothing recorded.
    Roteiro().EsperaMensagem("Este arquivo não é destinado a esta unidade.");
    Roteiro().RespondeSN(true, "Deseja importar mesmo assim este XML?");
    AutorizaAdministrador();
    Roteiro().EsperaMensagem("Está unidade não é emitente nem destinatário dessa NFe.");
    EXPECT_EQ(Importa(x), -1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(ValorTeste(registros).toInt(), registrosAntes);
}

// The import's person, quote, loaded mark and items are one transaction, committed once the editor has
// entered the document's items and before the user types: another workstation sees none of it meanwhile,
// and a failure of the second item leaves nothing (it once left the quote with the key and one item, and
// the same XML was refused ever after). The same XML then enters whole.
TEST_F(ImportaXML, PessoaOrcamentoEItensGravadosJuntosOuNada) {
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    SegundaEstacao b;
    bool transacaoAberta = false, abertaDepois = true;
    int vistos = -1;
    noEditor_ = [&](TfrmNotaS_Itens&) {
        transacaoAberta = TransacaoBanco::Aberta(*Bdfb) != nullptr;
        b.Faz([&] {
            vistos =
                Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where not_id=%1").arg(editor_))
                    .toInt();
        });
    };
    aposCarregar_ = [&](TfrmNotaS_Itens&) { abertaDepois = TransacaoBanco::Aberta(*Bdfb) != nullptr; };
    {
        const FalhaNaLinha falha(QStringLiteral("ITEMNS"), 2, QStringLiteral("insert"));
        Roteiro().EsperaMensagem("XML Armazenado.");
        Roteiro().EsperaMensagem("TESTE_FALHA_ITEMNS"); // the database's refusal of the second item
        EXPECT_EQ(Importa(XmlNFe{}), -1);
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    Roteiro().Limpa();
    EXPECT_TRUE(transacaoAberta);
    EXPECT_EQ(vistos, 0);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);

    Codigos({"TNX1", "TNX2"});
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(abertaDepois);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(id)).toInt(), 2);
    EXPECT_EQ(Coluna(id, "not_carregada_arq"), "S");
    EXPECT_EQ(Coluna(id, "not_situacao"), "O");
}

// Each imported file goes on to the confirmation in transit; here the user may not confirm, so the
// confirmation's refusal shows that it was reached once per imported file.
TEST_F(ImportaXML, LoteImportaCadaXMLDaPastaEPulaOQueFalha) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_cpf_cnpj,p_uf,p_ie,p_ativo)values(8060,'FILIAL',"
                       "'%1','BA','ISENTO','S')")
            .arg(Filial));
    XmlNFe x;
    x.emitente = Filial;
    x.emitUF = "BA";
    x.emitIE = "ISENTO";
    const QString primeiro = Arquivo("a.xml", x.Texto());
    x.nNF = "12346";
    Arquivo("B.XML", x.Texto());
    Arquivo("c.xml", "<nfeProc/>");
    Arquivo("d.txt", x.Texto());
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[29] = u'N';
    TfrmNotaS f;
    Roteiro().RespondeTexto(TipoDialogo::EscolheArquivo, primeiro);
    for (const char* nome : {"B.XML", "a.xml"}) {
        Roteiro().EsperaMensagem("XML Armazenado.");
        Roteiro().EsperaMensagem(MsgSemAcesso);
        (void)nome;
    }
    Roteiro().EsperaMensagem("c.xml");
    f.ImportarLoteXML1Click();
    EXPECT_EQ(Notas(), 2);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select count(*) from notas where not_num in (12345,12346) and not_ct=103"))
            .toInt(),
        2);
    EXPECT_TRUE(f.cmdTN->isEnabled());
    EXPECT_EQ(f.cbo->currentIndex(), 0);

    // a cancelled choice imports nothing
    Roteiro().Cancela(TipoDialogo::EscolheArquivo);
    f.ImportarLoteXML1Click();
    EXPECT_EQ(Notas(), 2);
}

TEST_F(ImportaXML, DevolucaoDeLoteSoDasChavesNumericas) {
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.destNome = "JOSE CONSUMIDOR";
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    Nota(7650, "not_num=321,not_situacao='N',not_status_xml=3");
    Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                     QStringLiteral("7650"), x.Texto());
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[29] = u'N';
    TfrmNotaS f;
    AutorizaAdministrador();
    RespostaDialogo linhas;
    linhas.confirmado = true;
    linhas.linhas = QStringList{"7650", "abc", "0"};
    Roteiro().Responde(TipoDialogo::PedeStringList, linhas, "Informe os IDs para devolução:");
    Roteiro().EsperaMensagem(MsgSemAcesso);
    const int antes = Notas();
    f.Devolverlotedenotasfiscais1Click();
    ASSERT_EQ(Notas(), antes + 1);
    const int id = ValorTeste(QStringLiteral("select max(not_id) from notas where not_id<>7650")).toInt();
    EXPECT_EQ(Coluna(id, "not_tipo"), "DV"); // a return of sale
    EXPECT_EQ(Coluna(id, "not_es"), "E");
    EXPECT_EQ(Coluna(id, "not_ic"),
              QStringLiteral("DEVOLUÇÃO DE NOTA FISCAL EMITIDA EM DUPLICIDADE. NÚMERO 321. DATA 20/05/2024"));
    EXPECT_EQ(Coluna(id, "not_situacao"), "O");
}

// A lot's return records its one authorization only with the notes returned: a wrong password, or returns
// that all fail, leave no record and no note; two notes returned leave one record.
TEST_F(ImportaXML, DevolverLoteDeNotasRegistraAutorizacaoSoComADevolucao) {
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.destNome = "JOSE CONSUMIDOR";
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    for (const int k : {7650, 7651}) {
        Nota(k, QStringLiteral("not_num=%1,not_situacao='N',not_status_xml=3").arg(k - 7329));
        Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                         QString::number(k), x.Texto());
    }
    // The returns stay quotes: their confirmation is not this user's.
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[29] = u'N';
    const QString nome = NomeOperacao(OperacaoGuardada::DevolverLoteDeNotas);
    enum class Fim { SenhaErrada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        const int antes = Notas();
        TfrmNotaS f;
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                RespostaDialogo linhas;
                linhas.confirmado = true;
                linhas.linhas = QStringList{"7650", "7651"};
                Roteiro().Responde(TipoDialogo::PedeStringList, linhas, "Informe os IDs para devolução:");
                if (fim == Fim::Falhou) falha.emplace(QStringLiteral("NOTAS"), 1, QStringLiteral("insert"));
                for (int k = 0; k < 2; ++k)
                    Roteiro().EsperaMensagem(fim == Fim::Falhou ? QString() : MsgSemAcesso);
            }
            f.Devolverlotedenotasfiscais1Click();
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Notas(), antes + (feita ? 2 : 0));
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(
                QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1'").arg(nome))
                .toInt(),
            feita ? 1 : 0);
    }
}

// The fields come from the parsed document: a recipient written inside a comment (or any tag text
// there) is no recipient, and a CDATA description is its plain text.
TEST_F(ImportaXML, CamposLidosDoDocumentoNaoDeComentarios) {
    XmlNFe x;
    x.dest = "11222333000262";
    x.itens[0].xProd = "<![CDATA[CABO <BLINDADO>]]>";
    const QString texto =
        x.Texto().replace("<ide>", "<!-- <dest><CNPJ>" + Empresa + "</CNPJ></dest><nNF>1</nNF> --><ide>");
    const NFeRecebida n = LeNFeRecebida(texto);
    EXPECT_EQ(n.destCnpj, "11222333000262");
    EXPECT_EQ(n.numero, "12345");
    EXPECT_EQ(n.itens.at(0).descricao, "CABO <BLINDADO>");

    Direitos.fill(u'N');
    Roteiro().EsperaMensagem("Este arquivo não é destinado a esta unidade.\r\r11222333000262\r" + Fornecedor);
    TfrmNotaS f;
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("comentario.xml", texto), 0, false, {}), -1);
    Direitos.fill(u'S');
    EXPECT_EQ(Notas(), 0);
}

// The key stored is the document's own: a key that another note's protocol brings, or one whose parts
// are not the document's, is refused naming what disagrees, before anything is asked or written.
TEST_F(ImportaXML, ChaveQueNaoEDoDocumentoRecusada) {
    const auto chaveCom = [](const QString& nNF, const QString& emitente) {
        XmlNFe outra;
        outra.nNF = nNF;
        outra.emitente = emitente;
        return outra.ChaveNFe();
    };
    const struct {
        const char* caso;
        QString chave, chaveProtocolo;
        const char* mensagem;
    } casos[] = {
        {"protocolo de outra nota",
         {},
         chaveCom("12399", Fornecedor),
         "A chave do protocolo de autorização (35240511222333000181550010000123991123456787) não é a deste "
         "documento."},
        {"número diferente do da chave",
         chaveCom("12346", Fornecedor),
         {},
         "Número diverge da chave de acesso."},
        {"emitente diferente do da chave",
         chaveCom("12345", "11222333000262"),
         {},
         "CNPJ do emitente diverge da chave de acesso."},
        {"estado, mês, modelo e série",
         "33240311222333000181650020000123451123456783",
         {},
         "UF do emitente diverge da chave de acesso.\rAno e mês de emissão divergem da chave de acesso.\r"
         "Modelo diverge da chave de acesso.\rSérie diverge da chave de acesso."},
        {"dígito verificador errado",
         Chave.left(43) + "7",
         {},
         "Dígito verificador da chave de acesso inválido: 7 (o correto para esta chave é 6)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        XmlNFe x;
        x.chave = c.chave;
        x.chaveProtocolo = c.chaveProtocolo;
        if (!c.chave.isEmpty()) x.chaveProtocolo = c.chave; // the protocol of that same key
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Importa(x), -1);
        EXPECT_EQ(Roteiro().Mostrados().back().texto, QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
}

// One document, one entry: the same NF-e again is refused naming the note that holds its key, also when
// that note is still a quote; a cancelled or denied note holds no key.
TEST_F(ImportaXML, MesmaNFeNaoEntraDuasVezes) {
    Codigos({"TNX1", "TNX2"});
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    ASSERT_GT(id, 0);
    const QString repetida =
        QStringLiteral("Esta NF-e (chave %1) já foi lançada no orçamento de ID %2, número 12345.")
            .arg(Chave)
            .arg(id);
    Roteiro().EsperaMensagem(repetida);
    EXPECT_EQ(Importa(XmlNFe{}, "outra.xml"), -1);
    EXPECT_EQ(Roteiro().Mostrados().back().texto, repetida);
    ExecutaTeste(QStringLiteral("update notas set not_situacao='N' where not_id=%1").arg(id));
    Roteiro().EsperaMensagem(
        QStringLiteral("Esta NF-e (chave %1) já foi lançada na nota de ID %2, número 12345.")
            .arg(Chave)
            .arg(id));
    EXPECT_EQ(Importa(XmlNFe{}, "outra.xml"), -1);
    EXPECT_EQ(Notas(), 1);

    // (another number, so that the repeated number's question stays out of the way)
    for (const char* fora : {"not_dh_c='2024-05-25',not_num=99999", "not_dh_c=null,not_status_xml=8"}) {
        SCOPED_TRACE(fora);
        ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(QLatin1String(fora)).arg(id));
        Codigos({"TNX1", "TNX2"});
        const int nova = Importa(XmlNFe{}, "nota.xml", true);
        ASSERT_GT(nova, 0);
        ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(nova));
        ExecutaTeste(QStringLiteral("delete from notas_dest where not_id=%1").arg(nova));
        ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(nova));
    }
}

// The batch confirms each imported file: a second copy of one NF-e in the folder is refused, so the
// entry, its payables and its stock are not doubled.
TEST_F(ImportaXML, LoteComDuasCopiasDaMesmaNFeEntraUmaVez) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_cpf_cnpj,p_uf,p_ie,p_ativo)values(8060,'FILIAL',"
                       "'%1','BA','ISENTO','S')")
            .arg(Filial));
    XmlNFe x;
    x.emitente = Filial;
    x.emitUF = "BA";
    x.emitIE = "ISENTO";
    const QString primeiro = Arquivo("a.xml", x.Texto());
    Arquivo("b.xml", x.Texto());
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[29] = u'N';
    TfrmNotaS f;
    Roteiro().RespondeTexto(TipoDialogo::EscolheArquivo, primeiro);
    Roteiro().EsperaMensagem("XML Armazenado.");
    Roteiro().EsperaMensagem(MsgSemAcesso); // the confirmation, reached once
    Roteiro().EsperaMensagem(QStringLiteral("Esta NF-e (chave %1) já foi lançada").arg(x.ChaveNFe()));
    f.ImportarLoteXML1Click();
    EXPECT_EQ(Notas(), 1);
}

// The database refuses the key as well: another workstation that books the same NF-e between this one's
// look and its write wins, and nothing of this import stays, the supplier it registered included.
TEST_F(ImportaXML, MesmaNFeGravadaEmOutraEstacaoNadaFica) {
    SegundaEstacao outra;
    // its transaction still open while this one writes
    outra.AbertaAntesDaEscrita(
        {QStringLiteral("insert into notas(not_id,not_uf,not_situacao,not_lan_emi,not_chave_nfe)values("
                        "gen_id(gen_notas_not_id,1),'SP','O','L','") +
         Chave + QStringLiteral("')")},
        QStringLiteral("insert into notas"));
    Codigos({"TNX1", "TNX2"});
    // The database's refusal in words that name the key the other workstation's note holds.
    Roteiro().EsperaMensagem(QStringLiteral("Já existe outra nota com a chave de acesso ") + Chave);
    EXPECT_EQ(Importa(XmlNFe{}), -1);
    EXPECT_TRUE(outra.Termina());
    EXPECT_EQ(Notas(), 1); // the other workstation's
    EXPECT_EQ(Pessoas(), 0);
    EXPECT_EQ(editor_, 0);
}

// Instalments summing above the note would be payables beyond what is owed: the XML is refused.
TEST_F(ImportaXML, DuplicatasAcimaDaNotaRecusadas) {
    XmlNFe x;
    const QString texto = x.Texto().replace(
        QStringLiteral("</transp>"),
        QStringLiteral("</transp><cobr><dup><nDup>001</nDup><dVenc>2024-06-20</dVenc><vDup>20.00</vDup></dup>"
                       "<dup><nDup>002</nDup><dVenc>2024-07-20</dVenc><vDup>2600.00</vDup></dup></cobr>"));
    Roteiro().EsperaMensagem("Essa nota não pode ser carregada. As duplicatas do XML somam 2620, mais que o "
                             "valor da nota (26).");
    TfrmNotaS f;
    EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("dup.xml", texto), 0, false, {}), -1);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
}

// A supplier's XML keeps its one instalment (not our 30/60 condition); its PIS/COFINS (CST 07, no tax)
// are its debit, not our credit: the entry's follow the company's own rules, also when worked out again.
TEST_F(ImportaXML, DuplicataDoFornecedorValePisCofinsDaEmpresa) {
    XmlNFe x;
    x.vProd = "140.00";
    x.itens = {{"TNX1", "CABO", "6102", "1.0000", "140.0000", "140.00"}};
    const QString texto =
        x.Texto()
            .replace(QRegularExpression(QStringLiteral("<PIS>.*</COFINS>")),
                     QStringLiteral("<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST>"
                                    "</COFINSNT></COFINS>"))
            .replace(QStringLiteral("</transp>"),
                     QStringLiteral("</transp><cobr><dup><nDup>001</nDup><dVenc>2025-01-20</dVenc>"
                                    "<vDup>140.00</vDup></dup></cobr>"));
    // The rates below are the presumed-profit company's, whatever regime an earlier test left.
    const RegimeEmpresaTeste presumido("P");
    Codigos({"TNX1"});
    carregaItens_ = true;
    Roteiro().EsperaMensagem("XML Armazenado.");
    TfrmNotaS f;
    const int id = f.ImportaXMLNFe(0, Arquivo("dup.xml", texto), 0, false, {});
    ASSERT_GT(id, 0);
    // our condition would split it in two, 30 and 60 days after the emission
    ExecutaTeste("delete from itemfp where fp_id=7960");
    ExecutaTeste("delete from fp where fp_id=7960");
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(7960,'30/60 TESTE','N')");
    ExecutaTeste("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(79601,7960,30,50)");
    ExecutaTeste("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(79602,7960,60,50)");
    ExecutaTeste(QStringLiteral("update notas set fp_id=7960,not_vtotal=140 where not_id=%1").arg(id));
    const auto parcelas = ParcelasDaNota(id);
    ASSERT_EQ(parcelas.size(), 1u);
    EXPECT_EQ(parcelas[0].vencimento, QDate(2025, 1, 20));
    EXPECT_EQ(parcelas[0].valor, Moeda(140));
    const auto pisCofins = [id] {
        return TextoChar(
            QStringLiteral("select pis_cst||'|'||cof_cst||'|'||cast(pis_valor as numeric(15,2))||'|'||"
                           "cast(cof_valor as numeric(15,2)) from itemns where not_id=%1")
                .arg(id));
    };
    // the supplier's CST 07 is its own debit: the entry takes the company's rule, as a typed purchase, and
    // a presumed-profit company takes no credit on it (it took 56 at 0,65/3)
    EXPECT_EQ(pisCofins(), "70|70|0.00|0.00");
    TdmoB::Define_Pis_Cof_NF(id);
    EXPECT_EQ(pisCofins(), "70|70|0.00|0.00");
    ExecutaTeste("delete from itemfp where fp_id=7960");
    ExecutaTeste("delete from fp where fp_id=7960");
}

TEST_F(ImportaXML, ContraparteRecusadaPorDocumentoOuEstado) {
    const auto xml = [](const QString& destTag, const QString& dest, const QString& emitente,
                        const QString& uf, const QString& nome) {
        return QStringLiteral(
                   "<NFe><emit><CNPJ>%1</CNPJ><xNome>%2</xNome><UF>%3</UF></emit><dest><%4>%5</%4><xNome>"
                   "EMPRESA</xNome><UF>BA</UF></dest></NFe>")
            .arg(emitente, nome, uf, destTag, dest);
    };
    const struct {
        const char* caso;
        QString texto;
        const char* mensagem;
    } casos[] = {
        {"sem emitente", xml("CNPJ", Empresa, "", "SP", "X"), "XML Inválido."},
        {"nem emitente nem destinatária", xml("CNPJ", Fornecedor, "11222333000262", "SP", "X"),
         "XML Inválido. Está unidade não é emitente nem destinatário dessa NFe."},
        {"CNPJ com dígito errado", xml("CNPJ", Empresa, "11222333000199", "SP", "X"),
         "CNPJ Inválido. (11222333000199)"},
        {"CPF com dígito errado", xml("CPF", "52998224700", Empresa, "BA", "X"), "CPF Inválido."},
        {"estado que não existe", xml("CNPJ", Empresa, Fornecedor, "XX", "X"), "Estado inválido: XX"},
        {"sem nome", xml("CNPJ", Empresa, Fornecedor, "SP", ""), "O nome do emitente não foi preenchido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(CadastraPessoaXMLNFe(c.texto), -1);
    }
    EXPECT_EQ(Pessoas(), 0);
}

TEST_F(ImportaXML, ProdutoQueFaltaVemDoCadastroCentral) {
    QStringList pedidos;
    const auto anterior = InstalaAtualizaProdutoCentral([&pedidos](const QString& mat) {
        pedidos << mat;
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora)values(gen_id(gen_materiais_mat_pk,1),'%1','%1','0','00','00','41',"
                           "1,1,1,0,0)")
                .arg(mat));
    });
    Codigos({"TNC1", "TNX2"});
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    InstalaAtualizaProdutoCentral(anterior);
    EXPECT_GT(id, 0);
    EXPECT_EQ(pedidos, QStringList{"TNC1"});
}

// The operator's codes and the central registry's answer come before the transaction, so nothing is
// held open while the user types or a web system answers; the new supplier still goes in with the quote.
TEST_F(ImportaXML, CodigosEBuscasAntesDaTransacao) {
    QList<bool> abertas;
    const auto anota = [&abertas] { abertas << (TransacaoBanco::Aberta(*Bdfb) != nullptr); };
    const auto anterior = InstalaAtualizaProdutoCentral([&anota](const QString& mat) {
        anota();
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora)values(gen_id(gen_materiais_mat_pk,1),'%1','%1','0','00','00','41',"
                           "1,1,1,0,0)")
                .arg(mat));
    });
    Codigos({"TNC3"});
    Roteiro().Durante(anota);
    Codigos({"TNX2"});
    Roteiro().Durante(anota);
    const int id = Importa(XmlNFe{}, "nota.xml", true);
    InstalaAtualizaProdutoCentral(anterior);
    EXPECT_GT(id, 0);
    EXPECT_EQ(abertas, (QList<bool>{false, false, false}));
    EXPECT_EQ(Pessoas(), 1);
}

// A unit whose IPI is cost enters each item's IPI among its other expenses and the item without IPI: the
// entry's total is the document's 1.685,00. The XML's IPI once went to the header's expenses as well as
// staying in the items, and the entry came to 1.765,00.
TEST_F(ImportaXML, IpiDoXMLComoDespesaNasUnidadesDaRegra) {
    ConfiguraInstalacao(QStringLiteral("Interruptores/RegraIpiComoDespesa"), Empresa);
    XmlNFe x;
    x.nNF = "23101";
    x.itens = {{"TNX1", "CABO", "6101", "2.0000", "800.0000", "1600.00", "5.00", "80.00", {}, "1.50"},
               {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};
    x.vProd = "1605.00";
    x.vIPI = "80.00";
    x.vOutro = "1.50";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ipi.xml", true);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(pedido_.at(23).isEmpty());
    const QString item = QStringLiteral(" from itemns where not_id=%1 and mat_id='TNX1'").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi" + item), 0);
    EXPECT_DOUBLE_EQ(Numero("select itn_despesa" + item), 81.5);
    EXPECT_DOUBLE_EQ(Numero("select itn_vipi_custo" + item), 80); // the IPI part of it, the document's
    const QString nota = QStringLiteral(" from notas where not_id=%1").arg(id);
    EXPECT_DOUBLE_EQ(Numero("select not_vipi" + nota), 0);
    EXPECT_DOUBLE_EQ(Numero("select not_despesa" + nota), 81.5);
    EXPECT_DOUBLE_EQ(Numero("select not_vtotal" + nota), 1686.5);
}

TEST_F(ImportaXML, NotaPropriaNoPeriodoFechadoPedeAutorizacao) {
    InsereAdministradorTeste();
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    x.dhRecbto = "2000-01-10T10:05:00-03:00";
    RespondeAdministrador(LoginAdministradorTeste, "0");
    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
    EXPECT_EQ(Importa(x), -1);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
}

// The month closed by its apportionment, as the database keeps it (May 2012, June apportioned): without an
// administrator's password nothing is written; with it the note comes in.
TEST_F(ImportaXML, NotaPropriaDoMesApuradoSoComUmAdministradorEAReaberturaRegistrada) {
    InsereAdministradorTeste();
    ExecutaTeste("delete from apuracao");
    ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(981201,5,2012)");
    ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(981202,6,2012)");
    const auto reaberturas = [] {
        return ValorTeste("select count(*) from periodo_fiscal_reabertura where pfr_mes=5 and pfr_ano=2012")
            .toInt();
    };
    const int antes = reaberturas();
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    x.dhRecbto = "2012-05-10T10:05:00-03:00";
    RespondeAdministrador(LoginAdministradorTeste, "ERRADA");
    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
    EXPECT_EQ(Importa(x), -1);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Pessoas(), 0);
    EXPECT_EQ(reaberturas(), antes);
    RespondeAdministrador();
    EXPECT_GT(Importa(x), 0);
    EXPECT_EQ(Notas(), 1);
    // Recorded with the import's write of a fiscal fact of May, and only then: the note comes in as a
    // quote, which states none (it was recorded before the import, whatever it then wrote).
    EXPECT_EQ(reaberturas() - antes,
              ValorTeste("select count(*) from notas where not_situacao='N' and not_dh>='2012-05-01' and "
                         "not_dh<'2012-06-01'")
                  .toInt());
}

TEST_F(ImportaXML, DevolucaoLeOXMLQueFoiParaOBancoSecundario) {
    XmlNFe x;
    x.emitente = Empresa;
    x.emitUF = "BA";
    x.destTag = "CPF";
    x.dest = Cpf;
    x.itens = {{"TNX1", "CABO", "5102", "1.0000", "26.0000", "26.00"}};
    Nota(7651, "not_num=322,not_situacao='N',not_status_xml=3");
    const QString arquivo = ArquivoBancoXMLSecundario();
    QFile::remove(arquivo);
    {
        ConexaoBancoXML secundario;
        ASSERT_TRUE(secundario.Abre(true));
        secundario.Bd().ExecSQL(QStringLiteral("insert into notas_xml(not_id)values(7651)"));
        secundario.Bd().SalvaTexto(QStringLiteral("NOTAS_XML"), QStringLiteral("NOT_ID"),
                                   QStringLiteral("NOT_XML"), QStringLiteral("7651"), x.Texto());
    }
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[29] = u'N';
    TfrmNotaS f;
    AutorizaAdministrador();
    RespostaDialogo linhas;
    linhas.confirmado = true;
    linhas.linhas = QStringList{"7651"};
    Roteiro().Responde(TipoDialogo::PedeStringList, linhas, "Informe os IDs para devolução:");
    Roteiro().EsperaMensagem(MsgSemAcesso);
    const int antes = Notas();
    f.Devolverlotedenotasfiscais1Click();
    QFile::remove(arquivo);
    EXPECT_EQ(Notas(), antes + 1);
}

// A received remittance, its return or the processing charged for it entered as a purchase, with a
// purchase's CFOP, the ICMS of our own registry credited and the goods counted again in stock: such a
// document is refused naming its items, before the person or the quote is written.
TEST_F(ImportaXML, RemessaRetornoOuIndustrializacaoNaoEntramComoCompra) {
    const struct {
        const char *cfop1, *cfop2;
        QString recusados;
    } casos[] = {
        {"6916", "6102", "Ítem 1 (TNX1 - CABO E CONECTOR): CFOP 6916"},
        {"6102", "6910", "Ítem 2 (TNX2 - TECLADO): CFOP 6910"},
        {"6901", "6125", "Ítem 1 (TNX1 - CABO E CONECTOR): CFOP 6901\rÍtem 2 (TNX2 - TECLADO): CFOP 6125"}};
    int numero = 23700;
    for (const auto& c : casos)
        ImportacaoRecusada(
            c.cfop1, c.cfop2, ++numero,
            QStringLiteral(
                "Essa nota não pode ser carregada: a importação lança a nota recebida como compra, e "
                "estes ítens são remessa, retorno ou industrialização, cuja entrada tem CFOP, crédito "
                "e estoque próprios:\r\r") +
                c.recusados +
                QStringLiteral(
                    "\r\rDesses, a importação só lança o retorno de conserto, quando todos os ítens "
                    "da nota são CFOP 5.916 ou 6.916, e o retorno de industrialização, quando os ítens "
                    "são as mercadorias devolvidas (CFOP 5.902 ou 6.902) e a industrialização cobrada "
                    "por elas (CFOP 5.124, 6.124, 5.125 ou 6.125)."));
}

// A repairer's note returning every item the company sent for repair enters under the return's own
// operation, in the process the shipment opened, the item under CFOP x.916 on our side (CFOP table:
// 1.916/2.916, the return of goods sent for repair) with no ICMS credit (the shipment's suspension, RICMS/BA
// art. 280 I), never as a purchase.
TEST_F(ImportaXML, RetornoDeConsertoEntraPeloRetornoSemCredito) {
    const struct { const char *cfopXml, *cfopEntrada; } casos[] = {{"6916", "2916"}};
    // the repairer and the process our shipment opened with it
    Pessoa(8090, "FORNECEDOR SP LTDA", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie",
           QStringLiteral("'S','SP','J','%1','%2'").arg(Fornecedor, IeSP));
    const int processo = 9310;
    ExecutaTeste(
        QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,ind_situacao,ind_cfop,"
                       "p_id)values(%1,'R','A',6915,8090)")
            .arg(processo));
    const InterceptadorFormularios daImportacao = InstalaInterceptadorFormularios({});
    InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        if (qobject_cast<TfrmLocaliza2*>(&d)) return RespondeBusca(d, QString::number(processo));
        return daImportacao(d, nome);
    });
    int numero = 23800;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cfopXml);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        for (ItemXml& it : x.itens)
            it.cfop = QLatin1String(c.cfopXml);
        Codigos({"TNX1", "TNX2"});
        carregaItens_ = true;
        Roteiro().EsperaMensagem("XML Armazenado.");
        Roteiro().EsperaMensagem(QStringLiteral("Processo %1 aceito.").arg(processo));
        const int id = Importa(x);
        ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Coluna(id, "not_ct"), "106");
        EXPECT_EQ(Coluna(id, "ind_processo"), QString::number(processo));
        EXPECT_EQ(
            TextoChar(QStringLiteral("select list(distinct itn_cfop) from itemns where not_id=%1").arg(id)),
            QLatin1String(c.cfopEntrada));
        EXPECT_DOUBLE_EQ(
            Numero(QStringLiteral("select coalesce(sum(itn_vicms),0) from itemns where not_id=%1").arg(id)),
            0);
    }
    ExecutaTeste(QStringLiteral("update notas set ind_processo=null where ind_processo=%1").arg(processo));
    ExecutaTeste(QStringLiteral("delete from industrializacao_pro where ind_processo=%1").arg(processo));
}

// A Bahia customer's note of ressarcimento of the ST the company withheld on its sale (CFOP 5.603) is no
// purchase: it enters under its own operation as CFOP 1.603 (CFOP table: ressarcimento of ICMS retained by
// substitution), no goods come in and no own ICMS is credited, and the ST stays as the document states it,
// for the apportionment of ST to credit (Guia Prático EFD ICMS/IPI, E210 field 05 from the C190 of
// 1603/2603).
TEST_F(ImportaXML, RessarcimentoDeStEntraSemEstoqueNemCreditoProprio) {
    XmlNFe x;
    x.nNF = "23901";
    x.emitNome = "CLIENTE BAHIA LTDA";
    x.emitUF = "BA";
    x.emitIE = "47615845";
    x.itens = {{"TNX1", "CABO", "5603", "2.0000", "10.0000", "20.00"},
               {"TNX2", "TECLADO", "5603", "1.0000", "5.0000", "5.00"}};
    // the ST the company withheld on each item, as the customer's note states it
    x.itens[0].vBCST = "28.00";
    x.itens[0].vICMSST = "3.24";
    x.itens[0].vFCPST = "0.00";
    x.itens[1].vBCST = "7.00";
    x.itens[1].vICMSST = "0.36";
    x.itens[1].vFCPST = "0.00";
    x.vProd = "25.00";
    x.vBCST = "35.00";
    x.vST = "3.60";
    Codigos({"TNX1", "TNX2"});
    carregaItens_ = true;
    const int id = Importa(x, "ressarcimento.xml", true);
    ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Coluna(id, "not_ct"), "125");
    EXPECT_EQ(Coluna(id, "fis_cfop"), "1603");
    const QString itens = QStringLiteral(" from itemns where not_id=%1").arg(id);
    EXPECT_EQ(TextoChar("select list(distinct itn_cfop)" + itens), "1603");
    EXPECT_DOUBLE_EQ(Numero("select coalesce(sum(itn_vicms),0)" + itens), 0);
    // the situation the document states (orig 0, CST 10), not the entry of goods whose ST was paid (060)
    EXPECT_EQ(TextoChar("select list(distinct cst_id)" + itens), "010");
    EXPECT_DOUBLE_EQ(Numero("select sum(itn_vicms_st)" + itens), 3.60);
    EXPECT_DOUBLE_EQ(Numero("select sum(itn_bc_st)" + itens), 35);
    EXPECT_EQ(TextoChar("select list(distinct itn_icms_st)" + itens).toDouble(), 18); // the pICMSST stated
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select not_v_icms_s from notas where not_id=%1").arg(id)), 3.60);

    // confirmed, the note moves no goods
    ExecutaTeste("update or insert into estoques(est_id,est_nome)values(1,'ESTOQUE 1')matching(est_id)");
    const QString estoque = QStringLiteral(" from materiais_saldo where mat_pk in (select mat_pk from "
                                           "materiais where mat_id starting with 'TNX')");
    const double antes = Numero("select coalesce(sum(ms_saldo),0)" + estoque);
    TfrmNotaS f;
    f.ConfirmaNota(id, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(id, "not_situacao"), "N") << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(Numero("select coalesce(sum(ms_saldo),0)" + estoque), antes);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from fluxo_novo where flu_doc=%1").arg(id)).toInt(),
              0);
}

// A note that mixes ressarcimento items (x603) with items of another CFOP can't enter under one operation:
// refused in words, naming the other items, before the person or the quote is written.
TEST_F(ImportaXML, RessarcimentoMisturadoComOutroCfopRecusado) {
    const struct {
        const char *cfop1, *cfop2;
        QString outros;
    } casos[] = {{"6603", "6102", "Ítem 2 (TNX2 - TECLADO): CFOP 6102"},
                 {"6916", "6603", "Ítem 1 (TNX1 - CABO E CONECTOR): CFOP 6916"}};
    int numero = 23910;
    for (const auto& c : casos)
        ImportacaoRecusada(c.cfop1, c.cfop2, ++numero,
                           QStringLiteral("Essa nota não pode ser carregada: o ressarcimento de ICMS "
                                          "retido (CFOP 5.603 ou 6.603) entra sem estoque e sem crédito "
                                          "próprio, e estes ítens da mesma nota têm outro CFOP:\r\r") +
                               c.outros);
}

// A Simples Nacional supplier's item states no ICMS of its own but the credit it lets the buyer take: the
// entry credits that vCredICMSSN at its pCredSN over the operation's value (LC 123/2006 art. 23 §§ 1º and
// 2º), under situation 90 of the Convênio s/nº de 1970 (the EFD guide's C170 field 10: a Simples supplier's
// entry takes the table's CST, not the CSOSN) — never nothing, nor our own registry's rate.
TEST_F(ImportaXML, FornecedorDoSimplesCreditaOQueANotaPermite) {
    const struct {
        const char* grupo; // the CSOSN's group as the supplier's note writes it
        const char *cst, *aliquota, *base, *credito;
    } casos[] = {
        // CSOSN 101: 200,00 × 1,25 % = 2,50
        {"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN><vCredICMSSN>2.50</vCredICMSSN>"
         "</ICMSSN101>",
         "090", "1.25", "200", "2.5"},
        // CSOSN 900 with only the credit: 200,00 × 3,95 % = 7,90
        {"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><pCredSN>3.9500</pCredSN><vCredICMSSN>7.90</vCredICMSSN>"
         "</ICMSSN900>",
         "090", "3.95", "200", "7.9"},
    };
    int numero = 23900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.grupo);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        x.itens = {{"TNX1", "CABO E CONECTOR", "6102", "2.0000", "100.0000", "200.00"}};
        x.vProd = QStringLiteral("200.00");
        QString texto = x.Texto();
        texto.replace(QRegularExpression(QStringLiteral("<ICMS00>.*</ICMS00>")), QLatin1String(c.grupo));
        QString erro;
        ASSERT_TRUE(ValidaXMLRecebido(texto, QStringLiteral("simples.xml"), erro)) << erro.toStdString();
        Codigos({"TNX1"});
        carregaItens_ = true;
        Roteiro().EsperaMensagem("XML Armazenado.");
        TfrmNotaS f;
        const int id = f.ImportaXMLNFe(0, Arquivo("simples.xml", texto), 0, false, {});
        ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        const QString item = QStringLiteral(" from itemns where not_id=%1").arg(id);
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id") + item), QLatin1String(c.cst));
        EXPECT_EQ(TextoChar(QStringLiteral("select cast(itn_icms as varchar(20))") + item).toDouble(),
                  QString::fromLatin1(c.aliquota).toDouble());
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_bc_icms") + item),
                         QString::fromLatin1(c.base).toDouble());
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_vicms") + item),
                         QString::fromLatin1(c.credito).toDouble());
    }
}

// A Simples supplier's credit rate of 100 % was credited, and a credit the note states otherwise than its
// rate over the operation was replaced by the computed one without a word. The highest ICMS share of the
// Simples' tables on 18/05/2024 is 3,978125 % (LC 123/2006 Anexo I as of LC 155/2016: 5th band, 14,30 % of
// R$ 3.600.000,00 less R$ 87.300,00 is 11,875 %, 33,50 % of it ICMS), 3,98 % as a note writes it: a rate
// above it refuses the note in words, nothing written; a credit that differs is told, and the entry credits
// the rate over the operation, never more than stated.
TEST_F(ImportaXML, CreditoDoSimplesAcimaDaLeiRecusadoEDivergenteAvisado) {
    const QString item = QStringLiteral("Ítem 1 (TNX1 - CABO E CONECTOR): ");
    const QString recusa = QStringLiteral("Essa nota não pode ser carregada.\r\r") + item;
    const QString aviso =
        QStringLiteral("O crédito do Simples Nacional do XML não confere com a alíquota que ele "
                       "mesmo informa. A entrada credita a alíquota sobre o valor da operação, "
                       "até o crédito informado:\r\r") +
        item;
    const struct {
        const char *aliquota, *credito;
        QString mensagem;      // empty: none
        const char* creditado; // nullptr: refused
    } casos[] = {
        {"100.0000", "200.00",
         recusa + "crédito do Simples Nacional de 100% (pCredSN), acima da maior parcela do ICMS no Simples "
                  "Nacional, 3,98% (Lei Complementar 123/2006, art. 23, § 1º, e Anexo I)",
         nullptr},
        {"3.9900", "7.98", recusa + "crédito do Simples Nacional de 3,99% (pCredSN)", nullptr},
        // 200,00 × 3,98 % = 7,96: the highest share, taken
        {"3.98", "7.96", {}, "7.96"},
        // 200,00 × 3,95 % = 7,90; the note states more: told, 7,90 credited
        {"3.9500", "8.00",
         aviso +
             "crédito de 8,00 (vCredICMSSN) não é a alíquota de 3,95% (pCredSN) sobre a operação de 200,00, "
             "que dá 7,90",
         "7.9"},
        // states less: told, no more than 7,00 credited
        {"3.9500", "7.00", aviso + "crédito de 7,00 (vCredICMSSN)", "7"},
    };
    int numero = 23960;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.aliquota) + " / " + c.credito);
        XmlNFe x;
        x.nNF = QString::number(++numero);
        x.itens = {{"TNX1", "CABO E CONECTOR", "6102", "2.0000", "100.0000", "200.00"}};
        x.vProd = QStringLiteral("200.00");
        QString texto = x.Texto();
        texto.replace(QRegularExpression(QStringLiteral("<ICMS00>.*</ICMS00>")),
                      QStringLiteral("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>%1</pCredSN>"
                                     "<vCredICMSSN>%2</vCredICMSSN></ICMSSN101>")
                          .arg(QLatin1String(c.aliquota), QLatin1String(c.credito)));
        QString erro;
        ASSERT_TRUE(ValidaXMLRecebido(texto, QStringLiteral("simples.xml"), erro)) << erro.toStdString();
        const int notas = Notas();
        Roteiro().Limpa();
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        TfrmNotaS f;
        if (!c.creditado) {
            EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("simples.xml", texto), 0, false, {}), -1);
            EXPECT_FALSE(Roteiro().Pendentes());
            EXPECT_EQ(Notas(), notas);
            continue;
        }
        Codigos({"TNX1"});
        carregaItens_ = true;
        Roteiro().EsperaMensagem("XML Armazenado.");
        const int id = f.ImportaXMLNFe(0, Arquivo("simples.xml", texto), 0, false, {});
        ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_vicms from itemns where not_id=%1").arg(id)),
                         QString::fromLatin1(c.creditado).toDouble());
    }
}

} // namespace

namespace {

// A purchase whose ICMS the supplier deferred (ICMS51, pDif 100, vICMS 0) enters under the situation the
// document states, 51 (the EFD guide's C170 field 10: the entry seen by the buyer, who takes the deferred
// tax on), with no base and nothing to credit (LC 87/1996 art. 23) — never as taxed in full (00) because
// our registry sells the goods so.
TEST_F(ImportaXML, CompraDiferidaEntraComoDiferida) {
    XmlNFe x;
    x.emitUF = "BA";
    x.emitIE = "47615845";
    x.nNF = "23950";
    x.itens = {{"TNX1", "SUCATA", "5102", "4.0000", "25.0000", "100.00"}};
    x.vProd = QStringLiteral("100.00");
    QString texto = x.Texto();
    texto.replace(QRegularExpression(QStringLiteral("<ICMS00>.*</ICMS00>")),
                  QStringLiteral("<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                 "<pICMS>20.5000</pICMS><vICMSOp>20.50</vICMSOp><pDif>100.0000</pDif>"
                                 "<vICMSDif>20.50</vICMSDif><vICMS>0.00</vICMS></ICMS51>"));
    QString erro;
    ASSERT_TRUE(ValidaXMLRecebido(texto, QStringLiteral("diferida.xml"), erro)) << erro.toStdString();
    Codigos({"TNX1"});
    carregaItens_ = true;
    Roteiro().EsperaMensagem("XML Armazenado.");
    TfrmNotaS f;
    const int id = f.ImportaXMLNFe(0, Arquivo("diferida.xml", texto), 0, false, {});
    ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    const QString item = QStringLiteral(" from itemns where not_id=%1").arg(id);
    EXPECT_EQ(TextoChar(QStringLiteral("select cst_id") + item), QStringLiteral("051"));
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_bc_icms") + item), 0);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_vicms") + item), 0);
}

} // namespace
