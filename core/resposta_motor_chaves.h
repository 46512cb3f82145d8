#pragma once
// The words core/resposta_motor gives a known unique key, for a screen that checks the key before writing
// and must say the same as the database's refusal of it.
#include <QString>

// `indice` (e.g. "UN_CTC_CHAVE") already held by `valor`; empty for an index that has no words of its own.
QString MensagemChaveConhecida(const QString& indice, const QString& valor);
