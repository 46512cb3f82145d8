#pragma once
// April and May 2018: the main customer group's EFD-Contribuições states these months' notes from their
// simulated PIS/COFINS columns and their exempt revenue from the simulated exempt units; in every other
// month those columns are a what-if no return reads.
#include <QDate>

inline const QDate InicioPisCofinsSimulado(2018, 4, 1);
// The first day after the window.
inline const QDate FimPisCofinsSimulado(2018, 6, 1);

inline bool NaJanelaPisCofinsSimulado(QDate d) {
    return d >= InicioPisCofinsSimulado && d < FimPisCofinsSimulado;
}
