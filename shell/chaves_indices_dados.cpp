// Sequences, indexes, unique constraints and foreign keys of the schema, in their order of creation.
#include "shell/chaves_indices.h"
#include "shell/estrutura_tabelas.h"

extern const char* const SequenciasNumeracao[] = {"NOT_NUM", "NOT_NUM_NFCE"};
extern const std::size_t QuantidadeSequenciasNumeracao = std::size(SequenciasNumeracao);

extern const SequenciaDefinida SequenciasDefinidas[] = {
    {"APURACAO", "APU_ID"},
    {"APURACAO_ITEM", "API_ID"},
    {"APURACAO_SPED_1100", "ASE_ID"},
    {"APURACAO_SPED_1500", "ASE_ID"},
    {"APURACAO_SPED_E111", "ASE_ID"},
    {"APURACAO_SPED_E510", "ASE_ID"},
    {"APURACAO_SPED_E530", "ASE_ID"},
    {"AUTORIZACAO_OPERACAO", "AUO_ID"},
    {"CAIXA", "CX_ID"},
    {"CAIXA_CON", "CXC_ID"},
    {"CAIXA_HISTORICO", "CH_ID"},
    {"CAIXA_MOV", "CXM_ID"},
    {"CAIXA_TRANSF", "CXT_ID"},
    {"CENTRO_CUSTO", "CC_ID"},
    {"CLIENTE", "P_ID"},
    {"CONTA_FOR", "C_ID"},
    {"CONTA_PR", "CPR_ID"},
    {"CONTA_PR_BAIXA", "CB_ID"},
    {"CTC", "CTC_ID"},
    {"DI", "DI_ID"},
    {"DI_ADICAO", "AD_ID"},
    {"DI_ITEM", "DII_ID"},
    {"ECF_RED_Z", "ERZ_ID"},
    {"ECF_RED_Z_TP", "ZTP_ID"},
    {"FLUXO_NOVO", "FLU_ID"},
    {"FLUXO_REMESSA", "FLU_ID"},
    {"FMATERIAL", "FM_ID"},
    {"FP", "FP_ID"},
    {"FPTIPO", "FPT_ID"},
    {"GRUPO_MATERIAL", "GMAT_ID"},
    {"INDUSTRIALIZACAO", "IND_ID"},
    {"INDUSTRIALIZACAO_PRO", "IND_PROCESSO"},
    {"INDUSTRIALIZACAO_TRANS", "IND_TRANS"},
    {"INVENTARIO", "INV_ID"},
    {"ITEMFP", "IFP_ID"},
    {"ITEMLP", "ILP_ID"},
    {"ITEMNS", "ITN_ID"},
    {"ITEMNS_ETIQUETA", "ITE_ID"},
    {"ITEMRE", "IRE_ID"},
    {"ITEM_ECF", "ICF_ID"},
    {"ITEM_RMA", "IR_ID"},
    {"LMSG_NOTAS", "LMN_ID"},
    {"LOTEP", "LOP_ID"},
    {"LOTEP_CANCEL", "DES_ID"},
    {"LOTEP_CANCEL_PERDA", "IDES_ID"},
    {"LOTEP_SUBSTITUICAO", "LS_ID"},
    {"MATERIAIS", "MAT_PK"},
    {"MATERIAIS_DESCRICOES", "MDE_ID"},
    {"MATERIAIS_SALDO", "MS_ID"},
    {"NOTAS", "NOT_ID"},
    {"NOTAS_CAIXAS", "NCX_ID"},
    {"NOTAS_CCE", "CCE_ID"},
    {"NOTAS_NAT_OPER", "NAT_OP_ID"},
    {"NOTAS_NFREF", "REF_ID"},
    {"NOTAS_PAG", "NPG_ID"},
    {"NOTAS_REC_ISENTA", "NRI_ID"},
    {"NOTAS_WS_LOG", "NWS_ID"},
    {"NSAVULSO", "NSA_ID"},
    {"NS_FAB", "NS_PK"},
    {"OBS", "O_ID"},
    {"ORDCOMPRA", "OC_ID"},
    {"ORDCOMPRA_CP", "OCC_ID"},
    {"ORDCOMPRA_ITEM", "OCI_ID"},
    {"ORDCOMPRA_REC", "OCR_ID"},
    {"PARCELANOTA", "PN_ID"},
    {"PERIODO_FISCAL_REABERTURA", "PFR_ID"},
    {"PERIODO_FISCAL_REABERTURA", "PFR_AUTORIZACAO"},
    {"RECLASS_MAT", "RM_ID"},
    {"REMESSA_SUBS", "RS_ID"},
    {"REMESSA_SUBS_DEV", "RSD_ID"},
    {"REQUISICAO", "REQ_ID"},
    {"RESERVA", "RES_ID"},
    {"RMA", "RMA_ID"},
    {"SPED_A100", "SPE_ID"},
    {"SPED_A170", "SPE_A170_ID"},
    {"SPED_F100", "SPE_ID"},
    {"TA_IBPT", "IBP_ID"},
    {"TA_MVA_SE", "MVA_ID"},
    {"TEXTO", "TXT_ID"},
    {"TI_LOTE", "TI_ID"},
    {"TI_LOTE_ITEM", "ITI_ID"},
    {"USUARIO", "USU_ID"},
    {"USUARIO_UNIDADE", "UU_ID"},
};
extern const std::size_t QuantidadeSequenciasDefinidas = std::size(SequenciasDefinidas);

extern const IndiceDefinido IndicesDefinidos[] = {
    {"LOTEP_SIT", "CREATE INDEX LOTEP_SIT ON LOTEP(LOP_SITUACAO)"},
    {"NS_COMP_ENT", "CREATE INDEX NS_COMP_ENT ON NS_COMP(NSC_E,LN_ID_E)"},
    {"NS_COMP_SAI", "CREATE INDEX NS_COMP_SAI ON NS_COMP(NSC_S,LN_ID_S)"},
    {"NS_PROD_ENT", "CREATE INDEX NS_PROD_ENT ON NS_PROD(NSP_E,LN_ID_E)"},
    {"NS_PROD_SAI", "CREATE INDEX NS_PROD_SAI ON NS_PROD(NSP_S,NOT_ID_S)"},
    {"NOTAS_CT", "CREATE INDEX NOTAS_CT ON NOTAS(NOT_CT)"},
    {"NOTAS_TIPO", "CREATE INDEX NOTAS_TIPO ON NOTAS(NOT_TIPO)"},
    {"NOTAS_SIT", "CREATE INDEX NOTAS_SIT ON NOTAS(NOT_SITUACAO)"},
    {"UN_MATERIAIS_MAT_ID", "ALTER TABLE MATERIAIS ADD CONSTRAINT UN_MATERIAIS_MAT_ID UNIQUE(MAT_ID)"},
    {"SPED_0450_TXT", "CREATE UNIQUE INDEX SPED_0450_TXT ON SPED_0450 (TXT)"},
    {"IDX_MATERIAIS_SALDO", "CREATE UNIQUE INDEX IDX_MATERIAIS_SALDO ON MATERIAIS_SALDO (EST_ID,MAT_PK)"},
    {"IDX_CENTRO_CUSTO", "CREATE UNIQUE INDEX IDX_CENTRO_CUSTO ON CENTRO_CUSTO (CC_COD)"},
    {"IDX_INDUS_PROCESSO",
     "CREATE UNIQUE INDEX IDX_INDUS_PROCESSO ON INDUSTRIALIZACAO (IND_PROCESSO,MAT_PK)"},
    {"IDX_FLUXO_TIPO_DOC", "CREATE INDEX IDX_FLUXO_TIPO_DOC ON FLUXO_NOVO (FLU_TIPO,FLU_DOC)"},
    {"IDX_FLUXO_DATA", "CREATE INDEX IDX_FLUXO_DATA ON FLUXO_NOVO (FLU_DATA)"},
    {"IDX_TXT_TEXTO", "CREATE UNIQUE INDEX IDX_TXT_TEXTO ON TEXTO (TXT_TEXTO)"},
    // The note screen's default list: recent notes or those still waiting on the authority or the audit.
    {"NOTAS_DH", "CREATE INDEX NOTAS_DH ON NOTAS(NOT_DH)"},
    {"NOTAS_STATUS_XML", "CREATE INDEX NOTAS_STATUS_XML ON NOTAS(NOT_STATUS_XML)"},
    {"NOTAS_AUDITORIA", "CREATE INDEX NOTAS_AUDITORIA ON NOTAS(NOT_AUDITORIA)"},
    // The draw of a note's number looks for an own note already holding it.
    {"NOTAS_NUM", "CREATE INDEX NOTAS_NUM ON NOTAS(NOT_NUM)"},
    // Every note looks its municipality up by state and name, and its products' CEST by NCM: the reference
    // tables hold every city of the country and every CEST code.
    {"IDX_TA_CIDADE_UF_NOME", "CREATE INDEX IDX_TA_CIDADE_UF_NOME ON TA_CIDADE(UF,NOME)"},
    {"IDX_TA_CEST_NCM", "CREATE INDEX IDX_TA_CEST_NCM ON TA_CEST(NCM)"},
    // The product table's grid in description order.
    {"IDX_MATERIAIS_DESCRICAO", "CREATE INDEX IDX_MATERIAIS_DESCRICAO ON MATERIAIS (MAT_DESCRICAO)"},
    {"UN_NOTAS_C101", "ALTER TABLE NOTAS_C101 ADD CONSTRAINT UN_NOTAS_C101 UNIQUE(NOT_ID)"},
    {"UN_NOTAS_DEST", "ALTER TABLE NOTAS_DEST ADD CONSTRAINT UN_NOTAS_DEST UNIQUE(NOT_ID)"},
};
extern const std::size_t QuantidadeIndicesDefinidos = std::size(IndicesDefinidos);

// A rent row's month, landlord and kind, as the people who type them name it; other F100 rows have none.
#define ALUGUEL_MES                                                                                          \
    "IIF(TRIM(SPE_COD_ITEM)=\"ALUGUEL\",LPAD(EXTRACT(MONTH FROM SPE_DT_OPER),2,\"0\")||\"/\"||"              \
    "EXTRACT(YEAR FROM SPE_DT_OPER)||\", locador \"||COALESCE(SPE_COD_PART,0)||\", \"||"                     \
    "TRIM(COALESCE(SPE_DESC_DOC_OPER,\"\")),NULL)"

// A serial listed with a lot, as the screen names it.
#define NS_NO_LOTE "CAST(NSC_ID AS BIGINT)||\" no lote \"||LOP_ID"

extern const UnicaDefinida UnicasDefinidas[] = {
    // A product once per month's inventory, place and owner; the own stock is one place whoever holds it.
    {"UN_INVENTARIO_ITEM",
     "CREATE UNIQUE INDEX UN_INVENTARIO_ITEM ON INVENTARIO COMPUTED BY(INV_ANO||\"/\"||INV_MES||\"/\"||"
     "INV_PROPRIEDADE||\"/\"||IIF(INV_PROPRIEDADE=\"0\",\"\",CAST(P_ID AS VARCHAR(11)))||\"/\"||MAT_ID)",
     "select \"Inventário \"||d||\": linhas \"||cast(list(INV_ID,\", \")as varchar(2000))from(select INV_ID,"
     "INV_MES||\"/\"||INV_ANO||\", produto \"||MAT_ID||\", propriedade \"||INV_PROPRIEDADE||IIF("
     "INV_PROPRIEDADE=\"0\",\"\",\", pessoa \"||P_ID)as d from INVENTARIO)where d is not null group by d "
     "having count(*)>1 order by 1"},
    // One apportionment per month.
    {"UN_APURACAO_MES", "CREATE UNIQUE INDEX UN_APURACAO_MES ON APURACAO(APU_ANO,APU_MES)",
     "select \"Apuração \"||APU_MES||\"/\"||APU_ANO||\": registros \"||cast(list(APU_ID,\", \")as "
     "varchar(2000))from APURACAO group by APU_ANO,APU_MES having count(*)>1 order by APU_ANO,APU_MES"},
    // One closing of a month at a time.
    {"UN_APURACAO_FECHAMENTO",
     "CREATE UNIQUE INDEX UN_APURACAO_FECHAMENTO ON APURACAO_FECHAMENTO(APF_ANO,APF_MES)",
     "select \"Fechamento \"||APF_MES||\"/\"||APF_ANO||\": conexões \"||cast(list(APF_CONEXAO,\", \")as "
     "varchar(2000))from APURACAO_FECHAMENTO group by APF_ANO,APF_MES having count(*)>1 order by 1"},
    // One record per authorized reopening: the trigger's check and this key keep a retry from a second.
    {"UN_PERIODO_FISCAL_AUTORIZACAO",
     "CREATE UNIQUE INDEX UN_PERIODO_FISCAL_AUTORIZACAO ON PERIODO_FISCAL_REABERTURA(PFR_AUTORIZACAO)",
     "select \"Autorização \"||PFR_AUTORIZACAO||\": reaberturas \"||cast(list(PFR_ID,\", \")as varchar(2000))"
     "from PERIODO_FISCAL_REABERTURA where PFR_AUTORIZACAO is not null group by PFR_AUTORIZACAO having "
     "count(*)>1 order by 1"},
    // One note per access key, but for the cancelled, denied and voided ones, whose key names no entry.
    {"UN_NOTAS_CHAVE_NFE",
     "CREATE UNIQUE INDEX UN_NOTAS_CHAVE_NFE ON NOTAS COMPUTED BY(IIF(NOT_DH_C IS NULL AND "
     "COALESCE(NOT_STATUS_XML,0) NOT IN(8,9) AND TRIM(NOT_CHAVE_NFE)<>\"\",TRIM(NOT_CHAVE_NFE),NULL))",
     "select \"Chave de acesso \"||k||\": notas \"||cast(list(NOT_ID,\", \")as varchar(2000))from(select "
     "NOT_ID,IIF(NOT_DH_C IS NULL AND COALESCE(NOT_STATUS_XML,0) NOT IN(8,9) AND TRIM(NOT_CHAVE_NFE)<>\"\","
     "TRIM(NOT_CHAVE_NFE),NULL)as k from NOTAS)where k is not null group by k having count(*)>1 order by 1"},
    // One freight document per access key.
    {"UN_CTC_CHAVE",
     "CREATE UNIQUE INDEX UN_CTC_CHAVE ON CTC COMPUTED BY(IIF(TRIM(CTC_CHAVE)<>\"\",TRIM(CTC_CHAVE),NULL))",
     "select \"CT-e \"||k||\": registros \"||cast(list(CTC_ID,\", \")as varchar(2000))from(select CTC_ID,"
     "IIF(TRIM(CTC_CHAVE)<>\"\",TRIM(CTC_CHAVE),NULL)as k from CTC)where k is not null group by k having "
     "count(*)>1 order by 1"},
    // Keys a screen refuses to repeat, kept by the database too: another workstation's save at the same
    // moment is refused by the engine, not only by the count made before the write.
    // One login per user: the logon reads the first row of a login.
    {"UN_USUARIO_LOGIN",
     "CREATE UNIQUE INDEX UN_USUARIO_LOGIN ON USUARIO COMPUTED BY(IIF(TRIM(USU_LOGIN)<>\"\",UPPER(TRIM("
     "USU_LOGIN)),NULL))",
     "select \"Login \"||k||\": usuários \"||cast(list(USU_ID,\", \")as varchar(2000))from(select USU_ID,"
     "IIF(TRIM(USU_LOGIN)<>\"\",UPPER(TRIM(USU_LOGIN)),NULL)as k from USUARIO)where k is not null group by k "
     "having count(*)>1 order by 1"},
    // The wrong passwords of a login on a workstation, counted in one row.
    {"UN_SENHA_ERRADA", "CREATE UNIQUE INDEX UN_SENHA_ERRADA ON SENHA_ERRADA(SER_LOGIN,SER_MAQUINA)",
     "select \"Login \"||SER_LOGIN||\" na estação \"||SER_MAQUINA||\": \"||count(*)||\" linhas\" from "
     "SENHA_ERRADA group by SER_LOGIN,SER_MAQUINA having count(*)>1 order by 1"},
    // A unit once per user.
    {"UN_USUARIO_UNIDADE", "CREATE UNIQUE INDEX UN_USUARIO_UNIDADE ON USUARIO_UNIDADE(USU_ID,UU_CNPJ)",
     "select \"Usuário \"||USU_ID||\", unidade \"||UU_CNPJ||\": registros \"||cast(list(UU_ID,\", \")as "
     "varchar(2000))from USUARIO_UNIDADE group by USU_ID,UU_CNPJ having count(*)>1 order by USU_ID,UU_CNPJ"},
    // The transport lists of the transfer notes: each name or plate once.
    {"UN_TRANSP_T_NOME", "CREATE UNIQUE INDEX UN_TRANSP_T_NOME ON VESKO_INF_TRANSP_T(NOME)",
     "select \"Transportadora \"||NOME||\": \"||count(*)||\" linhas\" from VESKO_INF_TRANSP_T where NOME is "
     "not null group by NOME having count(*)>1 order by NOME"},
    {"UN_TRANSP_MOT_NOME", "CREATE UNIQUE INDEX UN_TRANSP_MOT_NOME ON VESKO_INF_TRANSP_MOT(NOME)",
     "select \"Motorista \"||NOME||\": \"||count(*)||\" linhas\" from VESKO_INF_TRANSP_MOT where NOME is not "
     "null group by NOME having count(*)>1 order by NOME"},
    {"UN_TRANSP_VEI_PLACA", "CREATE UNIQUE INDEX UN_TRANSP_VEI_PLACA ON VESKO_INF_TRANSP_VEI(PLACA)",
     "select \"Placa \"||PLACA||\": \"||count(*)||\" linhas\" from VESKO_INF_TRANSP_VEI where PLACA is not "
     "null group by PLACA having count(*)>1 order by PLACA"},
    // The short registries' descriptions, refused as "Registro repetido." by their screen.
    {"UN_GRUPO_MATERIAL_NOME", "CREATE UNIQUE INDEX UN_GRUPO_MATERIAL_NOME ON GRUPO_MATERIAL(GMAT_NOME)",
     "select \"Grupo \"||GMAT_NOME||\": códigos \"||cast(list(GMAT_ID,\", \")as varchar(2000))from "
     "GRUPO_MATERIAL where GMAT_NOME is not null group by GMAT_NOME having count(*)>1 order by GMAT_NOME"},
    {"UN_FPTIPO_DESCRICAO", "CREATE UNIQUE INDEX UN_FPTIPO_DESCRICAO ON FPTIPO(FPT_DESCRICAO)",
     "select \"Forma de pagamento \"||FPT_DESCRICAO||\": códigos \"||cast(list(FPT_ID,\", \")as "
     "varchar(2000))from FPTIPO where FPT_DESCRICAO is not null group by FPT_DESCRICAO having count(*)>1 "
     "order by FPT_DESCRICAO"},
    {"UN_UNIDADE_M_NOME", "CREATE UNIQUE INDEX UN_UNIDADE_M_NOME ON UNIDADE_M(UN_NOME)",
     "select \"Unidade \"||UN_NOME||\": códigos \"||cast(list(trim(UN_ID),\", \")as varchar(2000))from "
     "UNIDADE_M where UN_NOME is not null group by UN_NOME having count(*)>1 order by UN_NOME"},
    {"UN_SPED_0200_SERV_DESCR", "CREATE UNIQUE INDEX UN_SPED_0200_SERV_DESCR ON SPED_0200_SERV(DESCR_ITEM)",
     "select \"Serviço \"||DESCR_ITEM||\": códigos \"||cast(list(trim(COD_ITEM),\", \")as varchar(2000))"
     "from SPED_0200_SERV where DESCR_ITEM is not null group by DESCR_ITEM having count(*)>1 order by "
     "DESCR_ITEM"},
    // A manufacturer serial once per product among the units not gone: two workstations creating it at
    // once can't both succeed. Left units may repeat it, as an older version stored a unit coming back
    // as a row of its own (the serial upkeep merges them).
    {"UN_NS_FAB_SERIE",
     "CREATE UNIQUE INDEX UN_NS_FAB_SERIE ON NS_FAB COMPUTED "
     "BY(IIF(NS_SITUACAO<>\"S\",MAT_PK||\"/\"||NS_ID,NULL))",
     "select \"Número de série de fabricante \"||k||\": registros \"||cast(list(NS_PK,\", \")as "
     "varchar(2000))"
     "from(select NS_PK,IIF(NS_SITUACAO<>\"S\",MAT_PK||\"/\"||NS_ID,NULL)as k from NS_FAB)where k is not "
     "null "
     "group by k having count(*)>1 order by 1"},
    // A component serial once in a lot's list of other serials, as its screen refuses it: two workstations
    // adding it at once can't both succeed.
    {"UN_NS_LOTE", "CREATE UNIQUE INDEX UN_NS_LOTE ON NS_LOTE COMPUTED BY(" NS_NO_LOTE ")",
     "select \"NS \"||k||\": \"||count(*)||\" linhas\" from(select " NS_NO_LOTE " as k from NS_LOTE)group by "
     "k having count(*)>1 order by 1"},
    // A label once per note item, as its writer stores it: two workstations storing it at once can't both
    // succeed. A repeat of an older database is the same label twice, and only the first row stays.
    {"UN_ITEMNS_ETIQUETA", "CREATE UNIQUE INDEX UN_ITEMNS_ETIQUETA ON ITEMNS_ETIQUETA(ITN_ID,ITE_ETIQUETA)",
     "select \"Ítem \"||ITN_ID||\", etiqueta \"||ITE_ETIQUETA||\": \"||count(*)||\" linhas\" from "
     "ITEMNS_ETIQUETA "
     "group by ITN_ID,ITE_ETIQUETA having count(*)>1 order by 1",
     "delete from ITEMNS_ETIQUETA a where exists(select 1 from ITEMNS_ETIQUETA b where b.ITN_ID=a.ITN_ID and "
     "b.ITE_ETIQUETA=a.ITE_ETIQUETA and b.ITE_ID<a.ITE_ID)"},
    // A component once per version of a product's structure.
    {"UN_ITEMPM_COMPONENTE",
     "CREATE UNIQUE INDEX UN_ITEMPM_COMPONENTE ON ITEMPM(MAT_ID_P,IPM_VERSAO,MAT_ID_C)",
     "select \"Estrutura \"||MAT_ID_P||\" versão \"||IPM_VERSAO||\": componente \"||MAT_ID_C||\" \"||"
     "count(*)||\" vezes\" from ITEMPM group by MAT_ID_P,IPM_VERSAO,MAT_ID_C having count(*)>1 order by 1"},
    // A service document's number once: the company's own by number, a contracted one by provider and
    // number.
    {"UN_SPED_A100_NUMERO",
     "CREATE UNIQUE INDEX UN_SPED_A100_NUMERO ON SPED_A100 COMPUTED BY(IIF(SPE_IND_OPER=\"1\",\"1/\"||"
     "TRIM(SPE_DOC_NUM),\"0/\"||COALESCE(SPE_COD_PART,0)||\"/\"||TRIM(SPE_DOC_NUM)))",
     "select \"Documento de serviço \"||k||\": registros \"||cast(list(SPE_ID,\", \")as varchar(2000))from("
     "select SPE_ID,IIF(SPE_IND_OPER=\"1\",\"1/\"||TRIM(SPE_DOC_NUM),\"0/\"||COALESCE(SPE_COD_PART,0)||"
     "\"/\"||TRIM(SPE_DOC_NUM))as k from SPED_A100)where k is not null group by k having count(*)>1 order "
     "by 1"},
    // A rent once per month: one row per landlord and kind (its description: building or machines) in
    // each month, as the month's run copies them; a second workstation's run at the same time is refused.
    {"UN_SPED_F100_ALUGUEL_MES",
     "CREATE UNIQUE INDEX UN_SPED_F100_ALUGUEL_MES ON SPED_F100 COMPUTED BY(" ALUGUEL_MES ")",
     "select \"Aluguel \"||k||\": registros \"||cast(list(SPE_ID,\", \")as varchar(2000))from(select "
     "SPE_ID," ALUGUEL_MES "as k from SPED_F100)where k is not null group by k having count(*)>1 order by 1"},
};
extern const std::size_t QuantidadeUnicasDefinidas = std::size(UnicasDefinidas);

// Every key cascades on update; the flags say whether it cascades on delete and whether
// the child column is made NOT NULL on every run.
extern const ChaveEstrangeira ChavesEstrangeiras[] = {
    {"APURACAO_ITEM", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                          // 1
    {"APURACAO_SPED_E111", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                     // 2
    {"APURACAO_SPED_E510", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                     // 3
    {"APURACAO_SPED_E530", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                     // 4
    {"APURACAO_SPED_1100", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                     // 5
    {"APURACAO_SPED_1500", "APU_ID", "APURACAO", "APU_ID", ApagaEmCascata, NaoNulo},                     // 6
    {"CAIXA_CON", "USU_ID", "USUARIO", "USU_ID", SemCascata, NaoNulo},                                   // 7
    {"CAIXA_CON_SALDO", "CXC_ID", "CAIXA_CON", "CXC_ID", ApagaEmCascata, NaoNulo},                       // 8
    {"CAIXA_CON_SALDO", "CX_ID", "CAIXA", "CX_ID", SemCascata, NaoNulo},                                 // 9
    {"CAIXA_HISTORICO", "CX_ID", "CAIXA", "CX_ID", SemCascata, Nulo},                                    // 10
    {"CAIXA_MOV", "CX_ID", "CAIXA", "CX_ID", SemCascata, NaoNulo},                                       // 11
    {"CAIXA_MOV", "CXC_ID", "CAIXA_CON", "CXC_ID", ApagaEmCascata, Nulo},                                // 12
    {"CAIXA_MOV", "USU_ID", "USUARIO", "USU_ID", SemCascata, NaoNulo},                                   // 13
    {"CAIXA_TRANSF", "CXM_ID_O", "CAIXA_MOV", "CXM_ID", SemCascata, NaoNulo},                            // 14
    {"CAIXA_TRANSF", "CXM_ID_D", "CAIXA_MOV", "CXM_ID", SemCascata, NaoNulo},                            // 15
    {"CONTA_FOR", "P_ID", "CLIENTE", "P_ID", SemCascata, NaoNulo},                                       // 16
    {"CONTA_PR", "USU_ID_LANC", "USUARIO", "USU_ID", SemCascata, NaoNulo},                               // 17
    {"CONTA_PR", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                           // 18
    {"CONTA_PR", "NOT_ID", "NOTAS", "NOT_ID", SemCascata, Nulo},                                         // 19
    {"CONTA_PR", "CC_ID", "CENTRO_CUSTO", "CC_ID", SemCascata, Nulo},                                    // 20
    {"CONTA_PR", "USU_ID_CANC", "USUARIO", "USU_ID", SemCascata, Nulo},                                  // 21
    {"CONTA_PR_AD", "CPR_ID", "CONTA_PR", "CPR_ID", SemCascata, NaoNulo},                                // 22
    {"CONTA_PR_AD", "USU_ID", "USUARIO", "USU_ID", SemCascata, NaoNulo},                                 // 23
    {"CONTA_PR_BAIXA", "CPR_ID", "CONTA_PR", "CPR_ID", SemCascata, NaoNulo},                             // 24
    {"CONTA_PR_BAIXA", "FPT_ID", "FPTIPO", "FPT_ID", SemCascata, Nulo},                                  // 25
    {"CONTA_PR_BAIXA", "CXM_ID", "CAIXA_MOV", "CXM_ID", SemCascata, Nulo},                               // 26
    {"CONTA_PR_BAIXA", "USU_ID", "USUARIO", "USU_ID", SemCascata, NaoNulo},                              // 27
    {"CTC", "P_ID", "CLIENTE", "P_ID", SemCascata, NaoNulo},                                             // 28
    {"DI_ADICAO", "DI_ID", "DI", "DI_ID", ApagaEmCascata, NaoNulo},                                      // 29
    {"DI_ADICAO", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                          // 30
    {"DI_ITEM", "AD_ID", "DI_ADICAO", "AD_ID", ApagaEmCascata, NaoNulo},                                 // 31
    {"DI_ITEM", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, Nulo},                                      // 32
    {"ECF", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                                // 33
    {"ECF", "NUM_EQUIP", "ECF_EQUIP", "NUM_EQUIP", SemCascata, NaoNulo},                                 // 34
    {"ECF", "P_ID_VEND", "CLIENTE", "P_ID", SemCascata, Nulo},                                           // 35
    {"ECF_REC_ISENTA", "CF_ID", "ECF", "CF_ID", ApagaEmCascata, NaoNulo},                                // 36
    {"ECF_RED_Z", "NUM_EQUIP", "ECF_EQUIP", "NUM_EQUIP", SemCascata, NaoNulo},                           // 37
    {"ECF_RED_Z_TP", "ERZ_ID", "ECF_RED_Z", "ERZ_ID", ApagaEmCascata, NaoNulo},                          // 38
    {"FLUXO_NOVO", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                                // 39
    {"FLUXO_NOVO", "EST_ID", "ESTOQUES", "EST_ID", SemCascata, NaoNulo},                                 // 40
    {"FLUXO_REMESSA", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                             // 41
    {"FMAT_FOR", "FM_ID", "FMATERIAL", "FM_ID", SemCascata, NaoNulo},                                    // 42
    {"FMAT_FOR", "P_ID", "CLIENTE", "P_ID", SemCascata, NaoNulo},                                        // 43
    {"INDUSTRIALIZACAO", "IND_PROCESSO", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, NaoNulo},   // 44
    {"INDUSTRIALIZACAO", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                          // 45
    {"INDUSTRIALIZACAO_PRO", "P_ID", "CLIENTE", "P_ID", SemCascata, NaoNulo},                            // 46
    {"SPED_A170", "SPE_ID", "SPED_A100", "SPE_ID", ApagaEmCascata, NaoNulo},                             // 47
    {"SPED_A110", "SPE_ID", "SPED_A100", "SPE_ID", ApagaEmCascata, NaoNulo},                             // 48
    {"SPED_A110", "COD_INF", "SPED_0450", "COD_INF", ApagaEmCascata, NaoNulo},                           // 49
    {"SPED_0500_CFOP", "SPE_ID", "SPED_0500", "SPE_ID", ApagaEmCascata, NaoNulo},                        // 50
    {"INDUSTRIALIZACAO_PRO", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, Nulo},                         // 51
    {"INDUSTRIALIZACAO_TRANS", "IND_ID_O", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, NaoNulo}, // 52
    {"INDUSTRIALIZACAO_TRANS", "IND_ID_D", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, NaoNulo}, // 53
    {"INDUSTRIALIZACAO_TRANS", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                    // 54
    {"INDUSTRIALIZACAO_TRANS", "USU_ID", "USUARIO", "USU_ID", SemCascata, NaoNulo},                      // 55
    {"INVENTARIO", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                                // 56
    {"INVENTARIO", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                         // 57
    {"ITEM_ECF", "CF_ID", "ECF", "CF_ID", ApagaEmCascata, NaoNulo},                                      // 58
    {"ITEM_ECF", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                                  // 59
    {"ITEMFP", "FP_ID", "FP", "FP_ID", ApagaEmCascata, NaoNulo},                                         // 60
    {"ITEMLP", "LOP_ID", "LOTEP", "LOP_ID", ApagaEmCascata, NaoNulo},                                    // 61
    {"ITEMLP", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                                    // 62
    {"ITEMNS", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                                    // 63
    {"ITEMNS", "LOP_ID", "LOTEP", "LOP_ID", SemCascata, Nulo},                                           // 64
    {"ITEMNS", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, Nulo},                                       // 65
    {"ITEMNS", "TXT_ID", "TEXTO", "TXT_ID", SemCascata, Nulo},                                           // 66
    {"ITEMNS_ETIQUETA", "ITN_ID", "ITEMNS", "ITN_ID", ApagaEmCascata, NaoNulo},                          // 67
    {"ITEMNS_SERV", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                               // 68
    {"ITEMPM", "MAT_ID_P", "MATERIAIS", "MAT_ID", ApagaEmCascata, NaoNulo},                              // 69
    {"ITEMPM", "MAT_ID_C", "MATERIAIS", "MAT_ID", ApagaEmCascata, NaoNulo},                              // 70
    {"ITEMRE", "RES_ID", "RESERVA", "RES_ID", ApagaEmCascata, NaoNulo},                                  // 71
    {"ITEMRE", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                                    // 72
    {"LMSG_NOTAS", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                                // 73
    {"LOTEP", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                                     // 74
    {"LOTEP", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                              // 75
    {"LOTEP", "USU_ID", "USUARIO", "USU_ID", SemCascata, Nulo},                                          // 76
    {"LOTEP", "IND_PROCESSO", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, Nulo},                 // 77
    {"LOTEP", "TXT_ID_ETIQ1", "TEXTO", "TXT_ID", SemCascata, Nulo},                                      // 78
    {"LOTEP", "TXT_ID_ETIQ2", "TEXTO", "TXT_ID", SemCascata, Nulo},                                      // 79
    {"LOTEP_CANCEL", "LOP_ID", "LOTEP", "LOP_ID", ApagaEmCascata, NaoNulo},                              // 80
    {"LOTEP_CANCEL", "USU_ID", "USUARIO", "USU_ID", ApagaEmCascata, NaoNulo},                            // 81
    {"LOTEP_CANCEL", "USU_ID_C", "USUARIO", "USU_ID", ApagaEmCascata, Nulo},                             // 82
    {"LOTEP_CANCEL_PERDA", "DES_ID", "LOTEP_CANCEL", "DES_ID", ApagaEmCascata, NaoNulo},                 // 83
    {"LOTEP_CANCEL_PERDA", "MAT_ID", "MATERIAIS", "MAT_ID", ApagaEmCascata, NaoNulo},                    // 84
    {"MATERIAIS", "FAB_ID", "FABRICANTE", "FAB_ID", ApagaEmCascata, Nulo},                               // 85
    {"MATERIAIS_DESCRICOES", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                      // 86
    {"MATERIAIS_SALDO", "EST_ID", "ESTOQUES", "EST_ID", SemCascata, NaoNulo},                            // 87
    {"MATERIAIS_SALDO", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                           // 88
    {"NOTAS", "USU_ID_C", "USUARIO", "USU_ID", SemCascata, Nulo},                                        // 89
    {"NOTAS", "USU_ID_A", "USUARIO", "USU_ID", SemCascata, Nulo},                                        // 90
    {"NOTAS", "USU_ID_T", "USUARIO", "USU_ID", SemCascata, Nulo},                                        // 91
    {"NOTAS", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                              // 92
    {"NOTAS", "P_ID_EST_TER", "CLIENTE", "P_ID", SemCascata, Nulo},                                      // 93
    {"NOTAS", "P_ID_VEND", "CLIENTE", "P_ID", SemCascata, Nulo},                                         // 94
    {"NOTAS", "USU_ID_X", "USUARIO", "USU_ID", SemCascata, Nulo},                                        // 95
    {"NOTAS", "IND_PROCESSO", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, Nulo},                 // 96
    {"NOTAS", "TXT_ID_OBS", "TEXTO", "TXT_ID", SemCascata, Nulo},                                        // 97
    {"NOTAS_C101", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                                // 98
    {"NOTAS_DEST", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                                // 99
    {"NOTAS_CCE", "NOT_ID", "NOTAS", "NOT_ID", SemCascata, NaoNulo},                               // 100
    {"NOTAS_REC_ISENTA", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                    // 101
    {"NOTAS_NFREF", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                         // 102
    {"NOTAS_WS_LOG", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                        // 103
    {"NOTAS_PAG", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                           // 104
    {"NOTAS_PAG", "CRE_ID", "CREDEN_CARTAO", "CRE_ID", SemCascata, Nulo},                          // 105
    {"NS_COMP", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                             // 106
    {"NS_FAB", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                              // 107
    {"NS_FAB_MOV", "NS_PK", "NS_FAB", "NS_PK", ApagaEmCascata, NaoNulo},                           // 108
    {"NS_LOTE", "LOP_ID", "LOTEP", "LOP_ID", ApagaEmCascata, NaoNulo},                             // 109
    {"NS_LOTE", "NSC_ID", "NS_COMP", "NSC_ID", SemCascata, NaoNulo},                               // 110
    {"NS_PROD", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                             // 111
    {"NSAVULSO", "P_ID", "CLIENTE", "P_ID", SemCascata, Nulo},                                     // 112
    {"ORDCOMPRA", "P_ID", "CLIENTE", "P_ID", SemCascata, NaoNulo},                                 // 113
    {"ORDCOMPRA_CP", "OC_ID", "ORDCOMPRA", "OC_ID", ApagaEmCascata, NaoNulo},                      // 114
    {"ORDCOMPRA_ITEM", "OC_ID", "ORDCOMPRA", "OC_ID", ApagaEmCascata, NaoNulo},                    // 115
    {"ORDCOMPRA_ITEM", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, Nulo},                         // 116
    {"ORDCOMPRA_REC", "OC_ID", "ORDCOMPRA", "OC_ID", ApagaEmCascata, NaoNulo},                     // 117
    {"REMESSA_SUBS", "IND_PROCESSO", "INDUSTRIALIZACAO_PRO", "IND_PROCESSO", SemCascata, NaoNulo}, // 118
    {"REMESSA_SUBS", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                        // 119
    {"REMESSA_SUBS", "EST_ID", "ESTOQUES", "EST_ID", SemCascata, Nulo},                            // 120
    {"REMESSA_SUBS", "USU_ID", "USUARIO", "USU_ID", SemCascata, Nulo},                             // 121
    {"REMESSA_SUBS_DEV", "RS_ID", "REMESSA_SUBS", "RS_ID", SemCascata, NaoNulo},                   // 122
    {"REMESSA_SUBS_DEV", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                    // 123
    {"REMESSA_SUBS_DEV", "EST_ID", "ESTOQUES", "EST_ID", SemCascata, Nulo},                        // 124
    {"REMESSA_SUBS_DEV", "USU_ID", "USUARIO", "USU_ID", SemCascata, Nulo},                         // 125
    {"REQUISICAO", "MAT_PK", "MATERIAIS", "MAT_PK", SemCascata, NaoNulo},                          // 126
    {"REQUISICAO", "EST_ID", "ESTOQUES", "EST_ID", SemCascata, NaoNulo},                           // 127
    {"TI_LOTE", "USU_ID_O", "USUARIO", "USU_ID", SemCascata, Nulo},                                // 128
    {"TI_LOTE", "USU_ID_D", "USUARIO", "USU_ID", SemCascata, Nulo},                                // 129
    {"TI_LOTE_ITEM", "TI_ID", "TI_LOTE", "TI_ID", ApagaEmCascata, NaoNulo},                        // 130
    {"TI_LOTE_ITEM", "MAT_ID", "MATERIAIS", "MAT_ID", SemCascata, NaoNulo},                        // 131
    {"NOTAS_EXPORTACAO", "NOT_ID", "NOTAS", "NOT_ID", ApagaEmCascata, NaoNulo},                    // 132
};
extern const std::size_t QuantidadeChavesEstrangeiras = std::size(ChavesEstrangeiras);
