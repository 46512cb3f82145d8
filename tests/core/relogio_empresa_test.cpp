// The company's today and now on a machine whose clock runs in UTC: the state's wall clock, and what a
// statement stores with it.
#include "core/bdfb.h"
#include "core/fuso_servidor.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/segunda_estacao.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace {

struct CasoRelogio {
    const char* nome;
    QDateTime instante; // UTC
    const char* uf;
    QDateTime esperado; // the state's wall clock
};

QDateTime Dia(int d, int m, int a, int h, int min) {
    return QDateTime(QDate(a, m, d), QTime(h, min));
}

// The real clock, through the test database: this process in UTC and the company in Sergipe, while
// InstanteAtual is the program's own (the server's instant).
class RelogioEmpresaReal : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        ASSERT_NE(Bdfb, nullptr);
        const auto real = InstanteAtual;
        relogio_.emplace(InstanteVirada);
        InstanteAtual = real;
    }

private:
    std::optional<RelogioFixo> relogio_;
};

} // namespace

TEST(RelogioEmpresa, HojeEAgoraSaoOsDoEstadoComAMaquinaEmUTC) {
    const QDateTime virada = InstanteVirada;
    const CasoRelogio casos[] = {
        {"SE na virada do dia em UTC", virada, "SE", Dia(14, 12, 2026, 22, 30)},
        {"BA como SE", virada, "BA", Dia(14, 12, 2026, 22, 30)},
        {"AM uma hora antes", virada, "AM", Dia(14, 12, 2026, 21, 30)},
        {"AC duas horas antes", virada, "AC", Dia(14, 12, 2026, 20, 30)},
        {"sem estado: Brasília", virada, "", Dia(14, 12, 2026, 22, 30)},
        {"SE depois da meia-noite do estado", QDateTime(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC), "SE",
         Dia(15, 12, 2026, 0, 0)},
        {"virada do ano em UTC", QDateTime(QDate(2027, 1, 1), QTime(2, 59, 59), Qt::UTC), "SP",
         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))},
        {"virada do mês só no AC", QDateTime(QDate(2026, 3, 1), QTime(4, 30), Qt::UTC), "AC",
         Dia(28, 2, 2026, 23, 30)},
    };
    for (const CasoRelogio& c : casos) {
        SCOPED_TRACE(c.nome);
        RelogioFixo relogio(c.instante, QString::fromLatin1(c.uf));
        EXPECT_EQ(AgoraEmpresa(), c.esperado);
        EXPECT_EQ(HojeEmpresa(), c.esperado.date());
        // What a statement stores is that same wall clock.
        EXPECT_EQ(DataSQL(HojeEmpresa()), DataSQL(c.esperado.date()));
        EXPECT_EQ(DataHoraSQL(AgoraEmpresa()), DataHoraSQL(c.esperado));
    }
}

TEST(RelogioEmpresa, ValidadeDeUmInstanteMostradaNoRelogioDoEstado) {
    RelogioFixo relogio(InstanteVirada);
    // A certificate's end (an instant in UTC) is shown as the state reads it.
    EXPECT_EQ(HoraDaEmpresa(QDateTime(QDate(2027, 6, 1), QTime(2, 0), Qt::UTC)), Dia(31, 5, 2027, 23, 0));
    EXPECT_FALSE(HoraDaEmpresa(QDateTime()).isValid());
}

// What the authority sends carries its own offset: read with it, an answer from another zone dates the
// note on the company's clock, across midnight and a month's end.
TEST(RelogioEmpresa, DataHoraDaAutoridadeLidaComSeuFusoNoRelogioDaEmpresa) {
    const struct {
        const char* uf; // the company's state
        const char* texto;
        QDateTime esperado; // invalid: refused
    } casos[] = {
        {"BA", "2024-01-31T23:30:00-03:00", Dia(31, 1, 2024, 23, 30)},
        {"BA", "2024-01-31T23:30:00-05:00", Dia(1, 2, 2024, 1, 30)},
        {"BA", "2024-12-31T23:30:00-05:00", Dia(1, 1, 2025, 1, 30)},
        {"AM", "2024-03-01T00:30:00-03:00", Dia(29, 2, 2024, 23, 30)},
        // São Paulo's summer time of 2017-2018 (until 18/02): a protocol past midnight is February's;
        // Bahia kept no summer time that year
        {"SP", "2018-02-01T00:30:00-02:00", Dia(1, 2, 2018, 0, 30)},
        {"SP", "2018-02-18T00:30:00-03:00", Dia(18, 2, 2018, 0, 30)},
        {"BA", "2018-02-01T00:30:00-02:00", Dia(31, 1, 2018, 23, 30)},
        {"MS", "2018-02-01T00:30:00-03:00", Dia(1, 2, 2018, 0, 30)},
        {"BA", "2024-03-05T13:20:00Z", Dia(5, 3, 2024, 10, 20)},
        {"BA", " 2024-03-05T10:20:00.250-03:00 ", QDateTime(QDate(2024, 3, 5), QTime(10, 20))},
        {"BA", "2024-03-05T14:50:00+01:30", Dia(5, 3, 2024, 10, 20)},
        {"BA", "", {}},
        {"BA", "2024-03-05T10:20:00", {}}, // no offset: no instant
        {"BA", "2024-03-05", {}},
        {"BA", "2024-3-5T10:20:00-03:00", {}},
        {"BA", "2024-02-30T10:20:00-03:00", {}},
        {"BA", "2023-02-29T10:20:00-03:00", {}},
        {"BA", "2024-03-05T24:00:00-03:00", {}},
        {"BA", "2024-03-05T10:60:00-03:00", {}},
        {"BA", "2024-03-05T10:20:00-3:00", {}},
        {"BA", "2024-03-05T10:20:00-03:60", {}},
        {"BA", "2024-03-05T10:20:00-15:00", {}},
        {"BA", "0000-01-01T00:00:00Z", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.texto);
        RelogioFixo relogio(InstanteVirada, QString::fromLatin1(c.uf));
        EXPECT_EQ(HoraDaEmpresaDoTexto(QString::fromLatin1(c.texto)), c.esperado);
    }
}

// The server's instant on the state's wall clock, whatever zone this process runs in.
TEST_F(RelogioEmpresaReal, SegueOInstanteDoServidorNoFusoDoEstado) {
    const QDateTime esperado = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    const QDateTime agora = AgoraEmpresa();
    ASSERT_TRUE(agora.isValid());
    EXPECT_LE(std::abs(QDateTime(esperado.date(), esperado.time()).secsTo(agora)), 5)
        << agora.toString(Qt::ISODate).toStdString();
}

// A workstation's clock set a day ahead right after the server was asked: the company's date stays where the
// server's instant and the time since put it, instead of following this machine's clock until the next
// asking.
TEST_F(RelogioEmpresaReal, SaltoDoRelogioDaMaquinaNaoMudaAData) {
    const QDateTime antes = AgoraEmpresa();
    ASSERT_TRUE(antes.isValid());
    struct Volta {
        ~Volta() { RelogioDaMaquinaUtc = &QDateTime::currentDateTimeUtc; }
    } volta;
    RelogioDaMaquinaUtc = [] { return QDateTime::currentDateTimeUtc().addDays(1); };
    const QDateTime depois = AgoraEmpresa();
    EXPECT_LE(std::abs(antes.secsTo(depois)), 5) << depois.toString(Qt::ISODate).toStdString();
}

// Through a Firebird server whose zone the installation has not recorded, the server's zone is measured
// against this machine's UTC clock: a workstation whose zone is another, or whose clock is a few minutes off,
// still dates with the server.
TEST_F(RelogioEmpresaReal, OutraEstacaoEmOutroFusoOuMinutosForaDataComOServidor) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    struct Volta {
        QByteArray tz = qgetenv("TZ");
        ~Volta() {
            RelogioDaMaquinaUtc = &QDateTime::currentDateTimeUtc;
            qputenv("TZ", tz);
            tzset();
        }
    } volta;
    const struct {
        const char* fuso;
        int minutos; // this machine's UTC clock off by
    } casos[] = {{"Asia/Tokyo", 0}, {"UTC", 5}, {"America/Manaus", -7}, {"UTC", 7}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.fuso) + " " + std::to_string(c.minutos));
        qputenv("TZ", c.fuso);
        tzset();
        static int fora;
        fora = c.minutos;
        RelogioDaMaquinaUtc = [] { return QDateTime::currentDateTimeUtc().addSecs(fora * 60); };
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        const QDateTime servidor = Bdfb->InstanteServidor();
        ASSERT_TRUE(servidor.isValid());
        EXPECT_LE(std::abs(servidor.secsTo(agora)), 5) << servidor.toString(Qt::ISODate).toStdString();
        const QDateTime naUF = Bdfb->AgoraNaUF(QStringLiteral("SE"));
        const QDateTime esperada = agora.addSecs(-3 * 3600);
        EXPECT_LE(std::abs(QDateTime(esperada.date(), esperada.time()).secsTo(naUF)), 5);
    }
}

// Through a server whose zone is not recorded, a workstation whose clock jumps an hour or a day after its
// first reading of the server's clock still dates with the server at every reading after it (within a few
// minutes of the real clock, however long a busy machine takes between the reading and the check).
TEST_F(RelogioEmpresaReal, OutraEstacaoSemFusoRegistradoComRelogioQueSaltaDataComOServidor) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    // The core tests' database has no zone recorded (no KERNEL table at all).
    ASSERT_TRUE(FusoGravadoDoServidor(*Bdfb).isEmpty());
    struct Volta {
        ~Volta() { RelogioDaMaquinaUtc = &QDateTime::currentDateTimeUtc; }
    } volta;
    constexpr qint64 ForaDoRelogio = 300;
    SegundaEstacao estacao;
    const QDateTime primeira = estacao.Banco().InstanteServidor();
    ASSERT_TRUE(primeira.isValid());
    EXPECT_LE(std::abs(primeira.secsTo(QDateTime::currentDateTimeUtc())), ForaDoRelogio)
        << primeira.toString(Qt::ISODate).toStdString();
    static qint64 salto;
    RelogioDaMaquinaUtc = [] { return QDateTime::currentDateTimeUtc().addSecs(salto); };
    for (const qint64 s : {qint64(3600), qint64(-3600), qint64(86400), qint64(0)}) {
        SCOPED_TRACE(s);
        salto = s;
        // Asked twice: the reading after the jump, and the one after that.
        for (int leitura = 0; leitura < 2; ++leitura) {
            const QDateTime instante = estacao.Banco().InstanteServidor();
            ASSERT_TRUE(instante.isValid());
            EXPECT_LE(std::abs(instante.secsTo(QDateTime::currentDateTimeUtc())), ForaDoRelogio)
                << instante.toString(Qt::ISODate).toStdString();
        }
    }
}
