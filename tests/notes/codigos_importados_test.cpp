// The items of a received NF-e shown for their own codes while its XML is imported: the first page of
// ten, the rows past the last item empty, and the opening through the form opener.
#include "core/formularios.h"
#include "notes/frmnotas_defcodigos.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

#include <gtest/gtest.h>

namespace {

QStringList Numerados(const char* prefixo, int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QLatin1String(prefixo) + QString::number(i);
    return l;
}

TEST(CodigosImportados, PrimeiraPaginaDeDezLinhas) {
    struct Caso {
        int itens;
        int paginas;
        int preenchidas;
    };
    const Caso casos[] = {{3, 1, 3}, {10, 1, 10}, {23, 3, 10}, {0, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        TfrmNotas_DefCodigos f;
        f.strCodigosL = Numerados("FORN", c.itens);
        f.strDescricoesL = Numerados("DESC ", c.itens);
        f.strQuantidadesL = Numerados("", c.itens);
        f.strValoresL = Numerados("9,", c.itens);
        f.FormActivate();
        EXPECT_EQ(f.paginas, c.paginas);
        EXPECT_EQ(f.paginaAtual, 1);
        EXPECT_EQ(f.strCodigosL.size() % 10, 0);
        EXPECT_EQ(f.strValoresL.size(), f.strCodigosL.size());
        for (int i = 0; i < 10; ++i) {
            const bool cheia = i < c.preenchidas;
            const QString n = QString::number(i + 1);
            EXPECT_EQ(f.labI[i]->text(),
                      cheia ? QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')) : "");
            EXPECT_EQ(f.labC[i]->text(), cheia ? "FORN" + n : "");
            EXPECT_EQ(f.labD[i]->text(), cheia ? "DESC " + n : "");
            EXPECT_EQ(f.labQ[i]->text(), cheia ? n : "");
            EXPECT_EQ(f.labV[i]->text(), cheia ? "9," + n : "");
            EXPECT_TRUE(f.edtC[i]->text().isEmpty());
        }
    }
}

TEST(CodigosImportados, ItemSemCodigoDoFornecedorGuardaSeuNumero) {
    const auto linhas =
        LinhasPaginaCodigos({"A", "", "C"}, {"a", "b", "c"}, {"1", "2", "3"}, {"", "", ""}, 1, 3);
    ASSERT_EQ(linhas.size(), 10u);
    EXPECT_EQ(linhas[1].item, "002");
    EXPECT_EQ(linhas[1].descricao, "b");
    EXPECT_EQ(linhas[3].item, "");
}

TEST(CodigosImportados, SoParaEmitenteDeOutraRaiz) {
    EXPECT_FALSE(PedeCodigosDoEmitente("12.345.678/0002-10", "12345678000190"));
    EXPECT_TRUE(PedeCodigosDoEmitente("98765432000110", "12345678000190"));
}

TEST(CodigosImportados, AbertoPeloAbridorComOsItens) {
    RegistraFormulario(QStringLiteral("TfrmNotas_DefCodigos"),
                       [] { return std::make_unique<TfrmNotas_DefCodigos>(); });
    QStringList vistos;
    const auto antes = InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        if (auto* f = qobject_cast<TfrmNotas_DefCodigos*>(&d)) {
            f->FormActivate();
            vistos << f->labC[0]->text() << f->labD[1]->text() << f->labQ[1]->text() << f->labV[0]->text();
        }
        return 0;
    });
    MostraCodigosItensImportados({"X1", "X2"}, {"UM", "DOIS"}, {"1", "2"}, {"10,00", "20,00"});
    InstalaInterceptadorFormularios(antes);
    EXPECT_EQ(vistos, (QStringList{"X1", "DOIS", "2", "10,00"}));
}

} // namespace
