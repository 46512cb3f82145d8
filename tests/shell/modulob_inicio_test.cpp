// What the second data module's start-up takes from the shell: the web systems' addresses with their
// message, the updater fetched when missing, and the developer's reminders.
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/modulob_inicio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/servidores_locais.h"

#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const QString SemIp = QStringLiteral("Ip WebVesko não cadastrado.");

class ModuloBInicio : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        static const bool estrutura = [] {
            if (ValorTeste("select count(*) from rdb$relations where rdb$relation_name='CONFIG'").toInt() ==
                0) {
                const ModoDaExecucao comum(QString{});
                EstruturaBD();
            }
            return true;
        }();
        (void)estrutura;
        criou_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criou_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11222333000181','RJ')");
        vesko_ = ValorTeste("select ip_webvesko1 from config");
        venda_ = ValorTeste("select ip_webvenda from config");
        Roteiro().Limpa();
        QFile::remove(Atualizador());
        ApagaPastaTeste(plataforma::ArquivoPastaExecutavel("servidor"));
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("update config set ip_webvesko1=%1,ip_webvenda=%2")
                         .arg(Literal(vesko_), Literal(venda_)));
        if (criou_) ExecutaTeste("delete from config");
        QSettings(Ini(), QSettings::IniFormat).remove("Fabricante");
        QFile::remove(Atualizador());
        ModoDesenvolvedor = false;
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static QString Literal(const QVariant& v) { return v.isNull() ? "null" : "'" + v.toString() + "'"; }
    static QString Atualizador() { return plataforma::ArquivoPastaExecutavel("ZorbDownload.exe"); }
    static QString Ini() { return plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"); }
    static void Enderecos(const QString& vesko, const QString& venda) {
        ExecutaTeste(QStringLiteral("update config set ip_webvesko1=%1,ip_webvenda=%2")
                         .arg(Literal(vesko.isNull() ? QVariant() : vesko),
                              Literal(venda.isNull() ? QVariant() : venda)));
    }

private:
    bool criou_ = false;
    QVariant vesko_, venda_;
};

TEST_F(ModuloBInicio, EnderecosDosSistemasWeb) {
    struct Caso {
        QString vesko, venda, esperadoVesko, esperadoVenda;
    };
    const Caso casos[] = {
        {" 10.0.0.1 ", " 10.0.0.2 ", "10.0.0.1", "10.0.0.2"},
        {"10.0.0.1", {}, "10.0.0.1", "10.0.0.1"}, // the sales system falls back to the order system
        {{}, "10.0.0.2", "", "10.0.0.2"},
    };
    for (const Caso& c : casos) {
        Enderecos(c.vesko, c.venda);
        if (c.esperadoVesko.isEmpty()) Roteiro().EsperaMensagem(SemIp);
        EXPECT_EQ(TdmoB::Ip_WebVesko(), c.esperadoVesko);
        EXPECT_EQ(TdmoB::Ip_WebVenda(), c.esperadoVenda);
    }
    Enderecos({}, {});
    Roteiro().EsperaMensagem(SemIp);
    EXPECT_EQ(TdmoB::Ip_WebVenda(), "");
}

TEST_F(ModuloBInicio, AtualizadorBaixadoSoQuandoFalta) {
    const QByteArray programa(1100 * 1024, 'z');
    ServidorHttpLocal servidor([&](const PedidoHttp& p) {
        RespostaTeste r;
        if (p.caminho == "/zorb/ZorbDownload.exe") {
            r.corpo = programa;
            r.tipo = "application/octet-stream";
        } else {
            r.status = 404;
        }
        return r;
    });
    QSettings(Ini(), QSettings::IniFormat).setValue("Fabricante/Servidor", servidor.Endereco());
    EXPECT_TRUE(TdmoB::BaixaAtualizador());
    QFile f(Atualizador());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), programa.size());
    f.close();
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_TRUE(TdmoB::BaixaAtualizador()); // present: nothing fetched
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
}

TEST_F(ModuloBInicio, AtualizadorIncompletoNaoFicaNaPasta) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.corpo = QByteArray(2000, 'z');
        r.tamanhoAnunciado = 2'000'000; // the connection drops halfway
        return r;
    });
    QSettings(Ini(), QSettings::IniFormat).setValue("Fabricante/Servidor", servidor.Endereco());
    Roteiro().EsperaMensagem("Erro ao fazer Download. Tente novamente.");
    EXPECT_FALSE(TdmoB::BaixaAtualizador());
    EXPECT_FALSE(QFile::exists(Atualizador()));
}

// A shop offline (the maker's server unreachable) is not told so at every start; where the user asks for
// the update, it is told in words.
TEST_F(ModuloBInicio, ServidorForaDoArSoAvisaQuandoPedido) {
    const QString servidor = "http://127.0.0.1:" + QString::number(PortaFechada());
    QSettings(Ini(), QSettings::IniFormat).setValue("Fabricante/Servidor", servidor);
    for (int inicio = 0; inicio < 2; ++inicio)
        EXPECT_FALSE(TdmoB::BaixaAtualizador());
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(Atualizador()));
    Roteiro().EsperaMensagem("Não foi possível alcançar o servidor do fabricante (" + servidor);
    EXPECT_FALSE(TdmoB::AtualizadorDisponivel());
    EXPECT_FALSE(Roteiro().Mensagens().join(" | ").contains("código"));
}

// A web server that doesn't publish the updater (it may serve only the reference tables) has no on-line
// update: nothing is said at start, and "no update", in words, where the user asks for one.
TEST_F(ModuloBInicio, ServidorSemAtualizadorSoAvisaQuandoPedido) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.status = 404;
        r.tipo = "text/html";
        r.corpo = "<h1>Not Found</h1>";
        return r;
    });
    QSettings(Ini(), QSettings::IniFormat).setValue("Fabricante/Servidor", servidor.Endereco());
    for (int inicio = 0; inicio < 2; ++inicio)
        EXPECT_FALSE(TdmoB::BaixaAtualizador());
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    Roteiro().EsperaMensagem("Não há atualização on-line disponível");
    EXPECT_FALSE(TdmoB::AtualizadorDisponivel());
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    const QString dito = Roteiro().Mensagens().front();
    EXPECT_TRUE(dito.contains(servidor.Endereco())) << dito.toStdString();
    EXPECT_FALSE(dito.contains("código")) << dito.toStdString();
    EXPECT_FALSE(QFile::exists(Atualizador()));
}

TEST_F(ModuloBInicio, PastaDoFabricanteSemAtualizadorNaoAvisa) {
    EXPECT_FALSE(TdmoB::BaixaAtualizador());
    const QString pasta = plataforma::ArquivoPastaExecutavel("servidor/zorb");
    QDir().mkpath(pasta);
    QFile f(pasta + "/ZorbDownload.exe");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("programa");
    f.close();
    EXPECT_TRUE(TdmoB::BaixaAtualizador());
    EXPECT_TRUE(QFile::exists(Atualizador()));
}

TEST_F(ModuloBInicio, LembretesSoDoDesenvolvedorEDepoisDaData) {
    const QDateTime antes = DataHoraServidor;
    DataHoraServidor = QDateTime(QDate(2024, 5, 4), QTime(9, 0));
    TdmoB::LembretesFinaisDesenvolvedor(); // not in developer mode: nothing
    ModoDesenvolvedor = true;
    Roteiro().EsperaMensagem("Removi tabela MATERIAL em 16/05/2020.");
    TdmoB::LembretesFinaisDesenvolvedor();
    DataHoraServidor = QDateTime(QDate(2024, 5, 3), QTime(23, 0));
    TdmoB::LembretesFinaisDesenvolvedor(); // on the day itself: not yet
    DataHoraServidor = antes;
}

} // namespace
