#pragma once
// What no routine run on a closed month may change: every column the closed-month guard keeps, of every
// table it guards, read back one line per row. For the binaries that link the structure upkeep.
#include "core/bdfb.h"
#include "shell/periodo_fiscal_gatilhos.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>
#include <string>

#include <gtest/gtest.h>

// Sorted, each line the table's name and the row's kept values; a row `ignora` names is left out (one an
// open month's write may change).
inline QStringList
ColunasGuardadasLidas(const std::function<bool(const char* tabela, const QSqlRecord& linha)>& ignora = {}) {
    QStringList linhas;
    for (std::size_t i = 0; i < QuantidadeGatilhosFiscais; ++i) {
        const GatilhoFiscal& g = GatilhosFiscais[i];
        const QStringList colunas = ColunasGuardadas(g);
        if (colunas.isEmpty()) continue;
        QSqlQuery q(Bdfb->FDCon);
        if (!q.exec(QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from ") +
                    QLatin1String(g.tabela))) {
            ADD_FAILURE() << g.tabela;
            continue;
        }
        while (q.next()) {
            if (ignora && ignora(g.tabela, q.record())) continue;
            QStringList valores{QLatin1String(g.tabela)};
            for (int c = 0; c < q.record().count(); ++c)
                valores << q.value(c).toString();
            linhas << valores.join(u'|');
        }
    }
    linhas.sort();
    return linhas;
}

// The lines as one text, so that a difference reads as rows.
inline std::string TextoDasLinhas(const QStringList& linhas) {
    return linhas.join(u'\n').toStdString();
}
