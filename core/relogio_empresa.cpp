#include "core/relogio_empresa.h"
#include "core/mes_fechado.h"

#include "core/bdfb.h"
#include "core/documentos.h"
#include "core/varglobal.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>

namespace {

// The server's clock is asked once a minute per connection, not at every date a row takes. Between two
// askings the instant runs on this machine's monotonic clock from the server's last answer, so a jump of
// this machine's wall clock (a workstation set by hand, a slow NTP step) moves no date before the next
// asking, which measures the server's zone against that clock again (and so also follows its correction).
struct MedidaServidor {
    const TBdfb* conexao = nullptr;
    QDateTime instante;
    QElapsedTimer desde;
};

QDateTime InstanteServidorMedido() {
    static QMutex trava;
    static MedidaServidor medida;
    {
        const QMutexLocker guarda(&trava);
        if (medida.conexao == Bdfb && medida.desde.isValid() && medida.desde.elapsed() <= 60000)
            return medida.instante.addMSecs(medida.desde.elapsed());
    }
    // Asked with the lock released: a lost connection ends the program from inside this call, and a
    // mutex left locked then would be destroyed locked.
    const TBdfb* conexao = Bdfb;
    const QDateTime servidor = Bdfb->InstanteServidor();
    if (!servidor.isValid()) return {};
    const QMutexLocker guarda(&trava);
    medida.conexao = conexao;
    medida.instante = servidor;
    medida.desde.start();
    return servidor;
}

QDateTime InstantePadrao() {
    if (Bdfb && !Bdfb->FechadaPeloPrograma()) return InstanteServidorMedido();
    return RelogioDaMaquinaUtc();
}

} // namespace

// A plain pointer, set before any other global's initial value may ask the date.
QDateTime (*RelogioDaMaquinaUtc)() = &QDateTime::currentDateTimeUtc;

std::function<QDateTime()> InstanteAtual = InstantePadrao;

QDateTime HoraNaUF(const QDateTime& instante, const QString& uf) {
    if (!instante.isValid()) return {};
    const QDateTime naUF = instante.toTimeZone(ZonaHorariaUF(uf));
    // Kept as a plain wall-clock reading, like the dates the database gives back.
    return QDateTime(naUF.date(), naUF.time());
}

QDateTime HoraDaEmpresa(const QDateTime& instante) {
    return HoraNaUF(instante, UFEmpresa);
}

QDateTime HoraDaEmpresaDoTexto(const QString& texto) {
    static const QRegularExpression formato(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d{1,9})?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = formato.match(texto.trimmed());
    if (!m.hasMatch()) return {};
    const auto n = [&m](int i) { return m.captured(i).toInt(); };
    const QDate data(n(1), n(2), n(3));
    const QTime hora(n(4), n(5), n(6));
    const int minutos = m.captured(7).isEmpty() ? (n(9) * 60 + n(10)) * (m.captured(8) == u'-' ? -1 : 1) : 0;
    if (!data.isValid() || !hora.isValid() || n(10) > 59 || qAbs(minutos) > 14 * 60) return {};
    // the instant in UTC: the reading less its offset
    return HoraDaEmpresa(QDateTime(data, hora, Qt::UTC).addSecs(-minutos * 60));
}

QDateTime AgoraEmpresa() {
    // Empty only before the program's globals are made (another global's initial value).
    return HoraDaEmpresa(InstanteAtual ? InstanteAtual() : InstantePadrao());
}

QDate HojeEmpresa() {
    return AgoraEmpresa().date();
}

QDate MesQueSeFecha() {
    const QDate hoje = HojeEmpresa();
    return QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
}

QDateTime InstanteDoMotor(const QDateTime& doMotor) {
    if (!doMotor.isValid() || !Bdfb) return {};
    return Bdfb->InstanteDoMotor(doMotor);
}
