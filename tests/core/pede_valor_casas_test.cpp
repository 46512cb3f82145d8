// A value prompt keeps no more decimals than its field: whatever answers it (the screen's entry refuses them
// as typed), an answer with more is refused in words, never kept or rounded unseen.
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/valor_digitado.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

TEST(PedeValor, RespostaComCasasDemaisRecusadaEmPalavras) {
    const struct {
        int casas;
        double resposta;
        const char* guardado; // empty: refused with `mensagem`
        const char* mensagem;
    } casos[] = {
        {2, 10.12, "10.1200", ""},
        {2, 10.125, "", "O valor aceita no máximo 2 casas decimais."},
        {2, 300.001, "", "O valor aceita no máximo 2 casas decimais."},
        {0, 3, "3.0000", ""},
        {0, 3.5, "", "O valor deve ser um número inteiro, sem casas decimais."},
        {4, 0.1234, "0.1234", ""},
        {6, 0.1234, "0.1234", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 casas, %2").arg(c.casas).arg(c.resposta).toStdString());
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = c.resposta;
        Roteiro().Responde(TipoDialogo::PedeValor, r, QStringLiteral("Valor:"));
        const bool recusado = *c.guardado == '\0';
        if (recusado) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        Moeda valor = Moeda(7);
        EXPECT_EQ(
            PedeValor(valor, QStringLiteral("Valor:"), QStringLiteral("Valor Inválido."), u'F', 0, c.casas),
            !recusado);
        EXPECT_EQ(valor.Texto(4), recusado ? QStringLiteral("7.0000") : QString::fromLatin1(c.guardado));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// Money is reais and centavos: whoever answers, a fraction of a cent is refused in money's words, and the
// prompt asks for two decimals as money (the screen's entry says the same words).
TEST(PedeCentavos, FracaoDeCentavoRecusadaEmPalavras) {
    const struct {
        double resposta;
        const char* guardado; // empty: refused
    } casos[] = {
        {33.34, "33.3400"}, {-33.34, "-33.3400"}, {0, "0.0000"}, {33.3334, ""}, {33.335, ""}, {1e-4, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = c.resposta;
        Roteiro().Responde(TipoDialogo::PedeValor, r, QStringLiteral("Valor:"));
        const bool recusado = *c.guardado == '\0';
        if (recusado) Roteiro().EsperaMensagem(MensagemCentavos);
        Moeda valor = Moeda(7);
        EXPECT_EQ(PedeCentavos(valor, QStringLiteral("Valor:"), QStringLiteral("Valor Inválido."), u'F', 0),
                  !recusado);
        EXPECT_EQ(valor.Texto(4), recusado ? QStringLiteral("7.0000") : QString::fromLatin1(c.guardado));
        const PedidoDialogo& pedido = Roteiro().Mostrados().front();
        EXPECT_EQ(pedido.tipo, TipoDialogo::PedeValor);
        EXPECT_EQ(pedido.casas, Centavos);
        EXPECT_TRUE(pedido.centavos);
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

// The words for a typed text refused as money: a fraction of a cent as such, the rest as before.
TEST(PedeCentavos, MotivoDaRecusa) {
    const struct {
        const char* digitado;
        QString motivo;
    } casos[] = {
        {"33,3334", MensagemCentavos},
        {"1.234,567", MensagemCentavos},
        {"0,001", MensagemCentavos},
        {"trinta", QStringLiteral("Valor Inválido.")},
        {"1.5", QStringLiteral("Valor Inválido.")},
        {"", QStringLiteral("Valor Inválido.")},
        {"1E308", MensagemValorForaDoLimite},
        {"922.337.203.685.478", MensagemValorForaDoLimite},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        Moeda valor;
        EXPECT_FALSE(LeCentavosDigitados(QString::fromUtf8(c.digitado), valor));
        EXPECT_EQ(MotivoCentavosRecusados(QString::fromUtf8(c.digitado), QStringLiteral("Valor Inválido.")),
                  c.motivo);
    }
    for (const char* aceito : {"33,34", "-33,34", "1.234,50", "33,3400", "0"}) {
        Moeda valor;
        EXPECT_TRUE(LeCentavosDigitados(QString::fromUtf8(aceito), valor)) << aceito;
    }
}
