#include "notes/impostos_notas_antigas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/pis_cofins_simulado.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/acoes_nota.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/isencao_cupons.h"
#include "taxrules/isencao_informatica.h"
#include "taxrules/piscofins_itens.h"

#include <QDateTime>
#include <QList>

namespace {

QString Id(int id) {
    return QString::number(id);
}

bool PeriodoDoDialogo(QDateTime& inicio, QDateTime& fim) {
    inicio = fim = DataHoraServidor;
    return PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim);
}

bool Entre(const QDate& d, const QDate& de, const QDate& ate) {
    return d >= de && d < ate;
}

} // namespace

namespace NotaS {

QString TotaisPisCofins(const QString& onde, bool simulado) {
    const QString sufixo = simulado ? QStringLiteral("_SIMULADO") : QString();
    return QStringLiteral(
               "update notas n set not_vpis%1=(select coalesce(sum(i.pis_valor%1),0) from itemns i "
               "where i.not_id=n.not_id),not_vcofins%1=(select coalesce(sum(i.cof_valor%1),0) from "
               "itemns i where i.not_id=n.not_id) where ")
               .arg(sufixo) +
           onde;
}

void ReprocessarPISeCOFINSsimulado1Click(const MostraProgresso& progresso) {
    if (!TestaDireito(0)) return;
    QDateTime inicio, fim;
    if (!PeriodoDoDialogo(inicio, fim)) return;
    QList<std::pair<int, QDate>> notas;
    {
        TNQuery q(QStringLiteral(
                      "select not_id,not_dh from notas where not_situacao='N' and not_dh_c is null and ") +
                  PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_id"));
        for (; !q.Eof(); q.Next())
            notas << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsDate()};
    }
    int contador = 0;
    for (const auto& [id, data] : notas) {
        ++contador;
        if (progresso) progresso(QStringLiteral("not_id ") + Id(id));
        if (Entre(data, QDate(2016, 1, 1), InicioPisCofinsSimulado) ||
            Entre(data, FimPisCofinsSimulado, QDate(2019, 1, 1))) {
            TransacaoBanco t;
            TdmoB::aplicar_isencao_PC_periodo_simulado(id);
            TdmoB::Define_Pis_Cof_NF_simulado(id);
            t.Executa(TotaisPisCofins(QStringLiteral("n.not_id=") + Id(id), true));
            t.Confirma();
        }
        if (contador % 20000 == 1) MostraMensagem(QStringLiteral("Aqui ") + QString::number(contador));
    }
    QList<std::pair<int, QDate>> cupons;
    {
        TNQuery q(QStringLiteral("select cf_id,cf_dh from ecf where cf_cancelado is null and cf_dh>") +
                  DataSQL(inicio.date()) + QStringLiteral(" and cf_dh<") + DataSQL(fim.date().addDays(1)) +
                  QStringLiteral(" order by cf_id"));
        for (; !q.Eof(); q.Next())
            cupons << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsDate()};
    }
    for (const auto& [id, data] : cupons) {
        if (data >= QDate(2016, 1, 1)) TdmoB::aplicar_isencao_PC_cupom_periodo_simulado(id);
        if (progresso) progresso(QStringLiteral("cf_id ") + Id(id));
    }
    MostraMensagem(QStringLiteral("Fim ") + QString::number(contador));
}

void ReprocessaPisCofinsPeriodo(const MostraProgresso& progresso) {
    QDateTime inicio, fim;
    if (!PeriodoDoDialogo(inicio, fim)) return;
    // A closed fiscal period keeps the taxes it was closed with; a month closed on another workstation
    // during the run keeps its notes too.
    if (!PeriodoFiscalAberto(inicio)) return;
    const QString aberto = DataHoraSQL(QDateTime(TdmoB::DataBloqueioFiscal().date().addDays(1), QTime(0, 0)));
    Bdfb->ExecSQL(
        QStringLiteral("update itemns i set pis_bc=round(i.itn_quant*i.itn_prven,2),cof_bc=round(i.itn_quant*"
                       "i.itn_prven,2) where i.pis_cst='06' and i.pis_bc=0 and exists(select 1 from notas n "
                       "where n.not_id=i.not_id and n.not_dh>=") +
        aberto + QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim) + u')');
    QList<std::tuple<int, int, QDate>> notas;
    {
        TNQuery q(QStringLiteral(
                      "select not_id,fis_cfop,not_dh from notas where not_situacao='N' and not_dh_c is null "
                      "and fis_cfop not in (5922,6922) and ") +
                  PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_id"));
        for (; !q.Eof(); q.Next())
            notas << std::tuple{q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsDate()};
    }
    for (const auto& [id, cfop, data] : notas) {
        // the note's exempt units, item taxes and totals together, the note held while it is open
        TransacaoBanco t;
        if (t.Trava(QStringLiteral("update notas set not_es=not_es where not_id=") + Id(id) +
                    QStringLiteral(" and not_dh>=") + aberto) == 0)
            continue;
        TdmoB::aplicar_isencao_PC_periodo(id, cfop);
        TdmoB::Define_Pis_Cof_NF(id);
        t.Executa(TotaisPisCofins(QStringLiteral("n.not_id=") + Id(id), false));
        if (progresso) progresso(QStringLiteral("not_id ") + Id(id));
        if (NaJanelaPisCofinsSimulado(data)) {
            TdmoB::Define_Pis_Cof_NF_simulado(id);
            t.Executa(TotaisPisCofins(QStringLiteral("n.not_id=") + Id(id), true));
        }
        t.Confirma();
    }
}

void MarcarnotacomretenodePiseCofins1Click(int not_id) {
    if (not_id <= 0) return;
    const QString lido = ColunaComoLida(not_id, QStringLiteral("not_retencao_pis_cof"));
    const bool com =
        Bdfb->SelectUmValor(QStringLiteral("select not_retencao_pis_cof from notas where not_id=") +
                            Id(not_id))
            .trimmed() == QLatin1String("S");
    const bool marca =
        PerguntaSNTextos((com ? QStringLiteral("Situação atual dessa nota: COM RETENÇÃO")
                              : QStringLiteral("Situação atual dessa nota: SEM RETENÇÃO")) +
                             QStringLiteral("\rDefina a situação dessa nota:"),
                         QStringLiteral("Com Retenção"), QStringLiteral("Sem Retenção"), FocoNao);
    GravaNota(not_id,
              QStringLiteral("not_retencao_pis_cof=") +
                  (marca ? QStringLiteral("'S'") : QStringLiteral("null")),
              lido);
}

} // namespace NotaS
