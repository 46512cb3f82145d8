#pragma once
// The month a clerk closes, by the company's calendar (core/relogio_empresa.h).
#include <QDate>

// Its first day: the month before the company's today. Every month box of the fiscal files and of the
// inventory proposes it, unless its job is another month.
QDate MesQueSeFecha();
