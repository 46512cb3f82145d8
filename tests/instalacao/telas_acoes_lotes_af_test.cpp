// Every menu item and button of the lot screen and of the fiscal-files form, in each job the tree opens it
// with, reaches a handler, and none ends in the notice of what this version lacks: each is triggered on a
// small lot and an empty month, every question answered no and every form refused.
#include "app/registro_telas.h"
#include "core/varglobal.h"
#include "production/frmproducao1.h"
#include "taxbooks/frmaf.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/acoes_tela.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

QString Relatorio(const QStringList& mortas, const QStringList& efeitos) {
    return mortas.join(u'\n') + QStringLiteral("\n\nO que cada uma mostrou:\n") + efeitos.join(u'\n');
}

class AcoesTelaLotes : public TesteLotes {
protected:
    AcoesTelaLotes() : TesteLotes(QStringLiteral("ACOES"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        RegistraTelas();
        Direitos.fill(QChar('S'));
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InserePessoa(9101, "CLIENTE DO LOTE");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        InsereSaldo(1, 2, 10);
        InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2});
        InsereItemLote(90001, 100, "C1", 2, 1);
        InsereLote({101, "C", "2024-05-19 09:00:00", "PROD1", 1});
        InsereItemLote(90002, 101, "C1", 1);
    }
    // What the walk's reservations, separations and dismantlings write, before the products go.
    void LimpaTabelas() override {
        for (const char* tabela : {"fluxo_novo", "lotep_cancel", "materiais_saldo"})
            Executa(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
};

// Reaches the web order system's server.
const QStringList LotesDeFora = {QStringLiteral("Conferir Rotinas WebVesko")};

TEST_F(AcoesTelaLotes, NenhumItemOuBotaoDaTelaDeLotesEstaSemDestinoOuIndisponivel) {
    for (const int lote : {100, 101}) {
        TfrmProducao1 f;
        ASSERT_TRUE(f.LocalizaLote(lote));
        EXPECT_GT(AcoesDaTela(f).size(), 40u);
        QStringList efeitos;
        const QStringList mortas = AcoesMortasDaTela(
            f, LotesDeFora, [&f, lote] { f.LocalizaLote(lote); }, &efeitos);
        EXPECT_TRUE(mortas.isEmpty()) << "lote " << lote << ":\n" << Relatorio(mortas, efeitos).toStdString();
    }
    Roteiro().Limpa();
}

class AcoesFormularioAF : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        RegistraTelas();
        dataAntes_ = DataHoraServidor;
        DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 0));
    }
    void TearDown() override {
        DataHoraServidor = dataAntes_;
        Roteiro().Limpa();
    }

private:
    QDateTime dataAntes_;
};

// The jobs of the tree's items "Integração Prosoft", "Sped", "Integração por XML" and "Sped Contribuições".
TEST_F(AcoesFormularioAF, NenhumBotaoOuItemDoFormularioDeArquivosFiscaisEstaSemDestinoOuIndisponivel) {
    for (const char* op : {"1", "7", "8", "9"}) {
        TfrmAF f;
        f.op = QLatin1String(op);
        ExecutaRecusando([&f] { f.FormActivate(); });
        EXPECT_GE(AcoesDaTela(f).size(), 3u) << op;
        QStringList efeitos;
        const QStringList mortas = AcoesMortasDaTela(f, {}, {}, &efeitos);
        EXPECT_TRUE(mortas.isEmpty()) << "op " << op << ":\n" << Relatorio(mortas, efeitos).toStdString();
    }
}

} // namespace
