#pragma once
// Note numbers: the decision at confirmation, the SQL text that draws the number inside the
// confirmation's transaction from the counter of the note's model and series (NOTAS_NUMERACAO, so a
// rollback gives the number back), and the items of "Configurações NFe/NFC-e" that show and reset the
// counter of the configured series of NF-e (model 55) and NFC-e (model 65). The generators NOT_NUM and
// NOT_NUM_NFCE only seed the counters of an existing database (shell/chaves_indices.cpp).
#include "core/moeda.h"

#include <QString>
#include <QStringList>

// The highest note number (nine digits).
constexpr int NumeroNotaMaximo = 999999999;

// The number a quote will get: 0 (the generator decides) for an issued note not made from an imported
// XML; the number it holds, or one typed now, otherwise. False stops the confirmation.
bool ConfirmaNumeroNota(Moeda& numero, int not_id);

// A received note with an access key is the key's document: its number, series, model, issuer, state and
// month are the key's. Empty when `documento` (the note as it would be after a change) agrees with `chave`,
// or the note has no key; otherwise the refusal in words, ending with `consequencia`.
struct DocumentoDaChave;
QString RecusaPelaChave(const QString& chave, const DocumentoDaChave& documento, const QString& consequencia);
// The same for a note whose number would become `numero`.
QString RecusaNumeroPelaChave(const QString& chave, qint64 numero, const QString& consequencia);

// The NOT_NUM value of the confirmation's update: the number itself when above 0, else the draw of the
// counter of the model and series (PROXIMO_NUMERO_NOTA), made only when the update claims the quote.
QString ProximoNumeroNota(int modelo, int serie, Moeda numero);
// The last number drawn for the model and series; 0 before the first.
qint64 UltimoNumeroNota(int modelo, int serie);

// Administrators only: asks the next number of the configured series and sets its counter to one less.
void RedefineProximoNumero(bool nfce);

// The numbers of the model and series that no issued note holds, between the lowest held and the
// counter ("12", "15-18"): numbers skipped (a failure of an older version, a number set ahead) that the
// authority only accepts once voided.
QStringList NumerosSemNota(int modelo, int serie);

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
