// Qt's own dialogs as a person meets them: in Portuguese, and the save dialog keeping the typed name.
#include "core/dialogos.h"
#include "core/traducao_qt.h"
#include "tests/core/dialogos_qt_teste.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The buttons of a widget file dialog in save mode, by their texts.
QStringList BotoesDoDialogo(QFileDialog& f) {
    QStringList textos;
    for (QAbstractButton* b : f.findChild<QDialogButtonBox*>()->buttons())
        textos << b->text();
    return textos;
}

} // namespace

TEST(DialogosDoQt, BotoesEEscolhaDeArquivoEmPortugues) {
    const std::unique_ptr<QTranslator> traducao = TraducaoQt();
    ASSERT_NE(traducao, nullptr) << "the pt_BR catalogue of qt6-translations-l10n is missing";
    QCoreApplication::installTranslator(traducao.get());
    {
        QDialogButtonBox botoes(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        EXPECT_EQ(botoes.button(QDialogButtonBox::Save)->text(), "Salvar");
        EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
        QFileDialog f;
        f.setOption(QFileDialog::DontUseNativeDialog);
        f.setAcceptMode(QFileDialog::AcceptSave);
        EXPECT_TRUE(BotoesDoDialogo(f).contains("&Salvar")) << BotoesDoDialogo(f).join('|').toStdString();
    }
    QCoreApplication::removeTranslator(traducao.get());
    QDialogButtonBox ingles(QDialogButtonBox::Cancel);
    EXPECT_EQ(ingles.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

TEST(DialogosDoQt, SalvarGuardaONomeDigitado) {
    ComDialogosDaTela tela;
    QTemporaryDir pasta;
    struct Caso {
        const char* digitado; // empty: the proposed name kept
        const char* esperado;
    } casos[] = {
        {"", "Rel_Financeiro.xls"}, {"contas_de_maio", "contas_de_maio.xls"}, {"contas.htm", "contas.htm"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        QString proposto;
        AoAbrir([&proposto, c](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(f, nullptr);
            auto* nome = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            proposto = nome->text();
            if (*c.digitado) nome->setText(QString::fromLatin1(c.digitado));
            d->accept(); // the file dialog's own accept, as its button
        });
        QString arquivo = pasta.filePath(QStringLiteral("Rel_Financeiro.xls"));
        ASSERT_TRUE(SalvaArquivo(QStringLiteral("Planilha|*.xls"), QStringLiteral("xls"), arquivo));
        EXPECT_EQ(proposto, "Rel_Financeiro.xls");
        EXPECT_EQ(arquivo, pasta.filePath(QString::fromLatin1(c.esperado)));
    }

    AoAbrir([](QDialog* d) { d->reject(); });
    QString cancelado = pasta.filePath(QStringLiteral("Rel_Financeiro.xls"));
    EXPECT_FALSE(SalvaArquivo(QStringLiteral("Planilha|*.xls"), QStringLiteral("xls"), cancelado));
    EXPECT_EQ(cancelado, pasta.filePath(QStringLiteral("Rel_Financeiro.xls")));
}

// The import of an XML asks its file with a title that says so, the filter in the list of types, and
// Qt's own dialog in Portuguese (the desktop's one may speak another language).
TEST(DialogosDoQt, EscolherArquivoXmlComTituloEFiltroEmPortugues) {
    const struct {
        const char* pedido;
        const char* titulo;
        const char* filtro; // empty: no filter
    } casos[] = {
        {"Arquivo XML|*.xml", "Escolha o arquivo XML", "Arquivo XML (*.xml)"},
        {"Arquivo CSV (*.csv)", "Escolha o arquivo CSV", "Arquivo CSV (*.csv)"},
        {"Importar Lote XML", "Importar Lote XML", ""},
        {"", "Escolha o arquivo", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TituloEscolhaArquivo(QString::fromUtf8(c.pedido)), QString::fromUtf8(c.titulo)) << c.pedido;
        EXPECT_EQ(FiltroArquivoQt(QString::fromUtf8(c.pedido)), QString::fromUtf8(c.filtro)) << c.pedido;
    }

    const std::unique_ptr<QTranslator> traducao = TraducaoQt();
    ASSERT_NE(traducao, nullptr) << "the pt_BR catalogue of qt6-translations-l10n is missing";
    QCoreApplication::installTranslator(traducao.get());
    ComDialogosDaTela tela;
    QTemporaryDir pasta;
    QString titulo, tipos, botoes, rotulos, tipoPasta, tipoXml;
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("notas")));
    AoAbrir([&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        titulo = f->windowTitle();
        // the list's type column ("Folder" in Qt's own words)
        ASSERT_NE(f->iconProvider(), nullptr);
        tipoPasta = f->iconProvider()->type(QFileInfo(pasta.filePath(QStringLiteral("notas"))));
        tipoXml = f->iconProvider()->type(QFileInfo(pasta.filePath(QStringLiteral("nota.xml"))));
        tipos = f->nameFilters().join(u'|');
        botoes = BotoesDoDialogo(*f).join(u'|');
        for (const char* nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            rotulos += f->findChild<QLabel*>(QLatin1String(nome))->text() + u'|';
        if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
            f->grab().save(pasta + QStringLiteral("/escolhe_xml.png"));
        d->reject();
    });
    QString arquivo = pasta.path();
    EXPECT_FALSE(EscolheArquivo(QStringLiteral("Arquivo XML|*.xml"), arquivo));
    QCoreApplication::removeTranslator(traducao.get());
    EXPECT_EQ(titulo, "Escolha o arquivo XML");
    EXPECT_EQ(tipos, "Arquivo XML (*.xml)");
    EXPECT_TRUE(botoes.contains("&Abrir") && botoes.contains("Cancelar")) << botoes.toStdString();
    EXPECT_FALSE(rotulos.contains("File") || rotulos.contains("Look in")) << rotulos.toStdString();
    EXPECT_EQ(tipoPasta, "Pasta");
    EXPECT_EQ(tipoXml, "Arquivo XML");
}
