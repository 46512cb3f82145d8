// A service document's number names one document: the company's own by number, a contracted one by
// provider and number. Two workstations saving one number used to both succeed, and "Alterar" carried a
// number onto another document's; block A then counted the service twice.
#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/varglobal.h"
#include "taxbooks/servicos_sped.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

namespace {

const QString Repetido = QStringLiteral("Existe outra nota lançada com esse número.");

EntradaServico Servico(const QString& numero, bool prestacao, int parte) {
    EntradaServico e;
    e.cod_part = parte;
    e.numero = numero;
    e.dtDoc = e.dtExe = QDate(2031, 6, 10);
    e.total = QStringLiteral("1.000,00");
    e.iss = e.pisRetido = e.cofinsRetido = QStringLiteral("0,00");
    e.prestacao = prestacao;
    return e;
}

int Documentos(const QString& numero) {
    return ValorTeste(QStringLiteral("select count(*) from sped_a100 where spe_doc_num='%1'").arg(numero))
        .toInt();
}

class NumeroServico : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4769'"));
        ExecutaTeste(QStringLiteral("delete from cliente where p_id in(4769001,4769002)"));
        InsereParticipante({4769001, QStringLiteral("Prestador Um")});
        InsereParticipante({4769002, QStringLiteral("Prestador Dois")});
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with '4769'"));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
};

TEST_F(NumeroServico, NumeroRepetidoRecusadoAoLancarEAoAlterar) {
    ASSERT_TRUE(SalvaServico(0, Servico(QStringLiteral("47691"), true, 0)).gravado);
    const ResultadoServico outro = SalvaServico(0, Servico(QStringLiteral("47692"), true, 0));
    ASSERT_TRUE(outro.gravado);
    // Another provider's document of the same number is another document.
    ASSERT_TRUE(SalvaServico(0, Servico(QStringLiteral("47693"), false, 4769001)).gravado);
    ASSERT_TRUE(SalvaServico(0, Servico(QStringLiteral("47693"), false, 4769002)).gravado);
    struct Caso {
        const char* nome;
        int spe_id;
        EntradaServico e;
    } casos[] = {
        {"prestação nova repetida", 0, Servico(QStringLiteral("47691"), true, 0)},
        {"contratação nova repetida", 0, Servico(QStringLiteral("47693"), false, 4769001)},
        {"alterar para o número de outra", outro.spe_id, Servico(QStringLiteral("47691"), true, 0)},
    };
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.spe_id) {
            ASSERT_TRUE(LeServicoParaAlterar(c.spe_id, c.e));
            c.e.numero = QStringLiteral("47691");
        }
        Roteiro().EsperaMensagem(Repetido);
        EXPECT_FALSE(SalvaServico(c.spe_id, c.e).gravado);
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{Repetido});
        Roteiro().Limpa();
    }
    EXPECT_EQ(Documentos(QStringLiteral("47691")), 1);
    EXPECT_EQ(Documentos(QStringLiteral("47692")), 1);
    EXPECT_EQ(Documentos(QStringLiteral("47693")), 2);
    // The database keeps it too, whatever writes the row.
    EXPECT_EQ(ValorTeste("select count(*) from rdb$indices where rdb$index_name='UN_SPED_A100_NUMERO' and "
                         "rdb$unique_flag=1")
                  .toInt(),
              1);
}

// "<n>": saves the company's service document number n.
const bool servicos = RegistraAcaoEstacao("servico_numero", [](int, const QString& pedido) {
    UFEmpresa = QStringLiteral("SP");
    CNPJEmpresa = QStringLiteral("12345678000195");
    bool feito = false;
    try {
        feito = SalvaServico(0, Servico(pedido, true, 0)).gravado;
    } catch (const AbortaSilencioso&) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (feito) return QStringLiteral("ok");
    return mensagens.isEmpty() ? QStringLiteral("recusa sem mensagem") : mensagens.join(u'|');
});

TEST_F(NumeroServico, DuasEstacoesMesmoNumeroUmDocumento) {
    CorridaEstacoes corrida(QStringLiteral("servico_numero"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    constexpr int Rodadas = 40;
    int rodadas = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        const QString numero = QStringLiteral("4769%1").arg(100 + r);
        const QStringList respostas = corrida.Rodada({numero, numero});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        EXPECT_EQ(Documentos(numero), 1);
        EXPECT_EQ(respostas.count(QStringLiteral("ok")), 1);
        for (const QString& resposta : respostas)
            if (resposta != QLatin1String("ok"))
                EXPECT_TRUE(resposta == Repetido ||
                            resposta == Repetido + QStringLiteral(" Nada foi gravado."))
                    << resposta.toStdString();
    }
    ConfereRodadas(rodadas, Rodadas, "documento de serviço");
}

} // namespace
