#include "shell/inventario_fechamento.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"

#include <QDate>

#include <utility>
#include <vector>

namespace {

QString Mes(int ano, int mes) {
    return QStringLiteral(" inv_ano=") + QString::number(ano) + QStringLiteral(" and inv_mes=") +
           QString::number(mes);
}

} // namespace

QString SaldosDoRazaoSQL(int ano, int mes) {
    const QString seguinte = DataSQL(QDate(ano, mes, 1).addMonths(1));
    // A note's movement is dated by the note (its date in the books), whenever it was confirmed; any other
    // by its own date. Today's balance less what is dated from the next month on: the movements recorded
    // since then, and the earlier-recorded ones of notes dated later.
    const QString dataDoDocumento = QStringLiteral(
        "iif(f.flu_tipo=1,coalesce((select n.not_dh from notas n where n.not_id=f.flu_doc),f.flu_data),"
        "f.flu_data)");
    return QStringLiteral(
               "select s.mat_id,s.saldo,coalesce((select first 1 iif(f.flu_saldo_tot>0,f.flu_custo_tot/"
               "f.flu_saldo_tot,null)from fluxo_novo f where f.mat_pk=s.mat_pk and f.est_id<>999 and "
               "f.flu_data<") +
           seguinte +
           // The cost as the ledger held it at the turn of the month.
           QStringLiteral(" order by f.flu_data desc,f.flu_id desc),s.mat_prcom,0)as custo from(select "
                          "m.mat_pk,m.mat_id,m.mat_prcom,round(coalesce(a.saldo,0)-coalesce(d.quant,0),4)as "
                          "saldo from materiais m left join(select mat_pk,sum(ms_saldo)as saldo from "
                          "materiais_saldo where est_id<>999 group by mat_pk)a on a.mat_pk=m.mat_pk left "
                          "join(select x.mat_pk,sum(x.quant)as quant from(select f.mat_pk,f.flu_quant as "
                          "quant from fluxo_novo f where f.est_id<>999 and f.flu_data>=") +
           seguinte + QStringLiteral(" and ") + dataDoDocumento + QStringLiteral(">=") + seguinte +
           QStringLiteral(" union all select f.mat_pk,f.flu_quant from notas n join fluxo_novo f on "
                          "f.flu_tipo=1 and f.flu_doc=n.not_id where n.not_dh>=") +
           seguinte + QStringLiteral(" and f.flu_data<") + seguinte +
           QStringLiteral(" and f.est_id<>999)x group by x.mat_pk)d on d.mat_pk=m.mat_pk)s where s.saldo>0");
}

QStringList ComandosInventarioDoFechamento(int ano, int mes) {
    const QString doMes = Mes(ano, mes);
    const QString seguinte = DataSQL(QDate(ano, mes, 1).addMonths(1));
    const QString avanca = QStringLiteral("update config set MES_INVENTARIO=") + seguinte +
                           QStringLiteral(" where MES_INVENTARIO is null or MES_INVENTARIO<") + seguinte;
    if (InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) return {avanca};
    return {
        QStringLiteral("delete from inventario where") + doMes + QStringLiteral(" and inv_automatico=") +
            TextoSQL(QStringLiteral("S")),
        QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_custo,"
                       "inv_propriedade,inv_automatico)select gen_id(gen_inventario_inv_id,1),") +
            QString::number(ano) + u',' + QString::number(mes) +
            QStringLiteral(",r.mat_id,r.saldo,r.custo,0,") + TextoSQL(QStringLiteral("S")) +
            QStringLiteral(" from(") + SaldosDoRazaoSQL(ano, mes) +
            QStringLiteral(")r where not exists(select 1 from inventario c where") +
            QString(doMes).replace(QStringLiteral(" inv_"), QStringLiteral(" c.inv_")) +
            QStringLiteral(" and c.inv_propriedade=0 and c.mat_id=r.mat_id)"),
        avanca,
    };
}

QStringList DiferencasDasContagens(int ano, int mes) {
    QStringList linhas;
    // The group that types its own stock closes with it, and nothing from the ledger to compare.
    if (InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) return linhas;
    TNQuery q(QStringLiteral("select c.mat_id,c.inv_saldo,coalesce(r.saldo,0)from inventario c left join(") +
              SaldosDoRazaoSQL(ano, mes) + QStringLiteral(")r on r.mat_id=c.mat_id where") +
              Mes(ano, mes).replace(QStringLiteral(" inv_"), QStringLiteral(" c.inv_")) +
              QStringLiteral(" and c.inv_propriedade=0 and c.inv_automatico is null and "
                             "abs(coalesce(c.inv_saldo,0)-coalesce(r.saldo,0))>=0.00005 order by c.mat_id"));
    for (; !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString().trimmed() + QStringLiteral(": contado ") +
                      FormataMoedaCurta(q.Fields(1).AsMoeda()) + QStringLiteral(", no estoque ") +
                      FormataMoedaCurta(q.Fields(2).AsMoeda());
    return linhas;
}

int InventariosDosMesesFechados() try {
    // Written under the upkeep's own leave to write every month.
    // Months a start never saved (from the one CONFIG waits for) that an apportionment closed since.
    std::vector<std::pair<int, int>> meses;
    {
        TNQuery q(QStringLiteral(
            "select a.apu_ano,a.apu_mes from apuracao a,config c where c.mes_inventario is not null and "
            "a.apu_ano*12+a.apu_mes>=extract(year from c.mes_inventario)*12+extract(month from "
            "c.mes_inventario) order by a.apu_ano,a.apu_mes"));
        for (; !q.Eof(); q.Next())
            meses.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
    }
    int feitos = 0;
    for (const auto& [ano, mes] : meses) {
        // A month the database refused was told by the gateway; the next upkeep tries it again.
        int linhas = 0;
        if (!EmTransacao([&](TransacaoBanco& t) {
                const std::vector<int> feitas = t.Executa(ComandosInventarioDoFechamento(ano, mes));
                if (feitas.size() > 1) linhas = feitas[1];
            }))
            continue;
        AnexaLogSQL(QStringLiteral("Inventário de ") + ZerosEsquerda(mes, 2) + u'/' + QString::number(ano) +
                    QStringLiteral(", mês fechado sem ele, tirado do fluxo de estoque: ") +
                    QString::number(linhas) + QStringLiteral(" itens"));
        ++feitos;
    }
    return feitos;
} catch (const AbortaSilencioso&) {
    // the gateway told it; the next upkeep looks again
    return 0;
} catch (const ErroBanco&) {
    return 0;
}
