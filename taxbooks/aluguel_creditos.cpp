#include "taxbooks/aluguel_creditos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxrules/aluguel_mensal.h"
#include "taxrules/bloqueio_fiscal.h"

QDate LancaPrimeiroAluguel() {
    if (!PerguntaSN(QStringLiteral("Não há aluguel lançado. Deseja lançar o primeiro aluguel?"), FocoSim))
        return {};
    int locador = 0;
    if (LocalizaCliente(locador, QStringLiteral("o Locador:"), {}, false) != u'L' || locador == 0) return {};
    if (!PessoaDaCreditoContribuicoes(locador)) {
        MostraMensagem(MsgSemCreditoPessoaFisica(QStringLiteral("O aluguel pago")));
        return {};
    }
    QDateTime mes(PrimeiroDiaMes(HojeEmpresa()), QTime());
    if (!PedeMesAno(QStringLiteral("Mês do aluguel"), mes)) return {};
    const QDate ultimo = UltimoDiaMes(mes.date());
    // The credit on rent is the non-cumulative regime's (Lei 10.637/2002 and 10.833/2003, art. 3º, IV), as
    // the month's year has it, not today's.
    if (EmpresaCumulativaContribuicoes(ultimo)) {
        MostraMensagem(MsgSemCreditoCumulativa(QStringLiteral("o aluguel")));
        return {};
    }
    if (!PeriodoFiscalAberto(QDateTime(ultimo, QTime()))) return {};
    const bool predio = PerguntaSNTextos(QStringLiteral("O aluguel é de:"), QStringLiteral("Prédio"),
                                         QStringLiteral("Máquinas e equipamentos"), FocoSim);
    Moeda valor;
    if (!PedeCentavos(valor,
                      QStringLiteral("Informe o valor do aluguel para ") + TTab_CLIENTE::PNOME(locador),
                      QStringLiteral("Valor inválido."), u'D', 0.0))
        return {};
    if (valor <= Moeda()) return {};
    const AliquotasAluguel aliquotas = AliquotasCreditoAluguel(ultimo);
    const Moeda aliqPis = aliquotas.pis, aliqCofins = aliquotas.cofins;
    const QString v = NumeroSQL(valor.ParaDouble());
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    TransacaoBanco t;
    if (TdmoB::DataBloqueioFiscal() != bloqueio) t.Recusa(MsgPeriodoFiscalFechado(ultimo));
    t.Executa(
        QStringLiteral("INSERT INTO SPED_F100(SPE_ID,SPE_IND_OPER,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,"
                       "SPE_VL_OPER,SPE_CST_PIS,SPE_VL_BC_PIS,SPE_ALIQ_PIS,SPE_VL_PIS,SPE_CST_COFINS,"
                       "SPE_VL_BC_COFINS,SPE_ALIQ_COFINS,SPE_VL_COFINS,SPE_NAT_BC_CRED,SPE_IND_ORIG_CRED,"
                       "SPE_DESC_DOC_OPER)VALUES(") +
        SQLProximoId(QStringLiteral("SPED_F100"), QStringLiteral("SPE_ID")) + QStringLiteral(",\"0\",") +
        QString::number(locador) + QStringLiteral(",\"ALUGUEL\",") + DataSQL(ultimo) + u',' + v +
        QStringLiteral(",\"50\",") + v + u',' + NumeroSQL(aliqPis.ParaDouble()) + u',' +
        NumeroSQL(Arredonda(valor * aliqPis / Moeda(100)).ParaDouble()) + QStringLiteral(",\"50\",") + v +
        u',' + NumeroSQL(aliqCofins.ParaDouble()) + u',' +
        NumeroSQL(Arredonda(valor * aliqCofins / Moeda(100)).ParaDouble()) + u',' +
        TextoSQL(NaturezaAluguel(predio)) + QStringLiteral(",\"0\",") + TextoSQL(DescricaoAluguel(predio)) +
        u')');
    t.Confirma();
    return SomaMeses(-4, ultimo);
}

QDate GeraProximoMesAluguel() {
    TNQuery q(QStringLiteral("select max(spe_dt_oper) from sped_f100"));
    if (q.Eof() || q.Fields(0).IsNull()) return LancaPrimeiroAluguel();
    const QDate ultima = q.Fields(0).AsDate();
    TdmoB::SpedC_pedeAluguel(QDateTime(SomaMeses(1, ultima), QTime()));
    return SomaMeses(-4, ultima);
}

bool AlteraValorAluguel(int spe_id) {
    TNQuery q(QStringLiteral("select spe_cod_part,spe_vl_oper,spe_dt_oper from sped_f100 where spe_id=") +
              NumeroSQL(spe_id));
    if (q.Eof()) return false;
    // The credit on rent is the non-cumulative regime's (Lei 10.637/2002 and 10.833/2003, art. 3º, IV).
    if (EmpresaCumulativaContribuicoes(q.Fields(2).AsDate())) {
        MostraMensagem(MsgSemCreditoCumulativa(QStringLiteral("o aluguel")));
        return false;
    }
    if (!PeriodoFiscalAberto(QDateTime(q.Fields(2).AsDate(), QTime()))) return false;
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    // The row as the question shows it: a value changed on another workstation meanwhile is not overwritten.
    const RegistroLido lido(QStringLiteral("sped_f100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    Moeda valor;
    if (!PedeCentavos(valor,
                      QStringLiteral("Informe o valor do aluguel para ") +
                          TTab_CLIENTE::PNOME(q.Fields(0).AsInteger()),
                      QStringLiteral("Valor inválido."), u'D', q.Fields(1).AsFloat()))
        return false;
    if (valor <= Moeda()) return false;
    // The rates of the row's own date, whatever it was written with.
    const AliquotasAluguel aliquotas = AliquotasCreditoAluguel(q.Fields(2).AsDate());
    const Moeda aliqPis = aliquotas.pis, aliqCofins = aliquotas.cofins;
    const QString v = NumeroSQL(valor.ParaDouble());
    TransacaoBanco t;
    if (TdmoB::DataBloqueioFiscal() != bloqueio)
        t.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
    ReivindicaRegistroLido(
        t, lido,
        QStringLiteral("UPDATE SPED_F100 SET SPE_VL_OPER=") + v + QStringLiteral(",SPE_VL_BC_PIS=") + v +
            QStringLiteral(",SPE_ALIQ_PIS=") + NumeroSQL(aliqPis.ParaDouble()) +
            QStringLiteral(",SPE_VL_PIS=") + NumeroSQL(Arredonda(valor * aliqPis / Moeda(100)).ParaDouble()) +
            QStringLiteral(",SPE_VL_BC_COFINS=") + v + QStringLiteral(",SPE_ALIQ_COFINS=") +
            NumeroSQL(aliqCofins.ParaDouble()) + QStringLiteral(",SPE_VL_COFINS=") +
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
