// ICMS rates: between two states, and inside each state by NCM, PPB and the date of every change.
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"
#include "tests/support/interruptor_teste.h"

#include <gtest/gtest.h>

namespace {

const QString Empresa = QStringLiteral("12345678000190");
const QString Comum = QStringLiteral("0101.21.00"); // in no state's list
const QString Computador = QStringLiteral("8471.30.12");
const QString Celular = QStringLiteral("8517.13.00");

QDateTime Dia(int dia, int mes, int ano, int hora = 0, int minuto = 0) {
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

Moeda M(double v) {
    return Moeda::DeDouble(v);
}

class Aliquotas : public ::testing::Test {
protected:
    void SetUp() override {
        hoje_ = DataHoraServidor;
        midia_ = DataInicioMidiaBA;
        cnpj_ = CNPJEmpresa;
        DataHoraServidor = Dia(1, 6, 2024, 10);
        DataInicioMidiaBA = QDate(2017, 2, 1);
        CNPJEmpresa = Empresa;
    }
    void TearDown() override {
        DataHoraServidor = hoje_;
        DataInicioMidiaBA = midia_;
        CNPJEmpresa = cnpj_;
    }

private:
    QDateTime hoje_;
    QDate midia_;
    QString cnpj_;
};

struct CasoInterno {
    const char* uf;
    bool ppb;
    QString ncm;
    QDateTime data;
    double aliquota;
    double fatorDifal = 1;
};

Moeda FcpEsperado(const QString& uf, const QDateTime& data) {
    if (uf == u"AL") return Moeda(1);
    if (uf == u"RJ") return data >= Dia(30, 3, 2016) ? Moeda(2) : Moeda(1);
    return Moeda();
}

void Confere(const std::vector<CasoInterno>& casos) {
    for (const CasoInterno& c : casos) {
        Moeda fcp = M(99), fator = M(99);
        const Moeda aliquota = TdmoB::AliqIcmsInterna(c.uf, c.ppb, c.ncm, fcp, c.data, fator);
        const std::string rotulo = std::string(c.uf) + " ppb=" + (c.ppb ? "S" : "N") + " " +
                                   c.ncm.toStdString() + " " +
                                   c.data.toString("dd/MM/yyyy HH:mm").toStdString();
        EXPECT_EQ(aliquota, M(c.aliquota)) << rotulo << " gave " << aliquota.Texto().toStdString();
        EXPECT_EQ(fcp, FcpEsperado(c.uf, c.data)) << rotulo;
        EXPECT_EQ(fator, M(c.fatorDifal)) << rotulo;
    }
}

TEST_F(Aliquotas, InternaDeCadaEstadoNoDiaDaMudanca) {
    Confere({
        {"AC", false, Comum, Dia(31, 3, 2023, 23, 59), 17},
        {"AC", false, Comum, Dia(1, 4, 2023), 19},
        {"AL", false, Comum, Dia(31, 3, 2023, 23, 59), 17},
        {"AL", false, Comum, Dia(1, 4, 2023, 8), 19},
        {"AM", false, Comum, Dia(28, 3, 2023, 23, 59), 18},
        {"AM", false, Comum, Dia(29, 3, 2023), 20},
        {"AP", true, Computador, Dia(1, 1, 2025), 18},
        {"BA", false, Comum, Dia(21, 3, 2023, 23, 59), 18},
        {"BA", false, Comum, Dia(22, 3, 2023), 19},
        {"BA", false, Comum, Dia(6, 2, 2024, 23, 59), 19},
        {"BA", false, Comum, Dia(7, 2, 2024), 20.5},
        {"BA", false, Computador, Dia(1, 1, 2010), 12},
        {"BA", false, Computador, Dia(1, 1, 2025), 12},
        {"CE", false, Comum, Dia(31, 12, 2023, 23, 59), 18},
        {"CE", false, Comum, Dia(1, 1, 2024), 20},
        {"CE", false, Computador, Dia(1, 1, 2024), 7, 0.3889},
        {"CE", false, QStringLiteral("84713012"), Dia(1, 1, 2020), 7, 0.3889},
        {"DF", false, Comum, Dia(20, 1, 2024, 23, 59), 18},
        {"DF", false, Comum, Dia(21, 1, 2024), 20},
        {"DF", false, QStringLiteral("85176299"), Dia(1, 1, 2024), 12},
        // Phones are in the DF headings but never take its rate.
        {"DF", false, Celular, Dia(20, 1, 2024), 18},
        {"DF", false, Celular, Dia(21, 1, 2024), 20},
        {"ES", true, Computador, Dia(1, 1, 2024), 17},
        {"GO", false, Comum, Dia(31, 3, 2024, 23, 59), 17},
        {"GO", false, Comum, Dia(1, 4, 2024), 19},
        {"GO", false, Computador, Dia(1, 4, 2024), 7},
        {"MA", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"MA", false, Comum, Dia(1, 4, 2023), 20},
        {"MA", false, Comum, Dia(18, 2, 2024, 23, 59), 20},
        {"MA", false, Comum, Dia(19, 2, 2024), 22},
        {"MA", false, Computador, Dia(19, 2, 2024), 12},
        {"MG", true, Computador, Dia(1, 1, 2024), 7},
        {"MG", false, Computador, Dia(1, 1, 2024), 18},
        {"MG", true, Comum, Dia(1, 1, 2024), 18},
        {"MS", false, Comum, Dia(1, 1, 2024), 17},
        {"MT", false, Comum, Dia(1, 1, 2024), 17},
        {"PA", false, Comum, Dia(15, 3, 2023, 23, 59), 17},
        {"PA", false, Comum, Dia(16, 3, 2023), 19},
        {"PB", false, Comum, Dia(31, 12, 2023, 23, 59), 18},
        {"PB", false, Comum, Dia(1, 1, 2024), 20},
        {"PB", false, Computador, Dia(1, 1, 2024), 7},
        {"PE", false, Comum, Dia(31, 12, 2023, 23, 59), 18},
        {"PE", false, Comum, Dia(1, 1, 2024), 20.5},
        {"PE", false, Computador, Dia(1, 1, 2024), 7.41},
        {"PE", false, QStringLiteral("8473.50.10"), Dia(1, 1, 2024), 12.7},
        {"PI", false, Comum, Dia(7, 3, 2023, 23, 59), 18},
        {"PI", false, Comum, Dia(8, 3, 2023), 21},
        {"PI", false, Computador, Dia(8, 3, 2023), 12},
        {"PR", false, Comum, Dia(12, 3, 2023, 23, 59), 18},
        {"PR", false, Comum, Dia(13, 3, 2023), 19},
        {"PR", false, Comum, Dia(11, 3, 2024, 23, 59), 19},
        {"PR", false, Comum, Dia(12, 3, 2024), 19.5},
        {"RJ", false, Comum, Dia(29, 3, 2016, 23, 59), 18},
        {"RJ", false, Comum, Dia(30, 3, 2016), 18},
        {"RJ", false, Comum, Dia(19, 3, 2024, 23, 59), 18},
        {"RJ", false, Comum, Dia(20, 3, 2024), 22},
        {"RJ", true, Comum, Dia(20, 3, 2024), 7},
        {"RJ", true, QStringLiteral("85171300"), Dia(20, 3, 2024), 22},
        {"RN", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"RN", false, Comum, Dia(1, 4, 2023), 20},
        {"RN", false, Comum, Dia(31, 12, 2023, 23, 59), 20},
        {"RN", false, Comum, Dia(1, 1, 2024), 18},
        {"RO", false, Comum, Dia(31, 12, 2023, 23, 59), 17.5},
        {"RO", false, Comum, Dia(1, 1, 2024), 18},
        {"RR", false, Comum, Dia(29, 3, 2023, 23, 59), 17},
        {"RR", false, Comum, Dia(30, 3, 2023), 20},
        {"RS", true, Computador, Dia(1, 1, 2024), 18},
        {"SC", false, Comum, Dia(1, 1, 2024), 17},
        {"SC", false, QStringLiteral("84713019"), Dia(1, 1, 2024), 12},
        {"SE", false, Comum, Dia(19, 3, 2023, 23, 59), 18},
        {"SE", false, Comum, Dia(20, 3, 2023), 22},
        {"SE", false, Comum, Dia(16, 4, 2023, 23, 59), 22},
        {"SE", false, Comum, Dia(17, 4, 2023), 19},
        {"SE", false, Computador, Dia(31, 12, 2019, 23, 59), 7},
        {"SE", false, Computador, Dia(1, 1, 2020), 12},
        {"SP", false, Comum, Dia(1, 1, 2024), 18},
        {"SP", true, Comum, Dia(1, 1, 2024), 12},
        {"SP", true, Celular, Dia(1, 1, 2024), 18},
        {"SP", false, QStringLiteral("85176299"), Dia(1, 1, 2024), 12},
        {"SP", false, QStringLiteral("8542.31.90"), Dia(25, 4, 2022, 23, 59), 12},
        {"SP", false, QStringLiteral("8542.31.90"), Dia(26, 4, 2022), 13.3},
        {"SP", true, QStringLiteral("85423190"), Dia(15, 1, 2023, 23, 59), 13.3},
        {"SP", false, QStringLiteral("8542.31.90"), Dia(16, 1, 2023), 12},
        {"TO", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"TO", false, Comum, Dia(1, 4, 2023), 20},
        // Not a state as written: no rate, no FCP, factor 1.
        {"EX", false, Comum, Dia(1, 1, 2024), 0},
        {"", false, Comum, Dia(1, 1, 2024), 0},
        {"sp", true, Comum, Dia(1, 1, 2024), 0},
        {" SP", false, Comum, Dia(1, 1, 2024), 0},
    });
}

TEST_F(Aliquotas, ListasDeCePbPeDesligadasPorEmpresa) {
    {
        const InterruptorTeste semReducao(QStringLiteral("RegraSemReducaoCePbPe"),
                                          QStringLiteral("12345678"));
        Confere({
            {"CE", false, Computador, Dia(1, 1, 2024), 20},
            {"CE", false, Computador, Dia(31, 12, 2023), 18},
            {"PB", false, Computador, Dia(1, 1, 2024), 20},
            {"PE", false, Computador, Dia(1, 1, 2024), 20.5},
            {"PE", false, QStringLiteral("84735010"), Dia(31, 12, 2023), 18},
            // The other states' lists still apply.
            {"GO", false, Computador, Dia(1, 1, 2024), 7},
        });
    }
    Confere({{"CE", false, Computador, Dia(1, 1, 2024), 7, 0.3889}});
}

TEST_F(Aliquotas, BahiaMidiasSaemDaCargaReduzidaNoCorte) {
    const QString midia = QStringLiteral("8523.29.90");
    // Judged on today's date: past the cut-off they take the ordinary rate of the note's date.
    Confere({{"BA", false, midia, Dia(1, 1, 2016), 18}, {"BA", false, midia, Dia(1, 1, 2025), 20.5}});
    DataHoraServidor = Dia(31, 1, 2017, 23, 59);
    Confere({{"BA", false, midia, Dia(1, 1, 2016), 12}, {"BA", false, midia, Dia(1, 1, 2025), 12}});
    DataHoraServidor = Dia(1, 2, 2017);
    Confere({{"BA", false, midia, Dia(1, 1, 2016), 18}});
}

TEST_F(Aliquotas, Interestadual) {
    const struct {
        const char* origem;
        const char* destino;
        double aliquota;
    } casos[] = {
        {"sp ", "BA", 7},
        {"BA", "SP", 12},
        {"SP", "MG", 12},
        {"ES", "BA", 12},
        {"rj", " ex", 7},
        {"SC", "ES", 7},
        {"PR", "AM", 7},
        {"RS", "go", 7},
        {"MG", "RJ", 12},
        {"AM", "SP", 12},
        {"BA", "BA", 20.5}, // Bahia's own rate today
        {"SP", "sp", 18},
        {"rj", "RJ", 22},
        // Same state: no NCM exception, so Ceará's list never applies.
        {"CE", "CE", 20},
        {"XX", "XX", 0},
        {"", "", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmoB::AliqIcmsInterestadual(c.origem, c.destino), M(c.aliquota))
            << c.origem << "->" << c.destino;

    DataHoraServidor = Dia(6, 2, 2024, 23, 59);
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("BA", "BA"), M(19));
    DataHoraServidor = Dia(7, 2, 2024);
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("BA", "BA"), M(20.5));
}

} // namespace
