#pragma once
// Block D of the EFD ICMS/IPI file: one D100 with its D190 per transport document taken into the books
// in the month (table CTC); the carriers join the participants.
#include <QDate>
#include <QString>
#include <QStringList>

class TZorbQuery;
struct ExecucaoSpedFiscal;

void GeraBlocoDFiscal(ExecucaoSpedFiscal& e);

// The D190 of the current CTC row: CST "000" with the truncated rate when base and ICMS are both set,
// "040" and rate 0 otherwise. Shared with the coupon file.
QString LinhaD190Sped(const TZorbQuery& ctc);

// The D100 fields of the current CTC row, before the municipality codes; the caller says what differs between
// the files: participant, model, series as stored, key and the two dates. SER (field 07) is the one C100
// states: the series inside the key of an electronic document, so both EFD files read alike. Shared with
// the coupon file.
QStringList CamposD100Sped(const TZorbQuery& ctc, const QString& participante, const QString& modelo,
                           const QString& serie, const QString& chave, const QDate& emissao,
                           const QDate& entrada);

// The D100 fields of the current CTC row as the guide asks them (before the municipality codes): the
// document's own model (table 4.1.1), its series (from the key of a CT-e), its emission date (DT_DOC, the
// entry date when none was typed) and its entry date (DT_A_P). Shared with the coupon file.
QStringList CamposD100DoConhecimento(const TZorbQuery& ctc, const QString& participante);

// "select <every column but the stored XML> from ctc where ": the books read the documents' figures, and a
// blob selected is fetched with each row. Shared with the coupon file and the EFD-Contribuições.
QString SelecaoCtcDosLivros();
