#include "taxbooks/aliquotas_documentos.h"

#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"

TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos() {
    const bool cumulativo = InterruptorEmpresa(InterruptorCumulativoSpedContribuicoes, CNPJEmpresa);
    return {AliquotaPisRegime(cumulativo), AliquotaCofinsRegime(cumulativo)};
}
