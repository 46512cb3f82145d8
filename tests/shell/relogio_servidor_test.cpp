// The company's clock through a Firebird server: the server's wall clock read in the zone recorded for the
// installation, so a workstation whose own clock is wrong, from the start or after a jump, dates the
// company's documents as every other workstation does.
#include "core/bdfb.h"
#include "core/fuso_servidor.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QSysInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <ctime>

namespace {

// This machine's clock as a workstation's wrong one: off by `segundos`, set per case.
qint64 foraSegundos = 0;
QDateTime RelogioErrado() {
    return QDateTime::currentDateTimeUtc().addSecs(foraSegundos);
}

// The company's wall clock now, from this machine's right clock.
QDateTime AgoraCerto() {
    return HoraDaEmpresa(QDateTime::currentDateTimeUtc());
}

// The installation's server zone recorded as the server copy records it, put back on leaving.
class FusoDoServidorGravado {
public:
    explicit FusoDoServidorGravado(const QString& fuso) {
        TBdfb& bd = BancoTeste();
        anterior_ = bd.SelectUmValor(QStringLiteral("select first 1 K_FUSO_SERVIDOR from KERNEL"));
        if (bd.SelectUmValor(QStringLiteral("select count(*) from KERNEL")) == QLatin1String("0"))
            bd.ExecSQL(QStringLiteral("insert into KERNEL(K_ROTULO1) values(\"ZORB\")"));
        bd.ExecSQL(QStringLiteral("update KERNEL set K_FUSO_SERVIDOR=\"") + fuso + u'"');
    }
    ~FusoDoServidorGravado() {
        BancoTeste().ExecSQL(anterior_.isEmpty()
                                 ? QStringLiteral("update KERNEL set K_FUSO_SERVIDOR=null")
                                 : QStringLiteral("update KERNEL set K_FUSO_SERVIDOR=\"") + anterior_ + u'"');
    }

private:
    QString anterior_;
};

struct Volta {
    QString uf = UFEmpresa;
    ~Volta() {
        RelogioDaMaquinaUtc = &QDateTime::currentDateTimeUtc;
        foraSegundos = 0;
        UFEmpresa = uf;
    }
};

} // namespace

TEST(ServidorFirebird, RelogioErradoDaEstacaoNaoMudaAHoraDaEmpresa) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    // The test server runs in the zone it names, else in this run's own.
    QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    if (fuso.isEmpty()) fuso = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    ASSERT_TRUE(QTimeZone(fuso.toUtf8()).isValid()) << fuso.toStdString();
    const FusoDoServidorGravado gravado(fuso);
    const Volta volta;
    UFEmpresa = QStringLiteral("SE");
    RelogioDaMaquinaUtc = &RelogioErrado;

    // Workstations that join with their clocks wrong from the start, each asking the server afresh: the
    // dating never reads their clocks (the start refuses those off by whole hours, ConfereFusoGravado).
    std::vector<std::unique_ptr<SegundaEstacao>> estacoes;
    for (const qint64 fora : {16 * 3600, -16 * 3600, 3600, -3600, 0}) {
        SCOPED_TRACE(fora);
        foraSegundos = fora;
        estacoes.push_back(std::make_unique<SegundaEstacao>());
        QDateTime agora;
        estacoes.back()->Faz([&] { agora = AgoraEmpresa(); });
        ASSERT_TRUE(agora.isValid());
        EXPECT_LE(std::abs(agora.secsTo(AgoraCerto())), 5) << agora.toString(Qt::ISODate).toStdString();
    }

    // One whose clock jumps an hour, then a day, after it has asked: the next asking still gives the server's
    // instant.
    SegundaEstacao estacao;
    foraSegundos = 0;
    estacao.Faz([] { AgoraEmpresa(); });
    for (const qint64 salto : {3600, 86400, -86400}) {
        SCOPED_TRACE(salto);
        foraSegundos = salto;
        const QDateTime instante = estacao.Banco().InstanteServidor();
        ASSERT_TRUE(instante.isValid());
        EXPECT_LE(std::abs(instante.secsTo(QDateTime::currentDateTimeUtc())), 5)
            << instante.toString(Qt::ISODate).toStdString();
    }
}

// A zone recorded by its name reads the server's wall clock with the daylight saving of the day it reads;
// a fixed offset an older record holds is read as such.
TEST(ServidorFirebird, FusoGravadoLidoNoInvernoENoVerao) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    const struct {
        QString gravado;
        int horaJaneiro, horaJulho; // UTC, for 10:00 on the server's wall clock
    } casos[] = {{QStringLiteral("America/New_York"), 15, 14}, {QStringLiteral("UTC-05:00"), 15, 15}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gravado.toStdString());
        const FusoDoServidorGravado gravado(c.gravado);
        SegundaEstacao estacao;
        EXPECT_EQ(estacao.Banco().InstanteDoMotor(QDateTime(QDate(2027, 1, 15), QTime(10, 0))),
                  QDateTime(QDate(2027, 1, 15), QTime(c.horaJaneiro, 0), Qt::UTC));
        EXPECT_EQ(estacao.Banco().InstanteDoMotor(QDateTime(QDate(2027, 7, 15), QTime(10, 0))),
                  QDateTime(QDate(2027, 7, 15), QTime(c.horaJulho, 0), Qt::UTC));
    }
}

// What a workstation's start makes of the recorded zone, the server's wall clock and its own clocks:
// nothing when they agree; a zone missing while the two wall clocks agree, or a clock of this workstation
// out of step with the server's, told (the company dating by the server's clock); a zone missing while the
// wall clocks differ, or a record the server's clock contradicts while the two clocks keep step, refused,
// naming the command that mends it.
TEST(ConfereFusoGravado, DizOuRecusaConformeORelogioDoServidor) {
    const QDateTime agora(QDate(2026, 12, 15), QTime(22, 34), Qt::UTC);
    // AvisoDaEstacao: this workstation's clock to mend, no record.
    enum Juizo { Nada, Aviso, AvisoDaEstacao, Recusa };
    const struct {
        const char* nome;
        QString gravado;
        QDateTime parede, agoraUtc;
        Juizo juizo;
        const char* contem;
        QDateTime paredeEstacao = {}; // this workstation's wall clock; unset: the server's
    } casos[] = {
        {"fuso que confere", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), agora, Nada,
         ""},
        {"deriva de minutos", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 38)), agora, Nada,
         ""},
        {"deslocamento gravado", "UTC-04:00", QDateTime(QDate(2026, 12, 15), QTime(18, 34)), agora, Nada, ""},
        {"Nova York no inverno", "America/New_York", QDateTime(QDate(2027, 1, 15), QTime(10, 0)),
         QDateTime(QDate(2027, 1, 15), QTime(15, 0), Qt::UTC), Nada, ""},
        {"Nova York no verão", "America/New_York", QDateTime(QDate(2027, 7, 15), QTime(10, 0)),
         QDateTime(QDate(2027, 7, 15), QTime(14, 0), Qt::UTC), Nada, ""},
        {"sem fuso", "", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), agora, Aviso, "não está registrado"},
        {"fuso inválido", "Lua/Base", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), agora, Aviso,
         "não está registrado"},
        {"sem fuso, relógio desta estação 3 minutos à frente", "",
         QDateTime(QDate(2026, 12, 15), QTime(19, 34)), agora, Aviso, "não está registrado",
         QDateTime(QDate(2026, 12, 15), QTime(19, 37))},
        {"sem fuso, estação 3 horas adiantada", "", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora.addSecs(3 * 3600), Recusa,
         "o relógio dele marca 15/12/2026 19:34 enquanto o desta estação marca 15/12/2026 22:34",
         QDateTime(QDate(2026, 12, 15), QTime(22, 34))},
        {"sem fuso, estação 16 horas adiantada", "", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora.addSecs(16 * 3600), Recusa, "o programa não será executado",
         QDateTime(QDate(2026, 12, 16), QTime(11, 34))},
        {"fuso inválido, estação em outro fuso", "Lua/Base", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora, Recusa, "não está registrado", QDateTime(QDate(2026, 12, 15), QTime(18, 34))},
        {"estação 20 minutos atrasada", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora.addSecs(-20 * 60), AvisoDaEstacao, "é o relógio desta estação que está errado"},
        {"banco de Manaus num servidor em UTC", "America/Manaus",
         QDateTime(QDate(2026, 12, 15), QTime(22, 34)), agora, Recusa,
         "marca 15/12/2026 22:34; no fuso registrado para ele (America/Manaus), o relógio desta estação "
         "marca "
         "15/12/2026 18:34"},
        {"servidor reiniciado três horas a oeste", "Etc/UTC", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora, Recusa, "o programa não será executado"},
        {"estação 16 horas adiantada", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 34)),
         agora.addSecs(16 * 3600), Recusa, "acerte a data, a hora e o fuso dela"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ConferenciaFuso conferencia = ConfereFusoGravado(
            c.gravado, c.parede, c.agoraUtc, c.paredeEstacao.isValid() ? c.paredeEstacao : c.parede);
        EXPECT_EQ(conferencia.recusa, c.juizo == Recusa);
        if (c.juizo == Nada) {
            EXPECT_TRUE(conferencia.mensagem.isEmpty()) << conferencia.mensagem.toStdString();
            continue;
        }
        EXPECT_TRUE(conferencia.mensagem.contains(QString::fromUtf8(c.contem)))
            << conferencia.mensagem.toStdString();
        EXPECT_EQ(conferencia.mensagem.contains(QStringLiteral("rode como root scripts/servidor-firebird")),
                  c.juizo != AvisoDaEstacao)
            << conferencia.mensagem.toStdString();
    }
}

// No zone recorded: a workstation whose clock reads as the server's is only told, one whose clock is 3 h
// ahead, or behind, dates nothing (the server's clock measured against it would date the company 3 h off).
TEST(ServidorFirebird, SemFusoRegistradoEstacaoForaDoRelogioDoServidorNaoData) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    if (fuso.isEmpty()) fuso = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const FusoDoServidorGravado semRegistro(QString{});
    const Volta volta;
    // This machine in the server's zone, so that only the clock moved by each case differs.
    const bool tinhaTz = qEnvironmentVariableIsSet("TZ");
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", fuso.toUtf8());
    tzset();
    RelogioDaMaquinaUtc = &RelogioErrado;
    for (const auto& [fora, recusa] : {std::pair{qint64(0), false}, std::pair{qint64(3 * 3600), true},
                                       std::pair{qint64(-3 * 3600), true}}) {
        SCOPED_TRACE(fora);
        foraSegundos = fora;
        SegundaEstacao estacao;
        ConferenciaFuso conferencia;
        estacao.Faz([&] { conferencia = ConfereFusoDoServidor(estacao.Banco()); });
        EXPECT_EQ(conferencia.recusa, recusa) << conferencia.mensagem.toStdString();
        EXPECT_TRUE(conferencia.mensagem.contains(QStringLiteral("não está registrado")))
            << conferencia.mensagem.toStdString();
    }
    if (tinhaTz)
        qputenv("TZ", tz);
    else
        qunsetenv("TZ");
    tzset();
}

// A server is on this machine when its address is the loopback, one of this machine's own, or a name that
// resolves to one of them; a server elsewhere, or a name nobody resolves, is not.
TEST(FusoDoServidor, ServidorNestaMaquinaPeloEnderecoOuPeloNome) {
    const struct {
        QString servidor;
        bool daqui;
    } casos[] = {
        {QStringLiteral("localhost"), true},
        {QStringLiteral("localhost/3050"), true},
        {QStringLiteral("127.0.0.1/3051"), true},
        {QStringLiteral("127.0.1.1"), true},
        {QSysInfo::machineHostName(), true},
        // TEST-NET-1 (RFC 5737): no machine's address
        {QStringLiteral("192.0.2.7/3050"), false},
        {QStringLiteral("servidor-que-nao-existe.invalid"), false},
        {QString(), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor.toStdString());
        EXPECT_EQ(ServidorNestaMaquina(c.servidor), c.daqui);
    }
}

// The zone of a server on this machine: the server's own name for it when that gives the offset measured,
// else this machine's, else the offset itself.
TEST(FusoDoServidor, FusoMedidoPeloNomeQueConfereOuPeloDeslocamento) {
    const QDateTime agora(QDate(2027, 1, 15), QTime(15, 0), Qt::UTC);
    const QDateTime manaus(QDate(2027, 1, 15), QTime(11, 0));
    EXPECT_EQ(
        FusoMedidoNestaMaquina(manaus, agora, {QStringLiteral("America/Manaus"), QStringLiteral("UTC")}),
        QStringLiteral("America/Manaus"));
    EXPECT_EQ(FusoMedidoNestaMaquina(manaus, agora, {QString(), QStringLiteral("America/Manaus")}),
              QStringLiteral("America/Manaus"));
    // A name whose offset is not the one measured (the server restarted in another zone) is not taken.
    EXPECT_EQ(
        FusoMedidoNestaMaquina(manaus, agora, {QStringLiteral("America/Bahia"), QStringLiteral("Lua/Base")}),
        QStringLiteral("UTC-04:00"));
}
