#pragma once
// The one reader of typed numbers (LeValorDigitado, core/frmpedevalor.h) for fields that keep fewer
// decimals, for codes and counts, and for routines that keep a double.
#include "core/frmpedevalor.h"

#include <QString>

// Only the digits 0-9; `casas` is what the field keeps (0 a whole number): more decimals than that, zeros
// aside, are refused rather than dropped unseen; a Moeda keeps four at most, a double as many as asked,
// and no more digits than it gives back as typed (about 15 significant ones).
bool LeValorDigitado(const QString& texto, Moeda& valor, int casas);
// Money a user types is reais and centavos: `Centavos` decimals, a fraction of a cent refused in these
// words (never rounded away). Unit prices, rates and quantities are not money and keep their own decimals.
inline constexpr int Centavos = 2;
inline const QString MensagemCentavos =
    QStringLiteral("Informe o valor em reais e centavos: no máximo duas casas decimais.");
// An amount of money typed: LeValorDigitado with `Centavos`.
bool LeCentavosDigitados(const QString& texto, Moeda& valor);
// Why a typed text is refused as a value of `casas` decimals, in words: beyond the limit, more decimals than
// the field keeps, more digits than a value holds, else (a text that is no number, or a value read whole that
// the field refuses) `invalido`, the field's own message.
QString MotivoValorRecusado(const QString& texto, int casas, const QString& invalido);
// The same for an amount of money: a fraction of a cent told with MensagemCentavos.
QString MotivoCentavosRecusados(const QString& texto, const QString& invalido);
bool LeValorDigitado(const QString& texto, double& valor, int casas = 4);
// A whole number typed (a code, a count); false when it is none or beyond int.
bool LeInteiroDigitado(const QString& texto, int& valor);
// The same for numbers beyond int (serial numbers), within what a value can hold.
bool LeInteiroDigitado(const QString& texto, qint64& valor);
// A serial number: the digits 0-9 alone, blanks around aside; a sign, comma, point, exponent or letter
// makes it none ("1,5" is not 15), and so do more than 18 digits after the leading zeros.
bool LeAlgarismosDigitados(const QString& texto, qint64& valor);
// The same, 0 when it is none: a code field left empty or not a number names nothing.
int InteiroDigitado(const QString& texto);
// The typed text is a number, but beyond what a value can hold (±922.337.203.685.477,5807): "1E308".
bool ValorForaDoLimite(const QString& texto);
inline const QString MensagemValorForaDoLimite =
    QStringLiteral("O valor digitado está fora do limite aceito (de -922.337.203.685.477,5807 a "
                   "922.337.203.685.477,5807).");
inline const QString MensagemAlgarismosDemais =
    QStringLiteral("O valor digitado tem mais algarismos do que o sistema guarda com exatidão (cerca de 15 "
                   "algarismos significativos).");
