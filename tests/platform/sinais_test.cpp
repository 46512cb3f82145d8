// A "kill" reaches the program's main loop as a call, so the program closes as on a normal exit.
#include "platform/sinais.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Sinais, TermEIntChegamAoLacoPrincipal) {
    int chamadas = 0;
    QEventLoop laco;
    ASSERT_TRUE(plataforma::EncerraComSinais([&] {
        ++chamadas;
        laco.quit();
    }));
    for (int sinal : {SIGTERM, SIGINT}) {
        const int antes = chamadas;
        QTimer::singleShot(0, [sinal] { std::raise(sinal); });
        QTimer::singleShot(5000, &laco, &QEventLoop::quit);
        laco.exec();
        EXPECT_EQ(chamadas, antes + 1) << "sinal " << sinal;
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
