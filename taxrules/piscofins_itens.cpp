#include "taxrules/piscofins_itens.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/regime_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_interno.h"
#include "taxrules/piscofins_produto.h"
#include "taxrules/tabela_aliquotas.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <vector>

using cfop_interno::NaLista;

namespace {

struct ItemPisCofins {
    int itn_id = 0;
    int cfop = 0;
    Moeda quant;
    double preco = 0; // the stored price with its ten decimals
    Moeda ipc;        // exempt quantity, with its fractions (goods sold by weight)
    Moeda despesa, vipidevol, vicms;
    Moeda vicmsDestacado; // what the supplier's document charged, credited or not
    QString mat_id, descricao;
    QString cstProduto; // the situation the law gives the goods' sale; empty: the operation's
    Moeda valor;        // quantity × unit price
};

struct NotaPisCofins {
    int not_id = 0;
    QString tipo, es, uf, situacao;
    QDateTime dh;
    Moeda cabecalho; // freight + insurance - discount
    std::vector<ItemPisCofins> itens;
};

// What one item gets, as SQL texts.
struct ValoresPisCofins {
    QString cst, bc = QStringLiteral("0"), aliqPis = QStringLiteral("0"), valorPis = QStringLiteral("0"),
                 aliqCof = QStringLiteral("0"), valorCof = QStringLiteral("0");
};

bool RegraCumulativa() {
    return InterruptorEmpresa(QStringLiteral("RegraPisCofinsCumulativo"), CNPJEmpresa);
}

bool LeNota(int not_id, bool simulado, NotaPisCofins& nota) {
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from notas where not_id=%1").arg(not_id)) !=
        QLatin1String("1"))
        return false;
    TNQuery q(
        QStringLiteral("select b.itn_id,b.itn_cfop,b.itn_quant,b.itn_prven,b.%1,b.itn_despesa,"
                       "b.itn_vipidevol,b.itn_vicms,b.mat_id,b.mat_descricao,a.not_tipo,a.not_dh,a.not_es,"
                       "a.not_uf,a.not_situacao,(coalesce(a.not_frete,0)+coalesce(a.not_seguro,0)-coalesce(a."
                       "not_desconto,0)),m.mat_cst_pis_cofins,b.itn_vicms_destacado "
                       "from notas a join itemns b on a.not_id=b.not_id left join materiais m on "
                       "m.mat_id=b.mat_id where a.not_id=%2 order by b.itn_id")
            .arg(simulado ? QStringLiteral("itn_ipc_quant_simulado") : QStringLiteral("itn_ipc_quant"))
            .arg(not_id));
    if (q.Eof()) return false;
    nota.not_id = not_id;
    nota.tipo = q.Fields(10).AsString().trimmed();
    nota.dh = q.Fields(11).AsDateTime();
    nota.es = q.Fields(12).AsString().trimmed();
    nota.uf = q.Fields(13).AsString().trimmed();
    nota.situacao = q.Fields(14).AsString().trimmed();
    nota.cabecalho = q.Fields(15).AsMoeda();
    for (; !q.Eof(); q.Next()) {
        ItemPisCofins i;
        i.itn_id = q.Fields(0).AsInteger();
        i.cfop = q.Fields(1).AsInteger();
        i.quant = q.Fields(2).AsMoeda();
        i.preco = q.Fields(3).AsFloat();
        // A negative count exempts nothing, as the situation code already reads it.
        i.ipc = std::max(Moeda(), q.Fields(4).AsMoeda());
        i.despesa = q.Fields(5).AsMoeda();
        i.vipidevol = q.Fields(6).AsMoeda();
        i.vicms = q.Fields(7).AsMoeda();
        i.vicmsDestacado = q.Fields(17).AsMoeda();
        i.mat_id = q.Fields(8).AsString();
        i.descricao = q.Fields(9).AsString();
        i.cstProduto = q.Fields(16).AsString().trimmed();
        i.valor = ValorDoItem(i.quant, i.preco);
        nota.itens.push_back(i);
    }
    return true;
}

// The ICMS the purchase a return names charged on the item's goods, for the units returned: a line typed
// rather than taken from that purchase keeps none of its own.
Moeda IcmsDaCompraDevolvida(int not_id, const ItemPisCofins& i) {
    TNQuery q(
        QStringLiteral("select first 1 c.itn_quant,c.itn_vicms,c.itn_vicms_destacado from notas_nfref r "
                       "join notas n on (r.ref_tipo in(\"NFE\",\"NF\") and n.not_id=r.ref_id_doc) or "
                       "(r.ref_tipo=\"CHV\" and n.not_chave_nfe=r.ref_texto) join itemns c on "
                       "c.not_id=n.not_id where r.not_id=") +
        QString::number(not_id) + QStringLiteral(" and n.not_es=\"E\" and c.mat_id=") + TextoSQL(i.mat_id) +
        QStringLiteral(" and c.itn_quant>0 order by c.itn_id"));
    if (q.Eof()) return {};
    const Moeda icms = std::max(q.Fields(1).AsMoeda(), q.Fields(2).AsMoeda());
    return Arredonda(icms * i.quant / q.Fields(0).AsMoeda());
}

// The ICMS an issued note's item may take from its base; D not above half the item's value.
Moeda DeducaoIcms(const NotaPisCofins& nota, const ItemPisCofins& i) {
    if (!nota.dh.isValid() || !IcmsForaDaBaseVenda(nota.dh.date())) return {};
    const auto tipo = [&](std::initializer_list<const char*> tipos) {
        for (const char* t : tipos)
            if (nota.tipo == QLatin1String(t)) return true;
        return false;
    };
    // the ICMS charged on the acquisition, whether the company credits it or not
    if (IcmsForaDaBaseCredito(nota.dh.date()) && tipo({"C", "DC"})) {
        const Moeda proprio = std::max(i.vicms, i.vicmsDestacado);
        return proprio > Moeda() || nota.tipo != u"DC" ? proprio : IcmsDaCompraDevolvida(nota.not_id, i);
    }
    if (tipo({"V", "VC", "DV"})) return i.vicms;
    if (i.cfop != 5922 && i.cfop != 6922) return {};
    Moeda d;
    if (nota.situacao == QLatin1String("N") &&
        PerguntaSN(i.mat_id + QStringLiteral(" - ") + i.descricao +
                       QStringLiteral("\r\rDeseja informar um valor de ICMS desse ítem \r"
                                      "para que seja abatido da Base de Cálculo de Pis/Cofins?"),
                   FocoNao)) {
        if (!PedeCentavos(d, QStringLiteral("Informe o valor do ICMS:"), QStringLiteral("Valor Inválido."),
                          u'D', 0))
            d = Moeda();
    }
    // A negative value would raise the base instead of lowering it.
    if (d > i.valor / Moeda(2) || d < Moeda()) {
        MostraMensagem(QStringLiteral("Valor inválido."));
        d = Moeda();
    }
    return d;
}

Moeda Percentual(Moeda base, Moeda aliquota) {
    return base * aliquota / Moeda(100);
}

// Nothing written: an import, or an export return, keeps what it has.
bool ImportacaoMantida(const NotaPisCofins& nota, int cfop) {
    return nota.uf == QLatin1String("EX") && (cfop < 5000 || NaLista(cfop, {7201, 7202, 7553, 7556}));
}

// An item that keeps what it has: only its simulated twins take the same values.
void Mantem(TransacaoBanco& t, int not_id, int itn_id, bool simulado) {
    if (!simulado) return;
    t.Executa(
        QStringLiteral("update itemns set pis_cst_simulado=pis_cst,pis_bc_simulado=pis_bc,"
                       "pis_aliq_simulado=pis_aliq,pis_valor_simulado=pis_valor,cof_cst_simulado=cof_cst,"
                       "cof_bc_simulado=cof_bc,cof_aliq_simulado=cof_aliq,cof_valor_simulado=cof_valor "
                       "where itn_id=%1 and not_id=%2")
            .arg(itn_id)
            .arg(not_id));
}

void Grava(TransacaoBanco& t, int not_id, int itn_id, bool simulado, const ValoresPisCofins& v) {
    const QString s = simulado ? QStringLiteral("_simulado") : QString();
    t.Executa(QStringLiteral("update itemns set pis_cst") + s + u'=' + TextoSQL(v.cst) +
              QStringLiteral(",pis_bc") + s + u'=' + v.bc + QStringLiteral(",pis_aliq") + s + u'=' +
              v.aliqPis + QStringLiteral(",pis_valor") + s + u'=' + v.valorPis + QStringLiteral(",cof_cst") +
              s + u'=' + TextoSQL(v.cst) + QStringLiteral(",cof_bc") + s + u'=' + v.bc +
              QStringLiteral(",cof_aliq") + s + u'=' + v.aliqCof + QStringLiteral(",cof_valor") + s + u'=' +
              v.valorCof + QStringLiteral(" where itn_id=%1 and not_id=%2").arg(itn_id).arg(not_id));
}

void Tributa(ValoresPisCofins& v, Moeda base, Moeda aliqPis, Moeda aliqCof, const QString& textoPis,
             const QString& textoCof) {
    v.bc = FormataValorPonto(base);
    v.aliqPis = textoPis;
    v.valorPis = FormataValorPonto(Percentual(base, aliqPis));
    v.aliqCof = textoCof;
    v.valorCof = FormataValorPonto(Percentual(base, aliqCof));
}

// `somente`: the items written (the others still count in the note's shares); none, every item.
void DefinePisCofins(TransacaoBanco& t, int not_id, bool simulado, const QSet<int>* somente = nullptr) {
    // The note held before its items are read: what is written follows from them as they are, not as
    // another workstation left them a moment before.
    if (t.Trava(QStringLiteral("update notas set not_id=not_id where not_id=%1").arg(not_id)) == 0) return;
    NotaPisCofins nota;
    if (!LeNota(not_id, simulado, nota)) return;
    // The cumulative regime takes no credit on purchases.
    const bool regraCumulativa = TdmoB::PisCofinsCumulativo(nota.dh.date());
    const TdmoB::AliquotasPisCofins aliquotas = TdmoB::AliquotasBasicasPisCofins(nota.dh.date());
    const Moeda aliqPis = aliquotas.pis;
    const Moeda aliqCof = aliquotas.cofins;
    const QString textoPis = NumeroSQL(aliqPis.ParaDouble());
    const QString textoCof = NumeroSQL(aliqCof.ParaDouble());
    Moeda total;
    for (const ItemPisCofins& i : nota.itens)
        total += i.valor;

    for (const ItemPisCofins& i : nota.itens) {
        if (somente && !somente->contains(i.itn_id)) continue;
        const Moeda adicoes =
            (total > Moeda() ? nota.cabecalho * i.valor / total : Moeda()) + i.despesa + i.vipidevol;
        const Moeda d = simulado ? Moeda() : DeducaoIcms(nota, i);
        ValoresPisCofins v;
        v.cst = TCfopClass::CFOP_Cst_Pis_Cofins(i.cfop, i.quant, i.ipc);

        if (regraCumulativa && nota.es == QLatin1String("E") && nota.uf != QLatin1String("EX")) {
            v.cst = QStringLiteral("70");
            Grava(t, not_id, i.itn_id, simulado, v);
            continue;
        }
        if (!TCfopClass::CFOP_Inside_Pis_Cofins_Data(i.cfop, nota.dh)) {
            Grava(t, not_id, i.itn_id, simulado, v);
            continue;
        }
        const Moeda cheia = i.valor + adicoes - d;
        // Goods the law takes out of the sale's contribution: their revenue as the base, as the exempt
        // computer units have it, at no rate and no value; their entry with no credit, so with no base.
        if (const QString cst = CstPisCofinsDoItem(v.cst, i.cstProduto);
            cst != v.cst && !ImportacaoMantida(nota, i.cfop)) {
            v.cst = cst;
            if (nota.es != QLatin1String("E")) v.bc = FormataValorPonto(cheia);
            Grava(t, not_id, i.itn_id, simulado, v);
            continue;
        }
        const bool amazonas = nota.uf == QLatin1String("AM") &&
                              ((nota.es == QLatin1String("E") && !NaLista(i.cfop, {{2200, 2202}, 2411})) ||
                               (nota.es == QLatin1String("S") && NaLista(i.cfop, {6201, 6202, 6410, 6411})));
        if (amazonas) {
            const Moeda pis = AliquotaPisZonaFranca(nota.dh.date());
            const Moeda cofins = AliquotaCofinsZonaFranca(nota.dh.date());
            Tributa(v, cheia, pis, cofins, NumeroSQL(pis.ParaDouble()), NumeroSQL(cofins.ParaDouble()));
            Grava(t, not_id, i.itn_id, simulado, v);
            continue;
        }
        if (ImportacaoMantida(nota, i.cfop)) {
            Mantem(t, not_id, i.itn_id, simulado);
            continue;
        }
        if (i.ipc == Moeda()) {
            Tributa(v, cheia, aliqPis, aliqCof, textoPis, textoCof);
        } else if (i.quant - i.ipc <= Moeda()) {
            v.bc = FormataValorPonto(cheia);
        } else {
            // The taxable quantity and its share of the additions and of the ICMS deduction.
            const Moeda k = i.quant - i.ipc;
            const Moeda base = ValorDoItem(k, i.preco) + (adicoes - d) * k / i.quant;
            Tributa(v, base, aliqPis, aliqCof, textoPis, textoCof);
        }
        Grava(t, not_id, i.itn_id, simulado, v);
    }
}

} // namespace

bool TdmoB::EmpresaLucroReal() {
    return Bdfb->SelectUmValor(QStringLiteral("select real_presumido from config")).trimmed() ==
           QLatin1String("R");
}

bool TdmoB::PisCofinsCumulativo(QDate dia) {
    // The regime kept for the document's own year: today's "Regime de Apuração" may be another year's.
    return RegraCumulativa() || RegimeCumulativoNoDia(dia);
}

TdmoB::AliquotasPisCofins TdmoB::AliquotasBasicasPisCofins(QDate dia) {
    const bool cumulativo = PisCofinsCumulativo(dia);
    return {AliquotaPisRegime(cumulativo, dia), AliquotaCofinsRegime(cumulativo, dia)};
}

void TdmoB::Define_Pis_Cof_NF(int not_id) {
    // A failure was told and ends the caller's operation, as a failed statement does.
    if (!EmTransacao([&](TransacaoBanco& t) { DefinePisCofins(t, not_id, false); })) throw AbortaSilencioso{};
}

void TdmoB::Define_Pis_Cof_NF_Itens(int not_id, const QSet<int>& itens) {
    if (!EmTransacao([&](TransacaoBanco& t) { DefinePisCofins(t, not_id, false, &itens); }))
        throw AbortaSilencioso{};
}

void TdmoB::Define_Pis_Cof_NF_simulado(int not_id) {
    if (!EmTransacao([&](TransacaoBanco& t) { DefinePisCofins(t, not_id, true); })) throw AbortaSilencioso{};
}

bool IcmsForaDaBaseVenda(QDate data) {
    return data.isValid() && data >= QDate(2021, 5, 18);
}

bool IcmsForaDaBaseCredito(QDate data) {
    return data.isValid() &&
           TaxaVigente(TabelaAliquotasContribuicoes(), "BR", "icms-fora-base-credito", data).value_or(0) > 0;
}
