#include "core/bdfb.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"

void TdmoB::Salva_Inventario_Mensal() {
    const QDate inicioMes = PrimeiroDiaMes(Bdfb->sDate());
    const QString salvo = Bdfb->SelectUmValor(QStringLiteral("select mes_inventario from config"));
    const QDate mesSalvo = QDate::fromString(salvo.left(10), QStringLiteral("dd/MM/yyyy"));
    if (mesSalvo.isValid() && PrimeiroDiaMes(mesSalvo) >= inicioMes) return;

    const QDate anterior = inicioMes.addMonths(-1);
    const QString mes =
        QStringLiteral("inv_ano=%1 and inv_mes=%2").arg(anterior.year()).arg(anterior.month());
    QStringList comandos{
        // A snapshot interrupted before its month moved is written again, not doubled.
        QStringLiteral("delete from inventario where ") + mes + QStringLiteral(" and inv_propriedade=\"0\""),
        QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo)"
                       "select gen_id(GEN_INVENTARIO_INV_ID,1),%1,%2,\"0\",mat_id,saldo from("
                       "select m.mat_id,sum(s.ms_saldo)saldo from materiais_saldo s join materiais m on "
                       "m.mat_pk=s.mat_pk where s.est_id<>999 group by m.mat_id having sum(s.ms_saldo)<>0)")
            .arg(anterior.year())
            .arg(anterior.month()),
        QStringLiteral("update config set mes_inventario=") + DataSQL(inicioMes),
    };
    Bdfb->ExecSQLList(comandos);
}
