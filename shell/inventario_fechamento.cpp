#include "shell/inventario_fechamento.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/resposta_motor.h"
#include "core/textosql.h"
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

// A note's movement is dated by the note (its date in the books), whenever it was confirmed, and so is
// its reversal when cancelled: a cancelled note never was in any month. Any other movement by its own date.
QString DataDoDocumento(const QString& tiposDeNota) {
    return QStringLiteral("iif(f.flu_tipo in(") + tiposDeNota +
           QStringLiteral("),coalesce((select n.not_dh from notas n where n.not_id=f.flu_doc),f.flu_data),"
                          "f.flu_data)");
}

// The movements of `ledger` (alias f, with mat_pk and flu_quant) dated by their documents from `seguinte`
// on, as `colunas` of each: those recorded since then, and the earlier-recorded ones of notes dated later.
QString Posteriores(const QString& ledger, const QString& colunas, const QString& filtro,
                    const QString& tiposDeNota, const QString& seguinte) {
    return QStringLiteral("select ") + colunas + QStringLiteral(" from ") + ledger +
           QStringLiteral(" f where") + filtro + QStringLiteral(" and f.flu_data>=") + seguinte +
           QStringLiteral(" and ") + DataDoDocumento(tiposDeNota) + QStringLiteral(">=") + seguinte +
           QStringLiteral(" union all select ") + colunas + QStringLiteral(" from notas n join ") + ledger +
           QStringLiteral(" f on f.flu_tipo in(") + tiposDeNota +
           QStringLiteral(")and f.flu_doc=n.not_id where") + filtro + QStringLiteral(" and n.not_dh>=") +
           seguinte + QStringLiteral(" and f.flu_data<") + seguinte;
}

// The product's average cost as the ledger held it at the turn of the month.
QString CustoDoRazao(const QString& mat_pk, const QString& prcom, const QString& seguinte) {
    return QStringLiteral("coalesce((select first 1 iif(f.flu_saldo_tot>0,f.flu_custo_tot/f.flu_saldo_tot,"
                          "null)from fluxo_novo f where f.mat_pk=") +
           mat_pk + QStringLiteral(" and f.est_id<>999 and f.flu_data<") + seguinte +
           QStringLiteral(" order by f.flu_data desc,f.flu_id desc),") + prcom + QStringLiteral(",0)");
}

// Own places: every one but the fixed assets (999) and the other parties' goods (-1).
const QString LugaresProprios = QStringLiteral(" not in(999,-1)");

} // namespace

QString SaldosDoRazaoSQL(int ano, int mes) {
    return SaldosDoRazaoNoDiaSQL(QDate(ano, mes, 1).addMonths(1).addDays(-1));
}

QString SaldosDoRazaoNoDiaSQL(QDate dia) {
    const QString seguinte = DataSQL(dia.addDays(1));
    // Today's balance less what is dated from the next month on.
    return QStringLiteral("select s.mat_id,s.saldo,") +
           CustoDoRazao(QStringLiteral("s.mat_pk"), QStringLiteral("s.mat_prcom"), seguinte) +
           QStringLiteral("as custo from(select m.mat_pk,m.mat_id,m.mat_prcom,round(coalesce(a.saldo,0)-"
                          "coalesce(d.quant,0),4)as saldo from materiais m left join(select mat_pk,"
                          "sum(ms_saldo)as saldo from materiais_saldo where est_id") +
           LugaresProprios +
           QStringLiteral(" group by mat_pk)a on a.mat_pk=m.mat_pk left join(select x.mat_pk,sum(x.quant)as "
                          "quant from(") +
           Posteriores(QStringLiteral("fluxo_novo"), QStringLiteral("f.mat_pk,f.flu_quant as quant"),
                       QStringLiteral(" f.est_id") + LugaresProprios, QStringLiteral("1"), seguinte) +
           QStringLiteral(")x group by x.mat_pk)d on d.mat_pk=m.mat_pk)s where s.saldo>0");
}

QString SaldosDeTerceirosDoRazaoSQL(int ano, int mes) {
    return SaldosDeTerceirosDoRazaoNoDiaSQL(QDate(ano, mes, 1).addMonths(1).addDays(-1));
}

Moeda ValorDaLinhaDoInventario(Moeda saldo, double custo) {
    return Arredonda(saldo.ParaDouble() * custo);
}

QString SaldosDeTerceirosDoRazaoNoDiaSQL(QDate dia) {
    const QString seguinte = DataSQL(dia.addDays(1));
    // Each process's balance per material: what it holds now less what its ledger dates from the next
    // day on (a note's movement and its cancellation by the note), at its cost after its last movement
    // up to the day or, without one, the cost it holds at.
    const QString processos =
        QStringLiteral("select b.ind_processo,b.mat_pk,b.quant,coalesce((select first 1 "
                       "f.flu_custo_tot/f.flu_saldo from fluxo_remessa f where f.ind_processo=b.ind_processo "
                       "and f.mat_pk=b.mat_pk and f.flu_data<") +
        seguinte +
        QStringLiteral(" and f.flu_saldo>0 order by f.flu_data desc,f.flu_id desc),(select i.ind_custo from "
                       "industrializacao i where i.ind_processo=b.ind_processo and i.mat_pk=b.mat_pk),0)as "
                       "custo from(select y.ind_processo,y.mat_pk,round(sum(y.quant),4)as quant from(select "
                       "ind_processo,mat_pk,ind_quant as quant from industrializacao union all ") +
        Posteriores(QStringLiteral("fluxo_remessa"), QStringLiteral("f.ind_processo,f.mat_pk,-f.flu_quant"),
                    QStringLiteral(" 1=1"), QStringLiteral("1,2"), seguinte) +
        QStringLiteral(")y group by y.ind_processo,y.mat_pk)b where b.quant>0");
    // A process's CFOP tells whose goods they are: below 5000 the other party's, above it the company's.
    const QString deProcessos =
        QStringLiteral("select m.mat_id,p.p_id,iif(p.ind_cfop<5000,'2','1')as prop,b.quant,b.custo from(") +
        processos +
        QStringLiteral(")b join industrializacao_pro p on p.ind_processo=b.ind_processo join materiais m on "
                       "m.mat_pk=b.mat_pk where p.ind_cfop<>5000");
    // The other parties' goods in place -1, each party's by the ledger's person, at the day's end.
    const QString doLugar =
        QStringLiteral("select m.mat_id,f.p_id,'2'as prop,sum(f.flu_quant)as quant,") +
        CustoDoRazao(QStringLiteral("m.mat_pk"), QStringLiteral("m.mat_prcom"), seguinte) +
        QStringLiteral(
            "as custo from fluxo_novo f join materiais m on m.mat_pk=f.mat_pk where f.est_id=-1 and ") +
        DataDoDocumento(QStringLiteral("1")) + QStringLiteral("<") + seguinte +
        QStringLiteral(" group by m.mat_id,m.mat_pk,m.mat_prcom,f.p_id");
    // One line per material, party and holder, at the quantity-weighted cost.
    return QStringLiteral("select t.mat_id,t.p_id,t.prop,round(sum(t.quant),4)as saldo,sum(t.quant*t.custo)/"
                          "nullif(sum(t.quant),0)as custo from(") +
           deProcessos + QStringLiteral(" union all ") + doLugar +
           QStringLiteral(")t group by t.mat_id,t.p_id,t.prop having round(sum(t.quant),4)>0");
}

QString LinhasDiferentesDoRazaoSQL(int ano, int mes, const QString& quais) {
    return QStringLiteral("select c.inv_id,c.mat_id,c.inv_saldo,coalesce(r.saldo,0)from inventario c left "
                          "join(") +
           SaldosDoRazaoSQL(ano, mes) + QStringLiteral(")r on r.mat_id=c.mat_id where") +
           Mes(ano, mes).replace(QStringLiteral(" inv_"), QStringLiteral(" c.inv_")) +
           QStringLiteral(" and c.inv_propriedade=0 and ") + quais +
           QStringLiteral(" and abs(coalesce(c.inv_saldo,0)-coalesce(r.saldo,0))>=0.00005 order by c.mat_id");
}

QStringList ComandosInventarioDoMes(int ano, int mes) {
    const QString doMes = Mes(ano, mes);
    const QString daLinha = QString(doMes).replace(QStringLiteral(" inv_"), QStringLiteral(" c.inv_"));
    const QString insere = QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,"
                                          "inv_custo,p_id,inv_propriedade,inv_automatico)select "
                                          "gen_id(gen_inventario_inv_id,1),") +
                           QString::number(ano) + u',' + QString::number(mes) + u',';
    QStringList comandos{QStringLiteral("delete from inventario where") + doMes +
                         QStringLiteral(" and inv_automatico=") + TextoSQL(QStringLiteral("S"))};
    // The group that types its own stock keeps it as typed; the rest comes from the ledger alike.
    if (!InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa))
        comandos << insere + QStringLiteral("r.mat_id,r.saldo,r.custo,null,'0',") +
                        TextoSQL(QStringLiteral("S")) + QStringLiteral(" from(") +
                        SaldosDoRazaoSQL(ano, mes) +
                        QStringLiteral(")r where not exists(select 1 from inventario c where") + daLinha +
                        QStringLiteral(" and c.inv_propriedade=0 and c.mat_id=r.mat_id)");
    // A line the users typed or valued stands for its material, party and holder.
    comandos << insere + QStringLiteral("r.mat_id,r.saldo,r.custo,r.p_id,r.prop,") +
                    TextoSQL(QStringLiteral("S")) + QStringLiteral(" from(") +
                    SaldosDeTerceirosDoRazaoSQL(ano, mes) +
                    QStringLiteral(")r where not exists(select 1 from inventario c where") + daLinha +
                    QStringLiteral(" and c.inv_propriedade=r.prop and c.mat_id=r.mat_id and c.p_id is not "
                                   "distinct from r.p_id)");
    // A line only valued keeps its cost and takes its quantity from the ledger: nobody counted it. Not
    // while the upkeep still owes the marks that tell a count: a line written before them shows none.
    const auto quantidadeDoRazao = [&](const QString& razao, const QString& juncao, const QString& titular) {
        return QStringLiteral(
                   "merge into inventario c using(select i.inv_id,coalesce(r.saldo,0)as saldo from "
                   "inventario i left join(") +
               razao + QStringLiteral(")r on ") + juncao + QStringLiteral(" where") +
               QString(doMes).replace(QStringLiteral(" inv_"), QStringLiteral(" i.inv_")) +
               QStringLiteral(" and ") + titular +
               QStringLiteral(
                   " and i.inv_automatico is null and i.inv_contado is null and i.inv_saldo is "
                   "distinct from coalesce(r.saldo,0) and not exists(select 1 from estrutura_passo p "
                   "where p.ep_passo='PREENCHE INVENTARIO.INV_CONTADO'))v on c.inv_id=v.inv_id "
                   "when matched then update set inv_saldo=v.saldo");
    };
    if (!InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa))
        comandos << quantidadeDoRazao(SaldosDoRazaoSQL(ano, mes), QStringLiteral("r.mat_id=i.mat_id"),
                                      QStringLiteral("i.inv_propriedade='0'"));
    comandos << quantidadeDoRazao(SaldosDeTerceirosDoRazaoSQL(ano, mes),
                                  QStringLiteral("r.mat_id=i.mat_id and r.prop=i.inv_propriedade and r.p_id "
                                                 "is not distinct from i.p_id"),
                                  QStringLiteral("i.inv_propriedade in('1','2')"));
    return comandos;
}

QStringList ComandosInventarioDoFechamento(int ano, int mes) {
    const QString seguinte = DataSQL(QDate(ano, mes, 1).addMonths(1));
    return ComandosInventarioDoMes(ano, mes)
           << QStringLiteral("update config set MES_INVENTARIO=") + seguinte +
                  QStringLiteral(" where MES_INVENTARIO is null or MES_INVENTARIO<") + seguinte;
}

QStringList DiferencasDasContagens(int ano, int mes) {
    QStringList linhas;
    // The group that types its own stock closes with it, and nothing from the ledger to compare.
    if (InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) return linhas;
    TNQuery q(LinhasDiferentesDoRazaoSQL(ano, mes, LinhaContada));
    for (; !q.Eof(); q.Next())
        linhas << q.Fields(1).AsString().trimmed() + QStringLiteral(": contado ") +
                      FormataMoedaCurta(q.Fields(2).AsMoeda()) + QStringLiteral(", no estoque ") +
                      FormataMoedaCurta(q.Fields(3).AsMoeda());
    return linhas;
}

bool ClassificaLinhasAnteriores() {
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from inventario where inv_contado='A'")) == u"0")
        return true;
    std::vector<std::pair<int, int>> abertos;
    {
        // The months whose own typed lines from before the column are still to be read: the open ones, and
        // the closed ones the upkeep takes the inventory of (InventariosDosMesesFechados), where a count
        // must stand as typed.
        TNQuery q(QStringLiteral(
            "select distinct i.inv_ano,i.inv_mes from inventario i where i.inv_contado='A' and "
            "i.inv_automatico is null and i.inv_propriedade='0' and(not exists(select 1 from apuracao a "
            "where a.apu_ano*12+a.apu_mes>=i.inv_ano*12+i.inv_mes)or exists(select 1 from config c where "
            "c.mes_inventario is not null and i.inv_ano*12+i.inv_mes>=extract(year from "
            "c.mes_inventario)*12+extract(month from c.mes_inventario)))"));
        for (; !q.Eof(); q.Next())
            abertos.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
    }
    QStringList comandos;
    for (const auto& [ano, mes] : abertos) {
        QStringList ids;
        for (TNQuery q(LinhasDiferentesDoRazaoSQL(
                 ano, mes, QStringLiteral("c.inv_contado='A' and c.inv_automatico is null")));
             !q.Eof(); q.Next())
            ids << q.Fields(0).AsString();
        for (qsizetype i = 0; i < ids.size(); i += 500)
            comandos << QStringLiteral("update inventario set inv_contado='S' where inv_contado='A' and "
                                       "inv_id in(") +
                            ids.mid(i, 500).join(u',') + u')';
    }
    // A typed line of the other holders stood as typed before; nothing from the ledger ever replaced it.
    comandos << QStringLiteral("update inventario set inv_contado='S' where inv_contado='A' and "
                               "inv_automatico is null and inv_propriedade in('1','2')")
             << QStringLiteral("update inventario set inv_contado=null where inv_contado='A'");
    // All or nothing: the next upkeep sorts them again.
    QString erro;
    if (Bdfb->ExecSQLCalado(comandos, erro)) return true;
    Bdfb->FaltasEstrutura << QStringLiteral("as linhas de inventário digitadas antes desta versão não foram "
                                            "separadas em contagens e valorações, pois ") +
                                 MotivoRecusaEstrutura(erro, QStringLiteral("INVENTARIO"),
                                                       QStringLiteral("INV_CONTADO"));
    return false;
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
    int faltam = 0;
    for (const auto& [ano, mes] : meses) {
        const QString nome = ZerosEsquerda(mes, 2) + u'/' + QString::number(ano);
        // A month the database refused is told by the upkeep; the next one tries it again.
        QString erro;
        if (!Bdfb->ExecSQLCalado(ComandosInventarioDoFechamento(ano, mes), erro)) {
            Bdfb->FaltasEstrutura << QStringLiteral("o inventário de ") + nome +
                                         QStringLiteral(", mês fechado sem ele, não foi gravado, pois ") +
                                         MotivoRecusaEstrutura(erro, QStringLiteral("INVENTARIO"), {});
            ++faltam;
            continue;
        }
        AnexaLogSQL(QStringLiteral("Inventário de ") + nome +
                    QStringLiteral(", mês fechado sem ele, tirado do fluxo de estoque: ") +
                    Bdfb->SelectUmValor(QStringLiteral("select count(*) from inventario where") +
                                        Mes(ano, mes) + QStringLiteral(" and inv_automatico='S'")) +
                    QStringLiteral(" itens"));
    }
    return faltam;
} catch (const AbortaSilencioso&) {
    // the gateway told it; the next upkeep looks again
    return 1;
} catch (const ErroBanco&) {
    return 1;
}
