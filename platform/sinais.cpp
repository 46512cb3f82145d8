#include "platform/sinais.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plataforma {

namespace {

int canal[2] = {-1, -1};

void AoSinal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(canal[1], &c, 1);
}

} // namespace

bool EncerraComSinais(std::function<void()> aoFim) {
    if (canal[0] < 0 && ::pipe2(canal, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* aviso = new QSocketNotifier(canal[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, aviso, [aoFim = std::move(aoFim)] {
        char lidos[16];
        while (::read(canal[0], lidos, sizeof lidos) > 0) {
        }
        aoFim();
    });
    struct sigaction acao {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &acao, nullptr) == 0 && ::sigaction(SIGINT, &acao, nullptr) == 0;
}

} // namespace plataforma
