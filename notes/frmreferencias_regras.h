#pragma once
// References from a note to other fiscal documents (NOTAS_NFREF): another note of the company, an NF-e
// access key or a fiscal-printer coupon.
#include <QString>

#include <functional>

class TransacaoBanco;

// A reference to another confirmed, uncancelled note of the system: kind "NFE" when it has an XML
// status or an access key, else "NF", which needs a company (14-character tax id) as its partner.
// Nothing for not_id_ref 0. Unless `silencioso`, a refusal is told ("Nota não encontrada.", "Não é
// possível referenciar essa nota. Não é pessoa jurídica."). True when the row was written.
bool InsereNFrefNota(int not_id, int not_id_ref, bool silencioso);

// The statement that writes a reference to the NF-e of access key `chave` (kind "CHV").
QString InsereNFrefChaveSQL(int not_id, const QString& chave);

// References may change only while the note's XML status is empty or 1 (not while it is being
// transmitted, 4: the authorised NF-e would not carry them).
bool ReferenciasAlteraveis(int not_id);
// `escreve` in one transaction that first claims that state of the note (as ReferenciasAlteraveis found
// it): a note sent or deleted meanwhile by another workstation keeps its references; false when refused
// (told) or failed.
bool EscreveReferencias(int not_id, const std::function<void(TransacaoBanco&)>& escreve);

// The reference a note can't go without, missing: a return names the document it returns, a future sale's
// delivery its billing note (RICMS/BA art. 338 IV), a note of the system whose CFOP is x.922 or a key typed.
// Empty when none is missing, else the refusal to tell.
QString FaltaReferenciaObrigatoria(int not_id, int cfop);

// Empty when `digitos` is a 44-digit NF-e (model 55) key with a right check digit, else the refusal.
QString ConfereChaveNFe(const QString& digitos);
