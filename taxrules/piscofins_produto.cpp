#include "taxrules/piscofins_produto.h"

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

} // namespace

QString CstPisCofinsDoItem(const QString& cstDaOperacao, const QString& cstDoProduto) {
    const QString produto = cstDoProduto.trimmed();
    return cstDaOperacao == u"01" && SituacaoDoProduto(produto) ? produto : cstDaOperacao;
}

QString RecusaSituacaoPisCofinsProduto(const QString& cst, const QString& natureza) {
    const QString situacao = cst.trimmed(), codigo = natureza.trimmed();
    if (situacao.isEmpty()) return {};
    if (!SituacaoDoProduto(situacao))
        return QStringLiteral("A situação do PIS/COFINS \"") + situacao +
               QStringLiteral("\" não é uma das que a lei dá às mercadorias (04 a 09).");
    static const QRegularExpression tresDigitos(QStringLiteral("^[0-9]{3}$"));
    if (!tresDigitos.match(codigo).hasMatch())
        return QStringLiteral("Informe a natureza da receita (3 dígitos, tabelas 4.3.10 a 4.3.16 do Guia "
                              "Prático da EFD-Contribuições) da situação ") +
               situacao + QStringLiteral(" do PIS/COFINS.");
    return {};
}
