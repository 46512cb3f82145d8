#include "reports/plan_movimentacao_grupos.h"

#include "core/consulta.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"

#include <QHash>

#include <array>

namespace {

// The groups in column order; any other code, or none, is the last ("Out").
const char* const Grupos[] = {"UDP", "AIO", "NOT", "TAB", "MB", "MEM", "GAB"};
const char* const Rotulos[] = {"CPU", "AIO", "NOT", "TAB", "MB", "MEM", "GAB", "Out"};
constexpr int QuantGrupos = 8;

// Quantities of a row: Ent NF, the Sai P / Ent P pairs per group, Sai NF, Sai CF.
constexpr int EntNF = 0;
constexpr int SaiNF = 1 + 2 * QuantGrupos;
constexpr int SaiCF = SaiNF + 1;
constexpr int QuantColunas = SaiCF + 1;

int SaiP(int grupo) {
    return 1 + 2 * grupo;
}
int EntP(int grupo) {
    return 2 + 2 * grupo;
}

int IndiceGrupo(const QString& codigo) {
    for (int g = 0; g < QuantGrupos - 1; ++g)
        if (codigo.trimmed() == QLatin1String(Grupos[g])) return g;
    return QuantGrupos - 1;
}

struct Linha {
    QString familia, codigo, descricao;
    std::array<Moeda, QuantColunas> q{};
};

// The group of an own product by its NCM; empty when the NCM is none of the nine.
QString GrupoDoNcm(const QString& ncm, const QString& descricao) {
    const QString n = ncm.trimmed();
    if (n == u"8471.50.10")
        return descricao.left(4) == u"ALL " ? QStringLiteral("AIO") : QStringLiteral("UDP");
    if (n == u"8471.30.12" || n == u"8471.30.19" || n == u"8471.30.90") return QStringLiteral("NOT");
    if (n == u"8471.41.00") return QStringLiteral("TAB");
    if (n == u"8473.30.41") return QStringLiteral("MB");
    if (n == u"8473.30.42") return QStringLiteral("MEM");
    if (n == u"8473.30.11" || n == u"8473.30.19") return QStringLiteral("GAB");
    return {};
}

// The made product's filing data, by which a batch's line takes its group.
const QString ColunasGrupo = QStringLiteral("p.mat_tipo_mov_fis,p.mat_pm,p.mat_ncm,p.mat_descricao");

QString GrupoDaLinha(const TNQuery& q) {
    const auto c = [&q](const char* coluna) { return q.FieldByName(QLatin1String(coluna)).AsString(); };
    return GrupoMovimentacao(c("mat_tipo_mov_fis"), c("mat_pm"), c("mat_ncm"), c("mat_descricao"));
}

} // namespace

QString GrupoMovimentacao(const QString& guardado, const QString& pm, const QString& ncm,
                          const QString& descricao) {
    if (!guardado.trimmed().isEmpty()) return guardado.trimmed();
    return pm.trimmed() == u"S" ? GrupoDoNcm(ncm, descricao) : QString();
}

QStringList LinhasMovimentacaoFiscalGrupos(QDate inicio, QDate fim) {
    QList<Linha> linhas;
    QHash<QString, qsizetype> porCodigo;
    {
        TNQuery q(
            QStringLiteral("select b.fm_nome,a.mat_id,a.mat_descricao from materiais a left join fmaterial b "
                           "on a.fm_id=b.fm_id order by b.fm_nome,a.mat_id"));
        for (; !q.Eof(); q.Next()) {
            Linha l;
            l.familia = q.FieldByName(QStringLiteral("fm_nome")).AsString().trimmed();
            l.codigo = q.FieldByName(QStringLiteral("mat_id")).AsString();
            l.descricao = q.FieldByName(QStringLiteral("mat_descricao")).AsString().trimmed();
            // The first row of a code takes its movement.
            if (!porCodigo.contains(l.codigo)) porCodigo.insert(l.codigo, linhas.size());
            linhas << l;
        }
    }
    AndamentoRelatorio andamento(QStringLiteral("Movimentação Fiscal Grupos"), 6);
    const auto soma = [&](const QString& sql, const std::function<int(const TNQuery&)>& coluna) {
        TNQuery q(sql);
        for (; !q.Eof(); q.Next()) {
            const auto achado = porCodigo.constFind(q.FieldByName(QStringLiteral("mat_id")).AsString());
            if (achado == porCodigo.constEnd()) continue;
            linhas[*achado].q[coluna(q)] += q.FieldByName(QStringLiteral("quant")).AsMoeda();
        }
    };
    const QString periodoNotas = PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim);
    andamento.Passo(1);
    soma(QStringLiteral(
             "select i.mat_id,sum(i.itn_quant) quant from itemns i join notas n on n.not_id=i.not_id "
             "where ") +
             NotaConfirmadaSQL(QStringLiteral("n.")) +
             QStringLiteral(" and coalesce(n.not_posicao,\"\")<>\"T\" and n.not_dh_c is null and ") +
             periodoNotas +
             QStringLiteral(
                 " and n.not_es=\"E\" and n.not_vinculada is null and i.itn_cfop not in (1551,2551,3551,"
                 "1552,2552,3552,1553,2553,3553,1554,2554,3554,1555,2555,3555) group by i.mat_id"),
         [](const TNQuery&) { return EntNF; });
    andamento.Passo(2);
    soma(QStringLiteral(
             "select i.mat_id,sum(i.itn_quant) quant from itemns i join notas n on n.not_id=i.not_id "
             "where ") +
             NotaConfirmadaSQL(QStringLiteral("n.")) + QStringLiteral(" and n.not_dh_c is null and ") +
             periodoNotas +
             QStringLiteral(
                 " and n.not_es=\"S\" and n.not_vinculada is null and i.itn_cfop not in (5551,6551,7551,"
                 "5552,6552,7552,5553,6553,7553,5554,6554,7554,5555,6555,7555,5922,6922,7922) group by "
                 "i.mat_id"),
         [](const TNQuery&) { return SaiNF; });
    andamento.Passo(3);
    soma(
        QStringLiteral("select i.mat_id,sum(i.icf_quant) quant from item_ecf i join ecf a on a.cf_id=i.cf_id "
                       "where a.cf_cancelado is null and i.icf_cancelado is null and ") +
            PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim) + QStringLiteral(" group by i.mat_id"),
        [](const TNQuery&) { return SaiCF; });
    const QString lotes =
        QStringLiteral(" from lotep l left join materiais p on p.mat_id=l.mat_id where "
                       "l.lop_situacao=\"C\" and l.lop_posse is null and l.lop_data_c is null "
                       "and ") +
        PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim);
    andamento.Passo(4);
    soma(QStringLiteral("select c.mat_id,") + ColunasGrupo +
             QStringLiteral(",sum(c.ilp_quant*l.lop_quant) quant from itemlp c join lotep l on "
                            "l.lop_id=c.lop_id left join materiais p on p.mat_id=l.mat_id where "
                            "l.lop_situacao=\"C\" and l.lop_posse is null and l.lop_data_c is null and ") +
             PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim) + QStringLiteral(" group by c.mat_id,") +
             ColunasGrupo,
         [](const TNQuery& q) { return SaiP(IndiceGrupo(GrupoDaLinha(q))); });
    andamento.Passo(5);
    soma(QStringLiteral("select l.mat_id,") + ColunasGrupo + QStringLiteral(",sum(l.lop_quant) quant") +
             lotes + QStringLiteral(" group by l.mat_id,") + ColunasGrupo,
         [](const TNQuery& q) { return EntP(IndiceGrupo(GrupoDaLinha(q))); });
    andamento.Passo(6);

    QStringList saida{
        QStringLiteral("<html><head><title>Conferência Sped Contribuições</title></head><body>"),
        QStringLiteral("Relatorio de Movimentacao Fiscal<br><br>Período: ") + FormataData(inicio) +
            QStringLiteral(" a ") + FormataData(fim) + QStringLiteral("<br><br>")};
    QStringList titulos{QStringLiteral("Família"), QStringLiteral("Ítem"), QStringLiteral("Descrição"),
                        QStringLiteral("Ent NF")};
    for (const char* r : Rotulos)
        titulos << QStringLiteral("Sai P ") + QLatin1String(r) << QStringLiteral("Ent P ") + QLatin1String(r);
    titulos << QStringLiteral("Sai NF") << QStringLiteral("Sai CF") << QStringLiteral("Saldo");
    QString cabecalho = QStringLiteral("<table border=1><tr bgcolor=\"AA8800\">");
    for (const QString& t : titulos)
        cabecalho += QStringLiteral("<td><b>") + t + QStringLiteral("</td>");
    saida << cabecalho + QStringLiteral("</tr>");
    for (const Linha& l : linhas) {
        bool vazia = true;
        for (const Moeda& v : l.q)
            vazia = vazia && v == Moeda();
        if (vazia) continue;
        Moeda saldo = l.q[EntNF] - l.q[SaiNF] - l.q[SaiCF];
        for (int g = 0; g < QuantGrupos; ++g)
            saldo += l.q[EntP(g)] - l.q[SaiP(g)];
        QStringList celulas{l.familia, l.codigo.trimmed(), l.descricao};
        for (const Moeda& v : l.q)
            celulas << FormataMoedaCurta(v);
        celulas << FormataMoedaCurta(saldo);
        saida << TdmoB::LinhaTabelaHtml(celulas);
    }
    saida << QStringLiteral("</table>");
    return saida;
}

void PlanMovimentacaoFiscalGrupos() {
    QDateTime inicio(DataHoraServidor.date().addDays(-30), QTime(0, 0));
    QDateTime fim(DataHoraServidor.date(), QTime(0, 0));
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    const QStringList linhas = LinhasMovimentacaoFiscalGrupos(inicio.date(), fim.date());
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("xls"), QStringLiteral("Planilha|*.xls"),
                                                    QStringLiteral("MovimentacaoFiscalGrupos.xls"));
    if (arquivo.isEmpty()) return;
    GravaArquivoRelatorio(arquivo, linhas);
}
