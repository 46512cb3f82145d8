#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/criabanco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/xml_secundario.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/xml_periodo.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"
#include "tests/taxbooks/exportacao_apoio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Month folders of 2034, made beside a file picked in a temporary folder.
class ExportacaoXmlMes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    bool Gera(int mes) {
        TfrmAF form;
        PreparaFormAF(form, QStringLiteral("8"), mes, 2034);
        return ExportaXmlPeriodo(form);
    }
    QString Mes(int mes) const { return PastaXmlMes(pasta_.path(), 2034, mes); }
    static QStringList Arquivos(const QString& pasta) {
        return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QString Chave(int id) {
        int dv = 0;
        return TModNotaClass::Chave_Acesso_NFE(id, dv, false);
    }

    QTemporaryDir pasta_;
    DialogoSalvarTeste dialogo_{pasta_.filePath(QStringLiteral("arquivos.xml"))};
};

// An NF-e as the company keeps it: the authorised one (nfeProc with its protocol) or, for a received note
// or one never authorised, the bare document.
QString XmlNFe(const QString& chave, const QString& cStat = QStringLiteral("100")) {
    const QString nfe =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                       "Id=\"NFe%1\"><emit><xNome>AÇÚCAR JOSÉ</xNome></emit></infNFe></NFe>")
            .arg(chave);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
           (cStat.isEmpty()
                ? nfe
                : QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
                      nfe +
                      QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>%2</cStat>"
                                     "</infProt></protNFe></nfeProc>")
                          .arg(chave, cStat));
}

void GuardaXml(int not_id, const QString& xml) {
    Bdfb->SalvaTexto(QStringLiteral("notas"), QStringLiteral("not_id"), QStringLiteral("not_xml"),
                     QString::number(not_id), xml);
}

// Only the documents the notes keep are handed over, each under the key it states; a note without one is
// left out and named with its cause, never given an empty or rebuilt file.
TEST_F(ExportacaoXmlMes, EmitidasETerceirosPorChaveUmaVezSo) {
    const QDate dia(2034, 3, 10);
    InsereNotaEfd({.id = 28301, .data = dia, .numero = 301});
    const QString xml = XmlNFe(Chave(28301));
    GuardaXml(28301, xml);
    InsereNotaEfd({.id = 28302, .data = dia, .numero = 302}); // issued, nothing stored
    // The stored key is the one the supplier's document states (an imported key is checked, check digit
    // included): compared as stored, a made-up check digit would have the note's own XML taken for another's.
    const QString chaveTerceiro = QStringLiteral("35340399888777000166550010000000771000000018");
    InsereNotaEfd({.id = 28303,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("T"),
                   .numero = 77,
                   .extra = QStringLiteral("not_xml_importado='S',not_chave_nfe='") + chaveTerceiro + u'\''});
    // the supplier's document as it came, without the protocol
    GuardaXml(28303, XmlNFe(Chave(28303), {}));
    // A cancelled note and a service note give no file.
    InsereNotaEfd(
        {.id = 28304, .data = dia, .numero = 304, .extra = QStringLiteral("not_dh_c='2034-03-11'")});
    InsereNotaEfd({.id = 28305, .data = dia, .numero = 305, .extra = QStringLiteral("not_ct=240")});
    // Left out: an issued note never authorised or denied, a text that is no NF-e, another note's XML.
    InsereNotaEfd({.id = 28306, .data = dia, .numero = 306});
    GuardaXml(28306, XmlNFe(Chave(28306), {}));
    InsereNotaEfd({.id = 28307, .data = dia, .numero = 307});
    GuardaXml(28307, XmlNFe(Chave(28307), QStringLiteral("302")));
    InsereNotaEfd(
        {.id = 28308, .data = dia, .es = QStringLiteral("E"), .lanEmi = QStringLiteral("T"), .numero = 308});
    GuardaXml(28308, QStringLiteral("<nfeProc/>"));
    InsereNotaEfd({.id = 28309, .data = dia, .numero = 309});
    GuardaXml(28309, XmlNFe(Chave(28301)));

    Roteiro().EsperaMensagem(
        QStringLiteral("Pasta \"") + Mes(3) +
        QStringLiteral("\" gerada.\r\rNotas deixadas de fora, sem documento a entregar:\r"
                       "Emitida nº 302 (ID 28302): o XML da nota não está guardado.\r"
                       "Emitida nº 306 (ID 28306): o XML guardado não traz a autorização de uso.\r"
                       "Emitida nº 307 (ID 28307): o XML guardado não traz a autorização de uso.\r"
                       "Recebida nº 308 (ID 28308): o XML guardado não é uma NF-e.\r"
                       "Emitida nº 309 (ID 28309): o XML guardado é de outra chave de acesso (") +
        Chave(28301) + QStringLiteral(")."));
    ASSERT_TRUE(Gera(3));
    EXPECT_EQ(Roteiro().Mostrados().back().texto.count(u'\r'), 7);
    EXPECT_EQ(dialogo_.proposto, QStringLiteral("arquivos.xml"));
    EXPECT_EQ(dialogo_.filtro, QStringLiteral("Arquivos XML|*.xml"));
    EXPECT_EQ(Arquivos(Mes(3)), QStringList({"Emitidas", "Terceiros"}));
    EXPECT_EQ(Arquivos(Mes(3) + QStringLiteral("/Emitidas")), QStringList({Chave(28301) + "-nfe.xml"}));
    // An imported note keeps its own key.
    EXPECT_EQ(Chave(28303), chaveTerceiro);
    EXPECT_EQ(Arquivos(Mes(3) + QStringLiteral("/Terceiros")), QStringList({Chave(28303) + "-nfe.xml"}));
    // The stored text, in the UTF-8 its declaration names.
    EXPECT_EQ(BytesArquivo(Mes(3) + QStringLiteral("/Emitidas/") + Chave(28301) + QStringLiteral("-nfe.xml")),
              xml.toUtf8() + "\r\n");
    EXPECT_FALSE(QFile::exists(pasta_.filePath(QStringLiteral("arquivos.xml"))));

    // A second run changes nothing.
    const QString terceiro = Mes(3) + QStringLiteral("/Terceiros/") + Chave(28303) + "-nfe.xml";
    const QByteArray antes = BytesArquivo(terceiro);
    EXPECT_EQ(antes, XmlNFe(Chave(28303), {}).toUtf8() + "\r\n");
    Roteiro().EsperaMensagem(QStringLiteral("A pasta \"") + Mes(3) +
                             QStringLiteral("\" já existe. Arquivos não gerados."));
    EXPECT_FALSE(Gera(3));
    EXPECT_EQ(BytesArquivo(terceiro), antes);
}

// The month's CT-e are part of what the month hands over: one typed in keeps no XML, so it is named with
// its number and key, never left out in silence; another month's is not.
TEST_F(ExportacaoXmlMes, ConhecimentosDoMesNomeadosSemXmlGuardado) {
    const QString chave = QStringLiteral("35341299888777000166570010000004561000004560");
    InsereParticipante({.id = 28391, .nome = QStringLiteral("Transportadora do Mes")});
    ExecutaTeste(
        QStringLiteral("insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_chave,ctc_data,ctc_cfop,"
                       "ctc_vt) values(28391,28391,'1',456,'%1','2034-12-20 10:00:00','1352',80)")
            .arg(chave));
    ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt) "
                                "values(28392,28391,'2',457,'2035-01-02 10:00:00','1352',80)"));
    Roteiro().EsperaMensagem(
        QStringLiteral("Pasta \"") + Mes(12) +
        QStringLiteral(
            "\" gerada.\r\rConhecimentos de transporte (CT-e) do mês deixados de fora, sem documento a "
            "entregar (peça o XML ao emitente ou baixe-o pela chave de acesso):\rCT-e nº 456 série 1 "
            "chave ") +
        chave + QStringLiteral(": lançado pela digitação, sem XML guardado."));
    ASSERT_TRUE(Gera(12));
    EXPECT_EQ(Arquivos(Mes(12)), QStringList({QStringLiteral("Emitidas"), QStringLiteral("Terceiros")}));
}

// A received note keeps the key of its issuer's document: the XML is handed over under that key, also when
// the note was entered by hand and its XML stored later, so that a key made from this company's data
// (another issuer, another series) would say otherwise.
TEST_F(ExportacaoXmlMes, RecebidaComXmlGuardadoPelaChaveDoDocumento) {
    const QDate dia(2034, 11, 10);
    struct Caso {
        int id;
        QString lanEmi, importado, chave;
    } casos[] = {
        // an issuer's series 2 and a producer's CPF in the key, the note typed and its XML stored
        {28331, QStringLiteral("L"), QStringLiteral("N"),
         QStringLiteral("29341199888777000166550020000003311000000330")},
        {28332, QStringLiteral("L"), {}, QStringLiteral("29341100012345678909550010000003321000000332")},
        {28333, QStringLiteral("T"), QStringLiteral("N"),
         QStringLiteral("35341199888777000166550030000003331000000330")},
    };
    QStringList esperados;
    for (Caso& c : casos) {
        // the check digit the document's key has
        int dv = 0;
        c.chave = c.chave.left(43) + QString::number(DigitoChaveAcesso(c.chave.left(43)));
        InsereNotaEfd({.id = c.id,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = c.lanEmi,
                       .serie = 7,
                       .numero = double(c.id - 28000),
                       .extra = QStringLiteral("not_chave_nfe='") + c.chave + u'\'' +
                                (c.importado.isEmpty()
                                     ? QString()
                                     : QStringLiteral(",not_xml_importado='") + c.importado + u'\'')});
        GuardaXml(c.id, XmlNFe(c.chave));
        // a key made from this company's data would say otherwise; the note's key is the stored one
        DadosChaveNFe d;
        d.uf = UFEmpresa;
        d.cnpj = CNPJEmpresa;
        d.notId = c.id;
        LeDadosChaveNFe(TNQuery(QStringLiteral("select ") + ColunasChaveNFe +
                                QStringLiteral(" from NOTAS where NOT_ID=") + QString::number(c.id)),
                        d);
        d.chaveGuardada.clear();
        d.importado.clear();
        EXPECT_NE(MontaChaveAcesso(d, dv, false), c.chave) << "a chave montada diverge";
        EXPECT_EQ(TModNotaClass::Chave_Acesso_NFE(c.id, dv, false), c.chave);
        esperados << c.chave + QStringLiteral("-nfe.xml");
    }
    esperados.sort();
    Roteiro().EsperaMensagem(QStringLiteral("Pasta \"") + Mes(11) + QStringLiteral("\" gerada."));
    ASSERT_TRUE(Gera(11));
    EXPECT_EQ(Arquivos(Mes(11) + QStringLiteral("/Terceiros")), esperados);
    EXPECT_TRUE(Arquivos(Mes(11) + QStringLiteral("/Emitidas")).isEmpty());
}

// A note whose XML was moved to the secondary XML database is handed over from there, as the one kept in
// the note would be; only a note without XML in either is left out.
TEST_F(ExportacaoXmlMes, XmlMovidoParaOBancoSecundarioEntregue) {
    const QString secundario =
        QFileInfo(CaminhoBancoTeste()).absolutePath() + "/BANCO_XML_" + CNPJEmpresa + ".FDB";
    QFile::remove(secundario);
    QString erro;
    ASSERT_TRUE(CriaBancoFirebird(secundario, UsuarioBancoTeste, SenhaBancoTeste, erro))
        << erro.toStdString();
    const QDate dia(2034, 10, 10);
    InsereNotaEfd({.id = 28321, .data = dia, .numero = 321});
    InsereNotaEfd(
        {.id = 28322, .data = dia, .es = QStringLiteral("E"), .lanEmi = QStringLiteral("T"), .numero = 322});
    InsereNotaEfd({.id = 28323, .data = dia, .numero = 323}); // in neither
    const QString emitida = XmlNFe(Chave(28321)), recebida = XmlNFe(Chave(28322), {});
    {
        QSqlDatabase con = AbreConexaoFirebird(secundario, UsuarioBancoTeste, SenhaBancoTeste, erro);
        {
            TBdfb bdx(con, false);
            EstruturaBancoXMLSecundario(bdx);
            for (const auto& [id, xml] : {std::pair{28321, emitida}, std::pair{28322, recebida}}) {
                bdx.ExecSQL(QStringLiteral("insert into notas_xml(not_id) values(%1)").arg(id));
                bdx.SalvaTexto(QStringLiteral("notas_xml"), QStringLiteral("not_id"),
                               QStringLiteral("not_xml"), QString::number(id), xml);
            }
        }
        FechaConexaoFirebird(con);
    }
    BancoTeste();

    Roteiro().EsperaMensagem(
        QStringLiteral("Pasta \"") + Mes(10) +
        QStringLiteral("\" gerada.\r\rNotas deixadas de fora, sem documento a entregar:\r"
                       "Emitida nº 323 (ID 28323): o XML da nota não está guardado."));
    const bool gerou = Gera(10);
    QFile::remove(secundario);
    ASSERT_TRUE(gerou);
    EXPECT_EQ(
        BytesArquivo(Mes(10) + QStringLiteral("/Emitidas/") + Chave(28321) + QStringLiteral("-nfe.xml")),
        emitida.toUtf8() + "\r\n");
    EXPECT_EQ(
        BytesArquivo(Mes(10) + QStringLiteral("/Terceiros/") + Chave(28322) + QStringLiteral("-nfe.xml")),
        recebida.toUtf8() + "\r\n");
}

// A month without notes gives both folders empty; a received note typed without its XML gets no document
// made up with the company as its issuer: it is left out and named.
TEST_F(ExportacaoXmlMes, MesSemNotasDaAsPastasVaziasETerceiroDigitadoFicaDeFora) {
    Roteiro().EsperaMensagem(QStringLiteral("Pasta \"") + Mes(4) + QStringLiteral("\" gerada."));
    ASSERT_TRUE(Gera(4));
    EXPECT_EQ(Roteiro().Mostrados().back().texto,
              QStringLiteral("Pasta \"") + Mes(4) + QStringLiteral("\" gerada."));
    EXPECT_TRUE(Arquivos(Mes(4) + QStringLiteral("/Emitidas")).isEmpty());
    EXPECT_TRUE(Arquivos(Mes(4) + QStringLiteral("/Terceiros")).isEmpty());

    InsereParticipante({.id = 28311,
                        .nome = QStringLiteral("Fornecedor Xml"),
                        .documento = QStringLiteral("11222333000181"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereMaterialSped(28311, QStringLiteral("XM1"), QStringLiteral("Produto Xml"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    InsereNotaEfd({.id = 28311,
                   .data = QDate(2034, 5, 2),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("T"),
                   .pId = 28311,
                   .numero = 311,
                   .vtotal = 10,
                   .vp = 10});
    InsereDestino(28311, {.documento = QStringLiteral("11222333000181")});
    InsereItemEfd(28311, {.matId = QStringLiteral("XM1"), .cst = QStringLiteral("040"), .prven = 10});
    Roteiro().EsperaMensagem(QStringLiteral("gerada.\r\rNotas deixadas de fora, sem documento a entregar:\r"
                                            "Recebida nº 311 (ID 28311): o XML da nota não está guardado."));
    ASSERT_TRUE(Gera(5));
    EXPECT_TRUE(Arquivos(Mes(5) + QStringLiteral("/Terceiros")).isEmpty());
    EXPECT_TRUE(Arquivos(Mes(5) + QStringLiteral("/Emitidas")).isEmpty());
}

TEST_F(ExportacaoXmlMes, PastaQueNaoPodeSerCriadaNaoDeixaNadaNemAnuncia) {
    // The picked place lies under a regular file: no folder can be made there.
    QFile arquivo(pasta_.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    dialogo_.arquivo = pasta_.filePath(QStringLiteral("arquivo/arquivos.xml"));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível criar a pasta "));
    EXPECT_FALSE(Gera(6));
    EXPECT_EQ(Arquivos(pasta_.path()), QStringList({"arquivo"}));
}

// Links planted where the export works or ends (the month's working name, the month's own name) point at
// a folder of someone else: nothing of it is removed or written into, and the month is exported to a
// folder of its own or refused with the cause.
TEST_F(ExportacaoXmlMes, LinksPlantadosNaoSaoSeguidosNemEsvaziados) {
    QTemporaryDir alheia;
    const QString guardado = alheia.filePath(QStringLiteral("guardado.txt"));
    {
        QFile f(guardado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precioso");
    }
    ASSERT_TRUE(QFile::link(alheia.path(), Mes(7) + QStringLiteral(".parcial")));
    Roteiro().EsperaMensagem(QStringLiteral("Pasta \"") + Mes(7) + QStringLiteral("\" gerada."));
    EXPECT_TRUE(Gera(7));
    EXPECT_EQ(BytesArquivo(guardado), QByteArray("precioso"));
    EXPECT_EQ(Arquivos(alheia.path()), QStringList({"guardado.txt"}));
    EXPECT_FALSE(QFileInfo(Mes(7)).isSymLink());
    EXPECT_EQ(Arquivos(Mes(7)), QStringList({"Emitidas", "Terceiros"}));

    // A dangling link at the month's own name: not taken for a free name, nothing made through it.
    const QString destinoDoLink = alheia.filePath(QStringLiteral("criada_pelo_link"));
    ASSERT_TRUE(QFile::link(destinoDoLink, Mes(8)));
    Roteiro().EsperaMensagem(QStringLiteral("A pasta \"") + Mes(8) +
                             QStringLiteral("\" já existe. Arquivos não gerados."));
    EXPECT_FALSE(Gera(8));
    EXPECT_FALSE(QFileInfo::exists(destinoDoLink));
    // Nothing left behind by either run but the month made and the planted links.
    EXPECT_EQ(Arquivos(pasta_.path()), QStringList({"Xml_2034_07", "Xml_2034_07.parcial"}));
    EXPECT_TRUE(QFileInfo(Mes(8)).isSymLink());
}

// A folder that refuses the month's folder: the message gives the real cause.
TEST_F(ExportacaoXmlMes, PastaSomenteLeituraDizACausa) {
    DiscoPequeno disco;
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    dialogo_.arquivo = disco.Pasta() + QStringLiteral("/arquivos.xml");
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível criar a pasta ") +
                             PastaXmlMes(disco.Pasta(), 2034, 9) +
                             QStringLiteral(".\r\rA pasta não permite gravação."));
    EXPECT_FALSE(Gera(9));
    EXPECT_TRUE(disco.Arquivos().isEmpty());
}

} // namespace
