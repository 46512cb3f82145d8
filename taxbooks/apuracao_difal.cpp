#include "taxbooks/apuracao_difal.h"

#include "core/consulta.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/difal.h"

const QString DescricaoAjusteDifalAdquirente = QStringLiteral(
    "DIFERENÇA DE ALÍQUOTAS DAS ENTRADAS DE OUTRO ESTADO PARA USO, CONSUMO OU ATIVO IMOBILIZADO");

Moeda DifalAdquirenteDoPeriodo(QDate inicio, QDate fim) {
    Moeda total;
    TNQuery q(
        QStringLiteral("select n.not_dh,n.not_uf,i.cst_id,i.itn_cfop,m.mat_ppb,m.mat_ncm,"
                       "coalesce(i.itn_vprod,i.itn_quant*i.itn_prven)+coalesce(i.itn_despesa,0)+"
                       "coalesce(i.itn_fret_seg,0)+coalesce(i.itn_vipi,0) valor from notas n join itemns "
                       "i on i.not_id=n.not_id left join materiais m on m.mat_id=i.mat_id where "
                       "n.not_es='E' and ") +
        CfopComDifalDoAdquirenteSQL(QStringLiteral("i.itn_cfop")) + QStringLiteral(" and ") +
        PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("n.")) +
        QStringLiteral(" and n.not_dh_c is null order by n.not_id,i.itn_id"));
    for (; !q.Eof(); q.Next()) {
        const QDateTime dh = q.Fields(0).AsDateTime();
        const QString origem = q.Fields(1).AsString().trimmed();
        if (origem == UFEmpresa || origem == u"EX") continue;
        const std::optional<bool> baseDupla =
            DifalAdquirenteBaseDupla(TabelaAliquotasIcms(), UFEmpresa, dh.date());
        if (!baseDupla) continue;
        Moeda fator;
        const Moeda interna = TdmoB::AliqIcmsInterna(UFEmpresa, q.Fields(4).AsString().trimmed() == u"S",
                                                     q.Fields(5).AsString().trimmed(), dh, fator);
        // The rate the law gives the origin for the goods, not what the supplier's document may have stated.
        const QString cst = q.Fields(2).AsString().trimmed();
        const Moeda interestadual = AliqIcmsInterestadualDaMercadoria(cst.isEmpty() ? QChar(u'0') : cst.at(0),
                                                                      origem, UFEmpresa, dh.date());
        total += DifalDoAdquirente(Arredonda(q.Fields(6).AsMoeda()), interna, interestadual, *baseDupla);
    }
    return total;
}

QString CodigoAjusteDifalAdquirente(const QString& uf) {
    const QString escolhido = LeValorInstalacao(QStringLiteral("EFD/CodAjE111DIFAL")).trimmed().toUpper();
    if (CodigoAjusteE111NaForma(uf, escolhido) && TipoAjusteE111(escolhido) == 0) return escolhido;
    return uf + QStringLiteral("009999");
}

QStringList ComandosAjusteDifalAdquirente(int apu_id, const QString& codigo, Moeda valor) {
    QStringList comandos{QStringLiteral("DELETE FROM APURACAO_SPED_E111 WHERE APU_ID=") + NumeroSQL(apu_id) +
                         QStringLiteral(" AND DESCR_COMPL_AJ=") + TextoSQL(DescricaoAjusteDifalAdquirente)};
    if (valor > Moeda())
        comandos << TextoAPURACAO_SPED_E111_Insert(apu_id, codigo, DescricaoAjusteDifalAdquirente, valor);
    return comandos;
}
