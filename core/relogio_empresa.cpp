#include "core/relogio_empresa.h"

#include "core/bdfb.h"
#include "core/documentos.h"
#include "core/varglobal.h"

namespace {

QDateTime InstantePadrao() {
    if (Bdfb && !Bdfb->FechadaPeloPrograma()) return Bdfb->InstanteServidor();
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
