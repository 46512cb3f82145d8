// The engine's answers in words, and the claim on a row as it was read.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/resposta_motor.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

// What the user was told when `comando` failed inside an operation.
QString MensagemDaFalha(const QString& comando) {
    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) { t.Executa(comando); }));
    const QStringList mensagens = Roteiro().Mensagens();
    return mensagens.isEmpty() ? QString() : mensagens.last();
}

void PreparaTabelas() {
    BancoTeste();
    RecriaTabelaTeste("RM_FILHO", "ID integer not null primary key, PAI integer");
    RecriaTabelaTeste("RM_PAI",
                      "ID integer not null primary key, CODIGO varchar(10), NOME varchar(5) not null");
    ExecutaTeste("create unique index RM_PAI_CODIGO on RM_PAI(CODIGO)");
    ExecutaTeste(
        "alter table RM_FILHO add constraint FK_RM_FILHO_PAI foreign key (PAI) references RM_PAI(ID)");
    ExecutaTeste("insert into RM_PAI values (1, 'A1', 'um')");
    ExecutaTeste("insert into RM_PAI values (2, 'B2', 'dois')");
    ExecutaTeste("insert into RM_FILHO values (10, 1)");
}

} // namespace

TEST(RespostaMotor, CadaRecusaConhecidaEmPalavrasSemOTextoDoMotor) {
    PreparaTabelas();
    struct Caso {
        const char* nome;
        const char* comando;
        const char* esperado;
    };
    const Caso casos[] = {
        {"índice único", "update RM_PAI set CODIGO='A1' where ID=2",
         "Já existe em RM_PAI_CODIGO um registro com a mesma chave (A1)"},
        {"chave primária mudada", "update RM_PAI set ID=1 where ID=2",
         "Já existe em RM_PAI um registro com a mesma chave (1)"},
        {"registro com dependentes", "delete from RM_PAI where ID=1",
         "há registros em RM_FILHO ligados a ele"},
        {"ligado a um que não existe", "insert into RM_FILHO values (11, 99)", "não existe mais"},
        {"campo obrigatório", "update RM_PAI set NOME=null where ID=2", "O campo NOME não pode ficar vazio"},
        {"texto longo", "update RM_PAI set NOME='longo demais' where ID=2",
         "Texto mais longo do que o campo comporta"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString mensagem = MensagemDaFalha(Q(caso.comando));
        EXPECT_TRUE(mensagem.contains(Q(caso.esperado))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(Q("Nada foi gravado"))) << mensagem.toStdString();
        for (const char* do_motor : {"violation", "Comando SQL", "QSqlError", "Problematic", "constraint"})
            EXPECT_FALSE(mensagem.contains(Q(do_motor))) << mensagem.toStdString();
    }
}

TEST(RespostaMotor, ChaveConhecidaNomeiaOQueJaExiste) {
    // The key of the transport documents, on a table of its own here: the words come from the index's name.
    BancoTeste();
    RecriaTabelaTeste("RM_CTC", "CTC_ID integer not null primary key, CTC_CHAVE varchar(44)");
    ExecutaTeste("create unique index UN_CTC_CHAVE on RM_CTC computed by (iif(trim(CTC_CHAVE)<>'', "
                 "trim(CTC_CHAVE), null))");
    const QString chave = Q("29241012345678000199570010000001231000001234");
    ExecutaTeste(Q("insert into RM_CTC values (1, '%1')").arg(chave));
    for (const char* comando : {"insert into RM_CTC values (2, \"%1\")",
                                "update RM_CTC set CTC_ID=3, CTC_CHAVE=\"%1\" where CTC_ID=9"}) {
        SCOPED_TRACE(comando);
        if (QString(Q(comando)).startsWith(Q("update"))) ExecutaTeste("insert into RM_CTC values (9, null)");
        EXPECT_EQ(MensagemDaFalha(Q(comando).arg(chave)),
                  Q("Já existe um conhecimento de transporte com a chave de acesso %1. Nada foi gravado.")
                      .arg(chave));
    }
}

TEST(RespostaMotor, DuasEstacoesLinhaPresaNaoEhLinhaApagada) {
    // A claim that meets a row another workstation changed meanwhile, after another write of the
    // operation, is not told it was deleted.
    PreparaTabelas();
    SegundaEstacao b;
    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    const auto reivindica = [&](bool depoisDeEscrever) {
        return EmTransacao([&](TransacaoBanco& t) {
            // The operation's view is fixed when the other workstation commits its change of the row.
            EXPECT_EQ(Bdfb->SelectUmValor(Q("select NOME from RM_PAI where ID=2")), Q("dois"));
            if (depoisDeEscrever) t.Executa(Q("update RM_PAI set NOME=NOME where ID<>2"));
            b.Faz([] { Bdfb->ExecSQL(Q("update RM_PAI set NOME=\"outro\" where ID=2")); });
            t.Reivindica(Q("update RM_PAI set CODIGO=\"B3\" where ID=2 and CODIGO=\"B2\""),
                         Q("Este registro já foi confirmado."));
        });
    };
    EXPECT_FALSE(reivindica(true));
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_EQ(Roteiro().Mensagens().first(), MsgRegistroAlteradoOutraEstacao);
    // As the operation's first write it is made again on what the other committed: still B2, it holds.
    ExecutaTeste("update RM_PAI set NOME='dois' where ID=2");
    Roteiro().Limpa();
    EXPECT_TRUE(reivindica(false));
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
    EXPECT_EQ(ValorTeste("select trim(CODIGO)||trim(NOME) from RM_PAI where ID=2").toString(), Q("B3outro"));
}

TEST(RegistroLido, DuasEstacoesReivindicacaoComparaOQueFoiLido) {
    BancoTeste();
    RecriaTabelaTeste("RL_CONTA",
                      "ID integer not null primary key, BANCO varchar(10), LIMITE double precision, "
                      "OBS blob sub_type 1, NOME char(200), EXTRA double precision");
    struct Caso {
        const char* nome;
        const char* outraEstacao; // what the other workstation does meanwhile; empty: nothing
        QString recusa;           // empty: the claim goes through
    };
    const Caso casos[] = {
        {"nada mudou", "", {}},
        {"outro banco", "update RL_CONTA set BANCO='237' where ID=1", MsgRegistroMudouOutraEstacao},
        {"outro limite", "update RL_CONTA set LIMITE=1500.25 where ID=1", MsgRegistroMudouOutraEstacao},
        {"outra observação", "update RL_CONTA set OBS='outra' where ID=1", MsgRegistroMudouOutraEstacao},
        {"observação apagada", "update RL_CONTA set OBS=null where ID=1", MsgRegistroMudouOutraEstacao},
        // Hashes folded into one digest lost a change of two columns alike.
        {"dois valores mudados igualmente", "update RL_CONTA set LIMITE=60, EXTRA=60 where ID=1",
         MsgRegistroMudouOutraEstacao},
        {"nome longo mudado", "update RL_CONTA set NOME=lpad('', 150, 'n')||'x' where ID=1",
         MsgRegistroMudouOutraEstacao},
        {"apagada", "delete from RL_CONTA where ID=1", MsgRegistroApagadoOutraEstacao},
    };
    for (const char* comando : {"delete from RL_CONTA", "update RL_CONTA set BANCO=\"341\""}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(comando) + " / " + caso.nome);
            ExecutaTeste("delete from RL_CONTA");
            // A text longer than any cast would take is read whole.
            ExecutaTeste(
                "insert into RL_CONTA values (1, '001', 40, 'conta antiga', lpad('', 150, 'n'), 40)");
            ExecutaTeste("insert into RL_CONTA values (2, '104', 10, 'outra conta', null, null)");
            const RegistroLido lido(Q("RL_CONTA"), Q("ID"), Q("1"));
            ASSERT_TRUE(lido.Existe());
            if (*caso.outraEstacao) {
                SegundaEstacao b;
                b.Faz([&] { Bdfb->ExecSQL(Q(caso.outraEstacao)); });
            }
            Roteiro().Limpa();
            if (!caso.recusa.isEmpty()) Roteiro().EsperaMensagem(caso.recusa);
            EXPECT_EQ(ReivindicaRegistroLido(lido, Q(comando)), caso.recusa.isEmpty());
            EXPECT_FALSE(Roteiro().Pendentes());
            const bool apagou = QString(Q(comando)).startsWith(Q("delete")) && caso.recusa.isEmpty();
            const QString banco = Bdfb->SelectUmValor(Q("select BANCO from RL_CONTA where ID=1"));
            if (apagou) {
                EXPECT_TRUE(banco.isEmpty());
            } else if (caso.recusa.isEmpty()) {
                EXPECT_EQ(banco, Q("341"));
            }
            // The other row is never touched.
            EXPECT_EQ(Bdfb->SelectUmValor(Q("select BANCO from RL_CONTA where ID=2")), Q("104"));
        }
    }
}

// Pairs the engine's HASH() takes for equal ("CABO 2A"/"CABO 31", "AA"/"B1"): a claim that compared
// digests wrote over the other workstation's change. Every column kind, texts and blobs whole, and both
// ways of claiming (an operation of its own, a step of a larger one).
TEST(RegistroLido, DuasEstacoesMudancaQueOResumoConfundiaEhVista) {
    BancoTeste();
    RecriaTabelaTeste("RL_PAR", "ID integer not null primary key, NOME varchar(40), CODIGO char(10), "
                                "OBS blob sub_type 1, DADOS blob sub_type 0, NCM varchar(8)");
    struct Caso {
        const char* nome;
        const char* coluna;
        const char* antes; // SQL expressions
        const char* depois;
    };
    const Caso casos[] = {
        {"família renomeada", "NOME", "'CABO 2A'", "'CABO 31'"},
        {"texto curto", "NOME", "'AA'", "'B1'"},
        {"código de largura fixa", "CODIGO", "'AA'", "'B1'"},
        {"observação", "OBS", "'CABO 2A'", "'CABO 31'"},
        {"observação longa, mudada no fim", "OBS",
         "cast(lpad('', 8000, 'x') as blob sub_type 1)||lpad('', 8000, 'y')||'AA'",
         "cast(lpad('', 8000, 'x') as blob sub_type 1)||lpad('', 8000, 'y')||'B1'"},
        {"bytes", "DADOS", "'AA'", "'B1'"},
    };
    const char* formas[] = {"operação própria", "passo de uma operação"};
    for (const char* forma : formas) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(forma) + " / " + caso.nome);
            ExecutaTeste("delete from RL_PAR");
            ExecutaTeste(Q("insert into RL_PAR (ID, NCM, %1) values (1, '85444200', %2)")
                             .arg(Q(caso.coluna), Q(caso.antes)));
            const RegistroLido lido(Q("RL_PAR"), Q("ID"), Q("1"));
            ASSERT_TRUE(lido.Existe());
            SegundaEstacao b;
            b.Faz([&] {
                Bdfb->ExecSQL(Q("update RL_PAR set %1=%2 where ID=1").arg(Q(caso.coluna), Q(caso.depois)));
            });
            Roteiro().Limpa();
            Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
            const QString mudaNcm = Q("update RL_PAR set NCM=\"85444900\"");
            const bool gravou =
                forma == formas[0]
                    ? ReivindicaRegistroLido(lido, mudaNcm)
                    : EmTransacao([&](TransacaoBanco& t) { ReivindicaRegistroLido(t, lido, mudaNcm); });
            EXPECT_FALSE(gravou);
            EXPECT_FALSE(Roteiro().Pendentes());
            EXPECT_EQ(Bdfb->SelectUmValor(Q("select NCM from RL_PAR where ID=1")), Q("85444200"));
            EXPECT_EQ(Bdfb->SelectUmValor(Q("select count(*) from RL_PAR where ID=1 and %1=%2")
                                              .arg(Q(caso.coluna), Q(caso.depois))),
                      Q("1"))
                << "a mudança da outra estação fica";
        }
    }
}

TEST(RegistroLido, LinhaQueNaoExistiaNaoEhReivindicada) {
    BancoTeste();
    RecriaTabelaTeste("RL_NADA", "ID integer not null primary key, V integer");
    const RegistroLido lido(Q("RL_NADA"), Q("ID"), Q("7"));
    EXPECT_FALSE(lido.Existe());
    ExecutaTeste("insert into RL_NADA values (7, 1)");
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(ReivindicaRegistroLido(lido, Q("delete from RL_NADA")));
    EXPECT_EQ(Bdfb->SelectUmValor(Q("select count(*) from RL_NADA")), Q("1"));
}

TEST(RegistroLido, NadaLidoNadaReivindicado) {
    BancoTeste();
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    EXPECT_FALSE(ReivindicaRegistroLido(RegistroLido(), Q("delete from RL_NADA")));
    EXPECT_FALSE(Roteiro().Pendentes());
}
