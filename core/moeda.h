#pragma once
// Fixed-point money and quantities: the value times 10000 in 64 bits (four decimals),
// limits ±922337203685477.5807. Sums are exact; conversions from double round to nearest, ties to even.
#include <QString>

#include <compare>
#include <cstdint>

class Moeda {
public:
    static constexpr std::int64_t Escala = 10000;

    constexpr Moeda() = default;
    constexpr Moeda(int inteiro) : centesimos_(static_cast<std::int64_t>(inteiro) * Escala) {}

    // Clamped to the type's limits; NaN gives 0.
    static Moeda DeDouble(double valor);
    static constexpr Moeda DeBruto(std::int64_t bruto) {
        Moeda m;
        m.centesimos_ = bruto;
        return m;
    }
    // Reads "1234.5" or "-0,25": digits with at most one decimal separator, point or comma, or a number
    // typed with thousands points as SemSeparadorMilhar takes them ("1.500,00", "2.000.000").
    static bool DeTexto(const QString& texto, Moeda& resultado);

    constexpr std::int64_t Bruto() const { return centesimos_; }
    double ParaDouble() const { return static_cast<double>(centesimos_) / Escala; }

    // The value with `casas` (0..4) decimals and a point, rounded half away from zero.
    QString Texto(int casas = 4) const;

    constexpr Moeda operator-() const { return DeBruto(-centesimos_); }
    constexpr Moeda& operator+=(Moeda o) {
        centesimos_ += o.centesimos_;
        return *this;
    }
    constexpr Moeda& operator-=(Moeda o) {
        centesimos_ -= o.centesimos_;
        return *this;
    }
    friend constexpr Moeda operator+(Moeda a, Moeda b) { return a += b; }
    friend constexpr Moeda operator-(Moeda a, Moeda b) { return a -= b; }
    // Products and quotients are rounded to four decimals, ties to even; dividing by zero throws.
    friend Moeda operator*(Moeda a, Moeda b);
    friend Moeda operator/(Moeda a, Moeda b);
    friend constexpr bool operator==(Moeda, Moeda) = default;
    friend constexpr auto operator<=>(Moeda, Moeda) = default;

    static constexpr Moeda Maximo() { return DeBruto(INT64_MAX); }
    static constexpr Moeda Minimo() { return DeBruto(INT64_MIN); }

private:
    std::int64_t centesimos_ = 0; // ten-thousandths, in fact
};

// A typed number without its thousands points, trimmed: "1.500,00" gives "1500,00" and "-1.234.567"
// gives "-1234567". Points count as thousands only in groups of three followed by a decimal comma, or
// when there are two or more of them; any other text comes back as it was, "1.500" too (the decimal
// point that database and file texts carry).
QString SemSeparadorMilhar(const QString& texto);
