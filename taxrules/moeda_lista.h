#pragma once
// Money in the parallel string lists of the tax splits: currency text as the workstation writes it
// (decimal comma, no thousands separator, no trailing zeros: "1580", "3,33", "-0,01").
#include "core/moeda.h"

#include <QString>
#include <QStringList>

QString TextoMoedaLista(Moeda valor);
// A list entry back as money; an entry that isn't a number counts as 0.
Moeda MoedaDaLista(const QString& texto);
// The sum of every entry.
Moeda SomaMoedaLista(const QStringList& lista);
