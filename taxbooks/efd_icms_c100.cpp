#include "taxbooks/efd_icms_c100.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/partilha_icms.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"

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
    QString es, uf, indOper, indEmit, codMod, chave, serie, serieGuardada, numero, codSit, indFrt;
    QString pId, cfop, ic;
    QDate dtDoc, dh;
    bool propriaEletronica = false, entradaTerceiro = false, temStatusXml = false;
    double vtotal = 0, desconto = 0, vp = 0, frete = 0, seguro = 0, despesa = 0, bcIcms = 0, vIcms = 0;
    double bcSt = 0, vSt = 0, vipi = 0, vpis = 0, vcofins = 0, outras = 0;
    double razaoFrete = 0, razaoSeguro = 0, razaoDesconto = 0;
    int natOpId = 0;
    bool temNatureza = false;
};

// The access key of an own electronic document; a key that can't be built is reported, not invented.
QString ChaveEletronica(int id, QStringList& avisos) {
    try {
        int dv = 0;
        return TModNotaClass::Chave_Acesso_NFE(id, dv, false);
    } catch (const ErroConversao&) {
        avisos << QStringLiteral("Nota ID: ") + QString::number(id) +
                      QStringLiteral(" com chave de acesso que não pôde ser montada");
        return {};
    }
}

bool LeCabecalho(int id, Cabecalho& c, QStringList& avisos) {
    TNQuery q(QStringLiteral("select not_es,not_uf,not_dh_emi,not_dh,not_lan_emi,not_status_xml,not_fpc_t,"
                             "not_dh_c,not_modelo,not_serie,not_num,not_vtotal,not_desconto,not_vp,not_frete,"
                             "not_seguro,not_despesa,not_bc_icms,not_v_icms,not_bc_icms_s,not_v_icms_s,"
                             "not_vipi,not_vpis,not_vcofins,p_id,nat_op_id,fis_cfop,not_ic,not_chave_nfe "
                             "from notas where not_id=") +
              NumeroSQL(id));
    if (q.Eof()) return false;
    c.id = id;
    c.es = Texto(q, "NOT_ES");
    c.uf = Texto(q, "NOT_UF");
    c.indOper = c.es == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    c.indEmit = Texto(q, "NOT_LAN_EMI") == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    c.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    // Entries are dated by their issue when it is not later than their entry.
    c.dtDoc = c.dh;
    const TCampo emissao = q.FieldByName(QStringLiteral("NOT_DH_EMI"));
    if (c.es == u"E" && !emissao.IsNull() &&
        emissao.AsDateTime() <= q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime())
        c.dtDoc = emissao.AsDate();
    c.temStatusXml = !q.FieldByName(QStringLiteral("NOT_STATUS_XML")).IsNull();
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
        q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull() ? QStringLiteral("00") : QStringLiteral("02");
    const bool precisaChave = c.codSit == u"00" || c.dh >= QDate(2012, 1, 1);
    c.chave = c.temStatusXml ? (precisaChave ? ChaveEletronica(id, avisos) : QString()) : chaveGuardada;
    c.serieGuardada = Inteiro(q, "NOT_SERIE");
    c.serie = c.chave.isEmpty() ? c.serieGuardada : c.chave.mid(22, 3);
    c.numero = Guardado(q, "NOT_NUM");
    c.indFrt = Texto(q, "NOT_FPC_T");
    if (c.indFrt.isEmpty()) c.indFrt = QStringLiteral("9");
    c.entradaTerceiro = c.es == u"E" && Texto(q, "NOT_LAN_EMI") == u"L";
    c.vtotal = Real(q, "NOT_VTOTAL");
    c.desconto = Real(q, "NOT_DESCONTO");
    c.vp = Real(q, "NOT_VP");
    c.frete = Real(q, "NOT_FRETE");
    c.seguro = Real(q, "NOT_SEGURO");
    c.despesa = Real(q, "NOT_DESPESA");
    c.bcIcms = Real(q, "NOT_BC_ICMS");
    c.vIcms = Real(q, "NOT_V_ICMS");
    c.vipi = Real(q, "NOT_VIPI");
    c.vpis = Real(q, "NOT_VPIS");
    c.vcofins = Real(q, "NOT_VCOFINS");
    const double vSt = Real(q, "NOT_V_ICMS_S");
    c.outras = c.despesa + (c.entradaTerceiro ? vSt : 0);
    c.bcSt = c.entradaTerceiro ? 0 : Real(q, "NOT_BC_ICMS_S");
    c.vSt = c.entradaTerceiro ? 0 : vSt;
    if (c.vp != 0) {
        c.razaoFrete = c.frete / c.vp;
        c.razaoSeguro = c.seguro / c.vp;
        if (c.desconto > 0 && c.vtotal > 0) c.razaoDesconto = c.desconto / c.vp;
    }
    c.pId = Inteiro(q, "P_ID");
    c.cfop = Inteiro(q, "FIS_CFOP");
    c.ic = q.FieldByName(QStringLiteral("NOT_IC")).AsString();
    c.temNatureza = !q.FieldByName(QStringLiteral("NAT_OP_ID")).IsNull();
    c.natOpId = q.FieldByName(QStringLiteral("NAT_OP_ID")).AsInteger();
    return true;
}

// One C190 group: CST + CFOP + rate, in order of first appearance.
struct GrupoC190 {
    QString chave, cst, cfop, aliquota;
    Moeda opr, bcIcms, icms, bcSt, st, reducao, ipi;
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

void AvisosItem(const Cabecalho& c, const QString& matId, const QString& cst, double reducao, double vIcms,
                double aliqIcms, QStringList& avisos) {
    const QString inicio = QStringLiteral("Nota ID: ") + QString::number(c.id) + QStringLiteral(", item \"") +
                           matId + QStringLiteral("\" com CST ICMS= ") + cst;
    const QString tributacao = cst.mid(1, 1);
    const QString c2 = cst.mid(1, 2);
    if (reducao == 0 && (tributacao == u"2" || tributacao == u"7"))
        avisos << inicio + QStringLiteral(" e Redução da BC do ICMS = 0,00");
    const bool semIcms = c2 == u"30" || c2 == u"40" || c2 == u"41" || c2 == u"50" || c2 == u"60";
    if (semIcms && vIcms == 0 && aliqIcms > 0)
        avisos << inicio + QStringLiteral(" e Aliquota de ICMS > 0,00");
    else if (semIcms && vIcms > 0)
        avisos << inicio + QStringLiteral(" e Valor do ICMS > 0,00");
    if ((c2 == u"00" || c2 == u"10" || c2 == u"20" || c2 == u"70") && vIcms == 0)
        avisos << inicio + QStringLiteral(" e Valor do ICMS = 0,00");
}

// The items of the note: C170 lines (not for an own electronic note), warnings and C190 groups.
// False when the note has no item.
bool Itens(const Cabecalho& c, const QString& codNat, QStringList& blocoC, QStringList& itens,
           std::vector<GrupoC190>& grupos, bool& st, QStringList& avisos) {
    TNQuery q(QStringLiteral("select a.*,b.mat_unid from itemns a,materiais b where a.mat_id=b.mat_id and "
                             "a.not_id=") +
              NumeroSQL(c.id) + QStringLiteral(" order by a.itn_id"));
    if (q.Eof()) return false;
    const bool abatimento = c.dh >= QDate(2019, 1, 1);
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        ++n;
        const QString matId = Texto(q, "MAT_ID");
        const QString cst = Texto(q, "CST_ID");
        const QString cfop = Inteiro(q, "ITN_CFOP");
        const QString aliquota = Guardado(q, "ITN_ICMS");
        const double bcIcms = Real(q, "ITN_BC_ICMS"), vIcms = Real(q, "ITN_VICMS");
        const double vIcmsSt = Real(q, "ITN_VICMS_ST"), vipi = Real(q, "ITN_VIPI");
        const double bcSt = c.entradaTerceiro ? 0 : Real(q, "ITN_BC_ST");
        const double aliqSt = c.entradaTerceiro ? 0 : Real(q, "ITN_ICMS_ST");
        const double vSt = c.entradaTerceiro ? 0 : vIcmsSt;
        if (vSt > 0) st = true;
        const double valor = Real(q, "ITN_QUANT") * Real(q, "ITN_PRVEN");
        const double desconto = valor * c.razaoDesconto;
        const double frete = valor * c.razaoFrete;
        const double seguro = valor * c.razaoSeguro;
        if (!c.propriaEletronica) {
            AdicionaColecao(itens, matId);
            QStringList campos{
                QString::number(n),
                matId,
                LimpaTextoSped(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString()).trimmed(),
                Guardado(q, "ITN_QUANT"),
                Texto(q, "MAT_UNID").toUpper(),
                Valor(valor),
                Valor(desconto),
                QStringLiteral("0"),
                cst,
                cfop,
                codNat,
                Valor(bcIcms),
                Valor(Real(q, "ITN_ICMS")),
                Valor(vIcms),
                Valor(bcSt),
                SpedValor4(aliqSt),
                Valor(vSt),
                QStringLiteral("0"),
                Texto(q, "CST_IPI"),
                QString(),
                Valor(Real(q, "ITN_BC_IPI")),
                Valor(Real(q, "MAT_IPI")),
                Valor(vipi),
                Texto(q, "PIS_CST"),
                Valor(Real(q, "PIS_BC")),
                Valor(Real(q, "PIS_ALIQ")),
                QStringLiteral("0"),
                QStringLiteral("0"),
                Valor(Real(q, "PIS_VALOR")),
                Texto(q, "COF_CST"),
                Valor(Real(q, "COF_BC")),
                Valor(Real(q, "COF_ALIQ")),
                QStringLiteral("0"),
                QStringLiteral("0"),
                Valor(Real(q, "COF_VALOR")),
                QString(),
            };
            if (abatimento) campos << QString();
            blocoC << LinhaSped(QStringLiteral("C170"), campos);
        }
        // A reduction of 100 % leaves nothing to divide by: it counts as no reduction.
        const double fator = 1 - Real(q, "MAT_RBC_ICMS") / 100;
        const double reducao = fator == 0 ? 0 : bcIcms / fator - bcIcms;
        AvisosItem(c, matId, cst, reducao, vIcms, Real(q, "ITN_ICMS"), avisos);

        double operacao = valor + Real(q, "ITN_DESPESA") + Real(q, "ITN_VIPIDEVOL") + frete + seguro;
        if (cfop.startsWith(u'3')) operacao += vIcms;
        if (c.es == u"E" && c.uf == u"EX") operacao += Real(q, "PIS_VALOR") + Real(q, "COF_VALOR");
        operacao += vIcmsSt + vipi - desconto;
        GrupoC190& g = Grupo(grupos, cst, cfop, aliquota);
        g.opr += Arredonda(operacao);
        g.bcIcms += Arredonda(bcIcms);
        g.icms += Arredonda(vIcms);
        g.bcSt += Arredonda(bcSt);
        g.st += Arredonda(vSt);
        g.reducao += Arredonda(reducao);
        if (cfop != u"3551") g.ipi += Arredonda(vipi);
    }
    return true;
}

// A note without items is written as one item made from its header.
void ItemDoCabecalho(const Cabecalho& c, const QString& codNat, QStringList& blocoC, QStringList& itens,
                     std::vector<GrupoC190>& grupos) {
    QString cst = QStringLiteral("050");
    double aliquota = 0;
    if (c.vIcms > 0 && c.bcIcms > 0) {
        cst = QStringLiteral("000");
        aliquota = ArredondaCasas(0, c.vIcms / c.bcIcms * 100);
    }
    if (!c.propriaEletronica) {
        AdicionaColecao(itens, QStringLiteral("SEMITEM"));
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
                           QStringLiteral("01"),
                           QString(),
                           Valor(c.vipi != 0 ? c.vp : 0),
                           QStringLiteral("0"),
                           Valor(c.vipi),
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
    g.opr += Arredonda(c.vtotal - c.desconto);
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

// C101 and the per-state totals of an exit note with an interstate-sharing row.
void C101(const Cabecalho& c, QStringList& blocoC, QStringList& ufs, QStringList& difal, QStringList& fcp) {
    TNQuery q(
        QStringLiteral("select not_vl_fpc_uf_dest,not_vl_icms_uf_dest,not_vl_icms_uf_rem from notas_c101 "
                       "where not_id=") +
        NumeroSQL(c.id));
    if (q.Eof()) return;
    const Moeda vFcp = q.FieldByName(QStringLiteral("NOT_VL_FPC_UF_DEST")).AsMoeda();
    const Moeda vDest = q.FieldByName(QStringLiteral("NOT_VL_ICMS_UF_DEST")).AsMoeda();
    const Moeda vRem = q.FieldByName(QStringLiteral("NOT_VL_ICMS_UF_REM")).AsMoeda();
    blocoC << LinhaSped(QStringLiteral("C101"), {SpedValor(vFcp), SpedValor(vDest), SpedValor(vRem)});
    // The company's own state is always the first entry.
    if (ufs.isEmpty()) {
        ufs << UFEmpresa;
        difal << QStringLiteral("0");
        fcp << QStringLiteral("0");
    }
    difal[0] = SpedValor(Arredonda(DeTexto(difal[0])) + vRem);
    const qsizetype i = ufs.indexOf(c.uf);
    if (i < 0) {
        ufs << c.uf;
        difal << SpedValor(vDest);
        fcp << SpedValor(vFcp);
    } else {
        difal[i] = SpedValor(DeTexto(difal[i]) + vDest);
        fcp[i] = SpedValor(DeTexto(fcp[i]) + vFcp);
    }
}

QStringList CamposCancelada(const Cabecalho& c) {
    QStringList campos{
        c.indOper, c.indEmit,       QString(), c.codMod,
        c.codSit,  c.serieGuardada, c.numero,  c.dh >= QDate(2012, 1, 1) ? c.chave : QString()};
    for (int i = 0; i < 20; ++i)
        campos << QString();
    return campos;
}

QStringList CamposC100(const Cabecalho& c) {
    const bool consumidor = c.codMod == u"65";
    QStringList campos{c.indOper,
                       c.indEmit,
                       consumidor ? QString() : c.pId,
                       c.codMod,
                       c.codSit,
                       c.serie,
                       c.numero,
                       c.chave,
                       SpedData(c.dtDoc),
                       SpedData(c.dh),
                       Valor(c.vtotal),
                       QStringLiteral("1"),
                       Valor(c.desconto),
                       QStringLiteral("0"),
                       Valor(c.vp),
                       c.indFrt,
                       Valor(c.frete),
                       Valor(c.seguro),
                       Valor(c.outras),
                       Valor(c.bcIcms),
                       Valor(c.vIcms)};
    if (consumidor) {
        for (int i = 0; i < 7; ++i)
            campos << QString();
    } else {
        campos << Valor(c.bcSt) << Valor(c.vSt) << (c.cfop == u"3551" ? QStringLiteral("0") : Valor(c.vipi))
               << Valor(c.vpis) << Valor(c.vcofins) << QStringLiteral("0") << QStringLiteral("0");
    }
    return campos;
}

} // namespace

void GeraC100Fiscal(int not_id, QStringList& blocoC, QStringList& participantes, QStringList& itens,
                    QStringList& naturezas, QStringList& textos, QStringList& ufs, QStringList& difal,
                    QStringList& fcp, bool& st, QStringList& avisos) {
    Cabecalho c;
    if (!LeCabecalho(not_id, c, avisos)) return;
    if (c.codSit == u"02") {
        blocoC << LinhaSped(QStringLiteral("C100"), CamposCancelada(c));
        return;
    }
    if (!c.pId.isEmpty()) AdicionaColecao(participantes, c.pId);
    QString natureza;
    if (c.temNatureza)
        natureza = Bdfb->Select_Campo(QStringLiteral("nat_op_texto"), QStringLiteral("notas_nat_oper"),
                                      QStringLiteral("nat_op_id"), c.natOpId);
    // A note without a nature has none to register.
    if (!c.propriaEletronica && !natureza.isEmpty()) AdicionaColecao(naturezas, natureza);
    const QString codNat =
        natureza.isEmpty() ? QStringLiteral("0") : QString::number(PosicaoColecao(naturezas, natureza));
    if (c.vSt > 0) st = true;
    blocoC << LinhaSped(QStringLiteral("C100"), CamposC100(c));
    GravaNotasC101(not_id);
    if (c.indOper == u"1") C101(c, blocoC, ufs, difal, fcp);
    if (c.codMod != u"55" && c.codMod != u"65") {
        const QString texto = RemoveCaracteresEspeciais(c.ic).trimmed();
        if (!texto.isEmpty())
            blocoC << QStringLiteral("|C110|") + QString::number(AdicionaColecao(textos, texto)) +
                          QStringLiteral("||");
    }
    std::vector<GrupoC190> grupos;
    if (!Itens(c, codNat, blocoC, itens, grupos, st, avisos))
        ItemDoCabecalho(c, codNat, blocoC, itens, grupos);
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
    }
}

void GeraC100Fiscal(int not_id, ExecucaoSpedFiscal& e) {
    GeraC100Fiscal(not_id, e.blocoC, e.colecoes.participantes, e.colecoes.itens, e.colecoes.naturezas,
                   e.colecoes.textos, e.ufs, e.difal, e.fcp, e.st, e.avisos);
}
