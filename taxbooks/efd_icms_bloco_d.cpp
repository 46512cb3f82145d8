#include "taxbooks/efd_icms_bloco_d.h"

#include "core/consulta.h"
#include "core/documento_xml.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "shell/estrutura_tabelas.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/efd_campos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/aliquota_documento.h"

#include <QHash>

QString LinhaD190Sped(const TZorbQuery& q) {
    const Moeda bc = q.FieldByName(QStringLiteral("CTC_BC_ICMS")).AsMoeda();
    const Moeda icms = q.FieldByName(QStringLiteral("CTC_V_ICMS")).AsMoeda();
    const bool tributado = bc != Moeda() && icms != Moeda();
    // The CT-e's own rate while it still gives the ICMS (base and value may have been typed over it).
    Moeda aliquota;
    if (tributado) {
        aliquota = q.FieldByName(QStringLiteral("CTC_ALIQ_ICMS")).AsMoeda();
        if (aliquota <= Moeda() || !AliquotaConfere(bc, aliquota, icms))
            aliquota = AliquotaDosValores(bc, icms);
    }
    // The CT-e's own CST; a typed document's follows from its figures.
    QString cst = TextoSped(q, "CTC_CST");
    if (cst.isEmpty()) cst = tributado ? QStringLiteral("000") : QStringLiteral("040");
    // VL_RED_BC is what a reduced base leaves untaxed: an exempt, non-taxed or already withheld service
    // has none (its whole value is no reduction).
    const QString situacao = cst.right(2);
    const bool reduzida = situacao == u"20" || situacao == u"70" || situacao == u"90";
    return LinhaSped(QStringLiteral("D190"),
                     {cst, TextoSped(q, "CTC_CFOP"), SpedValor(aliquota), DinheiroSped(q, "CTC_VT"),
                      DinheiroSped(q, "CTC_BC_ICMS"), DinheiroSped(q, "CTC_V_ICMS"),
                      reduzida ? DinheiroSped(q, "CTC_OUTRAS") : QStringLiteral("0"), QString()});
}

namespace {

// TP_CT-e, asked of the electronic models (57, 63, 67): the CT-e's own type as imported; a typed one is a
// normal CT-e (a complement or a substitute comes with its XML). Empty for the paper models.
QString TipoCTeSped(const TZorbQuery& q, const QString& modelo) {
    const QString m = modelo.trimmed();
    if (m != u"57" && m != u"63" && m != u"67") return {};
    const QString tipo = TextoSped(q, "CTC_TP_CTE");
    return tipo.isEmpty() ? QStringLiteral("0") : tipo;
}

// CHV_CTE_REF (D100 field 14): the key a complement (TP_CT-e 1, infCteComp), an annulment (2, infCteAnu)
// or a substitute (3, infCteSub) refers to, read from the CT-e as received; empty for any other.
QString ChaveReferenciadaSped(const TZorbQuery& q, const QString& tipo) {
    static const QHash<QString, QString> grupos{{QStringLiteral("1"), QStringLiteral("infCteComp")},
                                                {QStringLiteral("2"), QStringLiteral("infCteAnu")},
                                                {QStringLiteral("3"), QStringLiteral("infCteSub")}};
    const QString grupo = grupos.value(tipo);
    if (grupo.isEmpty()) return {};
    const int ctc_id = q.FieldByName(QStringLiteral("CTC_ID")).AsInteger();
    const ElementoXML raiz = LeDocumentoXML(XmlGuardadoDoConhecimento(ctc_id));
    for (const QString& tag : {QStringLiteral("chCTe"), QStringLiteral("chCte")})
        if (const QString chave = SoNumeros(ValorXMLGrupo(&raiz, grupo, tag)); !chave.isEmpty()) return chave;
    return {};
}

} // namespace

QStringList CamposD100Sped(const TZorbQuery& q, const QString& participante, const QString& modelo,
                           const QString& serie, const QString& chave, const QDate& emissao,
                           const QDate& entrada) {
    // A complementary CT-e is a complementary document, COD_SIT 06 (Guia Prático EFD ICMS/IPI, table 4.1.2),
    // and names the CT-e it complements.
    const QString tipo = TipoCTeSped(q, modelo);
    return {QStringLiteral("0"),
            QStringLiteral("1"),
            participante,
            modelo,
            tipo == u"1" ? QStringLiteral("06") : QStringLiteral("00"),
            SerieSped(chave, serie, false),
            QString(),
            CampoSped(q, "CTC_NUMERO"),
            chave,
            SpedData(emissao),
            SpedData(entrada),
            tipo,
            ChaveReferenciadaSped(q, tipo),
            DinheiroSped(q, "CTC_VT"),
            QString(),
            TextoSped(q, "CTC_CIF_FOB"),
            DinheiroSped(q, "CTC_VT"),
            DinheiroSped(q, "CTC_BC_ICMS"),
            DinheiroSped(q, "CTC_V_ICMS"),
            DinheiroSped(q, "CTC_OUTRAS"),
            QString(),
            QString()};
}

QStringList CamposD100DoConhecimento(const TZorbQuery& q, const QString& participante) {
    const QString chave = TextoSped(q, "CTC_CHAVE");
    const TCampo& emissao = q.FieldByName(QStringLiteral("CTC_DATA_EMI"));
    const QDate entrada = q.FieldByName(QStringLiteral("CTC_DATA")).AsDate();
    const QDate dataDoc = emissao.IsNull() ? entrada : emissao.AsDate();
    return CamposD100Sped(q, participante, TextoSped(q, "CTC_MODELO"), TextoSped(q, "CTC_SERIE"), chave,
                          dataDoc, entrada);
}

QString SelecaoCtcDosLivros() {
    static const QString selecao = [] {
        QStringList colunas;
        for (const TabelaDefinida& t : TodasTabelasDefinidas())
            if (QLatin1String(t.tabela) == QLatin1String("CTC"))
                for (const ColunaDefinida& c : t.colunas)
                    if (!QLatin1String(c.tipo).startsWith(QLatin1String("BLOB")))
                        colunas << QLatin1String(c.nome);
        return QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from ctc where ");
    }();
    return selecao;
}

void GeraBlocoDFiscal(ExecucaoSpedFiscal& e) {
    const bool municipios = e.fim >= QDate(2018, 1, 1);
    TNQuery q(SelecaoCtcDosLivros() + PeriodoSQL(QStringLiteral("ctc_data"), e.ini, e.fim) +
              QStringLiteral(" order by ctc_data,ctc_numero,ctc_id"));
    for (; !q.Eof(); q.Next()) {
        const QString participante = CampoSped(q, "P_ID").trimmed();
        if (!participante.isEmpty()) AdicionaColecao(e.colecoes.participantes, participante);
        QStringList campos = CamposD100DoConhecimento(q, participante);
        if (municipios) {
            // The service's own cities, as the CT-e states them (cMunIni, cMunFim): never the company's in
            // their place. A paper document has none to state; an electronic one without them is told.
            const auto municipio = [&q](const char* coluna) {
                const QString codigo = CampoSped(q, coluna).trimmed();
                return codigo == u"0" ? QString() : codigo;
            };
            const QString origem = municipio("CTC_COD_MUN_ORG"), destino = municipio("CTC_COD_MUN_DEST");
            if ((origem.isEmpty() || destino.isEmpty()) &&
                !TipoCTeSped(q, TextoSped(q, "CTC_MODELO")).isEmpty())
                e.avisos << QStringLiteral("CT-e nº ") + CampoSped(q, "CTC_NUMERO") +
                                QStringLiteral(" sem o código do município de origem ou de destino (D100): "
                                               "preencha-o no conhecimento e gere o arquivo de novo.");
            campos << origem << destino;
        }
        e.blocoD << LinhaSped(QStringLiteral("D100"), campos);
        e.blocoD << LinhaD190Sped(q);
    }
}
