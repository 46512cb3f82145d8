// A note's XML files: storing a third party's XML, exporting the stored one (also from the secondary
// database), the number of an entered note and the comparisons with the note's XML and order XML.
#include "notes/xml_nota_arquivos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/xml_secundario.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_cheio.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const QString ChaveA = QStringLiteral("29240593125000000191550010000012341000012345");
const QString ChaveB = QStringLiteral("29240593125000000191550010000012351000012356");

using Itens = std::vector<std::pair<QString, QString>>;

QString XmlNota(const Itens& itens, const QString& vnf, const QString& chave) {
    QString xml = QStringLiteral("<nfeProc><NFe><infNFe>");
    int n = 0;
    for (const auto& [cod, qt] : itens)
        xml += QStringLiteral(
                   "<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>X</xProd><qCom>%3</qCom></prod></det>")
                   .arg(++n)
                   .arg(cod, qt);
    // The products make up the total: a total that doesn't add up is refused.
    xml += QStringLiteral("<total><ICMSTot><vProd>%1</vProd><vNF>%1</vNF></ICMSTot></total></infNFe></NFe>")
               .arg(vnf);
    xml += QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe></infProt></protNFe></nfeProc>")
               .arg(chave);
    return xml;
}

RespostaDialogo Opcao(int opcao) {
    RespostaDialogo r;
    r.confirmado = true;
    r.opcao = opcao;
    return r;
}

RespostaDialogo Valor(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

class XMLNota : public BancoNota {
protected:
    void SetUp() override {
        BancoNota::SetUp();
        escolhaAnterior_ = EscolheArquivoSalvarXML;
        EscolheArquivoSalvarXML = [this](const QString& proposto) {
            EXPECT_EQ(proposto, "xml.xml");
            return pasta_.filePath("xml.xml");
        };
        cnpjAnterior_ = CNPJEmpresa;
        CNPJEmpresa = QStringLiteral("93125000000191");
    }
    void TearDown() override {
        EscolheArquivoSalvarXML = escolhaAnterior_;
        CNPJEmpresa = cnpjAnterior_;
        BancoNota::TearDown();
    }

    // A confirmed note with items TN01 x 2 and TN02 x 3.
    static void NotaComItens(int id, const QString& atribuicoes) {
        Nota(id, QStringLiteral("not_situacao='N',") + atribuicoes);
        ItemNota a;
        a.mat = "TN01";
        a.quant = 2;
        Item(id, a);
        ItemNota b;
        b.mat = "TN02";
        b.quant = 3;
        Item(id, b);
    }
    static void GuardaXml(int id, const QString& coluna, const QString& xml) {
        Bdfb->SalvaTexto("NOTAS", "NOT_ID", coluna, QString::number(id), xml);
    }
    // The secondary XML database of a company of its own, holding "<nfeProc>de la</nfeProc>" for each
    // note given; its path.
    static QString CriaBancoSecundario(const std::vector<int>& notas) {
        CNPJEmpresa = QStringLiteral("93125000099991");
        const QString secundario =
            QFileInfo(CaminhoBancoTeste()).absolutePath() + "/BANCO_XML_" + CNPJEmpresa + ".FDB";
        QFile::remove(secundario);
        QString erro;
        EXPECT_TRUE(CriaBancoFirebird(secundario, UsuarioBancoTeste, SenhaBancoTeste, erro))
            << erro.toStdString();
        QSqlDatabase con = AbreConexaoFirebird(secundario, UsuarioBancoTeste, SenhaBancoTeste, erro);
        {
            TBdfb bdx(con, false);
            EstruturaBancoXMLSecundario(bdx);
            for (int id : notas)
                bdx.ExecSQL(QStringLiteral("insert into notas_xml(not_id,not_xml)values(%1,"
                                           "\"<nfeProc>de la</nfeProc>\")")
                                .arg(id));
        }
        FechaConexaoFirebird(con);
        BancoTeste();
        return secundario;
    }
    static QString XmlDe(int id) {
        QStringList l;
        Bdfb->CarregarTexto("NOTAS", "NOT_ID", "NOT_XML", QString::number(id), l);
        return l.join("\r\n").trimmed();
    }
    QString LeArquivo(const QString& nome) {
        QFile f(pasta_.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<sem arquivo>");
        return QString::fromUtf8(f.readAll()).trimmed();
    }

    QTemporaryDir pasta_;

private:
    std::function<QString(const QString&)> escolhaAnterior_;
    QString cnpjAnterior_;
};

struct CasoComparacao {
    const char* nome;
    QString atribuicoes;
    Itens xml;
    QString vnf;
    bool igual;
    QString contem;
    QString naoContem;
};

TEST_F(XMLNota, ComparacaoDosItensETotalComOXml) {
    const Itens proprios = {{"TN01", "2.0000"}, {"TN02", "3.0000"}};
    const Itens fornecedor = {{"F-9", "2.0000"}, {"F-8", "3.0000"}};
    const CasoComparacao casos[] = {
        {"lançada com códigos do fornecedor e total 0,04 acima",
         "not_lan_emi='L',not_vtotal=100.04",
         fornecedor,
         "100.00",
         true,
         {},
         {}},
        {"lançada com total 0,06 acima", "not_lan_emi='L',not_vtotal=100.06", fornecedor, "100.00", false,
         "\r\rValor diferente. Nota: 100,06   Xml: 100,00", "Diferença nos ítens"},
        {"emitida com total 0,01 diferente",
         "not_lan_emi='E',not_vtotal=100.01",
         proprios,
         "100.00",
         false,
         "Valor diferente. Nota: 100,01   Xml: 100,00",
         {}},
        {"emitida igual", "not_lan_emi='E',not_vtotal=100", proprios, "100.00", true, {}, {}},
        {"emitida com um código trocado lista só a linha diferente",
         "not_lan_emi='E',not_vtotal=100",
         {{"TN01", "2.0000"}, {"TN09", "3.0000"}},
         "100.00",
         false,
         "Diferença nos ítens em relação ao XML.\r\rNúm. Ítem: 2 Cod. Ítem Nota: TN02 Quant. Nota: 3 Cod. "
         "Ítem "
         "XML: TN09 Quant. XML: 3\r",
         "Núm. Ítem: 1"},
        {"lançada de outra filial compara os códigos",
         "not_lan_emi='L',not_vtotal=100",
         fornecedor,
         "100.00",
         false,
         "Cod. Ítem XML: F-9",
         {}},
        {"lançada com quantidade diferente",
         "not_lan_emi='L',not_vtotal=100",
         {{"F-9", "2.0000"}, {"F-8", "4"}},
         "100.00",
         false,
         "Núm. Ítem: 2 Cod. Ítem Nota: TN02 Quant. Nota: 3 Quant. XML: 4\r",
         "Cod. Ítem XML"},
        {"XML com uma linha a mais",
         "not_lan_emi='E',not_vtotal=100",
         {{"TN01", "2.0000"}, {"TN02", "3.0000"}, {"TN03", "1.5"}},
         "100.00",
         false,
         "Núm. Ítem: 3 Cod. Ítem Nota: --- Quant. Nota: --- Cod. Ítem XML: TN03 Quant. XML: 1,5\r",
         {}},
    };
    int id = 7900;
    for (const CasoComparacao& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        NotaComItens(id, c.atribuicoes);
        if (QString(c.nome).contains("outra filial")) {
            ExecutaTeste(
                QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf)values(%1,'93125000000272')")
                    .arg(id));
        }
        GuardaXml(id, "NOT_XML", XmlNota(c.xml, c.vnf, ChaveA));
        QString relatorio = "antigo";
        EXPECT_EQ(ComparaItensXMLNota(id, relatorio, u'R'), c.igual);
        const std::string texto = relatorio.toStdString();
        if (c.igual) {
            EXPECT_TRUE(relatorio.isEmpty()) << texto;
        } else {
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("Nota ID = %1").arg(id))) << texto;
        }
        if (!c.contem.isEmpty()) {
            EXPECT_TRUE(relatorio.contains(c.contem)) << texto;
        }
        if (!c.naoContem.isEmpty()) {
            EXPECT_FALSE(relatorio.contains(c.naoContem)) << texto;
        }
    }
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(XMLNota, ComparacaoSemXmlOuNoModoMensagem) {
    NotaComItens(7910, "not_vtotal=100");
    QString relatorio;
    EXPECT_TRUE(ComparaItensXMLNota(7910, relatorio, u'R')) << "no XML: nothing compared";
    EXPECT_TRUE(ComparaItensXMLPedido(7910, relatorio, u'R'));

    GuardaXml(7910, "NOT_XML", XmlNota({{"TN01", "2"}, {"TN02", "3"}}, "90.00", ChaveA));
    Roteiro().EsperaMensagem("Valor diferente. Nota: 100,00   Xml: 90,00");
    EXPECT_FALSE(ComparaItensXMLNota(7910, relatorio, u'M'));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Fractional order quantities are summed exactly: 1,5 + 1.5 is the note's 3.
TEST_F(XMLNota, PedidoSomaOMesmoProdutoEmDuasLinhas) {
    NotaComItens(7911, "not_vtotal=100");
    const QString pedido =
        QStringLiteral("<DADOS><ITEM><COD_PRODUTO>TN02</COD_PRODUTO><QUANTIDADE>1,5</QUANTIDADE></ITEM>"
                       "<ITEM><COD_PRODUTO>TN01</COD_PRODUTO><QUANTIDADE>2,000</QUANTIDADE></ITEM>"
                       "<ITEM><COD_PRODUTO>TN02</COD_PRODUTO><QUANTIDADE>1.5</QUANTIDADE></ITEM></DADOS>");
    GuardaXml(7911, "NOT_XML_PEDIDO", pedido);
    QString relatorio;
    EXPECT_TRUE(ComparaItensXMLPedido(7911, relatorio, u'R'));

    GuardaXml(
        7911, "NOT_XML_PEDIDO",
        QStringLiteral("<DADOS><ITEM><COD_PRODUTO>TN01</COD_PRODUTO><QUANTIDADE>2</QUANTIDADE></ITEM>"
                       "<ITEM><COD_PRODUTO>TN05</COD_PRODUTO><QUANTIDADE>4</QUANTIDADE></ITEM></DADOS>"));
    EXPECT_FALSE(ComparaItensXMLPedido(7911, relatorio, u'R'));
    EXPECT_EQ(relatorio,
              QStringLiteral("Nota ID = 7911\r\rDiferença nos ítens em relação ao XML do Pedido.\r\r"
                             "Código do Ítem: TN02 Quantidade na Nota: 3 -> Quantidade no Pedido XML: 0\r"
                             "Código do Ítem: TN05 Quantidade na Nota: 0 -> Quantidade no Pedido XML: 4\r"));
}

TEST_F(XMLNota, ListagemDeDivergenciasDoPeriodo) {
    NotaComItens(7912, "not_vtotal=100");
    GuardaXml(7912, "NOT_XML", XmlNota({{"TN01", "2"}, {"TN02", "3"}}, "99.00", ChaveA));
    NotaComItens(7913, "not_vtotal=100");
    GuardaXml(7913, "NOT_XML", XmlNota({{"TN01", "2"}, {"TN02", "3"}}, "100.00", ChaveA));
    const QStringList linhas = DivergenciasNotasXML(QDate(2024, 5, 20), QDate(2024, 5, 20));
    const qsizetype i = linhas.indexOf("Nota ID = 7912");
    ASSERT_GE(i, 0) << linhas.join('\n').toStdString();
    EXPECT_FALSE(linhas.contains("Nota ID = 7913"));
    EXPECT_TRUE(linhas.mid(i).contains(QString(50, u'-')));
}

TEST_F(XMLNota, ArmazenamentoConfereAChaveDoProtocolo) {
    Nota(7914, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));
    Roteiro().EsperaMensagem(QStringLiteral("Esse XML não é dessa nota.\r\r") + ChaveA + '\r' + ChaveB);
    EXPECT_FALSE(ArmazenaXMLNota(7914, {XmlNota({}, "1.00", ChaveB)}));
    EXPECT_TRUE(Nulo("select not_xml from notas where not_id=7914"));

    Roteiro().EsperaMensagem("XML Armazenado.");
    EXPECT_TRUE(ArmazenaXMLNota(7914, {XmlNota({}, "1.00", ChaveA)}));
    EXPECT_EQ(XmlDe(7914), XmlNota({}, "1.00", ChaveA));
    EXPECT_EQ(TextoChar("select not_xml_armazenado from notas where not_id=7914"), "S");

    // An entered note asks before replacing; "no" keeps the stored XML.
    Roteiro().RespondeSN(false, "XML já armazenado. Deseja substituir?");
    EXPECT_FALSE(ArmazenaXMLNota(7914, {XmlNota({}, "2.00", ChaveA)}));
    EXPECT_EQ(XmlDe(7914), XmlNota({}, "1.00", ChaveA));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The key is the protocol's, read from the document: one in a comment or a CDATA text before it, or the
// protocol written with a prefix, changes nothing.
TEST_F(XMLNota, ChaveDoProtocoloLidaDoDocumento) {
    const QString comentada =
        QStringLiteral("<!-- <protNFe><infProt><chNFe>%1</chNFe></infProt></protNFe> -->").arg(ChaveA);
    const struct {
        const char* nome;
        QString xml;
        bool guardado;
    } casos[] = {
        {"a chave da nota num comentario antes do protocolo de outra",
         [&] {
             QString x = XmlNota({}, "1.00", ChaveB);
             return x.replace(QStringLiteral("<protNFe "), comentada + QStringLiteral("<protNFe "));
         }(),
         false},
        {"a chave da nota num texto CDATA antes do protocolo de outra",
         [&] {
             QString x = XmlNota({}, "1.00", ChaveB);
             return x.replace(
                 QStringLiteral("</infNFe>"),
                 QStringLiteral("<infAdic><infCpl><![CDATA[<protNFe><chNFe>%1</chNFe></protNFe>]]>"
                                "</infCpl></infAdic></infNFe>")
                     .arg(ChaveA));
         }(),
         false},
        {"o protocolo da nota com prefixo",
         [&] {
             QString x = XmlNota({}, "1.00", ChaveA);
             return x
                 .replace(QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>"),
                          QStringLiteral("<p:protNFe xmlns:p=\"urn:p\" versao=\"4.00\"><p:infProt><p:chNFe>"))
                 .replace(QStringLiteral("</chNFe></infProt></protNFe>"),
                          QStringLiteral("</p:chNFe></p:infProt></p:protNFe>"));
         }(),
         true},
    };
    int nota = 7930;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Nota(nota, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));
        if (c.guardado)
            Roteiro().EsperaMensagem("XML Armazenado.");
        else
            Roteiro().EsperaMensagem(QStringLiteral("Esse XML não é dessa nota.\r\r") + ChaveA + '\r' +
                                     ChaveB);
        EXPECT_EQ(ArmazenaXMLNota(nota, {c.xml}), c.guardado);
        EXPECT_EQ(Nulo(QStringLiteral("select not_xml from notas where not_id=%1").arg(nota)), !c.guardado);
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        // the key is unique among the notes: the next case's note takes it
        ExecutaTeste(QStringLiteral("update notas set not_chave_nfe=null where not_id=%1").arg(nota));
    }
}

// A supplier's XML whose total its own values don't make up is not kept for the note.
TEST_F(XMLNota, XmlCujoTotalNaoFechaNaoEhArmazenado) {
    Nota(7920, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));
    QString xml = XmlNota({}, "26.00", ChaveA);
    xml.replace(QStringLiteral("<vNF>"), QStringLiteral("<vDesc>50.00</vDesc><vNF>"));
    Roteiro().EsperaMensagem(
        QStringLiteral("O valor total do XML (26,00) não confere com a soma dos seus valores "
                       "(-24,00): produtos, menos o desconto, mais ST, frete, seguro, outras "
                       "despesas, II, IPI e serviços.\r\rO XML não foi armazenado."));
    EXPECT_FALSE(ArmazenaXMLNota(7920, {xml}));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Nulo("select not_xml from notas where not_id=7920"));
    EXPECT_TRUE(Nulo("select not_xml_armazenado from notas where not_id=7920"));
}

// Another workstation stores the note's XML while this one asks whether to replace the one it found:
// the other's stays and the person is told.
TEST_F(XMLNota, DuasEstacoesXmlGuardadoDuranteAPerguntaFica) {
    Nota(7919, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));
    GuardaXml(7919, "NOT_XML", XmlNota({}, "1.00", ChaveA));
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "XML já armazenado. Deseja substituir?");
    Roteiro().Durante([&b] {
        b.Faz([] {
            Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                             QStringLiteral("7919"), XmlNota({}, "2.00", ChaveA));
        });
    });
    Roteiro().EsperaMensagem("A nota foi alterada em outra estação. Nada foi gravado.");
    EXPECT_THROW(ArmazenaXMLNota(7919, {XmlNota({}, "3.00", ChaveA)}), AbortaSilencioso);
    EXPECT_EQ(XmlDe(7919), XmlNota({}, "2.00", ChaveA));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(XMLNota, SubstituirXmlDeNotaEmitidaRecusado) {
    Nota(7915, "not_xml='<nfeProc/>'");
    Roteiro().EsperaMensagem("Esse evento é só para notas lançadas emitidas por terceiros.");
    EXPECT_FALSE(ArmazenaXMLNota(7915, {XmlNota({}, "1.00", ChaveA)}));
    EXPECT_EQ(XmlDe(7915), "<nfeProc/>");
}

TEST_F(XMLNota, XmlGrandeDemaisNaoSeDizArmazenado) {
    Nota(7916, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));
    // The bulk inside the document: the key is read from the parsed XML, and text after its root is no XML.
    const QString enorme =
        XmlNota({}, "1.00", ChaveA)
            .replace(QStringLiteral("</nfeProc>"),
                     QStringLiteral("<!--") + QString(710000, u'x') + QStringLiteral("--></nfeProc>"));
    Roteiro().EsperaMensagem("Só é permitido salvar textos com tamanho máximo de 700Kb.");
    EXPECT_FALSE(ArmazenaXMLNota(7916, {enorme}));
    EXPECT_TRUE(Nulo("select not_xml_armazenado from notas where not_id=7916"));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(XMLNota, ExportacaoDaNotaSelecionada) {
    Nota(7917, "not_situacao='N',not_status_xml=2,not_xml='<x/>'");
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1), "Escolha a opção:");
    Roteiro().EsperaMensagem("Status XML diferente de \"3 - NFe AUTORIZADA\".");
    NotaS::GerarXMLdeNFe1Click(7917);

    Nota(7918, QStringLiteral("not_lan_emi='L',not_status_xml=1,not_chave_nfe='%1'").arg(ChaveA));
    GuardaXml(7918, "NOT_XML", QString::fromUtf8("<nfeProc>Ação</nfeProc>"));
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1), "Escolha a opção:");
    Roteiro().EsperaMensagem("Arquivo gerado.");
    NotaS::GerarXMLdeNFe1Click(7918);
    EXPECT_EQ(LeArquivo(ChaveA + "-nfe.xml"), QString::fromUtf8("<nfeProc>Ação</nfeProc>"));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A folder that refuses the note's XML (stored in the note or only in the secondary database): the
// message names the file and the cause; nothing is announced as generated.
TEST_F(XMLNota, ExportacaoEmPastaSomenteLeituraDizACausa) {
    DiscoPequeno disco;
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    EscolheArquivoSalvarXML = [&disco](const QString&) { return disco.Pasta() + "/xml.xml"; };
    const QString secundario = CriaBancoSecundario({7929});
    Nota(7928, QStringLiteral("not_lan_emi='L',not_status_xml=1,not_chave_nfe='%1'").arg(ChaveA));
    GuardaXml(7928, "NOT_XML", QStringLiteral("<nfeProc/>"));
    Nota(7929, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveB));
    for (const auto& [id, chave] : {std::pair{7928, ChaveA}, std::pair{7929, ChaveB}}) {
        SCOPED_TRACE(id);
        Roteiro().Limpa();
        Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1), "Escolha a opção:");
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + disco.Pasta() + u'/' +
                                 chave + QStringLiteral("-nfe.xml.\r\rA pasta não permite gravação."));
        NotaS::GerarXMLdeNFe1Click(id);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(Roteiro().Mensagens().join(u'|').contains(QStringLiteral("gerado")));
    }
    QFile::remove(secundario);
}

// Option 5 writes the data file under the name typed in the save dialog, not a name of its own.
TEST_F(XMLNota, ExportacaoSemValorFiscalNoNomeDigitado) {
    const QString ufAnterior = UFEmpresa;
    UFEmpresa = QStringLiteral("BA");
    ExecutaTeste(
        "update or insert into ta_cidade(codigo,uf,nome)values(2927408,'BA','SALVADOR') matching(codigo)");
    const bool semConfig = Numero("select count(*) from config") == 0;
    if (semConfig) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('93125000000191','BA')");
    const QString municipio = Texto("select pro_municipio from config");
    ExecutaTeste("update config set pro_municipio='Salvador'");
    NotaComItens(7926, "not_uf='BA'");
    ExecutaTeste(
        "update or insert into notas_dest(not_id,dest_xnome,dest_cnpj_cpf,dest_cmun,dest_xmun,dest_uf)"
        "values(7926,'Cliente','11222333000181',2927408,'SALVADOR','BA') matching(not_id)");
    QString proposto;
    EscolheArquivoSalvarXML = [&](const QString& p) {
        proposto = p;
        return pasta_.filePath("meu_nome.xml");
    };
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(5), "Escolha a opção:");
    Roteiro().EsperaMensagem("Arquivo gerado.");
    NotaS::GerarXMLdeNFe1Click(7926);
    UFEmpresa = ufAnterior;
    if (semConfig)
        ExecutaTeste("delete from config");
    else
        ExecutaTeste(QStringLiteral("update config set pro_municipio='%1'").arg(municipio));
    EXPECT_EQ(proposto, "XML_ID_7926.xml");
    EXPECT_TRUE(LeArquivo("meu_nome.xml").startsWith("<?xml"))
        << LeArquivo("meu_nome.xml").left(200).toStdString();
    EXPECT_FALSE(QFile::exists(pasta_.filePath("XML_ID_7926.xml")));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(XMLNota, ExportacaoBuscaNoBancoSecundario) {
    const QString secundario = CriaBancoSecundario({7919});
    Nota(7919, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveB));
    Nota(7920, QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveA));

    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1));
    Roteiro().EsperaMensagem("Arquivo gerado. Banco secundário.");
    NotaS::GerarXMLdeNFe1Click(7919);
    EXPECT_EQ(LeArquivo(ChaveB + "-nfe.xml"), "<nfeProc>de la</nfeProc>");

    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1));
    Roteiro().EsperaMensagem("O XML dessa nota não está armazenado.");
    NotaS::GerarXMLdeNFe1Click(7920);
    EXPECT_FALSE(Roteiro().Pendentes());
    QFile::remove(secundario);
}

TEST_F(XMLNota, NumeroDaNotaLancadaDentroDaFaixa) {
    const std::pair<double, bool> casos[] = {{0, false}, {1000000000, false}, {999999999, true}};
    for (const auto& [numero, aceito] : casos) {
        Nota(7921, "not_lan_emi='L',not_num=10");
        Roteiro().RespondeSN(true, "Tem certeza que deseja alterar o número da nota selecionada?");
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(numero), "Digite o Número da Nota:");
        if (!aceito) Roteiro().EsperaMensagem("Número de Nota Fiscal Inválido.");
        EXPECT_EQ(NotaS::AlterarNmerodeNota1Click(7921), aceito);
        EXPECT_EQ(Numero("select not_num from notas where not_id=7921"), aceito ? numero : 10);
        EXPECT_FALSE(Roteiro().Pendentes());
        ExecutaTeste("delete from notas where not_id=7921");
    }
    Nota(7922, "not_num=10");
    Roteiro().EsperaMensagem("O número só pode ser alterado em notas lançadas.");
    EXPECT_FALSE(NotaS::AlterarNmerodeNota1Click(7922));
}

// A received note with an access key is the key's document: its number may only become the key's nNF
// (the 26th to 34th digits, MOC 7.0, 2.2.6), else C100's NUM_DOC would contradict its CHV_NFE.
TEST_F(XMLNota, NumeroDaNotaLancadaComChaveEODaChave) {
    // BA, March 2024, issuer 11.222.333/0001-81, model 55, series 1, number 123
    const QString chave = QStringLiteral("29240311222333000181550010000001231000012345");
    const struct {
        const char* caso;
        const char* chave; // null: none
        double digitado;
        bool aceito;
    } casos[] = {
        {"o número da chave", "s", 123, true},
        {"outro número", "s", 124, false},
        {"sem chave, qualquer número", nullptr, 124, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Nota(7931, c.chave ? QStringLiteral("not_lan_emi='L',not_num=10,not_chave_nfe='%1'").arg(chave)
                           : QStringLiteral("not_lan_emi='L',not_num=10"));
        Roteiro().RespondeSN(true, "Tem certeza que deseja alterar o número da nota selecionada?");
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.digitado), "Digite o Número da Nota:");
        if (!c.aceito)
            Roteiro().EsperaMensagem(QStringLiteral("Esta nota tem a chave de acesso ") + chave +
                                     QStringLiteral(":\r\rNúmero diverge da chave de acesso.\r\rO número "
                                                    "digitado não é o da chave. O número não foi alterado."));
        EXPECT_EQ(NotaS::AlterarNmerodeNota1Click(7931), c.aceito);
        EXPECT_EQ(Numero("select not_num from notas where not_id=7931"), c.aceito ? c.digitado : 10);
        EXPECT_FALSE(Roteiro().Pendentes());
        ExecutaTeste("delete from notas where not_id=7931");
    }
}

// A quote confirmed by another workstation while the number is asked keeps its number when the user may
// only renumber quotes; the user is told.
TEST_F(XMLNota, NumeroDeLancadaConfirmadaEmOutraEstacaoFica) {
    Nota(7929, "not_lan_emi='L',not_num=10");
    const auto direitos = Direitos;
    Direitos[0] = u'N';
    Roteiro().RespondeSN(true, "Tem certeza que deseja alterar o número da nota selecionada?");
    Roteiro().Durante([] { ExecutaTeste("update notas set not_situacao='N' where not_id=7929"); });
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(555), "Digite o Número da Nota:");
    Roteiro().EsperaMensagem("A nota foi alterada, confirmada ou apagada em outra estação. O número não foi "
                             "alterado.");
    EXPECT_FALSE(NotaS::AlterarNmerodeNota1Click(7929));
    Direitos = direitos;
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Numero("select not_num from notas where not_id=7929"), 10);
}

// A number another workstation corrected while this one asked for it stands: the change claims the
// number it showed, not only the note's state (which a correction leaves as it was).
TEST_F(XMLNota, NumeroCorrigidoEmOutraEstacaoNaoESobrescrito) {
    Nota(7930, "not_lan_emi='L',not_num=10");
    Roteiro().RespondeSN(true, "Tem certeza que deseja alterar o número da nota selecionada?");
    Roteiro().Durante([] { ExecutaTeste("update notas set not_num=11 where not_id=7930"); });
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(555), "Digite o Número da Nota:");
    Roteiro().EsperaMensagem("A nota foi alterada, confirmada ou apagada em outra estação. O número não foi "
                             "alterado.");
    EXPECT_FALSE(NotaS::AlterarNmerodeNota1Click(7930));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Numero("select not_num from notas where not_id=7930"), 11);
}

} // namespace

namespace {

TEST_F(XMLNota, ExportacaoDoPeriodoEscreveTodasAsAutorizadas) {
    const QString secundario = CriaBancoSecundario({7924});
    Nota(7923, "not_situacao='N',not_status_xml=3,not_num=501");
    GuardaXml(7923, "NOT_XML", "<nfeProc>501</nfeProc>");
    // Its XML already moved to the secondary database: written from there.
    Nota(7924, "not_situacao='N',not_status_xml=3,not_num=502");
    Nota(7925, "not_situacao='N',not_status_xml=2,not_num=503,not_xml='<nfeProc>503</nfeProc>'");
    // Its XML is nowhere: no empty file, named in the closing message.
    Nota(7928, "not_situacao='N',not_status_xml=3,not_num=504");
    int dv = 0;
    const QString chave1 = TModNotaClass::Chave_Acesso_NFE(7923, dv, false);
    const QString chave2 = TModNotaClass::Chave_Acesso_NFE(7924, dv, false);
    const QString chave3 = TModNotaClass::Chave_Acesso_NFE(7925, dv, false);
    const QString chave4 = TModNotaClass::Chave_Acesso_NFE(7928, dv, false);
    ASSERT_NE(chave1, chave2);

    RespostaDialogo periodo;
    periodo.confirmado = true;
    periodo.data1 = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
    periodo.data2 = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(2), "Escolha a opção:");
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "Defina o período:");
    Roteiro().EsperaMensagem(QStringLiteral("O XML destas notas não está armazenado, nenhum arquivo foi "
                                            "gerado para elas:\r\r") +
                             chave4);
    NotaS::GerarXMLdeNFe1Click(0);
    EXPECT_EQ(LeArquivo(chave1 + "-nfe.xml"), "<nfeProc>501</nfeProc>");
    EXPECT_EQ(LeArquivo(chave2 + "-nfe.xml"), "<nfeProc>de la</nfeProc>");
    EXPECT_EQ(LeArquivo(chave3 + "-nfe.xml"), "<sem arquivo>") << "only authorised notes";
    EXPECT_EQ(LeArquivo(chave4 + "-nfe.xml"), "<sem arquivo>");
    EXPECT_FALSE(Roteiro().Pendentes());
    QFile::remove(secundario);
}

TEST_F(XMLNota, ChaveDeAcessoDoOrcamentoRecusadaEDaLancadaGuardada) {
    Nota(7926);
    Roteiro().EsperaMensagem("Este registro é um Orçamento e sua Chave de Acesso não pode ser gerada.");
    NotaS::VisualizarChavedeAcesso1Click(7926);
    Nota(7927, QStringLiteral("not_situacao='N',not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveB));
    Roteiro().EsperaMensagem(ChaveB);
    NotaS::VisualizarChavedeAcesso1Click(7927);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A full disk: the note's XML is not said to be written, and the older file of its name stays whole
// (neither empty nor cut), with no temporary left beside it.
TEST(XmlDiscoCheio, XmlQueNaoCabeDeixaOAnterior) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nota-nfe.xml"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    const QString xml = QStringLiteral("<nfeProc>") + QString(4000, u'a') + QStringLiteral("</nfeProc>");
    EXPECT_EQ(GravaComDiscoCheio([&] { return GravaArquivoXML(arquivo, xml) ? 1 : 0; }), 0);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"nota-nfe.xml"});
}

} // namespace
