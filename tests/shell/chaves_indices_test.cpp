// Sequences, indexes, foreign keys and the committed-quantity procedure on the real schema.
#include "core/bdfb.h"
#include "core/textosql.h"
#include "shell/chaves_indices.h"
#include "shell/estrutura_bd.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QSqlError>
#include <QSqlQuery>

#include <vector>

#include <gtest/gtest.h>

namespace {

TBdfb& BancoComEstrutura() {
    static const bool feito = [] {
        BancoTeste();
        EstruturaBD();
        return true;
    }();
    (void)feito;
    return BancoTeste();
}

void Executa(std::initializer_list<const char*> comandos) {
    for (const char* comando : comandos)
        ExecutaTeste(QString::fromUtf8(comando));
}

double Saldo(const char* material) {
    return ValorTeste(QStringLiteral("select RESULTADO from SALDO_LINHA_MONTAGEM_10('") + material + "')")
        .toDouble();
}

// The upkeep brings every key's sequence up to its table's rows: put back on the way out, as the binary's
// later tests expect the next key after their own rows (the first of an empty APURACAO is 1).
class SequenciasGuardadas {
public:
    explicit SequenciasGuardadas(TBdfb& bd) : bd_(bd) {
        QSqlQuery g(bd.FDCon);
        EXPECT_TRUE(g.exec("select trim(rdb$generator_name) from rdb$generators where rdb$system_flag=0"));
        while (g.next())
            valores_.emplace_back(g.value(0).toString(), 0);
        for (auto& [nome, valor] : valores_)
            valor = bd.GetGenerator(nome, false);
    }
    ~SequenciasGuardadas() {
        for (const auto& [nome, valor] : valores_)
            bd_.SetGenerator(nome, valor);
    }
    SequenciasGuardadas(const SequenciasGuardadas&) = delete;
    SequenciasGuardadas& operator=(const SequenciasGuardadas&) = delete;

private:
    TBdfb& bd_;
    std::vector<std::pair<QString, int>> valores_;
};

int Conta(const QString& consulta) {
    return ValorTeste(consulta).toInt();
}

} // namespace

TEST(ProcedimentoSaldo, SomaReservasLotesNotasETransferenciasDoProduto) {
    BancoComEstrutura();
    Executa({
        "delete from TI_LOTE_ITEM where ITI_ID between 9001 and 9099",
        "delete from TI_LOTE where TI_ID between 9001 and 9099",
        "delete from ITEMNS where ITN_ID between 9001 and 9099",
        "delete from NOTAS where NOT_ID between 9001 and 9099",
        "delete from ITEMLP where ILP_ID between 9001 and 9099",
        "delete from LOTEP where LOP_ID between 9001 and 9099",
        "delete from ITEMRE where IRE_ID between 9001 and 9099",
        "delete from RESERVA where RES_ID between 9001 and 9099",
        "delete from MATERIAIS where MAT_PK between 9001 and 9099",
    });
    for (const char* material : {"9001, 'SALDO-A'", "9002, 'SALDO-B'", "9003, 'SALDO-C'", "9004, 'SALDO-D'"})
        ExecutaTeste(
            QStringLiteral("insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ORIGEM,MAT_CST_INT,"
                           "MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,"
                           "MAT_MVA_FORA)values(") +
            material + QStringLiteral(",'PRODUTO','0','00','00','00',1,1,1,0,0)"));
    Executa({
        // Reservations: 3 + 4 of A.
        "insert into RESERVA(RES_ID) values(9001)",
        "insert into ITEMRE(IRE_ID,RES_ID,MAT_PK,IRE_QUANT) values(9001,9001,9001,3)",
        "insert into ITEMRE(IRE_ID,RES_ID,MAT_PK,IRE_QUANT) values(9002,9001,9001,4)",
        "insert into ITEMRE(IRE_ID,RES_ID,MAT_PK,IRE_QUANT) values(9003,9001,9002,100)",
        // Dismantling batches of A, open or started: 4 + 7; a finished one doesn't count.
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9001,'SALDO-A',-4,'A')",
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9002,'SALDO-A',-7,'E')",
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9003,'SALDO-A',-50,'F')",
        // Assembly batches of B using A: separated + reserved of the open ones, 1.5 + 2.5 and 0 + 9.
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9004,'SALDO-B',10,'A')",
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9005,'SALDO-B',10,'F')",
        "insert into LOTEP(LOP_ID,MAT_ID,LOP_QUANT,LOP_SITUACAO) values(9006,'SALDO-B',10,'E')",
        "insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT_S,ILP_QUANT_R) "
        "values(9001,9004,'SALDO-A',1.5,2.5)",
        "insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT_S,ILP_QUANT_R) values(9002,9006,'SALDO-A',0,9)",
        "insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT_S,ILP_QUANT_R) "
        "values(9003,9005,'SALDO-A',100,100)",
        "insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT_S,ILP_QUANT_R) values(9004,9001,'SALDO-A',30,30)",
        "insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT_S,ILP_QUANT_R) values(9005,9004,'SALDO-B',50,50)",
        // Reserved items of open sale notes out of stock 1: 10 + 7; every other note or item doesn't count.
        "insert into NOTAS(NOT_ID,NOT_UF,NOT_SITUACAO,NOT_DH_C,NOT_ES,EST_ID) "
        "values(9001,'SP','O',null,'S',1)",
        "insert into NOTAS(NOT_ID,NOT_UF,NOT_SITUACAO,NOT_DH_C,NOT_ES,EST_ID) "
        "values(9002,'SP','O',null,'E',1)",
        "insert into NOTAS(NOT_ID,NOT_UF,NOT_SITUACAO,NOT_DH_C,NOT_ES,EST_ID) "
        "values(9003,'SP','O','2024-01-01','S',1)",
        "insert into NOTAS(NOT_ID,NOT_UF,NOT_SITUACAO,NOT_DH_C,NOT_ES,EST_ID) "
        "values(9004,'SP','O',null,'S',2)",
        "insert into NOTAS(NOT_ID,NOT_UF,NOT_SITUACAO,NOT_DH_C,NOT_ES,EST_ID) "
        "values(9005,'SP','F',null,'S',1)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9001,9001,'SALDO-A',10,'S','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9002,9001,'SALDO-A',7,'S','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9003,9001,'SALDO-A',100,'N','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9004,9002,'SALDO-A',100,'S','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9005,9003,'SALDO-A',100,'S','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9006,9004,'SALDO-A',100,'S','M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9007,9005,'SALDO-A',100,'S','M',5102,0,0)",
        // Open transfers out of the main stock: 9 + 10.
        "insert into TI_LOTE(TI_ID,TI_SITUACAO,TI_ORIGEM) values(9001,'0',0)",
        "insert into TI_LOTE(TI_ID,TI_SITUACAO,TI_ORIGEM) values(9002,'A',0)",
        "insert into TI_LOTE(TI_ID,TI_SITUACAO,TI_ORIGEM) values(9003,'F',0)",
        "insert into TI_LOTE(TI_ID,TI_SITUACAO,TI_ORIGEM) values(9004,'A',1)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9001,9001,'SALDO-A',9)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9002,9002,'SALDO-A',10)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9003,9003,'SALDO-A',100)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9004,9004,'SALDO-A',100)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9005,9001,'SALDO-B',100)",
        // Fractions of D: 2.5 sold and reserved, 1 on a reservation (whole units), 0.125 on a transfer.
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_RESERVADO,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST) "
        "values(9008,9001,'SALDO-D',2.5,'S','M',5102,0,0)",
        "insert into ITEMRE(IRE_ID,RES_ID,MAT_PK,IRE_QUANT) values(9004,9001,9004,1)",
        "insert into TI_LOTE_ITEM(ITI_ID,TI_ID,MAT_ID,ITI_QUANT) values(9006,9001,'SALDO-D',0.125)",
    });

    struct Caso {
        const char* material;
        double saldo;
    };
    const Caso casos[] = {
        {"SALDO-A", 7 + 11 + 13 + 17 + 19},
        {"SALDO-B", 100 + 100 + 100}, // its reservation, its items in batch 9004, its transfer
        {"SALDO-C", 0},               // nothing anywhere: every sum is null
        {"SALDO-D", 3.625},           // exact, neither rounded nor cut
        {"NAO-EXISTE", 0},
    };
    for (const Caso& caso : casos)
        EXPECT_DOUBLE_EQ(Saldo(caso.material), caso.saldo) << caso.material;
    EXPECT_EQ(Conta("select count(*) from SALDO_LINHA_MONTAGEM_10('SALDO-A')"), 1);
}

TEST(CriaChavesIndices, RecriaSoOQueFaltaEAcertaAsColunasDasChaves) {
    TBdfb& bd = BancoComEstrutura();
    ExecutaTeste("delete from MATERIAIS where MAT_PK=9101");
    ExecutaTeste(
        "insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ORIGEM,MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,"
        "MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA)"
        "values(9101,'CHAVES-9101','PRODUTO','0','00','00','00',1,1,1,0,0)");
    bd.SetGenerator("NOT_NUM", 42);
    Executa({
        "drop index NOTAS_CT",
        "alter table ITEMRE drop constraint FK_ITEMRE_MAT_PK",
        "alter table NOTAS_DEST drop constraint UN_NOTAS_DEST",
        "drop sequence GEN_MATERIAIS_MAT_PK",
        "alter table ITEMRE alter RES_ID drop not null",
        "alter table CONTA_PR alter CC_ID set not null",
    });

    CriaChavesIndices();

    EXPECT_EQ(Conta("select count(*) from rdb$indices where rdb$index_name in('NOTAS_CT','UN_NOTAS_DEST')"),
              2);
    EXPECT_EQ(
        Conta("select count(*) from rdb$relation_constraints where rdb$constraint_name='FK_ITEMRE_MAT_PK'"),
        1);
    EXPECT_EQ(bd.GetGenerator("GEN_MATERIAIS_MAT_PK", false), Conta("select max(MAT_PK) from MATERIAIS"));
    EXPECT_EQ(bd.GetGenerator("NOT_NUM", false), 42);
    EXPECT_TRUE(bd.Checa_Not_Null("ITEMRE", "RES_ID"));
    EXPECT_FALSE(bd.Checa_Not_Null("CONTA_PR", "CC_ID"));
}

TEST(CriaChavesIndices, ApagaAColunaEOProcedimentoObsoletos) {
    BancoComEstrutura();
    ExecutaTeste("alter table NOTAS_CCE add CCE_DH timestamp");
    ExecutaTeste("create procedure SALDO_LINHA_MONTAGEM9(MAT varchar(20)) returns(RESULTADO integer) as "
                 "begin RESULTADO = 0; suspend; end");
    // An older database's procedure in whole units is replaced by the exact one.
    ExecutaTeste("create or alter procedure SALDO_LINHA_MONTAGEM_10(MAT varchar(20)) returns(RESULTADO "
                 "integer) as begin RESULTADO = 2.5; suspend; end");

    CriaChavesIndices();

    EXPECT_EQ(Conta("select count(*) from rdb$relation_fields where rdb$relation_name='NOTAS_CCE' and "
                    "rdb$field_name='CCE_DH'"),
              0);
    EXPECT_EQ(Conta("select count(*) from rdb$procedures where rdb$procedure_name='SALDO_LINHA_MONTAGEM9'"),
              0);
    EXPECT_EQ(Conta("select count(*) from rdb$procedures where rdb$procedure_name='SALDO_LINHA_MONTAGEM_10'"),
              1);
    EXPECT_EQ(
        Conta("select f.rdb$field_scale from rdb$procedure_parameters p join rdb$fields f on "
              "f.rdb$field_name=p.rdb$field_source where p.rdb$procedure_name='SALDO_LINHA_MONTAGEM_10' "
              "and p.rdb$parameter_name='RESULTADO'"),
        -4);
}

namespace {

bool IndiceExiste(const char* nome) {
    return Conta(QStringLiteral("select count(*) from rdb$indices where rdb$index_name='") + nome + "'") == 1;
}

bool Aceita(const QString& comando) {
    QSqlQuery q(BancoTeste().FDCon);
    return q.exec(comando);
}

} // namespace

// An older database already holding what the unique keys forbid still goes through the whole upkeep: each
// key left out is named with the rows that repeat it, and a later run creates it once they are gone.
TEST(ChavesUnicas, BancoComRepetidosAbreDizQuaisECriaDepois) {
    TBdfb& bd = BancoComEstrutura();
    // The upkeep raises the key generators to the rows written here: back where they were at the end.
    const char* const geradores[] = {"GEN_INVENTARIO_INV_ID", "GEN_APURACAO_APU_ID", "GEN_CLIENTE_P_ID",
                                     "GEN_MATERIAIS_MAT_PK"};
    std::vector<int> antes;
    for (const char* g : geradores)
        antes.push_back(bd.GetGenerator(g, false));
    Executa({
        "delete from inventario where mat_id='CHAVES-A'",
        "delete from apuracao where apu_ano=2024 and apu_mes=5",
        "delete from cliente where p_id between 9201 and 9209",
        "delete from MATERIAIS where MAT_PK=9201",
        "insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ORIGEM,MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,"
        "MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA)"
        "values(9201,'CHAVES-A','PRODUTO','0','00','00','00',1,1,1,0,0)",
        "insert into cliente(p_id,p_nome) values(9201,'UM')",
        "insert into cliente(p_id,p_nome) values(9202,'DOIS')",
        "drop index UN_INVENTARIO_ITEM",
        "drop index UN_APURACAO_MES",
        "insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade) "
        "values(9201,2024,3,'CHAVES-A',1,'0')",
        "insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade,p_id) "
        "values(9202,2024,3,'CHAVES-A',2,'0',9201)",
        "insert into apuracao(apu_id,apu_mes,apu_ano) values(9201,5,2024)",
        "insert into apuracao(apu_id,apu_mes,apu_ano) values(9202,5,2024)",
    });
    const char* const chaves[] = {"UN_INVENTARIO_ITEM", "UN_APURACAO_MES"};
    Roteiro().Limpa();
    for (const char* chave : chaves)
        Roteiro().EsperaMensagem(QStringLiteral("A chave única ") + chave);
    EstruturaBD();
    EXPECT_FALSE(Roteiro().Pendentes());
    const QStringList mensagens = Roteiro().Mensagens();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].contains("Inventário 3/2024, produto CHAVES-A, propriedade 0: linhas "))
        << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[1].contains("Apuração 5/2024: registros ")) << mensagens[1].toStdString();
    for (const QString& mensagem : mensagens)
        for (const char* linha : {"9201", "9202"})
            EXPECT_TRUE(mensagem.contains(linha)) << mensagem.toStdString();
    for (const char* chave : chaves)
        EXPECT_FALSE(IndiceExiste(chave)) << chave;

    Executa({"delete from inventario where inv_id=9202", "delete from apuracao where apu_id=9202"});
    Roteiro().Limpa();
    CriaChavesIndices();
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
    for (const char* chave : chaves)
        EXPECT_TRUE(IndiceExiste(chave)) << chave;

    // What the screens refuse as a repeat the keys refuse; what they allow goes in.
    struct Caso {
        const char* comando;
        bool aceito;
    };
    const Caso casos[] = {
        // The own stock is one line whoever holds it.
        {"insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade,p_id) "
         "values(9203,2024,3,'CHAVES-A',1,'0',9202)",
         false},
        {"insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade,p_id) "
         "values(9204,2024,3,'CHAVES-A',1,'2',9201)",
         true},
        {"insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade,p_id) "
         "values(9205,2024,3,'CHAVES-A',1,'2',9202)",
         true},
        {"insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade,p_id) "
         "values(9206,2024,3,'CHAVES-A',1,'2',9202)",
         false},
        {"insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_propriedade) "
         "values(9207,2024,4,'CHAVES-A',1,'0')",
         true},
        {"insert into apuracao(apu_id,apu_mes,apu_ano) values(9203,5,2024)", false},
        {"insert into apuracao(apu_id,apu_mes,apu_ano) values(9204,6,2024)", true},
    };
    // The inventory of March and April is laid out as the fixture needs it, May being closed: only the
    // keys are tried here. The context is set as the engine reads the row.
    const auto manutencao = [](const char* valor) {
        QSqlQuery q(BancoTeste().FDCon);
        ASSERT_TRUE(
            q.exec(QStringLiteral("select rdb$set_context('USER_SESSION','PERIODO_FISCAL_MANUTENCAO',") +
                   QLatin1String(valor) + QStringLiteral(") from rdb$database")));
        ASSERT_TRUE(q.next());
    };
    manutencao("'TODOS'");
    for (const Caso& c : casos)
        EXPECT_EQ(Aceita(QString::fromLatin1(c.comando)), c.aceito) << c.comando;
    manutencao("null");
    Executa({"delete from inventario where inv_id between 9201 and 9209",
             "delete from apuracao where apu_id between 9201 and 9209",
             "delete from cliente where p_id between 9201 and 9209",
             "delete from MATERIAIS where MAT_PK=9201"});
    for (std::size_t i = 0; i < std::size(geradores); ++i)
        bd.SetGenerator(geradores[i], antes[i]);
}

// An existing database without the guard of closed months, or with an outdated one, gets it from the
// upkeep like every other object: afterwards plain SQL into a closed month is refused.
TEST(GatilhosFiscais, ManutencaoCriaEAtualizaNoBancoExistente) {
    TBdfb& bd = BancoComEstrutura();
    const SequenciasGuardadas sequencias(bd);
    Executa({"delete from ctc where ctc_id=9301", "delete from apuracao where apu_id=9301",
             "delete from cliente where p_id=9301", "insert into cliente(p_id,p_nome) values(9301,'UM')",
             "insert into ctc(ctc_id,p_id,ctc_data,ctc_vt) values(9301,9301,'2011-03-10',1)",
             "insert into apuracao(apu_id,apu_mes,apu_ano) values(9301,3,2011)", "drop trigger PF_CTC",
             // an older guard of the notes that kept nothing
             "create or alter trigger PF_NOTAS for NOTAS active before update position 32000 as begin end"});
    EXPECT_TRUE(Aceita("update ctc set ctc_vt=2 where ctc_id=9301"));
    EstruturaBD();
    EXPECT_EQ(Conta("select count(*) from rdb$triggers where rdb$trigger_name starting with 'PF_'"),
              int(QuantidadeGatilhosFiscais));
    EXPECT_EQ(Conta("select rdb$trigger_type from rdb$triggers where rdb$trigger_name='PF_NOTAS'"),
              Conta("select rdb$trigger_type from rdb$triggers where rdb$trigger_name='PF_CTC'"));
    QSqlQuery q(BancoTeste().FDCon);
    EXPECT_FALSE(q.exec("update ctc set ctc_vt=3 where ctc_id=9301"));
    EXPECT_TRUE(q.lastError().text().contains("PERIODO_FISCAL_FECHADO 03/2011"))
        << q.lastError().text().toStdString();
    Executa({"delete from ctc where ctc_id=9301", "delete from apuracao where apu_id=9301",
             "delete from cliente where p_id=9301"});
}

// A database whose record of reopened months predates the authorization's key gets the column, its
// generator, its unique key and the guard that fills it from the upkeep; the records it had stay, without
// a key, and a second record of one authorization is refused.
TEST(GatilhosFiscais, ChaveDaAutorizacaoChegaAoBancoExistente) {
    TBdfb& bd = BancoComEstrutura();
    const SequenciasGuardadas sequencias(bd);
    const QString gerador = NomeGeradorChave("PERIODO_FISCAL_REABERTURA", "PFR_AUTORIZACAO");
    ExecutaTeste("delete from periodo_fiscal_reabertura where pfr_id between 9401 and 9409");
    // The older guard named no authorization; the column goes only once nothing reads it.
    ExecutaTeste("create or alter procedure PERIODO_FISCAL_CONFERE(DATA TIMESTAMP, ULTIMO_LIVRE SMALLINT) "
                 "as begin end");
    Executa({"drop index UN_PERIODO_FISCAL_AUTORIZACAO",
             "alter table PERIODO_FISCAL_REABERTURA drop PFR_AUTORIZACAO"});
    ExecutaTeste("drop sequence " + gerador);
    Executa({"insert into periodo_fiscal_reabertura(pfr_id,pfr_ano,pfr_mes,pfr_dh,pfr_motivo)"
             "values(9401,2011,3,'2011-05-02 10:00:00','ANTIGA')"});
    EstruturaBD();
    EXPECT_EQ(Conta("select count(*) from rdb$relation_fields where rdb$relation_name="
                    "'PERIODO_FISCAL_REABERTURA' and rdb$field_name='PFR_AUTORIZACAO'"),
              1);
    EXPECT_TRUE(IndiceExiste("UN_PERIODO_FISCAL_AUTORIZACAO"));
    EXPECT_EQ(Conta("select count(*) from rdb$generators where rdb$generator_name='" + gerador + "'"), 1);
    EXPECT_EQ(Conta("select count(*) from rdb$procedures where rdb$procedure_name='PERIODO_FISCAL_CONFERE' "
                    "and rdb$procedure_source containing 'PFR_AUTORIZACAO'"),
              1);
    EXPECT_EQ(Conta("select count(*) from periodo_fiscal_reabertura where pfr_id=9401 and "
                    "pfr_autorizacao is null"),
              1);
    const QString registro = QStringLiteral(
        "insert into periodo_fiscal_reabertura(pfr_id,pfr_ano,pfr_mes,pfr_dh,pfr_motivo,pfr_autorizacao)"
        "values(%1,2011,3,'2011-05-02 10:00:00','ANTIGA',9401)");
    EXPECT_TRUE(Aceita(registro.arg(9402)));
    EXPECT_FALSE(Aceita(registro.arg(9403)));
    ExecutaTeste("delete from periodo_fiscal_reabertura where pfr_id between 9401 and 9409");
}
