#include "taxbooks/aliquotas_documentos.h"

#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"

bool EmpresaCumulativaContribuicoes() {
    return InterruptorEmpresa(InterruptorCumulativoSpedContribuicoes, CNPJEmpresa);
}

TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos() {
    return AliquotasContribuicoesDocumentos(EmpresaCumulativaContribuicoes());
}

TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos(bool cumulativo) {
    return {AliquotaPisRegime(cumulativo), AliquotaCofinsRegime(cumulativo)};
}

TdmoB::AliquotasPisCofins AliquotasCreditoContribuicoes() {
    if (EmpresaCumulativaContribuicoes()) return {};
    return AliquotasContribuicoesDocumentos(false);
}
