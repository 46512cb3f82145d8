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
        // recalculated) leaves every later closed month closed; a month a closing holds is closed too, as
        // the database guard reads it.
        TNQuery q(QStringLiteral(
            "select first 1 m,a from(select apu_mes as m,apu_ano as a from apuracao union all select apf_mes,"
            "apf_ano from apuracao_fechamento) order by a desc,m desc"));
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

QString MsgPeriodoFiscalFechado(const QDate& data) {
    if (QString emFechamento = MsgMesEmFechamento(data); !emFechamento.isEmpty()) return emFechamento;
    return MensagemPeriodoFiscalFechado(MesAnoFiscal(data));
}

QString MsgMesEmFechamento(const QDate& data) {
    const QString periodo = QString::number(data.year() * 12 + data.month());
    TNQuery q(
        QStringLiteral("select first 1 apf_ano,apf_mes from apuracao_fechamento where apf_ano*12+apf_mes>=") +
        periodo + QStringLiteral(" and not exists(select 1 from apuracao where apu_ano*12+apu_mes>=") +
        periodo + QStringLiteral(") order by apf_ano,apf_mes"));
    if (q.Eof()) return {};
    return MensagemPeriodoEmFechamento(
        MesAnoFiscal(data), MesAnoFiscal(QDate(q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), 1)));
}

QString MsgPeriodoFiscalFechadoReabre(const QDate& data) {
    return QStringLiteral("O período fiscal de %1 está fechado. Só um administrador do sistema pode "
                          "reabri-lo, para esta operação apenas, digitando o seu login e a sua senha.")
        .arg(MesAnoFiscal(data));
}

bool PeriodoFiscalFechado(const QDateTime& data, int diasRecuo) {
    // Before the bound's next midnight is the same as on or before its day.
    return data.date() <= TdmoB::DataBloqueioFiscal().date().addDays(-diasRecuo);
}

bool PeriodoFiscalAberto(const QDateTime& data, int diasRecuo) {
    if (!PeriodoFiscalFechado(data, diasRecuo)) return true;
    MostraMensagem(MsgPeriodoFiscalFechado(data.date()));
    return false;
}

bool NotaNoPeriodoAberto(int not_id) {
    TNQuery q(QStringLiteral("select not_dh from notas where not_situacao='N' and not_id=") +
              QString::number(not_id));
    return q.Eof() || PeriodoFiscalAberto(q.Fields(0).AsDateTime());
}

QString PeriodoFiscalAbertoSQL(const QString& coluna) {
    // The first day after the latest apportioned month, or the one a closing holds; February 2000 with none.
    return coluna + QStringLiteral(">=(select dateadd(month,coalesce(max(p),24001)-24000,date '2000-01-01') "
                                   "from(select apu_ano*12+apu_mes as p from apuracao union all select "
                                   "apf_ano*12+apf_mes from apuracao_fechamento))");
}

QString MesAnoFiscal(const QDate& data) {
    return data.toString(QStringLiteral("MM/yyyy"));
}

QStringList ReaberturasPeriodoFiscal() {
    QStringList linhas;
    TNQuery q(QStringLiteral("select pfr_mes,pfr_ano,pfr_dh,pfr_usuario,pfr_maquina,pfr_motivo,"
                             "pfr_administrador from periodo_fiscal_reabertura order by pfr_id desc"));
    for (; !q.Eof(); q.Next()) {
        const QString administrador = q.Fields(6).AsString().trimmed();
        linhas << MesAnoFiscal(QDate(q.Fields(1).AsInteger(), q.Fields(0).AsInteger(), 1)) +
                      QStringLiteral(" reaberto em ") +
                      q.Fields(2).AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                      QStringLiteral(" por ") + q.Fields(3).AsString().trimmed() + QStringLiteral(" (") +
                      q.Fields(4).AsString().trimmed() + u')' +
                      (administrador.isEmpty() ? QString()
                                               : QStringLiteral(", autorizado por ") + administrador) +
                      QStringLiteral(": ") + q.Fields(5).AsString().trimmed();
    }
    return linhas;
}

namespace {

std::function<void(TransacaoBanco&, int, int)>& RefazMes() {
    static std::function<void(TransacaoBanco&, int, int)> refaz;
    return refaz;
}

} // namespace

void AutorizacaoPeriodoFiscal::InstalaRefazMes(
    std::function<void(TransacaoBanco& t, int ano, int mes)> refaz) {
    RefazMes() = std::move(refaz);
}

void AutorizacaoPeriodoFiscal::Conclui(TransacaoBanco& t) {
    if (liberado_) ConcluiAberta(t);
}

void AutorizacaoPeriodoFiscal::ConcluiAberta(TransacaoBanco& t) {
    if (!RefazMes()) return;
    const qint64 chave = PeriodoFiscalLiberado::Autorizacao(*Bdfb);
    const QDate mes = PeriodoFiscalLiberado::Mes(*Bdfb);
    // Only an operation that wrote the month's facts recorded its reopening, in its own transaction.
    if (chave == 0 || !mes.isValid() ||
        Bdfb->SelectUmValor(
                QStringLiteral("select count(*) from periodo_fiscal_reabertura where pfr_autorizacao=") +
                QString::number(chave))
                .toInt() == 0)
        return;
    RefazMes()(t, mes.year(), mes.month());
}

AutorizacaoPeriodoFiscal::AutorizacaoPeriodoFiscal() = default;
AutorizacaoPeriodoFiscal::~AutorizacaoPeriodoFiscal() = default;

bool AutorizacaoPeriodoFiscal::Pede(const QDateTime& data, const QString& motivo) {
    // One read: a month that closes after it is refused by the database at the write, never passed.
    if (data.date() > TdmoB::DataBloqueioFiscal().date()) return true;
    return Reabre(data.date().year(), data.date().month(), motivo);
}

bool AutorizacaoPeriodoFiscal::Reabre(int ano, int mes, const QString& motivo) {
    MostraMensagem(MsgPeriodoFiscalFechadoReabre(QDate(ano, mes, 1)));
    const auto administrador = AdministradorDigitado();
    if (!administrador) return false;
    liberado_ = std::make_unique<PeriodoFiscalLiberado>(
        *Bdfb, ano, mes,
        ReaberturaAutorizada{IdUsuario, UsuarioAtual.trimmed(), administrador->id, administrador->login,
                             NomeComputador(), motivo, AgoraEmpresa()});
    return true;
}
