#include "taxbooks/efd_icms_bloco_e.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/efd_codigos_receita.h"
#include "taxbooks/efd_linhas.h"

namespace {

QString Valor(const TZorbQuery& q, const char* coluna) {
    return SpedValor(q.FieldByName(QLatin1String(coluna)).AsMoeda());
}

QString Texto(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

// A text the user typed: a "|" or a line break in it would break the line's fields.
QString TextoDigitado(const TZorbQuery& q, const char* coluna) {
    return LimpaTextoSped(Texto(q, coluna)).trimmed();
}

// The code of `obrigacao`; when there is none, the first such refusal is kept in the run.
QString CodigoReceita(ExecucaoSpedFiscal& e, ObrigacaoEfd obrigacao, const QString& ufDestino = {}) {
    const CodigoReceitaEfd c = CodigoReceitaEfdDaEmpresa(obrigacao, ufDestino);
    if (e.recusa.isEmpty()) e.recusa = c.falta;
    return c.codigo;
}

Moeda DeTextoMoeda(const QString& texto) {
    Moeda m;
    Moeda::DeTexto(texto, m);
    return m;
}

QString Chave(int apu_id) {
    return QStringLiteral(" where apu_id=") + NumeroSQL(apu_id);
}

// E200 to E250 per destination state of the month's exit notes with ICMS substitution.
void Substituicao(ExecucaoSpedFiscal& e, QStringList& linhas) {
    TNQuery q(QStringLiteral("select not_uf,sum(not_v_icms_s) as total from notas where ") +
              PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) + QStringLiteral(" and ") +
              NotaConfirmadaSQL(QString()) +
              QStringLiteral(" and not_dh_c is null and not_v_icms_s>0 and not_es='S' "
                             "group by not_uf order by not_uf"));
    const QString zero = QStringLiteral("0");
    for (; !q.Eof(); q.Next()) {
        const QString uf = Texto(q, "NOT_UF");
        const QString v = Valor(q, "TOTAL");
        linhas << LinhaSped(QStringLiteral("E200"), {uf, SpedData(e.ini), SpedData(e.fim)});
        linhas << LinhaSped(QStringLiteral("E210"), {QStringLiteral("1"), zero, zero, zero, zero, zero, v,
                                                     zero, zero, v, zero, v, zero, zero});
        linhas << LinhaSped(QStringLiteral("E250"),
                            {uf == UFEmpresa ? QStringLiteral("002") : QStringLiteral("999"), v,
                             SpedData(e.fim.addDays(9)), CodigoReceita(e, ObrigacaoEfd::Substituicao, uf),
                             QString(), QString(), QString(), QString(), SpedMes(e.ini)});
    }
}

// E300 to E316 per state of the interstate-sharing totals, the company's own state first.
void Partilha(ExecucaoSpedFiscal& e, QStringList& linhas) {
    const QString zero = QStringLiteral("0");
    const bool comFcp = e.fim >= QDate(2017, 1, 1);
    for (qsizetype i = 0; i < e.ufs.size(); ++i) {
        const QString& uf = e.ufs[i];
        const QString v = e.difal.value(i, zero), w = e.fcp.value(i, zero);
        const QString s = SpedValor(DeTextoMoeda(v) + DeTextoMoeda(w));
        linhas << LinhaSped(QStringLiteral("E300"), {uf, SpedData(e.ini), SpedData(e.fim)});
        if (comFcp)
            linhas << LinhaSped(QStringLiteral("E310"), {QStringLiteral("1"),
                                                         zero,
                                                         v,
                                                         zero,
                                                         zero,
                                                         zero,
                                                         v,
                                                         zero,
                                                         v,
                                                         zero,
                                                         zero,
                                                         zero,
                                                         w,
                                                         zero,
                                                         zero,
                                                         zero,
                                                         w,
                                                         zero,
                                                         w,
                                                         zero,
                                                         zero});
        else
            linhas << LinhaSped(QStringLiteral("E310"), {QStringLiteral("1"), zero, v, zero, w, zero, zero,
                                                         zero, s, zero, s, zero, zero});
        const auto e316 = [&](const QString& codOr, const QString& valor, ObrigacaoEfd obrigacao) {
            linhas << LinhaSped(QStringLiteral("E316"),
                                {codOr, valor, SpedData(e.fim.addDays(15)), CodigoReceita(e, obrigacao, uf),
                                 QString(), QString(), QString(), QString(), SpedMes(e.ini)});
        };
        // The state of destination is paid the sharing and its poverty fund by two GNREs, each under its
        // own code; the fund is the obligation "006" of table 5.4 (and never the origin's).
        const QString aRecolher = QStringLiteral("000");
        if (DeTextoMoeda(w) > Moeda()) {
            if (DeTextoMoeda(v) > Moeda())
                e316(aRecolher, SpedValor(DeTextoMoeda(v)), ObrigacaoEfd::Partilha);
            e316(QStringLiteral("006"), SpedValor(DeTextoMoeda(w)), ObrigacaoEfd::PartilhaFcp);
        } else {
            e316(aRecolher, s, ObrigacaoEfd::Partilha);
        }
    }
}

// Field `n` of a line, REG being field 1.
QString CampoDaLinha(const QString& linha, int n) {
    return linha.section(u'|', n, n);
}

} // namespace

QStringList LinhasObrigacoesE116(const QString& icmsRecolher, const QString& debitosEspeciais, QDate ini,
                                 QDate vencimento, const QString& codRec) {
    QStringList linhas;
    const auto e116 = [&](const QString& codOr, const QString& valor) {
        QStringList campos = {codOr,     valor,    SpedData(vencimento), codRec, QString(), QString(),
                              QString(), QString()};
        if (ini > QDate(2010, 12, 31)) campos << SpedMes(ini);
        linhas << LinhaSped(QStringLiteral("E116"), campos);
    };
    e116(QStringLiteral("000"), icmsRecolher);
    if (DeTextoMoeda(debitosEspeciais) > Moeda()) e116(QStringLiteral("090"), debitosEspeciais);
    return linhas;
}

QString DivergenciaObrigacoesE116(const QStringList& blocoE) {
    Moeda devido, obrigacoes;
    bool temE110 = false;
    for (const QString& l : blocoE) {
        const QString reg = CampoDaLinha(l, 1);
        if (reg == u"E110") {
            temE110 = true;
            devido = DeTextoMoeda(CampoDaLinha(l, 13)) + DeTextoMoeda(CampoDaLinha(l, 15));
        } else if (reg == u"E116") {
            obrigacoes += DeTextoMoeda(CampoDaLinha(l, 3));
        }
    }
    if (!temE110 || obrigacoes == devido) return {};
    return QStringLiteral("O arquivo não foi gerado: as obrigações a recolher do registro E116 somam R$ ") +
           FormataValorMilhar(obrigacoes) +
           QStringLiteral(", mas o ICMS a recolher mais os débitos especiais do registro E110 somam R$ ") +
           FormataValorMilhar(devido) +
           QStringLiteral(". Recalcule a apuração do mês e gere o arquivo de novo.");
}

void GeraBlocoESpedFiscal(ExecucaoSpedFiscal& e) {
    QStringList linhas;
    linhas << QStringLiteral("|E001|0|");
    linhas << LinhaSped(QStringLiteral("E100"), {SpedData(e.ini), SpedData(e.fim)});

    TNQuery apu(QStringLiteral("select * from apuracao") + Chave(e.apu_id));
    linhas << LinhaSped(QStringLiteral("E110"),
                        {Valor(apu, "APU_SAI_V_ICMS"), Valor(apu, "E110_VL_AJ_DEBITOS"),
                         Valor(apu, "E110_VL_TOT_AJ_DEBITOS"), Valor(apu, "E110_VL_ESTORNOS_CRED"),
                         Valor(apu, "APU_ENT_V_ICMS"), Valor(apu, "E110_VL_AJ_CREDITOS"),
                         Valor(apu, "E110_VL_TOT_AJ_CREDITOS"), Valor(apu, "E110_VL_ESTORNOS_DEB"),
                         Valor(apu, "E110_VL_SLD_CREDOR_ANT"), Valor(apu, "E110_VL_SLD_APURADO"),
                         Valor(apu, "E110_VL_TOT_DED"), Valor(apu, "E110_VL_ICMS_RECOLHER"),
                         Valor(apu, "E110_VL_SLD_CREDOR_TRANSPORTAR"), Valor(apu, "E110_DEB_ESP")});

    // The adjustments in the order they were entered.
    for (TNQuery q(QStringLiteral("select * from apuracao_sped_e111") + Chave(e.apu_id) +
                   QStringLiteral(" order by ase_id"));
         !q.Eof(); q.Next())
        linhas << LinhaSped(
            QStringLiteral("E111"),
            {Texto(q, "COD_AJ_APUR"), TextoDigitado(q, "DESCR_COMPL_AJ"), Valor(q, "VL_AJ_APUR")});

    linhas << LinhasObrigacoesE116(Valor(apu, "E110_VL_ICMS_RECOLHER"), Valor(apu, "E110_DEB_ESP"), e.ini,
                                   e.fim.addDays(9), CodigoReceita(e, ObrigacaoEfd::IcmsProprio));

    if (e.st) Substituicao(e, linhas);
    Partilha(e, linhas);

    if (e.indAtiv == u"0") {
        linhas << LinhaSped(QStringLiteral("E500"), {QStringLiteral("0"), SpedData(e.ini), SpedData(e.fim)});
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e510") + Chave(e.apu_id) +
                       QStringLiteral(" order by cfop,cst_ipi"));
             !q.Eof(); q.Next())
            linhas << LinhaSped(QStringLiteral("E510"),
                                {Texto(q, "CFOP"), Texto(q, "CST_IPI"), Valor(q, "VL_CONT_IPI"),
                                 Valor(q, "VL_BC_IPI"), Valor(q, "VL_IPI")});
        linhas << LinhaSped(QStringLiteral("E520"),
                            {Valor(apu, "E520_VL_SD_ANT_IPI"), Valor(apu, "APU_SAI_V_IPI"),
                             Valor(apu, "APU_ENT_V_IPI"), Valor(apu, "E520_VL_OD_IPI"),
                             Valor(apu, "E520_VL_OC_IPI"), Valor(apu, "E520_VL_SC_IPI"),
                             Valor(apu, "E520_VL_SD_IPI")});
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e530") + Chave(e.apu_id) +
                       QStringLiteral(" order by ase_id"));
             !q.Eof(); q.Next())
            linhas << LinhaSped(QStringLiteral("E530"),
                                {Texto(q, "IND_AJ"), Valor(q, "VL_AJ"), Texto(q, "COD_AJ"),
                                 Texto(q, "IND_DOC"), TextoDigitado(q, "NUM_DOC"),
                                 TextoDigitado(q, "DESCR_AJ")});
    }

    linhas << QStringLiteral("|E990|") + QString::number(linhas.size() + 1) + u'|';
    e.blocoE << linhas;
}
