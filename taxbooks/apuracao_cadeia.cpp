#include "taxbooks/apuracao_cadeia.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "stock/inventario_mensal.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QDate>

#include <vector>

namespace {

struct MesApurado {
    int id, ano, mes;
};

} // namespace

QStringList RefazSaldosSeguintes(TransacaoBanco& t, int ano, int mes) {
    std::vector<MesApurado> seguintes;
    {
        TNQuery q(QStringLiteral("select apu_id,apu_ano,apu_mes from apuracao where apu_ano*12+apu_mes>") +
                  QString::number(ano * 12 + mes) + QStringLiteral(" order by apu_ano,apu_mes"));
        for (; !q.Eof(); q.Next())
            seguintes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger()});
    }
    QStringList refeitos;
    int anterior = ano * 12 + mes;
    for (const MesApurado& m : seguintes) {
        // A gap: the month after it brought forward balances typed by the user.
        if (m.ano * 12 + m.mes != anterior + 1) break;
        anterior = m.ano * 12 + m.mes;
        const QDate doMes(m.ano, m.mes, 1);
        const QDate mesAnterior = doMes.addMonths(-1);
        Moeda icms, ipi;
        {
            TNQuery q(
                QStringLiteral("select e110_vl_sld_credor_transportar,e520_vl_sc_ipi from apuracao where "
                               "apu_ano=") +
                QString::number(mesAnterior.year()) + QStringLiteral(" and apu_mes=") +
                QString::number(mesAnterior.month()));
            if (q.Eof()) break;
            icms = Arredonda(q.Fields(0).AsMoeda());
            ipi = Arredonda(q.Fields(1).AsMoeda());
        }
        ValoresSaldos v;
        if (!LeValoresSaldos(m.id, v)) break;
        if (Arredonda(v.credorAnterior) == icms && Arredonda(v.ipiAnterior) == ipi) break;
        // As read: the row changed meanwhile (it can't, under the turn) refuses the whole change.
        const QString lido = QStringLiteral(" and abs(e110_vl_sld_credor_ant-(") +
                             NumeroSQL(v.credorAnterior.ParaDouble()) +
                             QStringLiteral("))<0.005 and abs(e520_vl_sd_ant_ipi-(") +
                             NumeroSQL(v.ipiAnterior.ParaDouble()) + QStringLiteral("))<0.005");
        v.credorAnterior = icms;
        v.ipiAnterior = ipi;
        const ManutencaoEstrutura proprio(m.ano, m.mes);
        t.Reivindica(QStringLiteral("update apuracao set e110_vl_sld_credor_ant=") +
                         NumeroSQL(icms.ParaDouble()) + QStringLiteral(",e520_vl_sd_ant_ipi=") +
                         NumeroSQL(ipi.ParaDouble()) + QStringLiteral(" where apu_id=") +
                         QString::number(m.id) + lido,
                     QStringLiteral("A apuração de ") + MesAnoFiscal(doMes) +
                         QStringLiteral(" foi alterada em outra estação. Nada foi gravado."));
        t.Executa(TextoGravaSaldos(m.id, CalculaSaldos(v)));
        refeitos << MesAnoFiscal(doMes);
    }
    return refeitos;
}

QString MsgSeguintesRefeitas(const QString& doMes, const QStringList& seguintes) {
    return QStringLiteral("Os saldos credores que a apuração de ") + doMes +
           (seguintes.size() == 1
                ? QStringLiteral(" transporta mudaram: a apuração de ") + seguintes.first() +
                      QStringLiteral(" foi refeita com eles.")
                : QStringLiteral(" transporta mudaram: as apurações de ") +
                      seguintes.join(QStringLiteral(", ")) + QStringLiteral(" foram refeitas com eles."));
}

void RefazInventarios(TransacaoBanco& t, int ano, int mes) {
    std::vector<std::pair<int, int>> seguintes;
    {
        TNQuery q(QStringLiteral("select apu_ano,apu_mes from apuracao where apu_ano*12+apu_mes>") +
                  QString::number(ano * 12 + mes) + QStringLiteral(" order by apu_ano,apu_mes"));
        for (; !q.Eof(); q.Next())
            seguintes.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
    }
    TdmoB::RefazInventarioDoMes(t, ano, mes);
    // The later months' lines are the closing's own consequence of the authorized change.
    for (const auto& [a, m] : seguintes) {
        const ManutencaoEstrutura proprio(a, m);
        TdmoB::RefazInventarioDoMes(t, a, m);
    }
}
