// Ending the application from a start-up routine, before or inside the main loop.
#include "core/varglobal.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

TEST(FimDaAplicacao, PedidoAntesDoLacoPrincipalOEncerraAssimQueComeca) {
    FimAplicacaoPedido = false;
    PedeFimAplicacao();
    EXPECT_TRUE(FimAplicacaoPedido);

    bool esgotado = false;
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        esgotado = true;
        QCoreApplication::exit(1);
    });
    guarda.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(esgotado);
    FimAplicacaoPedido = false;
}

TEST(ParametrosDoPrograma, ParametroQueFaltaEVazio) {
    const QStringList anteriores = ParametrosPrograma;
    ParametrosPrograma = {"zorb", "Zorb", "LIMPA"};
    EXPECT_EQ(ParamStr(2), "LIMPA");
    EXPECT_EQ(ParamStr(3), "");
    EXPECT_EQ(ParamStr(-1), "");
    ParametrosPrograma = anteriores;
}
