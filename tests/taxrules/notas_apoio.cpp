#include "tests/taxrules/notas_apoio.h"

#include "core/textosql.h"
#include "tests/support/banco_teste.h"

#include <QVariant>

namespace {

QString Opcional(const std::optional<double>& valor) {
    return valor ? NumeroSQL(*valor) : QStringLiteral("null");
}

} // namespace

void BancoNotas::SetUp() {
    BancoCfop::SetUp();
    ExecutaTeste("delete from materiais where mat_id starting with 'TX'");
}

void BancoNotas::Material(const QString& id, const QString& ncm, const QString& descricao,
                          const QString& ppb) {
    ExecutaTeste(
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_ppb,mat_origem,"
                       "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                       "mat_mva_fora)values(gen_id(gen_materiais_mat_pk,1),%1,%2,%3,%4,'0','00','00','41',"
                       "1,1,1,0,0)")
            .arg(Aspas(id), Aspas(descricao.isEmpty() ? id : descricao), Aspas(ncm), Aspas(ppb)));
}

int BancoNotas::Item(int not_id, const ItemTeste& it) {
    const int id = ValorTeste("select coalesce(max(itn_id),0)+1 from itemns").toInt();
    const QString descricao =
        ValorTeste(QStringLiteral("select mat_descricao from materiais where mat_id=%1").arg(Aspas(it.mat)))
            .toString();
    const QStringList valores = {
        QString::number(id),
        QString::number(not_id),
        it.mat.isEmpty() ? "null" : Aspas(it.mat),
        Aspas(descricao),
        NumeroSQL(it.quant),
        NumeroSQL(it.prven),
        Aspas(it.cst),
        Aspas(it.pm),
        QString::number(it.cfop),
        NumeroSQL(it.icms),
        NumeroSQL(it.vipi),
        NumeroSQL(it.rbc),
        NumeroSQL(it.bcIcms),
        NumeroSQL(it.vicms),
        NumeroSQL(it.bcIpi),
        NumeroSQL(it.bcSt),
        NumeroSQL(it.vicmsSt),
        NumeroSQL(it.pis),
        NumeroSQL(it.cofins),
        NumeroSQL(it.despesa),
        Opcional(it.ipc),
        Opcional(it.ipcSimulado),
    };
    ExecutaTeste(
        "insert into itemns(itn_id,not_id,mat_id,mat_descricao,itn_quant,itn_prven,cst_id,itn_pm,"
        "itn_cfop,itn_icms,itn_vipi,mat_rbc_icms,itn_bc_icms,itn_vicms,itn_bc_ipi,itn_bc_st,itn_vicms_st,"
        "pis_valor,cof_valor,itn_despesa,itn_ipc_quant,itn_ipc_quant_simulado,itn_icms_st)values(" +
        valores.join(',') + ",0)");
    return id;
}

void BancoNotas::AlteraNota(int not_id, const QString& atribuicoes) {
    ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(atribuicoes).arg(not_id));
}
