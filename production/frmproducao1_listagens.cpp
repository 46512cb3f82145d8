// The lot screen's check of lots that didn't leave, the spreadsheet exports of its two grids and the
// opener of a document's detailed notes.
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/frmobserv.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmproducao1.h"
#include "production/lotes_listagens.h"

namespace {

QString PlanilhaPreferida() {
    return Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel"));
}

} // namespace

void TfrmProducao1::Lotesquenosaram1Click() {
    LotesQueNaoSairam();
}

void TfrmProducao1::ExportarparaExcel1Click() {
    if (!ItensCarregados()) return;
    grdI->ParaPlanilha(PlanilhaPreferida(), grd);
}

void TfrmProducao1::ExportarparaExcel2Click() {
    if (Linhas() == 0) return;
    grd->ParaPlanilha(PlanilhaPreferida());
}

void TfrmProducao1::MostraObservacoes(QChar tipo, int doc, bool somenteLeitura) {
    AbreFormModal([tipo, doc, somenteLeitura]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TfrmObserv>();
        f->o_tipo = tipo;
        f->o_doc = doc;
        if (somenteLeitura) f->SomenteLeitura();
        return f;
    });
}
