// Block C of the EFD-Contribuições file, note by note: which notes go in (VerificaCfopNota), the C100
// group of one note (C110, C120, C170 or C175), the C500 group of an electricity purchase, and the walk
// over the month's notes. The group's notes of April and May 2018 are written from their simulated
// PIS/COFINS columns.
#include "taxbooks/efd_contribuicoes_c100.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/nota_vs_itens.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/cfop.h"
#include "taxrules/receita_isenta.h"

namespace {

QString Texto(const TZorbQuery& q, const QString& coluna) {
    return q.FieldByName(coluna).AsString().trimmed();
}

double Real(const TZorbQuery& q, const QString& coluna) {
    return q.FieldByName(coluna).AsFloat();
}

// A floating column as stored; empty when null.
QString Guardado(const TZorbQuery& q, const QString& coluna) {
    const TCampo campo = q.FieldByName(coluna);
    return campo.IsNull() ? QString() : SpedReal(campo.AsFloat());
}

QString V(double valor) {
    return SpedValor(valor);
}

QString V(Moeda valor) {
    return SpedValor(valor);
}

// The PIS/COFINS columns of a note, normal or simulated.
struct Colunas {
    QString sufixo;
    QString c(const char* coluna) const { return QLatin1String(coluna) + sufixo; }
};

QString ContaDoCfop(const ExecucaoSpedContribuicoes& e, const QString& cfop) {
    const int i = e.cfops.indexOf(cfop);
    return i < 0 ? QString() : e.contasCfop[i];
}

// The account of an item's CFOP; a CFOP without one is told (not for imports of 3551/3556, not in the
// unattended job "19", never while no account is kept).
QString ContaItem(ExecucaoSpedContribuicoes& e, const QString& cfop, bool contasEmUso) {
    const QString conta = ContaDoCfop(e, cfop);
    if (conta.isEmpty()) {
        if (contasEmUso && cfop != u"3551" && cfop != u"3556" && e.op != u"19")
            MostraMensagem(QStringLiteral("Cfop \"") + cfop +
                           QStringLiteral("\" sem código contábil correspondente."));
        return {};
    }
    AdicionaColecao(e.colecoes.contas, conta);
    return conta;
}

struct Limitado {
    QString aliq, valor;
};

// Rates above the book's ceilings are written at the ceiling, the value taken from the cut base.
Limitado PisLimitado(double aliq, double base, double valor) {
    if (aliq > 2.1) return {V(2.1), V(Arredonda(TruncaCentavos(base).ParaDouble() * 0.021))};
    return {V(aliq), V(valor)};
}

Limitado CofinsLimitado(double aliq, double base, double valor) {
    if (qFuzzyCompare(aliq, 8.6)) return {V(7.6), V(Arredonda(TruncaCentavos(base).ParaDouble() * 0.076))};
    if (aliq > 9.65) return {V(9.65), V(Arredonda(TruncaCentavos(base).ParaDouble() * 0.0965))};
    return {V(aliq), V(valor)};
}

Moeda ValorLimitado(const Limitado& l) {
    Moeda m;
    Moeda::DeTexto(l.valor, m);
    return m;
}

void Energia(ExecucaoSpedContribuicoes& e, const TZorbQuery& n, bool contasEmUso) {
    if (!n.FieldByName(QStringLiteral("NOT_DH_C")).IsNull()) return;
    const QString pId = Texto(n, QStringLiteral("P_ID"));
    if (!pId.isEmpty()) AdicionaColecao(e.colecoes.participantes, pId);
    const QString conta = ContaCfopSped(1252);
    if (conta.isEmpty() && contasEmUso)
        MostraMensagem(QStringLiteral("Não foi definida a conta contábil para Conta de Energia."));
    const QDateTime dh = n.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    const TCampo emi = n.FieldByName(QStringLiteral("NOT_DH_EMI"));
    const QDate dtDoc = !emi.IsNull() && dh >= emi.AsDateTime() ? emi.AsDate() : dh.date();
    const double vt = Real(n, QStringLiteral("NOT_VTOTAL"));
    const QString pis = V(Arredonda(vt * 0.0165)), cofins = V(Arredonda(vt * 0.076));
    QStringList c500 = {pId,
                        QStringLiteral("06"),
                        QStringLiteral("00"),
                        QStringLiteral("U"),
                        QString(),
                        Guardado(n, QStringLiteral("NOT_NUM")),
                        SpedData(dtDoc),
                        SpedData(dh.date()),
                        V(vt),
                        QStringLiteral("0"),
                        QString(),
                        pis,
                        cofins};
    if (dh.date() >= QDate(2020, 1, 1)) c500 << QString();
    e.energia << LinhaSped(QStringLiteral("C500"), c500)
              << LinhaSped(QStringLiteral("C501"), {QStringLiteral("56"), V(vt), QStringLiteral("04"), V(vt),
                                                    QStringLiteral("1,65"), pis, conta})
              << LinhaSped(QStringLiteral("C505"), {QStringLiteral("56"), V(vt), QStringLiteral("04"), V(vt),
                                                    QStringLiteral("7,6"), cofins, conta});
    if (!conta.isEmpty()) AdicionaColecao(e.colecoes.contas, conta);
}

void ConfereIcms(ExecucaoSpedContribuicoes& e, int notId, const TZorbQuery& i) {
    const double bc = Real(i, QStringLiteral("ITN_BC_ICMS"));
    const double rbc = Real(i, QStringLiteral("MAT_RBC_ICMS"));
    Moeda reducao;
    if (rbc != 100) reducao = Arredonda(bc / (1 - rbc / 100) - bc);
    AvisosIcmsItem(notId, Texto(i, QStringLiteral("MAT_ID")), Texto(i, QStringLiteral("CST_ID")),
                   reducao.ParaDouble(), Real(i, QStringLiteral("ITN_VICMS")),
                   Real(i, QStringLiteral("ITN_ICMS")), e.avisos);
}

struct Nota {
    int id = 0;
    QString indOper, codNat, cfop, es, uf;
    QDate dtDoc;
    double vp = 0, bcIcms = 0, vIcms = 0, bcSt = 0, vSt = 0, vipi = 0, vpis = 0, vcofins = 0, vtotal = 0;
};

void ItensNota(ExecucaoSpedContribuicoes& e, const Nota& nota, const Colunas& c, bool contasEmUso) {
    TNQuery i(QStringLiteral("select a.itn_id,a.mat_id,a.mat_descricao,a.itn_quant,a.") +
              c.c("itn_ipc_quant") +
              QStringLiteral(" as ipc,a.itn_prven,a.cst_id,a.itn_cfop,a.itn_bc_icms,a.itn_icms,a.itn_vicms,"
                             "a.itn_bc_st,a.itn_icms_st,a.itn_vicms_st,a.cst_ipi,a.itn_bc_ipi,b.mat_ipi,"
                             "a.itn_vipi,a.") +
              c.c("pis_cst") + QStringLiteral(" as pcst,a.") + c.c("pis_bc") + QStringLiteral(" as pbc,a.") +
              c.c("pis_aliq") + QStringLiteral(" as paliq,a.") + c.c("pis_valor") +
              QStringLiteral(" as pvalor,a.") + c.c("cof_bc") + QStringLiteral(" as cbc,a.") +
              c.c("cof_aliq") + QStringLiteral(" as caliq,a.") + c.c("cof_valor") +
              QStringLiteral(" as cvalor,b.mat_unid,a.mat_rbc_icms from itemns a left join materiais b on "
                             "a.mat_id=b.mat_id where a.not_id=") +
              NumeroSQL(nota.id) + QStringLiteral(" order by a.itn_id"));
    if (i.Eof()) {
        // A note without items is one line of its own totals.
        AdicionaColecao(e.colecoes.itens, QStringLiteral("SEMITEM"));
        const bool icms = nota.vIcms > 0 && nota.bcIcms > 0;
        QStringList pis, cof;
        const int cfop = nota.cfop.toInt();
        const auto contribuicao = [&](double valor, double aliqBasica, double aliqAM) {
            if (valor <= 0) {
                const QString cst = cfop == 7101 || cfop == 7102 ? QStringLiteral("08")
                                    : cfop < 5001                ? QStringLiteral("98")
                                                                 : QStringLiteral("49");
                return QStringList{cst, QStringLiteral("0"), QStringLiteral("0")};
            }
            const bool am = nota.es == u"E" && nota.uf == u"AM";
            return QStringList{TCfopClass::CFOP_Cst_Pis_Cofins(cfop, 1, 0), V(nota.vtotal),
                               V(am ? aliqAM : aliqBasica)};
        };
        pis = contribuicao(nota.vpis, 1.65, 1);
        cof = contribuicao(nota.vcofins, 7.6, 4.6);
        e.blocoC << LinhaSped(
            QStringLiteral("C170"),
            {QStringLiteral("1"),
             QStringLiteral("SEMITEM"),
             QStringLiteral("SEM ITEM"),
             QStringLiteral("1"),
             QStringLiteral("UN"),
             V(nota.vp),
             QString(),
             QStringLiteral("0"),
             icms ? QStringLiteral("000") : QStringLiteral("041"),
             nota.cfop,
             nota.codNat,
             V(nota.bcIcms),
             icms ? V(ArredondaCasas(0, nota.vIcms / nota.bcIcms * 100)) : QStringLiteral("0"),
             V(nota.vIcms),
             V(nota.bcSt),
             QStringLiteral("0"),
             V(nota.vSt),
             QStringLiteral("0"),
             QStringLiteral("01"),
             QString(),
             nota.vipi != 0 ? V(nota.vp) : QStringLiteral("0"),
             QStringLiteral("0"),
             V(nota.vipi),
             pis[0],
             pis[1],
             pis[2],
             QString(),
             QString(),
             V(nota.vpis),
             cof[0],
             cof[1],
             cof[2],
             QString(),
             QString(),
             V(nota.vcofins),
             ContaItem(e, nota.cfop, contasEmUso)});
        return;
    }
    int n = 1;
    for (; !i.Eof(); i.Next()) {
        const QString matId = Texto(i, QStringLiteral("MAT_ID"));
        AdicionaColecao(e.colecoes.itens, matId);
        const QString cfop = Texto(i, QStringLiteral("ITN_CFOP"));
        const QString conta = ContaItem(e, cfop, contasEmUso);
        const Limitado pis = PisLimitado(Real(i, QStringLiteral("PALIQ")), Real(i, QStringLiteral("PBC")),
                                         Real(i, QStringLiteral("PVALOR")));
        const Limitado cof = CofinsLimitado(Real(i, QStringLiteral("CALIQ")), Real(i, QStringLiteral("CBC")),
                                            Real(i, QStringLiteral("CVALOR")));
        const QString descricao =
            LimpaTextoSped(i.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString()).trimmed();
        const QString unid = Texto(i, QStringLiteral("MAT_UNID")).toUpper();
        const QString cst = Texto(i, QStringLiteral("CST_ID"));
        const QString aliqIcms = V(Real(i, QStringLiteral("ITN_ICMS")));
        const QString aliqSt = Guardado(i, QStringLiteral("ITN_ICMS_ST"));
        const QString cstIpi = Texto(i, QStringLiteral("CST_IPI"));
        const QString aliqIpi = V(Real(i, QStringLiteral("MAT_IPI")));
        const double quant = Real(i, QStringLiteral("ITN_QUANT")),
                     prven = Real(i, QStringLiteral("ITN_PRVEN"));
        const TCampo ipcCampo = i.FieldByName(QStringLiteral("IPC"));
        const double ipc = ipcCampo.AsFloat();
        const QString pisCst = Texto(i, QStringLiteral("PCST"));
        const double bc = Real(i, QStringLiteral("ITN_BC_ICMS")),
                     vicms = Real(i, QStringLiteral("ITN_VICMS"));
        const double bcSt = Real(i, QStringLiteral("ITN_BC_ST")),
                     vSt = Real(i, QStringLiteral("ITN_VICMS_ST"));
        const double bcIpi = Real(i, QStringLiteral("ITN_BC_IPI")),
                     vipi = Real(i, QStringLiteral("ITN_VIPI"));

        const auto linha = [&](int numero, const QString& qtd, Moeda vlItem, Moeda vbc, Moeda vicm,
                               Moeda vbst, Moeda vst, Moeda vbipi, Moeda vipiL, const QString& cstP,
                               const QString& bcP, const QString& aliqP, const QString& vP,
                               const QString& bcC, const QString& aliqC, const QString& vC) {
            e.blocoC << LinhaSped(QStringLiteral("C170"), {QString::number(numero),
                                                           matId,
                                                           descricao,
                                                           qtd,
                                                           unid,
                                                           V(vlItem),
                                                           QStringLiteral("0"),
                                                           QStringLiteral("0"),
                                                           cst,
                                                           cfop,
                                                           nota.codNat,
                                                           V(vbc),
                                                           aliqIcms,
                                                           V(vicm),
                                                           V(vbst),
                                                           aliqSt,
                                                           V(vst),
                                                           QStringLiteral("0"),
                                                           cstIpi,
                                                           QString(),
                                                           V(vbipi),
                                                           aliqIpi,
                                                           V(vipiL),
                                                           cstP,
                                                           bcP,
                                                           aliqP,
                                                           QString(),
                                                           QString(),
                                                           vP,
                                                           cstP,
                                                           bcC,
                                                           aliqC,
                                                           QString(),
                                                           QString(),
                                                           vC,
                                                           conta});
        };

        const qint64 ipcInteira = static_cast<qint64>(ipc), quantInteira = static_cast<qint64>(quant);
        if (!ipcCampo.IsNull() && ipcInteira != 0 && ipcInteira != quantInteira) {
            // Partly exempt: the exempt part and the taxed part on two lines.
            const double r = ipc / quant;
            const bool entrada = cfop.toInt() < 5001;
            const Moeda vlB = Arredonda(ipc * prven);
            const Moeda bcB = Arredonda(bc * r), icB = Arredonda(vicms * r), bstB = Arredonda(bcSt * r),
                        stB = Arredonda(vSt * r), bipiB = Arredonda(bcIpi * r), ipiB = Arredonda(vipi * r);
            const QString baseB = c.sufixo.isEmpty() ? V(vlB) : QStringLiteral("0");
            linha(n, Guardado(i, QStringLiteral("IPC")), vlB, bcB, icB, bstB, stB, bipiB, ipiB,
                  entrada ? QStringLiteral("98") : QStringLiteral("06"), baseB, QStringLiteral("0"),
                  QStringLiteral("0"), baseB, QStringLiteral("0"), QStringLiteral("0"));
            linha(n + 1, SpedValor4(quant - ipc), Arredonda((quant - ipc) * prven),
                  Arredonda(Moeda::DeDouble(bc) - bcB), Arredonda(Moeda::DeDouble(vicms) - icB),
                  Arredonda(Moeda::DeDouble(bcSt) - bstB), Arredonda(Moeda::DeDouble(vSt) - stB),
                  Arredonda(Moeda::DeDouble(bcIpi) - bipiB), Arredonda(Moeda::DeDouble(vipi) - ipiB),
                  entrada ? QStringLiteral("56") : QStringLiteral("01"), V(Real(i, QStringLiteral("PBC"))),
                  pis.aliq, pis.valor, V(Real(i, QStringLiteral("CBC"))), cof.aliq, cof.valor);
            n += 2;
        } else {
            QString cstPis = pisCst;
            QString bcP = V(Real(i, QStringLiteral("PBC"))), bcC = V(Real(i, QStringLiteral("CBC")));
            Limitado p = pis, k = cof;
            if (cfop == u"3551" || cfop == u"3556") {
                cstPis = QStringLiteral("98");
                bcP = bcC = p.aliq = p.valor = k.aliq = k.valor = QStringLiteral("0");
            } else if (cstPis == u"06" && nota.dtDoc >= QDate(2015, 12, 1) &&
                       nota.dtDoc < QDate(2018, 4, 1)) {
                cstPis = QStringLiteral("49");
            }
            if (ipcInteira == 0 && pisCst == u"06")
                MostraMensagem(QStringLiteral("Nota id ") + QString::number(nota.id) +
                               QStringLiteral("    Item ") + matId +
                               QStringLiteral("    CST 06    Quantidade isenta 0"));
            else if (ipc > 0 && pisCst == u"01")
                MostraMensagem(QStringLiteral("Nota id ") + QString::number(nota.id) +
                               QStringLiteral("    Item ") + matId +
                               QStringLiteral("    CST 01    Quantidade isenta ") +
                               Guardado(i, QStringLiteral("IPC")));
            linha(n, Guardado(i, QStringLiteral("ITN_QUANT")), Arredonda(quant * prven), Moeda::DeDouble(bc),
                  Moeda::DeDouble(vicms), Moeda::DeDouble(bcSt), Moeda::DeDouble(vSt), Moeda::DeDouble(bcIpi),
                  Moeda::DeDouble(vipi), cstPis, bcP, p.aliq, p.valor, bcC, k.aliq, k.valor);
            ++n;
        }
        ConfereIcms(e, nota.id, i);
    }
}

void ItensConsumidor(ExecucaoSpedContribuicoes& e, int notId, const Colunas& c, bool contasEmUso) {
    TNQuery g(QStringLiteral("select itn_cfop,sum(a.itn_quant*a.itn_prven),") + c.c("pis_cst") +
              QStringLiteral(",sum(a.") + c.c("pis_bc") + QStringLiteral("),") + c.c("pis_aliq") +
              QStringLiteral(",sum(a.") + c.c("pis_valor") + QStringLiteral("),") + c.c("cof_cst") +
              QStringLiteral(",sum(a.") + c.c("cof_bc") + QStringLiteral("),") + c.c("cof_aliq") +
              QStringLiteral(",sum(a.") + c.c("cof_valor") + QStringLiteral(") from itemns a where not_id=") +
              NumeroSQL(notId) + QStringLiteral(" group by 1,3,5,7,9"));
    for (; !g.Eof(); g.Next()) {
        const QString cfop = g.Fields(0).AsString().trimmed();
        e.blocoC << LinhaSped(QStringLiteral("C175"),
                              {cfop, V(g.Fields(1).AsFloat()), QStringLiteral("0"),
                               g.Fields(2).AsString().trimmed(), V(g.Fields(3).AsFloat()),
                               V(g.Fields(4).AsFloat()), QString(), QString(), V(g.Fields(5).AsFloat()),
                               g.Fields(6).AsString().trimmed(), V(g.Fields(7).AsFloat()),
                               V(g.Fields(8).AsFloat()), QString(), QString(), V(g.Fields(9).AsFloat()),
                               ContaItem(e, cfop, contasEmUso), QString()});
    }
}

// The capped PIS/COFINS of every item of an import, for its C100 and C120.
void SomaImportacao(int notId, const Colunas& c, Moeda& pis, Moeda& cofins) {
    TNQuery i(QStringLiteral("select ") + c.c("pis_aliq") + u',' + c.c("pis_bc") + u',' + c.c("pis_valor") +
              u',' + c.c("cof_aliq") + u',' + c.c("cof_bc") + u',' + c.c("cof_valor") +
              QStringLiteral(" from itemns where not_id=") + NumeroSQL(notId));
    for (; !i.Eof(); i.Next()) {
        pis +=
            ValorLimitado(PisLimitado(i.Fields(0).AsFloat(), i.Fields(1).AsFloat(), i.Fields(2).AsFloat()));
        cofins += ValorLimitado(
            CofinsLimitado(i.Fields(3).AsFloat(), i.Fields(4).AsFloat(), i.Fields(5).AsFloat()));
    }
}

void GeraC100(ExecucaoSpedContribuicoes& e, int notId, const Colunas& c) {
    TNQuery n(
        QStringLiteral(
            "select not_es,not_dh_emi,not_dh,not_lan_emi,not_status_xml,not_fpc_t,not_dh_c,"
            "not_modelo,not_serie,not_num,not_vtotal,not_desconto,not_vp,not_frete,not_seguro,"
            "not_despesa,not_bc_icms,not_v_icms,not_bc_icms_s,not_v_icms_s,not_vipi,not_nfe_versao,"
            "not_contingencia,not_xml_importado,") +
        c.c("not_vpis") + QStringLiteral(" as vpis,") + c.c("not_vcofins") +
        QStringLiteral(" as vcofins,p_id,nat_op_id,not_uf,fis_cfop,not_ic,not_di,not_chave_nfe from notas "
                       "where not_id=") +
        NumeroSQL(notId));
    if (n.Eof()) return;
    const bool contasEmUso = ContasSpedEmUso(e);
    const QString fisCfop = Texto(n, QStringLiteral("FIS_CFOP"));
    if (TCfopClass::Eh_Cfop_Energia(fisCfop.toInt())) {
        Energia(e, n, contasEmUso);
        return;
    }

    Nota nota;
    nota.id = notId;
    nota.es = Texto(n, QStringLiteral("NOT_ES"));
    nota.uf = Texto(n, QStringLiteral("NOT_UF"));
    nota.cfop = fisCfop;
    nota.indOper = nota.es == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    const QDateTime dh = n.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    const TCampo emi = n.FieldByName(QStringLiteral("NOT_DH_EMI"));
    nota.dtDoc = nota.indOper == u"0" && !emi.IsNull() && dh >= emi.AsDateTime() ? emi.AsDate() : dh.date();
    const QString indEmit =
        Texto(n, QStringLiteral("NOT_LAN_EMI")) == u"E" ? QStringLiteral("0") : QStringLiteral("1");
    const bool statusXml = !n.FieldByName(QStringLiteral("NOT_STATUS_XML")).IsNull();
    QString codMod = Texto(n, QStringLiteral("NOT_MODELO"));
    if (codMod.isEmpty()) codMod = statusXml ? QStringLiteral("55") : QStringLiteral("01");
    const bool cancelada = !n.FieldByName(QStringLiteral("NOT_DH_C")).IsNull();
    QString chave;
    if (statusXml) {
        if (!cancelada || dh.date() >= QDate(2012, 1, 1)) chave = ChaveEletronicaSped(n, notId, e.avisos);
    } else {
        chave = Texto(n, QStringLiteral("NOT_CHAVE_NFE"));
        if (chave.isEmpty()) codMod = QStringLiteral("01");
    }
    const QString serie = Texto(n, QStringLiteral("NOT_SERIE"));
    const QString numero = Guardado(n, QStringLiteral("NOT_NUM"));

    if (cancelada) {
        QStringList campos = {nota.indOper,         indEmit, QString(), codMod,
                              QStringLiteral("02"), serie,   numero,    chave};
        for (int k = 0; k < 20; ++k)
            campos << QString();
        e.blocoC << LinhaSped(QStringLiteral("C100"), campos);
        return;
    }

    const QString pId = Texto(n, QStringLiteral("P_ID"));
    if (!pId.isEmpty()) AdicionaColecao(e.colecoes.participantes, pId);
    const int natOpId = n.FieldByName(QStringLiteral("NAT_OP_ID")).AsInteger();
    auto lida = e.naturezasLidas.constFind(natOpId);
    if (lida == e.naturezasLidas.constEnd())
        lida = e.naturezasLidas.insert(
            natOpId,
            Bdfb->SelectUmValor(QStringLiteral("select nat_op_texto from notas_nat_oper where nat_op_id=") +
                                NumeroSQL(natOpId))
                .trimmed());
    const QString& natureza = *lida;
    if (!natureza.isEmpty()) nota.codNat = QString::number(AdicionaColecao(e.colecoes.naturezas, natureza));

    nota.vtotal = Real(n, QStringLiteral("NOT_VTOTAL"));
    nota.vp = Real(n, QStringLiteral("NOT_VP"));
    nota.bcIcms = Real(n, QStringLiteral("NOT_BC_ICMS"));
    nota.vIcms = Real(n, QStringLiteral("NOT_V_ICMS"));
    nota.bcSt = Real(n, QStringLiteral("NOT_BC_ICMS_S"));
    nota.vSt = Real(n, QStringLiteral("NOT_V_ICMS_S"));
    nota.vipi = Real(n, QStringLiteral("NOT_VIPI"));
    nota.vpis = Real(n, QStringLiteral("VPIS"));
    nota.vcofins = Real(n, QStringLiteral("VCOFINS"));
    const bool importacao = fisCfop.startsWith(u'3');
    Moeda pis = Moeda::DeDouble(nota.vpis), cofins = Moeda::DeDouble(nota.vcofins);
    if (importacao) {
        pis = cofins = Moeda();
        SomaImportacao(notId, c, pis, cofins);
    }
    QString indFrt = Texto(n, QStringLiteral("NOT_FPC_T"));
    if (indFrt.isEmpty()) indFrt = QStringLiteral("9");

    e.blocoC << LinhaSped(QStringLiteral("C100"), {nota.indOper,
                                                   indEmit,
                                                   pId,
                                                   codMod,
                                                   QStringLiteral("00"),
                                                   serie,
                                                   numero,
                                                   chave,
                                                   SpedData(nota.dtDoc),
                                                   SpedData(dh.date()),
                                                   V(nota.vtotal),
                                                   QStringLiteral("1"),
                                                   V(Real(n, QStringLiteral("NOT_DESCONTO"))),
                                                   QStringLiteral("0"),
                                                   V(nota.vp),
                                                   indFrt,
                                                   V(Real(n, QStringLiteral("NOT_FRETE"))),
                                                   V(Real(n, QStringLiteral("NOT_SEGURO"))),
                                                   V(Real(n, QStringLiteral("NOT_DESPESA"))),
                                                   V(nota.bcIcms),
                                                   V(nota.vIcms),
                                                   V(nota.bcSt),
                                                   V(nota.vSt),
                                                   V(nota.vipi),
                                                   V(pis),
                                                   V(cofins),
                                                   QStringLiteral("0"),
                                                   QStringLiteral("0")});
    const QString ic =
        RemoveCaracteresEspeciais(n.FieldByName(QStringLiteral("NOT_IC")).AsString()).trimmed();
    if (!ic.isEmpty())
        e.blocoC << LinhaSped(QStringLiteral("C110"),
                              {QString::number(AdicionaColecao(e.colecoes.textos, ic)), QString()});
    if (importacao)
        e.blocoC << LinhaSped(QStringLiteral("C120"),
                              {QStringLiteral("1"), SoNumeros(Texto(n, QStringLiteral("NOT_DI"))), V(pis),
                               V(cofins), QString()});
    if (codMod == u"65")
        ItensConsumidor(e, notId, c, contasEmUso);
    else
        ItensNota(e, nota, c, contasEmUso);
}

} // namespace

bool VerificaCfopNota(int not_id) {
    return VerificaCfopNota(not_id, InterruptorEmpresa(InterruptorCumulativoSpedContribuicoes, CNPJEmpresa));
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
    for (const QString& cfop : cfops) {
        bool ok = false;
        const int numero = cfop.toInt(&ok);
        if (!ok) continue; // a CFOP that is no number can't be tested; the next one decides
        if (cumulativo) {
            if (cfop < u"5000" && !QList<int>{1201, 2201, 1202, 2202, 1411, 2411}.contains(numero))
                return false;
            if (QList<int>{5201, 6201, 5202, 6202, 5922, 6922}.contains(numero)) return false;
        }
        if (numero == 7101 || numero == 7102) return true;
        if (TCfopClass::CFOP_Inside_Pis_Cofins(numero)) return true;
    }
    return false;
}

void GeraC100Contribuicoes(int not_id, ExecucaoSpedContribuicoes& e) {
    GeraC100(e, not_id, Colunas{});
}

void GeraC100ContribuicoesSimulado(int not_id, ExecucaoSpedContribuicoes& e) {
    GeraC100(e, not_id, Colunas{QStringLiteral("_simulado")});
}

void NotasCSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    TNQuery q(
        QStringLiteral("select not_id,not_dh from notas where not_situacao='N' and ") +
        PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) +
        QStringLiteral(" and(not_lan_emi='E' or not_dh_c is null)and(not_posicao<>'T' or not_es='S' or "
                       "not_posicao is null)and(not_ct<>240 or not_ct is null) order by not_dh,not_id"));
    int feitas = 0;
    for (; !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        if (VerificaCfopNota(id, e.cumulativo)) {
            TdmoB::Nota_VS_Itens(id, e.avisos);
            TdmoB::preenche_receita_isenta(id);
            const QDateTime dh = q.Fields(1).AsDateTime();
            if (e.grupo && dh >= QDateTime(QDate(2018, 4, 1), QTime()) &&
                dh < QDateTime(QDate(2018, 6, 1), QTime()))
                GeraC100ContribuicoesSimulado(id, e);
            else
                GeraC100Contribuicoes(id, e);
        }
        if (e.progresso) e.progresso(++feitas);
    }
}
