#include "taxrules/aliquotas_contribuicoes.h"

#include "taxrules/tabela_aliquotas.h"

#include <QByteArray>
#include <QString>

namespace {

// clang-format off
const LinhaTabelaAliquotas Linhas[] = {
    {"BR", "pis-cumulativo", {}, 0.65, "Lei 9.715/1998, art. 8º, I"},
    {"BR", "cofins-cumulativo", {}, 3, "Lei 9.718/1998, art. 8º, a partir de 01/02/1999"},
    {"BR", "pis-nao-cumulativo", {}, 1.65, "Lei 10.637/2002, art. 2º, a partir de 01/12/2002"},
    {"BR", "cofins-nao-cumulativo", {}, 7.6, "Lei 10.833/2003, art. 2º, a partir de 01/02/2004"},
    {"BR", "pis-zona-franca", {}, 1, "Lei 10.637/2002, art. 2º, § 4º (Lei 11.196/2005): vendas de produção da Zona Franca de Manaus"},
    {"BR", "cofins-zona-franca", {}, 4.6, "Lei 10.833/2003, art. 2º, § 5º (Lei 11.196/2005): vendas de produção da Zona Franca de Manaus"},
    {"BR", "pis-importacao", {}, 1.65, "Lei 10.865/2004, art. 8º, I, a partir de 01/05/2004"},
    {"BR", "pis-importacao", {2015, 5, 1}, 2.1, "Medida Provisória 668/2015 e Lei 13.137/2015 (Lei 10.865/2004, art. 8º, I, a), a partir de 01/05/2015"},
    {"BR", "cofins-importacao", {}, 7.6, "Lei 10.865/2004, art. 8º, II, a partir de 01/05/2004"},
    {"BR", "cofins-importacao", {2015, 5, 1}, 9.65, "Medida Provisória 668/2015 e Lei 13.137/2015 (Lei 10.865/2004, art. 8º, I, b), a partir de 01/05/2015"},
    // The extra point on the goods of Lei 12.546/2011's annex; it gives no credit.
    {"BR", "cofins-importacao-adicional", {}, 1, "Lei 10.865/2004, art. 8º, § 21 (Lei 12.546/2011, Lei 12.844/2013): um ponto percentual, até 31/12/2024 pela Lei 14.973/2024"},
    {"BR", "cofins-importacao-adicional", {2025, 1, 1}, 0.8, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A, I), de 01/01/2025 a 31/12/2025"},
    {"BR", "cofins-importacao-adicional", {2026, 1, 1}, 0.6, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A, II), de 01/01/2026 a 31/12/2026"},
    {"BR", "cofins-importacao-adicional", {2027, 1, 1}, 0.4, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A, III), de 01/01/2027 a 31/12/2027"},
    {"BR", "cofins-importacao-adicional", {2028, 1, 1}, -1, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A): nenhum acréscimo a partir de 01/01/2028"},
    // The credit rule of acquisitions, of goods and of freight alike: 1 when the ICMS charged on them is
    // left out of the PIS/COFINS credit base.
    {"BR", "icms-fora-base-credito", {}, 0, "Lei 10.637/2002 e Lei 10.833/2003, art. 3º: crédito sobre o valor da aquisição"},
    {"BR", "icms-fora-base-credito", {2023, 5, 1}, 1, "Medida Provisória 1.159/2023 e Lei 14.592/2023 (Leis 10.637/2002 e 10.833/2003, art. 3º, § 2º, III), a partir de 01/05/2023"},
    // The CPRB of each activity code, then the share of it Lei 14.973/2024 leaves each year.
    {"BR", "cprb-00000025", {2011, 12, 1}, 2.5, "Lei 12.546/2011, art. 7º, a partir de 01/12/2011"},
    {"BR", "cprb-00000025", {2012, 8, 1}, 2, "Lei 12.715/2012 (Lei 12.546/2011, art. 7º), a partir de 01/08/2012"},
    {"BR", "cprb-00000025", {2015, 12, 1}, 4.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 7º-A), a partir de 01/12/2015"},
    {"BR", "cprb-00100040", {2011, 12, 1}, 1.5, "Lei 12.546/2011, art. 8º, a partir de 01/12/2011"},
    {"BR", "cprb-00100040", {2012, 8, 1}, 1, "Lei 12.715/2012 (Lei 12.546/2011, art. 8º), a partir de 01/08/2012"},
    {"BR", "cprb-00100040", {2015, 12, 1}, 2.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A), a partir de 01/12/2015"},
    {"BR", "cprb-parcela", {}, 100, "Lei 12.546/2011, arts. 7º-A e 8º-A: a contribuição inteira até 31/12/2024"},
    {"BR", "cprb-parcela", {2025, 1, 1}, 80, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 80 % em 2025"},
    {"BR", "cprb-parcela", {2026, 1, 1}, 60, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 60 % em 2026"},
    {"BR", "cprb-parcela", {2027, 1, 1}, 40, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 40 % em 2027"},
    {"BR", "cprb-parcela", {2028, 1, 1}, -1, "Lei 14.973/2024: fim da contribuição substitutiva a partir de 01/01/2028"},
};
// clang-format on

// The federal figure of the rule on the day (0 when it has none then).
Moeda Federal(const char* regra, QDate dia = {}) {
    return Moeda::DeDouble(TaxaVigente(Linhas, "BR", regra, dia).value_or(0));
}

} // namespace

std::span<const LinhaTabelaAliquotas> TabelaAliquotasContribuicoes() {
    return Linhas;
}

Moeda AliquotaPisZonaFranca() {
    return Federal("pis-zona-franca");
}

Moeda AliquotaCofinsZonaFranca() {
    return Federal("cofins-zona-franca");
}

Moeda AliquotaPisRegime(bool cumulativo) {
    return Federal(cumulativo ? "pis-cumulativo" : "pis-nao-cumulativo");
}

Moeda AliquotaCofinsRegime(bool cumulativo) {
    return Federal(cumulativo ? "cofins-cumulativo" : "cofins-nao-cumulativo");
}

Moeda AliquotaPisImportacao(QDate dia) {
    return Federal("pis-importacao", dia);
}

Moeda AliquotaCofinsImportacao(QDate dia) {
    return Federal("cofins-importacao", dia);
}

Moeda AdicionalCofinsImportacao(QDate dia) {
    return Federal("cofins-importacao-adicional", dia);
}

std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia) {
    if (!dia.isValid()) return std::nullopt;
    const QByteArray regra = "cprb-" + codigo.toLatin1();
    const std::optional<double> taxa = TaxaVigente(Linhas, "BR", regra.constData(), dia);
    const std::optional<double> parcela = TaxaVigente(Linhas, "BR", "cprb-parcela", dia);
    if (!taxa || !parcela) return std::nullopt;
    return Moeda::DeDouble(*taxa) * Moeda::DeDouble(*parcela / 100);
}
