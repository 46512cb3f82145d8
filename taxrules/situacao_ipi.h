#pragma once
// The IPI CST of a note's item and of the one line of a note without items, as the NF-e states it in its IPI
// group and the EFD in C170 (CST_IPI): one rule read by both, so the two never disagree.
#include "core/moeda.h"

#include <QHash>
#include <QString>

class TNQueryPreparada;

#include <memory>
#include <optional>

class TCampo;

// What the TIPI (Decreto 11.158/2022) says of an NCM: absent, "NT" (outside the IPI, RIPI art. 2º
// parágrafo único; kept as a row without rate), or its rate.
struct TipiDoNcm {
    bool presente = false;
    bool naoTributado = false;
    Moeda aliquota;
};
TipiDoNcm LeTipiDoNcm(const QString& ncm);
// What a row of TA_TIPI says, by its IPI column.
TipiDoNcm TipiDaLinha(const TCampo& ipi);
// Whether the TIPI was ever loaded: without it no NCM can be told absent.
bool TipiCarregada();
// The NCM is in the TIPI table, or the table is empty (never loaded) and nothing can be told.
bool NcmNaTipi(const QString& ncm);
// The eight digits of a typed NCM ("01012100" or "0101.21.00") that the TIPI holds; empty, with why in
// `motivo`, otherwise.
QString NcmDigitadoNaTipi(const QString& digitado, QString& motivo);
// The rate the TIPI gives the NCM: 0 for an "NT" product, -1 for an NCM the table lacks.
Moeda AliquotaDaTipi(const QString& ncm);

// The item's CST of IPI (an entry below CFOP 5000, an exit from it): "00"/"50" with a rate; without one,
// "03"/"53" (not taxed) for a product the TIPI marks "NT", "05"/"55" (suspension) on the remittances of
// RIPI art. 43, "01"/"51" (zero rate) where the TIPI's rate of the product's NCM is zero, else "02"/"52"
// (exempt).
QString CstIpiItem(int cfop, Moeda aliq, const QString& ncm);
// The same with what the TIPI says of the product's NCM already read (a note reads it with its items).
QString CstIpiItem(int cfop, Moeda aliq, const TipiDoNcm& tipi);
// The entry's CST of a line whose supplier's document states the IPI situation of its exit `cstSaida` and no
// IPI: the same situation seen from the entry (IN RFB 1.009/2010, CST do IPI): 50 (taxed, at a zero rate)
// and 51 give 01, 52 02, 53 03, 54 04, 55 05, 99 49; empty for another or none.
QString CstIpiEntradaSemIpi(const QString& cstSaida);
// The CST of a line whose IPI the buyer took as cost: the supplier taxed it, so an entry is "49" (other
// entries), not exempt; an exit keeps "52".
QString CstIpiNoCusto(int cfop);
// The enquadramento code (NT 2015.002) of the RIPI art. 43 inciso that suspends the IPI of a CFOP's
// operation; empty when no inciso names it.
QString EnquadramentoSuspensaoIpi(int cfop);
// The CST the item states: the one kept on it (ITEMNS.CST_IPI, two digits), else the one its CFOP, IPI
// and NCM give.
QString CstIpiDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& ncm);
QString CstIpiDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const TipiDoNcm& tipi);
// Whether an item states its IPI situation (MOC 4.00 O01): always for a company that makes goods, else
// where the item bears the tax.
bool ItemDeclaraIpi(bool contribuinte, Moeda vIpi);
// The company makes goods (CONFIG.PRO_INDUSTRIAL other than "N").
bool EmpresaContribuinteIpi();
// C170's CST_IPI of a run's lines: empty where the item states no IPI (an exit's whatever it kept); else the
// one kept on the item; without one, the one the note's IPI group states. What it needs of the registry is
// read once for the run: whether the company makes goods, and only for a line that kept no CST, the NCM
// of each product and the TIPI of each NCM.
class CstIpiC170 {
public:
    // `matId`: the item's product as the item keeps it.
    QString Cst(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& matId);

private:
    std::optional<bool> contribuinte_;
    std::shared_ptr<TNQueryPreparada> porProduto_;
    QHash<QString, QString> ncms_;   // by MAT_ID
    QHash<QString, TipiDoNcm> tipi_; // by NCM
};
// The legal enquadramento code (MOC 4.00 O06 cEnq) of an item whose CST is an isenção (02/52), an imunidade
// (04/54) or a suspensão (05/55) lies in that group's range of the RFB's table (NT 2015.002, rejections 387
// and 388); the other CSTs state "999" or a reduction's code (601 to 699).
// Empty when `codigo` (three digits, or empty for none) fits `cst`; else why, naming the range.
QString FalhaEnquadramentoIpi(const QString& cst, const QString& codigo);
// The code an item gives: the one kept; where none is kept, a suspension's (05/55) the inciso of its CFOP;
// empty for none.
QString EnquadramentoIpiInformado(const QString& guardado, const QString& cst, int cfop);
// The code the XML states: the one the item gives, "999" where it gives none.
QString EnquadramentoIpiDoItem(const QString& guardado, const QString& cst, int cfop);

// IPITrib's CSTs (00, 49, 50, 99: the group with base, rate and value); the others go in IPINT.
bool CstIpiTributado(const QString& cst);

// The IPI of the one line of a note without items: an exit's CST from the exit family (50 taxed, 99 other
// exits), an entry's 49 with IPI and 01 without; the base is the products' value when there is IPI, and
// the rate the one its values give.
struct IpiNotaSemItensSped {
    QString cst;
    Moeda base, aliquota, valor;
};
IpiNotaSemItensSped IpiNotaSemItens(const QString& cfop, double vp, double vipi);
