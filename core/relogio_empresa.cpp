#include "core/relogio_empresa.h"

#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/documentos.h"
#include "core/varglobal.h"

#include <QElapsedTimer>
#include <QMutex>

namespace {

// The server's clock is asked once a minute per connection, not at every date a row takes: the distance
// of its clock from this machine's is kept and added to this machine's UTC clock.
QDateTime InstanteServidorMedido() {
    static QMutex trava;
    static const TBdfb* medido = nullptr;
    static QElapsedTimer desde;
    static qint64 distanciaMs = 0;
    const QMutexLocker guarda(&trava);
    if (medido != Bdfb || !desde.isValid() || desde.elapsed() > 60000) {
        const QDateTime servidor = Bdfb->InstanteServidor();
        if (!servidor.isValid()) return {};
        distanciaMs = QDateTime::currentDateTimeUtc().msecsTo(servidor);
        medido = Bdfb;
        desde.start();
    }
    return QDateTime::currentDateTimeUtc().addMSecs(distanciaMs);
}

QDateTime InstantePadrao() {
    if (Bdfb && !Bdfb->FechadaPeloPrograma()) return InstanteServidorMedido();
    return QDateTime::currentDateTimeUtc();
}

} // namespace

std::function<QDateTime()> InstanteAtual = InstantePadrao;

QDateTime HoraNaUF(const QDateTime& instante, const QString& uf) {
    if (!instante.isValid()) return {};
    const QDateTime naUF = instante.toOffsetFromUtc(FusoHorarioUF(uf) * 3600);
    // Kept as a plain wall-clock reading, like the dates the database gives back.
    return QDateTime(naUF.date(), naUF.time());
}

QDateTime HoraDaEmpresa(const QDateTime& instante) {
    return HoraNaUF(instante, UFEmpresa);
}

QDateTime AgoraEmpresa() {
    // Empty only before the program's globals are made (another global's initial value).
    return HoraDaEmpresa(InstanteAtual ? InstanteAtual() : InstantePadrao());
}

QDate HojeEmpresa() {
    return AgoraEmpresa().date();
}

QDateTime InstanteDoMotor(const QDateTime& doMotor) {
    if (!doMotor.isValid() || !Bdfb) return {};
    QString servidor, caminho;
    SeparaServidorCaminho(Bdfb->FDCon.databaseName(), servidor, caminho);
    // The embedded engine stamps on this process's clock, in this process's zone.
    if (servidor.isEmpty()) return QDateTime(doMotor.date(), doMotor.time(), Qt::LocalTime).toUTC();
    // A server's zone: its wall clock now against the instant it is, in whole quarters of an hour.
    const QDateTime relogio = Bdfb->sDateTime();
    const QDateTime instante = Bdfb->InstanteServidor();
    if (!relogio.isValid() || !instante.isValid()) return {};
    const qint64 fuso =
        qRound64(static_cast<double>(instante.secsTo(QDateTime(relogio.date(), relogio.time(), Qt::UTC))) /
                 900.0) *
        900;
    return QDateTime(doMotor.date(), doMotor.time(), Qt::UTC).addSecs(-fuso);
}
