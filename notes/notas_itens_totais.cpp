#include "notes/notas_itens_totais.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/notas_estados.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_icms.h"

#include <map>

#include <vector>

namespace {

const Moeda Cem = Moeda(100);
const Moeda MenosUm = Moeda(-1);

QString Valor(Moeda m) {
    return NumeroSQL(m.ParaDouble());
}

struct LinhaIcms {
    int itn_id = 0, not_id = 0;
    QString cst;
    Moeda rbc, aliq, bc, bcSt, aliqSt, vSt, quant, valor, vipi, vp, pis, cof, bcIpi, matIpi, despesa, mva,
        rbcSt;
    Moeda aliqDestacada, icmsDestacado;       // the ICMS a received document states for the item
    FundoProduto fundo = FundoProduto::Geral; // the product's poverty fund
    QDate dia;                                // the note's
    bool destacadoDado = false;    // stated, even as nothing (items entered before it was kept have none)
    Moeda frete, seguro, desconto; // the note's, as they are split over the items
    ParcelasItem parcelas;
    QString cfIe, es, uf, usoDest;
    int modelo = 55, cfop = 0; // the note's model and the item's CFOP
    bool doDocumento = false;  // a received document's item: its IPI is the one it states
    // An item a return took from the note it gives back: its figures are that note's, in the share returned.
    bool daNotaDevolvida = false;
};

std::vector<LinhaIcms> LeLinhas(const QString& condicao) {
    TNQuery q(
        QStringLiteral(
            "select "
            "b.itn_id,b.not_id,b.cst_id,b.mat_rbc_icms,b.itn_icms,itn_bc_icms,b.itn_bc_st,b.itn_icms_st,"
            "b.itn_vicms_st,a.cf_ie,b.itn_quant,b.itn_prven,b.itn_vprod,"
            "b.itn_vipi,a.not_frete,a.not_seguro,a.not_desconto,a.not_vp,a.not_ES, "
            "a.not_UF, b.pis_valor, b.cof_valor, round(itn_bc_ipi,2)as bc,b.mat_ipi, "
            "b.itn_despesa,b.itn_mva,b.mat_rbc_st,a.not_modelo,a.not_uso_dest,b.itn_cfop,"
            "b.itn_aicms_destacado,b.itn_vicms_destacado,b.itn_pdevol,a.fis_cfop,a.not_dh,"
            "(select m.mat_fundo_pobreza from materiais m where m.mat_id=b.mat_id)as "
            "mat_fundo_pobreza,iif(") +
        IpiDoDocumentoSQL(QStringLiteral("a")) +
        QStringLiteral(",1,0) as ipi_documento from notas a,itemns b where a.not_id=b.not_id and ") +
        condicao + QStringLiteral(" order by b.not_id,b.itn_id"));
    auto m = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsMoeda(); };
    auto t = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsString().trimmed(); };
    std::vector<LinhaIcms> linhas;
    for (; !q.Eof(); q.Next()) {
        LinhaIcms l;
        l.itn_id = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
        l.not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        l.cst = t("CST_ID");
        l.rbc = m("MAT_RBC_ICMS");
        l.aliq = m("ITN_ICMS");
        l.bc = m("ITN_BC_ICMS");
        l.bcSt = m("ITN_BC_ST");
        l.aliqSt = m("ITN_ICMS_ST");
        l.vSt = m("ITN_VICMS_ST");
        l.quant = m("ITN_QUANT");
        // quantity × the price with its ten decimals: 5.000 × 0,0123456 is 61,728, not 61,50; a received
        // document's own value where it kept one
        l.valor = ValorDoItem(l.quant, q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat(),
                              ValorDoDocumento(q.FieldByName(QStringLiteral("ITN_VPROD"))));
        l.vipi = m("ITN_VIPI");
        l.frete = m("NOT_FRETE");
        l.seguro = m("NOT_SEGURO");
        l.desconto = m("NOT_DESCONTO");
        l.vp = m("NOT_VP");
        l.pis = m("PIS_VALOR");
        l.cof = m("COF_VALOR");
        l.bcIpi = m("BC");
        l.matIpi = m("MAT_IPI");
        l.despesa = m("ITN_DESPESA");
        l.mva = m("ITN_MVA");
        l.rbcSt = m("MAT_RBC_ST");
        l.cfIe = t("CF_IE");
        l.es = t("NOT_ES");
        l.uf = t("NOT_UF");
        l.usoDest = t("NOT_USO_DEST");
        l.modelo = ModeloNota(t("NOT_MODELO"));
        l.cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        l.doDocumento = q.FieldByName(QStringLiteral("IPI_DOCUMENTO")).AsInteger() == 1;
        l.aliqDestacada = m("ITN_AICMS_DESTACADO");
        l.icmsDestacado = m("ITN_VICMS_DESTACADO");
        l.destacadoDado = !q.FieldByName(QStringLiteral("ITN_VICMS_DESTACADO")).IsNull();
        l.fundo = FundoDoCadastro(t("MAT_FUNDO_POBREZA"));
        l.dia = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
        l.daNotaDevolvida =
            m("ITN_PDEVOL") > Moeda(0) &&
            TCfopClass::Eh_Cfop_Devolucao_Armazenado(q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger());
        linhas.push_back(l);
    }
    // Each note's freight, insurance and discount split as its XML splits them.
    for (size_t inicio = 0; inicio < linhas.size();) {
        size_t fim = inicio;
        std::vector<Moeda> valores;
        for (; fim < linhas.size() && linhas[fim].not_id == linhas[inicio].not_id; ++fim)
            valores.push_back(linhas[fim].valor);
        const LinhaIcms& n = linhas[inicio];
        const std::vector<ParcelasItem> partes =
            RateiaNotaNosItens(valores, n.frete, n.seguro, n.desconto, n.vp);
        for (size_t k = inicio; k < fim; ++k)
            linhas[k].parcelas = partes[k - inicio];
        inicio = fim;
    }
    return linhas;
}

// The item's row among its note's: the note is the one the operation holds.
QString OndeItem(const LinhaIcms& l) {
    return QStringLiteral(" where itn_id=") + QString::number(l.itn_id) + QStringLiteral(" and not_id=") +
           QString::number(l.not_id);
}

OperacaoItem Operacao(const LinhaIcms& l) {
    return {.valor = l.valor,
            .frete = l.parcelas.frete,
            .seguro = l.parcelas.seguro,
            .desconto = l.parcelas.desconto,
            .despesa = l.despesa};
}

// The value of the operation (LC 87/1996 art. 13 §1º II; the NF-e's vBC): goods, freight, insurance and
// other charges, less the unconditional discount. The IPI's base is the same (RIPI art. 190 §1º; the
// discount since the Senate's Resolution 1/2017).
Moeda ValorOperacao(const LinhaIcms& l) {
    return Operacao(l).Valor();
}

Moeda BaseIpi(const LinhaIcms& l) {
    // An import's IPI stands on the customs value of the goods, without the charges of the clearance.
    const bool importacao = l.uf == QStringLiteral("EX") && l.es == QStringLiteral("E");
    return Arredonda(importacao ? l.valor : ValorOperacao(l));
}

// The item's IPI as stored after the correction.
Moeda CorrigeIpi(const LinhaIcms& l) {
    // A received document's IPI stated by unit has no rate: it stands as stated.
    if (l.matIpi == Moeda(0) && l.doDocumento) return l.vipi;
    if (l.matIpi == Moeda(0)) {
        if (l.vipi > Moeda(0) || l.bcIpi > Moeda(0))
            Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_ipi=0,itn_vipi=0") + OndeItem(l));
        return Moeda(0);
    }
    const Moeda base = BaseIpi(l);
    if (l.matIpi > Moeda(0) && base != l.bcIpi && !l.doDocumento) {
        // The value follows the base written with it, so the note and its XML agree with the rate. A
        // received document's base is the one it states.
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_ipi=") + Valor(base) +
                      QStringLiteral(",itn_vipi=") + Valor(Arredonda(l.matIpi * base / Cem)) + OndeItem(l));
        return Arredonda(l.matIpi * base / Cem);
    }
    return l.vipi;
}

} // namespace

Moeda IcmsDaOperacao(Moeda operacao, Moeda rbc, Moeda aliq) {
    // multiplied before it is divided: a factor of four decimals (0,5854 for 41,4634 %) moves the base
    return Arredonda(operacao * (Cem - rbc) / Cem * aliq / Cem);
}

// LC 87/1996 art. 8º §5º; Convênio ICMS 142/2018, cláusula décima terceira.
Moeda IcmsStRetido(Moeda baseSt, Moeda aliqSt, Moeda icmsProprio) {
    const Moeda st = baseSt * aliqSt / Cem - icmsProprio;
    return st < Moeda(0) ? Moeda(0) : st;
}

Moeda BaseStMargem(Moeda operacao, Moeda ipi, Moeda mva, Moeda reducaoSt) {
    return Arredonda((operacao + ipi) * (Cem + mva) / Cem * (Cem - reducaoSt) / Cem);
}

std::map<int, OperacaoItem> OperacoesItens(int not_id) {
    std::map<int, OperacaoItem> itens;
    for (const LinhaIcms& l : LeLinhas(QStringLiteral("a.not_id=") + QString::number(not_id)))
        itens[l.itn_id] = Operacao(l);
    return itens;
}

QString IpiDoDocumentoSQL(const QString& alias) {
    return QStringLiteral("(%1.not_lan_emi=\"L\" and %1.not_carregada_arq=\"S\")").arg(alias);
}

std::map<int, Moeda> BasesIpiItens(int not_id) {
    std::map<int, Moeda> bases;
    for (const LinhaIcms& l : LeLinhas(QStringLiteral("a.not_id=") + QString::number(not_id)))
        bases[l.itn_id] = BaseIpi(l);
    return bases;
}

bool NotaComIpiDoDocumento(int not_id) {
    return !TNQuery(QStringLiteral("select 1 from notas n where n.not_id=") + QString::number(not_id) +
                    QStringLiteral(" and ") + IpiDoDocumentoSQL(QStringLiteral("n")))
                .Eof();
}

void RecalculaIcmsItens(int not_id) {
    QString condicao;
    if (not_id != 0) {
        condicao = QStringLiteral("a.not_id=") + QString::number(not_id);
    } else {
        condicao = QStringLiteral("(b.itn_bc_icms is null or b.itn_bc_icms=-1)");
        Bdfb->ExecSQL(QStringLiteral("update notas set not_bc_icms=0 where not_v_icms=0 and not_bc_icms<>0"));
    }
    for (LinhaIcms l : LeLinhas(condicao)) {
        // a return undoes the note it gives back with that note's base and rate (Convênio ICMS 54/2000); an
        // item typed into it, without a stated base, is worked out as any other
        if (l.daNotaDevolvida && l.bc != MenosUm) continue;
        if (l.cst.size() >= 2 && l.cst.at(1) == u'6') {
            if (l.es != QStringLiteral("S") && l.bc != MenosUm) continue;
            // Only the value the supplier stated survives, on an entry.
            const bool stDoFornecedor =
                l.es == QStringLiteral("E") && l.aliqSt == Moeda(0) && l.bcSt > Moeda(0);
            Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_icms=0,itn_vicms=0,itn_vicms_st=") +
                          Valor(stDoFornecedor ? l.vSt : Moeda(0)) + OndeItem(l));
            continue;
        }
        // The ICMS bases that take the IPI take it on the current price.
        l.vipi = CorrigeIpi(l);
        const Moeda operacao = ValorOperacao(l);
        // multiplied before it is divided: a factor of four decimals (0,5854 for 41,4634 %) moves the base
        const auto reduzida = [&l](Moeda valor) { return valor * (Cem - l.rbc) / Cem; };
        // The IPI is in the ICMS base unless both are contributors and the goods are for industry or
        // resale (CF art. 155 §2º XI).
        const bool consumidorFinal = ConsumidorFinal(l.modelo, l.cfIe, l.usoDest, l.cfop);
        Moeda base;
        if (not_id == 0 || l.aliq == Moeda(0) || SemIcmsProprio(l.cst)) {
            base = Moeda(0);
        } else if (l.uf == QStringLiteral("EX") && l.es == QStringLiteral("E")) {
            // The import ICMS is part of its own base (LC 87/1996 art. 13 V and §1º I).
            const Moeda semImposto = reduzida(operacao + l.vipi + l.pis + l.cof);
            const Moeda divisor = (Cem - l.aliq) / Cem;
            base = divisor <= Moeda(0) ? semImposto : semImposto / divisor;
        } else if (consumidorFinal) {
            base = reduzida(operacao + l.vipi);
        } else {
            base = reduzida(operacao);
        }
        // A substitution set by its margin stands on the same operation, the IPI always in it (LC 87/1996
        // art. 8º II); one stated by a supplier stays as stated.
        if (l.mva > Moeda(0) && l.bcSt > Moeda(0) && l.aliqSt > Moeda(0) && l.es == QStringLiteral("S"))
            l.bcSt = BaseStMargem(operacao, l.vipi, l.mva, l.rbcSt);
        Moeda icms = Arredonda(base * l.aliq / Cem);
        // A received document's IPI kept as the item's cost is no charge of the supplier's operation: between
        // contributors it stays out of the base (LC 87/1996 art. 13 §2º), and the credit is the tax the
        // document charged (LC 87/1996 arts. 20 and 23), never more: none when it charged none, as a
        // deferred operation (whatever our own registry would charge on the goods); a typed line, marked when
        // typed, holds that IPI as its whole expense, and the supplier's operation is the rest.
        const bool nadaCobrado = l.destacadoDado && l.icmsDestacado == Moeda(0);
        // A Simples Nacional supplier's credit enters under 90 with its rate (LC 123/2006 art. 23): that
        // rate over the operation, up to the credit stated.
        const bool creditoSimples = l.cst.endsWith(QLatin1String("90"));
        if (l.es == QStringLiteral("E") && l.doDocumento && !consumidorFinal && nadaCobrado) {
            icms = Moeda(0);
            base = Moeda(0);
        } else if (l.es == QStringLiteral("E") && l.doDocumento && !consumidorFinal && base > Moeda(0) &&
                   !creditoSimples && l.icmsDestacado > Moeda(0) && l.aliqDestacada == l.aliq) {
            // the received document's own base and tax, as its line was entered
            icms = l.icmsDestacado;
            base = l.bc > Moeda(0) ? l.bc : Arredonda(icms * Cem / l.aliq);
        } else if (l.es == QStringLiteral("E") && !consumidorFinal && l.icmsDestacado > Moeda(0) &&
                   l.aliqDestacada == l.aliq) {
            const Moeda cobrado =
                l.doDocumento ? l.icmsDestacado : IcmsDaOperacao(operacao - l.despesa, l.rbc, l.aliq);
            if (icms > cobrado) {
                icms = cobrado;
                base = l.doDocumento ? Arredonda(icms * Cem / l.aliq)
                                     : Arredonda(reduzida(operacao - l.despesa));
            }
        }
        Moeda st;
        if (l.bcSt <= Moeda(0))
            st = Moeda(0);
        else if (l.aliqSt <= Moeda(0) || TCfopClass::Eh_Cfop_Ressarcimento_St(l.cfop))
            st = l.vSt; // stated: a ressarcimento's is the ST withheld on the sale, not this entry's rate
        else
            // the own operation's tax it deducts takes the own fund with it, as the rate takes its points
            st = IcmsStRetido(l.bcSt, l.aliqSt,
                              icms + FundoProprioItem(UFEmpresa, l.uf, l.modelo, l.dia, l.fundo, l.cst,
                                                      Arredonda(base), icms));
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_icms=") + FormataValorPonto(Arredonda(base)) +
                      QStringLiteral(",itn_vicms=") + FormataValorPonto(icms) +
                      QStringLiteral(",itn_vicms_st=") + FormataValorPonto(Arredonda(st)) +
                      QStringLiteral(",itn_bc_st=") + FormataValorPonto(l.bcSt) + OndeItem(l));
    }
}

void CalculaTotaisNota(int not_id, int cfopArmazenado, bool soImpostos, bool recalculaIcms,
                       bool recalculaPisCofins, TotaisNota& t) {
    const QString nota = QString::number(not_id);
    // The items and the header together, inside the operation that changed the items when there is one.
    TransacaoBanco operacao;
    // A cancelled note keeps the totals it was cancelled with.
    operacao.Reivindica(QStringLiteral("update notas set not_dh_c=not_dh_c where not_id=") + nota +
                            QStringLiteral(" and not_dh_c is null"),
                        QStringLiteral("Esta nota foi cancelada e não pode ser alterada."));
    // What went to the authority keeps the values of its XML.
    operacao.Reivindica(QStringLiteral("update notas set not_dh_c=not_dh_c where not_id=") + nota +
                            QStringLiteral(" and ") + NotaForaDaAutoridadeSQL(),
                        MsgNotaComAAutoridade);
    Moeda ipiDevolvido;
    // Each total is the sum of its items' values each taken to cents, as the XML states them (the NF-e
    // manual's W07, W12 and W15: a total is the sum of the items' vProd, vIPI, vOutro, vIPIDevol): a sum
    // rounded once could differ by cents from the items and put a vNF off its own values.
    const auto somaProdutos = [&] {
        t.produtos = t.ipi = t.despesas = ipiDevolvido = Moeda();
        for (TNQuery q(
                 QStringLiteral("select itn_quant,itn_prven,itn_vipi,itn_despesa,itn_vipidevol,itn_vprod "
                                "from itemNS where not_id=") +
                 nota);
             !q.Eof(); q.Next()) {
            t.produtos += Arredonda(
                ValorDoItem(q.Fields(0).AsMoeda(), q.Fields(1).AsFloat(), ValorDoDocumento(q.Fields(5))));
            t.ipi += Arredonda(q.Fields(2).AsMoeda());
            t.despesas += Arredonda(q.Fields(3).AsMoeda());
            ipiDevolvido += Arredonda(q.Fields(4).AsMoeda());
        }
    };
    const auto gravaProdutos = [&] {
        operacao.Executa(
            QStringLiteral("UPDATE NOTAS SET NOT_VIPI=") + Valor(t.ipi) +
            QStringLiteral(",NOT_VS=0,NOT_VP=") + Valor(t.produtos) + QStringLiteral(",NOT_DESPESA=") +
            Valor(t.despesas) + QStringLiteral(",NOT_VIPIDEVOL=") + Valor(ipiDevolvido) +
            QStringLiteral(",NOT_VTOTAL=") + Valor(t.total) + QStringLiteral(" WHERE NOT_ID=") + nota);
    };
    // Shown with two decimals, and the header takes what is shown.
    const auto totaliza = [&] {
        t.total = Arredonda(t.produtos + t.ipi + t.frete + t.seguro + t.despesas - t.desconto + ipiDevolvido);
    };
    if (!soImpostos) somaProdutos();
    totaliza();
    if (!soImpostos) {
        gravaProdutos();
        if (recalculaIcms) {
            RecalculaIcmsItens(not_id);
            if (recalculaPisCofins) TdmoB::Define_Pis_Cof_NF(not_id);
            // The recomputation sets the IPI on the current prices: the header follows it.
            somaProdutos();
            totaliza();
            gravaProdutos();
        }
    }
    {
        TNQuery q(QStringLiteral("select sum(itn_bc_icms)as bc_icms,sum(itn_vicms)as vicms,sum(itn_bc_st)as "
                                 "bc_st,sum(itn_vicms_st)as v_st,sum(pis_valor)as pis,sum(cof_valor)as cof "
                                 "from itemNS where not_id=") +
                  nota);
        auto soma = [&q](const char* campo) {
            return Arredonda(q.FieldByName(QLatin1String(campo)).AsMoeda());
        };
        t.bcIcms = soma("BC_ICMS");
        t.icms = soma("VICMS");
        t.bcSt = soma("BC_ST");
        t.st = soma("V_ST");
        t.pis = soma("PIS");
        t.cofins = soma("COF");
    }
    QString parteSt;
    if (t.st != Moeda(0) || t.bcSt != Moeda(0)) {
        t.total += t.st;
        parteSt = QStringLiteral(",NOT_BC_ICMS_S=") + Valor(t.bcSt) + QStringLiteral(",NOT_V_ICMS_S=") +
                  Valor(t.st) + QStringLiteral(",NOT_VTOTAL=") + Valor(t.total);
    }
    operacao.Executa(QStringLiteral("UPDATE NOTAS SET NOT_VPIS=") + Valor(t.pis) +
                     QStringLiteral(",NOT_VCOFINS=") + Valor(t.cofins) + QStringLiteral(",NOT_BC_ICMS=") +
                     Valor(t.bcIcms) + QStringLiteral(",NOT_V_ICMS=") + Valor(t.icms) + parteSt +
                     QStringLiteral(" WHERE NOT_ID=") + nota);
    if (QString::number(cfopArmazenado).startsWith(u'3')) {
        t.total += t.icms + t.pis + t.cofins;
        operacao.Executa(QStringLiteral("UPDATE NOTAS SET NOT_VTOTAL=") + Valor(t.total) +
                         QStringLiteral(" WHERE NOT_ID=") + nota);
    }
    operacao.Confirma();
}

void RecalculaPisCofinsNota(int not_id, int cfopArmazenado) {
    TdmoB::Define_Pis_Cof_NF(not_id);
    TotaisNota totais;
    {
        TNQuery q(QStringLiteral("select not_frete,not_seguro,not_desconto from notas where not_id=") +
                  QString::number(not_id));
        totais.frete = q.Fields(0).AsMoeda();
        totais.seguro = q.Fields(1).AsMoeda();
        totais.desconto = q.Fields(2).AsMoeda();
    }
    CalculaTotaisNota(not_id, cfopArmazenado, false, false, false, totais);
}
