#pragma once
// The received-XML import tests' documents and screen: an NF-e of layout 4.00 the official schema accepts,
// built from its fields, and the note screen whose item editor the import opens.
#include "notes/importa_xml_recebido.h"
#include "tests/support/caminhos_teste.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/formularios.h"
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
#include "taxrules/piscofins_itens.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/fifo_na_pasta.h"

#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"
#include <QElapsedTimer>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace importa_xml_teste {

const QString Empresa = QStringLiteral("11444777000161");
const QString Filial = QStringLiteral("11444777000242");
const QString Fornecedor = QStringLiteral("11222333000181");
const QString FornecedorNovo = QStringLiteral("ZB4K7Q2W000103"); // a CNPJ issued since July 2026
const QString IeSP = QStringLiteral("110042490114");
const QString Cpf = QStringLiteral("52998224725");
const QString Chave = QStringLiteral("35240511222333000181550010000123451123456786"); // the default's

struct ItemXml {
    QString cProd, xProd, cfop = "6102", q = "1.0000", v = "10.0000", vProd = "10.00";
    QString pIPI = {}, vIPI = {};                  // an IPI group when given
    QString vBCIPI = {};                           // its base, when it is not the goods' value
    QString vOutro = {};                           // the item's other charges, when it has some
    QString qUnid = {}, vUnid = {};                // an IPI stated by unit (with vIPI, no rate)
    QString vBCST = {}, vICMSST = {}, vFCPST = {}; // ST retained on the item (ICMS10), when given
};

// An NF-e of layout 4.00 that the official schema accepts; authorised (nfeProc) unless `protocolo` is off.
struct XmlNFe {
    QString emitTag = "CNPJ", emitente = Fornecedor, emitNome = "FORNECEDOR SP LTDA", emitUF = "SP",
            emitIE = IeSP;
    QString destTag = "CNPJ", dest = Empresa, destNome = "EMPRESA TESTE", destUF = "BA";
    QString tpNF = "1", nNF = "12345", vProd = "26.00", vIPI = "0.00";
    QString vFrete = "0.00", modFrete = "9";
    QString transporte; // what follows modFrete inside transp: transporta, vol
    QString vSeg = "0.00", vDesc = "0.00", vOutro = "0.00";
    QString vBCST = "0.00", vST = "0.00", vFCPST = "0.00";
    QString vNF; // when empty, what the values make up (a document the authority accepted adds up)
    QString dhRecbto = "2024-05-18T10:05:00-03:00";
    QString tpAmb = "2";                                         // ide and the protocol
    QString cStat = "100", xMotivo = "Autorizado o uso da NF-e"; // the protocol's answer
    bool protocolo = true;
    bool ibsCbs = false;    // the IBS/CBS groups of the package in force, as suppliers send them now
    QString chave;          // the document's key when it is not the one its fields make
    QString chaveProtocolo; // the protocol's key when it is not the document's
    QList<ItemXml> itens = {{"TNX1", "CABO &amp; CONECTOR", "6102", "2.0000", "10.5000", "21.00"},
                            {"TNX2", "TECLADO", "6102", "1.0000", "5.0000", "5.00"}};

    // State 35, May 2024, model 55, series 1, emission type 1, code 12345678, with its check digit.
    QString ChaveNFe() const {
        if (!chave.isEmpty()) return chave;
        const QString k = QStringLiteral("352405") + emitente.rightJustified(14, u'0') +
                          QStringLiteral("55001") + nNF.rightJustified(9, u'0') + QStringLiteral("112345678");
        return k + QString::number(DigitoChaveAcesso(k));
    }
    // Products - discount + ST + FCP-ST + freight + insurance + IPI, as vNF is made up.
    QString Soma() const {
        Moeda total;
        for (const QString& parcela :
             {vProd, vST, vFCPST, vFrete, vSeg, vOutro, vIPI, QString(u'-' + vDesc)}) {
            Moeda v;
            if (Moeda::DeTexto(parcela, v)) total += v;
        }
        return total.Texto(2);
    }
    QString Texto() const {
        const QString Chave = ChaveNFe();
        QString dets;
        for (int i = 0; i < itens.size(); ++i) {
            const ItemXml& it = itens.at(i);
            QString det =
                QStringLiteral(
                    "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM "
                    "GTIN</cEAN><xProd>%3</xProd><NCM>84713012"
                    "</NCM><CFOP>%4</CFOP><uCom>UN</uCom><qCom>%5</qCom><vUnCom>%6</vUnCom><vProd>%7</vProd>"
                    "<cEANTrib>SEM "
                    "GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>%5</qTrib><vUnTrib>%6</vUnTrib><indTot>1"
                    "</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</"
                    "modBC><vBC>%7</vBC>"
                    "<pICMS>18.00</pICMS><vICMS>1.80</vICMS></ICMS00></ICMS>%8<PIS><PISAliq><CST>01</"
                    "CST><vBC>%7</vBC>"
                    "<pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</"
                    "CST><vBC>%7"
                    "</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS></imposto></"
                    "det>")
                    .arg(i + 1)
                    .arg(it.cProd, it.xProd, it.cfop, it.q, it.v, it.vProd,
                         !it.qUnid.isEmpty()
                             ? QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><qUnid>%1</qUnid>"
                                              "<vUnid>%2</vUnid><vIPI>%3</vIPI></IPITrib></IPI>")
                                   .arg(it.qUnid, it.vUnid, it.vIPI)
                         : it.pIPI.isEmpty()
                             ? QString()
                             : QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>%1</vBC>"
                                              "<pIPI>%2</pIPI><vIPI>%3</vIPI></IPITrib></IPI>")
                                   .arg(it.vBCIPI.isEmpty() ? it.vProd : it.vBCIPI, it.pIPI, it.vIPI));
            if (!it.vICMSST.isEmpty()) {
                det.replace(QStringLiteral("ICMS00>"), QStringLiteral("ICMS10>"));
                det.replace(QStringLiteral("<CST>00</CST>"), QStringLiteral("<CST>10</CST>"));
                det.replace(QStringLiteral("</vICMS></ICMS10>"),
                            QStringLiteral("</vICMS><modBCST>4</modBCST><vBCST>%1</vBCST><pICMSST>18.00"
                                           "</pICMSST><vICMSST>%2</vICMSST><vBCFCPST>%1</vBCFCPST><pFCPST>"
                                           "2.00</pFCPST><vFCPST>%3</vFCPST></ICMS10>")
                                .arg(it.vBCST, it.vICMSST, it.vFCPST));
            }
            dets += det;
            if (!it.vOutro.isEmpty())
                dets.replace(QStringLiteral("</vUnTrib><indTot>"),
                             QStringLiteral("</vUnTrib><vOutro>%1</vOutro><indTot>").arg(it.vOutro));
        }
        QString nfe =
            QStringLiteral(
                "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" "
                "versao=\"4.00\"><ide><cUF>35"
                "</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>%2</"
                "nNF><dhEmi>"
                "2024-05-18T10:00:00-03:00</dhEmi><tpNF>%3</tpNF><idDest>2</idDest><cMunFG>3550308</"
                "cMunFG><tpImp>1"
                "</tpImp><tpEmis>1</tpEmis><cDV>6</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</"
                "indFinal>"
                "<indPres>9</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide><emit><EMITTAG>%4</"
                "EMITTAG><xNome>%5"
                "</xNome><enderEmit><xLgr>RUA "
                "A</xLgr><nro>10</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                "<xMun>SAO "
                "PAULO</xMun><UF>%6</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>"
                "1133334444</fone></enderEmit><IE>%7</IE><CRT>3</CRT></emit><dest><%8>%9</%8>")
                .arg(Chave, nNF, tpNF, emitente, emitNome, emitUF, emitIE, destTag, dest) +
            QStringLiteral(
                "<xNome>%1</xNome><enderDest><xLgr>RUA B</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>"
                "2927408</cMun><xMun>SALVADOR</xMun><UF>%2</UF><CEP>40000000</CEP><cPais>1058</cPais><xPais>"
                "BRASIL</xPais></enderDest><indIEDest>9</indIEDest></dest>")
                .arg(destNome, destUF) +
            dets +
            QStringLiteral(
                "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</"
                "vFCP>"
                "<vBCST>%9</vBCST><vST>%10</vST><vFCPST>%11</vFCPST><vFCPSTRet>0.00</"
                "vFCPSTRet><vProd>%1</vProd>"
                "<vFrete>%4</vFrete><vSeg>%6</vSeg><vDesc>%7</vDesc><vII>0.00</vII><vIPI>%2</"
                "vIPI><vIPIDevol>"
                "0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%8</vNF></"
                "ICMSTot>"
                "</total><transp><modFrete>%5</modFrete></transp><pag><detPag><tPag>90</tPag><vPag>0.00</"
                "vPag></detPag>"
                "</pag></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference "
                "URI=\"#NFe%3\">"
                "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                "<Transform "
                "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
                "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/"
                "><DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA="
                "</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</"
                "SignatureValue><KeyInfo><X509Data>"
                "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature></NFe>")
                .arg(vProd, vIPI, Chave, vFrete, modFrete, vSeg, vDesc, vNF.isEmpty() ? Soma() : vNF)
                .arg(vBCST, vST, vFCPST);
        nfe.replace(QStringLiteral("EMITTAG>"), emitTag + u'>');
        nfe.replace(QStringLiteral("<tpAmb>2</tpAmb><finNFe>"),
                    QStringLiteral("<tpAmb>%1</tpAmb><finNFe>").arg(tpAmb));
        nfe.replace(QStringLiteral("</modFrete></transp>"),
                    QStringLiteral("</modFrete>") + transporte + QStringLiteral("</transp>"));
        nfe.replace(QStringLiteral("<vOutro>0.00</vOutro><vNF>"),
                    QStringLiteral("<vOutro>%1</vOutro><vNF>").arg(vOutro));
        if (ibsCbs) {
            nfe.replace(
                QStringLiteral("</COFINS>"),
                QStringLiteral("</COFINS><IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS>"
                               "<vBC>10.00</vBC><gIBSUF><pIBSUF>0.1000</pIBSUF><vIBSUF>0.01</vIBSUF>"
                               "</gIBSUF><gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun>"
                               "</gIBSMun><vIBS>0.01</vIBS><gCBS><pCBS>0.9000</pCBS><vCBS>0.09</vCBS>"
                               "</gCBS></gIBSCBS></IBSCBS>"));
            nfe.replace(
                QStringLiteral("</ICMSTot>"),
                QStringLiteral("</ICMSTot><IBSCBSTot><vBCIBSCBS>26.00</vBCIBSCBS><gIBS><gIBSUF><vDif>"
                               "0.00</vDif><vDevTrib>0.00</vDevTrib><vIBSUF>0.02</vIBSUF></gIBSUF>"
                               "<gIBSMun><vDif>0.00</vDif><vDevTrib>0.00</vDevTrib><vIBSMun>0.00"
                               "</vIBSMun></gIBSMun><vIBS>0.02</vIBS><vCredPres>0.00</vCredPres>"
                               "<vCredPresCondSus>0.00</vCredPresCondSus></gIBS><gCBS><vDif>0.00</vDif>"
                               "<vDevTrib>0.00</vDevTrib><vCBS>0.18</vCBS><vCredPres>0.00</vCredPres>"
                               "<vCredPresCondSus>0.00</vCredPresCondSus></gCBS></IBSCBSTot>"));
        }
        if (!protocolo) return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + nfe;
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
               nfe +
               QStringLiteral(
                   "<protNFe versao=\"4.00\"><infProt><tpAmb>%3</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                   "<chNFe>%1</chNFe><dhRecbto>%2</dhRecbto><nProt>135240000000001"
                   "</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>%4</cStat><xMotivo>"
                   "%5</xMotivo></infProt></protNFe></nfeProc>")
                   .arg(chaveProtocolo.isEmpty() ? Chave : chaveProtocolo, dhRecbto, tpAmb, cStat, xMotivo);
    }
};

class ImportaXML : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
        geradorNotas_ = Gerador("gen_notas_not_id");
        ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj in ('%1','%2','%3','%4')")
                         .arg(Fornecedor, Cpf, Filial, FornecedorNovo));
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11444777000161','BA')");
        ExecutaTeste("update config set serie_nf='1',serie_nfc='3'");
        cnpj_ = CNPJEmpresa;
        uf_ = UFEmpresa;
        financeiro_ = UsaFinanceiro;
        CNPJEmpresa = Empresa;
        UFEmpresa = QStringLiteral("BA");
        UsaFinanceiro = u'N';
        for (const char* p : {"TNX1", "TNX2", "TNA1"})
            ExecutaTeste(
                QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                               "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                               "mat_mva_fora,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),'%1','%1','0',"
                               "'00','00','41',1,1,1,0,0,'S')")
                    .arg(QLatin1String(p)));
        RegistraFormulario("TfrmNotaS_Itens", [] { return std::make_unique<TfrmNotaS_Itens>(); });
        RegistraFormulario("TfrmNotas_DefCodigos", [] { return std::make_unique<TfrmNotas_DefCodigos>(); });
        InstalaInterceptadorFormularios([this](QDialog& d, const QString& nome) {
            // The code dialog of a foreign issuer: the codes of `codigosDialogo_` typed and confirmed.
            if (auto* c = qobject_cast<TfrmNotas_DefCodigos*>(&d)) {
                ++dialogosCodigos_;
                if (codigosDialogo_.isEmpty()) return int(QDialog::Rejected);
                c->FormActivate();
                for (int i = 0; i < codigosDialogo_.size(); ++i)
                    c->edtC[i]->setText(codigosDialogo_.at(i));
                c->accept();
                return int(QDialog::Accepted);
            }
            auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
            if (!e) {
                ADD_FAILURE() << "unexpected form " << nome.toStdString();
                return 0;
            }
            editor_ = e->Get_NotId();
            pedido_ = e->str_pedido;
            if (noEditor_) noEditor_(*e);
            if (carregaItens_) ExecutaProtegido([e] { e->CarregaItensPedido(); });
            if (aposCarregar_) aposCarregar_(*e);
            return 0;
        });
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        for (const char* tabela : {"itemns", "parcelanota", "lmsg_notas", "notas_dest", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id>%2")
                             .arg(QLatin1String(tabela))
                             .arg(geradorNotas_));
        ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj in ('%1','%2','%3','%4')")
                         .arg(Fornecedor, Cpf, Filial, FornecedorNovo));
        if (criouConfig_) ExecutaTeste("delete from config");
        CNPJEmpresa = cnpj_;
        UFEmpresa = uf_;
        UsaFinanceiro = financeiro_;
        ConfiguraInstalacao(QStringLiteral("Interruptores/RegraCodigosFornecedor"), {});
        ConfiguraInstalacao(QStringLiteral("Interruptores/RegraIpiComoDespesa"), {});
        EXPECT_FALSE(Roteiro().Pendentes());
        TelaNotas::TearDown();
    }

    static int Gerador(const char* nome) {
        return ValorTeste(QStringLiteral("select gen_id(%1,0) from rdb$database").arg(QLatin1String(nome)))
            .toInt();
    }
    QString Arquivo(const QString& nome, const QString& texto) {
        const QString caminho = pasta_.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return caminho;
    }
    int Importa(const XmlNFe& x, const QString& nome = "nota.xml", bool cria = false) {
        if (cria) Roteiro().EsperaMensagem("XML Armazenado.");
        TfrmNotaS f;
        return f.ImportaXMLNFe(0, Arquivo(nome, x.Texto()), 0, false, {});
    }
    static void Codigos(const QStringList& codigos) {
        for (const QString& c : codigos)
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c, "Informe o código próprio do ítem:");
    }
    int Notas() const {
        return ValorTeste(QStringLiteral("select count(*) from notas where not_id>%1").arg(geradorNotas_))
            .toInt();
    }
    // Persons registered from the XMLs of the tests.
    static int Pessoas() {
        return ValorTeste(QStringLiteral("select count(*) from cliente where p_cpf_cnpj in ('%1','%2')")
                              .arg(Fornecedor, Cpf))
            .toInt();
    }
    // The default note with its two items under these CFOPs, number `numero`: refused with `mensagem`, and
    // neither a quote nor its person written.
    void ImportacaoRecusada(const char* cfop1, const char* cfop2, int numero, const QString& mensagem) {
        SCOPED_TRACE(std::string(cfop1) + " / " + cfop2);
        XmlNFe x;
        x.nNF = QString::number(numero);
        x.itens[0].cfop = QLatin1String(cfop1);
        x.itens[1].cfop = QLatin1String(cfop2);
        const int notas = Notas();
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(mensagem);
        TfrmNotaS f;
        EXPECT_EQ(f.ImportaXMLNFe(0, Arquivo("nota.xml", x.Texto()), 0, false, {}), -1);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Notas(), notas);
        EXPECT_EQ(Pessoas(), 0);
    }
    static QString Coluna(int id, const char* coluna) {
        return TextoChar(
            QStringLiteral("select %1 from notas where not_id=%2").arg(QLatin1String(coluna)).arg(id));
    }

    // The note confirmed as the user does it, on place 1: nothing refused, nothing asked, a note. The stock
    // it moved is taken back.
    void Confirma(int id) {
        ExecutaTeste("update or insert into estoques(est_id,est_nome)values(1,'ESTOQUE 1')matching(est_id)");
        struct Limpa {
            ~Limpa() {
                for (const char* tabela : {"fluxo_novo", "materiais_saldo"})
                    ExecutaTeste(
                        QStringLiteral("delete from %1 where mat_pk in (select mat_pk from materiais "
                                       "where mat_id starting with 'TNX')")
                            .arg(QLatin1String(tabela)));
            }
        } limpa;
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(id, "not_situacao"), "N");
    }

    QTemporaryDir pasta_;
    int editor_ = 0;
    QStringList pedido_;
    bool carregaItens_ = false;
    std::function<void(TfrmNotaS_Itens&)> noEditor_;     // runs as the editor opens
    std::function<void(TfrmNotaS_Itens&)> aposCarregar_; // runs on the editor once the items are in
    QStringList codigosDialogo_;
    int dialogosCodigos_ = 0;

private:
    int geradorNotas_ = 0;
    bool criouConfig_ = false;
    QString cnpj_, uf_;
    QChar financeiro_;
};

} // namespace importa_xml_teste
