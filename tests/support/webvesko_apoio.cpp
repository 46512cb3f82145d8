#include "tests/support/webvesko_apoio.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRandomGenerator>

namespace {

constexpr quint16 PortaWebVesko = 8080;

QString HostAleatorio() {
    auto* r = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3")
        .arg(r->bounded(40, 250))
        .arg(r->bounded(1, 250))
        .arg(r->bounded(2, 250));
}

} // namespace

WebVeskoLocal::WebVeskoLocal() {
    servidor_ = ServidorNaPortaWebVesko(
        [this](const PedidoHttp& p) {
            std::lock_guard t(m_);
            for (const Resposta& resposta : respostas_)
                if (QString::fromUtf8(p.caminho).contains(resposta.trecho)) {
                    RespostaTeste r;
                    r.tipo = resposta.tipo;
                    r.corpo = resposta.corpo;
                    return r;
                }
            RespostaTeste r;
            r.status = 404;
            r.corpo = "<html><body>nada</body></html>";
            r.tipo = "text/html";
            return r;
        },
        falha_);
    if (servidor_) host_ = servidor_->Host();
}

std::unique_ptr<ServidorHttpLocal> ServidorNaPortaWebVesko(ServidorHttpLocal::Tratador tratador,
                                                           QString& falha) {
    // Another test may hold an address: a few tries.
    QString host;
    std::unique_ptr<ServidorHttpLocal> servidor;
    for (int i = 0; i < 5; ++i) {
        host = HostAleatorio();
        servidor = std::make_unique<ServidorHttpLocal>(tratador, PortaWebVesko, QHostAddress(host));
        if (servidor->Porta() != 0) return servidor;
    }
    falha = QStringLiteral("a porta %1, a que o programa chama no sistema web, não abriu em nenhum endereço "
                           "de loopback (o último, %2: %3): outro programa ouve nela em todos os "
                           "endereços; pare-o para rodar este teste")
                .arg(PortaWebVesko)
                .arg(host, servidor->Erro());
    return nullptr;
}

void WebVeskoLocal::Responde(const QString& trecho, const QByteArray& corpo, const QByteArray& tipo) {
    std::lock_guard t(m_);
    respostas_ << Resposta{trecho, corpo, tipo};
}

QStringList WebVeskoLocal::Caminhos() const {
    QStringList c;
    for (const PedidoHttp& p : servidor_->Pedidos())
        c << QString::fromUtf8(p.caminho);
    return c;
}

QString HostSemServidor() {
    return HostAleatorio();
}
