// CT-e of the tax reform's layout (the IBS/CBS groups, the alphanumeric CNPJ) read against the package in
// force, the older package kept for the documents of its day, and the document kept as received.
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/xml_periodo.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/conhecimentos_apoio.h"
#include "tests/taxbooks/exportacao_apoio.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray Icms45 = "<ICMS45><CST>40</CST></ICMS45></ICMS>";
// The reform's group as a carrier states it; the import keeps it, never computes it.
const QByteArray GrupoIBSCBS =
    "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>1234.56</vBC><gIBSUF>"
    "<pIBSUF>0.10</pIBSUF><vIBSUF>1.23</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.00</pIBSMun><vIBSMun>0.00"
    "</vIBSMun></gIBSMun><vIBS>1.23</vIBS><gCBS><pCBS>0.90</pCBS><vCBS>11.11</vCBS></gCBS></gIBSCBS>"
    "</IBSCBS><vTotDFe>1246.90</vTotDFe>";

QByteArray ComIBSCBS(QByteArray xml, const QByteArray& grupo = GrupoIBSCBS) {
    return xml.replace(Icms45, Icms45 + grupo);
}

// A CT-e with the IBS/CBS group and one from a carrier with an alphanumeric CNPJ are read, booked with the
// freight's credit, and kept as they came; the carrier of letters is registered under them.
TEST_F(ConhecimentosTransporte, CTeDaReformaEComCnpjAlfanumericoImportadosECreditados) {
    const CTeTeste comGrupo{.numero = 27201};
    const CTeTeste alfanumerico{.emitente = QStringLiteral("12ABC34501DE35"), .numero = 27202};
    const struct {
        const char* nome;
        const CTeTeste& cte;
        QByteArray xml;
    } casos[] = {
        {"27201-cte.xml", comGrupo, ComIBSCBS(XmlCTe(comGrupo))},
        {"27202-cte.xml", alfanumerico, XmlCTe(alfanumerico)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(Arquivo(QLatin1String(c.nome)), c.xml);
        const int id = ImportaXmlCTe(Arquivo(QLatin1String(c.nome)));
        ASSERT_GT(id, 0);
        EXPECT_TRUE(Roteiro().Mostrados().empty());
        const QString chave = Chave(c.cte);
        EXPECT_EQ(Ctc(QStringLiteral("ctc_id"), chave).toInt(), id);
        EXPECT_EQ(Ctc(QStringLiteral("ctc_vt"), chave).toDouble(), 1234.56);
        EXPECT_EQ(Ctc(QStringLiteral("vl_pis"), chave).toDouble(), 20.37);
        EXPECT_EQ(Ctc(QStringLiteral("vl_cofins"), chave).toDouble(), 93.83);
        EXPECT_EQ(Ctc(QStringLiteral("cst_pis"), chave).toString().trimmed(), u"56");
        EXPECT_EQ(XmlGuardadoDoConhecimento(id), QString::fromUtf8(c.xml));
    }
    EXPECT_TRUE(XmlGuardadoDoConhecimento(Ctc(QStringLiteral("ctc_id"), Chave(comGrupo)).toInt())
                    .contains(QStringLiteral("<vCBS>11.11</vCBS>")));
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from cliente where p_cpf_cnpj='12ABC34501DE35' and "
                                        "p_transportadora='S'"))
                  .toInt(),
              1);
}

// A document the package in force refuses is refused in words, naming the field; the older package reads
// only a CT-e issued before 2026 that was written to it (a protocol of 17 digits).
TEST_F(ConhecimentosTransporte, PacoteEmVigorEPacoteAnteriorSoParaODocumentoDaSuaEpoca) {
    const QString anterior25 = ChaveDe(QStringLiteral("44555666000181"), QStringLiteral("57"), 27212,
                                       QStringLiteral("35"), QStringLiteral("2505"));
    const QString anterior26 = ChaveDe(QStringLiteral("44555666000181"), QStringLiteral("57"), 27213,
                                       QStringLiteral("35"), QStringLiteral("2605"));
    const auto protocoloLongo = [](const CTeTeste& c, const char* dhEmi) {
        return XmlCTe(c)
            .replace("2039-05-02T10:00:00", dhEmi)
            .replace("<nProt>135390000000001</nProt>", "<nProt>13525000000000001</nProt>");
    };
    const CTeTeste quebrado{.numero = 27211};
    const CTeTeste de2025{.numero = 27212, .chave = anterior25};
    const CTeTeste de2026{.numero = 27213, .chave = anterior26};
    const struct {
        const CTeTeste& cte;
        QByteArray xml;
        const char* recusa; // empty: imported
    } casos[] = {
        {quebrado, ComIBSCBS(XmlCTe(quebrado), QByteArray(GrupoIBSCBS).replace("000001", "00001")),
         "O XML não confere com o schema do CT-e:\r"},
        {de2025, protocoloLongo(de2025, "2025-05-02T10:00:00"), ""},
        {de2026, protocoloLongo(de2026, "2026-05-02T10:00:00"), "O XML não confere com o schema do CT-e:\r"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cte.numero);
        const QString arquivo = Arquivo(QStringLiteral("%1-cte.xml").arg(c.cte.numero));
        Grava(arquivo, c.xml);
        Roteiro().Limpa();
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        const int id = ImportaXmlCTe(arquivo);
        EXPECT_EQ(id > 0, !*c.recusa);
        EXPECT_EQ(Ctc(QStringLiteral("ctc_id"), Chave(c.cte)).isNull(), *c.recusa != 0);
    }
    // the field at fault is named
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("cClassTrib"));
    EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("27211-cte.xml"))), 0);
}

// The month's hand-over carries each imported CT-e's XML, as received, under its key among the documents
// received; a typed one of the month is still named as left out.
TEST_F(ConhecimentosTransporte, XmlDoCTeImportadoNaPastaDoMes) {
    const CTeTeste cte{.numero = 27221};
    const QByteArray xml = ComIBSCBS(XmlCTe(cte));
    Grava(Arquivo(QStringLiteral("27221-cte.xml")), xml);
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("27221-cte.xml"))), 0);
    ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt) "
                                "select 2722,p_id,'3',27222,ctc_data,'1352',80 from ctc where ctc_chave='") +
                 Chave(cte) + u'\'');

    // the month the import entered it in
    const QDate entrada = Ctc(QStringLiteral("cast(ctc_data as date)"), Chave(cte)).toDate();
    QDir().mkpath(Arquivo(QStringLiteral("saida")));
    DialogoSalvarTeste dialogo(Arquivo(QStringLiteral("saida/arquivos.xml")));
    const QString mes = PastaXmlMes(Arquivo(QStringLiteral("saida")), entrada.year(), entrada.month());
    Roteiro().EsperaMensagem(
        QStringLiteral("CT-e nº 27222 série 3: lançado pela digitação, sem XML guardado."));
    TfrmAF form;
    PreparaFormAF(form, QStringLiteral("8"), entrada.month(), entrada.year());
    ASSERT_TRUE(ExportaXmlPeriodo(form));
    EXPECT_FALSE(Roteiro().Mostrados().back().texto.contains(Chave(cte)));
    QFile arquivo(mes + QStringLiteral("/Terceiros/") + Chave(cte) + QStringLiteral("-cte.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()).trimmed(), QString::fromUtf8(xml));
}

} // namespace
