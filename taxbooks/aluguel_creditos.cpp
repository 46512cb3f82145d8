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
    TNQuery q(QStringLiteral("select spe_cod_part,spe_vl_oper,spe_dt_oper,coalesce(spe_aliq_pis,0),"
                             "coalesce(spe_aliq_cofins,0) from sped_f100 where spe_id=") +
              NumeroSQL(spe_id));
    if (q.Eof()) return false;
    if (!PeriodoFiscalAberto(QDateTime(q.Fields(2).AsDate(), QTime()))) return false;
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    // The row as the question shows it: a value changed on another workstation meanwhile is not overwritten.
    const RegistroLido lido(QStringLiteral("sped_f100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    Moeda valor;
    if (!PedeValor(valor,
                   QStringLiteral("Informe o valor do aluguel para ") +
                       TTab_CLIENTE::PNOME(q.Fields(0).AsInteger()),
                   QStringLiteral("Valor inválido."), u'D', q.Fields(1).AsFloat()))
        return false;
    if (valor <= Moeda()) return false;
    // The row's own rates: the credit it was written with keeps its kind.
    const Moeda aliqPis = q.Fields(3).AsMoeda(), aliqCofins = q.Fields(4).AsMoeda();
    const QString v = NumeroSQL(valor.ParaDouble());
    TransacaoBanco t;
    if (TdmoB::DataBloqueioFiscal() != bloqueio)
        t.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
    ReivindicaRegistroLido(t, lido,
                           QStringLiteral("UPDATE SPED_F100 SET SPE_VL_OPER=") + v +
                               QStringLiteral(",SPE_VL_BC_PIS=") + v + QStringLiteral(",SPE_VL_PIS=") +
                               NumeroSQL(Arredonda(valor * aliqPis / Moeda(100)).ParaDouble()) +
                               QStringLiteral(",SPE_VL_BC_COFINS=") + v + QStringLiteral(",SPE_VL_COFINS=") +
                               NumeroSQL(Arredonda(valor * aliqCofins / Moeda(100)).ParaDouble()));
    t.Confirma();
    return true;
}

bool ApagaUltimoAluguel(int spe_id) {
    TNQuery q(QStringLiteral("select spe_dt_oper from sped_f100 where spe_id=") + NumeroSQL(spe_id));
    if (q.Eof()) return false;
    if (!PeriodoFiscalAberto(QDateTime(q.Fields(0).AsDate(), QTime()))) return false;
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    const RegistroLido lido(QStringLiteral("sped_f100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar \no registro selecionado?"), FocoSim))
        return false;
    TransacaoBanco t;
    if (TdmoB::DataBloqueioFiscal() != bloqueio)
        t.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
    ReivindicaRegistroLido(t, lido, QStringLiteral("delete from sped_f100"));
    t.Confirma();
    return true;
}
