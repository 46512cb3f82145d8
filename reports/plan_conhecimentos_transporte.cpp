#include "reports/plan_conhecimentos_transporte.h"

#include "core/consulta.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"

namespace {

QString Valor(TNQuery& q, const char* campo) {
    return FormataValor4Virgula(q.FieldByName(QLatin1String(campo)).AsMoeda());
}

} // namespace

void MontaPlanConhecimentosTransporte(QDate inicio, QDate fim, TPlanilha& planilha) {
    planilha.AddLinha(QStringLiteral("Conhecimentos de Transportes - Período: ") + FormataData(inicio) +
                      QStringLiteral(" a ") + FormataData(fim) + QStringLiteral("  -  Unidade: ") +
                      FormataCPFCNPJ(CNPJEmpresa));
    planilha.AddLinha();
    planilha.Cabecario({QStringLiteral("Numero"), QStringLiteral("Data"), QStringLiteral("CFOP"),
                        QStringLiteral("Tanspotdora"), QStringLiteral("UF"), QStringLiteral("Valor Total"),
                        QStringLiteral("Base ICMS"), QStringLiteral("Valor ICMS"), QStringLiteral("Isenta"),
                        QStringLiteral("Outras"), QStringLiteral("Cif/Fob"), QStringLiteral("CST Pis/Cofins"),
                        QStringLiteral("Base Pis/Cofins"), QStringLiteral("Alíq. Pis(%)"),
                        QStringLiteral("Alíq. Cofins(%)"), QStringLiteral("Valor Pis"),
                        QStringLiteral("Valor Cofins")});
    planilha.Tipos({"I", "D", "I", "S", "S", "C", "C", "C", "C", "C", "S", "S", "C", "C", "C", "C", "C"});
    TNQuery q(QStringLiteral(
                  "select a.ctc_numero,a.ctc_data,a.ctc_cfop,b.p_nome,b.p_uf,a.ctc_vt,a.ctc_bc_icms,"
                  "a.ctc_v_icms,a.ctc_outras,a.ctc_cif_fob,a.cst_pis,a.vl_bc_pis,a.aliq_pis,a.aliq_cofins,"
                  "a.vl_pis,a.vl_cofins from ctc a join cliente b on a.p_id=b.p_id where ") +
              PeriodoSQL(QStringLiteral("a.ctc_data"), inicio, fim) +
              QStringLiteral(" order by a.ctc_data,a.ctc_numero"));
    for (; !q.Eof(); q.Next())
        planilha.AddRegistro({CampoAparado(q, "CTC_NUMERO"),
                              FormataData(q.FieldByName(QStringLiteral("CTC_DATA")).AsDate()),
                              CampoAparado(q, "CTC_CFOP"), CampoAparado(q, "P_NOME"), CampoAparado(q, "P_UF"),
                              Valor(q, "CTC_VT"), Valor(q, "CTC_BC_ICMS"), Valor(q, "CTC_V_ICMS"),
                              QStringLiteral("0"), Valor(q, "CTC_OUTRAS"), CampoAparado(q, "CTC_CIF_FOB"),
                              CampoAparado(q, "CST_PIS"), Valor(q, "VL_BC_PIS"), Valor(q, "ALIQ_PIS"),
                              Valor(q, "ALIQ_COFINS"), Valor(q, "VL_PIS"), Valor(q, "VL_COFINS")});
    planilha.AddLinha();
    const int n = planilha.NumeroLinhas();
    auto soma = [n](QChar coluna) {
        return QStringLiteral("=SUM(") + coluna + QStringLiteral("4:") + coluna + QString::number(n) + u')';
    };
    planilha.AddRegistro(
        {QString(), QString(), QString(), QStringLiteral("Totais:"), QString(), soma(u'F'), soma(u'G'),
         soma(u'H'), QString(), QString(), QString(), QString(), soma(u'M'), QString(), QString(), soma(u'P'),
         soma(u'Q')},
        {"S", "S", "S", "S", "S", "F", "F", "F", "S", "S", "S", "S", "F", "S", "S", "F", "F"});
}

void PlanConhecimentosTransporte() {
    QDateTime inicio, fim;
    if (!PedePeriodoMesPassado(1, inicio, fim)) return;
    MostraPlanilhaRelatorio(
        [&](TPlanilha& planilha) { MontaPlanConhecimentosTransporte(inicio.date(), fim.date(), planilha); });
}
