// Rows fetched straight through the Firebird client from the driver's own statement: the same values as
// the driver gives, in the driver's transaction.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

void CriaTipos() {
    RecriaTabelaTeste(Q("QD_TIPOS"),
                      Q("ID integer not null primary key, VC varchar(20), CH char(5), I integer, "
                        "S smallint, B bigint, D double precision, N numeric(15,2), Q4 numeric(18,4), "
                        "DT date, TS timestamp, TM time, BL blob sub_type text, BO boolean"));
    ExecutaTeste(Q("insert into QD_TIPOS values(1,'AÇÃO','ab',-7,12,9000000000,0.1,123.45,2.5,'2024-02-29',"
                   "'2024-03-01 13:14:15.678','23:59:58','texto com ç',true)"));
    ExecutaTeste(Q("insert into QD_TIPOS(ID) values(2)"));
    ExecutaTeste(Q("insert into QD_TIPOS values(3,'','',0,0,0,0,-0.07,-1234.5678,'1900-01-01',"
                   "'1858-11-17 00:00:00','00:00:00','',false)"));
}

// Every row and column of both, compared as the callers read them.
void ComoODriver(const QString& select, bool buscaDireta) {
    TNQuerySequencial driver(select);
    TNQueryDireta direta(select);
    EXPECT_FALSE(driver.BuscaDireta());
    EXPECT_EQ(direta.BuscaDireta(), buscaDireta);
    ASSERT_EQ(direta.FieldCount(), driver.FieldCount());
    int linhas = 0;
    for (; !driver.Eof(); driver.Next(), direta.Next(), ++linhas) {
        ASSERT_FALSE(direta.Eof());
        for (int c = 0; c < driver.FieldCount(); ++c) {
            SCOPED_TRACE(driver.FieldName(c).toStdString() + " row " + std::to_string(linhas + 1));
            EXPECT_EQ(direta.FieldName(c), driver.FieldName(c));
            const QVariant esperado = driver.Valor(c), obtido = direta.Valor(c);
            EXPECT_EQ(obtido.typeId(), esperado.typeId());
            EXPECT_EQ(obtido.isNull(), esperado.isNull());
            EXPECT_EQ(obtido, esperado);
            EXPECT_EQ(direta.Fields(c).AsString(), driver.Fields(c).AsString());
            EXPECT_EQ(direta.Fields(c).AsMoeda(), driver.Fields(c).AsMoeda());
            EXPECT_EQ(direta.FieldByName(driver.FieldName(c)).AsString(), driver.Fields(c).AsString());
        }
    }
    EXPECT_TRUE(direta.Eof());
    EXPECT_EQ(linhas, 3);
    EXPECT_FALSE(direta.Valor(0).isValid());
}

int Soma(const QString& select) {
    int soma = 0;
    TNQueryDireta q(select);
    EXPECT_TRUE(q.BuscaDireta());
    for (; !q.Eof(); q.Next())
        soma += q.Fields(0).AsInteger();
    return soma;
}

} // namespace

// Every kind of column, filled, NULL and empty, with the same type, value and text as the driver gives;
// a statement with a long text is read by the driver itself.
TEST(ConsultaDireta, ValoresComoOsDoDriver) {
    BancoTeste();
    CriaTipos();
    const struct {
        const char* colunas;
        bool direta;
    } casos[] = {{"ID,VC,CH,I,S,B,D,N,Q4,DT,TS,TM,BO,I*2 as DOBRO,cast(null as integer) as NADA", true},
                 {"ID,VC,CH,BL,N", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colunas);
        ComoODriver(Q("select %1 from QD_TIPOS order by ID").arg(Q(c.colunas)), c.direta);
    }
    TNQueryDireta vazia(Q("select ID from QD_TIPOS where ID<0"));
    EXPECT_TRUE(vazia.Eof());
    EXPECT_TRUE(vazia.IsEmpty());
}

// In an operation the rows are the operation's: its own writes are seen. In a block of reads they are
// the block's: another workstation's commit since the block began is not.
TEST(ConsultaDireta, DuasEstacoesNaTransacaoDoDriver) {
    BancoTeste();
    RecriaTabelaTeste(Q("QD_VALOR"), Q("ID integer not null primary key, V integer"));
    ExecutaTeste(Q("insert into QD_VALOR values(1,10)"));
    const QString select = Q("select V from QD_VALOR");
    EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
        t.Executa(Q("insert into QD_VALOR values(2,5)"));
        EXPECT_EQ(Soma(select), 15);
        t.Condena();
        t.Confirma();
    }));
    EXPECT_EQ(Soma(select), 10);
    SegundaEstacao outra;
    {
        const LeiturasJuntas bloco;
        EXPECT_EQ(Bdfb->SelectUmValor(Q("select count(*) from QD_VALOR")), Q("1"));
        outra.Faz([] { Bdfb->ExecSQL(Q("insert into QD_VALOR values(3,7)")); });
        EXPECT_EQ(Soma(select), 10) << "the block's view";
    }
    EXPECT_EQ(Soma(select), 17);
}

// A row the engine fails to make ends the rows with the engine's message where it comes, however far the
// rows were fetched ahead; a walk given up halfway leaves the connection reading.
TEST(ConsultaDireta, ErroNumaLinhaComAMensagemDoBanco) {
    BancoTeste();
    CriaTipos();
    const QString linhas = Q("with recursive r(n) as (select 1 from rdb$database union all select n+1 from r "
                             "where n<%1) ");
    for (const int falha : {2, 700}) {
        SCOPED_TRACE(falha);
        TNQueryDireta q(linhas.arg(1000) + Q("select 10/(n-%1) from r").arg(falha));
        ASSERT_TRUE(q.BuscaDireta());
        int lidas = 0;
        try {
            for (; !q.Eof(); q.Next())
                ++lidas;
            FAIL() << "divided by zero";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.Mensagem().contains(Q("zero"), Qt::CaseInsensitive)) << e.Mensagem().toStdString();
        }
        EXPECT_EQ(lidas, falha - 1);
        EXPECT_TRUE(q.Eof());
    }
    // 1 to 10,000: more rows than are ever fetched ahead
    const QString dezMil = linhas.arg(100) + Q("select a.n*100+b.n-100 from r a cross join r b");
    {
        TNQueryDireta metade(dezMil);
        for (int i = 0; i < 10; ++i, metade.Next())
            ASSERT_FALSE(metade.Eof());
    }
    EXPECT_EQ(Soma(Q("select ID from QD_TIPOS")), 6);
    EXPECT_EQ(Soma(dezMil), 10000 * 10001 / 2);
}
