// ICMS rates: between two states, and inside each state by NCM, PPB and the date of every change.
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"
#include "tests/support/interruptor_teste.h"

#include <gtest/gtest.h>

#include <optional>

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
    // Lei 7.767/2015 added the 1 % on the goods outside the list from 01/01/2016; none before.
    if (uf == u"AL") return data >= Dia(1, 1, 2016) ? Moeda(1) : Moeda();
    // Lei Complementar 167/2015: 2 points from 28/03/2016 (this said 30/03 before).
    if (uf == u"RJ") return data >= Dia(28, 3, 2016) ? Moeda(2) : Moeda(1);
    // Lei 9.177/2023 (Lei 4.731/2002 art. 2º-A): 1 % on goods in general from 01/05/2023 (RICMS/SE art.
    // 40-B, Decreto 295/2023); it had none.
    if (uf == u"SE") return data >= Dia(1, 5, 2023) ? Moeda(1) : Moeda();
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
        {"AL", false, Comum, Dia(31, 12, 2015, 23, 59), 17},
        {"AL", false, Comum, Dia(1, 1, 2016), 17},
        {"AL", false, Comum, Dia(31, 3, 2023, 23, 59), 17},
        {"AL", false, Comum, Dia(1, 4, 2023, 8), 19},
        // Lei 9.776/2025: 20,5 % from 01/04/2026; the table held 19 on.
        {"AL", false, Comum, Dia(31, 3, 2026, 23, 59), 19},
        {"AL", false, Comum, Dia(1, 4, 2026), 20.5},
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
        // The 7 % load stays, over 20 % from 2024: the DIFAL base takes 35 %, not 38,89 % (Lei 18.665/2023,
        // art. 61, I, z; Lei 18.305/2023, art. 5). This asserted 0,3889 in 2024, a DIFAL of 2,33 % where
        // 7 - 12 x 0,35 = 2,80 % is due.
        {"CE", false, Computador, Dia(31, 12, 2023, 23, 59), 7, 0.3889},
        {"CE", false, Computador, Dia(1, 1, 2024), 7, 0.35},
        {"CE", false, QStringLiteral("84713012"), Dia(1, 1, 2020), 7, 0.3889},
        // The 2016 rises, the day before and the day of each (the first rows held the new rate before).
        {"AM", false, Comum, Dia(5, 1, 2016, 23, 59), 17},
        {"AM", false, Comum, Dia(6, 1, 2016), 18},
        {"BA", false, Comum, Dia(9, 3, 2016, 23, 59), 17},
        {"BA", false, Comum, Dia(10, 3, 2016), 18},
        {"DF", false, Comum, Dia(31, 12, 2015, 23, 59), 17},
        {"DF", false, Comum, Dia(1, 1, 2016), 18},
        {"RO", false, Comum, Dia(19, 3, 2016, 23, 59), 17},
        {"RO", false, Comum, Dia(20, 3, 2016), 17.5},
        {"RO", false, Comum, Dia(11, 1, 2024, 23, 59), 17.5},
        {"RO", false, Comum, Dia(12, 1, 2024), 19.5},
        // Lei 7.326/2023 took effect on 22/01/2024 (Ato Declaratório Interpretativo SUREC 1/2024); the
        // table said 21/01.
        {"DF", false, Comum, Dia(21, 1, 2024, 23, 59), 18},
        {"DF", false, Comum, Dia(22, 1, 2024), 20},
        {"DF", false, QStringLiteral("85176299"), Dia(1, 1, 2024), 12},
        // Phones are in the DF headings but never take its rate.
        {"DF", false, Celular, Dia(21, 1, 2024), 18},
        {"DF", false, Celular, Dia(22, 1, 2024), 20},
        {"ES", true, Computador, Dia(1, 1, 2024), 17},
        {"GO", false, Comum, Dia(31, 3, 2024, 23, 59), 17},
        {"GO", false, Comum, Dia(1, 4, 2024), 19},
        {"GO", false, Computador, Dia(1, 4, 2024), 7},
        {"MA", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"MA", false, Comum, Dia(1, 4, 2023), 20},
        {"MA", false, Comum, Dia(18, 2, 2024, 23, 59), 20},
        {"MA", false, Comum, Dia(19, 2, 2024), 22},
        {"MA", false, Computador, Dia(19, 2, 2024), 12},
        // Lei 12.426/2024.
        {"MA", false, Comum, Dia(22, 2, 2025, 23, 59), 22},
        {"MA", false, Comum, Dia(23, 2, 2025), 23},
        {"MA", false, Comum, Dia(14, 12, 2026), 23},
        {"MG", true, Computador, Dia(1, 1, 2024), 7},
        {"MG", false, Computador, Dia(1, 1, 2024), 18},
        {"MG", true, Comum, Dia(1, 1, 2024), 18},
        {"MS", false, Comum, Dia(1, 1, 2024), 17},
        {"MT", false, Comum, Dia(1, 1, 2024), 17},
        {"PA", false, Comum, Dia(15, 3, 2023, 23, 59), 17},
        {"PA", false, Comum, Dia(16, 3, 2023), 19},
        // 17 % until 31/12/2015 in both (Lei 10.507/2015 in PB; Lei 10.259/1989, art. 23-B, in PE): the
        // table held 18 for every earlier day.
        {"PB", false, Comum, Dia(31, 12, 2015, 23, 59), 17},
        {"PB", false, Comum, Dia(1, 1, 2016), 18},
        {"PE", false, Comum, Dia(31, 12, 2015, 23, 59), 17},
        {"PE", false, Comum, Dia(1, 1, 2016), 18},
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
        // Lei 8.558/2024.
        {"PI", false, Comum, Dia(31, 3, 2025, 23, 59), 21},
        {"PI", false, Comum, Dia(1, 4, 2025), 22.5},
        {"PI", false, Comum, Dia(14, 12, 2026), 22.5},
        {"PR", false, Comum, Dia(12, 3, 2023, 23, 59), 18},
        {"PR", false, Comum, Dia(13, 3, 2023), 19},
        // Lei 21.850/2023, republished on 19/12/2023, from 18/03/2024 (Decreto 5.143/2024); the table said
        // 12/03.
        {"PR", false, Comum, Dia(12, 3, 2024), 19},
        {"PR", false, Comum, Dia(17, 3, 2024, 23, 59), 19},
        {"PR", false, Comum, Dia(18, 3, 2024), 19.5},
        {"RJ", false, Comum, Dia(27, 3, 2016, 23, 59), 18},
        {"RJ", false, Comum, Dia(28, 3, 2016), 18},
        {"RJ", false, Comum, Dia(19, 3, 2024, 23, 59), 18},
        // Lei 10.253/2023 raised the general rate from 18 to 20 %, the FECP's 2 on top: 22 % in all. This
        // asserted 22 as the rate, so the fund was added twice (24 %).
        {"RJ", false, Comum, Dia(20, 3, 2024), 20},
        {"RJ", false, Comum, Dia(14, 12, 2026), 20},
        {"RJ", true, Comum, Dia(20, 3, 2024), 7},
        {"RJ", true, QStringLiteral("85171300"), Dia(20, 3, 2024), 20},
        {"RN", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"RN", false, Comum, Dia(1, 4, 2023), 20},
        {"RN", false, Comum, Dia(31, 12, 2023, 23, 59), 20},
        {"RN", false, Comum, Dia(1, 1, 2024), 18},
        // Lei 11.999/2024.
        {"RN", false, Comum, Dia(19, 3, 2025, 23, 59), 18},
        {"RN", false, Comum, Dia(20, 3, 2025), 20},
        // Leis 5.629 and 5.634/2023: 19,5 % from 12/01/2024 (17,5 % in 2023). This asserted 18 % from
        // 01/01/2024, a figure no law of the state gave.
        {"RO", false, Comum, Dia(15, 7, 2023), 17.5},
        {"RO", false, Comum, Dia(31, 12, 2023, 23, 59), 17.5},
        {"RO", false, Comum, Dia(11, 1, 2024, 23, 59), 17.5},
        {"RO", false, Comum, Dia(12, 1, 2024), 19.5},
        {"RO", false, Comum, Dia(14, 12, 2026), 19.5},
        {"RR", false, Comum, Dia(29, 3, 2023, 23, 59), 17},
        {"RR", false, Comum, Dia(30, 3, 2023), 20},
        // 18 % from 2016 to 2020 (Leis 14.743/2015 and 15.238/2018), 17,5 % in 2021 (Lei 15.576/2020), 17 %
        // from 2022 (Lei 8.820/1989). This asserted 18 % on every date.
        {"RS", false, Comum, Dia(31, 12, 2015, 23, 59), 17},
        {"RS", false, Comum, Dia(1, 1, 2016), 18},
        {"RS", false, Comum, Dia(15, 6, 2018), 18},
        {"RS", false, Comum, Dia(31, 12, 2020, 23, 59), 18},
        {"RS", false, Comum, Dia(1, 1, 2021), 17.5},
        {"RS", false, Comum, Dia(31, 12, 2021, 23, 59), 17.5},
        {"RS", false, Comum, Dia(1, 1, 2022), 17},
        {"RS", true, Computador, Dia(1, 1, 2024), 17},
        {"SC", false, Comum, Dia(1, 1, 2024), 17},
        {"SC", false, QStringLiteral("84713019"), Dia(1, 1, 2024), 12},
        {"SE", false, Comum, Dia(19, 3, 2023, 23, 59), 18},
        {"SE", false, Comum, Dia(20, 3, 2023), 22},
        // Lei 9.176/2023 brought the 22 % down to 19 % from 01/04/2023; this held 22 until 16/04.
        {"SE", false, Comum, Dia(31, 3, 2023, 23, 59), 22},
        {"SE", false, Comum, Dia(1, 4, 2023), 19},
        {"SE", false, Comum, Dia(16, 4, 2023, 23, 59), 19},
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
        // The STF (ADI 7375) barred Lei 4.141/2023's 20 % before 01/01/2024; this asserted 20 % from
        // 01/04/2023.
        {"TO", false, Comum, Dia(31, 3, 2023, 23, 59), 18},
        {"TO", false, Comum, Dia(1, 4, 2023), 18},
        {"TO", false, Comum, Dia(31, 12, 2023, 23, 59), 18},
        {"TO", false, Comum, Dia(1, 1, 2024), 20},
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
    Confere({{"CE", false, Computador, Dia(1, 1, 2024), 7, 0.35}});
}

TEST_F(Aliquotas, BahiaMidiasSaemDaCargaReduzidaNoCorte) {
    const QString midia = QStringLiteral("8523.29.90");
    // Judged on the note's date, whatever today is: on the reduced list (12 %) up to 31/01/2017, then
    // Bahia's ordinary rate of the day (18 % from 10/03/2016, Lei 13.461/2015). It was judged on today's
    // date: a 2016 note took 17 after the cut-off and a 2025 one 12 before it.
    for (const QDateTime hoje : {Dia(31, 1, 2017, 23, 59), Dia(1, 2, 2017), Dia(1, 6, 2024, 10)}) {
        DataHoraServidor = hoje;
        Confere({{"BA", false, midia, Dia(1, 1, 2016), 12},
                 {"BA", false, midia, Dia(31, 1, 2017, 23, 59), 12},
                 {"BA", false, midia, Dia(1, 2, 2017), 18},
                 {"BA", false, midia, Dia(1, 1, 2025), 20.5}});
    }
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
        {"BA", "BA", 20.5}, // Bahia's own rate on the document's date
        {"SP", "sp", 18},
        {"rj", "RJ", 20},
        // Same state: no NCM exception, so Ceará's list never applies.
        {"CE", "CE", 20},
        {"XX", "XX", 0},
        {"", "", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmoB::AliqIcmsInterestadual(c.origem, c.destino, Dia(1, 6, 2024)), M(c.aliquota))
            << c.origem << "->" << c.destino;
}

// Resolução do Senado Federal 13/2012: 4 % between states for foreign goods with a national similar (origins
// 1 and 2) and national goods of more than 40 % import content (3 and 8), from 01/01/2013; every other
// origin, and any day before, takes the ordinary interstate rate.
// The figures the notes once wrote by hand, now from the table: the ordinary interstate 12, Bahia's
// reduced load 12 and the phones' margin 9 (Convênio ICMS 135/2006).
TEST_F(Aliquotas, FigurasDaTabelaAntesEscritasAMao) {
    for (const QDate dia : {QDate(2012, 1, 1), QDate(2026, 12, 14)}) {
        EXPECT_EQ(AliqIcmsInterestadualGeral(dia), M(12)) << dia.toString().toStdString();
        EXPECT_EQ(CargaReduzidaBA(dia), M(12)) << dia.toString().toStdString();
        EXPECT_EQ(MvaCelular(dia), M(9)) << dia.toString().toStdString();
    }
}

// RICMS/BA 2012 art. 266 XIII fixes the load of the IT goods at 12 %: the base reduction is what brings the
// general rate of the day (Lei 7.014/1996 art. 15 I a) down to it, 1 − 12 / rate.
TEST_F(Aliquotas, ReducaoDaCargaReduzidaBASegueAAliquotaDoDia) {
    const struct {
        QDate dia;
        const char* reducao;
    } casos[] = {
        {QDate(2016, 3, 9), "29.4118"},  // 17 %: 1 − 12/17
        {QDate(2016, 3, 10), "33.3333"}, // 18 % (Lei 13.461/2015): 1 − 12/18
        {QDate(2023, 3, 22), "36.8421"}, // 19 % (Lei 14.527/2022): 1 − 12/19
        {QDate(2024, 7, 11), "41.4634"}, // 20,5 % (Lei 14.629/2023): 1 − 12/20,5
    };
    for (const auto& c : casos)
        EXPECT_EQ(ReducaoBaseCargaReduzidaBA(c.dia).Texto(), QString::fromLatin1(c.reducao))
            << c.dia.toString(Qt::ISODate).toStdString();
}

TEST_F(Aliquotas, InterestadualDoImportadoPelaData) {
    const struct {
        char origem;
        QDate dia;
        std::optional<double> aliquota;
    } casos[] = {
        {'1', {2012, 12, 31}, {}},
        {'1', {2013, 1, 1}, 4},
        {'2', {2013, 1, 1}, 4},
        {'3', {2024, 6, 1}, 4},
        {'8', {2026, 12, 14}, 4},
        {'8', {2012, 12, 31}, {}},
        {'0', {2024, 6, 1}, {}},
        {'4', {2024, 6, 1}, {}},
        {'5', {2024, 6, 1}, {}},
        {'6', {2024, 6, 1}, {}},
        {'7', {2024, 6, 1}, {}},
        {'\0', {2024, 6, 1}, {}},
        {'1', {}, {}},
    };
    for (const auto& c : casos) {
        const std::optional<Moeda> taxa = AliqIcmsInterestadualImportado(QChar::fromLatin1(c.origem), c.dia);
        const std::optional<Moeda> esperada =
            c.aliquota ? std::optional<Moeda>(M(*c.aliquota)) : std::nullopt;
        EXPECT_EQ(taxa, esperada) << c.origem << " " << c.dia.toString("dd/MM/yyyy").toStdString();
    }
}

// Inside one state the rate is the one of the document's date, whatever today is: this took today's.
TEST_F(Aliquotas, MesmoEstadoPelaDataDoDocumento) {
    DataHoraServidor = Dia(14, 12, 2026, 10);
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("BA", "BA", Dia(6, 2, 2024, 23, 59)), M(19));
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("BA", "BA", Dia(7, 2, 2024)), M(20.5));
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("RS", "RS", Dia(10, 5, 2019)), M(18));
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("RS", "RS", Dia(10, 5, 2021)), M(17.5));
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("RS", "RS", Dia(10, 5, 2022)), M(17));
    // Between two states the date changes nothing.
    EXPECT_EQ(TdmoB::AliqIcmsInterestadual("RS", "BA", Dia(10, 5, 2019)), M(7));
}

// DIFAL to an RJ consumer on R$ 1.000,00 from another state at 12 %: the destination's 20 % less 12 %,
// and the FECP's 2 % apart (R$ 80,00 and R$ 20,00); R$ 20,00 more was charged while the rate held 22.
TEST_F(Aliquotas, DifalDoConsumidorDoRioComFecpAParte) {
    Moeda fcp, fator;
    const Moeda interna = TdmoB::AliqIcmsInterna("RJ", false, Comum, fcp, Dia(10, 6, 2025), fator);
    EXPECT_EQ(Moeda(1000) * (interna - Moeda(12)) / Moeda(100), Moeda(80));
    EXPECT_EQ(Moeda(1000) * fcp / Moeda(100), Moeda(20));
}

// The fund a product bears by what its registry says, on the day of each change. By hand from the acts:
// Sergipe 1 on goods in general from 01/05/2023 (Lei 4.731/2002 art. 2º-A, RICMS/SE art. 40-B), 2 on the
// goods its art. 2º lists, none on those art. 2º-A § 3º leaves out (basic basket, medicines); Bahia 2 on
// the goods Lei 7.014/1996 art. 16-A lists and none on goods in general; Rio's FECP 2 on every good but those
// left out (no list of its own in the table); Alagoas 1 (Lei 6.558/2004 art. 2º-A).
TEST_F(Aliquotas, FundoDePobrezaPelaMarcaDoProduto) {
    const struct {
        const char* uf;
        QDate dia;
        FundoProduto fundo;
        double pontos;
    } casos[] = {
        {"SE", {2023, 4, 30}, FundoProduto::Geral, 0},
        {"SE", {2023, 5, 1}, FundoProduto::Geral, 1},
        {"SE", {2025, 8, 1}, FundoProduto::Geral, 1},
        {"SE", {2020, 1, 1}, FundoProduto::Listado, 2},
        {"SE", {2023, 5, 1}, FundoProduto::Listado, 2},
        {"SE", {2023, 5, 1}, FundoProduto::ForaDoFundo, 0},
        {"BA", {2024, 6, 1}, FundoProduto::Geral, 0},
        {"BA", {2024, 6, 1}, FundoProduto::Listado, 2},
        {"BA", {2024, 6, 1}, FundoProduto::ForaDoFundo, 0},
        {"RJ", {2024, 6, 1}, FundoProduto::Geral, 2},
        {"RJ", {2024, 6, 1}, FundoProduto::Listado, 2},
        {"RJ", {2024, 6, 1}, FundoProduto::ForaDoFundo, 0},
        {"AL", {2024, 6, 1}, FundoProduto::Geral, 1},
        {"MG", {2024, 6, 1}, FundoProduto::Listado, 0},
        {"EX", {2024, 6, 1}, FundoProduto::Listado, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.dia.toString(Qt::ISODate).toStdString() + " " +
                     std::to_string(static_cast<int>(c.fundo)));
        EXPECT_EQ(FcpDoProduto(QString::fromLatin1(c.uf), c.dia, c.fundo), M(c.pontos));
    }
    // The registry's marks as the screen writes them; anything else is goods in general.
    EXPECT_EQ(FundoDoCadastro(QStringLiteral("L")), FundoProduto::Listado);
    EXPECT_EQ(FundoDoCadastro(QStringLiteral("I")), FundoProduto::ForaDoFundo);
    EXPECT_EQ(FundoDoCadastro(QString()), FundoProduto::Geral);
    EXPECT_EQ(FundoDoCadastro(QStringLiteral("X")), FundoProduto::Geral);
}

// The own fund of a Sergipe company's item on 200,00 and, inside what its substitution withholds on a base of
// 300,00 at 20 % (19 % and the fund's point), the fund less the own one: the fund is a point of the ICMS rate
// (ADCT art. 82 § 1º; Lei SE 4.731/2002 art. 2º-A) and the substitution deducts the own operation's tax
// (LC 87/1996 art. 8º § 5º): retido 60,00 − 38,00 − 2,00 = 20,00, of which 3,00 − 2,00 = 1,00 the fund's.
TEST_F(Aliquotas, FundoProprioEODaSubstituicaoDescontado) {
    const struct {
        const char* caso;
        const char* destino;
        int modelo;
        const char* cst;
        double icms, fundo, fundoSt;
    } casos[] = {
        {"interna, regime normal", "SE", 55, "010", 38, 2, 1},
        {"NFC-e", "SE", 65, "000", 38, 2, 3},
        {"interestadual: sem fundo próprio, o da ST inteiro", "BA", 55, "010", 24, 0, 3},
        {"isenta: sem ICMS próprio", "SE", 55, "040", 0, 0, 3},
        {"Simples Nacional (CSOSN 900): a NF-e não tem vFCP", "SE", 55, "0900", 38, 0, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Moeda fundo =
            FundoProprioItem(QStringLiteral("SE"), QLatin1String(c.destino), c.modelo, {2024, 6, 10},
                             FundoProduto::Geral, QLatin1String(c.cst), M(200), M(c.icms));
        EXPECT_EQ(fundo, M(c.fundo));
        if (c.modelo == 55 && QLatin1String(c.cst) != QLatin1String("000"))
            EXPECT_EQ(FundoPobrezaSubstituicao(QStringLiteral("SE"), {2024, 6, 10}, FundoProduto::Geral,
                                               M(20), M(300), M(20), fundo),
                      M(c.fundoSt));
    }
}

// DIFAL to a consumer in Sergipe on R$ 1.000,00 from Bahia at 12 % on 10/06/2025: SE's 19 % less 12 %
// (R$ 70,00) and its fund's 1 % apart (R$ 10,00; Lei 4.731/2002 art. 2º-A); no fund was charged.
TEST_F(Aliquotas, DifalDoConsumidorDeSergipeComFundoAParte) {
    Moeda fcp, fator;
    const Moeda interna = TdmoB::AliqIcmsInterna("SE", false, Comum, fcp, Dia(10, 6, 2025), fator);
    EXPECT_EQ(Moeda(1000) * (interna - Moeda(12)) / Moeda(100), Moeda(70));
    EXPECT_EQ(Moeda(1000) * fcp / Moeda(100), Moeda(10));
}

} // namespace
