#include "core/fuso_servidor.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"

#include <QSqlQuery>
#include <QTimeZone>

#include <cstdlib>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

ConferenciaFuso ConfereFusoGravado(const QString& gravado, const QDateTime& parede, const QDateTime& agoraUtc,
                                   const QDateTime& paredeEstacao) {
    const QTimeZone fuso(gravado.toUtf8());
    if (gravado.isEmpty() || !fuso.isValid()) {
        const QString semRegistro =
            QStringLiteral("O fuso horário do servidor do banco de dados não está registrado");
        // Read as one zone, the two wall clocks agree: this workstation dates as the server would.
        if (std::abs(QDateTime(parede.date(), parede.time(), Qt::UTC)
                         .secsTo(QDateTime(paredeEstacao.date(), paredeEstacao.time(), Qt::UTC))) <
            ToleranciaRelogio)
            return {semRegistro +
                        QStringLiteral(": as datas da empresa dependem do relógio desta estação, que pode "
                                       "estar errado.\r\r") +
                        ComoMendar(),
                    false};
        return {semRegistro + QStringLiteral(", e o relógio dele marca ") + Hora(parede) +
                    QStringLiteral(" enquanto o desta estação marca ") + Hora(paredeEstacao) +
                    QStringLiteral(": sem o registro, não há como saber qual dos dois dá a data da empresa. "
                                   "Para que nenhuma data da empresa saia errada, o programa não será "
                                   "executado.\r\r") +
                    ComoMendar() +
                    QStringLiteral(" Se o erro for desta estação, acerte a data, a hora e o fuso dela. "
                                   "Depois abra o programa de novo."),
                true};
    }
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

bool ServidorNestaMaquina(const QString& servidor) {
    const QString host = servidor.section(u'/', 0, 0).trimmed();
    if (host.isEmpty()) return false;
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &pedido, &enderecos) != 0) return false;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) interfaces = nullptr;
    bool daqui = false;
    for (const addrinfo* a = enderecos; a && !daqui; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            const in_addr ip = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            // 127.0.0.0/8: Debian names the machine itself 127.0.1.1.
            daqui = (ntohl(ip.s_addr) >> 24) == 127;
            for (const ifaddrs* i = interfaces; i && !daqui; i = i->ifa_next)
                daqui = i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
                        reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == ip.s_addr;
        } else if (a->ai_family == AF_INET6) {
            const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            daqui = IN6_IS_ADDR_LOOPBACK(&ip);
            for (const ifaddrs* i = interfaces; i && !daqui; i = i->ifa_next)
                daqui =
                    i->ifa_addr && i->ifa_addr->sa_family == AF_INET6 &&
                    IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr, &ip);
        }
    }
    if (interfaces) ::freeifaddrs(interfaces);
    ::freeaddrinfo(enderecos);
    return daqui;
}

QString FusoMedidoNestaMaquina(const QDateTime& parede, const QDateTime& agoraUtc, const QStringList& nomes) {
    const qint64 medido = FusoMedido(parede, agoraUtc);
    for (const QString& nome : nomes) {
        const QTimeZone fuso(nome.toUtf8());
        if (!nome.isEmpty() && fuso.isValid() && fuso.offsetFromUtc(agoraUtc) == medido) return nome;
    }
    return NomeDoDeslocamento(medido);
}

QString FusoDoProcessoServidor(qint64 pid) {
    if (pid <= 0) return {};
    QByteArray ambiente;
    if (!LeArquivoComum(QStringLiteral("/proc/%1/environ").arg(pid), ambiente)) return {};
    for (const QByteArray& variavel : ambiente.split('\0')) {
        if (!variavel.startsWith("TZ=")) continue;
        // ":America/Manaus" and a path into the zone files name the same zone.
        QString nome = QString::fromUtf8(variavel.mid(3));
        if (nome.startsWith(u':')) nome.remove(0, 1);
        const QString zonas = QStringLiteral("/usr/share/zoneinfo/");
        if (nome.startsWith(zonas)) nome.remove(0, zonas.size());
        return nome;
    }
    return {};
}
