#pragma once
// SQL literals and small fragments. Statements are written with double-quoted literals that the
// gateway turns into single quotes (TrocaCaracter); nothing is escaped, so every value from a user,
// a file or a web reply goes into SQL only through these builders.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// Every `de` in `texto` becomes `para`, in place.
void TrocaCaracter(QString& texto, QChar de, QChar para);
// Between single quotes, unchanged inside: only for keys and names that can't hold quotes.
QString Aspas(const QString& texto);
// A text literal: the quote characters dropped (RemoveAspas), between single quotes. A text the database
// can't hold (CaractereForaDoBanco) is refused before any statement: the message, naming `campo` when
// given, then AbortaSilencioso, as a statement that failed.
QString TextoSQL(const QString& texto, const QString& campo = {});
// campo='valor', the value as TextoSQL gives it (a refusal names the field).
QString CampoIgualTexto(const QString& campo, const QString& valor);

// What in `texto` the database can't store ("o caractere nulo", "o caractere \"😀\""), empty when it can:
// the database keeps Windows-1252, and a NUL would cut the statement short.
QString CaractereForaDoBanco(const QString& texto);
// For a screen before it saves: false, after a message naming the field, when the text can't be stored.
bool ConfereTextoCampo(const QString& campo, const QString& texto);
// That message ("O campo <campo> contém ..."), empty when the text can be stored.
QString RecusaTextoCampo(const QString& campo, const QString& texto);

// The number with a point, up to 15 significant digits, clamped to ±922337203685477; very small
// magnitudes in scientific notation (1E-7). Never a comma, whatever the machine's locale.
QString NumeroSQL(double valor);
QString ValorSQL(double valor);
QString CampoIgualNumero(const QString& campo, double valor);

// 'mm/dd/yyyy', the time dropped. An invalid date is the zero date, 12/30/1899.
QString DataSQL(const QDateTime& data);
QString DataSQL(QDate data);
// 'mm/dd/yyyy hh:mm:ss', 24-hour clock.
QString DataHoraSQL(const QDateTime& data);
// The whole days from `inicio` to `fim`: campo>='inicio'and campo<'fim + 1 day'.
QString PeriodoSQL(const QString& campo, const QDateTime& inicio, const QDateTime& fim);
QString PeriodoSQL(const QString& campo, QDate inicio, QDate fim);
// A confirmed note (NOTAS.NOT_SITUACAO 'N', the table's alias given as "n."), written as an expression:
// nearly every note is 'N', and the engine would otherwise read the situation's whole index beside the
// date's for every month's read.
// It counts in the books only when it is a document: our own electronic notes once authorised or issued
// in contingency (a cancelled one stays, for the files that list it), never denied nor voided.
QString NotaConfirmadaSQL(const QString& alias);
// Our own electronic note the authority has not authorised and that was not issued in contingency (the
// table's alias given as "n."): it counts nowhere.
QString NotaNaoAutorizadaSQL(const QString& alias);
// How the books take the note (the table's alias given as "n." or a trigger's "OLD."), as an integer: 1 it
// counts; 8 or 9 our own note denied or its number voided, listed by that situation alone (C100's COD_SIT 04,
// 05, with the key or without it), also when it was cancelled here afterwards; 0 it is in no book. A change
// of the XML status that keeps this value changes nothing the books or the returns read.
QString SituacaoNosLivrosSQL(const QString& alias);
// A sub-select for the next key of `tabela`, worked out by the server in the statement that uses it: the
// next value of the column's generator (NomeGeradorChave), which no two workstations ever share. A
// generator behind the column (rows written by an older client) is first moved past its highest value.
QString SQLProximoId(const QString& tabela, const QString& campo);
// The generator of a key column, made by the structure upkeep: GEN_<TABELA>_<CAMPO>, or, past the 31
// characters Firebird allows, the start of that name and a hash of all of it.
QString NomeGeradorChave(const QString& tabela, const QString& campo);
