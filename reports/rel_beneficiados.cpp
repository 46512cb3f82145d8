#include "reports/rel_beneficiados.h"

#include "core/consulta.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "taxrules/aliquota_cupom.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop_nota.h"

#include <QDateTime>

#include <optional>

namespace {

const char* const CstsComCredito = "('000','100','200','300','400','500','600','700','800','020','120','220',"
                                   "'320','420','520','620','720','820')";

const QString NotasDoPeriodo =
    NotaConfirmadaSQL(QString()) +
    QStringLiteral(" and(not_posicao<>'T' or not_posicao is null)and not_dh_c is null and ");

// Interstate sales earn the benefit from the day its credit is the item's own ICMS (the dated table).
bool GeraCredito(QChar digitoCfop, const QDateTime& dh) {
    return digitoCfop == u'5' || (digitoCfop == u'6' && !CreditoFixoInformaticaBA(dh.date()));
}

// A coupon item's ICMS at the rate of its tax code: "1700" is 17 %.
Moeda IcmsItemCupom(Moeda valor, const QString& codigo) {
    return valor * AliquotaIcmsCodigoCupom(codigo) / Moeda(100);
}

QString V(Moeda valor) {
    return ColunaValor(valor, 10);
}

struct TotaisDocumento {
    Moeda valor, beneficio, credito, base, icms;

    TotaisDocumento& operator+=(const TotaisDocumento& o) {
        valor += o.valor;
        beneficio += o.beneficio;
        credito += o.credito;
        base += o.base;
        icms += o.icms;
        return *this;
    }
};

// ValorNF, Vlr.Benef, Vlr.Cred, Sem Benef, Base Icms and Vlr.ICMS, two blanks apart.
QString ValoresDocumento(const TotaisDocumento& t) {
    return QStringList{V(t.valor), V(t.beneficio), V(t.credito), V(t.valor - t.beneficio),
                       V(t.base),  V(t.icms)}
        .join(QStringLiteral("  "));
}

QString LinhaDocumento(const QString& num, const QDateTime& dh, const QString& cfop, const QString& cliente,
                       const QString& uf, const TotaisDocumento& t) {
    return AlinhaDireita(num, 9) + u' ' + FormataDataCurta(dh.date()) + u' ' +
           PreencheDireita(cfop, 9, u' ') + u' ' + DescricaoColuna(cliente, 40, u'.') + u' ' + uf + u' ' +
           ValoresDocumento(t);
}

QString TotalDocumento(const QString& rotulo, const TotaisDocumento& t) {
    return AlinhaDireita(rotulo, 73) + ValoresDocumento(t);
}

// "5.102/6.102" does not fit its column: "5.102/102".
QString TextoCfop(int nota) {
    QString cfop = TdmoB::acha_texto_cfop_NF(nota);
    if (cfop.size() == 11) cfop = cfop.left(6) + cfop.right(3);
    return cfop;
}

struct TotaisItem {
    Moeda valor, credito;
};

QString TotalItem(const TotaisItem& t) {
    return AlinhaDireita(QStringLiteral("Totais:   "), 130) + V(t.valor) + QString(14, u' ') + V(t.credito);
}

} // namespace

QStringList MontaRelBeneficiadosDocumento(QDate inicio, QDate fim) {
    const QString cabecalho = QStringLiteral(
        "   NumDoc Data     CFOP      Cliente                                  UF    ValorNF   Vlr.Benef    "
        "Vlr.Cred   Sem Benef   Base Icms    Vlr.ICMS");
    const QString regua(143, u'-');
    QStringList l;
    TdmoB::CabecarioEmpresa(l);
    l << QStringLiteral("Relatorio de Venda de Produtos Beneficiados no Intervalo de ") +
             FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim)
      << QString() << QStringLiteral("NOTAS FISCAIS") << QString() << cabecalho << regua;

    TotaisDocumento notas;
    for (TNQuery q(
             QStringLiteral("select not_id,NOT_DH,p_id,NOT_NUM,CF_NOME,not_uf,NOT_VP,NOT_bc_ICMS,NOT_V_ICMS "
                            "from notas where ") +
             NotasDoPeriodo + PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) +
             QStringLiteral(" and (NOT_TIPO='V' or NOT_TIPO='VC' or NOT_TIPO='T') order by NOT_DH"));
         !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        const QDateTime dh = q.Fields(1).AsDateTime();
        const QString cfop = TextoCfop(id);
        TotaisDocumento t;
        t.valor = q.Fields(6).AsMoeda();
        t.base = q.Fields(7).AsMoeda();
        t.icms = q.Fields(8).AsMoeda();
        if (!cfop.isEmpty() && GeraCredito(cfop.at(0), dh)) {
            // A flat share of the base while the dated table has one, else the ICMS each item charged, as
            // the per-item listing credits it.
            const std::optional<Moeda> fixo = CreditoFixoInformaticaBA(dh.date());
            TNQuery b(QStringLiteral("select sum(a.itn_quant*a.itn_prven),sum(") +
                      (fixo ? QStringLiteral("itn_bc_icms*") + NumeroSQL(fixo->ParaDouble() / 100)
                            : QStringLiteral("itn_vicms")) +
                      QStringLiteral(")from itemns a,materiais b where not_id=") + QString::number(id) +
                      QStringLiteral(" and a.mat_id=b.mat_id and mat_beneficio='S' and cst_id in") +
                      QLatin1String(CstsComCredito));
            if (!b.Eof()) {
                t.beneficio = b.Fields(0).AsMoeda();
                t.credito = b.Fields(1).AsMoeda();
            }
        }
        notas += t;
        if (t.credito != Moeda())
            l << LinhaDocumento(q.Fields(3).AsString().trimmed(), dh, cfop,
                                q.Fields(2).AsString().trimmed() + QStringLiteral(" - ") +
                                    q.Fields(4).AsString(),
                                q.Fields(5).AsString(), t);
    }
    l << regua << TotalDocumento(QStringLiteral("Total Notas:   "), notas);

    l << QString() << QStringLiteral("CUPONS FISCAIS") << QString() << cabecalho << regua;
    TotaisDocumento cupons;
    for (TNQuery q(
             QStringLiteral("select cf_id,cf_DH,p_id,cf_coo,p_NOME,cf_valor from ecf where cf_cancelado is "
                            "null and ") +
             PeriodoSQL(QStringLiteral("cf_dh"), inicio, fim) + QStringLiteral(" order by cf_DH"));
         !q.Eof(); q.Next()) {
        TotaisDocumento t;
        t.valor = t.base = q.Fields(5).AsMoeda();
        // Each item at its own rate, as the per-item listing has it.
        for (TNQuery i(
                 QStringLiteral("select a.icf_quant*a.icf_valor,a.icf_st,b.mat_beneficio from item_ecf a "
                                "join materiais b on a.mat_id=b.mat_id where a.icf_cancelado is null and "
                                "a.cf_id=") +
                 QString::number(q.Fields(0).AsInteger()));
             !i.Eof(); i.Next()) {
            const Moeda valor = i.Fields(0).AsMoeda();
            const Moeda icms = IcmsItemCupom(valor, i.Fields(1).AsString().trimmed());
            t.icms += icms;
            if (i.Fields(2).AsString().trimmed() != QLatin1String("S")) continue;
            t.beneficio += valor;
            t.credito += icms;
        }
        cupons += t;
        if (t.credito != Moeda())
            l << LinhaDocumento(
                q.Fields(3).AsString().trimmed(), q.Fields(1).AsDateTime(), QStringLiteral("CUPOM"),
                q.Fields(2).AsString().trimmed() + QStringLiteral(" - ") + q.Fields(4).AsString(),
                QStringLiteral("BA"), t);
    }
    TotaisDocumento geral = notas;
    geral += cupons;
    l << regua << TotalDocumento(QStringLiteral("Total Cupons:   "), cupons) << regua
      << TotalDocumento(QStringLiteral("Total Geral:   "), geral) << QString() << QString() << QString()
      << QStringLiteral(
             "* Os totais representam todo o faturamento mas as notas e cupons exibidos correspondem "
             "somente aos que tiveram crédito.");
    return l;
}

QStringList MontaRelBeneficiadosItem(QDate inicio, QDate fim) {
    const QString cabecalho =
        QStringLiteral("   NumDoc Data     CFOP      Cliente                        UF Item                 "
                       "Descricao           "
                       "           Ncm        CST      Valor    Aliquota     Crédito    ");
    const QString regua(164, u'-');
    QStringList l;
    TdmoB::CabecarioEmpresa(l);
    l << QStringLiteral("Relatorio de Venda de Produtos Beneficiados por ítem no Intervalo de ") +
             FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim)
      << QStringLiteral("NOTAS FISCAIS") << QString() << regua << cabecalho;

    TotaisItem notas;
    for (TNQuery q(
             QStringLiteral("select a.not_id,NOT_NUM,NOT_DH,ITN_CFOP,p_id,CF_NOME,not_uf,b.mat_id,"
                            "b.mat_descricao,c.mat_ncm,b.cst_id,itn_quant*itn_prven as valor,itn_icms,"
                            "itn_vicms from notas a,itemns b,materiais c where a.not_id=b.not_id and "
                            "b.mat_id=c.mat_id and ") +
             NotasDoPeriodo + PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) +
             QStringLiteral(" and (NOT_TIPO='V' or NOT_TIPO='VC' or NOT_TIPO='T') and mat_beneficio='S' "
                            "order by NOT_DH"));
         !q.Eof(); q.Next()) {
        const QDateTime dh = q.Fields(2).AsDateTime();
        const QString cfop = q.Fields(3).AsString().trimmed();
        const QString cst = q.Fields(10).AsString();
        Moeda credito;
        if (!cfop.isEmpty() && GeraCredito(cfop.at(0), dh) &&
            (cst.mid(1, 1) == u"0" || cst.mid(1, 1) == u"2"))
            credito = q.Fields(13).AsMoeda();
        if (credito == Moeda()) continue;
        const Moeda valor = q.Fields(11).AsMoeda();
        notas.valor += valor;
        notas.credito += credito;
        l << AlinhaDireita(q.Fields(1).AsString().trimmed(), 9) + u' ' + FormataDataCurta(dh.date()) + u' ' +
                 PreencheDireita(cfop, 9, u' ') + u' ' +
                 PreencheDireita(q.Fields(4).AsString().trimmed() + QStringLiteral(" - ") +
                                     q.Fields(5).AsString(),
                                 30, u'.') +
                 u' ' + q.Fields(6).AsString() + u' ' +
                 PreencheDireita(q.Fields(7).AsString().trimmed(), 20, u' ') + u' ' +
                 PreencheDireita(q.Fields(8).AsString(), 30, u' ') + u' ' + q.Fields(9).AsString() + u' ' +
                 cst + u' ' + V(valor) + QStringLiteral("  ") + V(q.Fields(12).AsMoeda()) +
                 QStringLiteral("  ") + V(credito);
    }
    l << regua << TotalItem(notas);

    l << QString() << QStringLiteral("CUPONS FISCAIS") << QString() << regua << cabecalho;
    TotaisItem cupons;
    for (TNQuery q(QStringLiteral(
                       "select a.cf_id,cf_coo,cf_DH,p_id,p_NOME,b.mat_id,c.mat_descricao,c.mat_ncm,"
                       "icf_quant*icf_valor as valor,icf_st from ecf a,item_ecf b,materiais c where "
                       "a.cf_id=b.cf_id and b.mat_id=c.mat_id and cf_cancelado is null and icf_cancelado "
                       "is null and ") +
                   PeriodoSQL(QStringLiteral("cf_dh"), inicio, fim) +
                   QStringLiteral(" and mat_beneficio='S' order by cf_DH"));
         !q.Eof(); q.Next()) {
        const QString st = q.Fields(9).AsString().trimmed();
        const Moeda valor = q.Fields(8).AsMoeda();
        const Moeda credito = IcmsItemCupom(valor, st);
        if (credito == Moeda()) continue;
        cupons.valor += valor;
        cupons.credito += credito;
        l << AlinhaDireita(q.Fields(1).AsString().trimmed(), 9) + u' ' +
                 FormataDataCurta(q.Fields(2).AsDate()) + u' ' + QString(9, u' ') + u' ' +
                 PreencheDireita(q.Fields(3).AsString().trimmed() + QStringLiteral(" - ") +
                                     q.Fields(4).AsString(),
                                 30, u'.') +
                 QStringLiteral("    ") + PreencheDireita(q.Fields(5).AsString().trimmed(), 20, u' ') + u' ' +
                 PreencheDireita(q.Fields(6).AsString(), 30, u' ') + u' ' + q.Fields(7).AsString() +
                 QStringLiteral("     ") + V(valor) + QStringLiteral("  ") + AlinhaDireita(st, 10) +
                 QStringLiteral("  ") + V(credito);
    }
    l << regua << TotalItem(cupons) << regua
      << TotalItem({notas.valor + cupons.valor, notas.credito + cupons.credito});
    return l;
}

namespace {

// Last month, from its first to its last day.
bool PeriodoBeneficiados(QDateTime& inicio, QDateTime& fim) {
    const QDate ultimo = PrimeiroDiaMes(DataHoraServidor.date()).addDays(-1);
    inicio = QDateTime(PrimeiroDiaMes(ultimo), QTime(0, 0));
    fim = QDateTime(ultimo, QTime(0, 0));
    return PedePeriodoRelatorio(2, inicio, fim);
}

} // namespace

void RelBeneficiadosDocumento() {
    QDateTime inicio, fim;
    if (!PeriodoBeneficiados(inicio, fim)) return;
    MostraListagem(MontaRelBeneficiadosDocumento(inicio.date(), fim.date()));
}

void RelBeneficiadosItem() {
    QDateTime inicio, fim;
    if (!PeriodoBeneficiados(inicio, fim)) return;
    MostraListagem(MontaRelBeneficiadosItem(inicio.date(), fim.date()));
}
