#include "reports/plan_conferencia_producao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/quantidade_por_unidade.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString Nota = QStringLiteral("Nota Id");
const QString Lote = QStringLiteral("Lote   ");

struct Movimento {
    QString tipo, numero, data, componente, produto;
    Moeda quantidade;
    bool usado = false;
    QString Coluna() const {
        return PreencheDireita(produto, 30, u' ') + u' ' + data + u' ' + tipo + u' ' + numero;
    }
};

struct Coluna {
    QString chave, tipo, numero, data, produto;
};

QString Celula(const QString& texto, bool negrito) {
    return (negrito ? QStringLiteral("<td><b>") : QStringLiteral("<td>")) + texto.toHtmlEscaped() +
           QStringLiteral("</td>");
}

QString ListaSql(const QStringList& produtos) {
    QStringList r;
    for (const QString& p : produtos)
        r << TextoSQL(p);
    return r.join(u',');
}

} // namespace

QStringList LinhasConferenciaProducao(QDate inicio, QDate fim, const QStringList& produtos) {
    const QString lista = ListaSql(produtos);
    QList<Movimento> movimentos;
    const QString notasValidas = NotaConfirmadaSQL(QStringLiteral("n.")) +
                                 QStringLiteral(" and n.not_dh_c is null and ") +
                                 PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim);
    const auto leNotas = [&](const QString& condicao) {
        TNQuery q(QStringLiteral(
                      "select n.not_id,n.not_dh,n.mat_id_producao,i.mat_id,i.itn_quant from itemns i join "
                      "notas n on n.not_id=i.not_id where ") +
                  notasValidas + QStringLiteral(" and ") + condicao +
                  QStringLiteral(" order by n.not_id,i.itn_id"));
        for (; !q.Eof(); q.Next())
            movimentos << Movimento{
                Nota,
                q.FieldByName(QStringLiteral("not_id")).AsString(),
                q.FieldByName(QStringLiteral("not_dh")).AsDate().toString(QStringLiteral("yyyy/MM/dd")),
                q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed(),
                q.FieldByName(QStringLiteral("mat_id_producao")).AsString().trimmed(),
                q.FieldByName(QStringLiteral("itn_quant")).AsMoeda()};
    };
    // Items earmarked for a listed product, then the other items of notes earmarked as a whole.
    leNotas(QStringLiteral("i.mat_id_producao in (") + lista + u')');
    leNotas(QStringLiteral("n.mat_id_producao in (") + lista +
            QStringLiteral(") and (i.mat_id_producao is null or "
                           "i.mat_id_producao not in (") +
            lista + QStringLiteral("))"));
    QHash<QString, QString> quantLote;
    {
        TNQuery q(QStringLiteral(
                      "select l.lop_id,l.lop_data,l.mat_id produto,l.lop_quant,c.mat_id,c.ilp_quant from "
                      "itemlp c join lotep l on l.lop_id=c.lop_id where l.mat_id in (") +
                  lista + QStringLiteral(") and l.lop_situacao=\"C\" and l.lop_data_c is null and ") +
                  PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim) +
                  QStringLiteral(" order by l.lop_id,c.ilp_id"));
        for (; !q.Eof(); q.Next()) {
            const QString lop = q.FieldByName(QStringLiteral("lop_id")).AsString();
            quantLote[lop] = q.FieldByName(QStringLiteral("lop_quant")).AsString();
            movimentos << Movimento{
                Lote,
                lop,
                q.FieldByName(QStringLiteral("lop_data")).AsDate().toString(QStringLiteral("yyyy/MM/dd")),
                q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed(),
                q.FieldByName(QStringLiteral("produto")).AsString().trimmed(),
                -(QuantidadePorUnidade::Lida(q.FieldByName(QStringLiteral("ilp_quant")).Valor()) *
                  q.FieldByName(QStringLiteral("lop_quant")).AsMoeda())};
        }
    }

    QStringList componentes;
    QMap<QString, Coluna> colunasPorChave;
    for (const Movimento& m : movimentos) {
        if (!componentes.contains(m.componente)) componentes << m.componente;
        colunasPorChave.insert(m.Coluna(), Coluna{m.Coluna(), m.tipo, m.numero, m.data, m.produto});
    }
    std::sort(componentes.begin(), componentes.end());
    const QList<Coluna> colunas = colunasPorChave.values(); // in key order

    QStringList l{QStringLiteral("<html><head><title>Conferência de Produção</title></head><body>")};
    QStringList filtro;
    for (const QString& p : produtos)
        filtro << u'"' + p + u'"';
    l << QStringLiteral("Conferência de Produção<br><br>Filtragem de produtos: ") + filtro.join(u',') +
             QStringLiteral("<br><br>Período: ") + FormataData(inicio) + QStringLiteral(" a ") +
             FormataData(fim) + QStringLiteral("<br><br>")
      << QStringLiteral("<table border=1>");
    QString linha = QStringLiteral("<tr bgcolor=\"AA8800\">");
    for (const char* t : {"Materiais", "Descrição Componente", "Cod. Prod. 1ª Ent.", "Desc. Prod. 1ª Ent."})
        linha += Celula(QString::fromUtf8(t), true);
    for (const Coluna& c : colunas)
        linha += Celula(FormataData(QDate::fromString(c.data, QStringLiteral("yyyy/MM/dd"))), true);
    for (const char* t :
         {"Saldo Movimentação", "Saldo Zorb", "Diferença", "Vlr. Unit. Zorb", "Vlr. Total Zorb"})
        linha += Celula(QString::fromUtf8(t), true);
    l << linha + QStringLiteral("</tr>");

    QHash<QString, QString> descricoes;
    const auto descricao = [&](const QString& mat) {
        if (mat.isEmpty()) return QString();
        auto achado = descricoes.constFind(mat);
        if (achado == descricoes.constEnd()) achado = descricoes.insert(mat, TdmoB::MATDESCRICAO(mat));
        return *achado;
    };
    const struct {
        const char* titulo;
        const char* cor;
        std::function<QString(const Coluna&)> valor;
    } cabecalhos[] = {
        {"Nota/Lote", "FF0000", [](const Coluna& c) { return c.tipo; }},
        {"Número", "FF2200", [](const Coluna& c) { return c.numero; }},
        {"Cod. Produto", "FF2200", [](const Coluna& c) { return c.produto; }},
        {"Desc. Produto", "FF2200", [&](const Coluna& c) { return descricao(c.produto); }},
        {"Quant. Produto", "FF2200",
         [&](const Coluna& c) { return c.tipo == Lote ? quantLote.value(c.numero) : QString(); }},
    };
    for (const auto& cab : cabecalhos) {
        linha = QStringLiteral("<tr bgcolor=\"") + QLatin1String(cab.cor) + QStringLiteral("\">") +
                Celula(QString::fromUtf8(cab.titulo), true) + Celula({}, false) + Celula({}, false) +
                Celula({}, false);
        for (const Coluna& c : colunas)
            linha += Celula(cab.valor(c), true);
        l << linha + QStringLiteral("</tr>");
    }

    AndamentoRelatorio andamento(QStringLiteral("Conferência de Produção"),
                                 static_cast<int>(componentes.size()));
    int passo = 0;
    for (const QString& comp : componentes) {
        andamento.Passo(++passo);
        QString celulas;
        Moeda saldoMov;
        QString primeiroProduto;
        bool achouNota = false;
        for (const Coluna& c : colunas) {
            Moeda soma;
            bool tem = false;
            // Each movement counts once, in the first column of its note or batch.
            for (qsizetype k = movimentos.size() - 1; k >= 0; --k) {
                Movimento& m = movimentos[k];
                if (m.usado || m.componente != comp || m.tipo != c.tipo || m.data != c.data ||
                    m.numero != c.numero)
                    continue;
                soma += m.quantidade;
                m.usado = true;
                tem = true;
            }
            if (tem && c.tipo == Nota && !achouNota) {
                achouNota = true;
                primeiroProduto = c.produto;
            }
            saldoMov += soma;
            celulas += Celula(soma == Moeda() ? QString() : FormataMoedaCurta(soma), true);
        }
        const Moeda saldo = TdmoB::SaldoEstoque(TdmoB::mat_pk(comp));
        const Moeda custo = TdmoB::MAT_PRCOM(comp);
        l << QStringLiteral("<tr>") + Celula(comp, false) + Celula(descricao(comp), false) +
                 Celula(primeiroProduto, false) + Celula(descricao(primeiroProduto), false) + celulas +
                 Celula(FormataMoedaCurta(saldoMov), true) + Celula(FormataMoedaCurta(saldo), true) +
                 Celula(FormataMoedaCurta(saldoMov - saldo), true) + Celula(FormataMoedaCurta(custo), true) +
                 Celula(FormataMoedaCurta(saldo * custo), true) + QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table></body></html>");
    return l;
}

void PlanConferenciaProducao() {
    QDateTime inicio = SomaMeses(-60, QDateTime(DataHoraServidor.date(), QTime(0, 0)));
    QDateTime fim(DataHoraServidor.date(), QTime(0, 0));
    if (!PedePeriodoRelatorio(1, inicio, fim)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("xls"), QStringLiteral("Planilha|*.xls"),
                                                    QStringLiteral("Conferencia_Producao.xls"));
    if (arquivo.isEmpty()) return;
    QStringList produtos;
    if (PerguntaSNTextos(QStringLiteral("Defina a opção:"), QStringLiteral("Um produto"),
                         QStringLiteral("Uma família"), FocoNao)) {
        QString mat;
        if (LocalizaMaterial(mat, QStringLiteral("b.mat_pm=\"S\""), QStringLiteral("Defina o produto:"),
                             false, QString(), 0) != u'L')
            return;
        produtos << mat;
    } else {
        int familia = 0;
        if (Localiza2(familia, Bdfb->FDCon, QStringLiteral("fm_ID"), QStringLiteral("fm_NOME"),
                      QStringLiteral("select fm_id,fm_nome from fmaterial"),
                      QStringLiteral("Selecione a Família de Materiais"), false) != u'L')
            return;
        produtos << QString();
        TNQuery q(QStringLiteral("select mat_id from materiais where fm_id=") + QString::number(familia) +
                  QStringLiteral(" order by mat_id"));
        for (; !q.Eof(); q.Next())
            produtos << q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed();
    }
    GravaArquivoRelatorioAvisa(arquivo, LinhasConferenciaProducao(inicio.date(), fim.date(), produtos));
}
