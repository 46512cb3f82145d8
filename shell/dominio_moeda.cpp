#include "shell/dominio_moeda.h"

#include "core/bdfb.h"
#include "core/varglobal.h"

void CriaDominioMoeda() {
    if (Bdfb->SelectUmValor(QStringLiteral(
            "select count(*)from RDB$FIELDS where rdb$field_name=\"MOEDA\"")) == QLatin1String("0"))
        Bdfb->ExecSQL(QStringLiteral("CREATE DOMAIN MOEDA AS DOUBLE PRECISION DEFAULT 0 NOT NULL"));
}
