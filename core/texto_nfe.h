#pragma once
// Texts a person types for the NF-e and its events (the correction letter, the justifications): the
// schema's string types take only the printable characters from U+0020 to U+00FF, and the database keeps
// Windows-1252. Such a text is judged here before anything is stored, signed or sent, and refused in words
// that name the character and its place.
#include <QString>

// What in `texto` the NF-e can't carry, with its place ("o caractere \"😀\" (U+1F600), na posição 12",
// "o caractere de controle U+0007, na posição 5"); empty when it can. With `quebras`, line breaks and tabs
// pass (a text sent with blanks in their place).
QString CaractereForaDaNFe(const QString& texto, bool quebras = false);
// The refusal: "<campo> contém <caractere>, que a NF-e não aceita. Nada foi enviado."; empty when the text
// can be sent. `campo` as the sentence starts it ("O texto da Carta de Correção").
QString RecusaTextoNFe(const QString& campo, const QString& texto, bool quebras = false);

// The text an event sends (the correction letter, the justifications): accented letters as plain ones,
// as every event has gone; the signs the schema takes ("º", "ª", "°", "§", "&") kept as typed, "nº" and "1ª"
// meaning what they say; control characters (line breaks, tabs) as blanks; no blanks at its ends.
QString TextoEventoNFe(const QString& texto);

// The text as the database keeps it, each character it can't hold (CaractereForaDoBanco) written as its
// code ("U+1F600"): for a log that must keep what was typed or answered.
QString TextoArmazenavel(const QString& texto);
