#include "taxbooks/efd_icms_bloco_d.h"

#include "core/consulta.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "taxbooks/efd_campos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"

#include <cmath>

QString LinhaD190Sped(const TZorbQuery& q) {
    const double bc = q.FieldByName(QStringLiteral("CTC_BC_ICMS")).AsFloat();
    const double icms = q.FieldByName(QStringLiteral("CTC_V_ICMS")).AsFloat();
    const bool tributado = bc != 0 && icms != 0;
    // The rate is truncated: base 1000 with ICMS 119,99 is 11.
    const double aliquota = tributado ? std::trunc(icms * 100 / bc) : 0;
    return LinhaSped(QStringLiteral("D190"),
                     {tributado ? QStringLiteral("000") : QStringLiteral("040"), TextoSped(q, "CTC_CFOP"),
                      SpedValor(aliquota), DinheiroSped(q, "CTC_VT"), DinheiroSped(q, "CTC_BC_ICMS"),
                      DinheiroSped(q, "CTC_V_ICMS"), DinheiroSped(q, "CTC_OUTRAS"), QString()});
}

QStringList CamposD100Sped(const TZorbQuery& q, const QString& participante, const QString& modelo,
                           const QString& serie, const QString& chave, const QDate& emissao,
                           const QDate& entrada) {
    return {QStringLiteral("0"),
            QStringLiteral("1"),
            participante,
            modelo,
            QStringLiteral("00"),
            serie,
            QString(),
            CampoSped(q, "CTC_NUMERO"),
            chave,
            SpedData(emissao),
            SpedData(entrada),
            QString(),
            QString(),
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

void GeraBlocoDFiscal(ExecucaoSpedFiscal& e) {
    const bool municipios = e.fim >= QDate(2018, 1, 1);
    TNQuery q(QStringLiteral("select * from ctc where ") +
              PeriodoSQL(QStringLiteral("ctc_data"), e.ini, e.fim) +
              QStringLiteral(" order by ctc_data,ctc_numero,ctc_id"));
    for (; !q.Eof(); q.Next()) {
        const QString participante = CampoSped(q, "P_ID").trimmed();
        if (!participante.isEmpty()) AdicionaColecao(e.colecoes.participantes, participante);
        const QString chave = TextoSped(q, "CTC_CHAVE");
        const QString serie = chave.isEmpty() ? TextoSped(q, "CTC_SERIE") : chave.mid(22, 3);
        const TCampo& emissao = q.FieldByName(QStringLiteral("CTC_DATA_EMI"));
        const QDate entrada = q.FieldByName(QStringLiteral("CTC_DATA")).AsDate();
        const QDate dataDoc = emissao.IsNull() ? entrada : emissao.AsDate();
        QStringList campos =
            CamposD100Sped(q, participante, TextoSped(q, "CTC_MODELO"), serie, chave, dataDoc, entrada);
        if (municipios) {
            const auto municipio = [&q, &e](const char* coluna) {
                const QString codigo = CampoSped(q, coluna).trimmed();
                return codigo.isEmpty() || codigo == u"0" ? e.codMun : codigo;
            };
            campos << municipio("CTC_COD_MUN_ORG") << municipio("CTC_COD_MUN_DEST");
        }
        e.blocoD << LinhaSped(QStringLiteral("D100"), campos);
        e.blocoD << LinhaD190Sped(q);
    }
}
