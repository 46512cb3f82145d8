#include "core/moeda.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Division of 128-bit by a positive divisor, rounding to nearest with ties to even.
std::int64_t DivideParEven(__int128 numerador, __int128 divisor) {
    if (divisor < 0) {
        numerador = -numerador;
        divisor = -divisor;
    }
    __int128 q = numerador / divisor;
    __int128 r = numerador % divisor;
    if (r < 0) r = -r;
    const __int128 dobro = r * 2;
    const bool negativo = numerador < 0;
    if (dobro > divisor || (dobro == divisor && (q % 2 != 0))) q += negativo ? -1 : 1;
    if (q > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (q < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(q);
}

// The same by 2^deslocamento (1..126), with shifts: every value read from the database comes through.
std::int64_t DividePotenciaDoisParEven(__int128 numerador, int deslocamento) {
    const bool negativo = numerador < 0;
    const unsigned __int128 modulo =
        negativo ? -static_cast<unsigned __int128>(numerador) : static_cast<unsigned __int128>(numerador);
    const unsigned __int128 divisor = static_cast<unsigned __int128>(1) << deslocamento;
    unsigned __int128 q = modulo >> deslocamento;
    const unsigned __int128 dobro = (modulo & (divisor - 1)) * 2;
    if (dobro > divisor || (dobro == divisor && (q & 1) != 0)) ++q;
    constexpr auto maximo = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (!negativo)
        return q > maximo ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(q);
    if (q > maximo + 1) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(-static_cast<__int128>(q));
}

} // namespace

Moeda Moeda::DeDouble(double valor) {
    // Zero, the most common value of all, needs no decomposition.
    if (std::isnan(valor) || valor == 0) return {};
    // valor = mantissa × 2^expoente exactly, so the product by 10000 is rounded only once: a product
    // in double would already be off beyond 2^53 ten-thousandths (922337203685477 came out .9664 short).
    int expoente = 0;
    const double fracao = std::frexp(valor, &expoente);
    if (std::isinf(valor) || expoente > 52) return valor > 0 ? Maximo() : Minimo();
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fracao, 53));
    const int deslocamento = 53 - expoente;
    if (deslocamento >= 100) return {}; // |mantissa × 10000| < 2^67, far below half of 2^100
    return DeBruto(DividePotenciaDoisParEven(static_cast<__int128>(mantissa) * Escala, deslocamento));
}

QString SemSeparadorMilhar(const QString& texto) {
    // Groups of three after one to three digits, the first not 0 ("0.500" groups no thousands); then either a
    // decimal comma or a second group.
    static const QRegularExpression agrupado(QStringLiteral(R"(^([+-]?)([1-9]\d{0,2}(?:\.\d{3})+)(,\d*)?$)"));
    const QString t = texto.trimmed();
    const QRegularExpressionMatch m = agrupado.match(t);
    if (!m.hasMatch()) return t;
    const QString inteira = m.captured(2);
    if (m.captured(3).isEmpty() && inteira.count(u'.') < 2) return t; // "1.500": a decimal point
    return m.captured(1) + QString(inteira).remove(u'.') + m.captured(3);
}

bool Moeda::DeTexto(const QString& texto, Moeda& resultado) {
    QString t = SemSeparadorMilhar(texto);
    if (t.isEmpty()) return false;
    bool negativo = false;
    if (t.startsWith('-') || t.startsWith('+')) {
        negativo = t.startsWith('-');
        t.remove(0, 1);
    }
    const qsizetype separador = std::max(t.indexOf('.'), t.indexOf(','));
    const QString inteira = separador < 0 ? t : t.left(separador);
    QString fracao = separador < 0 ? QString() : t.mid(separador + 1);
    if (inteira.isEmpty() && fracao.isEmpty()) return false;
    // Only 0-9: a full-width or Arabic-Indic digit is a digit to Qt but reads as nothing.
    for (QChar c : inteira + fracao)
        if (c < u'0' || c > u'9') return false;
    if (inteira.size() > 15) return false;
    __int128 bruto = inteira.isEmpty() ? 0 : static_cast<__int128>(inteira.toLongLong()) * Escala;
    // Beyond four decimals the rest rounds, ties to even.
    QString quatro = fracao.left(4).leftJustified(4, '0');
    bruto += quatro.toLongLong();
    if (fracao.size() > 4) {
        const QString resto = fracao.mid(4);
        const bool acimaMetade =
            resto[0] > '5' || (resto[0] == '5' && resto.mid(1).contains(QRegularExpression("[1-9]")));
        const bool metade = resto[0] == '5' && !acimaMetade;
        if (acimaMetade || (metade && (bruto % 2 != 0))) bruto += 1;
    }
    if (negativo) bruto = -bruto;
    if (bruto > std::numeric_limits<std::int64_t>::max() || bruto < std::numeric_limits<std::int64_t>::min())
        return false;
    resultado = DeBruto(static_cast<std::int64_t>(bruto));
    return true;
}

QString Moeda::Texto(int casas) const {
    casas = std::clamp(casas, 0, 4);
    std::int64_t divisor = 1;
    for (int i = casas; i < 4; ++i)
        divisor *= 10;
    __int128 v = centesimos_;
    const bool negativo = v < 0;
    if (negativo) v = -v;
    __int128 q = v / divisor;
    if ((v % divisor) * 2 >= divisor) q += 1;
    // Written from the end of one buffer: documents format thousands of values.
    char texto[48];
    char* inicio = texto + sizeof texto;
    auto resto = static_cast<std::uint64_t>(q); // at most 2^63
    if (casas > 0) {
        for (int i = 0; i < casas; ++i, resto /= 10)
            *--inicio = char('0' + static_cast<int>(resto % 10));
        *--inicio = '.';
    }
    do {
        *--inicio = char('0' + static_cast<int>(resto % 10));
        resto /= 10;
    } while (resto != 0);
    if (negativo && q != 0) *--inicio = '-';
    return QString::fromLatin1(inicio, texto + sizeof texto - inicio);
}

Moeda operator*(Moeda a, Moeda b) {
    return Moeda::DeBruto(DivideParEven(static_cast<__int128>(a.Bruto()) * b.Bruto(), Moeda::Escala));
}

Moeda operator/(Moeda a, Moeda b) {
    if (b.Bruto() == 0) throw std::domain_error("Divisão por zero");
    return Moeda::DeBruto(DivideParEven(static_cast<__int128>(a.Bruto()) * Moeda::Escala, b.Bruto()));
}
