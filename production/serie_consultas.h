#pragma once
// The inquiries of the serial-number screen: one component or manufacturer serial with where it came
// from and where it went, the serials in stock and all serials of one material. Each builds the whole
// listing (company header first) for the listing window; a missing serial or material is told and gives
// false. Nothing here writes.
#include <QString>
#include <QStringList>

#include <functional>

namespace SerieConsultas {

// `texto` is reduced to its digits (the screen writes it back). False after "não existe." and for a
// text without digits (nothing to look up).
bool ConsultaNSComponente(QString& texto, QStringList& stl);
// `texto` trimmed, matched exactly.
bool ConsultaNSFabricante(QString& texto, QStringList& stl);
// The history rows of one manufacturer serial, appended.
void HistoricoNSFabricante(int ns_pk, QStringList& stl);
// `mat_id` blank: asks whether to list every material ("no" the default).
bool ListaNSEmEstoque(const QString& mat_id, QStringList& stl);
bool ListaNSMaterial(const QString& mat_id, QStringList& stl);

} // namespace SerieConsultas

// The serial listings of one product serial, one note and one lot, reached by the screens' options; the
// operations reports install them at start.
struct RelatoriosNumeroSerie {
    std::function<void(const QString& nsp_id)> RelNumeroSerie;
    std::function<void(const QString& not_id, bool soRomaneio)> RelNumerosSerieNota;
    std::function<void(const QString& lop_id)> RelNumerosSerieLote;
};
RelatoriosNumeroSerie& RelatoriosNS();
