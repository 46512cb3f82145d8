#include "finance/contas_pr.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <algorithm>

namespace ContasPR {

namespace {

// CONTA_PR in the order of its definition.
const char* const Colunas[] = {
    "CPR_ID",        "CPR_TIPO",       "CPR_DH_LANC", "USU_ID_LANC",      "P_ID",
    "CPR_HISTORICO", "CPR_VENCIMENTO", "CPR_VALOR",   "NOT_ID",           "CPR_NUM_TITULO",
    "NOT_NUM",       "NOT_DT",         "CC_ID",       "CPR_ACRES_DESC",   "CPR_VALOR_PAGO",
    "CPR_DT_BAIXA",  "CPR_SITUACAO",   "CPR_PARCELA", "CPR_NPARCELAS",    "CPR_DH_CANC",
    "CPR_OBS_CANC",  "USU_ID_CANC",    "GFAT_ID",     "SPE_ID_SPED_0500",
};

const QString TextoCentro = QStringLiteral("c.cc_cod||\" - \"||c.cc_nome");
const QString ValorTotal =
    QStringLiteral("(cast(a.cpr_valor as numeric(18,4))+cast(a.cpr_acres_desc as numeric(18,4)))");

} // namespace

QString LegendaSituacao(QChar letra) {
    switch (letra.unicode()) {
    case u'V':
        return QStringLiteral("V = previsão");
    case u'A':
        return QStringLiteral("A = em aberto");
    case u'P':
        return QStringLiteral("P = parciais");
    case u'B':
        return QStringLiteral("B = baixadas");
    case u'D':
        return QStringLiteral("D = descontadas");
    case u'C':
        return QStringLiteral("C = canceladas");
    default:
        return {};
    }
}

QString SituacaoDetalhe(QChar letra) {
    switch (letra.unicode()) {
    case u'A':
        return QStringLiteral("A = em aberto");
    case u'P':
        return QStringLiteral("P = parcial");
    case u'B':
        return QStringLiteral("B = baixada");
    case u'D':
        return QStringLiteral("D = descontada");
    case u'C':
        return QStringLiteral("C = cancelada");
    default:
        return {};
    }
}

QStringList OpcoesOrdem() {
    return {QStringLiteral("ID"),           QStringLiteral("Nome Pessoa"), QStringLiteral("Vencimento"),
            QStringLiteral("Notas Fiscal"), QStringLiteral("Histórico"),   QStringLiteral("Centro de Custo")};
}

QString ClausulaSituacao(const FiltroContas& filtro) {
    QString clausula = QStringLiteral(" and a.cpr_situacao in(");
    if (filtro.canceladas) {
        clausula += QStringLiteral("\"C\",");
    } else {
        for (QChar letra : LetrasSituacao)
            if (filtro.letras.contains(letra)) clausula += u'"' + QString(letra) + QStringLiteral("\",");
    }
    return clausula + QStringLiteral("\"Z\")");
}

QDate InicioDaLista(QChar pr, QDate hoje) {
    const QDate dez = hoje.addDays(-10);
    TNQuery q(QStringLiteral("select min(cast(cpr_vencimento as date)) from conta_pr where cpr_tipo=") +
              TextoSQL(QString(pr)) + QStringLiteral(" and cpr_situacao in (\"A\",\"P\")"));
    if (q.Eof() || q.Fields(0).IsNull()) return dez;
    return std::min(dez, q.Fields(0).AsDate().addDays(-1));
}

QString SQLContas(const FiltroContas& filtro) {
    QString sql = QStringLiteral("select ");
    for (const char* coluna : Colunas)
        sql += QStringLiteral("a.") + QLatin1String(coluna) + u',';
    sql += QStringLiteral("b.p_nome,b.p_apelido,") + TextoCentro + QStringLiteral(" as cc_nome,") +
           QStringLiteral("d.cod_cta||\" - \"||d.nome_cta as nome_cta,") + ValorTotal +
           QStringLiteral(" as valor,") + ValorTotal +
           QStringLiteral("-cast(a.cpr_valor_pago as numeric(18,4)) as valoraberto,") +
           QStringLiteral("coalesce(nullif(trim(b.p_apelido),\"\"),nullif(trim(b.p_nome),\"\"),") +
           TextoCentro +
           QStringLiteral(") as nome from conta_pr a left join cliente b on b.p_id=a.p_id "
                          "left join centro_custo c on c.cc_id=a.cc_id "
                          "left join sped_0500 d on d.spe_id=a.spe_id_sped_0500 where a.cpr_tipo=") +
           TextoSQL(QString(filtro.pr)) + QStringLiteral(" and a.cpr_vencimento>") + DataSQL(filtro.apartir) +
           ClausulaSituacao(filtro);
    if (filtro.pessoa != 0) sql += QStringLiteral(" and a.p_id=") + QString::number(filtro.pessoa);
    if (!filtro.titulo.isEmpty()) sql += QStringLiteral(" and a.CPR_NUM_TITULO=") + TextoSQL(filtro.titulo);
    sql += QStringLiteral(" order by ");
    if (filtro.ordem == QLatin1String("Nome Pessoa"))
        sql += QStringLiteral("b.p_nome,");
    else if (filtro.ordem == QLatin1String("Vencimento"))
        sql += QStringLiteral("a.cpr_vencimento,");
    else if (filtro.ordem == QLatin1String("Notas Fiscal"))
        sql += QStringLiteral("a.CPR_NUM_TITULO,");
    else if (filtro.ordem == QStringLiteral("Histórico"))
        sql += QStringLiteral("a.cpr_historico,");
    else if (filtro.ordem == QLatin1String("Centro de Custo"))
        sql += TextoCentro + u',';
    return sql + QStringLiteral("a.cpr_id");
}

int CorrigeTitulosAntigos() {
    const int quantos =
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from conta_pr where cpr_num_titulo "
                                           "is null and not_num is not null"))
            .toInt();
    if (quantos != 0)
        Bdfb->ExecSQL(QStringLiteral("update conta_pr set cpr_num_titulo=cast(not_num as integer) where "
                                     "cpr_num_titulo is null and not_num is not null "));
    return quantos;
}

} // namespace ContasPR
