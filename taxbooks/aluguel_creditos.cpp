#include "taxbooks/aluguel_creditos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/aluguel_mensal.h"
#include "taxrules/bloqueio_fiscal.h"

QDate GeraProximoMesAluguel() {
    TNQuery q(QStringLiteral("select max(spe_dt_oper) from sped_f100"));
    if (q.Eof() || q.Fields(0).IsNull()) return {};
    const QDate ultima = q.Fields(0).AsDate();
    TdmoB::SpedC_pedeAluguel(QDateTime(SomaMeses(1, ultima), QTime()));
    return SomaMeses(-4, ultima);
}

bool AlteraValorAluguel(int spe_id) {
    TNQuery q(QStringLiteral("select spe_cod_part,spe_vl_oper from sped_f100 where spe_id=") +
              NumeroSQL(spe_id));
    if (q.Eof()) return false;
    // The row as the question shows it: a value changed on another workstation meanwhile is not overwritten.
    const RegistroLido lido(QStringLiteral("sped_f100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    Moeda valor;
    if (!PedeValor(valor,
                   QStringLiteral("Informe o valor do aluguel para ") +
                       TTab_CLIENTE::PNOME(q.Fields(0).AsInteger()),
                   QStringLiteral("Valor inválido."), u'D', q.Fields(1).AsFloat()))
        return false;
    if (valor <= Moeda()) return false;
    const double v = valor.ParaDouble();
    TransacaoBanco t;
    ReivindicaRegistroLido(t, lido,
                           QStringLiteral("UPDATE SPED_F100 SET SPE_VL_OPER=") + NumeroSQL(v) +
                               QStringLiteral(",SPE_VL_BC_PIS=") + NumeroSQL(v) +
                               QStringLiteral(",SPE_ALIQ_PIS=1.65,SPE_VL_PIS=") +
                               NumeroSQL(Arredonda(v * 0.0165).ParaDouble()) +
                               QStringLiteral(",SPE_VL_BC_COFINS=") + NumeroSQL(v) +
                               QStringLiteral(",SPE_ALIQ_COFINS=7.6,SPE_VL_COFINS=") +
                               NumeroSQL(Arredonda(v * 0.076).ParaDouble()));
    t.Confirma();
    return true;
}

bool ApagaUltimoAluguel(int spe_id) {
    TNQuery q(QStringLiteral("select spe_dt_oper from sped_f100 where spe_id=") + NumeroSQL(spe_id));
    if (q.Eof()) return false;
    if (!PeriodoFiscalAberto(QDateTime(q.Fields(0).AsDate(), QTime()), 90)) return false;
    const RegistroLido lido(QStringLiteral("sped_f100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar \no registro selecionado?"), FocoSim))
        return false;
    TransacaoBanco t;
    ReivindicaRegistroLido(t, lido, QStringLiteral("delete from sped_f100"));
    t.Confirma();
    return true;
}
