#pragma once
// The GNRE portal's configuration service (GnreConfigUF) on loopback, at a free port: each state and revenue
// asked is answered with its configuration of the published layout (TConfigUf, config_uf_v1.00.xsd) from
// tests/gnre_portal/<UF>_<receita>.xml, or one the test gives; a state and revenue it has none of gets HTTP
// 500, as a portal that doesn't answer. The installation points the batch at it while it lives.
#include "tests/support/servidores_locais.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <utility>

class PortalGnreLocal {
public:
    PortalGnreLocal();
    ~PortalGnreLocal();
    PortalGnreLocal(const PortalGnreLocal&) = delete;
    PortalGnreLocal& operator=(const PortalGnreLocal&) = delete;

    // The answer to the state's revenue, in place of the folder's.
    void Responde(const QString& uf, const QString& receita, const QByteArray& configuracao);
    // From now on nothing is answered.
    void Cala();
    // How many queries it took, and the last one's message (TConsultaConfigUf).
    size_t Consultas() const;
    QString UltimaConsulta() const;

    // A configuration of the layout with the revenue's flags written in `receita`'s children.
    static QByteArray Configuracao(const QString& uf, const QString& receita, const QString& filhos);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, QByteArray> respostas_;
    bool calado_ = false;
    ServidorHttpLocal servidor_;
};
