#pragma once
// Small text helpers shared by the gateway's files and the query classes.
#include "core/resposta_motor.h"

#include <QString>

class QSqlError;

// Every double quote turned into a single quote, the system's quote convention.
QString ConverteAspas(QString comando);
// Without the characters up to the blank (code <= 32) at the end, or at both ends.
QString AparaDireita(const QString& texto);
QString Apara(const QString& texto);
