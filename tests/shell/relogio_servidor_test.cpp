// The company's clock through a Firebird server: the server's wall clock read in the zone recorded for the
// installation, so a workstation whose own clock is wrong, from the start or after a jump, dates the
// company's documents as every other workstation does.
#include "core/bdfb.h"
#include "core/fuso_servidor.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

    // Workstations that join with their clocks wrong from the start, each asking the server afresh.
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

// A server on this machine (the server copy's "localhost:") shares its clock: the zone it runs in is measured
// exactly and recorded, though the database was made elsewhere and the server runs in a zone of its own; a
// workstation whose clock is 16 h ahead then dates by it.
TEST(ServidorFirebird, ServidorNestaMaquinaTemOFusoRegistradoPeloQueRoda) {
    if (ServidorBancoTeste().isEmpty())
        GTEST_SKIP()
            << "sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo tests/support/com_servidor_firebird";
    QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    if (fuso.isEmpty()) fuso = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const QTimeZone doServidor(fuso.toUtf8());
    ASSERT_TRUE(doServidor.isValid());
    // As a database made on a workstation in another zone leaves it.
    const FusoDoServidorGravado gravado(QStringLiteral("Asia/Tokyo"));
    const Volta volta;
    UFEmpresa = QStringLiteral("SE");
    SegundaEstacao servidor;
    ASSERT_TRUE(MotorNoRelogioDestaMaquina(servidor.Banco()));
    servidor.Faz([] { Bdfb->RegistraFusoDoMotor(); });
    const QString registrado =
        BancoTeste().SelectUmValor(QStringLiteral("select first 1 K_FUSO_SERVIDOR from KERNEL")).trimmed();
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(QTimeZone(registrado.toUtf8()).offsetFromUtc(agora), doServidor.offsetFromUtc(agora))
        << registrado.toStdString();
    EXPECT_TRUE(AvisoFusoDoServidor(servidor.Banco()).isEmpty());

    foraSegundos = 16 * 3600;
    RelogioDaMaquinaUtc = &RelogioErrado;
    SegundaEstacao adiantada;
    QDateTime hora;
    adiantada.Faz([&] { hora = AgoraEmpresa(); });
    EXPECT_LE(std::abs(hora.secsTo(AgoraCerto())), 5) << hora.toString(Qt::ISODate).toStdString();
}

// Through a server elsewhere, a zone missing or disagreeing with the server's clock against this
// workstation's is told, naming the command that records it; a few minutes of drift are not.
TEST(AvisoFusoGravado, FaltandoOuDiscordandoDoRelogioDoServidorEDito) {
    const QDateTime agora(QDate(2026, 12, 15), QTime(22, 34), Qt::UTC);
    const struct {
        const char* nome;
        QString gravado;
        QDateTime parede;
        const char* contem; // empty: nothing is said
    } casos[] = {
        {"fuso que confere", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), ""},
        {"deriva de minutos", "America/Sao_Paulo", QDateTime(QDate(2026, 12, 15), QTime(19, 38)), ""},
        {"deslocamento gravado", "UTC-04:00", QDateTime(QDate(2026, 12, 15), QTime(18, 34)), ""},
        {"sem fuso", "", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), "não está registrado"},
        {"fuso inválido", "Lua/Base", QDateTime(QDate(2026, 12, 15), QTime(19, 34)), "não está registrado"},
        {"servidor reiniciado em UTC", "America/Manaus", QDateTime(QDate(2026, 12, 15), QTime(22, 34)),
         "marca 15/12/2026 22:34, o que não confere com o fuso registrado para ele (America/Manaus) e o "
         "relógio "
         "desta estação (15/12/2026 18:34 nesse fuso)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString aviso = AvisoFusoGravado(c.gravado, c.parede, agora);
        if (!*c.contem) {
            EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
            continue;
        }
        EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.contem))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("scripts/servidor-firebird"))) << aviso.toStdString();
    }
}
