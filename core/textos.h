#pragma once
// Text routines: padding, cutting, filtering, cleaning, splitting and reading XML by text search.
#include <QString>

// Only the characters 0-9, in order.
QString SoNumeros(const QString& texto);
