// Table definitions of stock and goods processes with other parties.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida DI[] = {
    {"DI_ID", "INTEGER"},
    {"DI_NUMERO", "VARCHAR(20)"},
    {"DI_DATA", "TIMESTAMP"},
    {"DI_PESO", "DOUBLE PRECISION"},
    {"DI_FRETE", "DOUBLE PRECISION"},
    {"DI_SEGURO", "DOUBLE PRECISION"},
    {"DI_VMLD", "DOUBLE PRECISION"},
    {"DI_PIS", "DOUBLE PRECISION"},
    {"DI_COFINS", "DOUBLE PRECISION"},
    {"DI_TAXA", "DOUBLE PRECISION"},
    {"DI_CAPATAZIA", "DOUBLE PRECISION"},
    {"DI_SISCOMEX", "DOUBLE PRECISION"},
    {"DI_TOTAL_PRODUTOS", "DOUBLE PRECISION"},
    {"DI_TOTAL_IPI", "DOUBLE PRECISION"},
    {"DI_TOTAL", "DOUBLE PRECISION"},
    {"DI_SITUACAO", "CHAR(1)"},
    // the clearance as the NF-e states it (MOC 4.00 group I01 DI)
    {"DI_LOCAL_DESEMB", "VARCHAR(60)"},
    {"DI_UF_DESEMB", "CHAR(2)"},
    {"DI_DATA_DESEMB", "TIMESTAMP"},
    {"DI_VIA_TRANSP", "INTEGER"},
    {"DI_AFRMM", "DOUBLE PRECISION"},
    {"DI_INTERMEDIO", "INTEGER"},
    {"DI_CNPJ_ADQUIRENTE", "VARCHAR(14)"},
    {"DI_UF_ADQUIRENTE", "CHAR(2)"},
};

constexpr ColunaDefinida DI_ADICAO[] = {
    {"AD_ID", "INTEGER"},
    {"DI_ID", "INTEGER"},
    {"AD_NUMERO", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"AD_NCM", "INTEGER"},
    {"AD_PESO", "DOUBLE PRECISION"},
    {"AD_II", "DOUBLE PRECISION"},
    {"AD_IPI", "DOUBLE PRECISION"},
    {"AD_PIS", "DOUBLE PRECISION"},
    {"AD_COFINS", "DOUBLE PRECISION"},
    {"AD_EXPORTADOR", "VARCHAR(50)"},
    {"AD_PIS_ALIQ", "DOUBLE PRECISION"},
    {"AD_COFINS_ALIQ", "DOUBLE PRECISION"},
    {"AD_FABRICANTE", "VARCHAR(60)"},
    {"AD_DESCONTO", "DOUBLE PRECISION"},
    {"AD_DRAWBACK", "VARCHAR(20)"},
};

constexpr ColunaDefinida DI_ITEM[] = {
    {"DII_ID", "INTEGER"},
    {"AD_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"DII_QUANT", "DOUBLE PRECISION"},
    {"DII_VUCV", "DOUBLE PRECISION"},
    {"DII_VALOR", "DOUBLE PRECISION"},
    {"DII_PIS", "DOUBLE PRECISION"},
    {"DII_COFINS", "DOUBLE PRECISION"},
    {"DII_DESCRICAO", "VARCHAR(100)"},
    {"DII_PIS_ALIQ", "DOUBLE PRECISION"},
    {"DII_COFINS_ALIQ", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida ESTOQUES[] = {
    {"EST_ID", "INTEGER"},
    {"EST_NOME", "VARCHAR(30)"},
};

constexpr ColunaDefinida FLUXO_NOVO[] = {
    {"FLU_ID", "INTEGER"},
    {"FLU_DATA", "TIMESTAMP", NaoNulo},
    {"FLU_TIPO", "INTEGER", NaoNulo},
    {"FLU_DOC", "INTEGER", NaoNulo},
    {"FLU_DOC_NUM", "INTEGER"},
    {"MAT_PK", "INTEGER"},
    {"P_ID", "INTEGER"},
    {"FLU_QUANT", "DOUBLE PRECISION", NaoNulo},
    {"FLU_CUSTO", "DOUBLE PRECISION", NaoNulo},
    {"EST_ID", "INTEGER"},
    {"FLU_SALDO_EST", "DOUBLE PRECISION", NaoNulo},
    {"FLU_SALDO_TOT", "DOUBLE PRECISION", NaoNulo},
    {"FLU_CUSTO_TOT", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida FLUXO_REMESSA[] = {
    {"FLU_ID", "INTEGER"},
    {"FLU_DATA", "TIMESTAMP", NaoNulo},
    {"FLU_TIPO", "INTEGER", NaoNulo},
    {"FLU_DOC", "INTEGER", NaoNulo},
    {"MAT_PK", "INTEGER"},
    {"FLU_QUANT", "DOUBLE PRECISION", NaoNulo},
    {"FLU_CUSTO", "DOUBLE PRECISION", NaoNulo},
    {"IND_PROCESSO", "INTEGER"},
    {"FLU_SALDO", "DOUBLE PRECISION"},
    {"FLU_CUSTO_TOT", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida INDUSTRIALIZACAO[] = {
    {"IND_ID", "INTEGER"},
    {"IND_PROCESSO", "INTEGER"},
    {"MAT_PK", "INTEGER"},
    {"IND_QUANT", "DOUBLE PRECISION", NaoNulo},
    {"IND_QUANT_R", "DOUBLE PRECISION", NaoNulo},
    {"IND_CUSTO", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida INDUSTRIALIZACAO_PRO[] = {
    {"IND_PROCESSO", "INTEGER"},          {"IND_TIPO", "CHAR(1)", NaoNulo}, {"P_ID", "INTEGER"},
    {"IND_SITUACAO", "CHAR(1)", NaoNulo}, {"IND_CFOP", "INTEGER"},          {"NOT_ID", "INTEGER"},
};

constexpr ColunaDefinida INDUSTRIALIZACAO_TRANS[] = {
    {"IND_TRANS", "INTEGER"},
    {"IND_ID_O", "INTEGER"},
    {"IND_ID_D", "INTEGER"},
    {"IND_DH", "TIMESTAMP", NaoNulo},
    {"MAT_ID", "VARCHAR(20)"},
    {"IND_QUANT", "DOUBLE PRECISION", NaoNulo},
    {"IND_CUSTO", "DOUBLE PRECISION", NaoNulo},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida INVENTARIO[] = {
    {"INV_ID", "INTEGER"},
    {"INV_ANO", "INTEGER"},
    {"INV_MES", "INTEGER"},
    {"INV_PROPRIEDADE", "CHAR(1)"},
    {"MAT_ID", "VARCHAR(20)"},
    {"INV_SALDO", "DOUBLE PRECISION"},
    {"INV_CUSTO", "DOUBLE PRECISION"},
    {"P_ID", "INTEGER"},
    {"INV_COD_CTA", "VARCHAR(20)"},
    // "S": taken from the ledger by the system, and taken again when the month closes; empty: typed.
    {"INV_AUTOMATICO", "CHAR(1)"},
    // A typed line's quantity: "S" typed, a count; empty, only valued (its cost typed), the quantity the
    // ledger's. "A": a line written before this column, sorted by the upkeep (ClassificaLinhasAnteriores).
    {"INV_CONTADO", "CHAR(1)", Nulo, "A"},
};

constexpr ColunaDefinida ITEMRE[] = {
    {"IRE_ID", "INTEGER"},
    {"RES_ID", "INTEGER"},
    {"IRE_QUANT", "DOUBLE PRECISION"},
    {"IRE_PRVEN", "DOUBLE PRECISION"},
    {"IRE_SEP", "CHAR(1)"},
    {"MAT_PK", "INTEGER"},
};

constexpr ColunaDefinida MATERIAIS_SALDO[] = {
    {"MS_ID", "INTEGER"},
    {"EST_ID", "INTEGER"},
    {"MAT_PK", "INTEGER"},
    {"MS_SALDO", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida RECLASS_MAT[] = {
    {"RM_ID", "INTEGER"},        {"RM_DATA", "TIMESTAMP"},         {"MAT_ID_O", "VARCHAR(20)"},
    {"MAT_ID_D", "VARCHAR(20)"}, {"RM_QUANT", "DOUBLE PRECISION"}, {"RM_CUSTO", "DOUBLE PRECISION"},
    {"USU_ID", "INTEGER"},       {"RM_OBS", "VARCHAR(30)"},        {"EST_ID", "INTEGER"},
};

constexpr ColunaDefinida REMESSA_SUBS[] = {
    {"RS_ID", "INTEGER"},
    {"IND_PROCESSO", "INTEGER"},
    {"RS_DH", "TIMESTAMP"},
    {"MAT_PK", "INTEGER"},
    {"RS_QUANT", "DOUBLE PRECISION"},
    {"RS_QUANT_PEN", "DOUBLE PRECISION"},
    {"RS_CUSTO", "DOUBLE PRECISION"},
    {"EST_ID", "INTEGER"},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida REMESSA_SUBS_DEV[] = {
    {"RSD_ID", "INTEGER"},
    {"RS_ID", "INTEGER"},
    {"RSD_DH", "TIMESTAMP"},
    {"MAT_PK", "INTEGER"},
    {"RSD_QUANT", "DOUBLE PRECISION"},
    {"RSD_CUSTO", "DOUBLE PRECISION"},
    {"EST_ID", "INTEGER"},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida REQUISICAO[] = {
    {"REQ_ID", "INTEGER"},
    {"REQ_DH", "TIMESTAMP"},
    {"MAT_PK", "INTEGER"},
    {"REQ_QUANT", "DOUBLE PRECISION"},
    {"REQ_OBS", "CHAR(50)"},
    {"REQ_SITUACAO", "CHAR(1)"},
    {"USU_ID", "INTEGER"},
    {"USU_ID_C", "INTEGER"},
    {"REQ_DH_C", "TIMESTAMP"},
    {"REQ_DOC", "INTEGER"},
    {"EST_ID", "INTEGER", Nulo, "1"},
};

constexpr ColunaDefinida RESERVA[] = {
    {"RES_ID", "INTEGER"},    {"RES_DATA", "TIMESTAMP"},     {"RES_USUARIO", "CHAR(20)"},
    {"RES_OBS", "CHAR(100)"}, {"RES_USUARIO_C", "CHAR(20)"},
};

constexpr ColunaDefinida TEMP_ULTIMO_CUSTO[] = {
    {"MAT_ID", "VARCHAR(30)"},
    {"MAT_DESCRICAO", "VARCHAR(130)"},
    {"MAT_NCM", "VARCHAR(10)"},
    {"CNPJ_ORIGEM", "VARCHAR(14)"},
    {"DATA", "TIMESTAMP"},
    {"NUMERO", "INTEGER"},
    {"CFOP", "INTEGER"},
    {"UF", "CHAR(2)"},
    {"VALOR_UNIT", "DOUBLE PRECISION"},
    {"PIS_COF_UNIT", "DOUBLE PRECISION"},
    {"ICMS_UNIT", "DOUBLE PRECISION"},
    {"ST_UNIT", "DOUBLE PRECISION"},
    {"DESPESA_UNIT", "DOUBLE PRECISION"},
    {"CUSTO_UNIT", "DOUBLE PRECISION"},
    {"IPI_UNIT", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida TI_LOTE[] = {
    {"TI_ID", "INTEGER"},    {"TI_DH", "TIMESTAMP"},  {"TI_ORIGEM", "SMALLINT"},  {"TI_DESTINO", "SMALLINT"},
    {"USU_ID_O", "INTEGER"}, {"USU_ID_D", "INTEGER"}, {"TI_OBS", "VARCHAR(100)"}, {"TI_SITUACAO", "CHAR(1)"},
    {"EST_ID_O", "INTEGER"}, {"EST_ID_D", "INTEGER"},
};

constexpr ColunaDefinida TI_LOTE_ITEM[] = {
    {"ITI_ID", "INTEGER"},
    {"TI_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"ITI_QUANT", "DOUBLE PRECISION"},
};

} // namespace

extern const TabelaDefinida TabelasEstoque[] = {
    {"DI", "DI_ID", DI},
    {"DI_ADICAO", "AD_ID", DI_ADICAO},
    {"DI_ITEM", "DII_ID", DI_ITEM},
    {"ESTOQUES", "EST_ID", ESTOQUES},
    {"FLUXO_NOVO", "FLU_ID", FLUXO_NOVO},
    {"FLUXO_REMESSA", "FLU_ID", FLUXO_REMESSA},
    {"INDUSTRIALIZACAO", "IND_ID", INDUSTRIALIZACAO},
    {"INDUSTRIALIZACAO_PRO", "IND_PROCESSO", INDUSTRIALIZACAO_PRO},
    {"INDUSTRIALIZACAO_TRANS", "IND_TRANS", INDUSTRIALIZACAO_TRANS},
    {"INVENTARIO", "INV_ID", INVENTARIO},
    {"ITEMRE", "IRE_ID", ITEMRE},
    {"MATERIAIS_SALDO", "MS_ID", MATERIAIS_SALDO},
    {"RECLASS_MAT", "RM_ID", RECLASS_MAT},
    {"REMESSA_SUBS", "RS_ID", REMESSA_SUBS},
    {"REMESSA_SUBS_DEV", "RSD_ID", REMESSA_SUBS_DEV},
    {"REQUISICAO", "REQ_ID", REQUISICAO},
    {"RESERVA", "RES_ID", RESERVA},
    {"TEMP_ULTIMO_CUSTO", "MAT_ID", TEMP_ULTIMO_CUSTO},
    {"TI_LOTE", "TI_ID", TI_LOTE},
    {"TI_LOTE_ITEM", "ITI_ID", TI_LOTE_ITEM},
};
extern const std::size_t QuantidadeTabelasEstoque = std::size(TabelasEstoque);
