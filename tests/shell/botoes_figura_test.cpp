// The session's button pictures: looked up when a screen first asks, each role with its own.
#include "shell/botoes_figura.h"
#include "shell/mdmo.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(FigurasDosBotoes, CadaPapelRecebeAFiguraDaSessaoNaPrimeiraTela) {
    Tdmo modulo;
    Tdmo* anterior = dmo;
    dmo = &modulo;
    QWidget tela;
    for (const int papel : {FiguraBusca, FiguraInsere, FiguraAltera, FiguraRemove, FiguraFecha,
                            FiguraConfirma, FiguraCancela, FiguraListagem}) {
        SCOPED_TRACE(papel);
        const QIcon figura = FiguraPapel(&tela, papel, QStyle::SP_MessageBoxQuestion);
        ASSERT_GT(modulo.imgL().size(), size_t(papel));
        EXPECT_FALSE(modulo.imgL()[papel].isNull());
        EXPECT_EQ(figura.cacheKey(), modulo.imgL()[papel].cacheKey());
    }
    dmo = anterior;
}
