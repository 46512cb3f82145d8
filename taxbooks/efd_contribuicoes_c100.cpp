// Block C of the EFD-Contribuições file: which notes go in (VerificaCfopNota), the C100 group of one note
// (C110, C120, C170 or C175), the C500 group of an electricity purchase, and the walk over the month's
// notes (efd_contribuicoes_notas.h), which also sums the month's revenue. The group's notes of April and
// May 2018 are written from their simulated PIS/COFINS columns.
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxbooks/aliquotas_documentos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/pis_cofins_simulado.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/pagamento_nota.h"
#include "fiscaldocs/xml_importacao.h"
#include "notes/nota_vs_itens.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_notas.h"
#include "taxbooks/efd_icms_c100.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/gravacao_sped.h"
#include "taxrules/aliquota_documento.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cfop.h"
#include "taxrules/credito_entrada.h"
#include "taxrules/cst_credito.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_ipi.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace notas_contribuicoes;

namespace {

QString V(double valor) {
    return SpedValor(valor);
}

QString V(Moeda valor) {
    return SpedValor(valor);
}

// A value copied into its line at once.
TextoCurto VL(double valor) {
    return SpedValorCurto(valor);
}

TextoCurto VL(Moeda valor) {
    return SpedValorCurto(valor);
}

// The PIS/COFINS columns of a note, normal or simulated.
QString ContaDoCfop(const ExecucaoSpedContribuicoes& e, const QString& cfop) {
    const int i = e.cfops.indexOf(cfop);
    return i < 0 ? QString() : e.contasCfop[i];
}

// What one note's block C computes beside its lines: the figures of its item lines, and what the file's
// screen is to tell of it.
struct CalculoNota {
    std::vector<LinhaItemContribuicoes> itens;
    QStringList mensagens;
};

// The account of an item's CFOP; a CFOP without one is to be told (not for imports of 3551/3556, not in
// the unattended job "19", never while no account is kept).
QString ContaItem(ExecucaoSpedContribuicoes& e, const QString& cfop, bool contasEmUso, CalculoNota& calculo) {
    const QString conta = ContaDoCfop(e, cfop);
    if (conta.isEmpty()) {
        if (contasEmUso && cfop != u"3551" && cfop != u"3556" && e.op != u"19")
            calculo.mensagens << QStringLiteral("Cfop \"") + cfop +
                                     QStringLiteral("\" sem código contábil correspondente.");
        return {};
    }
    AdicionaColecao(e.colecoes.contas, conta);
    return conta;
}

using Limitado = ContribuicaoLimitada;

// Rates above the book's ceilings (the import rates of the document's date) are written at the ceiling,
// the value taken from the cut base: from 2027 none, as the contributions end.
Limitado Teto(Moeda teto, double aliq, double base, double valor) {
    if (aliq > teto.ParaDouble())
        return {teto, Arredonda(TruncaCentavos(base).ParaDouble() * (teto.ParaDouble() / 100))};
    return {Arredonda(aliq), Arredonda(valor)};
}

} // namespace

ContribuicaoLimitada PisLimitado(double aliq, double base, double valor, QDate dia) {
    return Teto(AliquotaPisImportacao(dia), aliq, base, valor);
}

ContribuicaoLimitada CofinsLimitado(double aliq, double base, double valor, QDate dia) {
    // The rate before May 2015 with its extra point (8,6) is written at that rate while the contribution
    // lasts: the point gives no credit.
    const Moeda antiga = AliquotaCofinsImportacao(QDate(2015, 4, 30)), teto = AliquotaCofinsImportacao(dia);
    if (qFuzzyCompare(aliq, (antiga + AdicionalCofinsImportacao(QDate(2015, 4, 30))).ParaDouble()))
        return Teto(std::min(antiga, teto), aliq, base, valor);
    return Teto(teto, aliq, base, valor);
}

namespace {

Moeda ValorLimitado(const Limitado& l) {
    return l.valor;
}

// The ICMS an energy bill states: the one credited, or what its lines say the distributor charged when
// the company takes no ICMS credit of it.
Moeda IcmsDaConta(const NotaLida& nl) {
    double destacado = 0;
    for (const Item& i : nl.itens)
        destacado += i.icmsDestacado;
    return Moeda::DeDouble(std::max(nl.cabecalho.vIcms, destacado));
}

// The energy bill's credit, at the non-cumulative regime's rates of the bill's entry, on the bill less
// the ICMS charged on it, credited or not, since the rule of that date says so (Lei 14.592/2023).
CreditoEnergiaContribuicoes CreditoEnergia(const NotaLida& nl) {
    const Cabecalho& n = nl.cabecalho;
    const QDate entrada = n.dh.date();
    const Moeda total = Moeda::DeDouble(n.vtotal), icms = IcmsDaConta(nl);
    const Moeda base = IcmsForaDaBaseCredito(entrada) ? total - icms : total;
    return {total, base, Arredonda(base * AliquotaPisRegime(false, entrada) / Moeda(100)),
            Arredonda(base * AliquotaCofinsRegime(false, entrada) / Moeda(100))};
}

void Energia(ExecucaoSpedContribuicoes& e, const NotaLida& nl, bool contasEmUso, CalculoNota& calculo) {
    const Cabecalho& n = nl.cabecalho;
    if (n.cancelada) return;
    const QString& pId = n.pId;
    if (!pId.isEmpty()) AdicionaColecao(e.colecoes.participantes, pId);
    if (!e.contaEnergia) e.contaEnergia = ContaCfopSped(1252);
    const QString conta = *e.contaEnergia;
    if (conta.isEmpty() && contasEmUso)
        calculo.mensagens << QStringLiteral("Não foi definida a conta contábil para Conta de Energia.");
    const QDateTime& dh = n.dh;
    const QDate dtDoc = !n.emiNula && dh >= n.emi ? n.emi.date() : dh.date();
    const double vt = n.vtotal;
    const Moeda icms = IcmsDaConta(nl);
    const CreditoEnergiaContribuicoes credito = CreditoEnergia(nl);
    const Moeda base = credito.base;
    const Moeda aliqPis = AliquotaPisRegime(false, dh.date()),
                aliqCofins = AliquotaCofinsRegime(false, dh.date());
    const QString pis = V(credito.pis), cofins = V(credito.cofins);
    const QString modelo = ModeloContaEnergiaSped(n.modelo);
    // the company's own note has its key in its XML, a supplier's as it was typed
    const QString chave = n.statusXml ? nl.chave : n.chaveNfe;
    const bool eletronica = modelo != u"06";
    // an NF3e's or an NF-e's series and key as its key gives them, which the validator compares (Guia
    // Prático EFD-Contribuições, C500 fields 05 and 15)
    QStringList c500 = {pId,
                        modelo,
                        QStringLiteral("00"),
                        eletronica ? chave.mid(22, 3) : QStringLiteral("U"),
                        QString(),
                        Guardado(n.numero),
                        SpedData(dtDoc),
                        SpedData(dh.date()),
                        V(vt),
                        V(icms),
                        QString(),
                        pis,
                        cofins};
    if (C500ContribuicoesComChave(dh.date())) c500 << (eletronica ? chave : QString());
    const QString cst = CstCreditoSped(e, QStringLiteral("56"));
    e.energia << LinhaSped(QStringLiteral("C500"), c500)
              << LinhaSped(QStringLiteral("C501"),
                           {cst, V(vt), QStringLiteral("04"), V(base), V(aliqPis), pis, conta})
              << LinhaSped(QStringLiteral("C505"),
                           {cst, V(vt), QStringLiteral("04"), V(base), V(aliqCofins), cofins, conta});
    if (!conta.isEmpty()) AdicionaColecao(e.colecoes.contas, conta);
}

void ConfereIcms(ExecucaoSpedContribuicoes& e, int notId, const Item& i) {
    const double bc = i.bcIcms;
    const double rbc = i.rbcIcms;
    Moeda reducao;
    if (rbc != 100) reducao = Arredonda(bc / (1 - rbc / 100) - bc);
    AvisosIcmsItem(notId, i.matId, i.cst, reducao.ParaDouble(), i.vIcms, i.icms, e.avisos);
}

struct Nota : NotaSemItensContribuicoes {
    int id = 0;
    QString indOper, codNat;
    double vp = 0, bcIcms = 0, bcSt = 0;
    double desconto = 0;
    double despesas = 0;          // expenses, freight and insurance less the discount, returned IPI
    bool entradaTerceiro = false; // an entry of another's document, whose ST the books may leave out
    // an import entry's lines by ITN_ID: their customs value, the NF-e's vProd, without the import duty
    QHash<int, ImpostoImportacao> importacao;
};

// `aliqRegime` the rate of the company's regime; `aliqAM` the credit rate of a purchase from the Manaus
// free zone, which only the non-cumulative regime takes.
ContribuicaoSemItem ContribuicaoDaNota(const NotaSemItensContribuicoes& nota, double valor, Moeda aliqRegime,
                                       Moeda aliqAM) {
    const int cfop = nota.cfop.toInt();
    const bool am = !nota.cumulativo && nota.es == u"E" && nota.uf == u"AM";
    const Moeda aliquota = am ? aliqAM : aliqRegime;
    const QString cstDoCfop = TCfopClass::CFOP_Cst_Pis_Cofins(cfop, 1, 0);
    // The line states base, rate and value: the value is the rate on the base (the validation program's
    // formula), also where the note holds none, as a sale the revenue counts as taxed (a price complement).
    if (valor > 0 || cstDoCfop == u"01") {
        const Moeda base = BaseContribuicoesSemItens(nota);
        return {cstDoCfop, base, aliquota, Arredonda(base * aliquota / Moeda(100))};
    }
    const QString cst = TCfopClass::Eh_Receita_Exportacao(cfop) ? QStringLiteral("08")
                        : cfop < 5001                           ? QStringLiteral("98")
                                                                : QStringLiteral("49");
    return {cst, Moeda(), Moeda(), Moeda::DeDouble(valor)};
}

} // namespace

ContribuicaoSemItem PisNotaSemItens(const NotaSemItensContribuicoes& nota) {
    return ContribuicaoDaNota(nota, nota.vpis, AliquotaPisRegime(nota.cumulativo, nota.dtDoc),
                              AliquotaPisZonaFranca(nota.dtDoc));
}

ContribuicaoSemItem CofinsNotaSemItens(const NotaSemItensContribuicoes& nota) {
    return ContribuicaoDaNota(nota, nota.vcofins, AliquotaCofinsRegime(nota.cumulativo, nota.dtDoc),
                              AliquotaCofinsZonaFranca(nota.dtDoc));
}

QDate DataDocumentoContribuicoes(const QString& es, const QDateTime& dh, const QDateTime& emi, bool emiNula) {
    return es == u"E" && !emiNula && dh >= emi ? emi.date() : dh.date();
}

namespace {

void ItensNota(ExecucaoSpedContribuicoes& e, const Nota& nota, const std::vector<Item>& itens,
               const Colunas& c, bool contasEmUso, CalculoNota& calculo) {
    if (itens.empty()) {
        // A note without items is one line of its own totals.
        AdicionaColecao(e.colecoes.itens, QStringLiteral("SEMITEM"));
        const bool icms = nota.vIcms > 0 && nota.bcIcms > 0;
        const ContribuicaoSemItem pis = PisNotaSemItens(nota), cof = CofinsNotaSemItens(nota);
        const QString cstPis = CstCreditoSped(e, pis.cst);
        const IpiNotaSemItensSped ipi = IpiNotaSemItens(nota.cfop, nota.vp, nota.vipi);
        e.blocoC << LinhaSped(
            QStringLiteral("C170"),
            {QStringLiteral("1"),
             QStringLiteral("SEMITEM"),
             QStringLiteral("SEM ITEM"),
             QStringLiteral("1"),
             QStringLiteral("UN"),
             V(nota.vp),
             V(nota.desconto),
             QStringLiteral("0"),
             icms ? QStringLiteral("000") : QStringLiteral("041"),
             nota.cfop,
             nota.codNat,
             V(nota.bcIcms),
             icms ? V(AliquotaDosValores(Moeda::DeDouble(nota.bcIcms), Moeda::DeDouble(nota.vIcms)))
                  : QStringLiteral("0"),
             V(nota.vIcms),
             V(nota.bcSt),
             QStringLiteral("0"),
             V(nota.vSt),
             QStringLiteral("0"),
             ipi.cst,
             QString(),
             V(ipi.base),
             V(ipi.aliquota),
             V(ipi.valor),
             cstPis,
             V(pis.base),
             V(pis.aliquota),
             QString(),
             QString(),
             V(pis.valor),
             CstCreditoSped(e, cof.cst),
             V(cof.base),
             V(cof.aliquota),
             QString(),
             QString(),
             V(cof.valor),
             ContaItem(e, nota.cfop, contasEmUso, calculo)});
        calculo.itens.push_back({.cfop = nota.cfop,
                                 .cst = cstPis,
                                 .uf = nota.uf,
                                 .semItens = true,
                                 .valor = Arredonda(nota.vp),
                                 .icms = Arredonda(nota.vIcms),
                                 .despesa = Arredonda(nota.despesas),
                                 .base = Arredonda(pis.base),
                                 .pis = Arredonda(pis.valor),
                                 .cofins = Arredonda(cof.valor),
                                 .aliqCofinsGuardada = 0});
        return;
    }
    int n = 1;
    for (const Item& i : itens) {
        const QString& matId = i.matId;
        AdicionaColecao(e.colecoes.itens, matId);
        const QString& cfop = i.cfop;
        const QString conta = ContaItem(e, cfop, contasEmUso, calculo);
        const Limitado pis = PisLimitado(i.pisAliq.valor, i.pisBc.valor, i.pisValor.valor, nota.dtDoc);
        const Limitado cof = CofinsLimitado(i.cofAliq.valor, i.cofBc.valor, i.cofValor.valor, nota.dtDoc);
        const QString descricao = LimpaTextoSped(i.descricao).trimmed();
        const QString unid = i.unid.toUpper();
        const QString& cst = i.cst;
        const TextoCurto aliqIcms = VL(i.icms);
        const bool stDoItem = StDaEntradaEscriturado(nota.entradaTerceiro, i.cfopNumero);
        const QString aliqSt = stDoItem ? Guardado(i.aliqSt) : QStringLiteral("0");
        // the situation the note's XML states, one rule for both
        const QString cstIpi = e.situacaoIpi.Cst(i.cstIpi, i.cfopNumero, Moeda::DeDouble(i.vipi),
                                                 Moeda::DeDouble(i.matIpi), i.matIdLido);
        const TextoCurto aliqIpi = VL(i.matIpi);
        const double quant = i.quant.valor;
        const auto aduaneiro = nota.importacao.constFind(i.ordem);
        const ImpostoImportacao* importada = aduaneiro != nota.importacao.cend() ? &*aduaneiro : nullptr;
        // an imported line's unit value without its duty
        const double prven =
            importada && quant != 0 ? importada->valorAduaneiro.ParaDouble() / quant : i.prven.valor;
        const double ipc = i.ipc.valor;
        const QString& pisCst = i.pisCst;
        const double bc = i.bcIcms, vicms = i.vIcms;
        const double bcSt = stDoItem ? i.bcSt : 0, vSt = stDoItem ? i.vSt : 0;
        const double bcIpi = i.bcIpi, vipi = i.vipi;
        // the IPI kept as cost is part of the goods' value, not of their expenses
        const double ipiCusto = i.ipiCusto;
        const double despesas = i.despesas - ipiCusto;
        // the value the note states (a received vProd kept as it came), an import's without its duty
        const Moeda valorItem =
            Arredonda(importada ? importada->valorAduaneiro : i.valor) + Moeda::DeDouble(ipiCusto);

        const bool entrada = cfop.toInt() < 5001;
        // A cumulative company takes no credit (Lei 10.637/2002 art. 8º, Lei 10.833/2003 art. 10): its entry
        // is an acquisition without credit, 70, with no base or value, whatever the item kept.
        const bool semCredito = entrada && e.cumulativo;
        const QString movimentacao =
            TCfopClass::SemMovimentoFisico(i.cfopNumero) ? QStringLiteral("1") : QStringLiteral("0");
        const auto linha = [&](int numero, const QString& qtd, Moeda vlItem, Moeda vbc, Moeda vicm,
                               Moeda vbst, Moeda vst, Moeda vbipi, Moeda vipiL, Moeda despesa,
                               const QString& cstP, Moeda bcP, Moeda aliqP, Moeda vP, Moeda bcC, Moeda aliqC,
                               Moeda vC) {
            e.blocoC << LinhaSped(QStringLiteral("C170"), {QString::number(numero),
                                                           matId,
                                                           descricao,
                                                           qtd,
                                                           unid,
                                                           VL(vlItem),
                                                           QStringLiteral("0"),
                                                           movimentacao,
                                                           cst,
                                                           cfop,
                                                           nota.codNat,
                                                           VL(vbc),
                                                           aliqIcms,
                                                           VL(vicm),
                                                           VL(vbst),
                                                           aliqSt,
                                                           VL(vst),
                                                           QStringLiteral("0"),
                                                           cstIpi,
                                                           QString(),
                                                           VL(vbipi),
                                                           aliqIpi,
                                                           VL(vipiL),
                                                           cstP,
                                                           VL(bcP),
                                                           VL(aliqP),
                                                           QString(),
                                                           QString(),
                                                           VL(vP),
                                                           cstP,
                                                           VL(bcC),
                                                           VL(aliqC),
                                                           QString(),
                                                           QString(),
                                                           VL(vC),
                                                           conta});
            calculo.itens.push_back({.cfop = cfop,
                                     .cst = cstP,
                                     .uf = nota.uf,
                                     .semItens = false,
                                     .valor = Arredonda(vlItem),
                                     .icms = Arredonda(vicm),
                                     .despesa = Arredonda(despesa),
                                     .base = Arredonda(bcP),
                                     .pis = Arredonda(vP),
                                     .cofins = Arredonda(vC),
                                     .aliqCofinsGuardada = i.cofAliq.valor});
        };

        // Goods sold by weight: 1 exempt unit of 1,5 kg is a part, not the whole.
        const bool parteIsenta = !i.ipc.nulo && ipc != 0 && ipc != quant;
        // The exempt share of nothing can't be worked out: the file would carry absurd amounts.
        if (parteIsenta && quant == 0) {
            calculo.mensagens << QStringLiteral("Nota id ") + QString::number(nota.id) +
                                     QStringLiteral(", item ") + matId +
                                     QStringLiteral(": quantidade zero com quantidade isenta ") +
                                     Guardado(i.ipc) +
                                     QStringLiteral(".\nCorrija o item; o arquivo não será gerado.");
            e.interrompido = true;
            return;
        }
        if (parteIsenta) {
            // Partly exempt: the exempt part and the taxed part on two lines.
            const double r = ipc / quant;
            const Moeda vlB = Arredonda(ipc * (prven + ipiCusto / quant));
            const Moeda bcB = Arredonda(bc * r), icB = Arredonda(vicms * r), bstB = Arredonda(bcSt * r),
                        stB = Arredonda(vSt * r), bipiB = Arredonda(bcIpi * r), ipiB = Arredonda(vipi * r);
            const Moeda baseB = c.sufixo.isEmpty() ? vlB : Moeda(), despesaB = Arredonda(despesas * r);
            linha(n, Guardado(i.ipc), vlB, bcB, icB, bstB, stB, bipiB, ipiB, despesaB,
                  entrada ? QStringLiteral("98") : QStringLiteral("06"), baseB, {}, {}, baseB, {}, {});
            // the taxed part is what the exempt one leaves of the item's value, the two lines its whole
            linha(n + 1, SpedValor4(quant - ipc), valorItem - vlB, Arredonda(Moeda::DeDouble(bc) - bcB),
                  Arredonda(Moeda::DeDouble(vicms) - icB), Arredonda(Moeda::DeDouble(bcSt) - bstB),
                  Arredonda(Moeda::DeDouble(vSt) - stB), Arredonda(Moeda::DeDouble(bcIpi) - bipiB),
                  Arredonda(Moeda::DeDouble(vipi) - ipiB), Arredonda(Moeda::DeDouble(despesas) - despesaB),
                  semCredito ? QStringLiteral("70")
                  : entrada  ? CstCreditoSped(e, QStringLiteral("56"))
                             : QStringLiteral("01"),
                  semCredito ? Moeda() : Arredonda(i.pisBc.valor), semCredito ? Moeda() : pis.aliq,
                  semCredito ? Moeda() : pis.valor, semCredito ? Moeda() : Arredonda(i.cofBc.valor),
                  semCredito ? Moeda() : cof.aliq, semCredito ? Moeda() : cof.valor);
            n += 2;
        } else {
            QString cstPis = pisCst;
            double bcP = i.pisBc.valor, bcC = i.cofBc.valor;
            Limitado p = pis, k = cof;
            if (ContribuicoesEscritasSemCredito(cfop.toInt())) {
                cstPis = QStringLiteral("98");
                bcP = bcC = 0;
                p = k = Limitado{};
            } else if (semCredito && CstDeCredito(cstPis)) {
                cstPis = QStringLiteral("70");
                bcP = bcC = 0;
                p = k = Limitado{};
            } else if (i.cstProduto != cstPis) {
                // The goods' own zero rate stands whatever the computer goods' did.
                cstPis = CstPisCofinsEscrito(cstPis, nota.dtDoc);
            }
            // A zero rate of the goods themselves has no exempt units.
            if (ipc == 0 && pisCst == u"06" && i.cstProduto != u"06")
                calculo.mensagens << QStringLiteral("Nota id ") + QString::number(nota.id) +
                                         QStringLiteral("    Item ") + matId +
                                         QStringLiteral("    CST 06    Quantidade isenta 0");
            else if (ipc > 0 && pisCst == u"01")
                calculo.mensagens << QStringLiteral("Nota id ") + QString::number(nota.id) +
                                         QStringLiteral("    Item ") + matId +
                                         QStringLiteral("    CST 01    Quantidade isenta ") + Guardado(i.ipc);
            linha(n, Guardado(i.quant), valorItem, Moeda::DeDouble(bc), Moeda::DeDouble(vicms),
                  Moeda::DeDouble(bcSt), Moeda::DeDouble(vSt), Moeda::DeDouble(bcIpi), Moeda::DeDouble(vipi),
                  Moeda::DeDouble(despesas), CstCreditoSped(e, cstPis), Arredonda(bcP), p.aliq, p.valor,
                  Arredonda(bcC), k.aliq, k.valor);
            ++n;
        }
        ConfereIcms(e, nota.id, i);
    }
}

// A column that may be null, ordered as the database orders it: null first.
struct Ordenado {
    bool nulo = true;
    QString texto;
    double numero = 0;
    bool operator<(const Ordenado& o) const {
        if (nulo != o.nulo) return nulo;
        return texto != o.texto ? texto < o.texto : numero < o.numero;
    }
};

Ordenado OrdemTexto(bool nulo, const QString& texto) {
    return {nulo, texto, 0};
}

Ordenado OrdemNumero(const Numero& n) {
    return {n.nulo, {}, n.valor};
}

// A sum of a column as the database sums it: null while every value is null.
struct SomaColuna {
    bool nula = true;
    double valor = 0;
    void Soma(const Numero& n) {
        if (n.nulo) return;
        nula = false;
        valor += n.valor;
    }
};

// The consumer note's items grouped by CFOP and the PIS/COFINS CSTs and rates, in that order.
void ItensConsumidor(ExecucaoSpedContribuicoes& e, const Nota& nota, const std::vector<Item>& itens,
                     bool contasEmUso, CalculoNota& calculo) {
    using Chave = std::tuple<int, Ordenado, Ordenado, Ordenado, Ordenado>;
    // Besides the five sums the line writes, its items' ICMS and expenses.
    std::map<Chave, std::array<SomaColuna, 7>> grupos;
    for (const Item& i : itens) {
        auto& g = grupos[{i.cfopNumero, OrdemTexto(i.pisCstNulo, i.pisCst), OrdemNumero(i.pisAliq),
                          OrdemTexto(i.cofCstNulo, i.cofCst), OrdemNumero(i.cofAliq)}];
        if (!i.quant.nulo && !i.prven.nulo) g[0].Soma(Numero{Arredonda(i.valor).ParaDouble(), false});
        g[1].Soma(i.pisBc);
        g[2].Soma(i.pisValor);
        g[3].Soma(i.cofBc);
        g[4].Soma(i.cofValor);
        g[5].Soma(Numero{i.vIcms, false});
        g[6].Soma(Numero{i.despesas, false});
    }
    for (const auto& [chave, somas] : grupos) {
        const QString cfop = QString::number(std::get<0>(chave));
        const auto aliquota = [](const Ordenado& o) { return V(o.numero); };
        e.blocoC << LinhaSped(QStringLiteral("C175"),
                              {cfop, V(somas[0].valor), QStringLiteral("0"), std::get<1>(chave).texto,
                               V(somas[1].valor), aliquota(std::get<2>(chave)), QString(), QString(),
                               V(somas[2].valor), std::get<3>(chave).texto, V(somas[3].valor),
                               aliquota(std::get<4>(chave)), QString(), QString(), V(somas[4].valor),
                               ContaItem(e, cfop, contasEmUso, calculo), QString()});
        calculo.itens.push_back({.cfop = cfop,
                                 .cst = std::get<1>(chave).texto,
                                 .uf = nota.uf,
                                 .semItens = false,
                                 .valor = Arredonda(somas[0].valor),
                                 .icms = Arredonda(somas[5].valor),
                                 .despesa = Arredonda(somas[6].valor),
                                 .base = Arredonda(somas[1].valor),
                                 .pis = Arredonda(somas[2].valor),
                                 .cofins = Arredonda(somas[4].valor),
                                 .aliqCofinsGuardada = std::get<4>(chave).numero});
    }
}

// The capped PIS/COFINS of every item of an import, for its C100 and C120.
void SomaImportacao(const std::vector<Item>& itens, QDate dia, Moeda& pis, Moeda& cofins) {
    for (const Item& i : itens) {
        pis += ValorLimitado(PisLimitado(i.pisAliq.valor, i.pisBc.valor, i.pisValor.valor, dia));
        cofins += ValorLimitado(CofinsLimitado(i.cofAliq.valor, i.cofBc.valor, i.cofValor.valor, dia));
    }
}

// The recorded means of the consumer notes of a walk's month, read in one statement where the first one
// asks for its payment.
class MeiosConsumidorDoMes {
public:
    explicit MeiosConsumidorDoMes(const ExecucaoSpedContribuicoes& e)
        : condicao_(NotasDoMesContribuicoes(e) + QStringLiteral(" and n.not_modelo='65'")) {}
    const std::vector<MeioRegistrado>* Da(int notId) {
        if (!meios_) meios_ = MeiosRegistradosNotas(condicao_);
        const auto it = meios_->constFind(notId);
        return it == meios_->cend() ? &nenhum_ : &*it;
    }

private:
    QString condicao_;
    std::optional<QHash<int, std::vector<MeioRegistrado>>> meios_;
    const std::vector<MeioRegistrado> nenhum_;
};

// The C100 group of a note (or its C500 group) into the run's lists, without a word: what the screen is to
// tell comes back with its item lines' figures. `meiosDoMes`: those of the walk of the note's month; none
// for a note read on its own.
void CalculaC100(ExecucaoSpedContribuicoes& e, const NotaLida& nl, CalculoNota& calculo,
                 MeiosConsumidorDoMes* meiosDoMes) {
    const Cabecalho& n = nl.cabecalho;
    const int notId = nl.id;
    const bool contasEmUso = ContasSpedEmUso(e);
    const QString& fisCfop = n.fisCfop;
    if (TCfopClass::Eh_Cfop_Energia(fisCfop.toInt())) {
        Energia(e, nl, contasEmUso, calculo);
        return;
    }

    Nota nota;
    nota.id = notId;
    nota.es = n.es;
    nota.cumulativo = e.cumulativo;
    nota.uf = n.uf;
    nota.cfop = fisCfop;
    nota.indOper = nota.es == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    const QDateTime& dh = n.dh;
    nota.dtDoc = DataDocumentoContribuicoes(nota.es, dh, n.emi, n.emiNula);
    const QString indEmit = n.lanEmi == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    const bool statusXml = n.statusXml;
    QString codMod = n.modelo;
    if (codMod.isEmpty()) codMod = statusXml ? QStringLiteral("55") : QStringLiteral("01");
    const bool cancelada = n.cancelada;
    QString chave;
    if (statusXml) {
        chave = nl.chave;
        e.avisos << nl.avisosChave;
    } else {
        chave = n.chaveNfe;
        if (chave.isEmpty()) codMod = QStringLiteral("01");
    }
    const QString serie = SerieSped(chave, n.serie, statusXml);
    const QString numero = Guardado(n.numero);

    // The company's cancelled note as both EFDs state it (Guia Prático EFD-Contribuições, C100: COD_SIT 02
    // with only REG, IND_OPER, IND_EMIT, COD_MOD, COD_SIT, SER, NUM_DOC and CHV_NFE).
    if (cancelada) {
        if (const QString linha = C100SoSituacaoSped(notId, e.avisos); !linha.isEmpty()) e.blocoC << linha;
        return;
    }

    const QString& pId = n.pId;
    if (!pId.isEmpty()) AdicionaColecao(e.colecoes.participantes, pId);
    const int natOpId = n.natOpId;
    auto lida = e.naturezasLidas.constFind(natOpId);
    if (lida == e.naturezasLidas.constEnd())
        lida = e.naturezasLidas.insert(
            natOpId,
            Bdfb->SelectUmValor(QStringLiteral("select nat_op_texto from notas_nat_oper where nat_op_id=") +
                                NumeroSQL(natOpId))
                .trimmed());
    const QString& natureza = *lida;
    if (!natureza.isEmpty()) nota.codNat = QString::number(AdicionaColecao(e.colecoes.naturezas, natureza));

    nota.vtotal = n.vtotal;
    nota.vp = n.vp;
    nota.bcIcms = n.bcIcms;
    nota.vIcms = n.vIcms;
    // A purchase's ST is stated as the EFD ICMS/IPI states it, one rule for the same document in both
    // books: only where it is credited (Guia Prático EFD ICMS/IPI, C100, instruction 3).
    nota.entradaTerceiro = n.es == u"E" && n.lanEmi == u"L";
    const bool stDoCabecalho = StDaEntradaEscriturado(nota.entradaTerceiro, fisCfop.toInt());
    nota.bcSt = stDoCabecalho ? n.bcSt : 0;
    nota.vSt = stDoCabecalho ? n.vSt : 0;
    nota.vipi = n.vipi;
    nota.vpis = n.vpis;
    nota.vcofins = n.vcofins;
    nota.desconto = n.desconto;
    nota.despesas = n.despesa + n.frete + n.seguro - n.desconto + n.vipidevol;
    const bool importacao = fisCfop.startsWith(u'3');
    // VL_MERC and VL_ITEM state the NF-e's vProd: the customs value, the duty apart (MOC 4.00 I11, W11)
    Moeda impostoImportacao;
    const bool doExterior = nota.es == u"E" && nota.uf == u"EX";
    const ImportacaoNota declaracoes = importacao || doExterior ? LeImportacaoNota(notId) : ImportacaoNota();
    if (indEmit == u"0" && doExterior) {
        nota.importacao = declaracoes.linhas;
        impostoImportacao = declaracoes.ImpostoDasLinhas();
    }
    Moeda pis = Moeda::DeDouble(nota.vpis), cofins = Moeda::DeDouble(nota.vcofins);
    if (importacao) {
        pis = cofins = Moeda();
        SomaImportacao(nl.itens, nota.dtDoc, pis, cofins);
    } else if (nl.itens.empty() && codMod != u"65") {
        // The document's totals are those of its one line.
        pis = PisNotaSemItens(nota).valor;
        cofins = CofinsNotaSemItens(nota).valor;
    }
    const QString indFrt = IndicadorFreteSped(n.fpcT, dh.date());
    // the IPI an entry doesn't credit is the goods' value, not other charges (the EFD ICMS/IPI's C100 rule)
    Moeda ipiNaMercadoria;
    for (const Item& i : nl.itens)
        ipiNaMercadoria += Moeda::DeDouble(i.ipiCusto);

    // a received NF-e's kept XML states both its purpose and its payment
    XmlGuardadoSped xml(notId);
    const std::vector<MeioRegistrado>* meios =
        meiosDoMes && codMod == u"65" && indEmit == u"0" ? meiosDoMes->Da(notId) : nullptr;
    const bool complementar = DocumentoComplementarSped({.id = notId,
                                                         .es = nota.es,
                                                         .indEmit = indEmit,
                                                         .codMod = codMod,
                                                         .cfop = n.fisCfopNumero,
                                                         .temItens = !nl.itens.empty(),
                                                         .xml = &xml});
    e.blocoC << LinhaSped(QStringLiteral("C100"),
                          {nota.indOper,
                           indEmit,
                           pId,
                           codMod,
                           complementar ? QStringLiteral("06") : QStringLiteral("00"),
                           serie,
                           numero,
                           chave,
                           SpedData(nota.dtDoc),
                           SpedData(dh.date()),
                           VL(nota.vtotal),
                           IndicadorPagamentoSped({.id = notId,
                                                   .es = nota.es,
                                                   .propria = indEmit == u"0",
                                                   .modelo = codMod.toInt(),
                                                   .ct = n.ct,
                                                   .cfop = n.fisCfopNumero,
                                                   .temItens = !nl.itens.empty(),
                                                   .total = nota.vtotal,
                                                   .produtos = nota.vp,
                                                   .dia = dh.date(),
                                                   .contribuicoes = true,
                                                   .xml = &xml,
                                                   .meios = meios}),
                           VL(n.desconto),
                           QStringLiteral("0"),
                           VL(Moeda::DeDouble(nota.vp) - impostoImportacao + ipiNaMercadoria),
                           indFrt,
                           VL(n.frete),
                           VL(n.seguro),
                           VL(Moeda::DeDouble(n.despesa) - ipiNaMercadoria),
                           VL(nota.bcIcms),
                           VL(nota.vIcms),
                           VL(nota.bcSt),
                           VL(nota.vSt),
                           VL(nota.vipi),
                           VL(pis),
                           VL(cofins),
                           QStringLiteral("0"),
                           QStringLiteral("0")});
    const QString ic = RemoveCaracteresEspeciais(n.ic).trimmed();
    if (!ic.isEmpty())
        e.blocoC << LinhaSped(QStringLiteral("C110"),
                              {QString::number(AdicionaColecao(e.colecoes.textos, ic)), QString()});
    // The note's declaration is a DI, code 0 of C120's COD_DOC_IMP; 1 is the simplified one (DSI).
    if (importacao)
        e.blocoC << LinhaSped(QStringLiteral("C120"), {QStringLiteral("0"), SoNumeros(n.di), V(pis),
                                                       V(cofins), declaracoes.atoDrawback});
    if (codMod == u"65")
        ItensConsumidor(e, nota, nl.itens, contasEmUso, calculo);
    else
        ItensNota(e, nota, nl.itens, nl.colunas, contasEmUso, calculo);
}

// The file's path: the note's lines, then what they tell.
void GeraC100(ExecucaoSpedContribuicoes& e, const NotaLida& nl, MeiosConsumidorDoMes* meiosDoMes) {
    CalculoNota calculo;
    CalculaC100(e, nl, calculo, meiosDoMes);
    for (const QString& mensagem : calculo.mensagens)
        MostraMensagem(mensagem);
}

} // namespace

bool CfopsNoLivroContribuicoes(const QStringList& cfops, bool cumulativo) {
    for (const QString& cfop : cfops) {
        bool ok = false;
        const int numero = cfop.toInt(&ok);
        if (!ok) continue; // a CFOP that is no number can't be tested; the next one decides
        if (cumulativo) {
            if (cfop < u"5000" &&
                !QList<int>{1201, 2201, 1202, 2202, 1410, 2410, 1411, 2411}.contains(numero))
                return false;
            if (QList<int>{5201, 6201, 5202, 6202, 5922, 6922}.contains(numero)) return false;
        }
        // The revenue from abroad and the sales with the end of export, without contribution (CST 08).
        if (TCfopClass::Eh_Receita_Exportacao(numero)) return true;
        if (TCfopClass::CFOP_Inside_Pis_Cofins(numero)) return true;
    }
    return false;
}

bool VerificaCfopNota(int not_id, bool cumulativo) {
    QStringList cfops;
    TNQuery q(QStringLiteral("select distinct itn_cfop from itemns where not_id=") + NumeroSQL(not_id) +
              QStringLiteral(" order by 1"));
    for (; !q.Eof(); q.Next())
        cfops << q.Fields(0).AsString().trimmed();
    if (cfops.isEmpty())
        cfops << Bdfb->SelectUmValor(QStringLiteral("select fis_cfop from notas where not_id=") +
                                     NumeroSQL(not_id))
                     .trimmed();
    return CfopsNoLivroContribuicoes(cfops, cumulativo);
}

namespace {

// The C100 group of one note, read on its own.
void GeraC100DaNota(int not_id, ExecucaoSpedContribuicoes& e, const Colunas& c) {
    LeituraNotas nota({.filtro = QStringLiteral("n.not_id=") + NumeroSQL(not_id), .livro = {}, .colunas = c});
    if (const NotaLida* n = nota.Proxima()) GeraC100(e, *n, nullptr);
}

// The condition of the book on the month's notes (NOTAS n), besides confirmed and in the period.
QString CondicaoDoLivro() {
    return QStringLiteral(
        "(n.not_lan_emi='E' or n.not_dh_c is null)and(n.not_posicao<>'T' or n.not_es='S' or "
        "n.not_posicao is null)and(n.not_ct<>240 or n.not_ct is null)");
}

QString ConfirmadasDoMes(const ExecucaoSpedContribuicoes& e) {
    return NotaConfirmadaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") +
           PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim);
}

// The group's notes of April and May 2018 are written from their simulated columns.
Colunas ColunasDoMes(const ExecucaoSpedContribuicoes& e) {
    return {e.grupo && NaJanelaPisCofinsSimulado(e.ini) ? QStringLiteral("_simulado") : QString()};
}

} // namespace

void GeraC100Contribuicoes(int not_id, ExecucaoSpedContribuicoes& e) {
    GeraC100DaNota(not_id, e, Colunas{});
}

void GeraC100ContribuicoesSimulado(int not_id, ExecucaoSpedContribuicoes& e) {
    GeraC100DaNota(not_id, e, Colunas{QStringLiteral("_simulado")});
}

QString NotasDoMesContribuicoes(const ExecucaoSpedContribuicoes& e) {
    return ConfirmadasDoMes(e) + QStringLiteral(" and") + CondicaoDoLivro();
}

CreditoEnergiaContribuicoes EnergiaDoMesContribuicoes(const ExecucaoSpedContribuicoes& e) {
    // The electricity CFOPs as the walk tells them.
    static const QString cfops = [] {
        QStringList lista;
        for (int cfop = 1000; cfop < 4000; ++cfop)
            if (TCfopClass::Eh_Cfop_Energia(cfop)) lista << QString::number(cfop);
        return lista.join(u',');
    }();
    LeituraNotas notas(
        {.filtro = NotasDoMesContribuicoes(e) + QStringLiteral(" and n.fis_cfop in(") + cfops + u')',
         .livro = {},
         .colunas = {}});
    CreditoEnergiaContribuicoes total;
    // The bills the walk writes: those of the book, not cancelled.
    while (const NotaLida* n = notas.Proxima()) {
        if (!n->livro || n->cabecalho.cancelada || !CfopsNoLivroContribuicoes(n->cfops, e.cumulativo))
            continue;
        const CreditoEnergiaContribuicoes c = CreditoEnergia(*n);
        total.valor += c.valor;
        total.base += c.base;
        total.pis += c.pis;
        total.cofins += c.cofins;
    }
    return total;
}

std::vector<LinhaItemContribuicoes> LinhasItensSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    LeituraNotas notas({.filtro = NotasDoMesContribuicoes(e),
                        .livro = {},
                        .colunas = ColunasDoMes(e),
                        .mes = true,
                        .despesas = true});
    std::vector<LinhaItemContribuicoes> linhas;
    MeiosConsumidorDoMes meios(e);
    while (const NotaLida* n = notas.Proxima()) {
        if (!CfopsNoLivroContribuicoes(n->cfops, e.cumulativo)) continue;
        CalculoNota calculo;
        CalculaC100(e, *n, calculo, &meios);
        // what stops the file stops whatever restates it
        if (e.interrompido) throw MesContribuicoesRecusado(calculo.mensagens.join(u'\n').toStdString());
        std::move(calculo.itens.begin(), calculo.itens.end(), std::back_inserter(linhas));
    }
    return linhas;
}

void NotasCSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    LeituraDoMes leitura{.filtro = NotasDoMesContribuicoes(e),
                         .livro = {},
                         .colunas = ColunasDoMes(e),
                         .mes = true,
                         .isenta = e.notasACorrigir.has_value()};
    // The month's revenue is summed from the same rows: its notes are the book's and the month's other
    // ones not cancelled.
    ReceitasDasNotas* receitas = ReceitasASomarSpedContribuicoes(e);
    if (receitas) {
        leitura.filtro = ConfirmadasDoMes(e) + QStringLiteral(" and(") + CondicaoDoLivro() +
                         QStringLiteral("or ") + ReceitasDasNotas::Condicao() + u')';
        leitura.livro = CondicaoDoLivro();
        leitura.receitas = receitas;
    }
    LeituraNotas notas(leitura);
    MeiosConsumidorDoMes meios(e);
    int feitas = 0;
    while (const NotaLida* n = notas.Proxima()) {
        if (receitas) receitas->Soma(*n);
        if (!n->livro) continue;
        if (CfopsNoLivroContribuicoes(n->cfops, e.cumulativo)) {
            // The month is only read here. On its first reading a note to correct is noted, and corrected
            // once the month is read; when it is read again after that, a note the run corrected tells
            // what it found then, and one changed since is corrected once the month is read.
            if (const auto relato = e.relatosCorrigidas.constFind(n->id);
                relato != e.relatosCorrigidas.cend()) {
                e.avisos << *relato;
            } else {
                std::vector<EscritaNota> escritas;
                n->conferencia.Avalia(n->id, e.avisos, escritas);
                if (e.notasACorrigir && (!escritas.empty() || n->isenta))
                    e.notasACorrigir->push_back(n->id);
                else
                    std::move(escritas.begin(), escritas.end(), std::back_inserter(e.correcoesPendentes));
            }
            GeraC100(e, *n, &meios);
            if (e.interrompido) return;
            if (e.blocoCGuardado) e.blocoCGuardado->GuardaAcumuladas(e.blocoC);
        }
        if (e.progresso) e.progresso(++feitas);
    }
    if (receitas) receitas->somadas = true;
    // The company's own notes denied and its voided numbers are no revenue and were never documents, yet
    // the book states them by their situation alone, as the EFD ICMS/IPI does (Guia Prático
    // EFD-Contribuições, C100: COD_SIT 04 denied, 05 voided, without the key).
    // Only a note of those situations can be either: the index of the situation finds them without reading
    // the month's notes again.
    for (TNQuery q(QStringLiteral("select n.not_id from notas n where n.not_status_xml in(8,9) and ") +
                   SituacaoNosLivrosSQL(QStringLiteral("n.")) + QStringLiteral(" in(8,9) and ") +
                   PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim) +
                   QStringLiteral(" and(n.not_ct<>240 or n.not_ct is null) order by n.not_dh,n.not_id"));
         !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        if (!VerificaCfopNota(id, e.cumulativo)) continue;
        if (const QString linha = C100SoSituacaoSped(id, e.avisos); !linha.isEmpty()) e.blocoC << linha;
    }
}
