#include "notes/notas_itens_lote.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"
#include "taxrules/situacao_icms.h"
#include "taxrules/situacao_ipi.h"

#include <cmath>
#include <vector>

namespace {

QString Id(int v) {
    return QString::number(v);
}

// An item the operation read among its note's and then found gone: the whole operation is undone.
const QString MsgItemRemovido = QStringLiteral("O ítem foi removido em outra estação. Nada foi alterado.");

} // namespace

QStringList ColunasValorItem() {
    return {QStringLiteral("itn_prven"),    QStringLiteral("itn_bc_ipi"), QStringLiteral("itn_vipi"),
            QStringLiteral("itn_bc_icms"),  QStringLiteral("itn_vicms"),  QStringLiteral("itn_bc_st"),
            QStringLiteral("itn_vicms_st"), QStringLiteral("pis_bc"),     QStringLiteral("pis_valor"),
            QStringLiteral("cof_bc"),       QStringLiteral("cof_valor")};
}

QString CstsSemIcms() {
    QStringList csts;
    for (const QString& origem : OrigensMercadoria())
        for (const char* cst : {"30", "40", "41", "50", "51", "60", "90"})
            csts << u'"' + origem + QLatin1String(cst) + u'"';
    return csts.join(u',');
}

void MultiplicaValoresItens(TransacaoBanco& t, int not_id, double fator) {
    const QString k = NumeroSQL(fator);
    QStringList partes;
    for (const QString& c : ColunasValorItem())
        partes << c + u'=' + c + u'*' + k;
    t.Executa(QStringLiteral("update itemns set ") + partes.join(u',') + QStringLiteral(" where not_id=") +
              Id(not_id));
}

std::optional<double> FatorRateio(Moeda valor, Moeda produtos) {
    if (produtos == Moeda(0)) return std::nullopt;
    return (valor.ParaDouble() + produtos.ParaDouble()) / produtos.ParaDouble();
}

double PrecoTruncado(double preco, int casas) {
    const double potencia = casas == 4 ? 10000.0 : 100.0;
    // The product is taken to nine decimals first, so a price stored as 1.23 doesn't cut to 1.22.
    return std::trunc(ArredondaCasas(9, preco * potencia)) / potencia;
}

void TruncaPrecosItens(TransacaoBanco& t, int not_id, int casas) {
    struct Preco {
        int itn_id;
        double preco;
    };
    std::vector<Preco> precos;
    for (TNQuery q(QStringLiteral("select itn_id,itn_prven from itemns where not_id=") + Id(not_id));
         !q.Eof(); q.Next())
        precos.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsFloat()});
    for (const Preco& p : precos)
        t.Reivindica(QStringLiteral("update itemns set itn_prven=") +
                         NumeroSQL(PrecoTruncado(p.preco, casas)) + QStringLiteral(" where itn_id=") +
                         Id(p.itn_id) + QStringLiteral(" and not_id=") + Id(not_id),
                     MsgItemRemovido);
}

void ArredondaPisCofinsNota(TransacaoBanco& t, int not_id) {
    // A note whose document went out keeps the amounts it was sent with.
    t.Reivindica(QStringLiteral("update notas set not_vpis=round(not_vpis,2),not_vcofins=round(not_vcofins,"
                                "2) where not_status_xml is null and not_id=") +
                     Id(not_id),
                 MsgNFeNaoAlteravel);
    t.Executa(QStringLiteral("update itemns set pis_valor=round(pis_valor,2),cof_valor=round(cof_valor,2) "
                             "where not_id=") +
              Id(not_id));
}

void ZeraDespesasItens(TransacaoBanco& t, int not_id) {
    t.Executa(QStringLiteral("update itemns set itn_despesa=0,itn_vipi_custo=null where not_id=") +
              Id(not_id));
}

bool RateiaDespesaItens(TransacaoBanco& t, int not_id, Moeda valor, Moeda produtos) {
    if (produtos == Moeda(0)) return false;
    const double f = valor.ParaDouble() / produtos.ParaDouble();
    struct Parte {
        int itn_id;
        double despesa, total;
    };
    std::vector<Parte> partes;
    for (TNQuery q(QStringLiteral("select itn_id,itn_despesa,itn_quant*itn_prven as vt_item from itemns "
                                  "where not_id=") +
                   Id(not_id));
         !q.Eof(); q.Next())
        partes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsFloat(), q.Fields(2).AsFloat()});
    if (f < 0)
        for (const Parte& p : partes)
            // Compared at the four decimals the money holds, so an expense taken whole stays possible.
            if (Moeda::DeDouble(f * p.total + p.despesa) < Moeda(0)) return false;
    // an expense lessened holds no more IPI kept as cost than is left of it
    for (const Parte& p : partes) {
        const QString parte = NumeroSQL(f * p.total);
        t.Reivindica(QStringLiteral("update itemns set itn_despesa=itn_despesa+") + parte +
                         QStringLiteral(",itn_vipi_custo=minvalue(itn_vipi_custo,itn_despesa+") + parte +
                         QStringLiteral(") where itn_id=") + Id(p.itn_id) + QStringLiteral(" and not_id=") +
                         Id(not_id),
                     MsgItemRemovido);
    }
    return true;
}

namespace {

// The items `filtro` ("and ..." on ITEMNS) keeps share `valor`.
bool SomaDespesaEmCentavos(TransacaoBanco& t, int not_id, Moeda valor, const QString& filtro) {
    struct Parte {
        int itn_id;
        Moeda valor, despesa;
    };
    std::vector<Parte> partes;
    Moeda soma;
    for (TNQuery q(QStringLiteral("select itn_id,itn_quant,itn_prven from itemns where not_id=") +
                   Id(not_id) + filtro + QStringLiteral(" order by itn_id"));
         !q.Eof(); q.Next()) {
        partes.push_back(
            {q.Fields(0).AsInteger(), ValorDoItem(q.Fields(1).AsMoeda(), q.Fields(2).AsFloat()), {}});
        soma += partes.back().valor;
    }
    if (partes.empty() || soma <= Moeda(0)) return false;
    // each share in cents, the cents left over on the largest item: the shares add up to the note's expense
    // as the XML's vOutro of the items must add up to its total
    const Moeda total = Arredonda(valor);
    Moeda repartido;
    size_t maior = 0;
    for (size_t k = 0; k < partes.size(); ++k) {
        partes[k].despesa = Arredonda(total * partes[k].valor / soma);
        repartido += partes[k].despesa;
        if (partes[k].valor > partes[maior].valor) maior = k;
    }
    partes[maior].despesa += total - repartido;
    for (const Parte& p : partes)
        t.Reivindica(QStringLiteral("update itemns set itn_despesa=coalesce(itn_despesa,0)+") +
                         NumeroSQL(p.despesa.ParaDouble()) + QStringLiteral(" where itn_id=") + Id(p.itn_id) +
                         QStringLiteral(" and not_id=") + Id(not_id),
                     MsgItemRemovido);
    return true;
}

} // namespace

bool SomaDespesaItensEmCentavos(TransacaoBanco& t, int not_id, Moeda valor) {
    return SomaDespesaEmCentavos(t, not_id, valor, {});
}

bool SomaDespesaItensDaAdicaoEmCentavos(TransacaoBanco& t, int not_id, int ad_id, Moeda valor) {
    return SomaDespesaEmCentavos(t, not_id, valor,
                                 QStringLiteral(" and dii_id in(select dii_id from di_item where ad_id=") +
                                     Id(ad_id) + u')');
}

void AplicaDiferimentoItens(TransacaoBanco& t, int not_id) {
    t.Executa(QStringLiteral("update itemns set cst_id=substring(cst_id from 1 for 1)||\"51\",itn_bc_icms=0,"
                             "itn_vicms=0,itn_icms=0,mat_rbc_icms=0 where not_id=") +
              Id(not_id));
}

void AliquotaIcmsItens(TransacaoBanco& t, int not_id, Moeda aliquota) {
    const QString r = NumeroSQL(aliquota.ParaDouble());
    const QString nota = Id(not_id);
    t.Executa(QStringLiteral("update itemns set itn_icms=") + r +
              QStringLiteral(",itn_vicms=itn_bc_icms*0.01*") + r + QStringLiteral(" where not_id=") + nota +
              QStringLiteral(" and cst_id not in(") + CstsSemIcms() + u')');
    t.Executa(QStringLiteral("update itemns set itn_icms=0,itn_bc_icms=0,itn_vicms=0 where not_id=") + nota +
              QStringLiteral(" and cst_id in(") + CstsSemIcms() + u')');
}

void AliquotaIcmsItem(TransacaoBanco& t, int not_id, int itn_id, Moeda aliquota) {
    const QString r = NumeroSQL(aliquota.ParaDouble());
    t.Reivindica(QStringLiteral("update itemns set itn_icms=") + r +
                     QStringLiteral(",itn_vicms=itn_bc_icms*0.01*") + r + QStringLiteral(" where itn_id=") +
                     Id(itn_id) + QStringLiteral(" and not_id=") + Id(not_id),
                 MsgItemRemovido);
}

void BaseIcmsItem(TransacaoBanco& t, int not_id, int itn_id, Moeda base) {
    const QString b = NumeroSQL(base.ParaDouble());
    t.Reivindica(QStringLiteral("update itemns set itn_bc_icms=") + b +
                     QStringLiteral(",itn_vicms=itn_icms*0.01*") + b + QStringLiteral(" where itn_id=") +
                     Id(itn_id) + QStringLiteral(" and not_id=") + Id(not_id),
                 MsgItemRemovido);
}

bool BaseIcmsNota(TransacaoBanco& t, int not_id, Moeda base) {
    struct Reduzido {
        int itn_id;
        Moeda valor;
        double icms;
    };
    std::vector<Reduzido> itens;
    Moeda soma;
    for (TNQuery q(QStringLiteral("select itn_id,itn_quant*itn_prven,mat_rbc_icms,itn_icms from itemns "
                                  "where not_id=") +
                   Id(not_id) + QStringLiteral(" order by itn_id"));
         !q.Eof(); q.Next()) {
        const double total = q.Fields(1).AsFloat();
        const Moeda r = Arredonda4(total * (10000 - q.Fields(2).AsFloat() * 100) / 10000);
        itens.push_back({q.Fields(0).AsInteger(), r, q.Fields(3).AsFloat()});
        soma += r;
    }
    if (soma == Moeda(0)) return false;
    // Each item's base in cents, as the NF-e carries it, and what the cents leave over on the largest share:
    // the items then add up to the note's base (else the authority refuses the total, rejection 531).
    const Moeda alvo = Arredonda(base);
    std::vector<Moeda> bases;
    Moeda repartido;
    size_t maior = 0;
    for (size_t k = 0; k < itens.size(); ++k) {
        bases.push_back(
            Arredonda(Moeda::DeDouble(alvo.ParaDouble() * itens[k].valor.ParaDouble() / soma.ParaDouble())));
        repartido += bases.back();
        if (itens[k].valor > itens[maior].valor) maior = k;
    }
    bases[maior] += alvo - repartido;
    for (size_t k = 0; k < itens.size(); ++k) {
        const Reduzido& i = itens[k];
        const Moeda b = bases[k];
        const Moeda v = Arredonda(Moeda::DeDouble(i.icms * b.ParaDouble() / 100));
        t.Reivindica(QStringLiteral("update itemns set itn_bc_icms=") + NumeroSQL(b.ParaDouble()) +
                         QStringLiteral(",itn_vicms=") + NumeroSQL(v.ParaDouble()) +
                         QStringLiteral(" where itn_id=") + Id(i.itn_id) + QStringLiteral(" and not_id=") +
                         Id(not_id),
                     MsgItemRemovido);
    }
    return true;
}

QChar AlternaIndustrializadoItem(TransacaoBanco& t, int not_id, int itn_id, const QString& not_tipo,
                                 int cfopArmazenado) {
    const QString item = Id(itn_id);
    TNQuery q(QStringLiteral("select itn_pm,cst_id from itemns where itn_id=") + item +
              QStringLiteral(" and not_id=") + Id(not_id));
    if (q.Eof()) t.Recusa(MsgItemRemovido);
    const bool produzido = q.Fields(0).AsString().trimmed() == QStringLiteral("S");
    const QChar letra = produzido ? u'N' : u'S';
    const QChar finalidade = produzido ? u'C' : u'I';
    const int cfop = TCfopClass::acha_cfop_item(not_tipo, cfopArmazenado, q.Fields(1).AsString().trimmed(),
                                                finalidade, not_id);
    // The flag as it was read: swapped once.
    t.Reivindica(QStringLiteral("update itemns set itn_pm=\"") + letra + QStringLiteral("\",itn_cfop=") +
                     Id(cfop) + QStringLiteral(" where itn_id=") + item + QStringLiteral(" and not_id=") +
                     Id(not_id) + QStringLiteral(" and coalesce(itn_pm,\"\")") +
                     (produzido ? QStringLiteral("=") : QStringLiteral("<>")) + QStringLiteral("\"S\""),
                 MsgRegistroAlteradoOutraEstacao);
    return letra;
}

void IpiEmDespesa(TransacaoBanco& t, int not_id, int itn_id, int cfopArmazenado) {
    const QString nota = Id(not_id);
    // The note without an electronic document, as it was checked; the whole note's IPI goes to its
    // expense with its items'.
    t.Reivindica(QStringLiteral("update notas set ") +
                     (itn_id != 0
                          ? QStringLiteral("not_vipi=not_vipi")
                          : QStringLiteral("not_despesa=not_despesa+not_vipi,not_bc_ipi=0,not_vipi=0")) +
                     QStringLiteral(" where not_id=") + nota + QStringLiteral(" and not_status_xml is null"),
                 MsgNFeNaoAlteravel);
    const QString cst = CstIpiNoCusto(cfopArmazenado);
    // the expense keeps which part of it is IPI: the EFD states it in the goods' value
    const QString itens = QStringLiteral("update itemns set itn_despesa=itn_despesa+itn_vipi,"
                                         "itn_vipi_custo=coalesce(itn_vipi_custo,0)+itn_vipi,itn_bc_ipi=0,"
                                         "itn_vipi=0,mat_ipi=0,cst_ipi=\"") +
                          cst + QStringLiteral("\" where not_id=") + nota;
    if (itn_id != 0)
        t.Reivindica(itens + QStringLiteral(" and itn_id=") + Id(itn_id), MsgItemRemovido);
    else
        t.Executa(itens);
}

void GrauIsencaoItem(TransacaoBanco& t, int not_id, int itn_id, Moeda lido, Moeda grau) {
    t.Reivindica(QStringLiteral("update itemns set itn_ipc_quant=") +
                     (grau > Moeda(0) ? grau.Texto() : QStringLiteral("null")) +
                     QStringLiteral(" where itn_id=") + Id(itn_id) + QStringLiteral(" and not_id=") +
                     Id(not_id) + QStringLiteral(" and cast(coalesce(itn_ipc_quant,0) as numeric(18,4))=") +
                     lido.Texto(),
                 MsgRegistroAlteradoOutraEstacao);
}

std::optional<ItemEmbutido> EmbuteIcms(const ItemParaEmbutir& i) {
    const double total = i.quant * i.prven;
    if (total == 0) return std::nullopt;
    const double f = Arredonda4(1 - i.vicms / total).ParaDouble();
    if (f == 0) return std::nullopt;
    ItemEmbutido e;
    e.fator = f;
    e.preco = Arredonda(i.prven / f);
    if (i.vipi > 0) {
        e.bcIpi = Arredonda(i.quant * e.preco.ParaDouble());
        e.vipi = Arredonda(i.matIpi * e.bcIpi.ParaDouble() / 100);
    }
    e.bcIcms = Arredonda(i.bcIcms / f);
    e.vicms = Arredonda(i.vicms / f);
    e.bcSt = Arredonda(i.bcSt / f);
    e.vicmsSt = Arredonda(i.vicmsSt / f);
    e.pisBc = Arredonda(i.pisBc / f);
    e.pis = Arredonda(i.pis / f);
    e.cofBc = Arredonda(i.cofBc / f);
    e.cofins = Arredonda(i.cofins / f);
    return e;
}

std::optional<QString> EmbuteIcmsNota(TransacaoBanco& t, int not_id) {
    QStringList stl;
    for (TNQuery q(QStringLiteral("select itn_id,itn_quant,itn_prven,itn_bc_ipi,itn_vipi,mat_ipi,itn_bc_icms,"
                                  "itn_vicms,itn_bc_st,itn_vicms_st,pis_bc,pis_valor,cof_bc,cof_valor,mat_id "
                                  "from itemns where not_id=") +
                   Id(not_id));
         !q.Eof(); q.Next()) {
        const auto v = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsFloat(); };
        ItemParaEmbutir i;
        i.quant = v("ITN_QUANT");
        i.prven = v("ITN_PRVEN");
        i.vipi = v("ITN_VIPI");
        i.matIpi = v("MAT_IPI");
        i.bcIcms = v("ITN_BC_ICMS");
        i.vicms = v("ITN_VICMS");
        i.bcSt = v("ITN_BC_ST");
        i.vicmsSt = v("ITN_VICMS_ST");
        i.pisBc = v("PIS_BC");
        i.pis = v("PIS_VALOR");
        i.cofBc = v("COF_BC");
        i.cofins = v("COF_VALOR");
        const std::optional<ItemEmbutido> e = EmbuteIcms(i);
        if (!e) return q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        const auto n = [](Moeda m) { return NumeroSQL(m.ParaDouble()); };
        stl << QStringLiteral("update itemns set itn_prven=") + n(e->preco) + QStringLiteral(",itn_bc_ipi=") +
                   n(e->bcIpi) + QStringLiteral(",itn_vipi=") + n(e->vipi) + QStringLiteral(",itn_bc_icms=") +
                   n(e->bcIcms) + QStringLiteral(",itn_vicms=") + n(e->vicms) +
                   QStringLiteral(",itn_bc_st=") + n(e->bcSt) + QStringLiteral(",itn_vicms_st=") +
                   n(e->vicmsSt) + QStringLiteral(",pis_bc=") + n(e->pisBc) + QStringLiteral(",pis_valor=") +
                   n(e->pis) + QStringLiteral(",cof_bc=") + n(e->cofBc) + QStringLiteral(",cof_valor=") +
                   n(e->cofins) + QStringLiteral(" where itn_id=") + Id(q.Fields(0).AsInteger()) +
                   QStringLiteral(" and not_id=") + Id(not_id);
    }
    for (const QString& comando : stl)
        t.Reivindica(comando, MsgItemRemovido);
    return std::nullopt;
}

bool SaidaSerieDoLote(int ct) {
    return (ct >= 201 && ct <= 206) || ct == 208 || ct == 211 || ct == 214 || ct == 217 || ct == 218 ||
           ct == 220 || ct == 224 || ct == 233;
}
