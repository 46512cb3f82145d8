// Table definitions of finance and purchasing.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida CAIXA[] = {
    {"CX_ID", "INTEGER"},
    {"CX_TIPO", "CHAR(1)", NaoNulo},
    {"CX_NOME", "VARCHAR(20)", NaoNulo},
    {"CX_BANCO", "VARCHAR(20)"},
    {"CX_AGENCIA", "VARCHAR(15)"},
    {"CX_NUM_CONTA", "VARCHAR(15)"},
    {"CX_SITUACAO", "CHAR(1)", NaoNulo},
    {"CX_LIMITE_MAX", "DOUBLE PRECISION"},
    {"CX_LIMITE_MIN", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida CAIXA_CON[] = {
    {"CXC_ID", "INTEGER"},
    {"CXC_DH", "TIMESTAMP", NaoNulo},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida CAIXA_CON_SALDO[] = {
    {"CXC_ID", "INTEGER"},
    {"CX_ID", "INTEGER"},
    {"CXC_ENTRADA", "DOUBLE PRECISION", NaoNulo},
    {"CXC_SAIDA", "DOUBLE PRECISION", NaoNulo},
    {"CXC_SALDO", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida CAIXA_HISTORICO[] = {
    {"CH_ID", "INTEGER"},
    {"CH_TEXTO", "VARCHAR(50)", NaoNulo},
    {"CX_ID", "INTEGER"},
    {"CH_ES", "CHAR(1)"},
};

constexpr ColunaDefinida CAIXA_MOV[] = {
    {"CXM_ID", "INTEGER"},
    {"CX_ID", "INTEGER"},
    {"CXM_TIPO", "CHAR(1)", NaoNulo},
    {"CXM_DATA", "TIMESTAMP", NaoNulo},
    {"CXM_HISTORICO", "VARCHAR(80)", NaoNulo},
    {"CXM_DOC", "VARCHAR(10)"},
    {"CXM_VALOR", "DOUBLE PRECISION", NaoNulo},
    {"CXC_ID", "INTEGER"},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida CAIXA_TRANSF[] = {
    {"CXT_ID", "INTEGER"},
    {"CXM_ID_O", "INTEGER"},
    {"CXM_ID_D", "INTEGER"},
    {"CXT_DH", "TIMESTAMP", NaoNulo},
    {"CXT_VALOR", "DOUBLE PRECISION", NaoNulo},
    {"CXT_OBS", "VARCHAR(30)"},
};

constexpr ColunaDefinida CENTRO_CUSTO[] = {
    {"CC_ID", "INTEGER"},
    {"CC_NOME", "VARCHAR(100)", NaoNulo},
    {"CC_COD", "VARCHAR(11)"},
};

constexpr ColunaDefinida CENTRO_CUSTO_PARAM1[] = {
    {"ID", "INTEGER"},
    {"CFOP", "VARCHAR(4)", NaoNulo},
    {"CC_ID", "INTEGER", NaoNulo},
};

constexpr ColunaDefinida CONTA_PR[] = {
    {"CPR_ID", "INTEGER"},
    {"CPR_TIPO", "CHAR(1)", NaoNulo},
    {"CPR_DH_LANC", "TIMESTAMP", NaoNulo},
    {"USU_ID_LANC", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"CPR_HISTORICO", "VARCHAR(80)"},
    {"CPR_VENCIMENTO", "TIMESTAMP", NaoNulo},
    {"CPR_VALOR", "DOUBLE PRECISION", NaoNulo},
    {"NOT_ID", "INTEGER"},
    {"CPR_NUM_TITULO", "VARCHAR(20)"},
    {"NOT_NUM", "DOUBLE PRECISION"},
    {"NOT_DT", "TIMESTAMP"},
    {"CC_ID", "INTEGER"},
    {"CPR_ACRES_DESC", "DOUBLE PRECISION", NaoNulo},
    {"CPR_VALOR_PAGO", "DOUBLE PRECISION", NaoNulo},
    {"CPR_DT_BAIXA", "TIMESTAMP"},
    {"CPR_SITUACAO", "CHAR(1)", NaoNulo},
    {"CPR_PARCELA", "INTEGER", NaoNulo},
    {"CPR_NPARCELAS", "INTEGER", NaoNulo},
    {"CPR_DH_CANC", "TIMESTAMP"},
    {"CPR_OBS_CANC", "VARCHAR(30)"},
    {"USU_ID_CANC", "INTEGER"},
    {"GFAT_ID", "SMALLINT"},
    {"SPE_ID_SPED_0500", "INTEGER"},
};

constexpr ColunaDefinida CONTA_PR_AD[] = {
    {"CPR_ID", "INTEGER"},
    {"CAD_DT", "TIMESTAMP", NaoNulo},
    {"CAD_DESCRICAO", "VARCHAR(50)", NaoNulo},
    {"CAD_VALOR", "DOUBLE PRECISION", NaoNulo},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida CONTA_PR_BAIXA[] = {
    {"CB_ID", "INTEGER"},        {"CPR_ID", "INTEGER"},
    {"CB_DATA_BX", "TIMESTAMP"}, {"CB_VALOR", "DOUBLE PRECISION", NaoNulo},
    {"CB_OBS", "VARCHAR(50)"},   {"CB_SITUACAO", "CHAR(1)", NaoNulo},
    {"FPT_ID", "INTEGER"},       {"CXM_ID", "INTEGER"},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida ORDCOMPRA[] = {
    {"OC_ID", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"OC_VALOR", "DOUBLE PRECISION"},
    {"OC_LENTREGA", "VARCHAR(60)"},
    {"OC_OBS", "VARCHAR(50)"},
    {"OC_DATA", "TIMESTAMP"},
    {"OC_SITUACAO", "CHAR(1)"},
    {"OC_CONTATO", "VARCHAR(30)"},
    {"P_ID_TRANS", "INTEGER"},
    {"OC_FRETE_CONTA", "CHAR(1)"},
    {"OC_FRETE", "DOUBLE PRECISION"},
    {"OC_DATA_FATUR", "TIMESTAMP"},
    {"OC_PRAZO_ENT", "INTEGER"},
    {"OC_MOEDA", "CHAR(1)"},
    {"OC_TX_CAMBIO", "DOUBLE PRECISION"},
    {"USU_ID", "INTEGER"},
    {"USU_ID_ALTER", "INTEGER"},
    {"USU_ID_APRV", "INTEGER"},
    {"OC_MODALIDADE", "CHAR(1)"},
};

constexpr ColunaDefinida ORDCOMPRA_CP[] = {
    {"OCC_ID", "INTEGER"},
    {"OC_ID", "INTEGER"},
    {"OCC_DATA", "TIMESTAMP"},
    {"OCC_VALOR", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida ORDCOMPRA_ITEM[] = {
    {"OCI_ID", "INTEGER"},
    {"OC_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"MAT_DESCRICAO", "VARCHAR(100)"},
    {"IOC_QUANT", "DOUBLE PRECISION"},
    {"IOC_PRCOM", "DOUBLE PRECISION"},
    {"IOC_QUANT_R", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida ORDCOMPRA_REC[] = {
    {"OCR_ID", "INTEGER"},      {"OC_ID", "INTEGER"},      {"NOT_NUM", "DOUBLE PRECISION"},
    {"OCR_DATA", "TIMESTAMP"},  {"MAT_ID", "VARCHAR(20)"}, {"IOC_QUANT", "DOUBLE PRECISION"},
    {"OCR_OBS", "VARCHAR(30)"}, {"USU_ID", "INTEGER"},     {"OCR_REMOVIDO", "CHAR(1)"},
};

} // namespace

extern const TabelaDefinida TabelasFinanceiro[] = {
    {"CAIXA", "CX_ID", CAIXA},
    {"CAIXA_CON", "CXC_ID", CAIXA_CON},
    {"CAIXA_CON_SALDO", "", CAIXA_CON_SALDO},
    {"CAIXA_HISTORICO", "CH_ID", CAIXA_HISTORICO},
    {"CAIXA_MOV", "CXM_ID", CAIXA_MOV},
    {"CAIXA_TRANSF", "CXT_ID", CAIXA_TRANSF},
    {"CENTRO_CUSTO", "CC_ID", CENTRO_CUSTO},
    {"CENTRO_CUSTO_PARAM1", "", CENTRO_CUSTO_PARAM1},
    {"CONTA_PR", "CPR_ID", CONTA_PR},
    {"CONTA_PR_AD", "", CONTA_PR_AD},
    {"CONTA_PR_BAIXA", "CB_ID", CONTA_PR_BAIXA},
    {"ORDCOMPRA", "OC_ID", ORDCOMPRA},
    {"ORDCOMPRA_CP", "OCC_ID", ORDCOMPRA_CP},
    {"ORDCOMPRA_ITEM", "OCI_ID", ORDCOMPRA_ITEM},
    {"ORDCOMPRA_REC", "OCR_ID", ORDCOMPRA_REC},
};
extern const std::size_t QuantidadeTabelasFinanceiro = std::size(TabelasFinanceiro);
