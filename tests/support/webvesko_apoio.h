#pragma once
// The web order system played on port 8080 of a loopback address of its own (so tests of several
// binaries can run at once), with replies recorded by request. The program always calls that port: where
// no address can take it (another program listens on it on every address), the test fails saying so.
#include "tests/support/servidores_locais.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class WebVeskoLocal {
public:
    WebVeskoLocal();
    bool Ativo() const { return servidor_ && servidor_->Porta() != 0; }
    // Why it is not listening, naming the port.
    QString Falha() const { return falha_; }
    // The host the configuration names.
    QString Host() const { return host_; }
    // The reply to every request whose path and query contain `trecho` (the first match wins), of `tipo`.
    void Responde(const QString& trecho, const QByteArray& corpo,
                  const QByteArray& tipo = "text/xml; charset=UTF-8");
    std::vector<PedidoHttp> Pedidos() const { return servidor_->Pedidos(); }
    QStringList Caminhos() const;

private:
    QString host_;
    QString falha_;
    mutable std::mutex m_;
    struct Resposta {
        QString trecho;
        QByteArray corpo, tipo;
    };
    QList<Resposta> respostas_;
    std::unique_ptr<ServidorHttpLocal> servidor_;
};

// A loopback address where nothing listens on 8080: the web system is down.
QString HostSemServidor();

// A server of `tratador` on port 8080 of a loopback address of its own (a few tried); null where none could
// take it, with `falha` naming the port and the last address's cause.
std::unique_ptr<ServidorHttpLocal> ServidorNaPortaWebVesko(ServidorHttpLocal::Tratador tratador,
                                                           QString& falha);
