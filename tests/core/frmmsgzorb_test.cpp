#include "core/dialogos_qt_apoio.h"
#include "core/frmmsgzorb.h"
#include "platform/caminhos.h"
#include "tests/core/dialogos_qt_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(CaixaMensagem, QuebraSoComRetornoGanhaAvancoEOTextoEAparado) {
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"um\rdois", "um\r\ndois"}, {"um\r\ndois", "um\r\ndois"}, {"um\r\rdois", "um\r\n\r\ndois"},
        {"  um\r", "um"},           {"\t\r\nx y \r\n", "x y"},    {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(NormalizaQuebras(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.esperado))
            << caso.entrada;
}

TEST(CaixaMensagem, LarguraFicaEntre250ETresQuartosDaTela) {
    const struct {
        int maisLarga, larguraTela, larguraTexto;
    } casos[] = {
        {0, 1366, 250},     {100, 1366, 250},   {250, 1366, 250},  {600, 1366, 600},
        {1024, 1366, 1024}, {2000, 1366, 1024}, {2000, 1001, 750},
    };
    for (const auto& caso : casos) {
        const GeometriaMensagem g = CalculaGeometriaMensagem(caso.maisLarga, 2, 19, caso.larguraTela);
        EXPECT_EQ(g.larguraTexto, caso.larguraTexto) << caso.maisLarga << " em " << caso.larguraTela;
        EXPECT_EQ(g.largura, caso.larguraTexto + 80);
        EXPECT_EQ(g.alturaTexto, 2 * 19 + 10);
    }
}

TEST(CaixaMensagem, TextoVazioDaACaixaMinima) {
    TfrmMsgZORB f;
    f.Monta(QString(), 0);
    EXPECT_EQ(f.width(), 250 + 80);
    EXPECT_EQ(f.lab->height(), 10);
    EXPECT_GT(f.cmd->y(), f.lab->geometry().bottom());
    EXPECT_EQ(f.height(), f.cmd->geometry().bottom() + 1 + 50);
}

TEST(CaixaMensagem, LinhaLongaQuebraEmTresQuartosDaTela) {
    const int limite = AreaTela().width() * 3 / 4;
    TfrmMsgZORB f;
    f.Monta(QStringLiteral("Não foi possível gravar a nota. ").repeated(40), 0);

    // Lines break between words, so the widest falls short of the limit by less than a word.
    ASSERT_GT(f.linhas.size(), 1);
    const int maisLarga = LarguraMaisLonga(f.linhas, f.lab->font());
    EXPECT_LE(maisLarga, limite);
    EXPECT_GT(maisLarga, limite - QFontMetrics(f.lab->font()).horizontalAdvance(QStringLiteral("possível ")));
    EXPECT_EQ(f.width(), maisLarga + 80);
    const int alturaLinha = QFontMetrics(f.lab->font()).lineSpacing();
    EXPECT_EQ(f.lab->height(), f.linhas.size() * alturaLinha + 10);
    // The area shows the lines as measured, none cut off.
    EXPECT_EQ(f.lab->document()->blockCount(), f.linhas.size());
    EXPECT_GE(f.lab->width(), maisLarga);
}

TEST(CaixaMensagem, RetornoSozinhoMostraOMesmoQueRetornoComAvanco) {
    TfrmMsgZORB soRetorno, retornoEAvanco;
    soRetorno.Monta(QStringLiteral("Estoque insuficiente.\rSaldo: 3,50"), 0);
    retornoEAvanco.Monta(QStringLiteral("Estoque insuficiente.\r\nSaldo: 3,50"), 0);

    EXPECT_EQ(soRetorno.linhas, QStringList({"Estoque insuficiente.", "Saldo: 3,50"}));
    EXPECT_EQ(soRetorno.linhas, retornoEAvanco.linhas);
    EXPECT_EQ(soRetorno.size(), retornoEAvanco.size());
}

TEST(CaixaMensagem, TempoDeFechamentoPadraoE120Segundos) {
    const struct { int segundos, ms; } casos[] = {{0, 120000}, {-5, 120000}, {2, 2000}, {2000, 2000000}};
    for (const auto& caso : casos) {
        EXPECT_EQ(IntervaloFechamentoMs(caso.segundos), caso.ms) << caso.segundos;
        TfrmMsgZORB f;
        f.Monta(QStringLiteral("x"), caso.segundos);
        EXPECT_EQ(f.timFecha->interval(), caso.ms) << caso.segundos;
    }
}

// Closed by its own timer, counted, not timed.
TEST(CaixaMensagem, FechaSozinhaSemTecla) {
    TfrmMsgZORB f;
    f.Monta(QStringLiteral("Arquivo enviado."), 2);
    f.timFecha->setInterval(30);
    int disparos = 0;
    QObject::connect(f.timFecha, &QTimer::timeout, [&disparos] { ++disparos; });
    f.Mostra();
    EXPECT_EQ(disparos, 1);
    EXPECT_FALSE(f.isVisible());
}

TEST(CaixaMensagem, MensagemComTempoFechaSozinhaNaTela) {
    ComDialogosDaTela tela;
    int intervalo = 0, disparos = 0;
    AoAbrir<TfrmMsgZORB>([&](TfrmMsgZORB* aberto) {
        intervalo = aberto->timFecha->interval();
        QObject::connect(aberto->timFecha, &QTimer::timeout, [&disparos] { ++disparos; });
    });
    MostraMensagemTempo(QStringLiteral("Falha no envio do e-mail."), 1);
    EXPECT_EQ(intervalo, 1000);
    EXPECT_EQ(disparos, 1);
}

// Closed by the key, before its timer (120 s) ended it.
TEST(CaixaMensagem, EnterEscEF10Fecham) {
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F10}) {
        TfrmMsgZORB f;
        f.Monta(QStringLiteral("Pedido gravado."), 0);
        int disparos = 0;
        QObject::connect(f.timFecha, &QTimer::timeout, [&disparos] { ++disparos; });
        AoAbrir<TfrmMsgZORB>([tecla](TfrmMsgZORB* aberto) { QTest::keyClick(aberto->cmd, tecla); });
        f.Mostra();
        EXPECT_EQ(disparos, 0) << QKeySequence(tecla).toString().toStdString();
        EXPECT_FALSE(f.isVisible()) << QKeySequence(tecla).toString().toStdString();
    }
}

TEST(CaixaMensagem, F12ApagaMarcaDeInstanciaEEncerra) {
    const QString marca = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") +
                                                    QCoreApplication::applicationName() + ".instancia");
    QDir().mkpath(QFileInfo(marca).path());
    QFile arquivo(marca);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();

    int encerramentos = 0;
    bool marcaExistiaAoEncerrar = true;
    auto anterior = InstalaFimEmergencia([&] {
        ++encerramentos;
        marcaExistiaAoEncerrar = QFile::exists(marca);
    });
    TfrmMsgZORB f;
    f.Monta(QStringLiteral("Aguarde"), 0);
    AoAbrir<TfrmMsgZORB>([](TfrmMsgZORB* aberto) { QTest::keyClick(aberto->cmd, Qt::Key_F12); });
    f.Mostra();
    InstalaFimEmergencia(anterior);

    EXPECT_EQ(encerramentos, 1);
    EXPECT_FALSE(marcaExistiaAoEncerrar);
    EXPECT_FALSE(QFile::exists(marca));
}
