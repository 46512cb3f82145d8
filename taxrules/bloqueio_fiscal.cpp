#include "taxrules/bloqueio_fiscal.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/periodo_fiscal_banco.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/periodo_fiscal_sql.h"

#include <QDate>
#include <QTime>

namespace TdmoB {

QDateTime DataBloqueioFiscal() {
    QDate inicio(2000, 1, 1);
    {
        // The latest month by the calendar: an earlier month created later (a gap filled, a month
        // recalculated) leaves every later closed month closed.
        TNQuery q(QStringLiteral(
            "select first 1 apu_mes,apu_ano from apuracao order by apu_ano desc,apu_mes desc"));
        if (!q.Eof()) {
            const int mes = q.Fields(0).AsInteger();
            const int ano = q.Fields(1).AsInteger();
            inicio = QDate(ano, mes, 1);
            // A broken row must not leave every period open.
            if (!inicio.isValid() || q.Fields(0).IsNull() || q.Fields(1).IsNull()) {
                MostraMensagem(QStringLiteral("Apuração com mês ou ano inválido: ") + q.Fields(0).AsString() +
                               u'/' + q.Fields(1).AsString());
                throw AbortaSilencioso{};
            }
        }
    }
    return QDateTime(inicio.addMonths(1).addDays(-1), QTime(0, 0));
}

} // namespace TdmoB

bool PeriodoFiscalFechado(const QDateTime& data, int diasRecuo) {
    // Before the bound's next midnight is the same as on or before its day.
    return data.date() <= TdmoB::DataBloqueioFiscal().date().addDays(-diasRecuo);
}

bool PeriodoFiscalAberto(const QDateTime& data, int diasRecuo) {
    if (!PeriodoFiscalFechado(data, diasRecuo)) return true;
    MostraMensagem(MsgPeriodoFiscalFechado);
    return false;
}

bool NotaNoPeriodoAberto(int not_id) {
    TNQuery q(QStringLiteral("select not_dh from notas where not_situacao='N' and not_id=") +
              QString::number(not_id));
    return q.Eof() || PeriodoFiscalAberto(q.Fields(0).AsDateTime());
}

bool PeriodoFiscalAbertoOuAutorizado(const QDateTime& data) {
    if (!PeriodoFiscalFechado(data)) return true;
    MostraMensagem(MsgPeriodoFiscalFechado);
    return PedeAutorizacaoOperador();
}

QString PeriodoFiscalAbertoSQL(const QString& coluna) {
    // The first day after the latest apportioned month; February 2000 with none.
    return coluna + QStringLiteral(">=(select dateadd(month,coalesce(max(apu_ano*12+apu_mes),24001)-24000,"
                                   "date '2000-01-01') from apuracao)");
}

QString MesAnoFiscal(const QDate& data) {
    return data.toString(QStringLiteral("MM/yyyy"));
}

void RegistraReabertura(TransacaoBanco& t, int ano, int mes, const QString& motivo) {
    t.Executa(QStringLiteral("insert into periodo_fiscal_reabertura(pfr_id,pfr_ano,pfr_mes,pfr_dh,usu_id,"
                             "pfr_usuario,pfr_maquina,pfr_motivo)values(") +
              SQLProximoId(QStringLiteral("PERIODO_FISCAL_REABERTURA"), QStringLiteral("PFR_ID")) + u',' +
              QString::number(ano) + u',' + QString::number(mes) + u',' + DataHoraSQL(AgoraEmpresa()) + u',' +
              QString::number(IdUsuario) + u',' + TextoSQL(UsuarioAtual.left(60)) + u',' +
              TextoSQL(NomeComputador().left(15)) + u',' + TextoSQL(motivo.left(200)) + u')');
}

QStringList ReaberturasPeriodoFiscal() {
    QStringList linhas;
    TNQuery q(QStringLiteral("select pfr_mes,pfr_ano,pfr_dh,pfr_usuario,pfr_maquina,pfr_motivo from "
                             "periodo_fiscal_reabertura order by pfr_id desc"));
    for (; !q.Eof(); q.Next())
        linhas << MesAnoFiscal(QDate(q.Fields(1).AsInteger(), q.Fields(0).AsInteger(), 1)) +
                      QStringLiteral(" reaberto em ") +
                      q.Fields(2).AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                      QStringLiteral(" por ") + q.Fields(3).AsString().trimmed() + QStringLiteral(" (") +
                      q.Fields(4).AsString().trimmed() + QStringLiteral("): ") +
                      q.Fields(5).AsString().trimmed();
    return linhas;
}

AutorizacaoPeriodoFiscal::AutorizacaoPeriodoFiscal() = default;
AutorizacaoPeriodoFiscal::~AutorizacaoPeriodoFiscal() = default;

bool AutorizacaoPeriodoFiscal::Pede(const QDateTime& data, const QString& motivo) {
    if (!PeriodoFiscalAbertoOuAutorizado(data)) return false;
    if (!PeriodoFiscalFechado(data)) return true;
    return Reabre(data.date().year(), data.date().month(), motivo);
}

bool AutorizacaoPeriodoFiscal::Reabre(int ano, int mes, const QString& motivo) {
    if (!EmTransacao([&](TransacaoBanco& t) { RegistraReabertura(t, ano, mes, motivo); })) return false;
    liberado_ = std::make_unique<PeriodoFiscalLiberado>(*Bdfb, ano, mes);
    return true;
}
