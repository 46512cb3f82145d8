// The repeats a screen refuses ("já existe", "já pertence") are refused by the database too, so that two
// workstations saving at the same moment can't both be told saved. On an older database that already holds
// repeats, the structure upkeep leaves the key out, names the rows, and creates it once they are gone.
#include "core/bdfb.h"
#include "core/resposta_motor.h"
#include "shell/chaves_indices.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

struct CasoChave {
    const char* chave;
    const char* limpa;                                // the test's rows out
    std::vector<const char*> repetidas;               // two rows the key forbids
    const char* nomeadas;                             // what the upkeep's message names
    const char* mensagem;                             // the engine's refusal in words
    std::vector<std::pair<const char*, bool>> depois; // inserts once the key exists, and whether taken
};

const CasoChave Casos[] = {
    {"UN_USUARIO_LOGIN",
     "delete from USUARIO where USU_ID between 9301 and 9309",
     {"insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
      "values(9301,'UM',0,'1/1/2024','CHAVELOG')",
      "insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
      "values(9302,'DOIS',0,'1/1/2024','chavelog')"},
     "Login CHAVELOG: usuários ",
     "Esse Login já pertence a outro usuário.",
     {{"insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
       "values(9303,'TRES',0,'1/1/2024','ChaveLog')",
       false},
      {"insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
       "values(9304,'QUATRO',0,'1/1/2024','CHAVELO2')",
       true},
      // Users without a login (rows older than the column) don't repeat one another.
      {"insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
       "values(9305,'CINCO',0,'1/1/2024','')",
       true},
      {"insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN) "
       "values(9306,'SEIS',0,'1/1/2024','')",
       true}}},
    {"UN_USUARIO_UNIDADE",
     "delete from USUARIO_UNIDADE where UU_ID between 9301 and 9309",
     {"insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(9301,1,'12345678000195')",
      "insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(9302,1,'12345678000195')"},
     "Usuário 1, unidade 12345678000195: registros ",
     "Essa unidade já pertence ao usuário.",
     {{"insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(9303,1,'12345678000195')", false},
      {"insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(9304,2,'12345678000195')", true}}},
    {"UN_TRANSP_T_NOME",
     "delete from VESKO_INF_TRANSP_T where NOME starting with 'CHAVE '",
     {"insert into VESKO_INF_TRANSP_T(NOME) values('CHAVE TRANSPORTES')",
      "insert into VESKO_INF_TRANSP_T(NOME) values('CHAVE TRANSPORTES')"},
     "Transportadora CHAVE TRANSPORTES: 2 linhas",
     "Essa transportadora já existe na lista.",
     {{"insert into VESKO_INF_TRANSP_T(NOME) values('CHAVE TRANSPORTES')", false},
      {"insert into VESKO_INF_TRANSP_T(NOME) values('CHAVE CARGAS')", true}}},
    {"UN_TRANSP_MOT_NOME",
     "delete from VESKO_INF_TRANSP_MOT where NOME starting with 'CHAVE '",
     {"insert into VESKO_INF_TRANSP_MOT(NOME,CPF) values('CHAVE JOSE','11144477735')",
      "insert into VESKO_INF_TRANSP_MOT(NOME,CPF) values('CHAVE JOSE','52998224725')"},
     "Motorista CHAVE JOSE: 2 linhas",
     "Esse motorista já existe na lista.",
     {{"insert into VESKO_INF_TRANSP_MOT(NOME,CPF) values('CHAVE JOSE','11144477735')", false},
      {"insert into VESKO_INF_TRANSP_MOT(NOME,CPF) values('CHAVE MARIA','11144477735')", true}}},
    {"UN_TRANSP_VEI_PLACA",
     "delete from VESKO_INF_TRANSP_VEI where PLACA starting with 'CHV'",
     {"insert into VESKO_INF_TRANSP_VEI(PLACA) values('CHV1A23')",
      "insert into VESKO_INF_TRANSP_VEI(PLACA) values('CHV1A23')"},
     "Placa CHV1A23: 2 linhas",
     "Essa placa já existe na lista.",
     {{"insert into VESKO_INF_TRANSP_VEI(PLACA) values('CHV1A23')", false},
      {"insert into VESKO_INF_TRANSP_VEI(PLACA) values('CHV9Z99')", true}}},
    // A component serial once in a lot's list of other serials; with another lot it is listed again. (Its
    // product is 9351: the manufacturer serials' test takes 9301.)
    {"UN_NS_LOTE",
     "execute block as begin delete from NS_LOTE where LOP_ID in(9301,9302); "
     "update or insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ORIGEM,MAT_CST_INT,MAT_CST_FORA,"
     "MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA) values(9351,'CHAVE NS','PLACA',"
     "'0','00','00','00',1,1,1,0,0) matching(MAT_PK); "
     "update or insert into LOTEP(LOP_ID,MAT_ID) values(9301,'CHAVE NS') matching(LOP_ID); "
     "update or insert into LOTEP(LOP_ID,MAT_ID) values(9302,'CHAVE NS') matching(LOP_ID); "
     "update or insert into NS_COMP(NSC_ID,MAT_PK) values(9301,9351) matching(NSC_ID); "
     "update or insert into NS_COMP(NSC_ID,MAT_PK) values(9302,9351) matching(NSC_ID); end",
     {"insert into NS_LOTE(NSC_ID,LOP_ID) values(9301,9301)",
      "insert into NS_LOTE(NSC_ID,LOP_ID) values(9301,9301)"},
     "NS 9301 no lote 9301: 2 linhas",
     "O NS 9301 no lote 9301 já foi definido.",
     {{"insert into NS_LOTE(NSC_ID,LOP_ID) values(9301,9301)", false},
      {"insert into NS_LOTE(NSC_ID,LOP_ID) values(9302,9301)", true},
      {"insert into NS_LOTE(NSC_ID,LOP_ID) values(9301,9302)", true}}},
    // A rent once per month, landlord and kind, whatever day it was typed on; the other credits of the
    // register repeat freely.
    {"UN_SPED_F100_ALUGUEL_MES",
     "delete from SPED_F100 where SPE_ID between 9301 and 9309",
     {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
      "values(9301,1,'ALUGUEL','2030-01-31',1000,'ALUGUEL DE PRÉDIO')",
      "insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
      "values(9302,1,'ALUGUEL','2030-01-15',1200,'ALUGUEL DE PRÉDIO')"},
     "Aluguel 01/2030, locador 1, ALUGUEL DE PRÉDIO: registros ",
     "Esse aluguel já está lançado nesse mês (01/2030, locador 1, ALUGUEL DE PRÉDIO).",
     {{"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9303,1,'ALUGUEL','2030-01-02',900,'ALUGUEL DE PRÉDIO')",
       false},
      {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9304,1,'ALUGUEL','2030-01-31',300,'ALUGUEL DE MÁQUINAS')",
       true},
      {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9305,1,'ALUGUEL','2030-02-28',1000,'ALUGUEL DE PRÉDIO')",
       true},
      {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9306,2,'ALUGUEL','2030-01-31',1000,'ALUGUEL DE PRÉDIO')",
       true},
      {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9307,1,'OUTROS','2030-01-31',50,'ALUGUEL DE PRÉDIO')",
       true},
      {"insert into SPED_F100(SPE_ID,SPE_COD_PART,SPE_COD_ITEM,SPE_DT_OPER,SPE_VL_OPER,SPE_DESC_DOC_OPER) "
       "values(9308,1,'OUTROS','2030-01-31',50,'ALUGUEL DE PRÉDIO')",
       true}}},
};

bool IndiceExiste(const char* nome) {
    return ValorTeste(QStringLiteral("select count(*) from rdb$indices where rdb$index_name='") + nome + "'")
               .toInt() == 1;
}

} // namespace

TEST(ChavesUnicasDasTelas, RepetidasNomeadasCriadasDepoisERecusadasPeloBanco) {
    BancoTeste();
    EstruturaBD();
    for (const CasoChave& c : Casos) {
        SCOPED_TRACE(c.chave);
        ExecutaTeste(QString::fromUtf8(c.limpa));
        ASSERT_TRUE(IndiceExiste(c.chave));
        // An older database: the key missing and its rows already repeated.
        ExecutaTeste(QStringLiteral("drop index ") + c.chave);
        for (const char* comando : c.repetidas)
            ExecutaTeste(QString::fromUtf8(comando));
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("A chave única ") + c.chave +
                                 QStringLiteral(" não foi criada porque há registros repetidos"));
        CriaChavesIndices();
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_FALSE(Roteiro().Mensagens().isEmpty());
        EXPECT_TRUE(Roteiro().Mensagens().constLast().contains(QString::fromUtf8(c.nomeadas)))
            << Roteiro().Mensagens().constLast().toStdString();
        EXPECT_FALSE(IndiceExiste(c.chave));

        // The repeats gone, the next upkeep creates it without a word.
        ExecutaTeste(QString::fromUtf8(c.limpa));
        Roteiro().Limpa();
        CriaChavesIndices();
        EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
        EXPECT_TRUE(IndiceExiste(c.chave));

        ExecutaTeste(QString::fromUtf8(c.repetidas.front()));
        for (const auto& [comando, aceito] : c.depois) {
            QSqlQuery q(BancoTeste().FDCon);
            EXPECT_EQ(q.exec(QString::fromUtf8(comando)), aceito) << comando;
            // The screens' words for the refusal, not the engine's.
            if (!aceito) {
                EXPECT_EQ(MensagemChaveRepetida(q.lastError()),
                          QString::fromUtf8(c.mensagem) + QStringLiteral(" Nada foi gravado."));
            }
        }
        ExecutaTeste(QString::fromUtf8(c.limpa));
        Roteiro().Limpa();
    }
}
