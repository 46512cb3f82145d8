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

// The receipt is the page's document's: one in a comment before it is none, a CDATA text and a prefix are
// read as the document says.
TEST(ComprovanteTef, ComprovanteLidoDoDocumentoDaPagina) {
    const struct {
        const char* nome;
        QString pagina;
        QStringList linhas;
    } casos[] = {
        {"comprovante num comentario antes do real",
         "<DADOS><!-- <comprovanteTef>FALSO</comprovanteTef> --><comprovanteTef>A§B</comprovanteTef></DADOS>",
         {"A", "B"}},
        {"comprovante em CDATA com sinais de tag",
         "<DADOS><comprovanteTef><![CDATA[\"VALOR <10,00>\"§FIM]]></comprovanteTef></DADOS>",
         {"VALOR <10,00>", "FIM"}},
        {"comprovante com prefixo",
         "<w:DADOS xmlns:w=\"urn:w\"><w:comprovanteTef>X§Y</w:comprovanteTef></w:DADOS>",
         {"X", "Y"}},
        {"so o comentario", "<DADOS><!-- <comprovanteTef>FALSO</comprovanteTef> --></DADOS>", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LinhasComprovanteTef(c.pagina), c.linhas) << c.nome;
}
