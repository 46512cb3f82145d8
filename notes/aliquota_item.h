#pragma once
// The ICMS rates a note item starts with, for a company in Bahia or Sergipe.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QString>

// The item's own ICMS rate (percent) for partner state `uf` ("EX" abroad), CST (origin digit and
// two-digit situation), operation type `CT` and product `mat_id`; `incid_imp` 'N' an operation without
// tax incidence, `TEM_DIFERIMENTO` the note's ICMS is deferred; the rates of the note's date `dataNota`.
// -1, after a message, for a company outside BA and SE. `not_tipo` and `isento` do not change the rate.
Moeda AliqIcmsItemNota(const QString& uf, const QString& cst, int CT, const QString& mat_id, QChar incid_imp,
                       bool TEM_DIFERIMENTO, const QString& not_tipo, bool isento, QDate dataNota);

// The internal rate of `uf` on the note's date used for substitution, its poverty fund's points for product
// `matId` included (Rio's 20 + 2), or 0 when the CST carries none for the direction of stored CFOP `cfop`.
Moeda AliqIcmsInternaST(int cfop, const QString& cst, const QString& uf, QDate dataNota,
                        const QString& matId);

// The Sergipe internal rate of a product on `data`: the state's dated rate for the product's NCM (without
// a product, the state's general rate), unless its MAT_ST_CF is a rate of its own: four digits the state's
// rules never give (hundredths of a percent), or an older code whose first two characters are a whole
// percent.
Moeda AliqInternaProdutoSE(const QString& mat_id, QDate data);

// The Bahia internal rate of a product on `data`: the rate of the goods Lei 7.014/1996 art. 16 taxes by kind
// when its MAT_ST_CF is that rule's code ("2500", art. 16, II), otherwise the state's general rate (a reduced
// load comes from the base reduction, not the rate).
Moeda AliqInternaProdutoBA(const QString& mat_id, QDate data);
