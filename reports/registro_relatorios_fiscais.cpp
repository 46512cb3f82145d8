#include "reports/registro_relatorios_fiscais.h"

#include "reports/conferencia_prossoft.h"
#include "reports/csv_fiscalizacao_icms.h"
#include "reports/csv_fiscalizacao_pis_cofins.h"
#include "reports/plan_creditos.h"
#include "reports/plan_regras_marketplace.h"
#include "reports/plan_ultima_origem.h"
#include "reports/rel_contrib_previdenciaria.h"
#include "reports/rel_notas_form.h"
#include "reports/txt_transferencias.h"
#include "shell/menuprincipal.h"

void RegistraRelatoriosFiscais() {
    RegistraRotinaMenu(QStringLiteral("RelContribPrevidenciaria"), RelContribPrevidenciaria);
    RegistraRotinaMenu(QStringLiteral("PlanCreditoExtemporaneo"), PlanCreditoExtemporaneo);
    RegistraRotinaMenu(QStringLiteral("PlanUltimaCompra"), PlanUltimaCompra);
    RegistraRotinaMenu(QStringLiteral("PlanUltimaOrigem"), PlanUltimaOrigem);
    RegistraRotinaMenu(QStringLiteral("CsvFiscalizacaoIcms"), CsvFiscalizacaoIcms);
    RegistraRotinaMenu(QStringLiteral("CsvFiscalizacaoPisCofins"), CsvFiscalizacaoPisCofins);
    RegistraRotinaMenu(QStringLiteral("TxtTransferencias"), TxtTransferencias);
    TfrmRES::ConferenciaProssoft() = [](TfrmRES&) { ConferenciaProssoft(); };
    RegistraRotinaMenu(QStringLiteral("PlanCreditoStSaidasInter"), PlanCreditoStSaidasInter);
    RegistraRotinaMenu(QStringLiteral("PlanRegrasMercadoLivre"), PlanRegrasMercadoLivre);
    RegistraRotinaMenu(QStringLiteral("PlanRegrasIntegrador"), PlanRegrasIntegrador);
}
