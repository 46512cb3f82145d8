// The dated rates table read whole: every row names its act, and no rule is stated twice for one day.
#include "taxrules/tabela_aliquotas.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace {

const QStringList Estados{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

std::string Rotulo(const LinhaTabelaAliquotas& l) {
    return std::string(l.uf) + " " + l.regra + " " +
           (l.desde.isValid() ? l.desde.toString("dd/MM/yyyy").toStdString() : std::string("(inicial)"));
}

// An act is a law, decree, agreement, adjustment, regulation, normative act or technical note named with its
// number.
void ConfereAtos(std::span<const LinhaTabelaAliquotas> tabela, const QStringList& ufs) {
    static const QRegularExpression ato(
        QStringLiteral("(Lei|Decreto|Convênio|Medida Provisória|Resolução|Emenda "
                       "Constitucional|RICMS|RCTE|Ato Declaratório|Ato COTEPE|Ajuste SINIEF|Instrução "
                       "Normativa|Nota Técnica)"
                       "[^0-9]{0,40}\\d"));
    ASSERT_FALSE(tabela.empty());
    std::map<std::tuple<std::string, std::string, qint64>, int> vistas;
    for (const LinhaTabelaAliquotas& l : tabela) {
        ASSERT_NE(l.ato, nullptr) << Rotulo(l);
        const QString texto = QString::fromUtf8(l.ato).trimmed();
        EXPECT_TRUE(ato.match(texto).hasMatch()) << Rotulo(l) << " has no act: \"" << l.ato << '"';
        EXPECT_TRUE(ufs.contains(QLatin1String(l.uf))) << Rotulo(l);
        EXPECT_STRNE(l.regra, "") << Rotulo(l);
        // A figure that is not a rate's end is a percent or a share of one.
        EXPECT_TRUE(l.taxa == -1 || (l.taxa >= 0 && l.taxa <= 100)) << Rotulo(l);
        const qint64 dia = l.desde.isValid() ? l.desde.toJulianDay() : -1;
        const auto chave = std::make_tuple(std::string(l.uf), std::string(l.regra), dia);
        EXPECT_EQ(++vistas[chave], 1) << Rotulo(l) << " stated twice";
    }
}

TEST(TabelaAliquotas, CadaLinhaDoIcmsNomeiaSeuAto) {
    ConfereAtos(TabelaAliquotasIcms(), Estados + QStringList{QStringLiteral("BR")});
    // Every state has its general rate from the first day.
    for (const QString& uf : Estados)
        EXPECT_TRUE(TaxaVigente(TabelaAliquotasIcms(), uf.toLatin1().constData(), "geral", QDate(2016, 1, 1)))
            << uf.toStdString();
}

TEST(TabelaAliquotas, CadaLinhaDasContribuicoesNomeiaSeuAto) {
    ConfereAtos(TabelaAliquotasContribuicoes(), {QStringLiteral("BR")});
}

// A row holds from its day until the next of its rule; a negative figure ends the rule; an invalid day
// takes the first row.
TEST(TabelaAliquotas, LinhaValeAteAProximaDaMesmaRegra) {
    const LinhaTabelaAliquotas t[] = {
        {"XX", "geral", {2020, 1, 1}, 12, "Lei 1/2019"}, {"XX", "geral", {}, 10, "Lei 1/2000"},
        {"XX", "geral", {2022, 6, 1}, -1, "Lei 2/2022"}, {"XX", "outra", {2021, 1, 1}, 5, "Lei 3/2020"},
        {"YY", "geral", {2019, 1, 1}, 7, "Lei 4/2018"},
    };
    const struct {
        const char* uf;
        const char* regra;
        QDate dia;
        std::optional<double> taxa;
    } casos[] = {
        {"XX", "geral", {}, 10},           {"XX", "geral", {2019, 12, 31}, 10},
        {"XX", "geral", {2020, 1, 1}, 12}, {"XX", "geral", {2022, 5, 31}, 12},
        {"XX", "geral", {2022, 6, 1}, {}}, {"XX", "outra", {2020, 12, 31}, {}},
        {"XX", "outra", {2021, 1, 1}, 5},  {"YY", "geral", {2018, 12, 31}, {}},
        {"ZZ", "geral", {2024, 1, 1}, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TaxaVigente(t, c.uf, c.regra, c.dia), c.taxa)
            << c.uf << " " << c.regra << " " << c.dia.toString().toStdString();
}

} // namespace
