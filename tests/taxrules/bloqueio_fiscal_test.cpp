// The fiscal lock date from the latest apportionment, and the closed-period tests the fiscal edits make.
#include "core/aborta.h"
#include "core/servicossistema.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

QDateTime Momento(int dia, int mes, int ano, int hora = 0, int minuto = 0, int segundo = 0) {
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

class BloqueioFiscal : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        ExecutaTeste(QStringLiteral("delete from apuracao"));
    }
    // A month left apportioned would be closed, by the database too, for the tests that follow.
    void TearDown() override { ExecutaTeste(QStringLiteral("delete from apuracao")); }
    static void Apuracao(int id, int mes, int ano) {
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(%1,%2,%3)")
                         .arg(id)
                         .arg(mes)
                         .arg(ano));
    }
};

TEST_F(BloqueioFiscal, SemApuracaoFechaAteJaneiroDe2000) {
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(31, 1, 2000));
    EXPECT_TRUE(PeriodoFiscalFechado(Momento(31, 1, 2000, 23, 59, 59)));
    EXPECT_FALSE(PeriodoFiscalFechado(Momento(1, 2, 2000)));
    EXPECT_TRUE(PeriodoFiscalFechado(QDateTime())); // a note without a date is never open
}

TEST_F(BloqueioFiscal, UltimoDiaDoMesApurado) {
    const struct {
        int mes, ano;
        QDateTime bloqueio;
    } casos[] = {
        {2, 2024, Momento(29, 2, 2024)}, {2, 2023, Momento(28, 2, 2023)},   {2, 2000, Momento(29, 2, 2000)},
        {2, 1900, Momento(28, 2, 1900)}, {12, 2023, Momento(31, 12, 2023)}, {4, 2024, Momento(30, 4, 2024)},
        {1, 2024, Momento(31, 1, 2024)},
    };
    for (const auto& c : casos) {
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        Apuracao(1, c.mes, c.ano);
        const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
        EXPECT_EQ(bloqueio, c.bloqueio) << c.mes << "/" << c.ano;
        // Every moment of the lock day is closed; the next midnight is open.
        EXPECT_TRUE(PeriodoFiscalFechado(bloqueio.addSecs(86399))) << c.mes << "/" << c.ano;
        EXPECT_FALSE(PeriodoFiscalFechado(bloqueio.addDays(1))) << c.mes << "/" << c.ano;
    }
}

TEST_F(BloqueioFiscal, MesMaisRecentePeloCalendarioEApagado) {
    Apuracao(1, 11, 2023);
    Apuracao(2, 12, 2023);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(31, 12, 2023));
    EXPECT_FALSE(PeriodoFiscalFechado(Momento(1, 1, 2024)));

    // An earlier month created later, with a higher key, leaves the lock where it was: by the key it
    // reopened July to December, values, dates and cancellations alike.
    Apuracao(3, 6, 2023);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(31, 12, 2023));
    EXPECT_TRUE(PeriodoFiscalFechado(Momento(15, 9, 2023)));
    // A later year with a lower month still wins over a higher month of an earlier year.
    Apuracao(4, 1, 2024);
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(31, 1, 2024));
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=4"));

    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=3"));
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=2"));
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(30, 11, 2023));
    EXPECT_FALSE(PeriodoFiscalFechado(Momento(1, 12, 2023)));
    ExecutaTeste(QStringLiteral("delete from apuracao"));
    EXPECT_EQ(TdmoB::DataBloqueioFiscal(), Momento(31, 1, 2000));
}

TEST_F(BloqueioFiscal, AluguelRecuaNoventaDias) {
    Apuracao(1, 12, 2023);
    EXPECT_TRUE(PeriodoFiscalFechado(Momento(2, 10, 2023, 23, 59), 90)); // 90 days before the lock day
    EXPECT_FALSE(PeriodoFiscalFechado(Momento(3, 10, 2023), 90));        // 89 days before
    EXPECT_FALSE(PeriodoFiscalFechado(Momento(31, 12, 2023, 12), 90));
}

TEST_F(BloqueioFiscal, PeriodoFechadoAvisaERecusa) {
    Apuracao(1, 12, 2023);
    EXPECT_TRUE(PeriodoFiscalAberto(Momento(1, 1, 2024)));
    Roteiro().EsperaMensagem(QStringLiteral("O período fiscal de 12/2023 está fechado. Nada foi gravado."));
    EXPECT_FALSE(PeriodoFiscalAberto(Momento(31, 12, 2023, 18)));
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A closed month is reopened only by an administrator's own login and password, checked as the logon
// checks them; an open month asks nothing. (It was a code any operator could work out from the challenge,
// the month and the day.)
TEST_F(BloqueioFiscal, ReaberturaSoComAsCredenciaisDeUmAdministrador) {
    Apuracao(1, 12, 2023);
    InsereAdministradorTeste();
    InsereUsuarioTeste(8191, QStringLiteral("CAIXA"), QStringLiteral("C41XA"), false);
    InsereUsuarioTeste(8192, QStringLiteral("ANTIGO"), QStringLiteral("V3LHO"), true, false);
    {
        const std::size_t antes = Roteiro().Mostrados().size();
        AutorizacaoPeriodoFiscal aberto;
        EXPECT_TRUE(aberto.Pede(Momento(1, 1, 2024), QStringLiteral("TESTE")));
        EXPECT_EQ(Roteiro().Mostrados().size(), antes) << "an open month asks nothing";
    }
    struct Caso {
        const char* nome;
        QString login, senha;
        bool autoriza;
    };
    const Caso casos[] = {
        {"senha errada", LoginAdministradorTeste, QStringLiteral("ERRADA"), false},
        {"login que não existe", QStringLiteral("NINGUEM"), SenhaAdministradorTeste, false},
        {"usuário que não é administrador", QStringLiteral("CAIXA"), QStringLiteral("C41XA"), false},
        {"administrador inativo", QStringLiteral("ANTIGO"), QStringLiteral("V3LHO"), false},
        {"administrador", LoginAdministradorTeste, SenhaAdministradorTeste.toLower(), true},
    };
    for (const Caso& c : casos) {
        AutorizacaoPeriodoFiscal autorizacao;
        Roteiro().EsperaMensagem(
            QStringLiteral("O período fiscal de 12/2023 está fechado. Só um administrador "
                           "do sistema pode reabri-lo"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c.login, QStringLiteral("Login do administrador"));
        Roteiro().RespondeTexto(TipoDialogo::PedeSenha, c.senha, QStringLiteral("Senha do administrador"));
        if (!c.autoriza) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        EXPECT_EQ(autorizacao.Pede(Momento(15, 12, 2023), QStringLiteral("TESTE")), c.autoriza) << c.nome;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
    }
    ExecutaTeste(QStringLiteral("delete from usuario where usu_id between 8190 and 8192"));
}

TEST_F(BloqueioFiscal, ApuracaoComMesInvalidoNaoAbreTudo) {
    Apuracao(1, 13, 2023);
    Roteiro().EsperaMensagem(QStringLiteral("Apuração com mês ou ano inválido"));
    EXPECT_THROW(PeriodoFiscalFechado(Momento(1, 1, 2024)), AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
}

} // namespace
