#include "tests/fiscaldocs/xml_nota_apoio.h"

#include "core/moeda.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "tests/support/banco_teste.h"

void NotaXMLTeste::SetUp() {
    BancoNFe::SetUp();
    // DI first: its additions name suppliers and its items products (the rest go with it)
    for (const char* t : {"DI", "NOTAS_DEST", "ITEMNS", "LOTEP", "MATERIAIS", "NOTAS_NFREF", "NOTAS_PAG",
                          "CREDEN_CARTAO", "ECF", "ECF_EQUIP", "TA_CIDADE", "CONFIG", "CONTADOR",
                          "NOTAS_NAT_OPER", "CLIENTE", "PARCELANOTA", "ITEMFP", "LMSG_NOTAS", "TA_CEST"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    DataVersao = QDate(2024, 3, 1);
    SimplesNacional = false;
    ModoDesenvolvedor = false;
    CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(365));
    GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
    for (const char* c :
         {"2927408,'BA','SALVADOR'", "2910800,'BA','FEIRA DE SANTANA'", "3550308,'SP','SAO PAULO'"})
        ExecutaTeste(QStringLiteral("insert into TA_CIDADE(CODIGO,UF,NOME)values(") + QString::fromUtf8(c) +
                     u')');
    for (const char* n : {"1,'VENDA DE MERCADORIA'", "2,'DEVOLUÇÃO DE COMPRA'", "3,'IMPORTAÇÃO'"})
        ExecutaTeste(QStringLiteral("insert into NOTAS_NAT_OPER(NAT_OP_ID,NAT_OP_TEXTO)values(") +
                     QString::fromUtf8(n) + u')');
    ExecutaTeste("insert into CONTADOR(NOME,CPF)values('CONTADOR TESTE','11144477735')");
    Empresa();
    datasParcelas.clear();
    valoresParcelas.clear();
    parcelasAnteriores_ = InstalaParcelasNotaXML([](int, QStringList& datas, QStringList& valores) {
        datas << datasParcelas;
        valores << valoresParcelas;
    });
}

void NotaXMLTeste::TearDown() {
    // other fixtures of this binary empty persons and products without knowing declarations
    ExecutaTeste("delete from DI");
    InstalaParcelasNotaXML(parcelasAnteriores_);
    BancoNFe::TearDown();
}

void NotaXMLTeste::Empresa(int ambiente) {
    ExecutaTeste("delete from CONFIG");
    ExecutaTeste(
        QStringLiteral("insert into CONFIG(PRO_CNPJ,PRO_UF,PRO_NOME,NOME_FANTASIA,PRO_LOGRADOURO,"
                       "PRO_NUMERO,PRO_COMPLEMENTO,PRO_BAIRRO,PRO_MUNICIPIO,PRO_CEP,PRO_TEL,PRO_IE,"
                       "AMB_NFE,REAL_PRESUMIDO)values('%2','BA','EMPRESA TESTE DE INFORMÁTICA & CIA "
                       "LTDA','ZORB TESTE','AVENIDA SETE DE SETEMBRO',"
                       "'120','SALA 2','CENTRO','Salvador','40060001','7133334444','123456789',%1,'R')")
            .arg(ambiente)
            .arg(CnpjTeste));
}

void NotaXMLTeste::Produto(const QString& mat_id, const QString& ncm, const QString& colunas,
                           const QString& valores) {
    static int pk = 0;
    ExecutaTeste(
        QStringLiteral("insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_NCM,MAT_UNID,MAT_ORIGEM,"
                       "MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,"
                       "MAT_MVA_FORA%1)values(%2,'%3','PRODUTO %3','%4','un','0','000','000','000',0,0,0,"
                       "0,0%5)")
            .arg(colunas.isEmpty() ? QString{} : u',' + colunas)
            .arg(++pk)
            .arg(mat_id, ncm, valores.isEmpty() ? QString{} : u',' + valores));
}

void NotaXMLTeste::Destinatario(int not_id, const QString& documento, const QString& ie,
                                const QString& municipio, const QString& colunas, const QString& valores) {
    ExecutaTeste(QStringLiteral("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,"
                                "DEST_XBAIRRO,DEST_XMUN,DEST_CEP,DEST_FONE,DEST_IE%1)values(%2,'%3',"
                                "'CLIENTE JOSÉ D''ÁVILA','RUA DA PAZ','10','PITUBA','%4','41830-00',"
                                "'(71) 9999-8888','%5'%6)")
                     .arg(colunas.isEmpty() ? QString{} : u',' + colunas)
                     .arg(not_id)
                     .arg(documento, municipio, ie, valores.isEmpty() ? QString{} : u',' + valores));
}

namespace {

// "a,'b,c',d" into its three values: commas inside quotes belong to the value.
QStringList SeparaValores(const QString& valores) {
    QStringList partes;
    QString atual;
    bool aspas = false;
    for (const QChar c : valores) {
        if (c == u'\'') aspas = !aspas;
        if (c == u',' && !aspas) {
            partes << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.trimmed().isEmpty()) partes << atual.trimmed();
    return partes;
}

} // namespace

void NotaXMLTeste::Item(int itn_id, int not_id, const QString& mat_id, double quant, double preco, int cfop,
                        const QString& cst, const QString& colunas, const QString& valores) {
    QStringList nomes{"ITN_ID",      "NOT_ID",  "MAT_ID",   "MAT_DESCRICAO", "ITN_QUANT",
                      "ITN_PRVEN",   "ITN_PM",  "ITN_CFOP", "CST_ID",        "ITN_BC_ICMS",
                      "ITN_ICMS_ST", "PIS_CST", "COF_CST"};
    QStringList dados{QString::number(itn_id),
                      QString::number(not_id),
                      u'\'' + mat_id + u'\'',
                      QStringLiteral("'PRODUTO %1 DESCRIÇÃO'").arg(mat_id),
                      QString::number(quant, 'g', 15),
                      QString::number(preco, 'g', 15),
                      QStringLiteral("'N'"),
                      QString::number(cfop),
                      u'\'' + cst + u'\'',
                      QStringLiteral("0"),
                      QStringLiteral("0"),
                      QStringLiteral("'08'"),
                      QStringLiteral("'08'")};
    const QStringList extras = colunas.isEmpty() ? QStringList{} : colunas.split(u',');
    const QStringList valoresExtras = SeparaValores(valores);
    ASSERT_EQ(extras.size(), valoresExtras.size()) << colunas.toStdString();
    for (qsizetype k = 0; k < extras.size(); ++k) {
        const qsizetype onde = nomes.indexOf(extras[k].trimmed());
        if (onde >= 0) {
            dados[onde] = valoresExtras[k];
        } else {
            nomes << extras[k].trimmed();
            dados << valoresExtras[k];
        }
    }
    ExecutaTeste(QStringLiteral("insert into ITEMNS(") + nomes.join(u',') + QStringLiteral(")values(") +
                 dados.join(u',') + u')');
}

QString NotaXMLTeste::Monta(int not_id, QString* chave) {
    QStringList linhas;
    int amb = 0;
    QString c;
    EXPECT_TRUE(TModNotaClass::MontaXML(not_id, linhas, amb, c));
    if (chave) *chave = c;
    return linhas.join(QString());
}

QString NotaXMLTeste::ErrosSchema(const QString& xml, bool nfce) {
    TUtilNFe nfe;
    QString mensagem, assinado = xml;
    const QString id =
        QStringLiteral("NFe") + TextoEntre(xml, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
    if (nfce) {
        int codigo = 0;
        assinado = nfe.AssinarNFCe(xml, QStringLiteral("empresa"), QStringLiteral("000001"),
                                   QStringLiteral("CSCTESTE0123456789"), QStringLiteral("2"),
                                   QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx"),
                                   QStringLiteral("http://hinternet.sefaz.ba.gov.br/nfce/consulta"),
                                   QStringLiteral("1"), codigo, mensagem);
        if (codigo != 5300) return QStringLiteral("não assinou: ") + mensagem;
    } else if (!nfe.AssinaXML(assinado, id, QStringLiteral("empresa"), mensagem)) {
        return QStringLiteral("não assinou: ") + mensagem;
    }
    QString erros;
    if (nfe.ValidaXML(assinado, PacoteSchemasNFe + QStringLiteral("nfe_v4.00.xsd"), erros)) return {};
    return erros.isEmpty() ? QStringLiteral("inválido") : erros;
}

QString NotaXMLTeste::Valor(const QString& xml, const QString& tag, const QString& grupo) {
    const QString onde =
        grupo.isEmpty() ? xml : TextoEntre(xml, u'<' + grupo + u'>', QStringLiteral("</") + grupo + u'>');
    return TextoEntre(onde, u'<' + tag + u'>', QStringLiteral("</") + tag + u'>');
}

int NotaXMLTeste::Conta(const QString& xml, const QString& tag) {
    return static_cast<int>(xml.count(u'<' + tag + u'>') + xml.count(u'<' + tag + u' '));
}

namespace {

Moeda ValorTag(const QString& trecho, const QString& tag) {
    Moeda v;
    const QString texto = TextoEntre(trecho, u'<' + tag + u'>', QStringLiteral("</") + tag + u'>');
    if (!texto.isEmpty())
        EXPECT_TRUE(Moeda::DeTexto(texto, v)) << tag.toStdString() << ' ' << texto.toStdString();
    return v;
}

} // namespace

QString NotaXMLTeste::TotaisDiferemDosItens(const QString& xml) {
    struct Soma {
        const char* total;
        const char* grupo; // where the item's value is
        const char* tag;
    };
    const Soma somas[] = {{"vBC", "ICMS", "vBC"},
                          {"vBCST", "ICMS", "vBCST"},
                          {"vProd", "prod", "vProd"},
                          {"vFrete", "prod", "vFrete"},
                          {"vSeg", "prod", "vSeg"},
                          {"vDesc", "prod", "vDesc"},
                          {"vOutro", "prod", "vOutro"},
                          {"vICMS", "ICMS", "vICMS"},
                          {"vST", "ICMS", "vICMSST"},
                          {"vFCP", "ICMS", "vFCP"},
                          {"vFCPST", "ICMS", "vFCPST"},
                          {"vIPI", "IPI", "vIPI"},
                          {"vIPIDevol", "impostoDevol", "vIPIDevol"},
                          {"vPIS", "PIS", "vPIS"},
                          {"vCOFINS", "COFINS", "vCOFINS"},
                          {"vFCPUFDest", "ICMSUFDest", "vFCPUFDest"},
                          {"vICMSUFDest", "ICMSUFDest", "vICMSUFDest"},
                          {"vICMSUFRemet", "ICMSUFDest", "vICMSUFRemet"}};
    const QString total = TextoEntre(xml, QStringLiteral("<ICMSTot>"), QStringLiteral("</ICMSTot>"));
    QStringList itens;
    for (qsizetype p = xml.indexOf(QStringLiteral("<det nItem=")); p >= 0;
         p = xml.indexOf(QStringLiteral("<det nItem="), p + 1))
        itens << xml.mid(p, xml.indexOf(QStringLiteral("</det>"), p) - p);
    QString diferencas;
    if (itens.isEmpty()) return QStringLiteral("sem itens");
    for (const Soma& s : somas) {
        const QString tagTotal = QLatin1String(s.total);
        if (!total.contains(u'<' + tagTotal + u'>')) continue;
        Moeda soma;
        for (const QString& item : itens) {
            const QString grupo = QLatin1String(s.grupo);
            soma += ValorTag(TextoEntre(item, u'<' + grupo + u'>', QStringLiteral("</") + grupo + u'>'),
                             QLatin1String(s.tag));
        }
        const Moeda noTotal = ValorTag(total, tagTotal);
        if (soma != noTotal)
            diferencas += tagTotal + QStringLiteral(": itens ") + QString::number(soma.ParaDouble(), 'f', 4) +
                          QStringLiteral(", total ") + QString::number(noTotal.ParaDouble(), 'f', 4) + u'\n';
    }
    return diferencas;
}

QString NotaXMLTeste::VNFDifereDaSoma(const QString& xml) {
    const QString total = TextoEntre(xml, QStringLiteral("<ICMSTot>"), QStringLiteral("</ICMSTot>"));
    if (total.isEmpty()) return QStringLiteral("sem ICMSTot");
    const auto v = [&](const char* tag) { return ValorTag(total, QLatin1String(tag)); };
    const Moeda soma = v("vProd") - v("vDesc") - v("vICMSDeson") + v("vST") + v("vFCPST") + v("vFrete") +
                       v("vSeg") + v("vOutro") + v("vII") + v("vIPI") + v("vIPIDevol");
    if (soma == v("vNF")) return {};
    return QStringLiteral("vNF ") + QString::number(v("vNF").ParaDouble(), 'f', 2) +
           QStringLiteral(", soma ") + QString::number(soma.ParaDouble(), 'f', 2);
}
