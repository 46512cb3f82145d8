#include "taxbooks/aliquotas_documentos.h"

#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"

TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos(QDate dia) {
    return AliquotasContribuicoesDocumentos(EmpresaCumulativaContribuicoes(dia), dia);
}

TdmoB::AliquotasPisCofins AliquotasContribuicoesDocumentos(bool cumulativo, QDate dia) {
    return {AliquotaPisRegime(cumulativo, dia), AliquotaCofinsRegime(cumulativo, dia)};
}

TdmoB::AliquotasPisCofins AliquotasCreditoContribuicoes(QDate dia) {
    if (EmpresaCumulativaContribuicoes(dia)) return {};
    return AliquotasContribuicoesDocumentos(false, dia);
}
