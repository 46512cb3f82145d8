#include "taxbooks/efd_icms_exportacao.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "notes/declaracao_exportacao.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"

#include <QStringList>

namespace {

// The valid export notes of the company's own, alias n.
QString NotasDeExportacao() {
    return QStringLiteral("n.not_es=\"S\" and n.not_lan_emi=\"E\" and n.not_uf=\"EX\" and ") +
           NotaConfirmadaSQL(QStringLiteral("n.")) +
           QStringLiteral(" and n.not_dh_c is null and exists(select 1 from itemns i where i.not_id=n.not_id "
                          "and i.itn_cfop in(") +
           CfopsExportacaoSpedFiscal + QStringLiteral("))");
}

QString Identifica(const TZorbQuery& q) {
    const QString modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed();
    return QStringLiteral("modelo %1, série %2, número %3")
        .arg(modelo.isEmpty() ? QStringLiteral("55") : modelo,
             q.FieldByName(QStringLiteral("NOT_SERIE")).AsString().trimmed(),
             QString::number(q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt()));
}

} // namespace

QString RecusaExportacoesSpedFiscal(QDate ini, QDate fim) {
    QStringList sem, indiretas;
    TNQuery q(
        QStringLiteral("select n.not_modelo,n.not_serie,n.not_num,(select first 1 1 from notas_exportacao "
                       "x where x.not_id=n.not_id) as declarada,(select first 1 1 from itemns i where "
                       "i.not_id=n.not_id and i.itn_cfop=7501) as indireta from notas n where ") +
        PeriodoSQL(QStringLiteral("n.not_dh"), ini, fim) + QStringLiteral(" and ") + NotasDeExportacao() +
        QStringLiteral(" order by n.not_modelo,n.not_serie,n.not_num"));
    for (; !q.Eof(); q.Next()) {
        if (!q.FieldByName(QStringLiteral("INDIRETA")).IsNull()) indiretas << Identifica(q);
        if (q.FieldByName(QStringLiteral("DECLARADA")).IsNull()) sem << Identifica(q);
    }
    const QString mes = ini.toString(QStringLiteral("MM/yyyy"));
    // 1110 names the notes received with the specific end of export, which the system does not register
    if (!indiretas.isEmpty())
        return QStringLiteral("O arquivo de %1 não foi gerado: as notas de exportação indireta (CFOP 7.501) "
                              "%2 pedem o registro 1110, com as notas recebidas com fim específico de "
                              "exportação, que o sistema não registra.")
            .arg(mes, indiretas.join(QStringLiteral("; ")));
    if (sem.isEmpty()) return {};
    return QStringLiteral(
               "O arquivo de %1 não foi gerado: as notas de exportação sem a declaração de "
               "exportação são %2.\rO registro 1100 pede de cada uma o tipo, o número e a data da "
               "declaração (DU-E), o conhecimento de embarque (tipo, número e data) e a data da "
               "averbação: informe-os em Notas, menu Exportação, \"Declaração de Exportação (DU-E) "
               "da Nota Selecionada\".")
        .arg(mes, sem.join(QStringLiteral("; ")));
}

void ExportacoesSpedFiscal(ExecucaoSpedFiscal& e) {
    // Guia Prático EFD ICMS/IPI, 1100: stated in the month the export concludes, its clearance's
    TNQuery q(QStringLiteral(
                  "select x.nex_tipo_doc,x.nex_numero,x.nex_data,x.nex_numero_re,x.nex_data_re,"
                  "x.nex_conhecimento,x.nex_data_conhecimento,x.nex_tipo_conhecimento,x.nex_data_averbacao,"
                  "n.not_id,n.not_dh,n.not_serie,n.not_num,n.not_chave_nfe,n.not_status_xml,"
                  "n.not_modelo,coalesce(d.dest_cpais,c.p_cod_pais) as pais from notas_exportacao x "
                  "join notas n on n.not_id=x.not_id left join notas_dest d on d.not_id=n.not_id left "
                  "join cliente c on c.p_id=n.p_id where ") +
              PeriodoSQL(QStringLiteral("x.nex_data_averbacao"), e.ini, e.fim) + QStringLiteral(" and ") +
              NotasDeExportacao() +
              QStringLiteral(" order by x.nex_tipo_doc,x.nex_numero,n.not_dh,n.not_id"));
    QString anterior;
    for (; !q.Eof(); q.Next()) {
        const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
        const auto d = [&q](const char* c) {
            const TCampo campo = q.FieldByName(QLatin1String(c));
            return campo.IsNull() ? QString() : SpedData(campo.AsDate());
        };
        const int not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        // a trading company's export of goods bought for it is indirect (refused before the run)
        const QString natureza = QStringLiteral("0");
        const QString linha =
            LinhaSped(QStringLiteral("1100"),
                      {t("NEX_TIPO_DOC"), t("NEX_NUMERO"), d("NEX_DATA"), natureza, t("NEX_NUMERO_RE"),
                       d("NEX_DATA_RE"), t("NEX_CONHECIMENTO"), d("NEX_DATA_CONHECIMENTO"),
                       d("NEX_DATA_AVERBACAO"), t("NEX_TIPO_CONHECIMENTO"), PaisSiscomex(t("PAIS"))});
        // the notes of one declaration each have their 1105 under its one 1100
        if (linha != anterior) e.exportacoes << linha;
        anterior = linha;
        const QString chave = t("NOT_CHAVE_NFE");
        const QString modelo = t("NOT_MODELO").isEmpty() ? QStringLiteral("55") : t("NOT_MODELO");
        TNQuery itens(QStringLiteral("select mat_id from itemns where not_id=") + NumeroSQL(not_id) +
                      QStringLiteral(" and itn_cfop in(") + CfopsExportacaoSpedFiscal +
                      QStringLiteral(") group by mat_id order by min(itn_id)"));
        for (; !itens.Eof(); itens.Next()) {
            const QString item = itens.Fields(0).AsString().trimmed();
            AdicionaColecao(e.colecoes.itens, item);
            e.exportacoes << LinhaSped(
                QStringLiteral("1105"),
                {modelo, SerieSped(chave, t("NOT_SERIE"), true),
                 QString::number(q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt()), chave,
                 SpedData(q.FieldByName(QStringLiteral("NOT_DH")).AsDate()), item});
        }
    }
}
