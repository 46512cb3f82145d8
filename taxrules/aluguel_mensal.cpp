#include "taxrules/aluguel_mensal.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/credito_pessoa.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

struct LinhaAluguel {
    TCampo cod_part, cod_item, vl_oper, cst_pis, cst_cofins, nat_bc_cred, ind_orig_cred, cod_cta, cod_ccus,
        desc_doc_oper;
};

// Copied columns keep a missing value missing.
QString Texto(const TCampo& c) {
    return c.IsNull() ? QStringLiteral("null") : TextoSQL(c.AsString());
}

// A row whose description names its kind takes that kind's nature (a building's rent once went as 04,
// electric energy, and machines' as 05); any other keeps the one it carries.
QString Natureza(const LinhaAluguel& l) {
    for (const bool predio : {true, false})
        if (l.desc_doc_oper.AsString().trimmed() == DescricaoAluguel(predio))
            return TextoSQL(NaturezaAluguel(predio));
    return Texto(l.nat_bc_cred);
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

} // namespace

AliquotasAluguel AliquotasCreditoAluguel(QDate dia) {
    return {AliquotaPisRegime(false, dia), AliquotaCofinsRegime(false, dia)};
}

QString DescricaoAluguel(bool predio) {
    return predio ? QStringLiteral("ALUGUEL DE PRÉDIO") : QStringLiteral("ALUGUEL DE MÁQUINAS");
}

QString NaturezaAluguel(bool predio) {
    return predio ? QStringLiteral("05") : QStringLiteral("06");
}

namespace TdmoB {

void SpedC_pedeAluguel(const QDateTime& d) {
    // The credit on rent is the non-cumulative regime's (Lei 10.637/2002 and 10.833/2003, art. 3º, IV): the
    // cumulative company's month gets no rows of it.
    if (EmpresaCumulativaContribuicoes(d.date())) {
        MostraMensagem(MsgSemCreditoCumulativa(QStringLiteral("o aluguel")) +
                       QStringLiteral(" Nenhum aluguel foi copiado para o mês."));
        return;
    }
    const QDate primeiro = PrimeiroDiaMes(d.date());
    const QDate ultimo = UltimoDiaMes(d.date());
    // The previous month's rows are copied; one typed on this month's first day is this month's already.
    const QDate anterior = primeiro.addMonths(-1), fimAnterior = primeiro.addDays(-1);

    std::vector<LinhaAluguel> linhas;
    {
        TNQuery q(
            QStringLiteral("select spe_cod_part,spe_cod_item,spe_vl_oper,spe_cst_pis,"
                           "spe_cst_cofins,spe_nat_bc_cred,spe_ind_orig_cred,spe_cod_cta,"
                           "spe_cod_ccus,spe_desc_doc_oper from sped_f100 where spe_cod_item=\"ALUGUEL\" "
                           "and ") +
            PeriodoSQL(QStringLiteral("spe_dt_oper"), anterior, fimAnterior) +
            QStringLiteral(" order by spe_dt_oper,spe_id"));
        for (; !q.Eof(); q.Next())
            linhas.push_back({q.Fields(0), q.Fields(1), q.Fields(2), q.Fields(3), q.Fields(4), q.Fields(5),
                              q.Fields(6), q.Fields(7), q.Fields(8), q.Fields(9)});
    }

    // The month's rent rows already there, by landlord in key order, each with whether it is dated on
    // the month's last day: a run repeated for the month replaces those one for one instead of adding
    // more, and a rent typed on another day of the month is that landlord's rent already, not copied again.
    const auto LeExistentes = [&] {
        QMap<QString, QList<std::pair<int, bool>>> existentes;
        TNQuery q(QStringLiteral("select spe_id,spe_cod_part,spe_dt_oper from sped_f100 where "
                                 "spe_cod_item=\"ALUGUEL\" and ") +
                  PeriodoSQL(QStringLiteral("spe_dt_oper"), primeiro, ultimo) +
                  QStringLiteral(" order by spe_id"));
        for (; !q.Eof(); q.Next())
            existentes[q.Fields(1).AsString().trimmed()].append(
                {q.Fields(0).AsInteger(), q.Fields(2).AsDate() == ultimo});
        return existentes;
    };
    const QMap<QString, QList<std::pair<int, bool>>> existentes = LeExistentes();
    // The credit of the month's own date, whatever rates the copied row had.
    const AliquotasAluguel aliquotas = AliquotasCreditoAluguel(ultimo);
    QMap<QString, int> vistas;
    QSet<QString> semCredito;

    // Per row: the existing row it replaces with these assignments, or (key 0) the insert of a new one.
    QList<std::pair<int, QString>> escritas;
    for (const LinhaAluguel& l : linhas) {
        const QString parte = l.cod_part.AsString().trimmed();
        // A natural person's rent gives no credit: its row, written before that was refused, is not
        // carried into another month.
        if (!l.cod_part.IsNull() && !PessoaDaCreditoContribuicoes(l.cod_part.AsInteger())) {
            if (!semCredito.contains(parte)) {
                semCredito << parte;
                MostraMensagem(MsgSemCreditoPessoaFisica(QStringLiteral("O aluguel pago")) +
                               QStringLiteral(" O aluguel de ") +
                               TTab_CLIENTE::PNOME(l.cod_part.AsInteger()) +
                               QStringLiteral(" não é copiado para este mês."));
            }
            continue;
        }
        const int ordem = vistas[parte]++;
        const QList<std::pair<int, bool>> daParte = existentes.value(parte);
        if (ordem < daParte.size() && !daParte[ordem].second) continue;
        Moeda valor;
        if (!PedeCentavos(valor,
                          QStringLiteral("Informe o valor do aluguel para ") +
                              TTab_CLIENTE::PNOME(l.cod_part.AsInteger()),
                          QStringLiteral("Valor inválido."), u'D', l.vl_oper.AsFloat()))
            continue;
        if (valor <= Moeda()) continue;
        const Moeda pis = Arredonda(aliquotas.pis * valor / Moeda(100));
        const Moeda cofins = Arredonda(aliquotas.cofins * valor / Moeda(100));
        const QStringList colunas = {
            QStringLiteral("SPE_IND_OPER"),      QStringLiteral("SPE_COD_PART"),
            QStringLiteral("SPE_COD_ITEM"),      QStringLiteral("SPE_DT_OPER"),
            QStringLiteral("SPE_VL_OPER"),       QStringLiteral("SPE_CST_PIS"),
            QStringLiteral("SPE_VL_BC_PIS"),     QStringLiteral("SPE_ALIQ_PIS"),
            QStringLiteral("SPE_VL_PIS"),        QStringLiteral("SPE_CST_COFINS"),
            QStringLiteral("SPE_VL_BC_COFINS"),  QStringLiteral("SPE_ALIQ_COFINS"),
            QStringLiteral("SPE_VL_COFINS"),     QStringLiteral("SPE_NAT_BC_CRED"),
            QStringLiteral("SPE_IND_ORIG_CRED"), QStringLiteral("SPE_COD_CTA"),
            QStringLiteral("SPE_COD_CCUS"),      QStringLiteral("SPE_DESC_DOC_OPER"),
        };
        const QStringList valores = {
            TextoSQL(QStringLiteral("0")),
            l.cod_part.IsNull() ? QStringLiteral("null") : QString::number(l.cod_part.AsInteger()),
            Texto(l.cod_item),
            DataSQL(ultimo),
            Valor(valor),
            Texto(l.cst_pis),
            Valor(valor),
            Valor(aliquotas.pis),
            Valor(pis),
            Texto(l.cst_cofins),
            Valor(valor),
            Valor(aliquotas.cofins),
            Valor(cofins),
            Natureza(l),
            Texto(l.ind_orig_cred),
            Texto(l.cod_cta),
            Texto(l.cod_ccus),
            Texto(l.desc_doc_oper),
        };
        if (ordem < daParte.size()) {
            QStringList atribuicoes;
            for (qsizetype c = 0; c < colunas.size(); ++c)
                atribuicoes << colunas[c] + u'=' + valores[c];
            escritas.append({daParte[ordem].first, atribuicoes.join(u',')});
        } else {
            escritas.append({0, QStringLiteral("INSERT INTO SPED_F100(SPE_ID,") + colunas.join(u',') +
                                    QStringLiteral(")VALUES(") +
                                    SQLProximoId(QStringLiteral("SPED_F100"), QStringLiteral("SPE_ID")) +
                                    u',' + valores.join(u',') + u')'});
        }
    }
    if (escritas.isEmpty()) return;
    // The month's rows are written together or not at all, and one run at a time: the rows copied are
    // locked first, and the month's rows must still be the ones the values were asked for.
    EmTransacao([&](TransacaoBanco& t) {
        t.Trava(QStringLiteral("update sped_f100 set spe_cod_item=spe_cod_item where spe_cod_item="
                               "\"ALUGUEL\" and ") +
                PeriodoSQL(QStringLiteral("spe_dt_oper"), anterior, fimAnterior));
        const QString recusa =
            QStringLiteral("Os aluguéis deste mês foram informados em outra estação ao mesmo "
                           "tempo. Nada foi gravado.");
        if (LeExistentes() != existentes) t.Recusa(recusa);
        for (const auto& [spe_id, texto] : std::as_const(escritas))
            t.Reivindica(spe_id == 0 ? texto
                                     : QStringLiteral("update sped_f100 set ") + texto +
                                           QStringLiteral(" where spe_id=") + QString::number(spe_id),
                         recusa);
    });
}

} // namespace TdmoB
