#include "reports/rel_movimentacao.h"
#include "core/textos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/quantidade_por_unidade.h"
#include "core/relatorioweb.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "stock/quantidades.h"

#include <QHash>

#include <array>
#include <vector>

namespace {

const QString NotaValida =
    NotaConfirmadaSQL(QStringLiteral("a.")) +
    QStringLiteral(" and a.not_dh_c is null and coalesce(trim(a.not_vinculada),\"\")=\"\" and ");
const QString CfopsEntradaFora = QStringLiteral(
    " and not (coalesce(b.itn_cfop,0) between 1551 and 1555 or b.itn_cfop between 2551 and 2555 or "
    "b.itn_cfop between 3551 and 3555)");
const QString CfopsSaidaFora = QStringLiteral(
    " and not (coalesce(b.itn_cfop,0) between 5551 and 5555 or b.itn_cfop between 6551 and 6555 or "
    "b.itn_cfop between 7551 and 7555 or b.itn_cfop in(5922,6922,7922))");
// A confirmed batch, not in the customer's hands, not cancelled.
const QString LoteContado = QStringLiteral(
    "l.lop_situacao=\"C\" and coalesce(trim(l.lop_posse),\"\")=\"\" and l.lop_data_c is null and ");

bool PedePeriodo(QDate& inicio, QDate& fim) {
    const QDate hoje = DataHoraServidor.date();
    QDateTime i(hoje.addDays(-30), QTime(0, 0));
    QDateTime f(hoje, QTime(0, 0));
    if (!PedePeriodoRelatorio(2, i, f)) return false;
    inicio = i.date();
    fim = f.date();
    return true;
}

enum Contador { EntNF, SaiP, EntP, SaiNF, SaiCF, Contadores };

struct ProdutoMovimento {
    QString familia, codigo, descricao, ncm;
    std::array<Moeda, Contadores> soma{};
};

// Adds each (code, quantity) row to the counter of the product with that code; unknown codes are left out.
void Soma(const QString& select, Contador c, std::vector<ProdutoMovimento>& produtos,
          const QHash<QString, int>& posicao) {
    TNQuery q(select);
    for (; !q.Eof(); q.Next()) {
        const auto p = posicao.constFind(q.Fields(0).AsString());
        if (p == posicao.constEnd()) continue;
        produtos[*p].soma[c] += q.Fields(1).AsMoeda();
    }
}

} // namespace

bool MontaMovimentacaoFiscal(QDate inicio, QDate fim, QStringList& linhas) {
    linhas << QStringLiteral("Relatorio de Movimentacao Fiscal no Intervalo de ") + FormataData(inicio) +
                  QStringLiteral(" a ") + FormataData(fim);
    AndamentoRelatorio andamento(QStringLiteral("Movimentação Fiscal"), Contadores + 1);
    std::vector<ProdutoMovimento> produtos;
    QHash<QString, int> posicao;
    {
        TNQuery q(QStringLiteral("select fm_nome,mat_id,mat_descricao,mat_ncm from materiais a left join "
                                 "fmaterial b on a.fm_id=b.fm_id order by fm_nome,mat_id"));
        for (; !q.Eof(); q.Next()) {
            ProdutoMovimento p;
            p.familia = q.Fields(0).AsString().trimmed();
            p.codigo = q.Fields(1).AsString();
            p.descricao = q.Fields(2).AsString().trimmed();
            p.ncm = q.Fields(3).AsString().trimmed();
            // The first product of a code takes its rows.
            if (!posicao.contains(p.codigo)) posicao.insert(p.codigo, int(produtos.size()));
            produtos.push_back(p);
        }
    }
    const QString periodoNota = PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim);
    const QString periodoLote = PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim);
    const std::array<std::pair<Contador, QString>, Contadores> somas = {{
        {EntNF,
         QStringLiteral("select b.mat_id,sum(b.itn_quant) from notas a,itemns b where a.not_id=b.not_id "
                        "and ") +
             NotaValida + periodoNota +
             QStringLiteral(" and a.not_es=\"E\" and coalesce(a.not_posicao,\"\")<>\"T\"") +
             CfopsEntradaFora + QStringLiteral(" group by b.mat_id")},
        {SaiNF,
         QStringLiteral("select b.mat_id,sum(b.itn_quant) from notas a,itemns b where a.not_id=b.not_id "
                        "and ") +
             NotaValida + periodoNota + QStringLiteral(" and a.not_es=\"S\"") + CfopsSaidaFora +
             QStringLiteral(" group by b.mat_id")},
        {SaiCF,
         QStringLiteral("select b.mat_id,sum(b.icf_quant) from ecf a,item_ecf b where a.cf_id=b.cf_id and "
                        "coalesce(trim(a.cf_cancelado),\"\")=\"\" and "
                        "coalesce(trim(b.icf_cancelado),\"\")=\"\" and ") +
             PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim) + QStringLiteral(" group by b.mat_id")},
        {SaiP, QStringLiteral("select i.mat_id,sum(i.ilp_quant*l.lop_quant) from lotep l,itemlp i where "
                              "l.lop_id=i.lop_id and ") +
                   LoteContado + periodoLote + QStringLiteral(" group by i.mat_id")},
        {EntP, QStringLiteral("select l.mat_id,sum(l.lop_quant) from lotep l where ") + LoteContado +
                   periodoLote + QStringLiteral(" group by l.mat_id")},
    }};
    int feitos = 0;
    for (const auto& [contador, select] : somas) {
        if (!andamento.Continua(++feitos)) return false;
        Soma(select, contador, produtos, posicao);
    }
    linhas << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Família         Ítem                 Descrição                                      "
                  "    NCM          Ent NF     Sai P     Ent P    Sai NF    Sai CF     Saldo")
           << QString();
    for (const ProdutoMovimento& p : produtos) {
        const auto& s = p.soma;
        if (std::all_of(s.begin(), s.end(), [](Moeda m) { return m == Moeda(); })) continue;
        const Moeda saldo = s[EntNF] - s[SaiP] + s[EntP] - s[SaiNF] - s[SaiCF];
        QString linha = DescricaoColuna(p.familia, 15) + u' ' + CampoEsquerda(p.codigo.trimmed(), 20) + u' ' +
                        DescricaoColuna(p.descricao, 50) + u' ' + CampoEsquerda(p.ncm, 10) + u' ';
        for (Moeda m : {s[EntNF], s[SaiP], s[EntP], s[SaiNF], s[SaiCF], saldo})
            linha += CampoDireita(QuantidadeTexto(m), 8) + QStringLiteral("  ");
        linha.chop(2);
        linhas << linha + QStringLiteral("   ");
    }
    return andamento.Continua(++feitos);
}

void RelMovimentacaoFiscal() {
    QDate inicio, fim;
    if (!PedePeriodo(inicio, fim)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    if (MontaMovimentacaoFiscal(inicio, fim, linhas)) MostraListagem(linhas);
}

void TituloMovimentacaoFiscalProducao(QDate inicio, QDate fim, QStringList& linhas) {
    linhas << QStringLiteral("Relatorio Fiscal de Produção no Intervalo de ") + FormataData(inicio) +
                  QStringLiteral(" a ") + FormataData(fim);
}

void MontaMovimentacaoFiscalProducao(QDate inicio, QDate fim, const QString& mat_id, QStringList& linhas) {
    {
        TNQuery q(
            QStringLiteral("select b.fm_nome,a.mat_descricao,a.mat_ncm from materiais a left join fmaterial "
                           "b on a.fm_id=b.fm_id where a.mat_id=") +
            TextoSQL(mat_id));
        linhas << QString()
               << QStringLiteral("Família: ") + q.Fields(0).AsString() + QStringLiteral("     Ítem: ") +
                      mat_id + QStringLiteral(" - ") + q.Fields(1).AsString() + QStringLiteral("     NCM: ") +
                      q.Fields(2).AsString()
               << QString();
    }
    const QString periodo = PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim);
    Moeda consumido, produzido;
    {
        TNQuery q(
            QStringLiteral("select l.lop_id,l.lop_data,i.ilp_quant*l.lop_quant from lotep l,itemlp i where "
                           "l.lop_id=i.lop_id and ") +
            LoteContado + periodo + QStringLiteral(" and i.mat_id=") + TextoSQL(mat_id) +
            QStringLiteral(" order by l.lop_id"));
        for (; !q.Eof(); q.Next()) {
            const Moeda quant = q.Fields(2).AsMoeda();
            consumido += quant;
            linhas << CampoDireita(q.Fields(0).AsString(), 15) + u' ' + TextoColuna(q.Fields(1)) +
                          QStringLiteral("  ") + CampoDireita(QuantidadeTexto(-quant), 15);
        }
    }
    linhas << QString();
    {
        TNQuery q(QStringLiteral("select l.lop_id,l.lop_data,l.lop_quant from lotep l where ") + LoteContado +
                  periodo + QStringLiteral(" and l.mat_id=") + TextoSQL(mat_id) +
                  QStringLiteral(" order by l.lop_id"));
        for (; !q.Eof(); q.Next()) {
            const Moeda quant = q.Fields(2).AsMoeda();
            produzido += quant;
            linhas << CampoDireita(q.Fields(0).AsString(), 15) + u' ' + TextoColuna(q.Fields(1)) +
                          QStringLiteral("  ") + CampoDireita(QuantidadeTexto(quant), 15);
        }
    }
    linhas << QString()
           << QStringLiteral("Total Saída: ") + QuantidadeTexto(-consumido) +
                  QStringLiteral("      Total Entrada: ") + QuantidadeTexto(produzido) +
                  QStringLiteral("      Total: ") + QuantidadeTexto(produzido - consumido);
}

void RelMovimentacaoFiscalProducao() {
    QDate inicio, fim;
    if (!PedePeriodo(inicio, fim)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    TituloMovimentacaoFiscalProducao(inicio, fim, linhas);
    QString mat;
    if (Localiza2Texto(mat, Bdfb->FDCon, QStringLiteral("MAT_ID"), QStringLiteral("MAT_DESCRICAO"),
                       QStringLiteral("select mat_id,mat_descricao from materiais"),
                       QStringLiteral("Escolha o ítem:"), false) != u'L')
        return;
    MontaMovimentacaoFiscalProducao(inicio, fim, mat, linhas);
    MostraListagem(linhas);
}

namespace {

struct SaldoNotasLotes {
    QString codigo;
    Moeda notas, lotes;
};

// Runs a statement built on a typed id list; a list the database refuses is told and counts nothing.
template <typename F> void PorLinha(const QString& select, F&& linha) {
    try {
        TNQuery q(select);
        for (; !q.Eof(); q.Next())
            linha(q);
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
    }
}

// The typed ids rebuilt as numbers, so nothing else reaches the statement; a list with anything but
// ids comes back empty, which the database refuses like the malformed list it is.
QString ListaIds(const QString& texto) {
    QStringList ids;
    for (const QString& parte : texto.split(u',')) {
        bool ok = false;
        const qint64 id = parte.trimmed().toLongLong(&ok);
        if (!ok) return {};
        ids << QString::number(id);
    }
    return ids.join(u',');
}

} // namespace

void MontaNotasXLotes(const QString& notas, const QString& lotes, QStringList& linhas) {
    linhas << QStringLiteral("Consolidação Notas X Lotes") << QStringLiteral("IDs Notas: ") + notas
           << QStringLiteral("Números Lotes: ") + lotes << QStringLiteral("<hr>")
           << QStringLiteral("Codigo                    Notas      Lotes      Saldo");
    std::vector<SaldoNotasLotes> saldos;
    QHash<QString, int> posicao;
    auto de = [&](const QString& codigo) -> SaldoNotasLotes& {
        auto p = posicao.constFind(codigo);
        if (p != posicao.constEnd()) return saldos[*p];
        posicao.insert(codigo, int(saldos.size()));
        saldos.push_back({codigo});
        return saldos.back();
    };
    PorLinha(
        QStringLiteral("select b.mat_id,b.itn_quant,a.not_es from notas a,itemns b where a.not_id=b.not_id "
                       "and a.not_id in(") +
            ListaIds(notas) + u')',
        [&](const TNQuery& q) {
            // As the note carried it: 2,5 kg is not 3.
            const Moeda quant = q.Fields(1).AsMoeda();
            SaldoNotasLotes& s = de(q.Fields(0).AsString().trimmed());
            s.notas += q.Fields(2).AsString() == QStringLiteral("E") ? quant : -quant;
        });
    PorLinha(QStringLiteral("select i.mat_id,i.ilp_quant,l.lop_quant from lotep l,itemlp i where "
                            "l.lop_id=i.lop_id and l.lop_id in(") +
                 ListaIds(lotes) + u')',
             [&](const TNQuery& q) {
                 const Moeda usado = QuantidadePorUnidade::Lida(q.Fields(1).Valor()) * q.Fields(2).AsMoeda();
                 de(q.Fields(0).AsString().trimmed()).lotes -= usado;
             });
    for (const SaldoNotasLotes& s : saldos)
        linhas << CampoEsquerda(s.codigo, 20) + u' ' + CampoDireita(QuantidadeTexto(s.notas), 10) + u' ' +
                      CampoDireita(QuantidadeTexto(s.lotes), 10) + u' ' +
                      CampoDireita(QuantidadeTexto(s.notas + s.lotes), 10);
    linhas << QStringLiteral("<hr>");
}

void RelNotasXLotes() {
    QString notas, lotes;
    if (!PedeTexto(QStringLiteral("Informe os IDs das notas:"), notas)) return;
    if (!PedeTexto(QStringLiteral("Informe os Números dos lotes:"), lotes)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    MontaNotasXLotes(notas, lotes, linhas);
    MostraListagem(linhas);
}
