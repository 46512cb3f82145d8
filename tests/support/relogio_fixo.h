#pragma once
// A machine whose clock runs in UTC, at a fixed instant of the company's clock: TZ=UTC for this process and
// InstanteAtual (core/relogio_empresa.h) held at `instante`, both put back on leaving.
#include "core/relogio_empresa.h"
#include "core/varglobal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ctime>

class RelogioFixo {
public:
    explicit RelogioFixo(const QDateTime& instante, const QString& uf = QStringLiteral("SE"))
        : tinhaTz_(qEnvironmentVariableIsSet("TZ")), tz_(qgetenv("TZ")), instante_(InstanteAtual),
          uf_(UFEmpresa) {
        qputenv("TZ", "UTC");
        tzset();
        const QDateTime utc = instante.toUTC();
        InstanteAtual = [utc] { return utc; };
        UFEmpresa = uf;
    }
    ~RelogioFixo() {
        if (tinhaTz_)
            qputenv("TZ", tz_);
        else
            qunsetenv("TZ");
        tzset();
        InstanteAtual = instante_;
        UFEmpresa = uf_;
    }
    RelogioFixo(const RelogioFixo&) = delete;
    RelogioFixo& operator=(const RelogioFixo&) = delete;

private:
    bool tinhaTz_;
    QByteArray tz_;
    std::function<QDateTime()> instante_;
    QString uf_;
};

// 15/12/2026 01:30 in UTC: still 14/12/2026 on every Brazilian state's clock.
inline const QDateTime InstanteVirada(QDate(2026, 12, 15), QTime(1, 30), Qt::UTC);
