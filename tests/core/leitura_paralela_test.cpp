// Reads beside the caller on a second connection of their own.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/leitura_paralela.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <utility>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

qint64 ConexaoDe(const QSqlDatabase& banco) {
    return TZorbQuery(banco, Q("select current_connection from rdb$database"), false).Fields(0).AsLargeInt();
}

int Valor(const QSqlDatabase& banco) {
    return TZorbQuery(banco, Q("select VALOR from PARALELA_T where ID=1"), false).Fields(0).AsInteger();
}

// The table of these tests with its one row back at 1.
void PreparaTabela() {
    BancoTeste();
    Roteiro().Limpa();
    RecriaTabelaTeste("PARALELA_T", "ID integer, VALOR integer");
    ExecutaTeste(Q("insert into PARALELA_T values(1, 1)"));
}

} // namespace

// The read has a connection and a thread of its own, and sees the database as it was when it started:
// what the main connection writes meanwhile reaches the next read only.
TEST(LeituraParalela, LeEmOutraConexaoORetratoDoInicio) {
    PreparaTabela();
    const qint64 principal = ConexaoDe(Bdfb->FDCon);
    std::promise<void> escrito;
    std::shared_future<void> pode = escrito.get_future().share();
    qint64 conexao = 0;
    QThread* linha = nullptr;
    int lido = 0;
    LeituraParalela leitura([&](const QSqlDatabase& banco) {
        conexao = ConexaoDe(banco);
        linha = QThread::currentThread();
        pode.wait();
        lido = Valor(banco);
    });
    ExecutaTeste(Q("update PARALELA_T set VALOR=2 where ID=1"));
    escrito.set_value();
    leitura.Conclui();
    EXPECT_TRUE(leitura.EmParalelo());
    EXPECT_NE(conexao, principal);
    EXPECT_NE(linha, QThread::currentThread());
    EXPECT_EQ(lido, 1);

    LeituraParalela seguinte([&](const QSqlDatabase& banco) { lido = Valor(banco); });
    seguinte.Conclui();
    EXPECT_EQ(lido, 2);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// A failure of the read reaches the caller when it concludes, with the words a read on the main connection
// gives; nothing is shown from the read's thread. Without a second connection the read is done at once
// on the main one, and its failure comes at once.
TEST(LeituraParalela, FalhaChegaAoChamadorComAMensagemDaConexaoPrincipal) {
    PreparaTabela();
    const QString errada = Q("select NADA from TABELA_QUE_NAO_EXISTE");
    QString esperada;
    try {
        TNQuery q(errada);
    } catch (const ErroBanco& e) {
        esperada = e.Mensagem();
    }
    ASSERT_FALSE(esperada.isEmpty());
    const auto le = [&](const QSqlDatabase& banco) { TZorbQuery q(banco, errada, false); };

    LeituraParalela leitura(le);
    EXPECT_TRUE(leitura.EmParalelo());
    try {
        leitura.Conclui();
        ADD_FAILURE() << "sem erro";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.Mensagem(), esperada);
    }
    // Thrown once: a second conclusion has nothing left to tell.
    EXPECT_NO_THROW(leitura.Conclui());

    SegundaConexaoRecusada recusada;
    try {
        LeituraParalela naPrincipal(le);
        ADD_FAILURE() << "sem erro";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.Mensagem(), esperada);
    }
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST(LeituraParalela, SemSegundaConexaoLeNaPrincipalNaHora) {
    PreparaTabela();
    const qint64 principal = ConexaoDe(Bdfb->FDCon);
    SegundaConexaoRecusada recusada;
    qint64 conexao = 0;
    QThread* linha = nullptr;
    int lido = 0;
    LeituraParalela leitura([&](const QSqlDatabase& banco) {
        conexao = ConexaoDe(banco);
        linha = QThread::currentThread();
        lido = Valor(banco);
    });
    // Done already: what is written now doesn't change it.
    EXPECT_EQ(lido, 1);
    ExecutaTeste(Q("update PARALELA_T set VALOR=3 where ID=1"));
    leitura.Conclui();
    EXPECT_FALSE(leitura.EmParalelo());
    EXPECT_EQ(conexao, principal);
    EXPECT_EQ(linha, QThread::currentThread());
    EXPECT_EQ(lido, 1);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// The read's connection found gone (the server stopped, the connection shut down) is told as the
// session's own lost connection, once, from the main thread, and the program ends.
TEST(LeituraParalela, ConexaoPerdidaNaLeituraEncerraComoNaPrincipal) {
    PreparaTabela();
    QSqlDatabase propria = NovaConexaoTeste();
    ASSERT_TRUE(propria.isOpen());
    {
        TBdfb sessao(propria, false);
        std::optional<int> fim;
        sessao.EncerraPrograma = [&](int codigo) { fim = codigo; };
        TBdfb* anterior = std::exchange(Bdfb, &sessao);
        std::promise<qint64> id;
        std::promise<void> cortada;
        std::shared_future<void> pode = cortada.get_future().share();
        LeituraParalela leitura([&](const QSqlDatabase& banco) {
            id.set_value(ConexaoDe(banco));
            pode.wait();
            Valor(banco);
        });
        // Through the session's connection: ExecutaTeste would point Bdfb back to the binary's gateway.
        QSqlQuery corta(propria);
        ASSERT_TRUE(corta.exec(
            Q("delete from mon$attachments where mon$attachment_id=%1").arg(id.get_future().get())))
            << corta.lastError().text().toStdString();
        cortada.set_value();
        QThread* avisou = nullptr;
        Roteiro().EsperaMensagem(Q("A conexão com o servidor do banco de dados foi perdida."));
        Roteiro().Durante([&] { avisou = QThread::currentThread(); });
        EXPECT_THROW(leitura.Conclui(), AbortaSilencioso);
        Bdfb = anterior;
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{MsgConexaoPerdida})
            << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(avisou, QThread::currentThread());
        EXPECT_EQ(fim, TBdfb::CodigoSaidaConexaoPerdida);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    FechaConexaoFirebird(propria);
    Roteiro().Limpa();
}
