#pragma once
// Small text helpers shared by the gateway's files and the query classes.
#include <QString>

class QSqlError;

// Every double quote turned into a single quote, the system's quote convention.
QString ConverteAspas(QString comando);
// Without the characters up to the blank (code <= 32) at the end, or at both ends.
QString AparaDireita(const QString& texto);
QString Apara(const QString& texto);
// A failed read's message for the user: the engine's words, or what the closed connection means.
// A lost connection ends the session instead (AbortaSilencioso).
QString MensagemErroConsulta(const QSqlError& erro);
