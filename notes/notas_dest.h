#pragma once
// The copy of a note's other party as it was when the note was made: the full recipient row of
// NOTAS_DEST and the short copy columns CF_CPF_CNPJ, CF_NOME and CF_IE of NOTAS.
#include <QString>

// The recipient telephone: "(" + area code + ") " + number from the fax pair, else the telephone pair,
// else the mobile pair even when empty; at most 14 characters.
QString FoneDestinatario(const QString& faxDdd, const QString& faxNum, const QString& telDdd,
                         const QString& telNum, const QString& celDdd, const QString& celNum);
// The CEP's digits padded with blanks to 8; more digits are no CEP, and the copy refuses them
// (MsgCepDestinatarioInvalido) rather than cut them.
QString CepDestinatario(const QString& cep);
QString MsgCepDestinatarioInvalido(const QString& cep);

inline const QString MsgNotaConfirmadaDestinatario =
    QStringLiteral("Esta nota já foi confirmada: o destinatário não pode ser atualizado.");
inline const QString MsgNotaTransmitidaDestinatario = QStringLiteral(
    "Esta nota já foi transmitida à SEFAZ, ou está sendo transmitida: o destinatário não pode ser "
    "atualizado.");
inline const QString MsgNotaMudouDestinatario = QStringLiteral(
    "Esta nota foi confirmada, transmitida ou teve a pessoa alterada em outra estação. Nada foi gravado.");

namespace TdmoB {

// Writes or rewrites both copies from the registry row of the note's P_ID, on a quote or an electronic
// note confirmed and not sent or rejected (any other confirmed note is refused in words); nothing when the
// note does not exist or has no party. A refused statement aborts the caller's operation.
void Insere_Notas_Dest(int not_id);

} // namespace TdmoB
