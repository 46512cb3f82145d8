// An operation's transaction on the gateway: what a failure leaves held while the user reads about it.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/rotina_em_curso.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QSqlDriver>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

struct CasoFalha {
    const char* nome;
    const char* mensagem;
    std::function<void(TransacaoBanco&)> falha;
};

} // namespace

TEST(TransacaoBanco, DuasEstacoesFalhaDesfazAntesDaMensagemELiberaAsLinhas) {
    BancoTeste();
    RecriaTabelaTeste("TRAVA_FALHA", "ID integer not null primary key, V integer");
    const QString divisao = Q("update TRAVA_FALHA set V = 1 / 0 where ID = 2");
    const std::vector<CasoFalha> casos{
        {"comando com erro", "Comando SQL não executado", [&](TransacaoBanco& t) { t.Executa(divisao); }},
        {"reivindicação recusada", "Outra estação já alterou.",
         [](TransacaoBanco& t) {
             t.Reivindica(Q("update TRAVA_FALHA set V = 5 where ID = 2 and V = 999"),
                          Q("Outra estação já alterou."));
         }},
        {"ExecSQL da sessão", "Comando SQL não executado", [&](TransacaoBanco&) { Bdfb->ExecSQL(divisao); }},
        {"ExecSQLList da sessão", "Comando SQL não executado",
         [&](TransacaoBanco&) {
             QStringList lote{Q("update TRAVA_FALHA set V = 3 where ID = 2"), divisao};
             EXPECT_FALSE(Bdfb->ExecSQLList(lote));
         }},
        {"transação de dentro", "Comando SQL não executado",
         [&](TransacaoBanco&) {
             TransacaoBanco dentro;
             dentro.Executa(divisao);
         }},
        // A routine that dooms the operation itself and then tells why: the rows go before the message.
        {"condenada e depois avisada", "Ítem já inserido.",
         [](TransacaoBanco& t) {
             t.Condena();
             MostraMensagem(Q("Ítem já inserido."));
         }},
        {"de dentro condenada e depois avisada", "Esta Nota já foi cancelada.",
         [](TransacaoBanco&) {
             TransacaoBanco dentro;
             dentro.Executa(Q("update TRAVA_FALHA set V = 11 where ID = 1"));
             dentro.Condena();
             MostraMensagem(Q("Esta Nota já foi cancelada."));
         }},
        {"de dentro abandonada e depois avisada", "Este lote já foi cancelado.",
         [](TransacaoBanco&) {
             {
                 TransacaoBanco dentro;
                 dentro.Executa(Q("update TRAVA_FALHA set V = 12 where ID = 1"));
             }
             MostraMensagem(Q("Este lote já foi cancelado."));
         }},
    };
    for (const CasoFalha& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ExecutaTeste("delete from TRAVA_FALHA");
        ExecutaTeste("insert into TRAVA_FALHA values(1, 1)");
        ExecutaTeste("insert into TRAVA_FALHA values(2, 2)");
        SegundaEstacao b;
        bool livre = false;
        Roteiro().EsperaMensagem(Q(caso.mensagem));
        Roteiro().Durante(
            [&] { livre = b.AtualizaSemEsperar(Q("update TRAVA_FALHA set V = 20 where ID = 1")); });
        try {
            TransacaoBanco t;
            t.Executa(Q("update TRAVA_FALHA set V = 10 where ID = 1"));
            caso.falha(t);
            // The operation goes on after a failure it let pass: nothing of it may stay.
            t.Executa(Q("insert into TRAVA_FALHA values(9, 9)"));
            t.Confirma();
            ADD_FAILURE() << "uma operação condenada foi confirmada";
        } catch (const AbortaSilencioso&) {
        }
        EXPECT_TRUE(livre) << "a linha gravada ficou presa enquanto a mensagem estava na tela";
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorTeste("select list(ID || ':' || V) from (select * from TRAVA_FALHA order by ID)")
                      .toString()
                      .toStdString(),
                  "1:20,2:2");
        Roteiro().Limpa();
    }
    // The workstation goes on with its next operation.
    {
        TransacaoBanco t;
        EXPECT_EQ(t.Executa(Q("update TRAVA_FALHA set V = 30 where ID = 2")), 1);
        t.Confirma();
    }
    EXPECT_EQ(ValorTeste("select V from TRAVA_FALHA where ID = 2").toInt(), 30);
}

// A timer's work waits while an operation's transaction is open on the session's gateway (its query would
// run inside it, its write join it); not for one on another connection.
TEST(TransacaoBanco, RotinaEmCursoEnquantoATransacaoDaSessaoEstaAberta) {
    BancoTeste();
    EXPECT_FALSE(RotinaEmCurso());
    {
        TransacaoBanco t;
        EXPECT_TRUE(RotinaEmCurso());
        {
            TransacaoBanco dentro;
            EXPECT_TRUE(RotinaEmCurso());
        }
    }
    EXPECT_FALSE(RotinaEmCurso());
    {
        const LeiturasJuntas leituras;
        EXPECT_FALSE(RotinaEmCurso());
    }
    SegundaEstacao b;
    {
        TransacaoBanco outra(b.Banco());
        EXPECT_FALSE(RotinaEmCurso());
    }
}

// Firebird runs the database's commit triggers at commit: one that fails stands for any commit the
// server refuses.
TEST(TransacaoBanco, DuasEstacoesCommitRecusadoNaoDeixaATransacaoAbertaNoServidor) {
    BancoTeste();
    RecriaTabelaTeste("TRAVA_COMMIT", "ID integer not null primary key, V integer");
    ExecutaTeste("insert into TRAVA_COMMIT values(1, 1)");
    ExecutaTeste("create or alter trigger TRAVA_COMMIT_MARCA for TRAVA_COMMIT before update as begin "
                 "if (new.V = 10) then rdb$set_context('USER_TRANSACTION', 'RECUSA_COMMIT', '1'); end");
    ExecutaTeste(
        "create or alter trigger TESTE_RECUSA_COMMIT on transaction commit as declare n integer; begin "
        "if (rdb$get_context('USER_TRANSACTION', 'RECUSA_COMMIT') = '1') then n = 1 / 0; end");
    {
        // Connected after the trigger exists, so its commits run it.
        SegundaEstacao a;
        bool livre = false;
        Roteiro().EsperaMensagem(Q("Comando SQL não executado:\r\r\"commit\""));
        Roteiro().Durante([&] {
            livre = AtualizaSemEsperar(BancoTeste().FDCon, Q("update TRAVA_COMMIT set V = 20 where ID = 1"));
        });
        EXPECT_THROW(
            {
                TransacaoBanco t(a.Banco());
                t.Executa(Q("update TRAVA_COMMIT set V = 10 where ID = 1"));
                t.Confirma();
            },
            AbortaSilencioso);
        EXPECT_TRUE(livre) << "a transação do commit recusado ficou aberta, com a linha presa";
        EXPECT_FALSE(Roteiro().Pendentes());
        // The workstation's next operation starts and commits.
        {
            TransacaoBanco t(a.Banco());
            EXPECT_EQ(t.Executa(Q("update TRAVA_COMMIT set V = V + 1 where ID = 1")), 1);
            t.Confirma();
        }
        // And a statement of its own too.
        a.Banco().ExecSQL(Q("update TRAVA_COMMIT set V = V + 1 where ID = 1"));
    }
    ExecutaTeste("drop trigger TESTE_RECUSA_COMMIT");
    EXPECT_EQ(ValorTeste("select V from TRAVA_COMMIT where ID = 1").toInt(), 22);
}

// A row another workstation changed and committed after this operation's transaction began: the
// engine's update conflict. A claim or a lock taken before any write starts the transaction over so that
// it sees the other change (the claim's WHERE then tells whether the row is still as read); after another
// write, and for any other statement, it is said in Portuguese.
TEST(TransacaoBanco, DuasEstacoesConflitoNaLinhaDeOutraEstacao) {
    BancoTeste();
    RecriaTabelaTeste("TRAVA_CONFLITO", "ID integer not null primary key, V integer");
    const QString outra = Q("update TRAVA_CONFLITO set V = V + 1 where ID = 1");
    const struct {
        const char* nome;
        const char* mensagem;
        std::function<void(TransacaoBanco&)> escreve;
    } casos[] = {
        // Made again on what the other committed: the row is no longer as read.
        {"reivindicação", "Outra estação já alterou.",
         [](TransacaoBanco& t) {
             t.Reivindica(Q("update TRAVA_CONFLITO set V = 5 where ID = 1 and V = 1"),
                          Q("Outra estação já alterou."));
         }},
        // The row is still there: the claim is not told it went.
        {"reivindicação depois de outra escrita", "O registro foi alterado em outra estação ao mesmo tempo.",
         [](TransacaoBanco& t) {
             t.Executa(Q("insert into TRAVA_CONFLITO values(9, 9)"));
             t.Reivindica(Q("update TRAVA_CONFLITO set V = 5 where ID = 1 and V = 1"),
                          Q("Outra estação já alterou."));
         }},
        {"comando", "O registro foi alterado em outra estação ao mesmo tempo.",
         [](TransacaoBanco& t) { t.Executa(Q("update TRAVA_CONFLITO set V = 5 where ID = 1")); }},
        {"trava depois de outra escrita", "O registro foi alterado em outra estação ao mesmo tempo.",
         [](TransacaoBanco& t) {
             t.Executa(Q("insert into TRAVA_CONFLITO values(9, 9)"));
             t.Trava(Q("update TRAVA_CONFLITO set V = V where ID = 1"));
         }},
    };
    SegundaEstacao b;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ExecutaTeste("delete from TRAVA_CONFLITO");
        ExecutaTeste("insert into TRAVA_CONFLITO values(1, 1)");
        Roteiro().EsperaMensagem(Q(caso.mensagem));
        EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
            // The transaction has begun (its view is fixed) when the other workstation commits.
            EXPECT_EQ(Bdfb->SelectUmValor(Q("select V from TRAVA_CONFLITO where ID = 1")), "1");
            b.Faz([&] { Bdfb->ExecSQL(outra); });
            caso.escreve(t);
        }));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorTeste("select list(ID || ':' || V) from TRAVA_CONFLITO").toString(), "1:2");
    }

    // The lock as the first write: the operation starts over and reads what the other one committed.
    ExecutaTeste("update TRAVA_CONFLITO set V = 1 where ID = 1");
    QString lido;
    EXPECT_TRUE(EmTransacao([&](TransacaoBanco& t) {
        EXPECT_EQ(Bdfb->SelectUmValor(Q("select V from TRAVA_CONFLITO where ID = 1")), "1");
        b.Faz([&] { Bdfb->ExecSQL(outra); });
        EXPECT_EQ(t.Trava(Q("update TRAVA_CONFLITO set V = V where ID = 1")), 1);
        lido = Bdfb->SelectUmValor(Q("select V from TRAVA_CONFLITO where ID = 1"));
        t.Executa(Q("update TRAVA_CONFLITO set V = V * 10 where ID = 1"));
    }));
    EXPECT_EQ(lido, "2");
    EXPECT_EQ(ValorTeste("select V from TRAVA_CONFLITO where ID = 1").toInt(), 20);

    // A claim as the first write whose WHERE still holds on what the other committed: it goes on.
    ExecutaTeste("update TRAVA_CONFLITO set V = 1 where ID = 1");
    EXPECT_TRUE(EmTransacao([&](TransacaoBanco& t) {
        EXPECT_EQ(Bdfb->SelectUmValor(Q("select V from TRAVA_CONFLITO where ID = 1")), "1");
        b.Faz([&] { Bdfb->ExecSQL(outra); });
        t.Reivindica(Q("update TRAVA_CONFLITO set V = V * 10 where ID = 1 and V > 0"), Q("Apagado."));
    }));
    EXPECT_EQ(ValorTeste("select V from TRAVA_CONFLITO where ID = 1").toInt(), 20);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The block's transaction starts at its first read: one without reads through the driver starts none,
// so an operation begun in it starts as anywhere else and the reads after it still share one.
TEST(LeiturasJuntas, TransacaoComecaNaPrimeiraLeitura) {
    BancoTeste();
    RecriaTabelaTeste(Q("JUNTAS_BLOCO"), Q("ID integer not null primary key, V integer"));
    ExecutaTeste(Q("insert into JUNTAS_BLOCO values(1,1)"));
    const auto transacao = [] {
        return Bdfb->SelectUmValor(Q("select current_transaction from rdb$database"));
    };
    QString primeira, segunda;
    {
        const LeiturasJuntas leituras;
        EXPECT_TRUE(
            EmTransacao([](TransacaoBanco& t) { t.Executa(Q("update JUNTAS_BLOCO set V=2 where ID=1")); }));
        primeira = transacao();
        segunda = transacao();
        {
            const LeiturasJuntas dentro;
            EXPECT_EQ(transacao(), primeira) << "a block inside another is part of it";
        }
        EXPECT_EQ(transacao(), primeira);
    }
    EXPECT_EQ(primeira, segunda);
    EXPECT_NE(transacao(), primeira);
    EXPECT_EQ(ValorTeste("select V from JUNTAS_BLOCO where ID=1").toInt(), 2);
}

TEST(LeiturasJuntas, UmaSoTransacaoQueTerminaComOBlocoEDentroDeUmaOperacaoSeJunta) {
    BancoTeste();
    const auto transacao = [] {
        return Bdfb->SelectUmValor(Q("select current_transaction from rdb$database"));
    };
    QString primeira, segunda;
    {
        const LeiturasJuntas leituras;
        primeira = transacao();
        segunda = transacao();
    }
    EXPECT_FALSE(primeira.isEmpty());
    EXPECT_EQ(primeira, segunda);
    // Over with the block: the next read has a transaction of its own, and an operation can start.
    EXPECT_NE(transacao(), primeira);
    QString daOperacao, lidaJunto;
    EXPECT_TRUE(EmTransacao([&](TransacaoBanco&) {
        daOperacao = transacao();
        const LeiturasJuntas leituras;
        lidaJunto = transacao();
    }));
    EXPECT_EQ(lidaJunto, daOperacao);
    EXPECT_EQ(TransacaoBanco::Aberta(*Bdfb), nullptr);
    EXPECT_NE(transacao(), daOperacao);
}
