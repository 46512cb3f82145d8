// Fixed-pitch text lines written as a PDF: read back whole, pages breaking when full, and an older file
// replaced only by a complete new one.
#include "production/pdf_texto.h"
#include "tests/production/pdf_lido.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QSizeF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

FormatoPdfTexto Etiqueta() {
    FormatoPdfTexto f;
    f.pagina = QPageLayout(QPageSize(QSizeF(100, 70), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(3, 3, 3, 3));
    f.fonte = QStringLiteral("Monospace");
    f.pontos = 6.5;
    return f;
}

TEST(PdfTexto, SubstituiOAnteriorSoPorUmCompletoSemDeixarTemporarios) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath("etiqueta.pdf");
    {
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("anterior");
    }
    ASSERT_TRUE(GravaPdfTexto(arquivo, {"NS: 1", "EAN: 7891234567895"}, Etiqueta()));
    PdfLido pdf = LePdf(arquivo);
    EXPECT_TRUE(pdf.valido);
    EXPECT_EQ(pdf.paginas, 1);
    EXPECT_EQ(pdf.linhas, QStringList({"NS: 1", "EAN: 7891234567895"}));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"etiqueta.pdf"}));

    // More lines than a page holds go on to the next ones.
    QStringList muitas;
    for (int i = 0; i < 60; ++i)
        muitas << QStringLiteral("LINHA %1").arg(i);
    ASSERT_TRUE(GravaPdfTexto(arquivo, muitas, Etiqueta()));
    pdf = LePdf(arquivo);
    EXPECT_GE(pdf.paginas, 3);
    EXPECT_EQ(pdf.linhas, muitas);

    // A place that can't take the file: refused, and nothing is left behind.
    const QString ocupado = pasta.filePath("pasta.pdf");
    ASSERT_TRUE(QDir().mkpath(ocupado));
    EXPECT_FALSE(GravaPdfTexto(ocupado, {"X"}, Etiqueta()));
    EXPECT_TRUE(QFileInfo(ocupado).isDir());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"etiqueta.pdf"}));
    EXPECT_EQ(LePdf(arquivo).linhas, muitas);
}

} // namespace
