#include "finance/fluxo_caixa.h"

#include "core/varglobal.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

namespace {

const QDate Dia = QDate(2024, 6, 14);
const QDateTime Impressao = QDateTime(Dia, QTime(9, 30, 5));

// The lines after the company header of the cash flow.
QStringList SemCabecalho(QStringList linhas) {
    EXPECT_GE(linhas.size(), 3);
    return linhas.mid(3);
}

QString Cabecalho() {
    return " Codigo " + QStringLiteral("Pessoa").leftJustified(30) +
           " Vencim.     N.Fis.      Valor Parcela Descricao";
}

QString Total(const char* rotulo, const char* valor) {
    return QString::fromUtf8(rotulo).leftJustified(59) + "R$ " +
           QString::fromLatin1(valor).rightJustified(15);
}

QString LinhaConta(int id, const QString& nome, const char* dia, const char* titulo, const char* valor,
                   const QString& historico, char tipo) {
    return QString::number(id).rightJustified(7) + ' ' + nome.leftJustified(30) + ' ' + dia + ' ' + titulo +
           QString::fromLatin1(valor).rightJustified(9) + ' ' + QStringLiteral("1/1").leftJustified(7) + ' ' +
           historico.leftJustified(36) + QChar(tipo);
}

class FluxoCaixaTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InserePessoa(7501, "ANA DO FLUXO");
        InserePessoa(7502, "BRUNO DO FLUXO");
        InserePessoa(7503, "CARLA SEM CONTAS");
    }
    void TearDown() override {
        Direitos.fill(QChar());
        BancoFinanceiro::TearDown();
    }
};

TEST_F(FluxoCaixaTeste, FluxoPorDiaComTotais) {
    InsereConta({.id = 1, .pessoa = 7501, .vencimento = Dia, .valor = 100, .titulo = "45"});
    InsereConta(
        {.id = 2, .tipo = 'P', .pessoa = 7502, .vencimento = Dia, .valor = 40, .historico = "COMPRA"});
    // Partial, with an addition: what is still open counts.
    InsereConta({.id = 3,
                 .pessoa = 7502,
                 .vencimento = Dia.addDays(1),
                 .valor = 100,
                 .acresDesc = 5,
                 .pago = 30,
                 .situacao = 'P',
                 .titulo = "12345678901"});
    InsereConta({.id = 4, .pessoa = 7501, .vencimento = Dia, .pago = 100, .situacao = 'B'});
    InsereConta({.id = 5, .pessoa = 7501, .vencimento = Dia, .situacao = 'C'});
    const QStringList esperado = {
        Cabecalho(),
        LinhaConta(1, "ANA DO FLUXO", "14/06/24", "000000045  ", "100,00", "VENDA", 'R'),
        LinhaConta(2, "BRUNO DO FLUXO", "14/06/24", "---------  ", "-40,00", "COMPRA", 'P'),
        QString(),
        Total("TOTAL DO DIA:", "60,00"),
        "<hr>",
        Cabecalho(),
        // An eleven-digit title whole (it lost its first two digits): the line grows.
        LinhaConta(3, "BRUNO DO FLUXO", "15/06/24", "12345678901  ", "75,00", "VENDA", 'R'),
        QString(),
        Total("TOTAL DO DIA:", "75,00"),
        "<hr>",
        Total("TOTAL DE CONTAS:", "135,00"),
    };
    EXPECT_EQ(SemCabecalho(FluxoCaixa::LinhasFluxoCaixa()).join('\n').toStdString(),
              esperado.join('\n').toStdString());
}

TEST_F(FluxoCaixaTeste, FluxoSemContasMostraTotaisZerados) {
    InsereConta({.id = 1, .pessoa = 7501, .vencimento = Dia, .pago = 100, .situacao = 'B'});
    const QStringList esperado = {QString(), Total("TOTAL DO DIA:", "0,00"), "<hr>",
                                  Total("TOTAL DE CONTAS:", "0,00")};
    EXPECT_EQ(SemCabecalho(FluxoCaixa::LinhasFluxoCaixa()), esperado);
}

TEST_F(FluxoCaixaTeste, AbertosPorPessoaVencidasVencendoEAVencer) {
    InsereConta({.id = 1, .pessoa = 7502, .vencimento = Dia.addDays(-1), .valor = 10});
    InsereConta({.id = 2, .pessoa = 7502, .vencimento = Dia, .valor = 20});
    InsereConta({.id = 3,
                 .pessoa = 7501,
                 .vencimento = Dia.addDays(1),
                 .valor = 100,
                 .acresDesc = 5,
                 .pago = 30,
                 .situacao = 'P'});
    InsereConta({.id = 4, .vencimento = Dia, .valor = 5});                              // no person
    InsereConta({.id = 5, .tipo = 'P', .pessoa = 7501, .vencimento = Dia, .valor = 7}); // other kind
    InsereConta({.id = 6, .pessoa = 7501, .vencimento = Dia, .valor = 9, .situacao = 'C'});
    const QStringList linhas = FluxoCaixa::LinhasTotaisAbertos(u'R', Dia, Impressao);
    ASSERT_EQ(linhas.size(), 10);
    EXPECT_EQ(linhas[1], "Impressao em 14/06/2024 09:30:05");
    EXPECT_EQ(linhas[2], "Checagem de Contas A Receber Em Aberto");
    EXPECT_EQ(linhas[3], "<hr>");
    EXPECT_EQ(linhas[4], "Pessoa                                       Vencidas  Vencendo  A Vencer");
    EXPECT_EQ(linhas[5],
              " 7501 " + QStringLiteral("ANA DO FLUXO").leftJustified(38) + "      0,00      0,00     75,00");
    EXPECT_EQ(linhas[6], " 7502 " + QStringLiteral("BRUNO DO FLUXO").leftJustified(38) +
                             "     10,00     20,00      0,00");
    EXPECT_EQ(linhas[7], "<hr>");
    EXPECT_EQ(linhas[8], "TOTAIS.......................:                   10,00     20,00     75,00");
    EXPECT_EQ(linhas[9], "TOTAL GERAL..................:                                      105,00");
    EXPECT_EQ(FluxoCaixa::LinhasTotaisAbertos(u'P', Dia, Impressao)[2],
              "Checagem de Contas A Pagar Em Aberto");
}

TEST_F(FluxoCaixaTeste, BaixadasEDescontadasPorPessoa) {
    InsereConta({.id = 1, .pessoa = 7502, .vencimento = Dia, .pago = 100, .situacao = 'B'});
    InsereConta({.id = 2, .pessoa = 7502, .vencimento = Dia, .pago = 30.5, .situacao = 'P'});
    InsereConta({.id = 3, .pessoa = 7501, .vencimento = Dia, .valor = 110, .pago = 110, .situacao = 'D'});
    InsereConta({.id = 4, .vencimento = Dia, .pago = 50, .situacao = 'B'}); // no person
    InsereConta({.id = 5, .pessoa = 7501, .vencimento = Dia});              // open
    InsereConta({.id = 6, .tipo = 'P', .pessoa = 7501, .vencimento = Dia, .pago = 100, .situacao = 'B'});
    auto linha = [](int id, const char* nome, const char* pago, const char* descontado) {
        return QString::number(id).leftJustified(5) + ' ' + QString::fromLatin1(nome).leftJustified(38) +
               ' ' + QString::fromLatin1(pago).rightJustified(19) + ' ' +
               QString::fromLatin1(descontado).rightJustified(19);
    };
    const QStringList porCodigo = FluxoCaixa::LinhasTotaisBaixados(u'R', true, Impressao);
    ASSERT_EQ(porCodigo.size(), 10);
    EXPECT_EQ(porCodigo[2], "Checagem de Contas Recebidas - Listagem ordenada por Código da Pessoa");
    EXPECT_EQ(porCodigo[4],
              "Pessoa                                             Valor Baixado    Valor Descontado");
    EXPECT_EQ(porCodigo[5], linha(7501, "ANA DO FLUXO", "0,00", "110,00"));
    EXPECT_EQ(porCodigo[6], linha(7502, "BRUNO DO FLUXO", "130,50", "0,00"));
    EXPECT_EQ(porCodigo[8],
              "TOTAIS.......................:               " + QStringLiteral("130,50").rightJustified(19) +
                  ' ' + QStringLiteral("110,00").rightJustified(19));
    EXPECT_EQ(porCodigo[9], "TOTAL GERAL..................:                                   " +
                                QStringLiteral("240,50").rightJustified(19));
    const QStringList pagas = FluxoCaixa::LinhasTotaisBaixados(u'P', false, Impressao);
    EXPECT_EQ(pagas[2], "Checagem de Contas Pagas - Listagem ordenada por Nome da Pessoa");
    EXPECT_EQ(pagas[5], linha(7501, "ANA DO FLUXO", "100,00", "0,00"));
}

TEST_F(FluxoCaixaTeste, SemDireitoNadaSeMostra) {
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(FluxoCaixa::FluxodeCaixa());
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(FluxoCaixa::TotaisEmAberto(u'R'));
    // The payables' right opens the receivables' totals too; the reference day can be abandoned.
    Direitos[FluxoCaixa::DireitoRelatorioCP] = u'S';
    Roteiro().Cancela(TipoDialogo::PedeData, "seleção das contas Recebidas:");
    EXPECT_FALSE(FluxoCaixa::TotaisBaixados(u'R'));
    Direitos[FluxoCaixa::DireitoRelatorioCP] = u'N';
    Direitos[FluxoCaixa::DireitoRelatorioCR] = u'S';
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(FluxoCaixa::TotaisBaixados(u'R'));
}

} // namespace
