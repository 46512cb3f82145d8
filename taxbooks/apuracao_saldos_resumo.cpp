// The ICMS and IPI summaries of an apportionment, as the screen's two list boxes show them: every line
// with an amount ends at character 117.
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "taxbooks/apuracao_saldos.h"

namespace {

constexpr int FimDaLinha = 117;

QString Valor(Moeda v) {
    return FormataValorMilhar(v);
}

// A label padded to its width, then the amount right-aligned up to the end of the line.
QString Linha(const QString& rotulo, int largura, Moeda valor) {
    return PreencheDireita(rotulo, largura, u' ') + AlinhaDireita(Valor(valor), FimDaLinha - largura);
}

QString Total(const QString& rotulo, int largura, Moeda valor) {
    return Linha(QString(54, u' ') + rotulo, largura, valor);
}

struct Apuracao {
    Moeda saiIcms, entIcms, saiIpi, entIpi;
    Moeda totAjDebitos, estornosCred, totAjCreditos, estornosDeb, credorAnt, sldApurado, totDed, recolher,
        transportar;
    Moeda odIpi, ocIpi, sdAntIpi, sdIpi, scIpi;
};

bool LeApuracao(int apu_id, Apuracao& a) {
    TNQuery q(QStringLiteral("select * from apuracao where apu_id=") + QString::number(apu_id));
    if (q.Eof()) return false;
    const auto m = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsMoeda(); };
    a.saiIcms = m("APU_SAI_V_ICMS");
    a.entIcms = m("APU_ENT_V_ICMS");
    a.saiIpi = m("APU_SAI_V_IPI");
    a.entIpi = m("APU_ENT_V_IPI");
    a.totAjDebitos = m("E110_VL_TOT_AJ_DEBITOS");
    a.estornosCred = m("E110_VL_ESTORNOS_CRED");
    a.totAjCreditos = m("E110_VL_TOT_AJ_CREDITOS");
    a.estornosDeb = m("E110_VL_ESTORNOS_DEB");
    a.credorAnt = m("E110_VL_SLD_CREDOR_ANT");
    a.sldApurado = m("E110_VL_SLD_APURADO");
    a.totDed = m("E110_VL_TOT_DED");
    a.recolher = m("E110_VL_ICMS_RECOLHER");
    a.transportar = m("E110_VL_SLD_CREDOR_TRANSPORTAR");
    a.odIpi = m("E520_VL_OD_IPI");
    a.ocIpi = m("E520_VL_OC_IPI");
    a.sdAntIpi = m("E520_VL_SD_ANT_IPI");
    a.sdIpi = m("E520_VL_SD_IPI");
    a.scIpi = m("E520_VL_SC_IPI");
    return true;
}

struct AjusteLinha {
    QString codigo, descricao;
    Moeda valor;
};

} // namespace

QStringList ResumoApuracaoIcms(int apu_id) {
    Apuracao a;
    if (apu_id == 0 || !LeApuracao(apu_id, a)) return {};
    // The adjustment lines of each kind, numbered within their section.
    QList<AjusteLinha> porTipo[6];
    {
        TNQuery q(QStringLiteral("select cod_aj_apur,descr_compl_aj,vl_aj_apur from apuracao_sped_e111 where "
                                 "apu_id=") +
                  QString::number(apu_id) + QStringLiteral(" order by cod_aj_apur,ase_id"));
        for (; !q.Eof(); q.Next()) {
            AjusteLinha l{q.FieldByName(QStringLiteral("COD_AJ_APUR")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("DESCR_COMPL_AJ")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("VL_AJ_APUR")).AsMoeda()};
            const int tipo = TipoAjusteE111(l.codigo);
            if (tipo >= 0) porTipo[tipo].append(l);
        }
    }
    const auto ajustes = [&porTipo](int tipo) {
        QStringList linhas;
        int n = 0;
        for (const AjusteLinha& l : porTipo[tipo])
            linhas << QStringLiteral("   ") + QString::number(++n) + u' ' + l.codigo + QStringLiteral(" - ") +
                          DescricaoColuna(l.descricao, 60, u' ') + AlinhaDireita(Valor(l.valor), 20);
        return linhas;
    };
    const Moeda debitos = a.saiIcms + a.totAjDebitos + a.estornosCred;
    const Moeda subTotal = a.entIcms + a.totAjCreditos + a.estornosDeb;
    QStringList r;
    r << QStringLiteral("Débitos de ICMS") << QString()
      << Linha(QStringLiteral("001 - Por saidas/prestações com débito:"), 57, a.saiIcms) << QString()
      << QStringLiteral("002 - Outros débitos:") << ajustes(0)
      << Total(QStringLiteral("Total Outros débitos:"), 77, a.totAjDebitos) << QString()
      << QStringLiteral("003 - Estorno de créditos:") << ajustes(1)
      << Total(QStringLiteral("Total Estorno créditos:"), 77, a.estornosCred) << QString()
      << Linha(QStringLiteral("004 - Total débitos:"), 57, debitos) << QString()
      << QStringLiteral("Créditos de ICMS") << QString()
      << Linha(QStringLiteral("005 - Por entradas/aquisições com crédito:"), 57, a.entIcms) << QString()
      << QStringLiteral("006 - Outros créditos:") << ajustes(2)
      << Total(QStringLiteral("Total Outros créditos:"), 77, a.totAjCreditos) << QString()
      << QStringLiteral("007 - Estorno de débitos:") << ajustes(3)
      << Total(QStringLiteral("Total Estorno de débitos:"), 79, a.estornosDeb) << QString()
      << Linha(QStringLiteral("008 - Sub-Total créditos:"), 57, subTotal) << QString()
      << Linha(QStringLiteral("009 - Saldo credor período anterior:"), 57, a.credorAnt) << QString()
      << Linha(QStringLiteral("010 - Total créditos:"), 57, subTotal + a.credorAnt) << QString()
      << QStringLiteral("Apuração do Saldo") << QString()
      << Linha(QStringLiteral("011 - Saldo devedor (débito menos crédito):"), 57, a.sldApurado) << QString()
      << QStringLiteral("012 - Deduções:") << ajustes(4)
      << Total(QStringLiteral("Total deduções:         :"), 79, a.totDed) << QString()
      << Linha(QStringLiteral("013 - Imposto a recolher:"), 57, a.recolher) << QString()
      << Linha(QStringLiteral(
                   "014 - Saldo credor (crédito menos débito) a transportar para o período seguinte:"),
               80, a.transportar);
    return r;
}

QStringList ResumoApuracaoIpi(int apu_id) {
    Apuracao a;
    if (apu_id == 0 || !LeApuracao(apu_id, a)) return {};
    QStringList debitos, creditos;
    {
        TNQuery q(
            QStringLiteral("select ind_aj,cod_aj,descr_aj,vl_aj from apuracao_sped_e530 where apu_id=") +
            QString::number(apu_id) + QStringLiteral(" order by cod_aj,ase_id"));
        for (; !q.Eof(); q.Next()) {
            const QString linha =
                QStringLiteral("   ") + q.FieldByName(QStringLiteral("COD_AJ")).AsString().trimmed() +
                QStringLiteral(" - ") +
                PreencheDireita(q.FieldByName(QStringLiteral("DESCR_AJ")).AsString().trimmed(), 60, u' ') +
                AlinhaDireita(Valor(q.FieldByName(QStringLiteral("VL_AJ")).AsMoeda()), 20);
            const QString ind = q.FieldByName(QStringLiteral("IND_AJ")).AsString().trimmed();
            if (ind == u"0") debitos << linha;
            if (ind == u"1") creditos << linha;
        }
    }
    const Moeda subTotal = a.entIpi + a.ocIpi;
    QStringList r;
    r << QStringLiteral("Débitos de IPI") << QString()
      << Linha(QStringLiteral("001 - Por saidas/prestações com débito:"), 57, a.saiIpi) << QString()
      << QStringLiteral("002 - Outros débitos:") << debitos
      << Total(QStringLiteral("Total Outros débitos:"), 77, a.odIpi) << QString()
      << Linha(QStringLiteral("003 - Total débitos:"), 57, a.saiIpi + a.odIpi) << QString()
      << QStringLiteral("Créditos de IPI") << QString()
      << Linha(QStringLiteral("004 - Por entradas/aquisições com crédito:"), 57, a.entIpi) << QString()
      << QStringLiteral("005 - Outros créditos:") << creditos
      << Total(QStringLiteral("Total Outros créditos:"), 77, a.ocIpi) << QString()
      << Linha(QStringLiteral("006 - Sub-Total créditos:"), 57, subTotal) << QString()
      << Linha(QStringLiteral("007 - Saldo credor período anterior:"), 57, a.sdAntIpi) << QString()
      << Linha(QStringLiteral("008 - Total créditos:"), 57, subTotal + a.sdAntIpi) << QString()
      << QStringLiteral("Apuração do Saldo") << QString()
      << Linha(QStringLiteral("009 - Saldo devedor (débito menos crédito):"), 57, a.sdIpi) << QString()
      << Linha(QStringLiteral(
                   "010 - Saldo credor (crédito menos débito) a transportar para o período seguinte:"),
               80, a.scIpi);
    return r;
}
