#include "taxrules/retencao_fonte.h"

#include "taxrules/aliquotas_contribuicoes.h"

namespace {

constexpr NaturezaRetencaoFonte Naturezas[] = {
    {"01", "Retenção por órgãos, autarquias e fundações federais", "Lei 9.430/1996 art. 64"},
    {"02", "Retenção por outras entidades da administração pública federal", "Lei 10.833/2003 art. 34"},
    {"03", "Retenção por pessoas jurídicas de direito privado", "Lei 10.833/2003 art. 30"},
    {"04", "Recolhimento por sociedade cooperativa", "Lei 9.430/1996 art. 66"},
    {"05", "Retenção por fabricante de máquinas e veículos", "Lei 10.485/2002 art. 3º"},
    {"99", "Outras retenções", ""},
};

} // namespace

std::span<const NaturezaRetencaoFonte> NaturezasRetencaoFonte() {
    return Naturezas;
}

const NaturezaRetencaoFonte* NaturezaRetencao(const QString& codigo) {
    for (const NaturezaRetencaoFonte& n : Naturezas)
        if (codigo.trimmed() == QLatin1String(n.codigo)) return &n;
    return nullptr;
}

QString NaturezaRetencaoControle(const QString& codigo, bool cumulativaNoLucroReal, QDate mes) {
    if (!cumulativaNoLucroReal || !CodigosRetencaoCumulativaLucroReal(mes)) return codigo;
    return codigo == u"99" ? QStringLiteral("59") : QString::number(50 + codigo.toInt());
}

QString MsgSemNaturezaRetencao(int p_id, const QString& nome) {
    return QStringLiteral("O cliente %1 (código %2) reteve PIS/COFINS na fonte e o cadastro dele não diz "
                          "quem reteve (registro F600, natureza da retenção): informe a natureza da "
                          "retenção no cadastro do cliente.")
        .arg(nome.trimmed())
        .arg(p_id);
}
