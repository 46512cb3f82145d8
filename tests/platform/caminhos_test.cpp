#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "platform/configuracoes.h"
#include "platform/sistema.h"

#include <QFile>

#include <QSettings>

#include <gtest/gtest.h>

TEST(Caminhos, UnidadeCViraRaizDeDados) {
    const QString raiz = plataforma::RaizDados();
    struct Caso {
        const char* windows;
        QString esperado;
    } casos[] = {
        {"c:\\tempzorb\\logSQL.txt", raiz + "/tempzorb/logSQL.txt"},
        {"C:\\NFe_123\\ANO_2024\\MES_3\\", raiz + "/NFe_123/ANO_2024/MES_3/"},
        {"c:/zorb/x.dll", raiz + "/zorb/x.dll"},
        {"c:\\", raiz},
        {"relativo\\a.txt", "relativo/a.txt"},
        {"/abs/Caminho", "/abs/Caminho"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(plataforma::MapeiaCaminho(c.windows), c.esperado) << c.windows;
}

TEST(Caminhos, PastaTempECriada) {
    const QString pasta = plataforma::PastaTemp();
    EXPECT_TRUE(QFile::exists(pasta));
    EXPECT_TRUE(pasta.endsWith("/tempzorb"));
}

TEST(CodePage, Win1252IdaEVoltaByteAByte) {
    const QString texto = QString::fromUtf8("Ação – € «x»\r\n");
    const QByteArray bytes = plataforma::ParaWin1252(texto);
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o \x96 \x80 \xABx\xBB\r\n"));
    EXPECT_EQ(plataforma::DeWin1252(bytes), texto);
    EXPECT_EQ(plataforma::ParaWin1252(QString::fromUtf8("日本")), QByteArray("??"));
}

// A text of ASCII and Latin-1 letters alone takes a shorter path; its bytes are the converter's.
TEST(CodePage, Win1252SemConversorIgualAoConversor) {
    for (char16_t u = 0; u <= 0xFF; ++u) {
        if (u >= 0x80 && u < 0xA0) continue;
        const QString so(QChar{u});
        // The euro sign sends the whole text through the converter.
        const QByteArray convertido = plataforma::ParaWin1252(so + QChar(0x20AC));
        EXPECT_EQ(plataforma::ParaWin1252(so), convertido.left(1)) << int(u);
    }
}

// Lines appended one after another to one buffer: each line's bytes as alone, whether it needs the
// converter at its start, its middle or its end, the lines before it untouched.
TEST(CodePage, Win1252AnexadoIgualAoConvertido) {
    const QStringList linhas{QStringLiteral("|C170|1|P1|"),          QString::fromUtf8("|0200|Ação|"),
                             QString::fromUtf8("|C110|meio € fim|"), QString::fromUtf8("€ no início"),
                             QString::fromUtf8("no fim 日"),         QString(),
                             QString::fromUtf8("«x» 100,5")};
    QByteArray anexado, esperado;
    for (const QString& linha : linhas) {
        plataforma::AnexaWin1252(anexado, linha);
        esperado += plataforma::ParaWin1252(linha);
        EXPECT_EQ(anexado, esperado) << linha.toStdString();
    }
}

// The file as the settings writer always wrote it is read the same (the writing is core's GravaRegistro).
TEST(Configuracoes, LeNaChaveDoSistema) {
    EXPECT_EQ(plataforma::LeConfiguracao("\\Software\\ZORB", "NUNCA"), "");
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "ZORB", "ZORB");
        s.setValue("USU", "MARIA");
        s.setValue("Outra/USU", "JOSE, o \"Zé\"; caixa 2");
    }
    EXPECT_EQ(plataforma::LeConfiguracao("\\Software\\ZORB", "USU"), "MARIA");
    EXPECT_EQ(plataforma::LeConfiguracao("\\Software\\ZORB\\Outra", "USU"), "JOSE, o \"Zé\"; caixa 2");
    QFile::remove(plataforma::ArquivoConfiguracoes());
}

TEST(Sistema, NomeDoComputadorCurtoEmMaiusculas) {
    const QString nome = plataforma::NomeComputador();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_LE(nome.size(), 15);
    EXPECT_EQ(nome, nome.toUpper());
    EXPECT_FALSE(nome.contains('.'));
}

TEST(Sistema, ProcessoEmExecucaoIgnoraMaiusculas) {
    EXPECT_TRUE(plataforma::ProcessoEmExecucao("TESTES_PLATFORM"));
    EXPECT_FALSE(plataforma::ProcessoEmExecucao("nao_existe_zorb_xyz"));
}
