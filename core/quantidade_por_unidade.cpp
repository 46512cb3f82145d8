#include "core/quantidade_por_unidade.h"

#include "core/bdfb.h"

#include <QVariant>

#include <cmath>
#include <limits>

QuantidadePorUnidade QuantidadePorUnidade::DeDouble(double valor) {
    if (std::isnan(valor)) return {};
    const double escalado = std::round(valor * Escala);
    if (escalado >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return DeBruto(std::numeric_limits<std::int64_t>::max());
    if (escalado <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return DeBruto(std::numeric_limits<std::int64_t>::min());
    return DeBruto(static_cast<std::int64_t>(escalado));
}

QuantidadePorUnidade QuantidadePorUnidade::Lida(const QVariant& valor) {
    if (valor.isNull()) return {};
    // The gateway's lists give a double as text with a decimal comma.
    return DeDouble(valor.typeId() == QMetaType::Double ? valor.toDouble() : NumeroDoTexto(valor.toString()));
}

QString QuantidadePorUnidade::SQL() const {
    const bool negativo = bruto_ < 0;
    const std::uint64_t absoluto =
        negativo ? std::uint64_t(0) - static_cast<std::uint64_t>(bruto_) : static_cast<std::uint64_t>(bruto_);
    QString texto = QString::number(absoluto / Escala);
    QString fracao = QString::number(absoluto % Escala).rightJustified(5, u'0');
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    if (!fracao.isEmpty()) texto += u'.' + fracao;
    return negativo ? u'-' + texto : texto;
}

QString QuantidadePorUnidade::Texto() const {
    return SQL().replace(u'.', u',');
}

Moeda operator*(QuantidadePorUnidade porUnidade, Moeda unidades) {
    // hundred-thousandths times ten-thousandths: ten to the ninth; stock keeps ten to the fourth.
    constexpr __int128 divisor = QuantidadePorUnidade::Escala;
    const __int128 produto = static_cast<__int128>(porUnidade.Bruto()) * unidades.Bruto();
    __int128 q = produto / divisor;
    const __int128 r = produto % divisor;
    if ((r < 0 ? -r : r) * 2 >= divisor) q += produto < 0 ? -1 : 1;
    if (q > std::numeric_limits<std::int64_t>::max()) return Moeda::Maximo();
    if (q < std::numeric_limits<std::int64_t>::min()) return Moeda::Minimo();
    return Moeda::DeBruto(static_cast<std::int64_t>(q));
}
