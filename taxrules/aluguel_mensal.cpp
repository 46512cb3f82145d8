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

#include <QDate>
#include <QList>
#include <QMap>
#include <QStringList>

#include <vector>

namespace {

struct LinhaAluguel {
    TCampo cod_part, cod_item, vl_oper, cst_pis, aliq_pis, cst_cofins, aliq_cofins, nat_bc_cred,
        ind_orig_cred, cod_cta, cod_ccus, desc_doc_oper;
};

// Copied columns keep a missing value missing.
QString Texto(const TCampo& c) {
    return c.IsNull() ? QStringLiteral("null") : TextoSQL(c.AsString());
}

QString Numero(const TCampo& c) {
    return c.IsNull() ? QStringLiteral("null") : NumeroSQL(c.AsFloat());
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

} // namespace

namespace TdmoB {

void SpedC_pedeAluguel(const QDateTime& d) {
    const QDate primeiro = PrimeiroDiaMes(d.date());
    const QDate ultimo = UltimoDiaMes(d.date());
    const QDate anterior = primeiro.addMonths(-1);

    std::vector<LinhaAluguel> linhas;
    {
        TNQuery q(
            QStringLiteral("select spe_cod_part,spe_cod_item,spe_vl_oper,spe_cst_pis,spe_aliq_pis,"
                           "spe_cst_cofins,spe_aliq_cofins,spe_nat_bc_cred,spe_ind_orig_cred,spe_cod_cta,"
                           "spe_cod_ccus,spe_desc_doc_oper from sped_f100 where spe_cod_item=\"ALUGUEL\" "
                           "and ") +
            PeriodoSQL(QStringLiteral("spe_dt_oper"), anterior, primeiro) +
            QStringLiteral(" order by spe_dt_oper,spe_id"));
        for (; !q.Eof(); q.Next())
            linhas.push_back({q.Fields(0), q.Fields(1), q.Fields(2), q.Fields(3), q.Fields(4), q.Fields(5),
                              q.Fields(6), q.Fields(7), q.Fields(8), q.Fields(9), q.Fields(10),
                              q.Fields(11)});
    }

    // The rent rows a run for this month already wrote, by landlord in key order: a run repeated for
    // the month replaces them one for one instead of adding more.
    const auto LeExistentes = [&] {
        QMap<QString, QList<int>> existentes;
        TNQuery q(QStringLiteral("select spe_id,spe_cod_part from sped_f100 where spe_cod_item=\"ALUGUEL\" "
                                 "and ") +
                  PeriodoSQL(QStringLiteral("spe_dt_oper"), ultimo, ultimo) +
                  QStringLiteral(" order by spe_id"));
        for (; !q.Eof(); q.Next())
            existentes[q.Fields(1).AsString().trimmed()] << q.Fields(0).AsInteger();
        return existentes;
    };
    const QMap<QString, QList<int>> existentes = LeExistentes();
    QMap<QString, int> vistas;

    // Per row: the existing row it replaces with these assignments, or (key 0) the insert of a new one.
    QList<std::pair<int, QString>> escritas;
    for (const LinhaAluguel& l : linhas) {
        const QString parte = l.cod_part.AsString().trimmed();
        const int ordem = vistas[parte]++;
        Moeda valor;
        if (!PedeValor(valor,
                       QStringLiteral("Informe o valor do aluguel para ") +
                           TTab_CLIENTE::PNOME(l.cod_part.AsInteger()),
                       QStringLiteral("Valor inválido."), u'D', l.vl_oper.AsFloat()))
            continue;
        if (valor <= Moeda()) continue;
        const Moeda pis = Arredonda(l.aliq_pis.AsMoeda() * valor / Moeda(100));
        const Moeda cofins = Arredonda(l.aliq_cofins.AsMoeda() * valor / Moeda(100));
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
            Numero(l.aliq_pis),
            Valor(pis),
            Texto(l.cst_cofins),
            Valor(valor),
            Numero(l.aliq_cofins),
            Valor(cofins),
            Texto(l.nat_bc_cred),
            Texto(l.ind_orig_cred),
            Texto(l.cod_cta),
            Texto(l.cod_ccus),
            Texto(l.desc_doc_oper),
        };
        const QList<int> daParte = existentes.value(parte);
        if (ordem < daParte.size()) {
            QStringList atribuicoes;
            for (qsizetype c = 0; c < colunas.size(); ++c)
                atribuicoes << colunas[c] + u'=' + valores[c];
            escritas.append({daParte[ordem], atribuicoes.join(u',')});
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
                PeriodoSQL(QStringLiteral("spe_dt_oper"), anterior, primeiro));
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
