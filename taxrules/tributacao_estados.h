#pragma once
// The state tax defaults of a product in Bahia and Sergipe, Sergipe's MVA and the lookups in the
// reference tables (TIPI, CEST, Sergipe margins). Routines of the second data module (see
// stock/dmob_estoque.h for the convention). Nothing here writes or asks.
#include "core/moeda.h"
#include "taxrules/aliquotas_icms.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace TdmoB {

// The Bahia treatment of a product by its NCM ("8471.30.12" or digits): internal `cst` and base `bc`
// (percent of the value), fiscal-printer code `ST_CF` ("FF", "II" or the rate as four digits),
// interstate `cst_fora`/`bc_fora`, base reduction `rbc` (0 unless reduced) and the TIPI IPI rate
// `al_ipi_tipi` (-1 when the NCM is not in TA_TIPI, 0 under RegraIpiTipiZerado). Returns the internal
// rate. `software` is accepted and not read. The rates and the reduced bases derived from them are those
// of `dia` (a document's date; invalid: the company's today, as a product's save takes them).
Moeda TributaBA(const QString& ncm, const QString& descricao, QString& cst, double& bc, QString& ST_CF,
                QString& cst_fora, double& bc_fora, double& rbc, bool software, double& al_ipi_tipi,
                const QDateTime& dia = QDateTime());
// The share of the value (percent, four decimals) that the general rate of `uf` on `dia` takes to the
// load `carga` of a good with a reduced base: in Bahia 12 under 20,5 % is 58,5366, under 19 % 63,1579,
// under 18 % 66,6667. Invalid `dia`: the company's today, as a product's save takes it.
double BaseDaCarga(const QString& uf, double carga, const QDateTime& dia = QDateTime());
inline double BaseDaCargaBA(double carga, const QDateTime& dia = QDateTime()) {
    return BaseDaCarga(QStringLiteral("BA"), carga, dia);
}
// The same for Sergipe (no base reduction); the internal rate in whole percent. Goods the company makes
// (`industrializado`) under substitution are 10: their maker is the substitute, never the substituted.
int TributaSE(const QString& ncm, QString& cst, double& bc, QString& ST_CF, QString& cst_fora,
              double& bc_fora, bool software, double& al_ipi_tipi, bool industrializado = false);

// The act of the rule TributaSE follows today for NCM `ncm`: Sergipe's substitution, its reduced load or its
// general rate; empty for goods it leaves without ICMS (a placeholder NCM, taxed media).
QString AtoRegraSE(const QString& ncm);
// Sergipe's margin (%) of the substitution inside the state for NCM `ncm` on `dia`, from its table of margins
// (TA_MVA_SE), with the table's version in `versao`; none when the table has no row for it.
std::optional<Moeda> MvaInternaSE(const QString& ncm, const QDateTime& dia, QString& versao);

// A product's state tax defaults: internal and interstate CST and base (percent of the value), the
// fiscal-printer code, the base reduction and the TIPI's IPI rate (-1: NCM not in the table).
struct TributosProduto {
    QString cst, stCf, cstFora;
    double bc = 100, bcFora = 100, rbc = 0, ipiTipi = 0;
};
// The defaults of NCM `ncm` in the company's state `uf`, by Bahia's or Sergipe's rules; false for any other
// state, whose registry keeps its own columns (`t` then holds an ordinary taxed product and the TIPI's rate).
bool TributosDoEstado(const QString& uf, const QString& ncm, const QString& descricao, bool software,
                      TributosProduto& t);

// The fiscal printer's code of a rate: its hundredths in four digits (20,5 % is "2050").
QString CodigoAliquotaCupom(Moeda aliquota);
// Every printer code TributaBA and TributaSE give, whatever the date ("FF", "II" and rates' codes),
// in text order.
QStringList CodigosCupomRegras();

// The NCM is under ICMS tax substitution in Bahia.
bool Tem_ST_Bahia(const QString& ncm);

// Sergipe's MVA of the NCM (decree "v0017"), adjusted to the operation's rate `aliq_icms` when it is
// below the internal rate, which is given back in `AlIcmsInterna`; -1 when the NCM has no margin.
Moeda MVA_Sergipe_novo(const QString& ncm, Moeda aliq_icms, Moeda& AlIcmsInterna, const QDateTime& dataNota);
// TA_MVA_SE.MVA_ID of the decree's row for the NCM digits or their longest prefix (down to four
// digits); -1 when none.
int BuscaMvaSE(const QString& ncm, const QString& mva_decreto);

// The CEST of the NCM by its longest prefix in TA_CEST, preferring codes of segment `segmentoPadrao`
// (0 = any); "**NAO**" when none or when the NCM hasn't eight digits.
QString BuscaCEST(const QString& ncm, int segmentoPadrao);
// BuscaCEST of each NCM given, read at once: keyed by the NCM as given.
QHash<QString, QString> BuscaCESTs(const QStringList& ncms, int segmentoPadrao);

// TA_TIPI holds the NCM's digits (a failed read counts as held).
bool NcmExisteTipi(const QString& ncm);

// What the registry of the product coded `mat_id` says of it for the poverty funds (MAT_FUNDO_POBREZA).
FundoProduto FundoPobreza_item(const QString& mat_id);
// The points of state `uf`'s poverty fund on `dia` for the product coded `mat_id`, as its registry says.
Moeda FcpDoItem(const QString& uf, const QString& mat_id, QDate dia);

} // namespace TdmoB
