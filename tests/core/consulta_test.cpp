// The query classes on the session's connection.
#include "core/consulta.h"
#include "core/errobanco.h"
#include "tests/support/banco_teste.h"

#include <QSqlQueryModel>

#include <gtest/gtest.h>

namespace {
QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}
} // namespace

TEST(TNQuery, AbreNaConstrucaoELeLinhaALinhaPeloNomeDaColuna) {
    BancoTeste();
    RecriaTabelaTeste("CONSULTA_T",
                      "ID integer, NOME varchar(20), VALOR double precision, DT date, C char(3)");
    ExecutaTeste(Q("insert into CONSULTA_T values(1, 'Ação', 1.5, '2024-04-02', 'S')"));
    ExecutaTeste("insert into CONSULTA_T values(2, null, null, null, null)");
    TNQuery q(R"(select * from CONSULTA_T where NOME="Ação" or ID=2 order by ID)");
    EXPECT_EQ(q.SQL(), Q("select * from CONSULTA_T where NOME='Ação' or ID=2 order by ID"));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), Q("Ação"));
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), Q("1,5"));
    EXPECT_EQ(q.FieldByName("VALOR").AsMoeda(), Moeda::DeBruto(15000));
    EXPECT_EQ(q.FieldByName("DT").AsDate(), QDate(2024, 4, 2));
    EXPECT_EQ(q.FieldByName("C").AsString(), Q("S"));
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldByName("NOME").IsNull());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), QString());
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0.0);
    EXPECT_FALSE(q.FieldByName("DT").AsDateTime().isValid());
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName("NAO_EXISTE"), ErroBanco);
}

TEST(TNQuery, ResultadoVazioJaAbreNoFim) {
    BancoTeste();
    TNQuery q("select 1 from rdb$database where 1=0");
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.IsEmpty());
}

TEST(TNQuery, ErroAoAbrirChegaAoChamadorComAMensagemDoBanco) {
    BancoTeste();
    try {
        TNQuery q("select NADA from TABELA_QUE_NAO_EXISTE");
        FAIL() << "abriu";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.Mensagem().contains("TABELA_QUE_NAO_EXISTE")) << e.what();
    }
}

// A value too big for its column, as a huge typed quantity gives: the user reads what it means.
TEST(TNQuery, EstouroDeValorExplicadoEmPortugues) {
    BancoTeste();
    const struct {
        const char* sql;
        const char* explicacao;
    } casos[] = {
        {"select cast(99999999999 as integer) from rdb$database",
         "Valor numérico acima do que o campo comporta"},
        {"select cast('abcdef' as varchar(3)) from rdb$database", "Texto mais longo do que o campo comporta"},
    };
    for (const auto& c : casos) {
        try {
            TNQuery q(c.sql);
            ADD_FAILURE() << "abriu: " << c.sql;
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.Mensagem().startsWith(Q(c.explicacao))) << e.what();
        }
    }
}

TEST(TNQuery, ModeloDeGradeComOMesmoTextoConvertido) {
    BancoTeste();
    RecriaTabelaTeste("CONSULTA_G", "ID integer, NOME varchar(20)");
    ExecutaTeste("insert into CONSULTA_G values(1, 'A')");
    ExecutaTeste("insert into CONSULTA_G values(2, 'B')");
    TNQuery q(R"(select ID, NOME from CONSULTA_G where NOME<>"X" order by ID)");
    const auto modelo = q.CriaModelo();
    EXPECT_EQ(modelo->rowCount(), 2);
    EXPECT_EQ(modelo->columnCount(), 2);
    EXPECT_EQ(modelo->data(modelo->index(1, 1)).toString(), Q("B"));
}

// Columns asked for again by the same name's address: a reused buffer holding another name, a name built
// per row and more names than are kept must still find their own column.
TEST(TNQuery, NomeDaColunaPeloEnderecoSemConfundirOutroNome) {
    BancoTeste();
    RecriaTabelaTeste("CONSULTA_A", "A integer, B integer, C integer");
    ExecutaTeste("insert into CONSULTA_A values(1, 2, 3)");
    TNQuery q("select A,B,C from CONSULTA_A");
    char buffer[2] = "A";
    EXPECT_EQ(q.FieldByName(QLatin1String(buffer)).AsInteger(), 1);
    buffer[0] = 'B';
    EXPECT_EQ(q.FieldByName(QLatin1String(buffer)).AsInteger(), 2);
    for (const char* nome : {"A", "B", "C"})
        EXPECT_EQ(q.FieldByName(QString::fromLatin1(nome)).AsInteger(), nome[0] - 'A' + 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(q.FieldByName(QString(u"ABC"[i % 3])).AsInteger(), i % 3 + 1) << i;
    EXPECT_EQ(q.FieldByName(QLatin1String("C")).AsInteger(), 3);
}

// One statement run for key after key: each run sees only its own rows, a CHAR value comes without its
// padding as TNQuery gives it, and a key with no row is at the end at once.
TEST(TNQueryPreparada, UmaPreparacaoParaCadaChave) {
    BancoTeste();
    RecriaTabelaTeste("PREPARADA_T", "ID varchar(10), C char(4), VALOR double precision");
    ExecutaTeste(Q("insert into PREPARADA_T values('A', 'Ação', 1.5)"));
    ExecutaTeste("insert into PREPARADA_T values('B', 'x', null)");
    ExecutaTeste("insert into PREPARADA_T values('B', 'y', 2)");
    TNQueryPreparada q("select C,VALOR from PREPARADA_T where ID=? order by C");
    const struct {
        const char* chave;
        QStringList textos;
    } casos[] = {{"B", {"x", "y"}}, {"Z", {}}, {"A", {Q("Ação")}}, {"B", {"x", "y"}}};
    for (const auto& caso : casos) {
        q.Executa({QString::fromLatin1(caso.chave)});
        QStringList textos;
        for (; !q.Eof(); q.Next())
            textos << q.Valor(0).toString();
        EXPECT_EQ(textos, caso.textos) << caso.chave;
        EXPECT_FALSE(q.Valor(0).isValid());
    }
    EXPECT_EQ(q.FieldCount(), 2);
    try {
        TNQueryPreparada erro("select NADA from TABELA_QUE_NAO_EXISTE where ID=?");
        FAIL() << "preparou";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.Mensagem().contains("TABELA_QUE_NAO_EXISTE")) << e.what();
    }
}

// A CHAR column comes without its padding whatever came in the rows before it.
TEST(TNQuery, CharSemPreenchimentoLinhaALinha) {
    BancoTeste();
    RecriaTabelaTeste("CHAR_T", "ID integer, C char(4)");
    const char* valores[] = {"'ab'", "'ab'", "'c'", "null", "'ab'", "'ab c'", "''"};
    for (int i = 0; i < 7; ++i)
        ExecutaTeste(QString("insert into CHAR_T values(%1, %2)").arg(i).arg(valores[i]));
    QStringList lidos;
    for (TNQuerySequencial q("select C from CHAR_T order by ID"); !q.Eof(); q.Next())
        lidos << (q.Fields(0).IsNull() ? QStringLiteral("<nulo>") : q.Fields(0).AsString());
    EXPECT_EQ(lidos, QStringList({"ab", "ab", "c", "<nulo>", "ab", "ab c", ""}));
}

// A row the engine can't compute in the middle of a walk stops it with the engine's reason, and the rows
// before it were read.
TEST(TNQuery, ErroNoMeioDaLeituraChegaAoChamador) {
    BancoTeste();
    RecriaTabelaTeste("ERRO_MEIO_T", "ID integer");
    for (int id : {1, 2, 3})
        ExecutaTeste(QString("insert into ERRO_MEIO_T values(%1)").arg(id));
    TNQuerySequencial q("select 10/(2-ID) from ERRO_MEIO_T order by ID");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), 10);
    EXPECT_THROW(q.Next(), ErroBanco);
}
