// Table definitions of fiscal notes and what hangs on a note.
// Names, types and their spelling are those of the installed databases: keep them as they are.
#include "shell/estrutura_tabelas.h"

namespace {

constexpr ColunaDefinida CMSG[] = {
    {"MSG", "VARCHAR(120)"},
};

constexpr ColunaDefinida COD_CONTABIL[] = {
    {"CC_ID", "INTEGER"},       {"CC_CFOP", "INTEGER"},
    {"CC_COD", "INTEGER"},      {"CC_DESCRICAO", "VARCHAR(99)"},
    {"CC_CNPJ", "VARCHAR(14)"},
};

constexpr ColunaDefinida CREDEN_CARTAO[] = {
    {"CRE_ID", "SMALLINT"},
    {"CRE_NOME", "VARCHAR(30)"},
    {"CRE_CNPJ", "VARCHAR(14)"},
};

constexpr ColunaDefinida DFE[] = {
    {"DFE_NSU", "INTEGER"},
    {"DFE_DH", "TIMESTAMP"},
    {"DFE_SCHEMA", "VARCHAR(35)"},
    {"DFE_XML", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET WIN1252"},
};

// The GNRE portal's configuration of a state's revenue (GnreConfigUF), kept as it answered with the instant
// it was read: a batch made while the portal is away follows it. One row per state and revenue, "SE100102".
constexpr ColunaDefinida GNRE_CONFIG_UF[] = {
    {"GCU_ID", "VARCHAR(8)"},
    {"GCU_UF", "CHAR(2)", NaoNulo},
    {"GCU_RECEITA", "CHAR(6)", NaoNulo},
    {"GCU_DH", "TIMESTAMP", NaoNulo},
    {"GCU_XML", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
};

constexpr ColunaDefinida ITEMNS[] = {
    {"ITN_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"MAT_ID", "VARCHAR(20)"},
    {"ITN_QUANT", "DOUBLE PRECISION"},
    {"ITN_PRCOM", "DOUBLE PRECISION"},
    {"ITN_PRVEN", "MOEDA"},
    {"MAT_DESCRICAO", "VARCHAR(100)"},
    {"CST_IPI", "CHAR(2)"},
    // the legal enquadramento code the CST_IPI goes with (NF-e cEnq); none: 999
    {"CENQ_IPI", "VARCHAR(3)"},
    {"MAT_IPI", "DOUBLE PRECISION"},
    {"MAT_RBC_ICMS", "DOUBLE PRECISION"},
    {"CST_ID", "VARCHAR(4)"},
    {"LOP_ID", "INTEGER"},
    {"ITN_COMP", "CHAR(1)"},
    {"ITN_ICMS", "DOUBLE PRECISION"},
    {"ITN_IPC_QUANT", "DOUBLE PRECISION"},
    {"ITN_IPC_QUANT2", "DOUBLE PRECISION"},
    {"ITN_IPC_QUANT_SIMULADO", "DOUBLE PRECISION"},
    {"ITN_PM", "CHAR(1)", NaoNulo},
    {"ITN_IDX", "INTEGER"},
    {"FLU_ID", "INTEGER"},
    {"ITN_VIPI", "DOUBLE PRECISION"},
    {"ITN_RESERVADO", "CHAR(1)"},
    {"ITN_CFOP", "INTEGER", NaoNulo},
    {"ITN_BC_ICMS", "DOUBLE PRECISION", NaoNulo},
    {"ITN_MVA", "DOUBLE PRECISION"},
    {"ITN_BC_ST", "DOUBLE PRECISION"},
    {"ITN_ICMS_ST", "DOUBLE PRECISION", NaoNulo},
    {"PIS_CST", "CHAR(2)"},
    {"PIS_BC", "DOUBLE PRECISION"},
    {"PIS_ALIQ", "DOUBLE PRECISION"},
    {"PIS_VALOR", "DOUBLE PRECISION"},
    {"COF_CST", "CHAR(2)"},
    {"COF_BC", "DOUBLE PRECISION"},
    {"COF_ALIQ", "DOUBLE PRECISION"},
    {"COF_VALOR", "DOUBLE PRECISION"},
    {"ITN_VICMS", "DOUBLE PRECISION"},
    {"MAT_RBC_ST", "DOUBLE PRECISION"},
    {"ITN_VICMS_ST", "DOUBLE PRECISION"},
    {"ITN_BC_IPI", "DOUBLE PRECISION"},
    {"ITN_DESPESA", "DOUBLE PRECISION"},
    {"ITN_FRET_SEG", "DOUBLE PRECISION"},
    {"ITN_CATEGORIA_ICMS", "CHAR(1)"},
    {"TXT_ID", "INTEGER"},
    {"MAT_ID_PRODUCAO", "VARCHAR(20)"},
    {"ITN_VICMS_ST_ANT", "DOUBLE PRECISION"},
    {"ITN_AICMS_DESTACADO", "DOUBLE PRECISION"},
    {"ITN_VICMS_DESTACADO", "DOUBLE PRECISION"},
    {"ITN_ST_PAGO", "DOUBLE PRECISION"},
    {"PIS_CST_SIMULADO", "CHAR(2)"},
    {"PIS_BC_SIMULADO", "DOUBLE PRECISION"},
    {"PIS_ALIQ_SIMULADO", "DOUBLE PRECISION"},
    {"PIS_VALOR_SIMULADO", "DOUBLE PRECISION"},
    {"COF_CST_SIMULADO", "CHAR(2)"},
    {"COF_BC_SIMULADO", "DOUBLE PRECISION"},
    {"COF_ALIQ_SIMULADO", "DOUBLE PRECISION"},
    {"COF_VALOR_SIMULADO", "DOUBLE PRECISION"},
    {"ITN_PDEVOL", "DOUBLE PRECISION"},
    {"ITN_VIPIDEVOL", "DOUBLE PRECISION"},
    // A received document's own vProd of the item, where quantity × price doesn't give it (by a cent).
    {"ITN_VPROD", "DOUBLE PRECISION"},
    // the import declaration's item this line came from: its addition and clearance go in the NF-e
    {"DII_ID", "INTEGER"},
    // The part of ITN_DESPESA that is the document's IPI a purchase can't credit, kept as cost
    {"ITN_VIPI_CUSTO", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida ITEMNS_ETIQUETA[] = {
    {"ITE_ID", "INTEGER"},
    {"ITN_ID", "INTEGER", NaoNulo},
    {"ITE_ETIQUETA", "VARCHAR(30)", NaoNulo},
};

constexpr ColunaDefinida ITEMNS_SERV[] = {
    {"ITS_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"ITS_SERVICO", "VARCHAR(200)"},
    {"ITS_QUANT", "DOUBLE PRECISION"},
    {"ITS_PRVEN", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida LMSG_NOTAS[] = {
    {"LMN_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"LMN_MSG", "VARCHAR(150)"},
};

constexpr ColunaDefinida NOTAS[] = {
    {"NOT_ID", "INTEGER"},
    {"NOT_TIPO", "VARCHAR(3)"},
    {"NOT_CT", "SMALLINT"},
    {"FIS_CFOP", "SMALLINT"},
    {"NOT_CFOP_TXT", "VARCHAR(11)"},
    {"NOT_SITUACAO", "CHAR(1)"},
    {"NAT_OP_ID", "SMALLINT"},
    {"NOT_MODELO", "CHAR(2)"},
    {"NOT_SERIE", "INTEGER"},
    {"NOT_NUM", "DOUBLE PRECISION"},
    // The server connection (CURRENT_CONNECTION) of the workstation holding NOT_MAQUINA's lock.
    {"NOT_CONEXAO", "INTEGER"},
    {"NOT_DH_EMI", "TIMESTAMP"},
    {"NOT_DH", "TIMESTAMP"},
    {"NOT_ES", "CHAR(1)"},
    {"NOT_IEST", "CHAR(20)"},
    {"P_ID", "INTEGER"},
    {"CF_CPF_CNPJ", "CHAR(14)"},
    {"CF_NOME", "VARCHAR(100)"},
    {"NOT_UF", "CHAR(2)", NaoNulo},
    {"CF_IE", "CHAR(14)"},
    {"NOT_DI", "CHAR(12)"},
    {"NOT_DATA_DI", "TIMESTAMP"},
    {"NOT_LAN_EMI", "CHAR(1)"},
    {"NOT_DH_C", "TIMESTAMP"},
    {"FP_ID", "INTEGER"},
    {"NOT_POSICAO", "CHAR(1)"},
    {"NOT_MAQUINA", "CHAR(15)"},
    {"NOT_OBS", "CHAR(100)"},
    {"TXT_ID_OBS", "INTEGER"},
    {"NOT_D_EXTRA", "DOUBLE PRECISION"},
    {"NOT_MUDOU_CFOP", "CHAR(1)"},
    {"NOT_VS", "DOUBLE PRECISION"},
    {"NOT_ISS", "DOUBLE PRECISION"},
    {"NOT_VISS", "DOUBLE PRECISION"},
    {"P_COM_V", "DOUBLE PRECISION"},
    {"NOT_ENTRADA", "DOUBLE PRECISION"},
    {"CC_COD1", "INTEGER"},
    {"CC_COD2", "INTEGER"},
    {"P_ID_EST_TER", "INTEGER"},
    {"P_ID_VEND", "INTEGER"},
    {"EST_ID", "INTEGER"},
    {"NOT_CREDITO_ICMS", "CHAR(1)"},
    {"NOT_VINCULADA", "CHAR(1)"},
    {"NOT_CARREGADA_ARQ", "CHAR(1)"},
    {"IND_PROCESSO", "INTEGER"},
    {"NOT_STATUS_XML", "INTEGER"},
    {"NOT_RECIBO_NFE", "VARCHAR(30)"},
    {"NOT_XML", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
    {"NOT_XML_CAN", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
    {"NOT_PROTOCOLO_NFE", "VARCHAR(30)"},
    {"NOT_PROTOCOLO_C_NFE", "VARCHAR(30)"},
    {"NOT_AUDITORIA", "CHAR(1)"},
    {"NOT_ROTINA", "SMALLINT"},
    {"NOT_PEDIDO", "INTEGER"},
    {"NOT_CONTINGENCIA", "VARCHAR(1)"},
    {"NOT_NFE_VERSAO", "VARCHAR(4)"},
    {"NOT_PROTOCOLO_NFE_DH", "TIMESTAMP"},
    {"NOT_SEM_ITEM", "CHAR(1)"},
    {"NOT_CHAVE_NFE", "VARCHAR(44)"},
    {"NOT_ENTRA_SPEDC", "CHAR(1)"},
    {"MAT_ID_PRODUCAO", "VARCHAR(20)"},
    {"NOT_RETENCAO_PIS_COF", "CHAR(1)"},
    {"GFAT_ID", "SMALLINT"},
    {"NOT_BC_ICMS", "DOUBLE PRECISION"},
    {"NOT_V_ICMS", "DOUBLE PRECISION"},
    {"NOT_V_ICMS_DESTACADO", "DOUBLE PRECISION"},
    {"NOT_BC_ICMS_S", "DOUBLE PRECISION"},
    {"NOT_V_ICMS_S", "DOUBLE PRECISION"},
    {"NOT_VP", "DOUBLE PRECISION"},
    {"NOT_FRETE", "DOUBLE PRECISION"},
    {"NOT_SEGURO", "DOUBLE PRECISION"},
    {"NOT_DESCONTO", "DOUBLE PRECISION"},
    {"NOT_VII", "DOUBLE PRECISION"},
    {"NOT_BC_IPI", "DOUBLE PRECISION"},
    {"NOT_VIPI", "DOUBLE PRECISION"},
    {"NOT_VPIS", "DOUBLE PRECISION"},
    {"NOT_VCOFINS", "DOUBLE PRECISION"},
    {"NOT_DESPESA", "DOUBLE PRECISION"},
    {"NOT_VTOTAL", "DOUBLE PRECISION"},
    {"NOT_FPC_T", "CHAR(1)"},
    {"NOT_CPF_CNPJ_T", "CHAR(14)"},
    {"NOT_NOME_T", "CHAR(43)"},
    {"NOT_IE_T", "CHAR(21)"},
    {"NOT_ENDERECO_T", "CHAR(43)"},
    {"NOT_MUNIC_T", "CHAR(25)"},
    {"NOT_UF2_T", "CHAR(2)"},
    {"NOT_PV_T", "CHAR(10)"},
    {"NOT_UF1_T", "CHAR(2)"},
    {"NOT_QUANT_T", "CHAR(15)"},
    {"NOT_ESP_T", "CHAR(18)"},
    {"NOT_MARC_T", "CHAR(18)"},
    {"NOT_NUM_T", "CHAR(15)"},
    {"NOT_PL_T", "CHAR(15)"},
    {"NOT_PB_T", "CHAR(15)"},
    {"NOT_IC", "CHAR(200)"},
    {"NOT_PEDIDO_COMPRA", "VARCHAR(20)"},
    {"NOT_ITEM_PEDIDO_COMPRA", "INTEGER"},
    {"USU_ID_C", "INTEGER"},
    {"USU_ID_A", "INTEGER"},
    {"USU_ID_T", "INTEGER"},
    {"USU_ID_X", "INTEGER"},
    {"NOT_XML_ARMAZENADO", "CHAR(1)"},
    {"NCX_ID", "INTEGER"},
    {"NOT_NCM_SEM_ITEM", "INTEGER"},
    {"NOT_VPIS_SIMULADO", "DOUBLE PRECISION"},
    {"NOT_VCOFINS_SIMULADO", "DOUBLE PRECISION"},
    {"NOT_VIPIDEVOL", "DOUBLE PRECISION"},
    {"NOT_TRANSF_BD_XML", "CHAR(1)"},
    {"NOT_XML_PEDIDO", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
    {"NOT_UPLOAD_NFE_WEBVESKO", "CHAR(1)"},
    {"NOT_PEDIDO_WEB_VESKO", "CHAR(1)"},
    {"NOT_PEDIDO_MARKETPLACE", "CHAR(1)"},
    {"NOT_XML_IMPORTADO", "CHAR(1)"},
    {"NOT_PEDIDO_AUTOMATICO", "CHAR(1)"},
    {"NOT_UNIDADE_EXPEDICAO", "VARCHAR(3)"},
    {"NOT_UPLOAD_JSON_CUSTO", "CHAR(1)"},
    // the access key's random code, drawn once so that every send of the note has the same key
    {"NOT_CNF", "VARCHAR(8)"},
    // the buyer's use: "R" resale or industrialisation, "C" use, consumption or fixed assets; null: by the
    // CFOP (taxrules/consumidor_final.h)
    {"NOT_USO_DEST", "CHAR(1)"},
    // "S": its denial undid what its confirmation did (stock, serial numbers, accounts), which its
    // cancellation then leaves alone
    {"NOT_DESFEITA", "CHAR(1)"},
    // an export's exit from the country, typed at its confirmation (NF-e group ZA): the state and the place
    // of shipment or border crossing, and the place of dispatch when known
    {"NOT_UF_SAIDA_PAIS", "CHAR(2)"},
    {"NOT_LOC_EXPORTA", "VARCHAR(60)"},
    {"NOT_LOC_DESPACHO", "VARCHAR(60)"},
};

constexpr ColunaDefinida NOTAS_C101[] = {
    {"NOT_ID", "INTEGER", NaoNulo},
    {"NOT_VL_FPC_UF_DEST", "DOUBLE PRECISION", NaoNulo},
    {"NOT_VL_ICMS_UF_DEST", "DOUBLE PRECISION", NaoNulo},
    {"NOT_VL_ICMS_UF_REM", "DOUBLE PRECISION", NaoNulo},
};

constexpr ColunaDefinida NOTAS_CAIXAS[] = {
    {"NCX_ID", "INTEGER"},
    {"NCX_NOME", "VARCHAR(20)"},
};

constexpr ColunaDefinida NOTAS_CCE[] = {
    {"CCE_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"CCE_TEXTO", "BLOB SUB_TYPE 1 SEGMENT SIZE 1024 CHARACTER SET UTF8"},
    {"CCE_NUM_OCOR", "INTEGER", NaoNulo},
    {"CCE_PROTOOLO", "VARCHAR(20)", NaoNulo},
    {"CCE_DH_P", "TIMESTAMP", NaoNulo},
    {"CCE_XML", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET UTF8"},
};

constexpr ColunaDefinida NOTAS_DEST[] = {
    {"NOT_ID", "INTEGER"},           {"DEST_CNPJ_CPF", "VARCHAR(14)"}, {"DEST_XNOME", "VARCHAR(60)"},
    {"DEST_XLGR", "VARCHAR(60)"},    {"DEST_NRO", "VARCHAR(10)"},      {"DEST_XCPL", "VARCHAR(60)"},
    {"DEST_XBAIRRO", "VARCHAR(60)"}, {"DEST_CMUN", "INTEGER"},         {"DEST_XMUN", "VARCHAR(60)"},
    {"DEST_UF", "CHAR(2)"},          {"DEST_CEP", "CHAR(8)"},          {"DEST_CPAIS", "SMALLINT"},
    {"DEST_FONE", "VARCHAR(14)"},    {"DEST_IE", "VARCHAR(14)"},
};

// An export note's declaration, typed when the exporter has it (EFD ICMS/IPI, 1100): its kind (0 DE, 1 DSE,
// 2 DU-E), number and date, the export register of a DE, the bill of lading and its kind, and the clearance
// that concludes the export and places the 1100 in its month.
constexpr ColunaDefinida NOTAS_EXPORTACAO[] = {
    {"NOT_ID", "INTEGER", NaoNulo},
    {"NEX_TIPO_DOC", "CHAR(1)", NaoNulo},
    {"NEX_NUMERO", "VARCHAR(14)", NaoNulo},
    {"NEX_DATA", "TIMESTAMP", NaoNulo},
    {"NEX_NUMERO_RE", "VARCHAR(12)"},
    {"NEX_DATA_RE", "TIMESTAMP"},
    {"NEX_CONHECIMENTO", "VARCHAR(18)", NaoNulo},
    {"NEX_DATA_CONHECIMENTO", "TIMESTAMP", NaoNulo},
    {"NEX_TIPO_CONHECIMENTO", "CHAR(2)", NaoNulo},
    {"NEX_DATA_AVERBACAO", "TIMESTAMP", NaoNulo},
};

constexpr ColunaDefinida NOTAS_NAT_OPER[] = {
    {"NAT_OP_ID", "SMALLINT"},
    {"NAT_OP_TEXTO", "VARCHAR(60)", NaoNulo},
};

constexpr ColunaDefinida NOTAS_NFREF[] = {
    {"REF_ID", "INTEGER"},     {"NOT_ID", "INTEGER"},        {"REF_TIPO", "VARCHAR(3)", NaoNulo},
    {"REF_ID_DOC", "INTEGER"}, {"REF_TEXTO", "VARCHAR(70)"},
};

constexpr ColunaDefinida NOTAS_PAG[] = {
    {"NPG_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"NPG_TPAG", "SMALLINT"},
    {"NPG_VPAG", "DOUBLE PRECISION"},
    {"NPG_TPINTEGRA", "VARCHAR(1)"},
    {"CRE_ID", "SMALLINT"},
    {"NPG_TBAND", "SMALLINT"},
    {"NPG_CAUT", "VARCHAR(128)"},
    {"NPG_COM_TEF", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET WIN1252"},
    {"NPG_IDTERMPAG", "VARCHAR(40)"},
};

constexpr ColunaDefinida NOTAS_PEDIDOS[] = {
    {"NOT_ID", "INTEGER"},
    {"PEDIDO_WEB_VESKO", "INTEGER"},
    {"PEDIDO_MARKETPLACE", "VARCHAR(15)"},
};

constexpr ColunaDefinida NOTAS_REC_ISENTA[] = {
    {"NRI_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"NRI_NATUREZA", "SMALLINT", NaoNulo},
    {"NRI_VALOR", "DOUBLE PRECISION", NaoNulo},
    // The revenue's PIS/COFINS situation for M400/M800; empty: 06, the computer goods' zero rate.
    {"NRI_CST", "CHAR(2)"},
};

constexpr ColunaDefinida NOTAS_TRANSP_TRANSF[] = {
    {"NOT_ID", "INTEGER"},
    {"NOME_TRANSPORTADORA", "VARCHAR(100)"},
    {"NOME_MOTORISTA", "VARCHAR(100)"},
    {"CPF_MOTORISTA", "VARCHAR(11)"},
    {"PLACA_VEICULO", "VARCHAR(10)"},
};

constexpr ColunaDefinida NOTAS_WS_LOG[] = {
    {"NWS_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"NWS_DH", "TIMESTAMP"},
    {"NWS_EVENTO", "VARCHAR(20)"},
    {"NWS_RETORNO_FUNC", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET WIN1252"},
    {"NWS_RETWS", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET WIN1252"},
    {"NWS_CSTAT", "INTEGER"},
    {"NWS_RESULTADO", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096 CHARACTER SET WIN1252"},
    {"NWS_NRO_PROTOCOLO", "VARCHAR(30)"},
    {"NWS_DH_PROTOCOLO", "VARCHAR(30)"},
};

constexpr ColunaDefinida PARCELANOTA[] = {
    {"PN_ID", "INTEGER"},
    {"NOT_ID", "INTEGER"},
    {"PN_PERCENTUAL", "DOUBLE PRECISION"},
    {"PN_DIAS", "INTEGER"},
    // a supplier's instalment (its document's dup): due date and value as the document states them
    {"PN_VENCIMENTO", "TIMESTAMP"},
    {"PN_VALOR", "DOUBLE PRECISION"},
};

constexpr ColunaDefinida URL_PEDIDOS[] = {
    {"URL_ID", "INTEGER"},
    {"URL_NOME", "VARCHAR(30)"},
    {"URL_LINK", "VARCHAR(200)"},
};

constexpr ColunaDefinida VESKO_INF_TRANSP_MOT[] = {
    {"NOME", "VARCHAR(100)"},
    {"CPF", "VARCHAR(11)"},
};

// The last number drawn per model and series (key: model * 1000 + series).
constexpr ColunaDefinida NOTAS_NUMERACAO[] = {
    {"NNU_ID", "INTEGER"},
    {"NNU_MODELO", "INTEGER", NaoNulo},
    {"NNU_SERIE", "INTEGER", NaoNulo},
    {"NNU_ULTIMO", "INTEGER", NaoNulo, "0"},
};

constexpr ColunaDefinida VESKO_INF_TRANSP_T[] = {
    {"NOME", "VARCHAR(100)"},
};

constexpr ColunaDefinida VESKO_INF_TRANSP_VEI[] = {
    {"PLACA", "VARCHAR(10)"},
};

} // namespace

extern const TabelaDefinida TabelasNotas[] = {
    {"CMSG", "", CMSG},
    {"COD_CONTABIL", "CC_ID", COD_CONTABIL},
    {"CREDEN_CARTAO", "CRE_ID", CREDEN_CARTAO},
    {"DFE", "DFE_NSU", DFE},
    {"GNRE_CONFIG_UF", "GCU_ID", GNRE_CONFIG_UF},
    {"ITEMNS", "ITN_ID", ITEMNS},
    {"ITEMNS_ETIQUETA", "ITE_ID", ITEMNS_ETIQUETA},
    {"ITEMNS_SERV", "ITS_ID", ITEMNS_SERV},
    {"LMSG_NOTAS", "LMN_ID", LMSG_NOTAS},
    {"NOTAS", "NOT_ID", NOTAS},
    {"NOTAS_C101", "", NOTAS_C101},
    {"NOTAS_CAIXAS", "NCX_ID", NOTAS_CAIXAS},
    {"NOTAS_CCE", "CCE_ID", NOTAS_CCE},
    {"NOTAS_DEST", "", NOTAS_DEST},
    {"NOTAS_EXPORTACAO", "NOT_ID", NOTAS_EXPORTACAO},
    {"NOTAS_NAT_OPER", "NAT_OP_ID", NOTAS_NAT_OPER},
    {"NOTAS_NFREF", "REF_ID", NOTAS_NFREF},
    {"NOTAS_NUMERACAO", "NNU_ID", NOTAS_NUMERACAO},
    {"NOTAS_PAG", "NPG_ID", NOTAS_PAG},
    {"NOTAS_PEDIDOS", "NOT_ID", NOTAS_PEDIDOS},
    {"NOTAS_REC_ISENTA", "NRI_ID", NOTAS_REC_ISENTA},
    {"NOTAS_TRANSP_TRANSF", "NOT_ID", NOTAS_TRANSP_TRANSF},
    {"NOTAS_WS_LOG", "NWS_ID", NOTAS_WS_LOG},
    {"PARCELANOTA", "PN_ID", PARCELANOTA},
    {"URL_PEDIDOS", "URL_ID", URL_PEDIDOS},
    {"VESKO_INF_TRANSP_MOT", "", VESKO_INF_TRANSP_MOT},
    {"VESKO_INF_TRANSP_T", "", VESKO_INF_TRANSP_T},
    {"VESKO_INF_TRANSP_VEI", "", VESKO_INF_TRANSP_VEI},
};
extern const std::size_t QuantidadeTabelasNotas = std::size(TabelasNotas);
