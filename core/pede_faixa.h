#pragma once
// Numbers asked within the range the routine can hold (a lot's quantity, a lot's number): the prompt states
// the range and a value outside it is refused with the prompt's message, never wrapped into another.
#include "core/moeda.h"

#include <QString>

// A whole number from `minimo` to `maximo`; false when cancelled or refused (told `mensagemInvalido` and
// the range).
bool PedeInteiroNaFaixa(int& valor, const QString& mensagem, const QString& mensagemInvalido, int minimo,
                        int maximo, int inicial);
// A value from `minimo` to `maximo`, whole when `tipo` is 'I', kept as read (a quantity that may hold
// fractions); false when cancelled or refused the same way.
bool PedeValorNaFaixa(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                      Moeda minimo, Moeda maximo, double inicial);

// The largest quantity a lot prompt takes, in either direction (a negative lot dismantles).
inline constexpr int MaiorQuantidadeLote = 999999;
// The largest number a key (a lot's, an order's) can be.
inline constexpr int MaiorNumeroChave = 2147483647;
