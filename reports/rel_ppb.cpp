#include "reports/rel_ppb.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/quantidade_por_unidade.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "stock/custos.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace {

const QString CabecalhoColunas = QStringLiteral(
    "     Nota Data     Produto                                                       Quant    Vlr.Unit.    "
    "Vlr.Total     Vlr.Icms    Lote Custo C/ PPB");
const QString Tracos = QString(141, u'-');

// Sales, transfers, returns and their entries of computers.
const char* const CfopsPPB =
    "5100,5101,5113,6100,6101,6113,5150,5151,6150,6151,6099,6107,5098,5116,1201,1202,"
    "1411,1151,1152,2201,2202,2411,2151,2152";

struct LinhaItem {
    int cfop = 0;
    QString num;
    QDateTime dh;
    QString mat_id, descricao, lop_id;
    Moeda quant, icms, prven;
    double prvenExato = 0; // with its ten decimals, for the item's value
};

struct Componente {
    QString mat_id, descricao;
    Moeda quant, custo;
};

struct Totais {
    Moeda quant, valor, ppb;
};

// The rows are kept in memory so the second section reads them again from the first.
std::vector<LinhaItem> LeItens(QDate inicio, QDate fim) {
    std::vector<LinhaItem> itens;
    TNQuery q(QStringLiteral("select a.itn_cfop,b.not_num,b.not_dh,a.mat_id,c.mat_descricao,a.itn_quant,"
                             "coalesce(a.itn_vicms,0) as itn_vicms,a.lop_id,a.itn_prven from "
                             "itemns a,notas b,"
                             "materiais c where a.not_id=b.not_id and a.mat_id=c.mat_id and "
                             "c.mat_ncm=\"8471.50.10\" and ") +
              NotaConfirmadaSQL(QStringLiteral("b.")) + QStringLiteral(" and b.not_dh_c is null and ") +
              PeriodoSQL(QStringLiteral("b.not_dh"), inicio, fim) + QStringLiteral(" and a.itn_cfop in(") +
              QLatin1String(CfopsPPB) + QStringLiteral(") order by b.not_dh"));
    for (; !q.Eof(); q.Next()) {
        LinhaItem l;
        l.cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        l.num = q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed();
        l.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        l.mat_id = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        l.descricao = q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed();
        l.quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda();
        // The ICMS the note stores for the item, the one the apportionment adds: on the whole operation,
        // with its expenses and its reduction.
        l.icms = q.FieldByName(QStringLiteral("ITN_VICMS")).AsMoeda();
        l.lop_id = q.FieldByName(QStringLiteral("LOP_ID")).AsString().trimmed();
        l.prven = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsMoeda();
        l.prvenExato = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat();
        itens.push_back(l);
    }
    return itens;
}

class Listagem {
public:
    explicit Listagem(QStringList& linhas) : linhas_(linhas) {}

    // One section: the rows whose signed quantity has the sign asked. False when a component has no cost.
    bool Secao(const std::vector<LinhaItem>& itens, bool vendas) {
        Totais t;
        for (const LinhaItem& l : itens) {
            // Entries are returns: their quantity counts negatively.
            const Moeda q = l.cfop > 4999 ? l.quant : -l.quant;
            if (vendas ? !(q > Moeda()) : !(q < Moeda())) continue;
            t.quant += q;
            const Moeda valor = ValorDoItem(q, l.prvenExato);
            t.valor += valor;

            Moeda ppb;
            if (!l.lop_id.isEmpty() && !CustoPPB(l, ppb)) return false;
            t.ppb += ppb;

            linhas_ << QStringList{AlinhaDireita(l.num, 9),
                                   FormataDataCurta(l.dh.date()),
                                   PreencheDireita(l.mat_id, 20, u' '),
                                   DescricaoColuna(l.descricao, 35, u' '),
                                   QString::number(l.cfop),
                                   AlinhaDireita(QuantidadeTexto(q), 5),
                                   ColunaValor(l.prven, 12),
                                   ColunaValor(valor, 12),
                                   ColunaValor(l.icms, 12),
                                   AlinhaDireita(l.lop_id, 7),
                                   ColunaValor(ppb, 12)}
                           .join(u' ');
        }
        linhas_ << Tracos
                << QString(78, u' ') + AlinhaDireita(QuantidadeTexto(t.quant), 8) + QString(14, u' ') +
                       ColunaValor(t.valor, 12) + QString(22, u' ') + ColunaValor(t.ppb, 12)
                << Tracos;
        return true;
    }

    void Resumo() {
        for (const Componente& c : componentes_)
            linhas_ << QString(16, u' ') + PreencheDireita(c.mat_id, 20, u' ') + u' ' +
                           DescricaoColuna(c.descricao, 35, u' ') + u' ' +
                           AlinhaDireita(QuantidadeTexto(c.quant), 5) + QString(36, u' ') +
                           ColunaValor(c.custo, 12);
    }

private:
    // The cost of the batch's PPB components for the item's quantity, added to the summary.
    bool CustoPPB(const LinhaItem& l, Moeda& ppb) {
        TNQuery q(
            QStringLiteral("select a.mat_id,a.ilp_quant,b.mat_descricao from itemlp a,materiais b where "
                           "a.mat_id=b.mat_id and b.mat_ppb=\"S\" and a.lop_id=") +
            NumeroSQL(l.lop_id.toDouble()) + QStringLiteral(" order by a.ilp_id"));
        for (; !q.Eof(); q.Next()) {
            const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
            Moeda custo = TdmoB::busca_ultimo_custo(codigo, l.dh);
            if (custo == Moeda()) custo = TdmoB::MAT_PRCOM(codigo);
            if (custo == Moeda()) {
                MostraMensagem(
                    QStringLiteral("O ítem ") + codigo +
                    QStringLiteral(" está com o custo zerado. Atualize seu custo e repita esta operação."));
                return false;
            }
            const Moeda quant =
                l.quant * QuantidadePorUnidade::Lida(q.FieldByName(QStringLiteral("ILP_QUANT")).Valor());
            const Moeda valor = quant * custo;
            ppb += valor;
            auto c = std::find_if(componentes_.begin(), componentes_.end(),
                                  [&](const Componente& x) { return x.mat_id == codigo; });
            if (c == componentes_.end()) {
                componentes_.push_back({codigo,
                                        q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
                                        quant, valor});
            } else {
                c->quant += quant;
                c->custo += valor;
            }
        }
        return true;
    }

    QStringList& linhas_;
    std::vector<Componente> componentes_;
};

} // namespace

bool MontaRelPPB(QDate inicio, QDate fim, QStringList& linhas) {
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Relatorio de PPB no Intervalo de ") + FormataData(inicio) +
                  QStringLiteral(" a ") + FormataData(fim)
           << Tracos << CabecalhoColunas;
    const std::vector<LinhaItem> itens = LeItens(inicio, fim);
    Listagem listagem(linhas);
    if (!listagem.Secao(itens, true)) return false;
    linhas << Tracos << QStringLiteral("DEVOLUCOES") << QString() << CabecalhoColunas;
    if (!listagem.Secao(itens, false)) return false;
    listagem.Resumo();
    return true;
}

void RelPPB() {
    QDateTime fim = DataHoraServidor;
    QDateTime inicio = DataHoraServidor.addDays(-30);
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    QStringList linhas;
    if (!MontaRelPPB(inicio.date(), fim.date(), linhas)) return;
    MostraListagem(linhas);
}
