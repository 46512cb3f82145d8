// Sequences and foreign keys of the gateway, on tables of the tests' own.
#include "core/bdfb.h"
#include "core/errobanco.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

// How the catalogue holds the foreign key of a column: name and update and delete rules, trimmed.
struct ChaveNoCatalogo {
    QString nome, aoAlterar, aoApagar;
    int quantas = 0;
};

ChaveNoCatalogo LeChave(const QString& tabela, const QString& coluna) {
    const QString onde =
        QStringLiteral(" from rdb$relation_constraints c join rdb$ref_constraints f on "
                       "f.rdb$constraint_name=c.rdb$constraint_name join rdb$index_segments s "
                       "on s.rdb$index_name=c.rdb$index_name where c.rdb$relation_name='") +
        tabela + QStringLiteral("' and s.rdb$field_name='") + coluna + '\'';
    ChaveNoCatalogo chave;
    chave.quantas = ValorTeste("select count(*)" + onde).toInt();
    chave.nome = ValorTeste("select c.rdb$constraint_name" + onde).toString().trimmed();
    chave.aoAlterar = ValorTeste("select f.rdb$update_rule" + onde).toString().trimmed();
    chave.aoApagar = ValorTeste("select f.rdb$delete_rule" + onde).toString().trimmed();
    return chave;
}

bool ColunaNaoNula(const QString& tabela, const QString& coluna) {
    return ValorTeste("select rdb$null_flag from rdb$relation_fields where rdb$relation_name='" + tabela +
                      "' and rdb$field_name='" + coluna + '\'')
               .toInt() == 1;
}

// A parent with a key and a plain column, and a child pointing at it.
void RecriaPaiFilho(const QString& colunaFilho) {
    RecriaTabelaTeste("TESTE_FILHO", "FIL_ID integer not null primary key, PAI_ID integer" + colunaFilho);
    RecriaTabelaTeste("TESTE_PAI", "PAI_ID integer not null primary key, COD integer");
    ExecutaTeste("insert into TESTE_PAI values(1, 10)");
    ExecutaTeste("insert into TESTE_PAI values(2, 20)");
}

bool ExecutouComando(const QStringList& log) {
    return log.contains(QStringLiteral("ExecSQL"));
}

} // namespace

TEST(Sequencia, CriadaNoValorDadoLidaComOuSemIncrementoENuncaReiniciada) {
    TBdfb& bd = BancoTeste();
    bd.CriaGenerator(" teste_seq_valor ", 7);
    EXPECT_EQ(
        ValorTeste("select count(*) from rdb$generators where rdb$generator_name='TESTE_SEQ_VALOR'").toInt(),
        1);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", false), 7);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", false), 7);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", true), 8);

    bd.CriaGenerator("TESTE_SEQ_VALOR", 100);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", false), 8);

    bd.SetGenerator("TESTE_SEQ_VALOR", 41);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", false), 41);
    EXPECT_EQ(bd.GetGenerator("TESTE_SEQ_VALOR", true), 42);
}

TEST(Sequencia, DeTabelaComecaNoMaiorValorDaColuna) {
    TBdfb& bd = BancoTeste();
    struct Caso {
        const char* tabela;
        std::vector<qint64> ids;
        int inicio;
    };
    const Caso casos[] = {
        {"TESTE_SEQ_VAZIA", {}, 0},
        {"TESTE_SEQ_NOTAS", {3, 500, 17}, 500},
        // Past the 32-bit limit the next key would wrap: the sequence starts over.
        {"TESTE_SEQ_LIMITE", {2147483647}, 0},
    };
    for (const Caso& caso : casos) {
        RecriaTabelaTeste(caso.tabela, "ID integer");
        for (qint64 id : caso.ids)
            ExecutaTeste(QStringLiteral("insert into %1 values(%2)").arg(caso.tabela).arg(id));
        bd.CriaGenerator(Q(caso.tabela), "ID");
        const QString nome = QStringLiteral("GEN_") + caso.tabela + QStringLiteral("_ID");
        EXPECT_EQ(bd.GetGenerator(nome, false), caso.inicio) << caso.tabela;
        EXPECT_EQ(bd.GetGenerator(nome, true), caso.inicio + 1) << caso.tabela;
    }
}

TEST(Sequencia, DeVariasTabelasLidasJuntasSobemAoMaiorValorDeCada) {
    TBdfb& bd = BancoTeste();
    struct Caso {
        const char* tabela;
        std::vector<qint64> ids;
        int antes; // the sequence before, -1 when it doesn't exist
        int depois;
    };
    const Caso casos[] = {
        {"TESTE_GER_BAIXA", {3, 40}, 5, 40},
        {"TESTE_GER_ALTA", {3}, 90, 90},
        {"TESTE_GER_NOVA", {7}, -1, 7},
        {"TESTE_GER_VAZIA", {}, 12, 12},
        {"TESTE_GER_LIMITE", {2147483647}, 10, 10},
    };
    std::vector<std::pair<QString, QString>> chaves;
    for (const Caso& caso : casos) {
        RecriaTabelaTeste(caso.tabela, "ID integer");
        for (qint64 id : caso.ids)
            ExecutaTeste(QStringLiteral("insert into %1 values(%2)").arg(caso.tabela).arg(id));
        const QString nome = QStringLiteral("GEN_") + caso.tabela + QStringLiteral("_ID");
        if (ValorTeste("select count(*) from rdb$generators where rdb$generator_name='" + nome + '\'')
                .toInt())
            ExecutaTeste("drop sequence " + nome);
        if (caso.antes >= 0) bd.CriaGenerator(nome, caso.antes);
        chaves.emplace_back(Q(caso.tabela), QStringLiteral("ID"));
    }
    bd.CriaGeradores(chaves);
    for (const Caso& caso : casos)
        EXPECT_EQ(bd.GetGenerator(QStringLiteral("GEN_") + caso.tabela + QStringLiteral("_ID"), false),
                  caso.depois)
            << caso.tabela;
}

TEST(Sequencia, InexistenteMostraOErroENaoDaNumero) {
    TBdfb& bd = BancoTeste();
    Roteiro().EsperaMensagem("TESTE_SEQ_NAO_EXISTE");
    EXPECT_THROW(bd.GetGenerator("TESTE_SEQ_NAO_EXISTE", true), ErroBanco);
}

TEST(ChaveEstrangeira, CriadaComONomeAsRegrasEOEstadoNuloPedidos) {
    TBdfb& bd = BancoTeste();
    struct Caso {
        bool apaga, naoNulo;
        const char* colunaAntes; // the child column as it was before
        const char* regraApagar;
    };
    const Caso casos[] = {
        {true, true, "", "CASCADE"},
        {false, true, "", "RESTRICT"},
        {true, false, " not null", "CASCADE"},
        {false, false, " not null", "RESTRICT"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string("apaga ") + (caso.apaga ? "sim" : "não") + ", não nulo " +
                     (caso.naoNulo ? "sim" : "não"));
        RecriaPaiFilho(Q(caso.colunaAntes));
        bd.Cria_Foreign_Key(" teste_filho", "pai_id ", "TESTE_PAI", "PAI_ID", true, caso.apaga, caso.naoNulo);

        const ChaveNoCatalogo chave = LeChave("TESTE_FILHO", "PAI_ID");
        EXPECT_EQ(chave.quantas, 1);
        EXPECT_EQ(chave.nome, Q("FK_TESTE_FILHO_PAI_ID"));
        EXPECT_EQ(chave.aoAlterar, Q("CASCADE"));
        EXPECT_EQ(chave.aoApagar, Q(caso.regraApagar));
        EXPECT_EQ(ColunaNaoNula("TESTE_FILHO", "PAI_ID"), caso.naoNulo);
        EXPECT_TRUE(bd.Checa_Foreign_Key("TESTE_FILHO", "PAI_ID"));
        EXPECT_FALSE(bd.Checa_Foreign_Key("TESTE_FILHO", "FIL_ID"));
    }
}

TEST(ChaveEstrangeira, ExistenteSoFazConsultasMesmoApontandoOutroPai) {
    TBdfb& bd = BancoTeste();
    RecriaPaiFilho("");
    RecriaTabelaTeste("TESTE_OUTRO_PAI", "PAI_ID integer not null primary key");
    ExecutaTeste("alter table TESTE_FILHO add constraint FK_MANUAL foreign key(PAI_ID) references "
                 "TESTE_OUTRO_PAI(PAI_ID)");
    ExecutaTeste("alter table TESTE_FILHO alter PAI_ID set not null");

    IniciaLogSQLTeste(bd);
    bd.Cria_Foreign_Key("TESTE_FILHO", "PAI_ID", "TESTE_PAI", "PAI_ID", true, true, true);
    const QStringList log = LinhasLogSQLTeste();
    EncerraLogSQLTeste(bd);

    EXPECT_FALSE(ExecutouComando(log)) << log.join('\n').toStdString();
    EXPECT_EQ(LeChave("TESTE_FILHO", "PAI_ID").nome, Q("FK_MANUAL"));
    ExecutaTeste("alter table TESTE_FILHO drop constraint FK_MANUAL");
}

TEST(ChaveEstrangeira, NomeCortadoJaUsadoGanhaDoisSublinhados) {
    TBdfb& bd = BancoTeste();
    // Both names cut to 26 characters give TESTE_NOME_COMPRIDO_DEMAIS.
    RecriaTabelaTeste("TESTE_NOME_COMPRIDO_DEMAIS_A", "ID integer not null primary key, X integer");
    RecriaTabelaTeste("TESTE_NOME_COMPRIDO_DEMAIS_B", "ID integer not null primary key, X integer");
    RecriaPaiFilho("");

    bd.Cria_Foreign_Key("TESTE_NOME_COMPRIDO_DEMAIS_A", "X", "TESTE_PAI", "PAI_ID", true, false, false);
    Roteiro().EsperaMensagem("FK_TESTE_NOME_COMPRIDO_DEMAIS_X");
    bd.Cria_Foreign_Key("TESTE_NOME_COMPRIDO_DEMAIS_B", "X", "TESTE_PAI", "PAI_ID", true, false, false);

    EXPECT_EQ(LeChave("TESTE_NOME_COMPRIDO_DEMAIS_A", "X").nome, Q("FK_TESTE_NOME_COMPRIDO_DEMAIS_X"));
    EXPECT_EQ(LeChave("TESTE_NOME_COMPRIDO_DEMAIS_B", "X").nome, Q("FK_TESTE_NOME_COMPRIDO_DEMAI__X"));
    ExecutaTeste("drop table TESTE_NOME_COMPRIDO_DEMAIS_A");
    ExecutaTeste("drop table TESTE_NOME_COMPRIDO_DEMAIS_B");
}

TEST(ChaveEstrangeira, LinhasOrfasSaoRelatadasComAConsultaEOTrabalhoSegue) {
    TBdfb& bd = BancoTeste();
    struct Caso {
        bool naoNulo;
        const char* filtro;
    };
    // A row without parent blocks the key; one with a null column doesn't, where the column may be null.
    const Caso casos[] = {
        {true, "PAI_ID not in(select PAI_ID from TESTE_PAI)"},
        {false, "PAI_ID is not null and PAI_ID not in(select PAI_ID from TESTE_PAI)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.naoNulo ? "não nula" : "nula");
        RecriaPaiFilho("");
        ExecutaTeste("insert into TESTE_FILHO values(10, 1)");
        ExecutaTeste("insert into TESTE_FILHO values(11, 99)");
        ExecutaTeste("insert into TESTE_FILHO values(12, 2)");
        ExecutaTeste("insert into TESTE_FILHO values(13, 98)");
        if (!caso.naoNulo) ExecutaTeste("insert into TESTE_FILHO values(14, null)");

        const QString consulta = QStringLiteral("select * from TESTE_FILHO where ") + caso.filtro;
        Roteiro().EsperaMensagem("FK_TESTE_FILHO_PAI_ID");
        Roteiro().EsperaMensagem("FK_TESTE_FILHO__PAI_ID");
        Roteiro().EsperaMensagem();
        bd.Cria_Foreign_Key("TESTE_FILHO", "PAI_ID", "TESTE_PAI", "PAI_ID", true, true, caso.naoNulo);

        ASSERT_EQ(Roteiro().Mensagens().size(), 3);
        EXPECT_EQ(
            Roteiro().Mensagens().last(),
            Q("Não foi possível criar chave estrangeira.\r\rTESTE_FILHO(PAI_ID)   -->>  TESTE_PAI(PAI_ID)"
              "\r\rContate o suporte do sistema.\r\r") +
                consulta);
        EXPECT_EQ(LeChave("TESTE_FILHO", "PAI_ID").quantas, 0);
        EXPECT_EQ(ValorTeste("select count(*) from (" + consulta + ")").toInt(), 2);
        EXPECT_EQ(ValorTeste("select sum(FIL_ID) from (" + consulta + ")").toInt(), 11 + 13);

        // Nothing of the failed attempts is left holding the tables: once mended, the key is made.
        Roteiro().Limpa();
        ExecutaTeste("delete from TESTE_FILHO where FIL_ID in(11, 13)");
        bd.Cria_Foreign_Key("TESTE_FILHO", "PAI_ID", "TESTE_PAI", "PAI_ID", true, true, caso.naoNulo);
        EXPECT_EQ(LeChave("TESTE_FILHO", "PAI_ID").nome, Q("FK_TESTE_FILHO_PAI_ID"));
    }
}

TEST(ChaveEstrangeira, FalhaSemLinhasOrfasDizQueATabelaEstaBloqueada) {
    TBdfb& bd = BancoTeste();
    RecriaPaiFilho("");
    ExecutaTeste("insert into TESTE_FILHO values(10, 10)");
    // COD is no key of the parent, so the key can't be made whatever the rows hold.
    Roteiro().EsperaMensagem("FK_TESTE_FILHO_PAI_ID");
    Roteiro().EsperaMensagem("FK_TESTE_FILHO__PAI_ID");
    Roteiro().EsperaMensagem();
    bd.Cria_Foreign_Key("TESTE_FILHO", "PAI_ID", "TESTE_PAI", "COD", true, false, false);

    EXPECT_EQ(Roteiro().Mensagens().last(),
              Q("Não foi possível criar chave estrangeira.\r\rTESTE_FILHO(PAI_ID)   -->>  TESTE_PAI(COD)"
                "\r\rA tabela está bloqueada."));
    EXPECT_FALSE(bd.Checa_Foreign_Key("TESTE_FILHO", "PAI_ID"));
}
