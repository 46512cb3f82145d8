#include "core/preco_unitario.h"

#include "core/consulta.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr __int128 DezADez = 10000000000; // 10^10
// From here on a double holds no digit past the fourth decimal: the price is the type's own.
constexpr double SemDecimaisAlem = 1e9;

// The price in 10^-10, from the shortest text that reads back as the stored double (what was written),
// the eleventh decimal rounding half away from zero.
__int128 PrecoEscalado(double preco) {
    if (!std::isfinite(preco) || preco == 0) return 0;
    std::array<char, 400> b{};
    const char* fim = std::to_chars(b.data(), b.data() + b.size(), preco, std::chars_format::fixed).ptr;
    const char* p = b.data();
    const bool negativo = *p == '-';
    if (negativo) ++p;
    __int128 valor = 0;
    for (; p < fim && *p != '.'; ++p)
        valor = valor * 10 + (*p - '0');
    if (p < fim) ++p;
    for (int casa = 0; casa < CasasPrecoUnitario; ++casa)
        valor = valor * 10 + (p < fim ? *p++ - '0' : 0);
    if (p < fim && *p >= '5') ++valor;
    return negativo ? -valor : valor;
}

std::int64_t Limitado(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

QString TextoEscalado(__int128 valor, int minimo) {
    const bool negativo = valor < 0;
    if (negativo) valor = -valor;
    const auto inteira = static_cast<unsigned long long>(valor / DezADez);
    QString fracao = QString::number(static_cast<unsigned long long>(valor % DezADez))
                         .rightJustified(CasasPrecoUnitario, u'0');
    while (fracao.size() > minimo && fracao.endsWith(u'0'))
        fracao.chop(1);
    const QString texto = QString::number(inteira) + (fracao.isEmpty() ? QString() : u'.' + fracao);
    return negativo && valor != 0 ? u'-' + texto : texto;
}

} // namespace

Moeda ValorDoItem(Moeda quant, double preco) {
    if (std::fabs(preco) >= SemDecimaisAlem || !std::isfinite(preco)) return quant * Moeda::DeDouble(preco);
    // 10^-4 × 10^-10 back to 10^-4, ties to even as Moeda's product; below 2^63 × 10^19, no wrap.
    const __int128 produto = static_cast<__int128>(quant.Bruto()) * PrecoEscalado(preco);
    __int128 q = produto / DezADez;
    __int128 r = produto % DezADez;
    if (r < 0) r = -r;
    if (r * 2 > DezADez || (r * 2 == DezADez && q % 2 != 0)) q += produto < 0 ? -1 : 1;
    return Moeda::DeBruto(Limitado(q));
}

Moeda ValorDoItem(Moeda quant, double preco, const std::optional<Moeda>& doDocumento) {
    return doDocumento ? *doDocumento : ValorDoItem(quant, preco);
}

std::optional<Moeda> ValorDoDocumento(const TCampo& itnVprod) {
    if (itnVprod.IsNull()) return std::nullopt;
    return itnVprod.AsMoeda();
}

QString PrecoDoTotal(Moeda total, Moeda quant) {
    if (quant.Bruto() == 0) return QStringLiteral("0");
    __int128 n = static_cast<__int128>(total.Bruto()) * DezADez;
    __int128 d = quant.Bruto();
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) r = -r;
    if (r * 2 >= d) q += n < 0 ? -1 : 1;
    return TextoEscalado(q, 0);
}

QString TextoPrecoUnitario(double preco, int minimo) {
    if (std::fabs(preco) >= SemDecimaisAlem || !std::isfinite(preco))
        return TextoEscalado(static_cast<__int128>(Moeda::DeDouble(preco).Bruto()) * 1000000, minimo);
    return TextoEscalado(PrecoEscalado(preco), minimo);
}
