// The card receipt of the web sales system read from its printing page.
#include "notes/comprovante_tef.h"

#include <gtest/gtest.h>

TEST(ComprovanteTef, LinhasSemAspasNasPontasEPaginaSemComprovante) {
    const QString pagina = QStringLiteral("<html><comprovanteTef>\"REDE XYZ\"§  VIA CLIENTE §\"VALOR: "
                                          "10,00\"§TEXTO \"CITADO\" AQUI</comprovanteTef></html>");
    EXPECT_EQ(LinhasComprovanteTef(pagina),
              (QStringList{"REDE XYZ", "VIA CLIENTE", "VALOR: 10,00", "TEXTO \"CITADO\" AQUI"}));
    EXPECT_TRUE(LinhasComprovanteTef(QStringLiteral("<html>erro</html>")).isEmpty());
    int n = 0;
    const ComprovanteTef* c = ComprovantesTef(n);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(c[1].consulta, "tipo=C&numPedido=");
    EXPECT_STREQ(c[4].numero, "do Doc. Avulso:");
}
