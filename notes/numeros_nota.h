#pragma once
// Note numbers: the decision at confirmation, the SQL text that draws the number inside the
// confirmation's transaction, and the items of "Configurações NFe/NFC-e" that show and reset the two
// generators (NOT_NUM for every model but 65, NOT_NUM_NFCE for NFC-e).
#include "core/moeda.h"

#include <QString>

inline const QString GeradorNumeroNFe = QStringLiteral("NOT_NUM");
inline const QString GeradorNumeroNFCe = QStringLiteral("NOT_NUM_NFCE");
// The highest note number (nine digits).
constexpr int NumeroNotaMaximo = 999999999;

// The number a quote will get: 0 (the generator decides) for an issued note not made from an imported
// XML; the number it holds, or one typed now, otherwise. False stops the confirmation.
bool ConfirmaNumeroNota(Moeda& numero, int not_id);

// The NOT_NUM value of the confirmation's update: the number itself when above 0, else the draw of the
// model's generator. The series is not consulted.
QString ProximoNumeroNota(int modelo, int serie, Moeda numero);

// Administrators only: asks the next number of one generator and sets the generator to one less.
void RedefineProximoNumero(bool nfce);

// The number the next note of the kind will get, without drawing it.
int ProximoNumeroGerador(bool nfce);

namespace NotaS {
// "Consultar próximo número de NFe"
void Consultarproximonmerodenotafiscal1Click();
// "Consultar próximo número de NFCe"
void ConsultarprximonmerodeNFCe1Click();
// "Redefinir próximo número de NFe"
void Redefinirprximonmerodenotafiscal1Click();
// "Redefinir próximo número de NFCe"
void RedefinirprximonmerodeNFe1Click();
} // namespace NotaS
