// Table definitions of tax apportionment, fiscal registers and SPED.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida APURACAO[] = {
    {"APU_ID", "INTEGER"},
    {"APU_MES", "INTEGER"},
    {"APU_ANO", "INTEGER"},
    {"APU_ENT_VC", "MOEDA"},
    {"APU_SAI_VC", "DOUBLE PRECISION"},
    {"APU_ENT_BC_ICMS", "DOUBLE PRECISION"},
    {"APU_SAI_BC_ICMS", "DOUBLE PRECISION"},
    {"APU_ENT_V_ICMS", "DOUBLE PRECISION"},
    {"APU_SAI_V_ICMS", "DOUBLE PRECISION"},
    {"APU_ENT_BC_IPI", "DOUBLE PRECISION"},
    {"APU_SAI_BC_IPI", "DOUBLE PRECISION"},
    {"APU_ENT_V_IPI", "DOUBLE PRECISION"},
    {"APU_SAI_V_IPI", "DOUBLE PRECISION"},
    {"E110_VL_AJ_DEBITOS", "DOUBLE PRECISION"},
    {"E110_VL_TOT_AJ_DEBITOS", "DOUBLE PRECISION"},
    {"E110_VL_ESTORNOS_CRED", "DOUBLE PRECISION"},
    {"E110_VL_AJ_CREDITOS", "DOUBLE PRECISION"},
    {"E110_VL_TOT_AJ_CREDITOS", "DOUBLE PRECISION"},
    {"E110_VL_ESTORNOS_DEB", "DOUBLE PRECISION"},
    {"E110_VL_SLD_CREDOR_ANT", "DOUBLE PRECISION"},
    {"E110_VL_SLD_APURADO", "DOUBLE PRECISION"},
    {"E110_VL_TOT_DED", "DOUBLE PRECISION"},
    {"E110_VL_ICMS_RECOLHER", "DOUBLE PRECISION"},
    {"E110_VL_SLD_CREDOR_TRANSPORTAR", "DOUBLE PRECISION"},
    {"E110_DEB_ESP", "DOUBLE PRECISION"},
    {"E520_VL_SD_ANT_IPI", "DOUBLE PRECISION"},
    {"E520_VL_OD_IPI", "DOUBLE PRECISION"},
    {"E520_VL_OC_IPI", "DOUBLE PRECISION"},
    {"E520_VL_SC_IPI", "DOUBLE PRECISION"},
    {"E520_VL_SD_IPI", "DOUBLE PRECISION"},
};

// The apportionment's turn: one row that every closing, rebuilding, filling in and deletion of a month
// updates first in its transaction, so that the engine runs them one after the other.
constexpr ColunaDefinida APURACAO_CONTROLE[] = {
    {"APC_ID", "INTEGER", NaoNulo},
    {"APC_VEZ", "INTEGER"},
};

// A month being closed, by which connection: committed before the month's documents are read, so that the
// database refuses every write into it that doesn't wait for the closing; taken away in the transaction of
// the month's row and figures.
constexpr ColunaDefinida APURACAO_FECHAMENTO[] = {
    {"APF_ANO", "INTEGER", NaoNulo},
    {"APF_MES", "INTEGER", NaoNulo},
    {"APF_CONEXAO", "BIGINT", NaoNulo},
    {"APF_DH", "TIMESTAMP"},
};

constexpr ColunaDefinida APURACAO_ITEM[] = {
    {"API_ID", "INTEGER"},
    {"APU_ID", "INTEGER"},
    {"API_CFOP", "INTEGER"},
    {"API_VC", "DOUBLE PRECISION"},
    {"API_BC_ICMS", "DOUBLE PRECISION"},
    {"API_V_ICMS", "DOUBLE PRECISION"},
    {"API_BC_IPI", "DOUBLE PRECISION"},
    {"API_V_IPI", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida APURACAO_SPED_1100[] = {
    {"ASE_ID", "INTEGER"},
    {"APU_ID", "INTEGER"},
    {"ASE_PER_APU_CRED", "CHAR(7)"},
    {"ASE_ORIG_CRED", "VARCHAR(2)"},
    {"ASE_CNPJ_SUC", "VARCHAR(14)"},
    {"ASE_COD_CRED", "VARCHAR(3)"},
    {"ASE_VL_CRED_APU", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_EXT_APU", "DOUBLE PRECISION"},
    {"ASE_VL_TOT_CRED_APU", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DESC_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_PER_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DCOMP_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_SD_CRED_DISP_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DESC_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_PER_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DCOMP_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_TRANS", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_OUT", "DOUBLE PRECISION"},
    {"ASE_SLD_CRED_FIM", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida APURACAO_SPED_1500[] = {
    {"ASE_ID", "INTEGER"},
    {"APU_ID", "INTEGER"},
    {"ASE_PER_APU_CRED", "CHAR(7)"},
    {"ASE_ORIG_CRED", "VARCHAR(2)"},
    {"ASE_CNPJ_SUC", "VARCHAR(14)"},
    {"ASE_COD_CRED", "VARCHAR(3)"},
    {"ASE_VL_CRED_APU", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_EXT_APU", "DOUBLE PRECISION"},
    {"ASE_VL_TOT_CRED_APU", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DESC_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_PER_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DCOMP_PA_ANT", "DOUBLE PRECISION"},
    {"ASE_SD_CRED_DISP_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DESC_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_PER_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_DCOMP_EFD", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_TRANS", "DOUBLE PRECISION"},
    {"ASE_VL_CRED_OUT", "DOUBLE PRECISION"},
    {"ASE_SLD_CRED_FIM", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida APURACAO_SPED_E111[] = {
    {"ASE_ID", "INTEGER"},
    {"APU_ID", "INTEGER"},
    {"COD_AJ_APUR", "VARCHAR(8)"},
    {"DESCR_COMPL_AJ", "VARCHAR(150)"},
    {"VL_AJ_APUR", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida APURACAO_SPED_E510[] = {
    {"ASE_ID", "INTEGER"},
    {"APU_ID", "INTEGER"},
    {"CFOP", "INTEGER"},
    {"CST_IPI", "CHAR(2)"},
    {"VL_CONT_IPI", "DOUBLE PRECISION"},
    {"VL_BC_IPI", "DOUBLE PRECISION"},
    {"VL_IPI", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida APURACAO_SPED_E530[] = {
    {"ASE_ID", "INTEGER"}, {"APU_ID", "INTEGER"},  {"IND_AJ", "CHAR(1)"},      {"VL_AJ", "DOUBLE PRECISION"},
    {"COD_AJ", "CHAR(3)"}, {"IND_DOC", "CHAR(1)"}, {"NUM_DOC", "VARCHAR(20)"}, {"DESCR_AJ", "VARCHAR(50)"},
};

constexpr ColunaDefinida CONTADOR[] = {
    {"NOME", "VARCHAR(60)"},         {"CPF", "VARCHAR(11)"},         {"CRC", "VARCHAR(15)"},
    {"CNPJ", "VARCHAR(14)"},         {"CEP", "VARCHAR(8)"},          {"ENDERECO", "VARCHAR(60)"},
    {"NUMERO", "VARCHAR(7)"},        {"COMPLEMENTO", "VARCHAR(60)"}, {"BAIRRO", "VARCHAR(60)"},
    {"FONE", "VARCHAR(10)"},         {"FAX", "VARCHAR(10)"},         {"EMAIL", "VARCHAR(50)"},
    {"COD_MUNICIPIO", "VARCHAR(7)"},
};

constexpr ColunaDefinida CTC[] = {
    {"CTC_ID", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"CTC_MODELO", "CHAR(2)"},
    {"CTC_SERIE", "VARCHAR(2)"},
    {"CTC_NUMERO", "INTEGER"},
    {"CTC_CHAVE", "VARCHAR(44)"},
    {"CTC_DATA_EMI", "TIMESTAMP"},
    {"CTC_DATA", "TIMESTAMP"},
    {"CTC_VT", "DOUBLE PRECISION"},
    {"CTC_CIF_FOB", "CHAR(1)"},
    {"CTC_CFOP", "CHAR(4)"},
    {"CTC_BC_ICMS", "DOUBLE PRECISION"},
    {"CTC_V_ICMS", "DOUBLE PRECISION"},
    {"CTC_OUTRAS", "DOUBLE PRECISION"},
    {"IND_NAT_FRT", "CHAR(1)"},
    {"CST_PIS", "CHAR(2)"},
    {"NAT_BC_CRED", "CHAR(2)"},
    {"VL_BC_PIS", "DOUBLE PRECISION"},
    {"ALIQ_PIS", "DOUBLE PRECISION"},
    {"VL_PIS", "DOUBLE PRECISION"},
    {"ALIQ_COFINS", "DOUBLE PRECISION"},
    {"VL_COFINS", "DOUBLE PRECISION"},
    {"CTC_COD_MUN_ORG", "INTEGER"},
    {"CTC_COD_MUN_DEST", "INTEGER"},
    {"CTC_ALIQ_ICMS", "DOUBLE PRECISION"},
    {"CTC_CST", "CHAR(3)"},
    {"CTC_TP_CTE", "CHAR(1)"},
    // the CT-e as received, for the month's hand-over
    {"CTC_XML", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
};

constexpr ColunaDefinida ECF[] = {
    {"CF_ID", "INTEGER"},
    {"CF_COO", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"P_NOME", "VARCHAR(40)"},
    {"P_CNPJ_CPF", "VARCHAR(14)"},
    {"CF_DH", "TIMESTAMP"},
    {"CF_VALOR", "DOUBLE PRECISION"},
    {"CF_FP", "VARCHAR(16)"},
    {"CF_VR", "DOUBLE PRECISION"},
    {"CF_TROCO", "DOUBLE PRECISION"},
    {"NUM_EQUIP", "INTEGER"},
    {"CF_SITUACAO", "CHAR(1)"},
    {"CF_CANCELADO", "CHAR(1)"},
    {"P_ID_VEND", "INTEGER"},
    {"USU_ID", "INTEGER"},
    {"USU_ID_C", "INTEGER"},
    {"CF_PEDIDO", "INTEGER"},
    {"CF_SERVICO", "CHAR(1)"},
    {"CF_BC_ICMS", "DOUBLE PRECISION"},
    {"CF_V_ICMS", "DOUBLE PRECISION"},
    {"CF_PIS", "DOUBLE PRECISION"},
    {"CF_COF", "DOUBLE PRECISION"},
    {"CF_GT_ANTES", "DOUBLE PRECISION"},
    {"CF_CANC_ANTES", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida ECF_EQUIP[] = {
    {"NUM_EQUIP", "INTEGER"},
    {"NUM_NS", "VARCHAR(30)"},
    {"MODELO", "VARCHAR(20)"},
};

constexpr ColunaDefinida ECF_REC_ISENTA[] = {
    {"ERI_ID", "INTEGER"},
    {"CF_ID", "INTEGER"},
    {"ERI_NATUREZA", "SMALLINT", NaoNulo},
    {"ERI_VALOR", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida ECF_RED_Z[] = {
    {"ERZ_ID", "INTEGER"},
    {"ERZ_DT_DOC", "TIMESTAMP"},
    {"ERZ_CRO", "INTEGER"},
    {"ERZ_CRZ", "INTEGER"},
    {"ERZ_NUM_COO_FIN", "INTEGER"},
    {"ERZ_GT_FIN", "DOUBLE PRECISION"},
    {"ERZ_VL_BRT", "DOUBLE PRECISION"},
    {"NUM_EQUIP", "INTEGER"},
    {"ERZ_VL_PIS", "DOUBLE PRECISION"},
    {"ERZ_VL_COFINS", "DOUBLE PRECISION"},
    {"ERZ_AUDITORIA", "CHAR(1)"},
};

constexpr ColunaDefinida ECF_RED_Z_TP[] = {
    {"ZTP_ID", "INTEGER"},
    {"ERZ_ID", "INTEGER"},
    {"ZTP_TOTALIZADOR", "VARCHAR(11)"},
    {"ZTP_VALOR", "DOUBLE PRECISION"},
    {"ZTP_AUDITORIA", "CHAR(1)"},
};

constexpr ColunaDefinida ITEM_ECF[] = {
    {"ICF_ID", "INTEGER"},
    {"CF_ID", "INTEGER"},
    {"ICF_ITEM", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"ICF_QUANT", "DOUBLE PRECISION"},
    {"ICF_VALOR", "DOUBLE PRECISION"},
    {"ICF_ST", "VARCHAR(8)"},
    {"ICF_UNIDADE", "CHAR(2)"},
    {"ICF_CANCELADO", "CHAR(1)"},
    {"ICF_IPC_QUANT", "DOUBLE PRECISION"},
    {"ICF_IPC_QUANT2", "DOUBLE PRECISION"},
    {"ICF_IPC_QUANT_SIMULADO", "DOUBLE PRECISION"},
    {"ICF_AL_ICMS", "DOUBLE PRECISION"},
    {"ICF_BC_ICMS", "DOUBLE PRECISION"},
    {"ICF_V_ICMS", "DOUBLE PRECISION"},
    {"ICF_BC_PIS_COF", "DOUBLE PRECISION"},
    {"ICF_PIS", "DOUBLE PRECISION"},
    {"ICF_COF", "DOUBLE PRECISION"},
    {"ICF_CST_PIS_COF", "CHAR(2)"},
    {"ICF_VALOR_SI", "DOUBLE PRECISION"},
};

// Each authorized reopening of a closed fiscal month: who asked (the operator) and who authorized it (an
// administrator), when, from which workstation, which month, why, under which authorization (one record
// each; older records have none).
constexpr ColunaDefinida PERIODO_FISCAL_REABERTURA[] = {
    {"PFR_ID", "INTEGER"},           {"PFR_ANO", "INTEGER", NaoNulo},
    {"PFR_MES", "INTEGER", NaoNulo}, {"PFR_DH", "TIMESTAMP", NaoNulo},
    {"USU_ID", "INTEGER"},           {"PFR_USUARIO", "VARCHAR(60)"},
    {"PFR_MAQUINA", "VARCHAR(15)"},  {"PFR_MOTIVO", "VARCHAR(200)", NaoNulo},
    {"USU_ID_ADM", "INTEGER"},       {"PFR_ADMINISTRADOR", "VARCHAR(60)"},
    {"PFR_AUTORIZACAO", "INTEGER"},
};

constexpr ColunaDefinida SPED_0140[] = {
    {"SPE_ID", "INTEGER"},   {"COD_EST", "VARCHAR(60)"}, {"NOME", "VARCHAR(100)"},
    {"CNPJ", "VARCHAR(14)"}, {"UF", "CHAR(2)"},          {"IE", "VARCHAR(14)"},
    {"COD_MUN", "INTEGER"},  {"IM", "VARCHAR(20)"},      {"SUFRAMA", "VARCHAR(9)"},
};

constexpr ColunaDefinida SPED_0200_SERV[] = {
    {"COD_ITEM", "VARCHAR(13)"},
    {"DESCR_ITEM", "VARCHAR(200)"},
};

constexpr ColunaDefinida SPED_0450[] = {
    {"COD_INF", "INTEGER"},
    {"TXT", "VARCHAR(200)", NaoNulo},
};

constexpr ColunaDefinida SPED_0500[] = {
    {"SPE_ID", "INTEGER"},       {"DT_ALT", "TIMESTAMP"},        {"COD_NAT_CC", "CHAR(2)"},
    {"IND_CTA", "CHAR(1)"},      {"NIVEL", "INTEGER"},           {"COD_CTA", "VARCHAR(60)"},
    {"NOME_CTA", "VARCHAR(60)"}, {"COD_CTA_REF", "VARCHAR(60)"}, {"CNPJ_EST", "VARCHAR(14)"},
};

constexpr ColunaDefinida SPED_0500_CFOP[] = {
    {"ID", "INTEGER"},
    {"SPE_ID", "INTEGER"},
    {"CFOP", "INTEGER"},
};

constexpr ColunaDefinida SPED_A100[] = {
    {"SPE_ID", "INTEGER"},
    {"SPE_IND_OPER", "CHAR(1)"},
    {"SPE_IND_EMIT", "CHAR(1)"},
    {"SPE_COD_PART", "INTEGER"},
    {"SPE_COD_SIT", "CHAR(2)"},
    {"SPE_SER", "VARCHAR(3)"},
    {"SPE_SUB", "VARCHAR(3)"},
    {"SPE_DOC_NUM", "VARCHAR(20)"},
    {"SPE_CHV_NFSE", "VARCHAR(44)"},
    {"SPE_DT_DOC", "TIMESTAMP"},
    {"SPE_DT_EXE_SERV", "TIMESTAMP"},
    {"SPE_VL_DOC", "DOUBLE PRECISION"},
    {"SPE_IND_PGTO", "CHAR(1)"},
    {"SPE_VL_DESC", "DOUBLE PRECISION"},
    {"SPE_VL_BC_PIS", "DOUBLE PRECISION"},
    {"SPE_VL_PIS", "DOUBLE PRECISION"},
    {"SPE_VL_BC_COFINS", "DOUBLE PRECISION"},
    {"SPE_VL_COFINS", "DOUBLE PRECISION"},
    {"SPE_VL_PIS_RET", "DOUBLE PRECISION"},
    {"SPE_VL_COFINS_RET", "DOUBLE PRECISION"},
    {"SPE_VL_ISS", "DOUBLE PRECISION"},
    {"CNPJ", "VARCHAR(14)"},
    {"SPE_SERVICO_TI", "CHAR(1)"},
    // The CSLL the taker withheld: kept for the company's own books, no EFD asks it (F600 holds PIS/COFINS).
    {"SPE_VL_CSLL_RET", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida SPED_A110[] = {
    {"SPE_A110_ID", "INTEGER"},
    {"SPE_ID", "INTEGER"},
    {"COD_INF", "INTEGER"},
};

constexpr ColunaDefinida SPED_A170[] = {
    {"SPE_A170_ID", "INTEGER"},
    {"SPE_ID", "INTEGER"},
    {"SPE_NUM_ITEM", "INTEGER"},
    {"SPE_COD_ITEM", "VARCHAR(13)"},
    {"SPE_DESCR_COMPL", "VARCHAR(250)"},
    {"SPE_VL_ITEM", "DOUBLE PRECISION"},
    {"SPE_VL_DESC", "DOUBLE PRECISION"},
    {"SPE_NAT_BC_CRED", "CHAR(2)"},
    {"SPE_IND_ORIG_CRED", "CHAR(1)"},
    {"SPE_CST_PIS", "CHAR(2)"},
    {"SPE_VL_BC_PIS", "DOUBLE PRECISION"},
    {"SPE_ALIQ_PIS", "DOUBLE PRECISION"},
    {"SPE_VL_PIS", "DOUBLE PRECISION"},
    {"SPE_CST_COFINS", "CHAR(2)"},
    {"SPE_VL_BC_COFINS", "DOUBLE PRECISION"},
    {"SPE_ALIQ_COFINS", "DOUBLE PRECISION"},
    {"SPE_VL_COFINS", "DOUBLE PRECISION"},
    {"SPE_COD_CTA", "VARCHAR(15)"},
    {"SPE_COD_CCUS", "VARCHAR(15)"},
};

constexpr ColunaDefinida SPED_F100[] = {
    {"SPE_ID", "INTEGER"},
    {"SPE_IND_OPER", "CHAR(1)"},
    {"SPE_COD_PART", "INTEGER"},
    {"SPE_COD_ITEM", "VARCHAR(13)"},
    {"SPE_DT_OPER", "TIMESTAMP"},
    {"SPE_VL_OPER", "DOUBLE PRECISION"},
    {"SPE_CST_PIS", "CHAR(2)"},
    {"SPE_VL_BC_PIS", "DOUBLE PRECISION"},
    {"SPE_ALIQ_PIS", "DOUBLE PRECISION"},
    {"SPE_VL_PIS", "DOUBLE PRECISION"},
    {"SPE_CST_COFINS", "CHAR(2)"},
    {"SPE_VL_BC_COFINS", "DOUBLE PRECISION"},
    {"SPE_ALIQ_COFINS", "DOUBLE PRECISION"},
    {"SPE_VL_COFINS", "DOUBLE PRECISION"},
    {"SPE_NAT_BC_CRED", "CHAR(2)"},
    {"SPE_IND_ORIG_CRED", "CHAR(1)"},
    {"SPE_COD_CTA", "VARCHAR(15)"},
    {"SPE_COD_CCUS", "VARCHAR(15)"},
    {"SPE_DESC_DOC_OPER", "VARCHAR(100)"},
};

} // namespace

// The company's regime of PIS/COFINS by calendar year (shell/regime_contribuicoes.h).
constexpr ColunaDefinida REGIME_CONTRIBUICOES[] = {
    // the first calendar year the row holds for; it holds until the next row's year
    {"RC_ANO", "SMALLINT"},
    // "S" the cumulative regime, "N" the non-cumulative
    {"RC_CUMULATIVO", "CHAR(1)", NaoNulo},
};

extern const TabelaDefinida TabelasApuracao[] = {
    {"APURACAO", "APU_ID", APURACAO},
    {"APURACAO_CONTROLE", "APC_ID", APURACAO_CONTROLE},
    {"APURACAO_FECHAMENTO", "", APURACAO_FECHAMENTO},
    {"APURACAO_ITEM", "API_ID", APURACAO_ITEM},
    {"APURACAO_SPED_1100", "ASE_ID", APURACAO_SPED_1100},
    {"APURACAO_SPED_1500", "ASE_ID", APURACAO_SPED_1500},
    {"APURACAO_SPED_E111", "ASE_ID", APURACAO_SPED_E111},
    {"APURACAO_SPED_E510", "ASE_ID", APURACAO_SPED_E510},
    {"APURACAO_SPED_E530", "ASE_ID", APURACAO_SPED_E530},
    {"CONTADOR", "", CONTADOR},
    {"CTC", "CTC_ID", CTC},
    {"ECF", "CF_ID", ECF},
    {"ECF_EQUIP", "NUM_EQUIP", ECF_EQUIP},
    {"ECF_REC_ISENTA", "ERI_ID", ECF_REC_ISENTA},
    {"ECF_RED_Z", "ERZ_ID", ECF_RED_Z},
    {"ECF_RED_Z_TP", "ZTP_ID", ECF_RED_Z_TP},
    {"ITEM_ECF", "ICF_ID", ITEM_ECF},
    {"PERIODO_FISCAL_REABERTURA", "PFR_ID", PERIODO_FISCAL_REABERTURA},
    {"REGIME_CONTRIBUICOES", "RC_ANO", REGIME_CONTRIBUICOES},
    {"SPED_0140", "SPE_ID", SPED_0140},
    {"SPED_0200_SERV", "COD_ITEM", SPED_0200_SERV},
    {"SPED_0450", "COD_INF", SPED_0450},
    {"SPED_0500", "SPE_ID", SPED_0500},
    {"SPED_0500_CFOP", "ID", SPED_0500_CFOP},
    {"SPED_A100", "SPE_ID", SPED_A100},
    {"SPED_A110", "SPE_A110_ID", SPED_A110},
    {"SPED_A170", "SPE_A170_ID", SPED_A170},
    {"SPED_F100", "SPE_ID", SPED_F100},
};
extern const std::size_t QuantidadeTabelasApuracao = std::size(TabelasApuracao);
