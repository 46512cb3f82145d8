#include "core/documentos.h"

#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace {

struct CasoValidade {
    const char* texto;
    bool valido;
};

// 41738296040 and 38471056000105 were worked out from the check-digit rules.
TEST(DocumentosCPF, AceitaSoOnzeDigitosComDigitosVerificadoresCertos) {
    const CasoValidade casos[] = {
        {"41738296040", true},
        {"  41738296040 ", true},  // blanks around are trimmed
        {"41738296050", false},    // first check digit changed
        {"41738296041", false},    // second check digit changed
        {"417.382.960-40", false}, // callers pass digits only
        {"4173829604", false},     // ten digits
        {"417382960400", false},   // twelve digits
        {"4173829604A", false},
        {"00000000000", false},
        {"11111111111", false}, // check digits right, but one digit repeated is no CPF
        {"", false},
    };
    for (const CasoValidade& c : casos)
        EXPECT_EQ(ValidaCPF(c.texto), c.valido) << c.texto;
}

// Every one of these has right check digits; the Receita treats them all as invalid.
TEST(DocumentosCPF, UmDigitoRepetidoRecusado) {
    for (char d = '0'; d <= '9'; ++d) {
        const QString cpf(11, QChar(d));
        EXPECT_FALSE(ValidaCPF(cpf)) << cpf.toStdString();
        EXPECT_FALSE(ValidaCPF(u' ' + cpf + u' ')) << cpf.toStdString();
    }
    // one digit off the repetition is an ordinary number again
    EXPECT_TRUE(ValidaCPF(QStringLiteral("11111111200")));
}

// 12ABC34501DE35 is the Receita's own example of the alphanumeric CNPJ; ZB4K7Q2W000103 was worked out
// from its rule. A numeric CNPJ is the case without letters and keeps its check digits.
TEST(DocumentosCNPJ, DozeDigitosOuLetrasMaiusculasEDoisDigitosVerificadores) {
    // clang-format off
    const CasoValidade casos[] = {
        {"38471056000105", true},
        {" 38471056000105  ", true},
        {"38471056000115", false},     // first check digit changed
        {"38471056000106", false},     // second check digit changed
        {"38.471.056/0001-05", false}, // the mask goes through NormalizaCPFCNPJ first
        {"3847105600010", false},
        {"00000000000000", false},
        {"12ABC34501DE35", true},
        {"ZB4K7Q2W000103", true},
        {"12ABC34501DE36", false},     // second check digit changed
        {"12ABC34501DE45", false},     // first check digit changed
        {"12ABD34501DE35", false},     // one letter changed
        {"12abc34501de35", false},     // lower case is not the stored form
        {"12ABC34501DE3A", false},     // the check digits are digits
        {"12AB-34501DE35", false},
        {"12ÁBC34501DE35", false},     // only A to Z
    };
    // clang-format on
    for (const CasoValidade& c : casos)
        EXPECT_EQ(ValidaCNPJ(c.texto), c.valido) << c.texto;
}

TEST(DocumentosCNPJ, NormalizaComoDigitadoOuRecebido) {
    const struct {
        const char* texto;
        const char* normalizado;
        const char* formatado;
        bool valido;
    } casos[] = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35", "12.ABC.345/01DE-35", true},
        {"12.abc.345/01de-35", "12ABC34501DE35", "12.ABC.345/01DE-35", true}, // typed lower case
        {" zb4k7q2w000103 ", "ZB4K7Q2W000103", "ZB.4K7.Q2W/0001-03", true},
        {"38.471.056/0001-05", "38471056000105", "38.471.056/0001-05", true},
        {"417.382.960-40", "41738296040", "417.382.960-40", false}, // a CPF stays a CPF
        {"12.ABC.345/01DE-36", "12ABC34501DE36", "12.ABC.345/01DE-36", false},
        {"4173829604", "4173829604", "4173829604", false}, // ten characters stay bare
        {"", "", "", false},
    };
    for (const auto& c : casos) {
        const QString normalizado = NormalizaCPFCNPJ(QString::fromUtf8(c.texto));
        EXPECT_EQ(normalizado, QString::fromUtf8(c.normalizado)) << c.texto;
        EXPECT_EQ(FormataCPFCNPJ(QString::fromUtf8(c.texto)), QString::fromUtf8(c.formatado)) << c.texto;
        EXPECT_EQ(ValidaCNPJ(normalizado), c.valido) << c.texto;
    }
}

TEST(DocumentosFormatacao, FormataPelaQuantidadeDeCaracteres) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"41738296040", "417.382.960-40"},
        {"38471056000105", "38.471.056/0001-05"},
        {"38.471.056/0001-05", "38.471.056/0001-05"}, // formatted again the same way
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"417 382 960 40", "417.382.960-40"},
        {"4173829604", "4173829604"}, // ten digits stay bare
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataCPFCNPJ(c.texto), c.esperado) << c.texto;
}

TEST(DocumentosInscricaoEstadual, NormalizaParaAFormaGuardada) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"", "ISENTO"},
        {"   ", "ISENTO"},
        {"isento", "ISENTO"},
        {" Isento ", "ISENTO"},
        {"12.345.678-NO", "12345678"},
        {"12345678 me", "12345678"}, // suffix and the blanks before it dropped
        {"123_456_789-PP", "123456789"},
        {"AB", "AB"},
        {"NO", "NO"},   // too short to lose a suffix
        {"a-b", "A-B"}, // short once cleaned: kept with its separators
        {" 110.042.490.114 ", "110042490114"},
        {"p-01100424.3/002", "P011004243/002"}, // only points, hyphens and underscores go
    };
    for (const auto& c : casos)
        EXPECT_EQ(NormalizaIE(c.texto), c.esperado) << c.texto;
}

TEST(DocumentosInscricaoEstadual, VaziaOuZeradaRecusadaComMensagemQuandoPedida) {
    Roteiro().EsperaMensagem("Inscrição Estadual  inválida para SP");
    EXPECT_FALSE(ValidaIE("", "SP", true));
    Roteiro().EsperaMensagem("Inscrição Estadual 000.000.000 inválida para RJ");
    EXPECT_FALSE(ValidaIE("000.000.000", "RJ", true));

    // Without the message the check alone decides, silently.
    EXPECT_FALSE(ValidaIE("", "SP", false));
    EXPECT_FALSE(ValidaIE("00000000", "RJ", false));
    EXPECT_EQ(Roteiro().Mensagens().size(), 2);
}

TEST(DocumentosInscricaoEstadual, InvalidaMostraMensagemSoQuandoPedida) {
    Roteiro().EsperaMensagem("Inscrição Estadual 81473022 inválida para RJ");
    EXPECT_FALSE(ValidaIE("81473022", "RJ", true));
    EXPECT_FALSE(ValidaIE("81473022", "RJ", false));
    EXPECT_TRUE(ValidaIE("81473021", "RJ", true));
    EXPECT_TRUE(ValidaIE("ISENTO", "BA", true));
    // The stored form of a typed registration passes the check.
    EXPECT_TRUE(ValidaIE(NormalizaIE("p-02481357.1/001"), "SP", true));
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);
}

TEST(DocumentosEAN13, AceitaTrezeDigitosComDigitoVerificadorCerto) {
    const CasoValidade casos[] = {
        {"7891045236713", true},  {"7891045236714", false},  {"789104523671", false},
        {"789104523671A", false}, {"7891045236713 ", false}, {"", false},
    };
    for (const CasoValidade& c : casos)
        EXPECT_EQ(ValidaEAN13(c.texto), c.valido) << c.texto;
}

// The NF-e's cEAN takes every GTIN length: the UPC of an imported product, the DUN-14 of a box and the
// EAN-8 of a small package are as much its code as an EAN-13.
TEST(DocumentosGTIN, AceitaOitoDozeTrezeEQuatorzeDigitosComDigitoVerificadorCerto) {
    const CasoValidade casos[] = {
        {"7891045236713", true},    {"7891045236714", false},  {"036000291452", true},
        {"036000291453", false},    {"96385074", true},        {"96385075", false},
        {"17891045236710", true},   {"17891045236711", false}, {"12345678901", false},
        {"789104523671A", false},   {"7891045236713 ", false}, {"", false},
        {"123456789012345", false}, {"1234567", false},
    };
    for (const CasoValidade& c : casos)
        EXPECT_EQ(ValidaGTIN(c.texto), c.valido) << c.texto;
}

TEST(DocumentosNCM, MascaraComZerosAEsquerdaOuZeradaForaDaFaixa) {
    const struct {
        int ncm;
        const char* esperado;
    } casos[] = {
        {84713012, "8471.30.12"}, {1234567, "0123.45.67"},   {99999999, "9999.99.99"},  {1, "0000.00.01"},
        {0, "0000.00.00"},        {-84713012, "0000.00.00"}, {100000000, "0000.00.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MascaraNCM(c.ncm), c.esperado) << c.ncm;
}

TEST(DocumentosUF, ValidasSaoOs27EstadosEExteriorEmMaiusculas) {
    for (const char* uf :
         {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
          "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"})
        EXPECT_TRUE(UFValida(uf)) << uf;
    for (const char* uf : {"ba", "Sp", " BA", "BA ", "XX", "BR", "", "BAH"})
        EXPECT_FALSE(UFValida(uf)) << uf;
}

TEST(DocumentosUF, CodigoIBGEDosDoisLados) {
    EXPECT_EQ(CodigoIBGEUF("RO"), "11");
    EXPECT_EQ(CodigoIBGEUF("BA"), "29");
    EXPECT_EQ(CodigoIBGEUF("SP"), "35");
    EXPECT_EQ(CodigoIBGEUF("MS"), "50");
    EXPECT_EQ(CodigoIBGEUF("DF"), "53");
    EXPECT_EQ(CodigoIBGEUF("ba"), "99");
    EXPECT_EQ(CodigoIBGEUF("EX"), "99");
    EXPECT_EQ(CodigoIBGEUF(""), "99");

    EXPECT_EQ(UFCodigoIBGE(29), "BA");
    EXPECT_EQ(UFCodigoIBGE(43), "RS");
    for (int codigo : {99, 0, 30, 34, 54, -29})
        EXPECT_EQ(UFCodigoIBGE(codigo), "EX") << codigo;

    // Every state goes and comes back, so neither direction can drift from the other.
    QStringList codigos;
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}) {
        const QString codigo = CodigoIBGEUF(uf);
        EXPECT_EQ(codigo.size(), 2) << uf;
        EXPECT_EQ(UFCodigoIBGE(codigo.toInt()), uf);
        EXPECT_FALSE(codigos.contains(codigo)) << uf << " repete " << codigo.toStdString();
        codigos << codigo;
    }
}

} // namespace

// Every state's offset from UTC (no daylight saving since 2019), and the date-time written with it.
TEST(DocumentosUF, FusoHorarioDeCadaEstado) {
    const std::pair<const char*, int> casos[] = {
        {"AC", -5}, {"AM", -4}, {"RO", -4}, {"RR", -4}, {"MT", -4}, {"MS", -4}, {"AL", -3}, {"AP", -3},
        {"BA", -3}, {"CE", -3}, {"DF", -3}, {"ES", -3}, {"GO", -3}, {"MA", -3}, {"MG", -3}, {"PA", -3},
        {"PB", -3}, {"PE", -3}, {"PI", -3}, {"PR", -3}, {"RJ", -3}, {"RN", -3}, {"RS", -3}, {"SC", -3},
        {"SE", -3}, {"SP", -3}, {"TO", -3}, {"EX", -3}, {"", -3},
    };
    const QDateTime meioDia(QDate(2024, 1, 2), QTime(9, 5, 3));
    for (const auto& [uf, horas] : casos) {
        EXPECT_EQ(FusoHorarioUF(QLatin1String(uf)), horas) << uf;
        EXPECT_EQ(DataHoraComFusoUF(meioDia, QLatin1String(uf)),
                  QStringLiteral("2024-01-02T09:05:03-0%1:00").arg(-horas))
            << uf;
    }
}

// A date-time of a summer-time year carries the offset the state kept then (own XMLs rebuilt, the dates of
// earlier years' documents), by the zone's history, not today's offset.
TEST(DocumentosUF, FusoDoVeraoDeAnosPassados) {
    const struct {
        const char* uf;
        QDateTime local;
        const char* esperado;
    } casos[] = {
        {"SP", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "2018-01-15T10:00:00-02:00"},
        {"SP", QDateTime(QDate(2018, 3, 15), QTime(10, 0)), "2018-03-15T10:00:00-03:00"},
        {"RS", QDateTime(QDate(2019, 1, 10), QTime(8, 30)), "2019-01-10T08:30:00-02:00"},
        {"MS", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "2018-01-15T10:00:00-03:00"},
        {"BA", QDateTime(QDate(2012, 1, 15), QTime(10, 0)), "2012-01-15T10:00:00-02:00"},
        {"BA", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "2018-01-15T10:00:00-03:00"},
        {"AM", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "2018-01-15T10:00:00-04:00"},
        {"SP", QDateTime(QDate(2026, 1, 15), QTime(10, 0)), "2026-01-15T10:00:00-03:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DataHoraComFusoUF(c.local, QLatin1String(c.uf)), QLatin1String(c.esperado)) << c.uf;
}

// The present moment on the state's clock is the company clock's instant (the one dhEmi takes), not this
// workstation's: a workstation whose clock is off got its cancellation or CC-e refused (dhEvento used to
// come from the machine's clock, which the fixed instant below is far from).
TEST(DocumentosUF, AgoraNoRelogioDoEstado) {
    const RelogioFixo relogio(QDateTime(QDate(2024, 5, 20), QTime(13, 0, 7), Qt::UTC));
    const struct {
        const char* uf;
        const char* agora;
    } casos[] = {{"AC", "2024-05-20T08:00:07-05:00"},
                 {"MT", "2024-05-20T09:00:07-04:00"},
                 {"SP", "2024-05-20T10:00:07-03:00"}};
    for (const auto& c : casos)
        EXPECT_EQ(AgoraComFusoUF(QLatin1String(c.uf)), QLatin1String(c.agora)) << c.uf;
}
