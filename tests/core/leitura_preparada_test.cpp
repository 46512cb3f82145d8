// Readings prepared once per connection and run again in snapshots of their own.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/leitura_preparada.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

constexpr char SelectTipos[] =
    "select ID,VC,CH,I,S,B,D,N,DT,TS,TM,BL,BO from LP_TIPOS where ID>=? order by ID";

void CriaTipos() {
    RecriaTabelaTeste(Q("LP_TIPOS"),
                      Q("ID integer not null primary key, VC varchar(20), CH char(5), I integer, "
                        "S smallint, B bigint, D double precision, N numeric(15,2), DT date, "
                        "TS timestamp, TM time, BL blob sub_type text, BO boolean"));
    ExecutaTeste(Q("insert into LP_TIPOS values(1,'AÇÃO','ab',-7,12,9000000000,0.1,123.45,'2024-02-29',"
                   "'2024-03-01 13:14:15.678','23:59:58','texto com ç',true)"));
    ExecutaTeste(Q("insert into LP_TIPOS(ID) values(2)"));
    ExecutaTeste(Q("insert into LP_TIPOS values(3,'','',0,0,0,0,-0.07,'1900-01-01','1858-11-17 00:00:00',"
                   "'00:00:00','',false)"));
}

int ValorInteiro(const char* select) {
    LeiturasPreparadas leituras;
    LeituraPreparada q(leituras, select);
    return q.Eof() ? -1 : q.Fields(0).AsInteger();
}

} // namespace

// Every kind of column, filled, NULL and empty, as the query classes give it: same type, same value,
// same text, so that a reading can move from one to the other without changing what a document says.
TEST(LeituraPreparada, ValoresComoOsDaConsulta) {
    BancoTeste();
    CriaTipos();
    for (int vez = 0; vez < 2; ++vez) { // the second time on the statement kept
        TNQuery consulta(QString::fromUtf8(SelectTipos).replace(u'?', u'0'));
        LeiturasPreparadas leituras;
        ASSERT_TRUE(leituras.Proprias());
        LeituraPreparada lida(leituras, SelectTipos, {0});
        ASSERT_EQ(lida.FieldCount(), consulta.FieldCount());
        int linhas = 0;
        for (; !consulta.Eof(); consulta.Next(), lida.Next(), ++linhas) {
            ASSERT_FALSE(lida.Eof());
            for (int c = 0; c < consulta.FieldCount(); ++c) {
                SCOPED_TRACE(consulta.FieldName(c).toStdString() + " row " + std::to_string(linhas + 1));
                const QVariant esperado = consulta.Valor(c), obtido = lida.Valor(c);
                EXPECT_EQ(obtido.typeId(), esperado.typeId());
                EXPECT_EQ(obtido.isNull(), esperado.isNull());
                EXPECT_EQ(obtido, esperado);
                EXPECT_EQ(lida.Fields(c).AsString(), consulta.Fields(c).AsString());
                EXPECT_EQ(lida.FieldByName(QLatin1StringView(consulta.FieldName(c).toLatin1())).AsString(),
                          consulta.Fields(c).AsString());
            }
        }
        EXPECT_TRUE(lida.Eof());
        EXPECT_EQ(linhas, 3);
        EXPECT_FALSE(lida.Valor(0).isValid());
    }
}

TEST(LeituraPreparada, ErrosComAMensagemDoBanco) {
    BancoTeste();
    CriaTipos();
    LeiturasPreparadas leituras;
    try {
        LeituraPreparada q(leituras, "select NAO_EXISTE from LP_TIPOS");
        FAIL() << "read a column that doesn't exist";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.Mensagem().contains(Q("NAO_EXISTE"))) << e.Mensagem().toStdString();
    }
    EXPECT_THROW(LeituraPreparada(leituras, SelectTipos, {}), ErroBanco);
    LeituraPreparada q(leituras, SelectTipos, {2});
    EXPECT_THROW(q.FieldByName(QLatin1StringView("OUTRA")), ErroBanco);
    // the snapshot still reads after the failures
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

// The same reading open twice at once, as a routine that reads within a walk of the same rows.
TEST(LeituraPreparada, MesmaLeituraAbertaDuasVezes) {
    BancoTeste();
    CriaTipos();
    LeiturasPreparadas leituras;
    LeituraPreparada fora(leituras, SelectTipos, {1});
    std::vector<int> pares;
    for (; !fora.Eof(); fora.Next()) {
        LeituraPreparada dentro(leituras, SelectTipos, {fora.Fields(0).AsInteger()});
        for (; !dentro.Eof(); dentro.Next())
            pares.push_back(fora.Fields(0).AsInteger() * 10 + dentro.Fields(0).AsInteger());
    }
    EXPECT_EQ(pares, (std::vector<int>{11, 12, 13, 22, 23, 33}));
    LeituraPreparada depois(leituras, SelectTipos, {3});
    EXPECT_EQ(depois.Fields(0).AsInteger(), 3);
}

// A kept statement keeps no rows: each snapshot sees what was committed before it, and only that.
TEST(LeituraPreparada, CadaLeituraVeOQueOutraEstacaoGravou) {
    BancoTeste();
    RecriaTabelaTeste(Q("LP_VALOR"), Q("ID integer not null primary key, V integer"));
    ExecutaTeste(Q("insert into LP_VALOR values(1,10)"));
    constexpr char select[] = "select V from LP_VALOR where ID=1";
    EXPECT_EQ(ValorInteiro(select), 10);
    SegundaEstacao outra;
    outra.Faz([] { Bdfb->ExecSQL(Q("update LP_VALOR set V=20 where ID=1")); });
    EXPECT_EQ(ValorInteiro(select), 20);
    {
        LeiturasPreparadas leituras;
        EXPECT_EQ(LeituraPreparada(leituras, select).Fields(0).AsInteger(), 20);
        outra.Faz([] { Bdfb->ExecSQL(Q("update LP_VALOR set V=30 where ID=1")); });
        EXPECT_EQ(LeituraPreparada(leituras, select).Fields(0).AsInteger(), 20) << "one snapshot";
        EXPECT_EQ(LeituraPreparada(select).Fields(0).AsInteger(), 20) << "in the readings open";
    }
    EXPECT_EQ(LeituraPreparada(select).Fields(0).AsInteger(), 30) << "in a snapshot of its own";
    EXPECT_EQ(ValorInteiro(select), 30);
}

// Inside an operation the reading is the operation's: it sees the rows written and not yet committed.
TEST(LeituraPreparada, DentroDeUmaOperacaoLeOQueElaGravou) {
    BancoTeste();
    RecriaTabelaTeste(Q("LP_VALOR"), Q("ID integer not null primary key, V integer"));
    ExecutaTeste(Q("insert into LP_VALOR values(1,10)"));
    constexpr char select[] = "select V from LP_VALOR where ID=?";
    EXPECT_EQ(ValorInteiro("select V from LP_VALOR where ID=1"), 10);
    EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
        t.Executa(Q("update LP_VALOR set V=11 where ID=1"));
        LeiturasPreparadas leituras;
        EXPECT_FALSE(leituras.Proprias());
        LeituraPreparada q(leituras, select, {1});
        EXPECT_EQ(q.Fields(0).AsInteger(), 11);
        EXPECT_EQ(q.FieldByName(QLatin1StringView("V")).AsInteger(), 11);
        q.Next();
        EXPECT_TRUE(q.Eof());
        t.Condena();
        t.Confirma();
    }));
    EXPECT_EQ(ValorInteiro("select V from LP_VALOR where ID=1"), 10);
}

// The connection closed and opened again is another attachment: what was prepared on the old one is
// not run on it.
TEST(LeituraPreparada, ConexaoReabertaPreparaDeNovo) {
    TBdfb& banco = BancoTeste();
    RecriaTabelaTeste(Q("LP_VALOR"), Q("ID integer not null primary key, V integer"));
    ExecutaTeste(Q("insert into LP_VALOR values(1,10)"));
    constexpr char select[] = "select V from LP_VALOR where ID=1";
    EXPECT_EQ(ValorInteiro(select), 10);
    banco.FDCon.close();
    ASSERT_TRUE(banco.FDCon.open());
    EXPECT_EQ(ValorInteiro(select), 10);
}

// Kept, the statements hold their tables: a change of structure on the same connection lets go of them
// first, or it would fail ("object in use") for as long as the session lasts.
TEST(LeituraPreparada, MudancaDeEstruturaSoltaAsLeituras) {
    TBdfb& banco = BancoTeste();
    RecriaTabelaTeste(Q("LP_PROPRIA"), Q("ID integer not null primary key"));
    EXPECT_EQ(ValorInteiro("select count(*) from LP_PROPRIA"), 0);
    const QStringList mudancas{Q("alter table LP_PROPRIA add V integer"), Q("drop table LP_PROPRIA")};
    for (const QString& mudanca : mudancas) {
        EXPECT_TRUE(MudaEstrutura(mudanca));
        QString erro;
        EXPECT_EQ(ExecutaTransacaoFirebird(banco.FDCon, {mudanca}, erro), -1) << erro.toStdString();
    }
    EXPECT_FALSE(MudaEstrutura(Q("update LP_PROPRIA set V=1")));
    EXPECT_FALSE(MudaEstrutura(Q("insert into CREATE_T values(1)")));
}
