#include "taxbooks/efd_icms_c100.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/xml_importacao.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/nota_vs_itens.h"
#include "notes/partilha_icms.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/gravacao_sped.h"
#include "taxbooks/lotes_notas.h"
#include "taxrules/aliquota_documento.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop.h"
#include "taxrules/situacao_ipi.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

QString Texto(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
}

double Real(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsFloat();
}

// A floating column as stored; empty when null.
QString Guardado(const TZorbQuery& q, const char* coluna) {
    const TCampo campo = q.FieldByName(QLatin1String(coluna));
    return campo.IsNull() ? QString() : SpedReal(campo.AsFloat());
}

// An integer column as its digits; empty when null.
QString Inteiro(const TZorbQuery& q, const char* coluna) {
    const TCampo campo = q.FieldByName(QLatin1String(coluna));
    return campo.IsNull() ? QString() : QString::number(campo.AsLargeInt());
}

QString Valor(double v) {
    return SpedValor(v);
}

// The header of the note and what every line derives from it.
struct Cabecalho {
    int id = 0;
    QString es, uf, indOper, indEmit, codMod, chave, serie, numero, codSit, indFrt;
    QString pId, cfop, ic;
    int ct = 0; // NOT_CT, the operation's type
    QDate dtDoc, dh;
    bool propriaEletronica = false, entradaTerceiro = false, temStatusXml = false;
    // the note's ST, not credited, is part of the goods' cost (VL_MERC, VL_ITEM), not of its ST fields
    bool stFora = false;
    double vtotal = 0, desconto = 0, vp = 0, frete = 0, seguro = 0, despesa = 0, bcIcms = 0, vIcms = 0;
    double bcSt = 0, vSt = 0, vipi = 0, vpis = 0, vcofins = 0, stNaMercadoria = 0;
    // the IPI a purchase can't credit, kept among its items' expenses: the goods' cost, not other charges
    double ipiNaMercadoria = 0;
    double razaoFrete = 0, razaoSeguro = 0, razaoDesconto = 0;
    // the import duty the lines of an own import NF-e hold: its vProd leaves it out (ICMSTot/vII)
    double impostoImportacao = 0;
    // an entry from abroad's declarations, read once for C100 and C120
    ImportacaoNota importacao;
    int natOpId = 0;
    bool temNatureza = false;
    bool temC101 = false;
    Moeda c101Fcp, c101Destino, c101Remetente;
};

// The NOTAS columns of a note's lines (with its NOTAS_C101 row, alias c) and of its comparison.
QString ColunasCabecalho() {
    return QStringLiteral(
               "n.not_id,not_lan_emi,not_status_xml,not_fpc_t,not_dh,not_dh_emi,not_modelo,not_serie,"
               "not_chave_nfe,not_cnf,not_nfe_versao,not_contingencia,not_xml_importado,p_id,nat_op_id,"
               "fis_cfop,not_ic,cf_ie,not_ct,c.not_id as c101_id,c.not_vl_fpc_uf_dest,"
               "c.not_vl_icms_uf_dest,c.not_vl_icms_uf_rem,") +
           ConferenciaNota::ColunasCabecalho(QStringLiteral("n."));
}

void LeCabecalho(const TZorbQuery& q, Cabecalho& c, QStringList& avisos) {
    c.id = q.FieldByName(QLatin1String("NOT_ID")).AsInteger();
    c.es = Texto(q, "NOT_ES");
    c.uf = Texto(q, "NOT_UF");
    c.indOper = c.es == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    c.indEmit = Texto(q, "NOT_LAN_EMI") == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    c.dh = q.FieldByName(QLatin1String("NOT_DH")).AsDate();
    // Entries are dated by their issue when it is not later than their entry.
    c.dtDoc = c.dh;
    const TCampo emissao = q.FieldByName(QLatin1String("NOT_DH_EMI"));
    if (c.es == u"E" && !emissao.IsNull() &&
        emissao.AsDateTime() <= q.FieldByName(QLatin1String("NOT_DH")).AsDateTime())
        c.dtDoc = emissao.AsDate();
    c.temStatusXml = !q.FieldByName(QLatin1String("NOT_STATUS_XML")).IsNull();
    const QString chaveGuardada = Texto(q, "NOT_CHAVE_NFE");
    c.codMod = Texto(q, "NOT_MODELO");
    if (c.codMod.isEmpty()) {
        if (c.temStatusXml)
            c.codMod = QStringLiteral("55");
        else
            c.codMod = chaveGuardada.isEmpty() ? QStringLiteral("01") : chaveGuardada.mid(20, 2);
    }
    c.propriaEletronica = (c.codMod == u"55" || c.codMod == u"65") && c.indEmit == u"0";
    c.codSit =
        q.FieldByName(QLatin1String("NOT_DH_C")).IsNull() ? QStringLiteral("00") : QStringLiteral("02");
    // An own NF-e denied, or its number voided, is stated by its situation alone (Guia Prático da EFD
    // ICMS/IPI, C100: 04 denied, 05 voided), also when it was cancelled here afterwards: a note the
    // authority never received is cancelled by voiding its number, and a denied one can't be cancelled there.
    if (c.indEmit == u"0") {
        const QString status = Texto(q, "NOT_STATUS_XML");
        if (status == u"8") c.codSit = QStringLiteral("04");
        if (status == u"9") c.codSit = QStringLiteral("05");
    }
    const bool precisaChave = c.codSit == u"00" || (c.codSit != u"05" && LeiauteEfd2012(c.dh));
    c.chave =
        c.temStatusXml ? (precisaChave ? ChaveEletronicaSped(q, c.id, avisos) : QString()) : chaveGuardada;
    c.serie = SerieSped(c.chave, Inteiro(q, "NOT_SERIE"), c.temStatusXml);
    c.numero = Guardado(q, "NOT_NUM");
    c.indFrt = IndicadorFreteSped(Texto(q, "NOT_FPC_T"), c.dh);
    c.entradaTerceiro = c.es == u"E" && Texto(q, "NOT_LAN_EMI") == u"L";
    c.vtotal = Real(q, "NOT_VTOTAL");
    c.desconto = Real(q, "NOT_DESCONTO");
    c.vp = Real(q, "NOT_VP");
    if (c.es == u"E" && c.uf == u"EX") {
        c.importacao = LeImportacaoNota(c.id);
        if (c.propriaEletronica) c.impostoImportacao = c.importacao.ImpostoDasLinhas().ParaDouble();
    }
    c.frete = Real(q, "NOT_FRETE");
    c.seguro = Real(q, "NOT_SEGURO");
    c.despesa = Real(q, "NOT_DESPESA");
    c.bcIcms = Real(q, "NOT_BC_ICMS");
    c.vIcms = Real(q, "NOT_V_ICMS");
    c.vipi = Real(q, "NOT_VIPI");
    c.vpis = Real(q, "NOT_VPIS");
    c.vcofins = Real(q, "NOT_VCOFINS");
    const double vSt = Real(q, "NOT_V_ICMS_S");
    c.stFora = !StDaEntradaEscriturado(c.entradaTerceiro, Inteiro(q, "FIS_CFOP").toInt());
    c.stNaMercadoria = c.stFora ? vSt : 0;
    c.bcSt = c.stFora ? 0 : Real(q, "NOT_BC_ICMS_S");
    c.vSt = c.stFora ? 0 : vSt;
    if (c.vp != 0) {
        c.razaoFrete = c.frete / c.vp;
        c.razaoSeguro = c.seguro / c.vp;
        if (c.desconto > 0 && c.vtotal > 0) c.razaoDesconto = c.desconto / c.vp;
    }
    c.pId = Inteiro(q, "P_ID");
    c.cfop = Inteiro(q, "FIS_CFOP");
    c.ic = q.FieldByName(QLatin1String("NOT_IC")).AsString();
    c.temNatureza = !q.FieldByName(QLatin1String("NAT_OP_ID")).IsNull();
    c.natOpId = q.FieldByName(QLatin1String("NAT_OP_ID")).AsInteger();
    c.ct = q.FieldByName(QLatin1String("NOT_CT")).AsInteger();
    c.temC101 = !q.FieldByName(QLatin1String("C101_ID")).IsNull();
    c.c101Fcp = q.FieldByName(QLatin1String("NOT_VL_FPC_UF_DEST")).AsMoeda();
    c.c101Destino = q.FieldByName(QLatin1String("NOT_VL_ICMS_UF_DEST")).AsMoeda();
    c.c101Remetente = q.FieldByName(QLatin1String("NOT_VL_ICMS_UF_REM")).AsMoeda();
}

// What the lines of a note take from one of its items.
struct Item {
    int ordem = 0;            // its ITN_ID: the lines follow it
    bool temMaterial = false; // a registered product, whose unit the C170 line takes
    QString matId, cst, cfop, aliquota;
    double bcIcms = 0, vIcms = 0, vIcmsSt = 0, vipi = 0, bcSt = 0, aliqSt = 0, quant = 0, prven = 0;
    double icms = 0, rbcIcms = 0, despesa = 0, vipiDevol = 0, pisValor = 0, cofValor = 0;
    double ipiCusto = 0;                 // the part of `despesa` that is IPI kept as cost
    std::optional<Moeda> valorDocumento; // a received document's own vProd, where the item kept one
    // MAT_FUNDO_POBREZA, for the fund its NF-e stated
    FundoProduto fundo = FundoProduto::Geral;
    // Only for a C170 line.
    QString descricao, quantGuardada, unid, cstIpi, pisCst, cofCst;
    double bcIpi = 0, matIpi = 0, pisBc = 0, pisAliq = 0, cofBc = 0, cofAliq = 0;
};

QString ColunasItem() {
    return QStringLiteral("a.not_id,a.itn_id,a.itn_cfop,a.itn_icms_st,a.mat_rbc_icms,a.itn_vipi_custo,") +
           ConferenciaNota::ColunasItem(QStringLiteral("a."));
}

// What only a C170 line takes: read apart, for the notes that have them. The company's own electronic
// notes, most of a month, have none.
const QString ColunasLinhaC170 =
    QStringLiteral("a.itn_id,a.itn_quant,a.mat_descricao,a.cst_ipi,a.itn_bc_ipi,a.mat_ipi,a.pis_cst,a.pis_bc,"
                   "a.pis_aliq,a.cof_cst,a.cof_bc,a.cof_aliq");

Item LeItem(const TZorbQuery& q) {
    Item i;
    i.ordem = q.FieldByName(QLatin1String("ITN_ID")).AsInteger();
    i.matId = Texto(q, "MAT_ID");
    i.cst = Texto(q, "CST_ID");
    i.cfop = Inteiro(q, "ITN_CFOP");
    i.aliquota = Guardado(q, "ITN_ICMS");
    i.bcIcms = Real(q, "ITN_BC_ICMS");
    i.vIcms = Real(q, "ITN_VICMS");
    i.vIcmsSt = Real(q, "ITN_VICMS_ST");
    i.vipi = Real(q, "ITN_VIPI");
    i.bcSt = Real(q, "ITN_BC_ST");
    i.aliqSt = Real(q, "ITN_ICMS_ST");
    i.quant = Real(q, "ITN_QUANT");
    i.prven = Real(q, "ITN_PRVEN");
    i.valorDocumento = ValorDoDocumento(q.FieldByName(QLatin1String("ITN_VPROD")));
    i.icms = Real(q, "ITN_ICMS");
    i.rbcIcms = Real(q, "MAT_RBC_ICMS");
    i.despesa = Real(q, "ITN_DESPESA");
    i.vipiDevol = Real(q, "ITN_VIPIDEVOL");
    i.ipiCusto = Real(q, "ITN_VIPI_CUSTO");
    i.pisValor = Real(q, "PIS_VALOR");
    i.cofValor = Real(q, "COF_VALOR");
    return i;
}

void LeLinhaC170(const TZorbQuery& q, Item& i) {
    i.descricao = LimpaTextoSped(q.FieldByName(QLatin1String("MAT_DESCRICAO")).AsString()).trimmed();
    i.quantGuardada = Guardado(q, "ITN_QUANT");
    i.cstIpi = Texto(q, "CST_IPI");
    i.pisCst = Texto(q, "PIS_CST");
    i.cofCst = Texto(q, "COF_CST");
    i.bcIpi = Real(q, "ITN_BC_IPI");
    i.matIpi = Real(q, "MAT_IPI");
    i.pisBc = Real(q, "PIS_BC");
    i.pisAliq = Real(q, "PIS_ALIQ");
    i.cofBc = Real(q, "COF_BC");
    i.cofAliq = Real(q, "COF_ALIQ");
}

bool CstComReducaoDeBase(const QString& cst) {
    const QString situacao = cst.right(2);
    return situacao == u"20" || situacao == u"70";
}

// One C190 group: CST + CFOP + rate, in order of first appearance.
struct GrupoC190 {
    QString chave, cst, cfop, aliquota;
    Moeda opr, bcIcms, icms, bcSt, st, reducao, ipi;
    Moeda fcpOp, fcpSt; // the poverty fund the company's NF-e stated (vFCP, vFCPST): C191
};

GrupoC190& Grupo(std::vector<GrupoC190>& grupos, const QString& cst, const QString& cfop,
                 const QString& aliquota) {
    const QString chave = cst + cfop + aliquota;
    for (GrupoC190& g : grupos)
        if (g.chave == chave) return g;
    GrupoC190 g;
    g.chave = chave;
    g.cst = cst;
    g.cfop = cfop;
    g.aliquota = aliquota;
    grupos.push_back(g);
    return grupos.back();
}

// A credit's CST (50 to 56) as the month's revenue ties it, the one the EFD-Contribuições states for the same
// purchase (taxrules/cst_credito.h); any other as stored.
QString CstPisCofinsC170(ExecucaoSpedFiscal& e, const QString& cst) {
    if (!CstDeCredito(cst)) return cst;
    if (!e.cstCredito) e.cstCredito = CstCreditoPelaReceita(ReceitasRateioSpedContribuicoes(e.ini, e.fim));
    return *e.cstCredito;
}

// The items of the note: C170 lines (not for an own electronic note), warnings and C190 groups.
// False when the note has no item with a registered product.
bool Itens(const Cabecalho& c, const std::vector<Item>& lidos, const QString& codNat, QStringList& blocoC,
           ColecaoSped& itens, std::vector<GrupoC190>& grupos, bool& st, QStringList& avisos,
           CstIpiC170& cstIpi, const std::function<QString(const QString&)>& cstPisCofins) {
    const bool abatimento = c.dh >= QDate(2019, 1, 1);
    int n = 0;
    for (const Item& i : lidos) {
        if (!i.temMaterial) continue;
        ++n;
        const QString& cst = i.cst;
        const QString& cfop = i.cfop;
        const double bcIcms = i.bcIcms, vIcms = i.vIcms, vIcmsSt = i.vIcmsSt, vipi = i.vipi;
        const bool stFora = !StDaEntradaEscriturado(c.entradaTerceiro, cfop.toInt());
        const double bcSt = stFora ? 0 : i.bcSt;
        const double aliqSt = stFora ? 0 : i.aliqSt;
        const double vSt = stFora ? 0 : vIcmsSt;
        if (vSt > 0) st = true;
        const double valor = i.valorDocumento ? i.valorDocumento->ParaDouble() : i.quant * i.prven;
        const double desconto = valor * c.razaoDesconto;
        const double frete = valor * c.razaoFrete;
        const double seguro = valor * c.razaoSeguro;
        if (!c.propriaEletronica) {
            AdicionaColecao(itens, i.matId);
            QStringList campos{
                QString::number(n),
                i.matId,
                i.descricao,
                i.quantGuardada,
                i.unid,
                Valor(valor + (stFora ? vIcmsSt : 0) + i.ipiCusto),
                Valor(desconto),
                TCfopClass::SemMovimentoFisico(cfop.toInt()) ? QStringLiteral("1") : QStringLiteral("0"),
                cst,
                cfop,
                codNat,
                Valor(bcIcms),
                Valor(i.icms),
                Valor(vIcms),
                Valor(bcSt),
                SpedValor4(aliqSt),
                Valor(vSt),
                QStringLiteral("0"),
                // the situation the note's XML states, one rule for both
                cstIpi.Cst(i.cstIpi, cfop.toInt(), Moeda::DeDouble(vipi), Moeda::DeDouble(i.matIpi), i.matId),
                QString(),
                Valor(i.bcIpi),
                Valor(i.matIpi),
                Valor(vipi),
                cstPisCofins(i.pisCst),
                Valor(i.pisBc),
                Valor(i.pisAliq),
                QStringLiteral("0"),
                QStringLiteral("0"),
                Valor(i.pisValor),
                cstPisCofins(i.cofCst),
                Valor(i.cofBc),
                Valor(i.cofAliq),
                QStringLiteral("0"),
                QStringLiteral("0"),
                Valor(i.cofValor),
                QString(),
            };
            if (abatimento) campos << QString();
            blocoC << LinhaSped(QStringLiteral("C170"), campos);
        }
        // A reduction of 100 % leaves nothing to divide by: it counts as no reduction. The part left out
        // is the item's own value (with its IPI where the base took it) less the base when that value,
        // reduced, gives the base: the base rounded to cents and divided back gains a cent.
        const double fator = 1 - i.rbcIcms / 100;
        double reducao = fator == 0 ? 0 : bcIcms / fator - bcIcms;
        for (const double inteira : {valor + i.despesa + frete + seguro - desconto,
                                     valor + i.despesa + frete + seguro - desconto + vipi})
            if (fator != 0 && Arredonda(inteira * fator) == Arredonda(bcIcms)) {
                reducao = Arredonda(inteira).ParaDouble() - bcIcms;
                break;
            }
        AvisosIcmsItem(c.id, i.matId, cst, reducao, vIcms, i.icms, avisos);

        double operacao = valor + i.despesa + i.vipiDevol + frete + seguro;
        if (cfop.startsWith(u'3')) operacao += vIcms;
        if (c.es == u"E" && c.uf == u"EX") operacao += i.pisValor + i.cofValor;
        operacao += vIcmsSt + vipi - desconto;
        GrupoC190& g = Grupo(grupos, cst, cfop, i.aliquota);
        g.opr += Arredonda(operacao);
        g.bcIcms += Arredonda(bcIcms);
        g.icms += Arredonda(vIcms);
        g.bcSt += Arredonda(bcSt);
        g.st += Arredonda(vSt);
        // VL_RED_BC belongs to the reduced-base situations (x20, x70) only, whatever reduction the product
        // keeps for other operations (Guia Prático EFD ICMS/IPI, C190 field 09).
        if (CstComReducaoDeBase(cst)) g.reducao += Arredonda(reducao);
        if (cfop != u"3551") g.ipi += Arredonda(vipi);
        if (c.propriaEletronica) {
            // the fund as the note's XML worked it out, item by item
            const Moeda fundo = FundoProprioItem(UFEmpresa, c.uf, c.codMod.toInt(), c.dh, i.fundo, cst,
                                                 Moeda::DeDouble(bcIcms), Moeda::DeDouble(vIcms));
            g.fcpOp += fundo;
            // VL_ICMS takes the fund: a point of the ICMS rate (ADCT art. 82 § 1º) that reaches the
            // month's apportionment only through it, C191 being information alone (Guia Prático EFD
            // ICMS/IPI, C191)
            g.icms += fundo;
            g.fcpSt += FundoPobrezaSubstituicao(c.uf, c.dh, i.fundo, Moeda::DeDouble(aliqSt),
                                                Moeda::DeDouble(bcSt), Moeda::DeDouble(vSt), fundo);
        }
    }
    return n > 0;
}

// A note without items is written as one item made from its header.
void ItemDoCabecalho(const Cabecalho& c, const QString& codNat, QStringList& blocoC, ColecaoSped& itens,
                     std::vector<GrupoC190>& grupos) {
    QString cst = QStringLiteral("050");
    double aliquota = 0;
    if (c.vIcms > 0 && c.bcIcms > 0) {
        cst = QStringLiteral("000");
        aliquota = AliquotaDosValores(Moeda::DeDouble(c.bcIcms), Moeda::DeDouble(c.vIcms)).ParaDouble();
    }
    // the company's NF-e is booked with the CST its line states
    if (c.propriaEletronica) cst = u'0' + CstIcmsNotaSemItens(c.vIcms != 0, c.vSt != 0);
    if (!c.propriaEletronica) {
        AdicionaColecao(itens, QStringLiteral("SEMITEM"));
        const IpiNotaSemItensSped ipi = IpiNotaSemItens(c.cfop, c.vp, c.vipi);
        QStringList campos{QStringLiteral("1"),
                           QStringLiteral("SEMITEM"),
                           QStringLiteral("SEM ITEM"),
                           QStringLiteral("1"),
                           QStringLiteral("UN"),
                           Valor(c.vp),
                           Valor(c.desconto),
                           QStringLiteral("0"),
                           cst,
                           c.cfop,
                           codNat,
                           Valor(c.bcIcms),
                           Valor(aliquota),
                           Valor(c.vIcms),
                           Valor(c.bcSt),
                           QStringLiteral("0"),
                           Valor(c.vSt),
                           QStringLiteral("0"),
                           ipi.cst,
                           QString(),
                           Valor(ipi.base.ParaDouble()),
                           Valor(ipi.aliquota.ParaDouble()),
                           Valor(ipi.valor.ParaDouble()),
                           QStringLiteral("01"),
                           Valor(c.vtotal),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           Valor(c.vpis),
                           QStringLiteral("01"),
                           Valor(c.vtotal),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           Valor(c.vcofins),
                           QString()};
        if (c.dh >= QDate(2019, 1, 1)) campos << QString();
        blocoC << LinhaSped(QStringLiteral("C170"), campos);
    }
    GrupoC190& g = Grupo(grupos, cst, c.cfop, Valor(aliquota));
    // NOT_VTOTAL already has the discount off: the line sums to the C100's VL_DOC.
    g.opr += Arredonda(c.vtotal);
    g.bcIcms += Arredonda(c.bcIcms);
    g.icms += Arredonda(c.vIcms);
    g.bcSt += Arredonda(c.bcSt);
    g.st += Arredonda(c.vSt);
    if (c.cfop != u"3551") g.ipi += Arredonda(c.vipi);
}

Moeda DeTexto(const QString& texto) {
    Moeda m;
    Moeda::DeTexto(texto, m);
    return m;
}

// C101 and the per-state totals of a note with an interstate-sharing row: a sale's are debits, its
// return's (an entry, stored negative) credits of E310 fields 06 and 16 (Guia Prático EFD ICMS/IPI, C101:
// the amounts as positive values under the sale or the return; E310: fields 04/14 sum the exits' C101,
// fields 06/16 the entries').
void C101(const Cabecalho& c, ExecucaoSpedFiscal& e) {
    if (!c.temC101) return;
    const auto positivo = [](Moeda v) { return v < Moeda() ? -v : v; };
    const Moeda vFcp = positivo(c.c101Fcp), vDest = positivo(c.c101Destino), vRem = positivo(c.c101Remetente);
    e.blocoC << LinhaSped(QStringLiteral("C101"), {SpedValor(vFcp), SpedValor(vDest), SpedValor(vRem)});
    const bool credito = c.indOper == u"0";
    const auto soma = [](QStringList& lista, qsizetype i, Moeda valor) {
        lista[i] = SpedValor(DeTexto(lista[i]) + valor);
    };
    const auto estado = [&e](const QString& uf) {
        qsizetype i = e.ufs.indexOf(uf);
        if (i < 0) {
            i = e.ufs.size();
            e.ufs << uf;
        }
        for (QStringList* lista : {&e.difal, &e.fcp, &e.difalCredito, &e.fcpCredito})
            while (lista->size() <= i)
                *lista << QStringLiteral("0");
        return i;
    };
    // The company's own state has a period only when it has a share of its own (VL_ICMS_UF_REM, before
    // 2019): the Guia Prático EFD ICMS/IPI 3.1.3, E300, asks one per state whose C101 sum above zero.
    if (vRem > Moeda()) soma(credito ? e.difalCredito : e.difal, estado(UFEmpresa), vRem);
    const qsizetype destino = estado(c.uf);
    soma(credito ? e.difalCredito : e.difal, destino, vDest);
    soma(credito ? e.fcpCredito : e.fcp, destino, vFcp);
    if (!credito) {
        ExecucaoSpedFiscal::PartilhaDoDia& dia = e.partilhaPorDia[c.uf][c.dtDoc];
        dia.difal += vDest;
        dia.fcp += vFcp;
    }
}

// A cancelled or denied note (02, 04) and a voided number (05): only the situation, the number and, but
// for the voided one, the key.
bool SoSituacao(const Cabecalho& c) {
    return c.codSit == u"02" || c.codSit == u"04" || c.codSit == u"05";
}

// An import entry's declarations, one C120 each under its C100 of model 01 or 55 (Guia Prático EFD
// ICMS/IPI, C120: operations of import, IND_OPER 0); PIS_IMP and COFINS_IMP as the DI keeps them paid.
void C120(const Cabecalho& c, QStringList& blocoC) {
    if (c.indOper != u"0" || c.uf != u"EX" || (c.codMod != u"01" && c.codMod != u"55")) return;
    for (const DeclaracaoPaga& d : c.importacao.declaracoes)
        // COD_DOC_IMP 0: a Declaração de Importação, not the simplified one (1)
        blocoC << LinhaSped(QStringLiteral("C120"), {QStringLiteral("0"), d.numero, SpedValor(d.pis),
                                                     SpedValor(d.cofins), d.drawback});
}

QStringList CamposCancelada(const Cabecalho& c) {
    QStringList campos{
        c.indOper, c.indEmit, QString(), c.codMod,
        c.codSit,  c.serie,   c.numero,  c.codSit != u"05" && LeiauteEfd2012(c.dh) ? c.chave : QString()};
    for (int i = 0; i < 20; ++i)
        campos << QString();
    return campos;
}

QStringList CamposC100(const Cabecalho& c, const QString& indPgto) {
    const bool consumidor = c.codMod == u"65";
    QStringList campos{
        c.indOper, c.indEmit, consumidor ? QString() : c.pId, c.codMod, c.codSit, c.serie, c.numero, c.chave,
        SpedData(c.dtDoc), SpedData(c.dh), Valor(c.vtotal), indPgto, Valor(c.desconto), QStringLiteral("0"),
        // VL_MERC: the NF-e's vProd and the ST and IPI an entry doesn't credit, part of the
        // goods' cost (Guia Prático EFD ICMS/IPI, C100 field 16 and its answer on such entries)
        Valor(c.vp - c.impostoImportacao + c.stNaMercadoria + c.ipiNaMercadoria), c.indFrt, Valor(c.frete),
        Valor(c.seguro), Valor(c.despesa - c.ipiNaMercadoria), Valor(c.bcIcms), Valor(c.vIcms)};
    if (consumidor) {
        for (int i = 0; i < 7; ++i)
            campos << QString();
    } else {
        campos << Valor(c.bcSt) << Valor(c.vSt) << (c.cfop == u"3551" ? QStringLiteral("0") : Valor(c.vipi))
               << Valor(c.vpis) << Valor(c.vcofins) << QStringLiteral("0") << QStringLiteral("0");
    }
    return campos;
}

void OrdenaItens(std::vector<Item>& itens) {
    const auto porOrdem = [](const Item& a, const Item& b) { return a.ordem < b.ordem; };
    if (!std::is_sorted(itens.begin(), itens.end(), porOrdem))
        std::sort(itens.begin(), itens.end(), porOrdem);
}

// One note as read: its header, its items, its comparison and what its header warns of (a key that
// can't be built).
struct NotaLida {
    Cabecalho cabecalho;
    std::vector<Item> itens;
    ConferenciaNota conferencia;
    QStringList avisos;
    bool comDifal = false; // the note carries the DIFAL (taxrules/difal.h)
};

// The notes of a filter on NOTAS (alias n) in date order, read a batch at a time: each batch's headers
// and items one read each, so a walk holds one batch whatever the size of the month.
class LeituraNotas {
public:
    LeituraNotas(const QString& filtro, std::size_t tamanhoLote) : lidas_(filtro, tamanhoLote) {}

    // The next note; null after the last one. A note deleted meanwhile is passed over.
    const NotaLida* Proxima() {
        return lidas_.Proxima([this] { LeLote(); });
    }

private:
    void LeLote() {
        const QString periodo = QStringLiteral(" and ") + lidas_.Lotes().Condicao();
        for (TNQuerySequencial h(QStringLiteral("select ") + ColunasCabecalho() +
                                 QStringLiteral(" from notas n left join notas_c101 c on c.not_id=n.not_id "
                                                "where 1=1") +
                                 periodo);
             !h.Eof(); h.Next()) {
            const int id = h.FieldByName(QLatin1String("NOT_ID")).AsInteger();
            if (!lidas_.Lotes().Contem(id)) continue;
            NotaLida& n = lidas_.Notas()[id];
            LeCabecalho(h, n.cabecalho, n.avisos);
            n.conferencia.LeCabecalho(h);
            n.comDifal = NotaComDifal(NotaDifalLida(h));
        }
        TNQueryDireta i(QStringLiteral("select ") + ColunasItem() +
                        QStringLiteral(" from itemns a join notas n on n.not_id=a.not_id where 1=1") +
                        periodo);
        const ConferenciaNota::PosicoesItem colunasConferencia(i);
        for (; !i.Eof(); i.Next()) {
            const auto it = lidas_.Notas().find(i.FieldByName(QLatin1String("NOT_ID")).AsInteger());
            if (it == lidas_.Notas().end()) continue;
            NotaLida& n = it->second;
            n.itens.push_back(LeItem(i));
            n.conferencia.AnexaItem(i, colunasConferencia, n.itens.back().ordem);
        }
        LeLinhasC170();
        QStringList produtos;
        for (const auto& [id, n] : lidas_.Notas())
            for (const Item& item : n.itens)
                produtos << item.matId;
        materiais_.Le(produtos);
        // Unsorted by the engine, which would sort every wide row of the batch: each note's few here.
        for (auto& [id, n] : lidas_.Notas()) {
            OrdenaItens(n.itens);
            Cabecalho& c = n.cabecalho;
            if (c.codSit == u"00" && DocumentoComplementarSped({.id = id,
                                                                .es = c.es,
                                                                .indEmit = c.indEmit,
                                                                .codMod = c.codMod,
                                                                .cfop = c.cfop.toInt(),
                                                                .temItens = !n.itens.empty()}))
                c.codSit = QStringLiteral("06");
            // the company's NF-e without items states the PIS and COFINS of its one line
            if (c.propriaEletronica && n.itens.empty()) {
                const ContribuicoesSemItens linha =
                    ContribuicoesNotaSemItens(c.cfop.toInt(), {.cfop = c.cfop,
                                                               .es = c.es,
                                                               .uf = c.uf,
                                                               .dtDoc = c.dh,
                                                               .vIcms = c.vIcms,
                                                               .vSt = c.vSt,
                                                               .vipi = c.vipi,
                                                               .vtotal = c.vtotal});
                c.vpis = linha.pis.ParaDouble();
                c.vcofins = linha.cofins.ParaDouble();
            }
            for (const Item& item : n.itens)
                c.ipiNaMercadoria += item.ipiCusto;
            for (Item& item : n.itens)
                if (const auto cadastro = materiais_.Busca(item.matId)) {
                    item.temMaterial = true;
                    item.unid = TextoDoValor(cadastro->at(0)).trimmed().toUpper();
                    item.fundo = FundoDoCadastro(TextoDoValor(cadastro->at(1)));
                }
        }
    }

    // The C170 columns of the batch's notes that write C170 lines, a few hundred notes per read.
    void LeLinhasC170() {
        constexpr std::size_t PorLeitura = 500;
        std::vector<int> ids;
        for (const auto& [id, n] : lidas_.Notas())
            if (!n.cabecalho.propriaEletronica && !n.itens.empty()) ids.push_back(id);
        for (std::size_t de = 0; de < ids.size(); de += PorLeitura) {
            QStringList lista;
            std::unordered_map<int, Item*> porNumero;
            for (std::size_t k = de; k < std::min(ids.size(), de + PorLeitura); ++k) {
                lista << NumeroSQL(ids[k]);
                for (Item& item : lidas_.Notas()[ids[k]].itens)
                    porNumero[item.ordem] = &item;
            }
            for (TNQueryDireta q(QStringLiteral("select ") + ColunasLinhaC170 +
                                 QStringLiteral(" from itemns a where a.not_id in(") + lista.join(u',') +
                                 u')');
                 !q.Eof(); q.Next())
                if (const auto it = porNumero.find(q.FieldByName(QLatin1String("ITN_ID")).AsInteger());
                    it != porNumero.end())
                    LeLinhaC170(q, *it->second);
        }
    }

    NotasEmLotes<NotaLida> lidas_;
    MateriaisDoMes materiais_{QStringLiteral("mat_unid,mat_fundo_pobreza")};
};

// The C500 of an electricity bill taken, with one C590 per CST, CFOP and rate of its lines (Guia Prático
// EFD ICMS/IPI, C500 and C590): the bill has no C100 and its lines no C170.
void ContaEnergia(const Cabecalho& c, const std::vector<Item>& lidos, ExecucaoSpedFiscal& e) {
    if (!c.pId.isEmpty()) AdicionaColecao(e.colecoes.participantes, c.pId);
    std::vector<GrupoC190> grupos;
    QStringList semC170;
    ColecaoSped semItens;
    if (!Itens(c, lidos, QString(), semC170, semItens, grupos, e.st, e.avisos, e.situacaoIpi,
               [&e](const QString& cst) { return CstPisCofinsC170(e, cst); }))
        ItemDoCabecalho(c, QString(), semC170, semItens, grupos);
    const QString modelo = ModeloContaEnergiaSped(c.codMod);
    QStringList campos{c.indOper,
                       c.indEmit,
                       c.pId,
                       modelo,
                       c.codSit,
                       c.serie,
                       QString(),
                       TCfopClass::Classe_Consumo_Energia(c.cfop.toInt()),
                       c.numero,
                       SpedData(c.dtDoc),
                       SpedData(c.dh),
                       Valor(c.vtotal),
                       Valor(c.desconto),
                       Valor(c.vp),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       Valor(c.despesa),
                       Valor(c.bcIcms),
                       Valor(c.vIcms),
                       Valor(c.bcSt),
                       Valor(c.vSt),
                       QString(),
                       Valor(c.vpis),
                       Valor(c.vcofins),
                       QString(),
                       QString()};
    // the electronic bill's fields (key, purpose, destination, account) from 2020, and its reference and
    // injected energy from 2023: an NF3e taken states its key and its purpose, 1 a normal bill (Guia
    // Prático EFD ICMS/IPI, C500 fields 28 and 29); the rest, and all of them for a paper bill, empty
    const int novos = CamposNovosC500(c.dh);
    const bool eletronica = modelo == u"66" && novos > 0;
    if (eletronica) campos << c.chave << QStringLiteral("1");
    for (int i = eletronica ? 2 : 0; i < novos; ++i)
        campos << QString();
    e.energia << LinhaSped(QStringLiteral("C500"), campos);
    for (const GrupoC190& g : grupos)
        e.energia << LinhaSped(QStringLiteral("C590"),
                               {g.cst, g.cfop, g.aliquota, SpedValor(g.opr), SpedValor(g.bcIcms),
                                SpedValor(g.icms), SpedValor(g.bcSt), SpedValor(g.st),
                                g.reducao < Moeda() ? QStringLiteral("0") : SpedValor(g.reducao), QString()});
}

// The lines of one note as read.
void EscreveNota(const Cabecalho& c, const std::vector<Item>& lidos, ExecucaoSpedFiscal& e,
                 QHash<int, QString>& naturezas) {
    QStringList& blocoC = e.blocoC;
    ColecoesSped& col = e.colecoes;
    if (SoSituacao(c)) {
        blocoC << LinhaSped(QStringLiteral("C100"), CamposCancelada(c));
        return;
    }
    if (c.indOper == u"0" && TCfopClass::Eh_Cfop_Energia(c.cfop.toInt()) && EnergiaNoC500Icms(c.codMod)) {
        ContaEnergia(c, lidos, e);
        return;
    }
    if (!c.pId.isEmpty()) AdicionaColecao(col.participantes, c.pId);
    QString natureza;
    if (c.temNatureza) {
        auto it = naturezas.constFind(c.natOpId);
        if (it == naturezas.constEnd())
            it = naturezas.insert(c.natOpId, Bdfb->Select_Campo(QStringLiteral("nat_op_texto"),
                                                                QStringLiteral("notas_nat_oper"),
                                                                QStringLiteral("nat_op_id"), c.natOpId));
        natureza = *it;
    }
    // A note without a nature has none to register, and its lines name none: COD_NAT, when filled, must be
    // a 0400 code of the file (Guia Prático EFD ICMS/IPI, C170 field 11), and the 0400 lines start at 1.
    if (!c.propriaEletronica && !natureza.isEmpty()) AdicionaColecao(col.naturezas, natureza);
    const QString codNat =
        natureza.isEmpty() ? QString() : QString::number(PosicaoColecao(col.naturezas, natureza));
    if (c.vSt > 0) e.st = true;
    const qsizetype linhaC100 = blocoC.size();
    QStringList camposC100 = CamposC100(c, IndicadorPagamentoSped({.id = c.id,
                                                                   .es = c.es,
                                                                   .propria = c.indEmit == u"0",
                                                                   .modelo = c.codMod.toInt(),
                                                                   .ct = c.ct,
                                                                   .cfop = c.cfop.toInt(),
                                                                   .temItens = !lidos.empty(),
                                                                   .total = c.vtotal,
                                                                   .produtos = c.vp,
                                                                   .dia = c.dh}));
    blocoC << LinhaSped(QStringLiteral("C100"), camposC100);
    C101(c, e);
    if (c.codMod != u"55" && c.codMod != u"65") {
        const QString texto = RemoveCaracteresEspeciais(c.ic).trimmed();
        if (!texto.isEmpty())
            blocoC << QStringLiteral("|C110|") + QString::number(AdicionaColecao(col.textos, texto)) +
                          QStringLiteral("||");
    }
    C120(c, blocoC);
    std::vector<GrupoC190> grupos;
    if (!Itens(c, lidos, codNat, blocoC, col.itens, grupos, e.st, e.avisos, e.situacaoIpi,
               [&e](const QString& cst) { return CstPisCofinsC170(e, cst); }))
        ItemDoCabecalho(c, codNat, blocoC, col.itens, grupos);
    // C100 VL_ICMS is the sum of its C190s', the own fund with them
    Moeda fundo;
    for (const GrupoC190& g : grupos)
        fundo += g.fcpOp;
    if (fundo > Moeda()) {
        camposC100[20] = SpedValor(Arredonda(Moeda::DeDouble(c.vIcms)) + fundo);
        blocoC[linhaC100] = LinhaSped(QStringLiteral("C100"), camposC100);
    }
    const bool observacao = c.dh > QDate(2009, 12, 31);
    for (const GrupoC190& g : grupos) {
        QStringList campos{g.cst,
                           g.cfop,
                           g.aliquota,
                           SpedValor(g.opr),
                           SpedValor(g.bcIcms),
                           SpedValor(g.icms),
                           SpedValor(g.bcSt),
                           SpedValor(g.st),
                           g.reducao < Moeda() ? QStringLiteral("0") : SpedValor(g.reducao),
                           SpedValor(g.ipi)};
        if (observacao) campos << QString();
        blocoC << LinhaSped(QStringLiteral("C190"), campos);
        // The fund of the group's NF-e items (Guia Prático EFD ICMS/IPI, C191: the NF-e, code 55, only; an
        // NFC-e's fund has no register): the substitution's only in a situation with substitution; the one
        // retained before is never known here (the NF-e states vFCPSTRet 0), so it is left empty.
        if (c.codMod == u"55" && EfdComC191(c.dh) && (g.fcpOp > Moeda() || g.fcpSt > Moeda())) {
            static const QStringList comSt{"10", "30", "70", "90"}, simplesComSt{"201", "202", "203", "900"};
            const bool st = comSt.contains(g.cst.mid(1)) || simplesComSt.contains(g.cst);
            blocoC << LinhaSped(QStringLiteral("C191"),
                                {SpedValor(g.fcpOp), st ? SpedValor(g.fcpSt) : QString(), QString()});
        }
    }
}

} // namespace

void GeraC100Notas(const QString& filtro, ExecucaoSpedFiscal& e, bool conferir,
                   const std::function<void(int)>& progresso, std::size_t lote) {
    QHash<int, QString> naturezas;
    LeituraNotas notas(filtro, qMax<std::size_t>(lote, 1));
    int feitas = 0;
    while (const NotaLida* n = notas.Proxima()) {
        const Cabecalho& c = n->cabecalho;
        std::vector<EscritaNota> escritas;
        if (conferir) n->conferencia.Avalia(c.id, e.avisos, escritas);
        e.avisos << n->avisos;
        const bool cancelada = SoSituacao(c);
        // The sharing row was written with the note: the file takes it as stored, and a row missing or
        // other than the note gives is told in the log, never written here.
        if (!cancelada && (c.temC101 || n->comDifal)) {
            std::optional<PartilhaIcms> guardada;
            if (c.temC101)
                guardada =
                    PartilhaIcms{Arredonda(c.c101Fcp), Arredonda(c.c101Destino), Arredonda(c.c101Remetente)};
            const QString diferenca = DiferencaPartilha(c.id, guardada);
            if (!diferenca.isEmpty()) e.avisos << diferenca;
        }
        // Rare: the note is written as stored after its corrections, read again.
        if (!GravaEscritas(escritas)) {
            EscreveNota(c, n->itens, e, naturezas);
        } else {
            LeituraNotas relida(QStringLiteral("n.not_id=") + NumeroSQL(c.id), 1);
            if (const NotaLida* r = relida.Proxima()) EscreveNota(r->cabecalho, r->itens, e, naturezas);
        }
        if (e.blocoCGuardado) e.blocoCGuardado->GuardaAcumuladas(e.blocoC);
        if (progresso) progresso(++feitas);
    }
}

void GeraC100Fiscal(int not_id, ExecucaoSpedFiscal& e) {
    GeraC100Notas(QStringLiteral("n.not_id=") + NumeroSQL(not_id), e, false);
}

QString C100SoSituacaoSped(int not_id, QStringList& avisos) {
    TNQuery h(QStringLiteral("select ") + ColunasCabecalho() +
              QStringLiteral(" from notas n left join notas_c101 c on c.not_id=n.not_id where n.not_id=") +
              NumeroSQL(not_id));
    if (h.Eof()) return {};
    Cabecalho c;
    LeCabecalho(h, c, avisos);
    if (c.indEmit != u"0" || !SoSituacao(c)) return {};
    return LinhaSped(QStringLiteral("C100"), CamposCancelada(c));
}
