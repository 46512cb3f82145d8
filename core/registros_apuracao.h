#pragma once
// Statements of the monthly tax apportionment tables (APURACAO and its lines per CFOP, the SPED
// registers 1100/1500, E111, E510 and E530) and of the EFD-Contribuições service items (SPED_A170).
// One statement per call through Bdfb; a failed one is shown by the gateway and throws AbortaSilencioso.
// A change or delete of a row someone saw takes the row as read (RegistroLido) and claims it.
// Where an amount is "rounded" it is written with two decimals (Arredonda), otherwise as given.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QChar>
#include <QString>
#include <QStringList>

// APURACAO

// APU_ID receives the new key (handed back even when the insert then fails). The 12 amounts are
// rounded; every E110 and E520 field other than the two previous balances starts at 0.
void APURACAO_Insert(int& APU_ID, int APU_MES, int APU_ANO, Moeda APU_ENT_VC, Moeda APU_SAI_VC,
                     Moeda APU_ENT_BC_ICMS, Moeda APU_SAI_BC_ICMS, Moeda APU_ENT_V_ICMS, Moeda APU_SAI_V_ICMS,
                     Moeda APU_ENT_BC_IPI, Moeda APU_SAI_BC_IPI, Moeda APU_ENT_V_IPI, Moeda APU_SAI_V_IPI,
                     Moeda E110_VL_SLD_CREDOR_ANT, Moeda E520_VL_SD_ANT_IPI);
// New totals (rounded) discard the month's computed adjustments and balances.
void APURACAO_Update(int APU_ID, Moeda APU_ENT_VC, Moeda APU_SAI_VC, Moeda APU_ENT_BC_ICMS,
                     Moeda APU_SAI_BC_ICMS, Moeda APU_ENT_V_ICMS, Moeda APU_SAI_V_ICMS, Moeda APU_ENT_BC_IPI,
                     Moeda APU_SAI_BC_IPI, Moeda APU_ENT_V_IPI, Moeda APU_SAI_V_IPI,
                     Moeda E110_VL_SLD_CREDOR_ANT, Moeda E520_VL_SD_ANT_IPI);
// Not rounded.
void APURACAO_Update_E110(int APU_ID, Moeda E110_VL_AJ_DEBITOS, Moeda E110_VL_TOT_AJ_DEBITOS,
                          Moeda E110_VL_ESTORNOS_CRED, Moeda E110_VL_AJ_CREDITOS,
                          Moeda E110_VL_TOT_AJ_CREDITOS, Moeda E110_VL_ESTORNOS_DEB,
                          Moeda E110_VL_SLD_APURADO, Moeda E110_VL_TOT_DED, Moeda E110_VL_ICMS_RECOLHER,
                          Moeda E110_VL_SLD_CREDOR_TRANSPORTAR, Moeda E110_DEB_ESP, Moeda E520_VL_OD_IPI,
                          Moeda E520_VL_OC_IPI, Moeda E520_VL_SC_IPI, Moeda E520_VL_SD_IPI);
// Inside the operation: the row as it was read, else the operation is refused (ReivindicaRegistroLido).
void APURACAO_Delete(TransacaoBanco& t, const RegistroLido& lido);

// APURACAO_ITEM (not rounded)

void APURACAO_ITEM_Insert(int APU_ID, int API_CFOP, Moeda API_VC, Moeda API_BC_ICMS, Moeda API_V_ICMS,
                          Moeda API_BC_IPI, Moeda API_V_IPI);
// Every line of the apportionment.
void APURACAO_ITEM_Delete(int APU_ID);

// APURACAO_SPED_1500 when `sped1500`, else APURACAO_SPED_1100 (amounts not rounded)

// The 13 amount columns of both, in the order of the arguments below.
const QStringList& ColunasValoresCreditoSped();

// The new row's key, drawn before the insert: never read back afterwards, when another workstation's row
// may be the latest.
int APURACAO_SPED_Insert(bool sped1500, int APU_ID, const QString& ASE_PER_APU_CRED,
                         const QString& ASE_ORIG_CRED, const QString& ASE_CNPJ_SUC,
                         const QString& ASE_COD_CRED, Moeda ASE_VL_CRED_APU, Moeda ASE_VL_CRED_EXT_APU,
                         Moeda ASE_VL_TOT_CRED_APU, Moeda ASE_VL_CRED_DESC_PA_ANT,
                         Moeda ASE_VL_CRED_PER_PA_ANT, Moeda ASE_VL_CRED_DCOMP_PA_ANT,
                         Moeda ASE_SD_CRED_DISP_EFD, Moeda ASE_VL_CRED_DESC_EFD, Moeda ASE_VL_CRED_PER_EFD,
                         Moeda ASE_VL_CRED_DCOMP_EFD, Moeda ASE_VL_CRED_TRANS, Moeda ASE_VL_CRED_OUT,
                         Moeda ASE_SLD_CRED_FIM);
// A row of either table as read now.
RegistroLido APURACAO_SPED_Lido(bool sped1500, int ASE_ID);
// The row stays with its apportionment.
void APURACAO_SPED_Update(const RegistroLido& lido, const QString& ASE_PER_APU_CRED,
                          const QString& ASE_ORIG_CRED, const QString& ASE_CNPJ_SUC,
                          const QString& ASE_COD_CRED, Moeda ASE_VL_CRED_APU, Moeda ASE_VL_CRED_EXT_APU,
                          Moeda ASE_VL_TOT_CRED_APU, Moeda ASE_VL_CRED_DESC_PA_ANT,
                          Moeda ASE_VL_CRED_PER_PA_ANT, Moeda ASE_VL_CRED_DCOMP_PA_ANT,
                          Moeda ASE_SD_CRED_DISP_EFD, Moeda ASE_VL_CRED_DESC_EFD, Moeda ASE_VL_CRED_PER_EFD,
                          Moeda ASE_VL_CRED_DCOMP_EFD, Moeda ASE_VL_CRED_TRANS, Moeda ASE_VL_CRED_OUT,
                          Moeda ASE_SLD_CRED_FIM);
// Update and delete claim the row as read: one changed or deleted on another workstation meanwhile is
// told (MsgRegistroMudouOutraEstacao, MsgRegistroApagadoOutraEstacao) and nothing written; the update then
// throws AbortaSilencioso, the delete gives false.
bool APURACAO_SPED_Delete(const RegistroLido& lido);

// E111 (amount rounded), E510 (amounts rounded), E530 (amount not rounded)

void APURACAO_SPED_E111_Insert(int APU_ID, const QString& COD_AJ_APUR, const QString& DESCR_COMPL_AJ,
                               Moeda VL_AJ_APUR);
// Inside the operation that holds the apportionment's row: the adjustment must still be there.
void APURACAO_SPED_E111_Delete(TransacaoBanco& t, int APU_ID, int ASE_ID);
void APURACAO_SPED_E510_Insert(int APU_ID, int CFOP, const QString& CST_IPI, Moeda VL_CONT_IPI,
                               Moeda VL_BC_IPI, Moeda VL_IPI);
// The key of the apportionment's row for the CFOP and IPI CST, as text; empty when there is none.
QString APURACAO_SPED_E510_Localiza(int APU_ID, int CFOP, const QString& CST_IPI);
// Every row of the apportionment.
void APURACAO_SPED_E510_Delete(int APU_ID);
// COD_AJ is stored with three digits.
void APURACAO_SPED_E530_Insert(int APU_ID, QChar IND_AJ, int COD_AJ, Moeda VL_AJ, int IND_DOC,
                               const QString& NUM_DOC, const QString& DESCR_AJ);
void APURACAO_SPED_E530_Delete(TransacaoBanco& t, int APU_ID, int ASE_ID);

// The statements of the routines above, for callers that write them in one transaction with others.

QString TextoAPURACAO_Update_E110(int APU_ID, Moeda E110_VL_AJ_DEBITOS, Moeda E110_VL_TOT_AJ_DEBITOS,
                                  Moeda E110_VL_ESTORNOS_CRED, Moeda E110_VL_AJ_CREDITOS,
                                  Moeda E110_VL_TOT_AJ_CREDITOS, Moeda E110_VL_ESTORNOS_DEB,
                                  Moeda E110_VL_SLD_APURADO, Moeda E110_VL_TOT_DED,
                                  Moeda E110_VL_ICMS_RECOLHER, Moeda E110_VL_SLD_CREDOR_TRANSPORTAR,
                                  Moeda E110_DEB_ESP, Moeda E520_VL_OD_IPI, Moeda E520_VL_OC_IPI,
                                  Moeda E520_VL_SC_IPI, Moeda E520_VL_SD_IPI);
QString TextoAPURACAO_SPED_E111_Insert(int APU_ID, const QString& COD_AJ_APUR, const QString& DESCR_COMPL_AJ,
                                       Moeda VL_AJ_APUR);
QString TextoAPURACAO_SPED_E530_Insert(int APU_ID, QChar IND_AJ, int COD_AJ, Moeda VL_AJ, int IND_DOC,
                                       const QString& NUM_DOC, const QString& DESCR_AJ);

// SPED_A170: texts cleaned and upper-cased; the PIS and COFINS base, rate and value rounded.

void SPED_A170_Insert(int SPE_ID, int SPE_NUM_ITEM, const QString& SPE_COD_ITEM,
                      const QString& SPE_DESCR_COMPL, double SPE_VL_ITEM, double SPE_VL_DESC,
                      const QString& SPE_NAT_BC_CRED, const QString& SPE_IND_ORIG_CRED,
                      const QString& SPE_CST_PIS, double SPE_VL_BC_PIS, double SPE_ALIQ_PIS,
                      double SPE_VL_PIS, const QString& SPE_CST_COFINS, double SPE_VL_BC_COFINS,
                      double SPE_ALIQ_COFINS, double SPE_VL_COFINS, const QString& SPE_COD_CTA,
                      const QString& SPE_COD_CCUS);
// The item's row as read: changed or deleted on another workstation meanwhile, it is told and false
// given.
bool SPED_A170_Delete(const RegistroLido& lido);
