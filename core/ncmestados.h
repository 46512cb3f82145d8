#pragma once
// Fixed NCM lists that the ICMS rules of Bahia and Sergipe single out. The codes are reduced to
// their digits first, so 8471.30.12 and 84713012 are the same.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <span>

// 'S' for the computer, telecom and office items with a reduced ICMS load in Bahia; the two
// media headings only for a `data` before `dataCorte` (date-times compared whole). 'N' otherwise.
// `descricao` is not read.
QChar NcmCargaReduzidaBA(const QString& ncm, const QString& descricao, const QDateTime& data,
                         const QDateTime& dataCorte);

// True for the goods that Sergipe treats under tax substitution.
bool NcmSubstituicaoSE(const QString& ncm);
// The act that puts the NCM under Sergipe's substitution, as far as it was found: the national list's item
// (Convênio ICMS 142/2018) and, where Sergipe's own provision was not found, words saying so.
QString AtoSubstituicaoSE(const QString& ncm);

// True for the computer items with a reduced load in Sergipe, by the list in force on `data`
// (the list changed on 1 January 2020).
bool NcmCargaReduzidaSE(const QString& ncm, const QDate& data);

// True when the digits `codigo` equal one of the eight-digit entries of `lista` or begin with one of its
// shorter ones (prefixes).
bool NcmConstaLista(const QString& codigo, std::span<const char* const> lista);
