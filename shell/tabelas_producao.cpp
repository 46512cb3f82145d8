// Table definitions of production batches and serial numbers.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida ITEMLP[] = {
    {"ILP_ID", "INTEGER"},
    {"LOP_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"ILP_QUANT", "DOUBLE PRECISION"},
    {"ILP_QUANT_S", "DOUBLE PRECISION", Nulo, "0"},
    {"ILP_QUANT_R", "DOUBLE PRECISION", Nulo, "0"},
    {"ILP_CUSTO", "DOUBLE PRECISION"},
    {"FLU_ID", "INTEGER"},
};

constexpr ColunaDefinida ITEMPM[] = {
    {"MAT_ID_P", "VARCHAR(20)"},
    {"MAT_ID_C", "VARCHAR(20)"},
    {"IPM_QUANT", "DOUBLE PRECISION", NaoNulo},
    {"IPM_VERSAO", "VARCHAR(10)", NaoNulo},
};

constexpr ColunaDefinida ITEM_RMA[] = {
    {"IR_ID", "INTEGER"},
    {"RMA_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"IR_QUANT", "DOUBLE PRECISION"},
    {"MAT_ID_TROCA", "VARCHAR(20)"},
    {"IR_QUANT_TROCA", "DOUBLE PRECISION"},
    {"IR_NS", "DOUBLE PRECISION"},
    {"IR_NS_T", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida LOTEP[] = {
    {"LOP_ID", "INTEGER"},
    {"LOP_DATA", "TIMESTAMP"},
    {"MAT_ID", "VARCHAR(20)"},
    {"LOP_QUANT", "DOUBLE PRECISION"},
    {"LOP_SITUACAO", "CHAR(1)"},
    {"LOP_OBS", "VARCHAR(100)"},
    {"LOP_DATA_C", "TIMESTAMP"},
    {"P_ID", "INTEGER"},
    {"LOP_DOC", "INTEGER"},
    {"LOP_OBS2", "VARCHAR(100)"},
    {"LOP_PRAZO", "INTEGER"},
    {"LOP_PRVEN", "DOUBLE PRECISION"},
    {"USU_ID", "INTEGER"},
    {"LOP_POSSE", "CHAR(1)"},
    {"IND_PROCESSO", "INTEGER"},
    {"LOP_AUDITORIA", "CHAR(1)"},
    {"LOP_VERSAO", "VARCHAR(10)"},
    {"TXT_ID_ETIQ1", "INTEGER"},
    {"TXT_ID_ETIQ2", "INTEGER"},
    {"LOP_CUSTO_SERV_UNIT", "DOUBLE PRECISION"},
    {"LOP_DT_VALIDADE", "TIMESTAMP"},
    {"LOP_ALPHA", "VARCHAR(20)"},
};

constexpr ColunaDefinida LOTEP_CANCEL[] = {
    {"DES_ID", "INTEGER"},
    {"LOP_ID", "INTEGER"},
    {"NS_ID", "DOUBLE PRECISION"},
    {"DATA", "TIMESTAMP"},
    {"USU_ID", "INTEGER"},
    {"USU_ID_C", "INTEGER"},
    {"DES_SITUACAO", "CHAR(1)", Nulo, "C"},
};

constexpr ColunaDefinida LOTEP_CANCEL_PERDA[] = {
    {"IDES_ID", "INTEGER"},
    {"DES_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"QUANT", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida LOTEP_SUBSTITUICAO[] = {
    {"LS_ID", "INTEGER"},          {"LOP_ID", "INTEGER"},          {"LS_DATA", "TIMESTAMP"},
    {"MAT_ID", "VARCHAR(20)"},     {"MAT_ID_SUBS", "VARCHAR(20)"}, {"NS_ID", "VARCHAR(30)"},
    {"NS_ID_SUBS", "VARCHAR(30)"}, {"LS_OBS", "VARCHAR(100)"},     {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida NSAVULSO[] = {
    {"NSA_ID", "INTEGER"},
    {"NSA_DATA", "TIMESTAMP"},
    {"NSA_OBS", "CHAR(50)"},
    {"P_ID", "INTEGER"},
};

constexpr ColunaDefinida NS_COMP[] = {
    {"NSC_ID", "double precision"}, {"MAT_PK", "INTEGER"},      {"NSC_E", "CHAR(1)"},
    {"LN_ID_E", "INTEGER"},         {"NSC_S", "CHAR(1)"},       {"LN_ID_S", "double precision"},
    {"NS_SITUACAO", "CHAR(2)"},     {"EXPORTADO", "TIMESTAMP"},
};

constexpr ColunaDefinida NS_FAB[] = {
    {"NS_PK", "INTEGER"},
    {"MAT_PK", "INTEGER"},
    {"NS_ID", "VARCHAR(30)", NaoNulo},
    {"NS_SITUACAO", "VARCHAR(2)", NaoNulo},
    {"NS_TIP", "CHAR(1)"},
    {"NS_DOC", "DOUBLE PRECISION"},
    {"NS_DEFEITO", "CHAR(1)", NaoNulo},
    {"EXPORTADO", "TIMESTAMP"},
};

constexpr ColunaDefinida NS_FAB_MOV[] = {
    {"NS_PK", "INTEGER"},           {"NS_ES", "CHAR(1)"},   {"NS_TIP", "CHAR(1)"},
    {"NS_DOC", "DOUBLE PRECISION"}, {"NS_DH", "TIMESTAMP"},
};

constexpr ColunaDefinida NS_LOTE[] = {
    {"NSC_ID", "double precision"},
    {"LOP_ID", "INTEGER"},
};

constexpr ColunaDefinida NS_PROD[] = {
    {"NSP_ID", "DOUBLE PRECISION"}, {"NSP_ID_ALFA", "VARCHAR(21)"},  {"MAT_PK", "INTEGER"},
    {"NSP_E", "CHAR(1)"},           {"LN_ID_E", "INTEGER"},          {"NOT_ID_S", "INTEGER"},
    {"NS_SITUACAO", "CHAR(2)"},     {"NSP_S", "CHAR(1)", Nulo, "N"}, {"EXPORTADO", "TIMESTAMP"},
};

constexpr ColunaDefinida NS_PROD_TESTE[] = {
    {"NSP_ID", "double precision"}, {"USU_ID_MON", "INTEGER"},      {"NSP_DH_MON", "TIMESTAMP"},
    {"NSP_CONF_MON", "CHAR(1)"},    {"NSP_OBS_MON", "VARCHAR(30)"}, {"USU_ID_TES", "INTEGER"},
    {"NSP_DH_TES", "TIMESTAMP"},    {"NSP_CONF_TES", "CHAR(1)"},    {"NSP_OBS_TES", "VARCHAR(30)"},
    {"USU_ID_EMB", "INTEGER"},      {"NSP_DH_EMB", "TIMESTAMP"},    {"NSP_CONF_EMB", "CHAR(1)"},
    {"NSP_OBS_EMB", "VARCHAR(30)"}, {"USU_ID_RET", "INTEGER"},      {"NSP_DH_E_RET", "TIMESTAMP"},
    {"NSP_DH_S_RET", "TIMESTAMP"},  {"NSP_OBS_RET", "VARCHAR(40)"}, {"LOP_ID", "INTEGER"},
    {"NSP_COM_NOT", "CHAR(1)"},
};

constexpr ColunaDefinida RMA[] = {
    {"RMA_ID", "INTEGER"},           {"P_ID", "INTEGER"},
    {"RMA_DH", "TIMESTAMP"},         {"RMA_GARANTIA", "CHAR(1)"},
    {"RMA_EQUIPAMENTO", "CHAR(80)"}, {"RMA_DEFEITO_I", "CHAR(60)"},
    {"RMA_DEFEITO_C", "CHAR(60)"},   {"RMA_OBS1", "CHAR(100)"},
    {"RMA_OBS2", "CHAR(100)"},       {"RMA_OBS3", "CHAR(100)"},
    {"RMA_SITUACAO", "CHAR(1)"},     {"RMA_DH_ENTREGA", "TIMESTAMP"},
    {"RMA_DH_CONFIRM", "TIMESTAMP"}, {"RMA_OBS4", "CHAR(100)"},
    {"RMA_OBS5", "CHAR(100)"},       {"RMA_OBS6", "CHAR(100)"},
    {"RMA_OBS7", "CHAR(100)"},       {"MAT_ID", "VARCHAR(20)"},
    {"RMA_NS", "DOUBLE PRECISION"},
};

} // namespace

extern const TabelaDefinida TabelasProducao[] = {
    {"ITEMLP", "ILP_ID", ITEMLP},
    {"ITEMPM", "", ITEMPM},
    {"ITEM_RMA", "IR_ID", ITEM_RMA},
    {"LOTEP", "LOP_ID", LOTEP},
    {"LOTEP_CANCEL", "DES_ID", LOTEP_CANCEL},
    {"LOTEP_CANCEL_PERDA", "IDES_ID", LOTEP_CANCEL_PERDA},
    {"LOTEP_SUBSTITUICAO", "LS_ID", LOTEP_SUBSTITUICAO},
    {"NSAVULSO", "NSA_ID", NSAVULSO},
    {"NS_COMP", "NSC_ID", NS_COMP},
    {"NS_FAB", "NS_PK", NS_FAB},
    {"NS_FAB_MOV", "", NS_FAB_MOV},
    {"NS_LOTE", "", NS_LOTE},
    {"NS_PROD", "NSP_ID", NS_PROD},
    {"NS_PROD_TESTE", "NSP_ID", NS_PROD_TESTE},
    {"RMA", "RMA_ID", RMA},
};
extern const std::size_t QuantidadeTabelasProducao = std::size(TabelasProducao);
