// A call to a server that doesn't answer: the wait box says for whom it waits, for how long already and
// when it gives up by itself, keeps the screen behind it from being clicked, and "Desistir" ends the call at
// once with that cause. A box already open (a long routine's) shows the wait and gets its text back.
#include "core/frmmsgaguarda.h"
#include "core/rotina_em_curso.h"
#include "core/web.h"
#include "tests/support/servidores_locais.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Vista {
    QString texto;
    bool modal = false;
    bool desistirVisivel = false;
    int vezes = 0; // times the box was seen up
};

// Watches for the wait box with its "Desistir" and clicks it the first time it is seen.
class Observador {
public:
    Observador() {
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            if (!frmMsgAguarda || !frmMsgAguarda->isVisible() || !frmMsgAguarda->cmdDesistir->isVisible())
                return;
            ++vista.vezes;
            if (vista.vezes > 1) return;
            vista.texto = frmMsgAguarda->labM->text();
            vista.modal = frmMsgAguarda->isModal() || frmMsgAguarda->windowModality() != Qt::NonModal;
            vista.desistirVisivel = frmMsgAguarda->cmdDesistir->isVisible();
            frmMsgAguarda->cmdDesistir->click();
        });
        relogio_.start(20);
    }
    Vista vista;

private:
    QTimer relogio_;
};

class EsperaDeServidor : public ::testing::Test {
protected:
    void SetUp() override {
        antes_ = EsperaAntesDaCaixaMs;
        EsperaAntesDaCaixaMs = 0;
    }
    void TearDown() override {
        EsperaAntesDaCaixaMs = antes_;
        FechaAguarde();
    }

private:
    int antes_ = 0;
};

} // namespace

TEST_F(EsperaDeServidor, ServidorMudoMostraQuemEQuantoTempoEDesistirEncerraAChamada) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.mudo = true;
        return r;
    });
    Observador olho;
    OpcoesHttp opcoes;
    // long enough that only "Desistir" can end the call within the test's life
    opcoes.prazoSilencio = 600;
    const RespostaHttp r = HttpGet(servidor.Endereco() + QStringLiteral("/zorb/pais.txt"), opcoes);
    EXPECT_FALSE(r.transportou);
    EXPECT_TRUE(r.erro.endsWith(QStringLiteral("a espera foi interrompida pelo usuário.")))
        << r.erro.toStdString();
    ASSERT_GE(olho.vista.vezes, 1) << "nenhuma caixa de espera apareceu";
    // for whom, since when, until when
    const QString quem = servidor.Host() + u':' + QString::number(servidor.Porta());
    EXPECT_TRUE(olho.vista.texto.contains(QStringLiteral("Aguardando a resposta de ") + quem))
        << olho.vista.texto.toStdString();
    EXPECT_TRUE(olho.vista.texto.contains(QStringLiteral(" há "))) << olho.vista.texto.toStdString();
    EXPECT_TRUE(olho.vista.texto.contains(QStringLiteral("após 600 s"))) << olho.vista.texto.toStdString();
    EXPECT_TRUE(olho.vista.modal);
    EXPECT_TRUE(olho.vista.desistirVisivel);
    // the box goes with the call
    EXPECT_TRUE(frmMsgAguarda.isNull());
}

TEST_F(EsperaDeServidor, CaixaJaAbertaMostraAEsperaEVoltaAoSeuTexto) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.mudo = true;
        return r;
    });
    const AguardeAberto aguarde(QStringLiteral("Aguarde a atualização de PAÍSES."));
    Observador olho;
    OpcoesHttp opcoes;
    opcoes.prazoSilencio = 600;
    const RespostaHttp r = HttpGet(servidor.Endereco() + QStringLiteral("/zorb/pais.txt"), opcoes);
    EXPECT_FALSE(r.transportou);
    ASSERT_GE(olho.vista.vezes, 1);
    EXPECT_TRUE(olho.vista.texto.contains(QStringLiteral("Aguardando a resposta de ")));
    ASSERT_FALSE(frmMsgAguarda.isNull());
    EXPECT_EQ(frmMsgAguarda->labM->text(), QStringLiteral("Aguarde a atualização de PAÍSES."));
    EXPECT_FALSE(frmMsgAguarda->cmdDesistir->isVisible());
}

TEST_F(EsperaDeServidor, RespostaRapidaNaoMostraCaixa) {
    EsperaAntesDaCaixaMs = 60000;
    ServidorHttpLocal servidor([](const PedidoHttp&) { return RespostaTeste{200, "text/plain", "ok"}; });
    Observador olho;
    const RespostaHttp r = HttpGet(servidor.Endereco());
    EXPECT_TRUE(r.Sucesso());
    EXPECT_EQ(olho.vista.vezes, 0);
    EXPECT_TRUE(frmMsgAguarda.isNull());
}

// A timer that fires while the call waits (the box lets the screen's events run) is told a routine is under
// way, so that it leaves its work for its next tick; the call over, it acts again.
TEST_F(EsperaDeServidor, TimerDuranteAChamadaSabeQueHaRotinaEmCurso) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.mudo = true;
        return r;
    });
    int disparos = 0, livres = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++disparos;
        if (!RotinaEmCurso()) ++livres;
        if (disparos == 3 && frmMsgAguarda) frmMsgAguarda->cmdDesistir->click();
    });
    timer.start(10);
    OpcoesHttp opcoes;
    opcoes.prazoSilencio = 600;
    const RespostaHttp r = HttpGet(servidor.Endereco() + QStringLiteral("/zorb/pais.txt"), opcoes);
    EXPECT_FALSE(r.transportou);
    EXPECT_GE(disparos, 3);
    EXPECT_EQ(livres, 0) << "o timer agiu no meio da chamada";
    EXPECT_FALSE(RotinaEmCurso());
}

// A routine that lets the screen's events run by itself (a bar or a title that moves) does it through
// ProcessaEventosDaRotina: a timer due then is told a routine is under way; outside, it acts.
TEST_F(EsperaDeServidor, TimerNaoAgeDuranteOsEventosDaRotina) {
    int disparos = 0, livres = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++disparos;
        if (!RotinaEmCurso()) ++livres;
    });
    timer.start(0);
    for (int vez = 0; vez < 5; ++vez)
        ProcessaEventosDaRotina();
    EXPECT_GE(disparos, 5);
    EXPECT_EQ(livres, 0) << "o timer agiu no meio da rotina";
    EXPECT_FALSE(RotinaEmCurso());
    QCoreApplication::processEvents();
    EXPECT_GT(livres, 0) << "fora da rotina o timer age";
    timer.stop();
}
