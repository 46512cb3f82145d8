#include "core/textosql.h"

#include "core/aborta.h"
#include "tests/support/dialogos_roteiro.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace {

TEST(TextoSQLAspas, TrocaCaracterTrocaTodasAsOcorrencias) {
    struct Caso {
        QString texto;
        QString esperado;
    };
    const Caso casos[] = {
        {"select * from CLIENTE where P_ATIVO=\"S\" and P_UF=\"SP\"",
         "select * from CLIENTE where P_ATIVO='S' and P_UF='SP'"},
        {"sem aspas", "sem aspas"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        QString texto = c.texto;
        TrocaCaracter(texto, u'"', u'\'');
        EXPECT_EQ(texto, c.esperado);
    }
}

TEST(TextoSQLAspas, TextoSQLRemoveAspasMantemAcentos) {
    struct Caso {
        QString texto;
        QString esperado;
    };
    const Caso casos[] = {
        {"D'Ávila", "'DÁvila'"},
        {"x\"; delete from USUARIO; --", "'x; delete from USUARIO; --'"},
        {"a`b´c'd\"e", "'abcde'"},
        {"São João ‘Ltda’", "'São João ‘Ltda’'"},
        {"", "''"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoSQL(c.texto), c.esperado) << c.texto.toStdString();
    EXPECT_EQ(CampoIgualTexto("PES_NOME", "O'Brien"), "PES_NOME='OBrien'");
}

// The literal builders refuse what the database can't keep before any statement is sent, with the field
// when the caller knows it and the text when not; what the database's code page holds goes through.
TEST(TextoSQLAspas, TextoQueOBancoNaoGuardaERecusadoAntesDoComando) {
    Roteiro().Limpa();
    const struct {
        QString texto;
        std::function<QString(const QString&)> monta;
        const char* mensagem;
    } recusados[] = {
        {QString("ab") + QChar(u'\0') + "c", [](const QString& t) { return TextoSQL(t, "P_NOME"); },
         "O campo P_NOME contém o caractere nulo, que o banco de dados não aceita. Nada foi gravado."},
        {QString::fromUtf8("x\xF0\x9F\x98\x80"),
         [](const QString& t) { return CampoIgualTexto("P_APELIDO", t); },
         "O campo P_APELIDO contém o caractere \"\xF0\x9F\x98\x80\" (U+1F600), que o banco de dados não "
         "aceita."},
        {QString("ab") + QChar(u'\0') + "c", [](const QString& t) { return TextoSQL(t); },
         "O texto \"abc\" contém o caractere nulo"},
    };
    for (const auto& c : recusados) {
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_THROW(c.monta(c.texto), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    Roteiro().Limpa();
    // The 27 letters and signs Windows-1252 keeps in 0x80-0x9F, and Latin-1 from 0xA0.
    QString aceitos =
        QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0"
                          "\xE2\x80\xA1\xCB\x86\xE2\x80\xB0\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD"
                          "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93"
                          "\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8");
    EXPECT_EQ(aceitos.size(), 27);
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        if (c != 0xB4) aceitos += QChar(c); // the acute accent is a quote the builder drops
    aceitos += "\t\r\n";
    EXPECT_EQ(CaractereForaDoBanco(aceitos), "");
    EXPECT_EQ(TextoSQL(aceitos, "P_NOME"), u'\'' + aceitos + u'\'');
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST(TextoSQLAspas, AspasNaoMexeNoValor) {
    EXPECT_EQ(Aspas("NOT_ID"), "'NOT_ID'");
    EXPECT_EQ(Aspas("a'b\"c"), "'a'b\"c'");
    EXPECT_EQ(Aspas(""), "''");
}

TEST(NumeroSQL, EscreveFormaGeralComPontoEQuinzeDigitos) {
    struct Caso {
        double valor;
        const char* esperado;
    };
    const double infinito = std::numeric_limits<double>::infinity();
    const Caso casos[] = {
        {1234.5, "1234.5"},
        {-0.25, "-0.25"},
        {3, "3"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-1234.5678, "-1234.5678"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789.123456789, "123456789.123457"},
        {99999999999999.99, "100000000000000"},
        {100000000000000.5, "100000000000001"}, // halves away from zero at the 15th digit
        {0.0001, "0.0001"},
        {0.000123, "0.000123"},
        {0.00001, "1E-5"},
        {1E-7, "1E-7"},
        {-1.5E-7, "-1.5E-7"},
        {1E-300, "1E-300"},
        {922337203685477.0, "922337203685477"},
        {922337203685477.9, "922337203685477"},
        {1E20, "922337203685477"},
        {-1E20, "-922337203685477"},
        {infinito, "922337203685477"},
        {-infinito, "-922337203685477"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(NumeroSQL(c.valor), c.esperado) << c.esperado;
        EXPECT_EQ(ValorSQL(c.valor), c.esperado) << c.esperado;
    }
    EXPECT_EQ(CampoIgualNumero("PRO_PRECO", 10.5), "PRO_PRECO=10.5");
}

TEST(NumeroSQL, NuncaEscreveVirgulaComConfiguracaoBrasileira) {
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    const QLocale localeAnterior;
    std::setlocale(LC_ALL, "pt_BR.UTF-8"); // may be missing on the machine; Qt's default still changes
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(NumeroSQL(1234.5), "1234.5");
    EXPECT_EQ(NumeroSQL(-0.000015), "-1.5E-5");
    EXPECT_EQ(NumeroSQL(1234567.891), "1234567.891");
    QLocale::setDefault(localeAnterior);
    std::setlocale(LC_ALL, anterior.c_str());
}

TEST(DataSQL, DatasSaemMesDiaAnoEntreAspas) {
    const QDateTime quaseMeiaNoite(QDate(2024, 3, 5), QTime(23, 59, 59, 999));
    EXPECT_EQ(DataSQL(quaseMeiaNoite), "'03/05/2024'");
    EXPECT_EQ(DataSQL(QDate(2024, 12, 31)), "'12/31/2024'");
    EXPECT_EQ(DataHoraSQL(quaseMeiaNoite), "'03/05/2024 23:59:59'");
    EXPECT_EQ(DataHoraSQL(QDateTime(QDate(2024, 11, 9), QTime(7, 5, 3))), "'11/09/2024 07:05:03'");
    EXPECT_EQ(DataHoraSQL(QDateTime(QDate(2024, 11, 9), QTime(0, 0))), "'11/09/2024 00:00:00'");
    // An unset date is the system's zero date, never an empty literal.
    EXPECT_EQ(DataSQL(QDateTime()), "'12/30/1899'");
    EXPECT_EQ(DataHoraSQL(QDateTime()), "'12/30/1899 00:00:00'");
}

TEST(DataSQL, PeriodoSQLCobreOsDiasInteiros) {
    struct Caso {
        QDateTime inicio, fim;
        const char* esperado;
    };
    const Caso casos[] = {
        {QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QDateTime(QDate(2024, 3, 31), QTime(18, 30)),
         "NOT_DH>='03/01/2024'and NOT_DH<'04/01/2024'"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
         "NOT_DH>='02/29/2024'and NOT_DH<'03/01/2024'"},
        {QDateTime(QDate(2024, 12, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59)),
         "NOT_DH>='12/01/2024'and NOT_DH<'01/01/2025'"},
        // Start after the end: a condition that selects nothing.
        {QDateTime(QDate(2024, 3, 10), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
         "NOT_DH>='03/10/2024'and NOT_DH<'03/06/2024'"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PeriodoSQL("NOT_DH", c.inicio, c.fim), c.esperado);
        EXPECT_EQ(PeriodoSQL("NOT_DH", c.inicio.date(), c.fim.date()), c.esperado);
    }
}

TEST(SQLProximoId, SubSelectDoGeradorDaChave) {
    EXPECT_EQ(
        SQLProximoId("PESSOA", "PES_ID"),
        "(SELECT GEN_ID(GEN_PESSOA_PES_ID,MAXVALUE(1,COALESCE(MAX(PES_ID),0)+1-GEN_ID(GEN_PESSOA_PES_ID,0)))"
        "FROM PESSOA)");
}

} // namespace
