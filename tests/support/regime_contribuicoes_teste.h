#pragma once
// The company under one regime of PIS/COFINS in every year for the life of the object (the table
// REGIME_CONTRIBUICOES), the rows it held put back afterwards.
#include "tests/support/banco_teste.h"

#include <QString>
#include <QStringList>

class RegimeContribuicoesTeste {
public:
    // The rows as they are, to be changed by the test.
    RegimeContribuicoesTeste()
        : antes_(ValorTeste(QStringLiteral("select list(rc_ano||':'||rc_cumulativo,',') from "
                                           "regime_contribuicoes"))
                     .toString()) {}
    explicit RegimeContribuicoesTeste(bool cumulativo) : RegimeContribuicoesTeste() {
        Grava({QStringLiteral("2000:") + (cumulativo ? u'S' : u'N')});
    }
    ~RegimeContribuicoesTeste() { Grava(antes_.split(u',', Qt::SkipEmptyParts)); }
    RegimeContribuicoesTeste(const RegimeContribuicoesTeste&) = delete;
    RegimeContribuicoesTeste& operator=(const RegimeContribuicoesTeste&) = delete;

    // "ano:S|N" rows in place of every row.
    static void Grava(const QStringList& linhas) {
        ExecutaTeste(QStringLiteral("delete from regime_contribuicoes"));
        for (const QString& l : linhas)
            ExecutaTeste(
                QStringLiteral("insert into regime_contribuicoes(rc_ano,rc_cumulativo) values(%1,'%2')")
                    .arg(l.section(u':', 0, 0).toInt())
                    .arg(l.section(u':', 1, 1)));
    }

private:
    QString antes_;
};
