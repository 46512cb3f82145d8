#include "taxrules/piscofins_produto.h"

#include <QHash>
#include <QRegularExpression>

const QList<SituacaoPisCofinsProduto>& SituacoesPisCofinsProduto() {
    static const QList<SituacaoPisCofinsProduto> situacoes = {
        {"", "Pela operação"},
        {"04", "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero"},
        {"05", "05 - Operação Tributável por Substituição Tributária"},
        {"06", "06 - Operação Tributável a Alíquota Zero"},
        {"07", "07 - Operação Isenta da Contribuição"},
        {"08", "08 - Operação sem Incidência da Contribuição"},
        {"09", "09 - Operação com Suspensão da Contribuição"},
    };
    return situacoes;
}

namespace {

bool SituacaoDoProduto(const QString& cst) {
    if (cst.isEmpty()) return false;
    for (const SituacaoPisCofinsProduto& s : SituacoesPisCofinsProduto())
        if (cst == QLatin1String(s.cst)) return true;
    return false;
}

bool EntradaComCredito(const QString& cst) {
    bool ok = false;
    const int codigo = cst.toInt(&ok);
    return ok && codigo >= 50 && codigo <= 56;
}

// The entry without credit of the goods' situation: monophase resale 70 (no credit on them, art. 3º I b),
// substitution 75, zero rate 73, exemption 71, no incidence 74, suspension 72.
QString AquisicaoSemCredito(const QString& situacao) {
    static const QHash<QString, QString> entradas = {
        {QStringLiteral("04"), QStringLiteral("70")}, {QStringLiteral("05"), QStringLiteral("75")},
        {QStringLiteral("06"), QStringLiteral("73")}, {QStringLiteral("07"), QStringLiteral("71")},
        {QStringLiteral("08"), QStringLiteral("74")}, {QStringLiteral("09"), QStringLiteral("72")},
    };
    return entradas.value(situacao);
}

} // namespace

QString CstPisCofinsDoItem(const QString& cstDaOperacao, const QString& cstDoProduto) {
    const QString produto = cstDoProduto.trimmed();
    if (!SituacaoDoProduto(produto)) return cstDaOperacao;
    if (cstDaOperacao == u"01") return produto;
    if (EntradaComCredito(cstDaOperacao)) return AquisicaoSemCredito(produto);
    return cstDaOperacao;
}

QString RecusaSituacaoPisCofinsProduto(const QString& cst, const QString& natureza) {
    const QString situacao = cst.trimmed(), codigo = natureza.trimmed();
    if (situacao.isEmpty()) return {};
    if (!SituacaoDoProduto(situacao))
        return QStringLiteral("A situação do PIS/COFINS \"") + situacao +
               QStringLiteral("\" não é uma das que a lei dá às mercadorias (04 a 09).");
    // Every table numbers its natures from 001 on: 000 names none.
    static const QRegularExpression tresDigitos(QStringLiteral("^[0-9]{3}$"));
    if (!tresDigitos.match(codigo).hasMatch() || codigo == u"000")
        return QStringLiteral(
                   "Informe a natureza da receita (3 dígitos, de 001 a 999, tabelas 4.3.10 a 4.3.16 "
                   "do Guia Prático da EFD-Contribuições) da situação ") +
               situacao + QStringLiteral(" do PIS/COFINS.");
    return {};
}
