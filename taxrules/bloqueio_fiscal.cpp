#include "taxrules/bloqueio_fiscal.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/servicossistema.h"

#include <QDate>
#include <QTime>

namespace TdmoB {

QDateTime DataBloqueioFiscal() {
    QDate inicio(2000, 1, 1);
    {
        TNQuery q(QStringLiteral("select first 1 apu_mes,apu_ano from apuracao order by apu_id desc"));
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

bool PeriodoFiscalAbertoOuAutorizado(const QDateTime& data) {
    if (!PeriodoFiscalFechado(data)) return true;
    MostraMensagem(MsgPeriodoFiscalFechado);
    return PedeAutorizacaoOperador();
}
