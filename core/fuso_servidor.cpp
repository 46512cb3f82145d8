#include "core/fuso_servidor.h"

#include "core/bdfb.h"
#include "core/relogio_empresa.h"

#include <QSqlQuery>
#include <QTimeZone>

#include <cstdlib>

namespace {

// Within this, a server's wall clock and this machine's read the same instant: a clock that drifts a
// little is no other zone.
constexpr qint64 ToleranciaRelogio = 450;
// Within this of a whole quarter of an hour, two clocks keep step: they differ only by a zone.
constexpr qint64 ToleranciaPasso = 120;

QString NomeDoDeslocamento(qint64 segundos) {
    const qint64 minutos = std::abs(segundos) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QLatin1Char(segundos < 0 ? '-' : '+'))
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString ComoMendar() {
    return QStringLiteral("No computador do servidor, na pasta do sistema, rode como root ") +
           ComandoRegistraFuso + QStringLiteral(": ele registra o fuso em que o servidor roda.");
}

QString Hora(const QDateTime& momento) {
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

qint64 FusoMedido(const QDateTime& parede, const QDateTime& utc) {
    const qint64 distancia = utc.secsTo(QDateTime(parede.date(), parede.time(), Qt::UTC));
    return qRound64(static_cast<double>(distancia) / 900.0) * 900;
}

QString FusoDestaMaquina() {
    const QByteArray nome = QTimeZone::systemTimeZoneId();
    if (!nome.isEmpty() && QTimeZone(nome).isValid()) return QString::fromUtf8(nome);
    return NomeDoDeslocamento(QTimeZone::systemTimeZone().offsetFromUtc(RelogioDaMaquinaUtc()));
}

QString FusoGravadoDoServidor(TBdfb& bd) {
    // Read apart from the gateway's reads: a database without the column (an old one before its upkeep)
    // has no zone recorded, and that is no error to show.
    QSqlQuery consulta(bd.FDCon);
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("select first 1 K_FUSO_SERVIDOR from KERNEL")) || !consulta.next())
        return {};
    return consulta.value(0).toString().trimmed();
}

ConferenciaFuso ConfereFusoGravado(const QString& gravado, const QDateTime& parede,
                                   const QDateTime& agoraUtc) {
    const QTimeZone fuso(gravado.toUtf8());
    if (gravado.isEmpty() || !fuso.isValid())
        return {
            QStringLiteral("O fuso horário do servidor do banco de dados não está registrado: as datas da "
                           "empresa dependem do relógio desta estação, que pode estar errado.\r\r") +
                ComoMendar(),
            false};
    const QDateTime naParede(parede.date(), parede.time(), fuso);
    if (std::abs(naParede.secsTo(agoraUtc)) < ToleranciaRelogio) return {};
    const QString leituras = QStringLiteral("O relógio do servidor do banco de dados marca ") + Hora(parede) +
                             QStringLiteral("; no fuso registrado para ele (") + gravado +
                             QStringLiteral("), o relógio desta estação marca ") +
                             Hora(agoraUtc.toTimeZone(fuso)) + QStringLiteral(".");
    const qint64 distancia = agoraUtc.secsTo(QDateTime(parede.date(), parede.time(), Qt::UTC));
    if (std::abs(distancia - FusoMedido(parede, agoraUtc)) > ToleranciaPasso)
        return {leituras + QStringLiteral(" A diferença não é de fuso: é o relógio desta estação que está "
                                          "errado. As datas da empresa seguem o relógio do servidor.\r\r"
                                          "Acerte a data e a hora desta estação."),
                false};
    return {
        leituras +
            QStringLiteral(" Os dois relógios andam juntos, a não ser pelo fuso: o fuso registrado não é "
                           "aquele em que o servidor roda (banco criado em outro fuso, servidor reiniciado "
                           "em outro fuso), ou a data ou o fuso desta estação estão errados. Para que "
                           "nenhuma data da empresa saia errada, o programa não será executado.\r\r") +
            ComoMendar() +
            QStringLiteral(" Se o erro for desta estação, acerte a data, a hora e o fuso dela. Depois "
                           "abra o programa de novo."),
        true};
}
