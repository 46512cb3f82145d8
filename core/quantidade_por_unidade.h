#pragma once
// A structure's quantity per unit of the product made (ITEMPM.IPM_QUANT, a lot line's ILP_QUANT): five
// decimals, as the work order prints it, so a recipe worked out from weighed amounts (30 kg of flour for
// 40,5 kg of cake: 0,74074 a kg) gives the weighed amount back when the lot's need is worked out.
#include "core/moeda.h"

#include <QString>

class QVariant;

class QuantidadePorUnidade {
public:
    static constexpr std::int64_t Escala = 100000;

    constexpr QuantidadePorUnidade() = default;
    // Rounded to five decimals, half away from zero; NaN gives 0.
    static QuantidadePorUnidade DeDouble(double valor);
    static constexpr QuantidadePorUnidade DeMoeda(Moeda m) { return DeBruto(m.Bruto() * 10); }
    static constexpr QuantidadePorUnidade DeBruto(std::int64_t bruto) {
        QuantidadePorUnidade q;
        q.bruto_ = bruto;
        return q;
    }
    // As stored: a DOUBLE PRECISION column read as a value or as text; 0 when empty.
    static QuantidadePorUnidade Lida(const QVariant& valor);

    constexpr std::int64_t Bruto() const { return bruto_; }
    double ParaDouble() const { return static_cast<double>(bruto_) / Escala; }
    bool SemFracao() const { return bruto_ % Escala == 0; }
    // "0.74074", "-2": as it goes into SQL.
    QString SQL() const;
    // "0,74074", "2": decimal comma, trailing zeros dropped.
    QString Texto() const;

    constexpr QuantidadePorUnidade& operator+=(QuantidadePorUnidade o) {
        bruto_ += o.bruto_;
        return *this;
    }
    friend constexpr QuantidadePorUnidade operator+(QuantidadePorUnidade a, QuantidadePorUnidade b) {
        return a += b;
    }
    constexpr QuantidadePorUnidade operator-() const { return DeBruto(-bruto_); }
    friend constexpr bool operator==(QuantidadePorUnidade, QuantidadePorUnidade) = default;
    friend constexpr auto operator<=>(QuantidadePorUnidade, QuantidadePorUnidade) = default;
    // The quantity for `unidades` of the product (a lot's quantity), to the four decimals stock keeps,
    // rounded half away from zero from the exact product.
    friend Moeda operator*(QuantidadePorUnidade porUnidade, Moeda unidades);
    friend Moeda operator*(Moeda unidades, QuantidadePorUnidade porUnidade) { return porUnidade * unidades; }

private:
    std::int64_t bruto_ = 0; // hundred-thousandths
};
