#pragma once
// The item editor's tests: notes from 7800 to 7899 with items carrying every tax column, and import
// declarations 7870 to 7879, on top of the note fixture.
#include "tests/notes/nota_apoio.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QString>

// One ITEMNS row of the editor tests; what a test leaves out is 0 (ITN_BC_ICMS -1: not computed).
struct ItemEditor {
    double quant = 1;
    double prven = 0;
    QString cst = "000";
    double icms = 0;
    double rbc = 0;
    double bcIcms = -1;
    double bcSt = 0;
    double icmsSt = 0;
    double vicmsSt = 0;
    double vipi = 0;
    double bcIpi = 0;
    double matIpi = 0;
    double pis = 0;
    double cofins = 0;
    double despesa = 0;
    double vipidevol = 0;
    QString mat;
    double mva = 0;
    double rbcSt = 0;
};

class BancoEditor : public BancoNota {
protected:
    void SetUp() override;
    // A quote held by this workstation, as the note screen hands it to the editor.
    static void Nota(int id, const QString& atribuicoes = {});
    static int ItemEditorNota(int not_id, const ItemEditor& it);
    // "column=value" of one item, as the database holds it.
    static double ColunaItem(int itn_id, const char* coluna);
    static double ColunaNota(int not_id, const char* coluna);
};

// The company's "Regime de Apuração" (CONFIG.REAL_PRESUMIDO "R" or "P") while it lives, with the PIS/COFINS
// regime of every year that goes with it (the Lucro Presumido's cumulative), which gives the rates; the
// company row and the years' regime are put back as they were afterwards.
class RegimeEmpresaTeste {
public:
    explicit RegimeEmpresaTeste(const char* regime);
    ~RegimeEmpresaTeste();
    RegimeEmpresaTeste(const RegimeEmpresaTeste&) = delete;
    RegimeEmpresaTeste& operator=(const RegimeEmpresaTeste&) = delete;

private:
    bool tinhaEmpresa_ = false;
    QString antes_; // "null" or the quoted letter
    RegimeContribuicoesTeste anos_;
};
