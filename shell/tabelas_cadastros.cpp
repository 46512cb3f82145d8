// Table definitions of persons, products and reference tables.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida CLIENTE[] = {
    {"P_ID", "INTEGER"},
    {"P_NOME", "VARCHAR(100)", NaoNulo},
    {"P_APELIDO", "VARCHAR(60)"},
    {"P_PFPJ", "CHAR(1)"},
    {"P_CPF_CNPJ", "VARCHAR(14)"},
    {"P_IE", "VARCHAR(14)"},
    {"P_ENDERECO", "VARCHAR(80)"},
    {"P_NRO", "VARCHAR(10)"},
    {"P_COMPLEMENTO", "VARCHAR(60)"},
    {"P_BAIRRO", "VARCHAR(60)"},
    {"P_COD_CIDADE", "INTEGER"},
    {"P_CIDADE", "VARCHAR(60)"},
    {"P_UF", "CHAR(2)"},
    {"P_CEP", "CHAR(9)"},
    {"P_COD_PAIS", "INTEGER"},
    {"P_PAIS", "VARCHAR(60)"},
    {"P_TEL_DDD", "VARCHAR(4)"},
    {"P_TEL_NUM", "VARCHAR(10)"},
    {"P_FAX_DDD", "VARCHAR(4)"},
    {"P_FAX_NUM", "VARCHAR(10)"},
    {"P_CEL_DDD", "VARCHAR(4)"},
    {"P_CEL_NUM", "VARCHAR(10)"},
    {"CLI_CONTATO", "VARCHAR(30)"},
    {"P_EMAIL", "VARCHAR(150)"},
    {"P_IM", "VARCHAR(20)"},
    {"P_TRANSPORTADORA", "CHAR(1)"},
    {"P_CLI_FOR", "VARCHAR(2)"},
    {"P_VENDEDOR", "CHAR(1)"},
    {"P_ID_VEND", "INTEGER"},
    {"P_COM_V", "DOUBLE PRECISION"},
    {"P_LIMITE", "DOUBLE PRECISION"},
    {"P_PRAZO", "INTEGER"},
    {"CLI_DISTRIBUIDOR", "CHAR(1)"},
    {"USU_ID_C", "INTEGER"},
    {"USU_ID_A", "INTEGER"},
    {"P_DT_CAD", "TIMESTAMP"},
    {"P_DT_ABER", "TIMESTAMP"},
    {"P_ATIVO", "CHAR(1)"},
    {"VERSAO_REGISTRO", "INTEGER"},
    // who withholds PIS/COFINS at source when paying the company (taxrules/retencao_fonte.h); none: not
    // stated, as every person registered before it was kept
    {"P_NAT_RET", "CHAR(2)"},
};

constexpr ColunaDefinida CONTA_FOR[] = {
    {"C_ID", "INTEGER"},        {"C_BANCO", "VARCHAR(20)"}, {"C_AG", "VARCHAR(20)"},
    {"C_CONTA", "VARCHAR(20)"}, {"P_ID", "INTEGER"},
};

constexpr ColunaDefinida FABRICANTE[] = {
    {"FAB_ID", "INTEGER"},
    {"FAB_NOME", "VARCHAR(50)"},
};

constexpr ColunaDefinida FMATERIAL[] = {
    {"FM_ID", "INTEGER"},          {"FM_NOME", "VARCHAR(20)"}, {"FM_NCM", "VARCHAR(8)"},
    {"FM_II", "DOUBLE PRECISION"}, {"FM_SIGLA", "VARCHAR(5)"}, {"FM_REL_ESTRUTURA", "CHAR(1)", Nulo, "N"},
};

constexpr ColunaDefinida FMAT_FOR[] = {
    {"FM_ID", "INTEGER"},
    {"P_ID", "INTEGER"},
};

constexpr ColunaDefinida FP[] = {
    {"FP_ID", "INTEGER"},
    {"FP_DESCRICAO", "VARCHAR(20)"},
    {"FP_VARIACAO_PRECO", "DOUBLE PRECISION"},
    {"FP_ATIVO", "CHAR(1)"},
};

constexpr ColunaDefinida FPTIPO[] = {
    {"FPT_ID", "INTEGER"},
    {"FPT_DESCRICAO", "VARCHAR(30)"},
};

constexpr ColunaDefinida GRUPO_MATERIAL[] = {
    {"GMAT_ID", "INTEGER"},
    {"GMAT_NOME", "VARCHAR(30)"},
};

constexpr ColunaDefinida ITEMFP[] = {
    {"IFP_ID", "INTEGER"},
    {"FP_ID", "INTEGER"},
    {"IFP_DIAS", "INTEGER"},
    {"IFP_PERCENTUAL", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida MATERIAIS[] = {
    {"MAT_PK", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"MAT_DESCRICAO", "VARCHAR(130)", NaoNulo},
    {"MAT_PRCOM", "DOUBLE PRECISION"},
    {"MAT_PRVEN", "DOUBLE PRECISION"},
    {"MAT_PM", "CHAR(1)"},
    {"MAT_OBS", "VARCHAR(100)"},
    {"MAT_IPI", "DOUBLE PRECISION"},
    {"MAT_UNID", "CHAR(5)"},
    {"MAT_RBC_ICMS", "DOUBLE PRECISION"},
    {"MAT_NCM", "VARCHAR(10)"},
    {"MAT_LOCALIZACAO", "VARCHAR(20)"},
    {"MAT_MINIMO", "DOUBLE PRECISION"},
    {"MAT_DESC_N", "VARCHAR(20)"},
    {"MAT_NS", "CHAR(1)"},
    {"FM_ID", "INTEGER"},
    {"MAT_QT_CX", "INTEGER"},
    {"MAT_TIPOP", "CHAR(1)"},
    {"MAT_ATIVO", "CHAR(1)"},
    {"FAB_ID", "INTEGER"},
    {"MAT_PNUMBER", "VARCHAR(50)"},
    {"MAT_BENEFICIO", "CHAR(1)"},
    {"MAT_DESC_CF", "VARCHAR(29)"},
    {"MAT_ST_CF", "VARCHAR(8)"},
    {"MAT_REPET_NS", "CHAR(1)"},
    {"MAT_PPB", "CHAR(1)"},
    {"MAT_PESO", "DOUBLE PRECISION"},
    {"MAT_ORIGEM", "CHAR(1)", NaoNulo},
    {"MAT_CST_INT", "VARCHAR(3)", NaoNulo},
    {"MAT_CST_FORA", "VARCHAR(3)", NaoNulo},
    {"MAT_CST_EX", "VARCHAR(3)", NaoNulo},
    {"MAT_BC_INT", "DOUBLE PRECISION", NaoNulo},
    {"MAT_BC_FORA", "DOUBLE PRECISION", NaoNulo},
    {"MAT_BC_EX", "DOUBLE PRECISION", NaoNulo},
    {"MAT_MVA_INT", "DOUBLE PRECISION", NaoNulo},
    {"MAT_MVA_FORA", "DOUBLE PRECISION", NaoNulo},
    {"MAT_IEST", "VARCHAR(18)"},
    {"GMAT_ID", "INTEGER"},
    {"USU_ID_C", "INTEGER"},
    {"USU_ID_A", "INTEGER"},
    {"MAT_ATUALIZADO", "TIMESTAMP"},
    {"MAT_EAN", "VARCHAR(14)"},
    {"MAT_LIVRO_PROD", "CHAR(1)"},
    {"MAT_MSG_NF", "VARCHAR(150)"},
    {"MAT_TIPO_MOV_FIS", "VARCHAR(3)"},
    {"MAT_FCI", "VARCHAR(36)"},
    {"MAT_EH_SOFTWARE", "CHAR(1)"},
    {"MAT_CD_ST_BA", "VARCHAR(1)"},
    {"MAT_DT_PRIMEIRA_IMPORT", "TIMESTAMP"},
    {"MAT_UNID_TRIB", "VARCHAR(6)"},
    {"MAT_UNID_TRIB_EQ", "DOUBLE PRECISION"},
    {"MAT_CEST", "VARCHAR(7)"},
    // The poverty funds: empty goods in general, "L" the goods their acts list, "I" the goods they leave out.
    {"MAT_FUNDO_POBREZA", "CHAR(1)"},
    // The PIS/COFINS situation of the product's sale where the law sets it by the goods (04 to 09), and its
    // nature of revenue for M410/M810; empty: the operation's, as every product registered before it.
    {"MAT_CST_PIS_COFINS", "CHAR(2)"},
    {"MAT_NAT_REC", "CHAR(3)"},
};

constexpr ColunaDefinida MATERIAIS_DESCRICOES[] = {
    {"MDE_ID", "INTEGER"},
    {"MAT_PK", "INTEGER"},
    {"MDE_DESCRICAO", "VARCHAR(120)"},
};

constexpr ColunaDefinida NCM[] = {
    {"NCM_ID", "INTEGER"},          {"NCM_DESCRICAO", "VARCHAR(50)"}, {"NCM_DESCRICAOTIPI", "VARCHAR(200)"},
    {"NCM_II", "DOUBLE PRECISION"}, {"NCM_IPI", "DOUBLE PRECISION"},  {"NCM_RED", "CHAR(1)"},
};

constexpr ColunaDefinida OBS[] = {
    {"O_ID", "INTEGER"},
    {"O_TIPO", "CHAR(1)"},
    {"O_DOC", "INTEGER"},
    {"O_OBS", "VARCHAR(120)"},
};

constexpr ColunaDefinida PESSOA_HIS[] = {
    {"P_ID", "INTEGER"},
    {"PH_DH", "TIMESTAMP"},
    {"PH_OBS", "VARCHAR(100)"},
    {"USU_ID", "INTEGER"},
};

constexpr ColunaDefinida TA_CEP[] = {
    {"CODIGO", "INTEGER"},  {"UF", "CHAR(2)"},      {"NOME", "VARCHAR(50)"},
    {"CEP_INI", "INTEGER"}, {"CEP_FIN", "INTEGER"},
};

constexpr ColunaDefinida TA_CEST[] = {
    {"ID", "INTEGER"},
    {"CODIGO", "CHAR(7)"},
    {"NCM", "VARCHAR(8)"},
};

constexpr ColunaDefinida TA_CIDADE[] = {
    {"CODIGO", "INTEGER"},
    {"UF", "CHAR(2)"},
    {"NOME", "VARCHAR(50)"},
};

constexpr ColunaDefinida TA_IBPT[] = {
    {"IBP_ID", "INTEGER"},
    {"IBP_CODIGO", "VARCHAR(10)"},
    {"IBP_EX", "VARCHAR(2)"},
    {"IBP_TIPO", "VARCHAR(1)"},
    {"IBP_NAC_FED", "DOUBLE PRECISION"},
    {"IBP_IMP_FED", "DOUBLE PRECISION"},
    {"IBP_ESTADUAL", "DOUBLE PRECISION"},
    {"IBP_MUNICIPAL", "DOUBLE PRECISION"},
    {"IBP_VIGENCIA_INI", "TIMESTAMP"},
    {"IBP_VIGENCIA_FIM", "TIMESTAMP"},
    {"IBP_CHAVE", "VARCHAR(7)"},
    {"IBP_VERSAO", "VARCHAR(7)"},
    {"IBP_FONTE", "VARCHAR(35)"},
};

constexpr ColunaDefinida TA_MVA_SE[] = {
    {"MVA_ID", "INTEGER"},          {"MVA_NCM", "VARCHAR(8)"},     {"MVA_INT", "DOUBLE PRECISION"},
    {"MVA_12", "DOUBLE PRECISION"}, {"MVA_7", "DOUBLE PRECISION"}, {"MVA_4", "DOUBLE PRECISION"},
    {"MVA_DECRETO", "VARCHAR(8)"},
};

constexpr ColunaDefinida TA_PAIS[] = {
    {"CODIGO", "INTEGER"},
    {"NOME", "VARCHAR(60)"},
};

constexpr ColunaDefinida TA_TIPI[] = {
    {"NCM", "CHAR(8)"},
    {"IPI", "DOUBLE PRECISION"},
    {"TEXTO", "VARCHAR(30)"},
};

constexpr ColunaDefinida TEXTO[] = {
    {"TXT_ID", "INTEGER"},
    {"TXT_TEXTO", "VARCHAR(200)", NaoNulo},
};

constexpr ColunaDefinida UNIDADE_M[] = {
    {"UN_ID", "VARCHAR(6)"},
    {"UN_NOME", "VARCHAR(30)"},
};

} // namespace

extern const TabelaDefinida TabelasCadastros[] = {
    {"CLIENTE", "P_ID", CLIENTE},
    {"CONTA_FOR", "C_ID", CONTA_FOR},
    {"FABRICANTE", "FAB_ID", FABRICANTE},
    {"FMATERIAL", "FM_ID", FMATERIAL},
    {"FMAT_FOR", "", FMAT_FOR},
    {"FP", "FP_ID", FP},
    {"FPTIPO", "FPT_ID", FPTIPO},
    {"GRUPO_MATERIAL", "GMAT_ID", GRUPO_MATERIAL},
    {"ITEMFP", "IFP_ID", ITEMFP},
    {"MATERIAIS", "MAT_PK", MATERIAIS},
    {"MATERIAIS_DESCRICOES", "MDE_ID", MATERIAIS_DESCRICOES},
    {"NCM", "NCM_ID", NCM},
    {"OBS", "O_ID", OBS},
    {"PESSOA_HIS", "", PESSOA_HIS},
    {"TA_CEP", "CODIGO", TA_CEP},
    {"TA_CEST", "ID", TA_CEST},
    {"TA_CIDADE", "CODIGO", TA_CIDADE},
    {"TA_IBPT", "IBP_ID", TA_IBPT},
    {"TA_MVA_SE", "MVA_ID", TA_MVA_SE},
    {"TA_PAIS", "CODIGO", TA_PAIS},
    {"TA_TIPI", "NCM", TA_TIPI},
    {"TEXTO", "TXT_ID", TEXTO},
    {"UNIDADE_M", "UN_ID", UNIDADE_M},
};
extern const std::size_t QuantidadeTabelasCadastros = std::size(TabelasCadastros);
