// Two workstations, each a process of its own through the server, typing the same CT-e (same access key)
// at the same instant: one document stays, the other workstation is told in words, never the engine's.
#include "core/varglobal.h"
#include "taxbooks/conhecimentos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr int Transportadora = 2707;
const QString CnpjTransportadora = QStringLiteral("55443322000105");

// The key of CT-e `numero` of the carrier: state 35, May 2039, series 2, with its check digit.
QString ChaveDoNumero(int numero) {
    const QString chave43 = QStringLiteral("353905") + CnpjTransportadora + QStringLiteral("57002") +
                            QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                            QStringLiteral("100001234");
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return chave43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

// "<numero>": the CT-e typed and confirmed; "gravou", or the messages seen.
const bool digita = RegistraAcaoEstacao("conhecimento_chave", [](int, const QString& pedido) {
    DataHoraServidor = QDateTime(QDate(2039, 6, 10), QTime(9, 0));
    DialogosEstacao().Mensagens();
    DocumentoCTC d;
    d.data = d.emissao = QDate(2039, 6, 5);
    d.p_id = Transportadora;
    d.cfop = QStringLiteral("1352");
    d.numero = pedido;
    d.tipoFrete = TiposFreteCTC().at(0);
    d.modelo = ModelosCTC().last();
    d.chave = ChaveDoNumero(pedido.toInt());
    d.total = QStringLiteral("150,00");
    d.munOrigem = QStringLiteral("3550308");
    d.munDestino = QStringLiteral("3304557");
    int id = 0;
    CampoCTC campo = CampoCTC::Nenhum;
    bool gravou = false;
    try {
        gravou = ConfirmaConhecimento(d, id, campo);
    } catch (...) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return gravou && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

TEST(CorridaConhecimentos, DuasEstacoesDigitamAMesmaChave) {
    PreparaBancoLivros();
    PreparaEmpresaEfd();
    ExecutaTeste(QStringLiteral("delete from ctc where p_id=%1").arg(Transportadora));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(Transportadora));
    InsereParticipante(
        {.id = Transportadora, .nome = QStringLiteral("Transp Corrida"), .documento = CnpjTransportadora});
    CorridaEstacoes corrida(QStringLiteral("conhecimento_chave"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int numero = 27300 + r;
        const QString chave = ChaveDoNumero(numero);
        const std::string onde = "CT-e " + std::to_string(numero);
        const QStringList respostas = corrida.Rodada({QString::number(numero), QString::number(numero)});
        ASSERT_EQ(respostas.size(), 2) << onde;
        EXPECT_EQ(respostas.count(QStringLiteral("gravou")), 1)
            << onde << ": " << respostas.join(" / ").toStdString();
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from ctc where ctc_chave='%1'").arg(chave)).toInt(), 1)
            << onde;
        for (const QString& resposta : respostas) {
            if (resposta == QStringLiteral("gravou")) continue;
            // The key refused, or, when the other's document was already there, the question about its
            // number answered "no" by the race's dialogs.
            EXPECT_TRUE(resposta == u'|' + MsgConhecimentoJaExiste(chave) ||
                        resposta.contains(QStringLiteral("Já existe outro registro dessa transportadora")))
                << onde << ": " << resposta.toStdString();
        }
    }
    std::cout << "corrida da chave do CT-e: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
    ExecutaTeste(QStringLiteral("delete from ctc where p_id=%1").arg(Transportadora));
}

} // namespace
