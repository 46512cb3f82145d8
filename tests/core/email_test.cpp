#include "core/email.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "tests/support/armadilhas_na_pasta.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/servidores_locais.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Grava(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

ContaEmail ContaLocal(const ServidorSmtpLocal& servidor, const QString& usuario = "nfe@empresa.com.br",
                      const QString& senha = "segredo") {
    return ContaEmail{"127.0.0.1", servidor.Porta(), usuario, senha};
}

// Records the waits between attempts instead of blocking.
struct Esperas {
    std::vector<int> segundos;
    std::function<void(int)> Funcao() {
        return [this](int s) { segundos.push_back(s); };
    }
};

class Email : public ::testing::Test {
protected:
    void SetUp() override { Roteiro().Limpa(); }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }
    QTemporaryDir pasta;
    Esperas esperas;
};

const PedidoDialogo* UnicoDialogo() {
    return Roteiro().Mostrados().size() == 1 ? &Roteiro().Mostrados()[0] : nullptr;
}

} // namespace

TEST(ContaDoEnvio, PortaEContaConformeAConfiguracao) {
    const DadosFabricante fabricante{"https://fabricante", "smtp.fabricante.teste", "fabricante.teste",
                                     "Ab12Cd34"};
    struct Caso {
        const char* nome;
        ConfigEmail config;
        int porta;
        QString host, usuario, senha;
        ContaEmail esperada;
    } casos[] = {
        {"conta da empresa",
         {"2525", "nfe@empresa.com.br", "smtp.empresa.com.br", "s1"},
         0,
         "",
         "",
         "",
         {"smtp.empresa.com.br", 2525, "nfe@empresa.com.br", "s1"}},
        {"porta vazia é 587",
         {"", "a@b.com", "smtp.b.com", "s"},
         0,
         "",
         "",
         "",
         {"smtp.b.com", 587, "a@b.com", "s"}},
        {"porta em texto é 587",
         {"porta", "a@b.com", "smtp.b.com", "s"},
         0,
         "",
         "",
         "",
         {"smtp.b.com", 587, "a@b.com", "s"}},
        {"porta dada só quando a configurada não se lê",
         {"x", "a@b.com", "smtp.b.com", "s"},
         465,
         "",
         "",
         "",
         {"smtp.b.com", 465, "a@b.com", "s"}},
        {"porta configurada vence a dada",
         {"25", "a@b.com", "smtp.b.com", "s"},
         465,
         "",
         "",
         "",
         {"smtp.b.com", 25, "a@b.com", "s"}},
        {"sem conta própria vai pelo fabricante, seja qual for o smtp_nfe",
         {"", "", "smtp.empresa.com.br", "x"},
         0,
         "",
         "",
         "",
         {"smtp.fabricante.teste", 587, "nfe7@fabricante.teste", "Ab12Cd34"}},
        {"conta própria em branco conta como vazia",
         {"", "   ", "smtp.empresa.com.br", "x"},
         0,
         "",
         "",
         "",
         {"smtp.fabricante.teste", 587, "nfe7@fabricante.teste", "Ab12Cd34"}},
        {"sem conta própria, a conta dada",
         {"", "", "", ""},
         0,
         "smtp.dada.com",
         "eu@dada.com",
         "p",
         {"smtp.dada.com", 587, "eu@dada.com", "p"}},
        {"conta própria vence a dada",
         {"", "a@b.com", "smtp.b.com", "s"},
         0,
         "smtp.dada.com",
         "eu@dada.com",
         "p",
         {"smtp.b.com", 587, "a@b.com", "s"}},
    };
    for (const Caso& c : casos) {
        const ContaEmail conta = ContaDoEnvio(c.config, c.porta, c.host, c.usuario, c.senha, fabricante, 7);
        EXPECT_EQ(conta.servidor, c.esperada.servidor) << c.nome;
        EXPECT_EQ(conta.porta, c.esperada.porta) << c.nome;
        EXPECT_EQ(conta.usuario, c.esperada.usuario) << c.nome;
        EXPECT_EQ(conta.senha, c.esperada.senha) << c.nome;
    }
}

TEST_F(Email, DoisAnexosChegamComAsPartesMimeCertas) {
    ServidorSmtpLocal servidor({"PLAIN LOGIN", "nfe@empresa.com.br", "segredo"});
    const QString xml = pasta.filePath("35240112345678000190550010000001231000001234-nfe.XML");
    const QString pdf = pasta.filePath("danfe.pdf");
    QByteArray binario;
    for (int i = 0; i < 3000; ++i)
        binario += static_cast<char>(i % 256);
    Grava(xml, "<nfeProc versao=\"4.00\">\r\n<NFe/>\r\n.\r\n</nfeProc>");
    Grava(pdf, binario);
    // A long line, and a line holding only a dot, which would end the message if sent as it is.
    const QString html = "<html><body><p>Segue a nota fiscal eletrônica nº 123.</p>\n<p>" +
                         QString(200, 'x') + "</p>\n.\n<p>Depois do ponto</p></body></html>";
    Roteiro().EsperaMensagem("Email enviado com sucesso!");

    EXPECT_TRUE(EnviaEmailConta(ContaLocal(servidor),
                                "cliente@exemplo.com.br, Compras <compras@exemplo.com.br>",
                                "Nota Fiscal Eletrônica nº 123", html, xml, pdf, "Email enviado com sucesso!",
                                "Falhou", esperas.Funcao()));

    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const EmailRecebido mail = servidor.Recebidos()[0];
    EXPECT_EQ(mail.usuario, "nfe@empresa.com.br");
    EXPECT_EQ(mail.senha, "segredo");
    EXPECT_EQ(mail.remetente, "nfe@empresa.com.br");
    EXPECT_EQ(mail.destinatarios, QList<QByteArray>({"cliente@exemplo.com.br", "compras@exemplo.com.br"}));

    const ParteMime mensagem = LeParteMime(mail.dados);
    EXPECT_EQ(DecodificaCabecalho(mensagem.Cabecalho("subject")), "Nota Fiscal Eletrônica nº 123");
    EXPECT_EQ(mensagem.Cabecalho("from"), "nfe@empresa.com.br");
    EXPECT_TRUE(mensagem.Cabecalho("to").contains("compras@exemplo.com.br"));
    EXPECT_TRUE(mensagem.Cabecalho("content-type").startsWith("multipart/mixed"));
    const std::vector<ParteMime> partes = PartesMultipart(mensagem);
    ASSERT_EQ(partes.size(), 3u);

    EXPECT_TRUE(partes[0].Cabecalho("content-type").startsWith("text/html"));
    EXPECT_EQ(ParametroCabecalho(partes[0].Cabecalho("content-type"), "charset").toLower(), "utf-8");
    EXPECT_EQ(QString::fromUtf8(partes[0].Conteudo()), QString(html).replace("\n", "\r\n"));

    struct Anexo {
        QByteArray tipo;
        QByteArray nome;
        QByteArray conteudo;
    } anexos[] = {
        {"application/xml", "35240112345678000190550010000001231000001234-nfe.XML",
         "<nfeProc versao=\"4.00\">\r\n<NFe/>\r\n.\r\n</nfeProc>"},
        {"application/pdf", "danfe.pdf", binario},
    };
    for (int i = 0; i < 2; ++i) {
        const ParteMime& parte = partes[i + 1];
        EXPECT_EQ(parte.Cabecalho("content-type"), anexos[i].tipo);
        EXPECT_TRUE(parte.Cabecalho("content-disposition").startsWith("inline"));
        EXPECT_EQ(ParametroCabecalho(parte.Cabecalho("content-disposition"), "filename"), anexos[i].nome);
        EXPECT_EQ(parte.Cabecalho("content-transfer-encoding"), "base64");
        EXPECT_EQ(parte.Cabecalho("content-id"), "<123456789>");
        EXPECT_EQ(parte.Conteudo(), anexos[i].conteudo);
    }
    EXPECT_TRUE(esperas.segundos.empty());
}

TEST_F(Email, EntraComOMecanismoQueOServidorOferece) {
    for (const QByteArray& mecanismo : {QByteArray("PLAIN"), QByteArray("LOGIN")}) {
        ServidorSmtpLocal servidor({mecanismo, "nfe@empresa.com.br", "segredo"});
        EXPECT_TRUE(EnviaEmailConta(ContaLocal(servidor), "a@b.com", "Teste", "<p>x</p>", "", "", "", "",
                                    esperas.Funcao()));
        ASSERT_EQ(servidor.Recebidos().size(), 1u) << mecanismo.toStdString();
        EXPECT_EQ(servidor.Recebidos()[0].mecanismo, mecanismo);
    }
}

TEST_F(Email, AnexosEmBrancoNaoAnexamNada) {
    ServidorSmtpLocal servidor;
    EXPECT_TRUE(EnviaEmailConta(ContaLocal(servidor), "a@b.com", "Sem anexos", "<p>x</p>", "", "   ", "", "",
                                esperas.Funcao()));
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const std::vector<ParteMime> partes = PartesMultipart(LeParteMime(servidor.Recebidos()[0].dados));
    ASSERT_EQ(partes.size(), 1u);
    EXPECT_TRUE(partes[0].Cabecalho("content-type").startsWith("text/html"));
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << "sem textos, nada aparece";
}

// The mail is dated by the company's clock (the server's instant), not by this workstation's.
TEST_F(Email, DataDoEmailPeloRelogioDaEmpresa) {
    const QDateTime instante(QDate(2024, 4, 2), QTime(13, 0), Qt::UTC);
    const RelogioFixo relogio(instante);
    ServidorSmtpLocal servidor;
    EXPECT_TRUE(EnviaEmailConta(ContaLocal(servidor), "a@b.com", "Datado", "<p>x</p>", "", "", "", "",
                                esperas.Funcao()));
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const QByteArray data = LeParteMime(servidor.Recebidos()[0].dados).Cabecalho("date");
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(data), Qt::RFC2822Date), instante)
        << data.constData();
}

// What is mailed is what the reader of regular files read: a missing file, a link planted at the name (to a
// file the recipient must never see) and a named pipe are each told with the cause, and nothing is sent.
TEST_F(Email, AnexoQueNaoSeLeAvisaENaoEnvia) {
    const QString pdf = pasta.filePath("danfe.pdf");
    Grava(pdf, "pdf");
    const ArmadilhasNaPasta armadilhas(pasta.path(), "link.xml", "pipe.xml");
    ASSERT_TRUE(armadilhas.Criadas());
    const struct {
        QString anexo;
        const char* causa;
    } casos[] = {
        {pasta.filePath("nota.xml"), "O arquivo não existe."},
        {armadilhas.link, ArmadilhasNaPasta::CausaLink},
        {armadilhas.pipe, ArmadilhasNaPasta::CausaPipe},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.anexo.toStdString());
        Roteiro().Limpa();
        ServidorSmtpLocal servidor;
        Roteiro().EsperaMensagem("Anexo \"" + c.anexo +
                                 "\" não pôde ser lido: " + QString::fromUtf8(c.causa));
        Roteiro().EsperaMensagem("Atenção: não foi possível enviar o e-mail dessa nota eletrônica.");
        EXPECT_FALSE(EnviaEmailConta(
            ContaLocal(servidor), "a@b.com", "Nota", "<p>x</p>", pdf, "  " + c.anexo + " ", "Enviado",
            "Atenção: não foi possível enviar o e-mail dessa nota eletrônica.", esperas.Funcao()));
        EXPECT_EQ(servidor.Conexoes(), 0);
        ASSERT_EQ(Roteiro().Mostrados().size(), 2u);
        EXPECT_EQ(Roteiro().Mostrados()[1].segundos, 10);
    }
    EXPECT_FALSE(armadilhas.EsperouPeloPipe()) << "o envio esperou pelo pipe";
}

TEST_F(Email, EnvioRecusadoSeRepeteApos3579Segundos) {
    struct Caso {
        int falhas;
        std::vector<int> esperas;
        bool enviado;
    } casos[] = {
        {0, {}, true},
        {1, {3}, true},
        {4, {3, 5, 7, 9}, true},
        {5, {3, 5, 7, 9}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falhas);
        Roteiro().Limpa();
        esperas.segundos.clear();
        ServidorSmtpLocal servidor({"", "", "", c.falhas});
        Roteiro().EsperaMensagem(c.enviado ? "Email enviado" : "Não foi possível mandar o email");
        EXPECT_EQ(EnviaEmailConta(ContaLocal(servidor), "a@b.com", "Alerta", "<p>x</p>", "", "",
                                  "Email enviado", "Não foi possível mandar o email de auto-backup inativo.",
                                  esperas.Funcao()),
                  c.enviado);
        EXPECT_EQ(esperas.segundos, c.esperas);
        EXPECT_EQ(servidor.Recebidos().size(), c.enviado ? 1u : 0u);
        ASSERT_NE(UnicoDialogo(), nullptr);
        EXPECT_EQ(UnicoDialogo()->segundos, c.enviado ? 120 : 10);
    }
}

TEST_F(Email, SemConexaoOuLoginRecusadoNaoRepete) {
    ServidorSmtpLocal exigente({"PLAIN LOGIN", "nfe@empresa.com.br", "certa"});
    struct Caso {
        const char* nome;
        ContaEmail conta;
    } casos[] = {
        {"servidor fora do ar", {"127.0.0.1", PortaFechada(), "nfe@empresa.com.br", "certa"}},
        {"senha recusada", ContaLocal(exigente, "nfe@empresa.com.br", "errada")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        esperas.segundos.clear();
        Roteiro().EsperaMensagem("Não foi possível mandar o email de auto-backup inativo.");
        EXPECT_FALSE(EnviaEmailConta(c.conta, "a@b.com", "Alerta", "<p>x</p>", "", "", "",
                                     "Não foi possível mandar o email de auto-backup inativo.",
                                     esperas.Funcao()));
        EXPECT_TRUE(esperas.segundos.empty());
        ASSERT_NE(UnicoDialogo(), nullptr);
        EXPECT_EQ(UnicoDialogo()->segundos, 10);
    }
    EXPECT_TRUE(exigente.Recebidos().empty());
}

TEST_F(Email, FalhaSemTextoDeFalhaNaoMostraNada) {
    EXPECT_FALSE(EnviaEmailConta({"127.0.0.1", PortaFechada(), "a@b.com", ""}, "c@d.com", "x", "x", "", "",
                                 "Enviado", "  ", esperas.Funcao()));
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(Email, SemContaPropriaACaixaDoFabricanteEnviaEOServidorDaEmpresaNemEContatado) {
    // The fallback answers on 127.0.0.1; the company's server, configured but without an account, on
    // 127.0.0.2 at the same port, refusing every login.
    ServidorSmtpLocal fabricante({"PLAIN LOGIN", "", ""});
    ServidorSmtpLocal daEmpresa({"PLAIN LOGIN", "ninguem", "nada"}, QHostAddress("127.0.0.2"),
                                fabricante.Porta());
    if (daEmpresa.Porta() == 0) GTEST_SKIP() << "127.0.0.2 não está disponível";
    const ConfigEmail config{QString::number(fabricante.Porta()), "", "127.0.0.2", ""};
    const DadosFabricante dados{"", "127.0.0.1", "fabricante.teste", "Ab12Cd34"};
    const ContaEmail conta = ContaDoEnvio(config, 0, "", "", "", dados, 4);

    EXPECT_TRUE(
        EnviaEmailConta(conta, "a@b.com", "Alerta", "<p>x</p>", "", "", "", "Falhou", esperas.Funcao()));
    EXPECT_EQ(daEmpresa.Conexoes(), 0);
    ASSERT_EQ(fabricante.Recebidos().size(), 1u);
    EXPECT_EQ(fabricante.Recebidos()[0].remetente, "nfe4@fabricante.teste");
    EXPECT_EQ(fabricante.Recebidos()[0].usuario, "nfe4@fabricante.teste");
    EXPECT_EQ(fabricante.Recebidos()[0].senha, "Ab12Cd34");
}

TEST_F(Email, EnviaEmailSemConfiguracaoUsaACaixaSorteadaDoFabricante) {
    ServidorSmtpLocal fabricante;
    const QString ini = plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI");
    Grava(ini, "[Fabricante]\nServidorEmail=127.0.0.1\nDominioEmail=fabricante.teste\nSenhaEmail=Ab,12Cd3\n");
    TBdfb* const sessao = Bdfb;
    Bdfb = nullptr; // no CONFIG here: the port given is the one used
    Roteiro().EsperaMensagem("Enviado");
    EnviaEmail("a@b.com", "Alerta", "<p>x</p>", "", "", "Enviado", "Falhou", fabricante.Porta());
    Bdfb = sessao;
    QFile::remove(ini);
    ASSERT_EQ(fabricante.Recebidos().size(), 1u);
    static const QRegularExpression caixa("^nfe[0-9]@fabricante\\.teste$");
    EXPECT_TRUE(caixa.match(QString::fromUtf8(fabricante.Recebidos()[0].remetente)).hasMatch());
    EXPECT_EQ(fabricante.Recebidos()[0].senha, "Ab,12Cd3");
}

namespace {

TEST(EmailTls, SenhaSoVaiPorTlsForaDestaMaquina) {
    struct Caso {
        const char* servidor;
        const char* usuario;
        const char* senha;
        bool exige;
    } casos[] = {{"smtp.exemplo.com.br", "a@exemplo.com.br", "x", true},
                 {"smtp.exemplo.com.br", "", "x", true},
                 {"smtp.exemplo.com.br", "a@exemplo.com.br", "", true},
                 {"smtp.exemplo.com.br", "", "", false},
                 {"10.0.0.5", "a@b", "x", true},
                 {"127.0.0.1", "a@b", "x", false},
                 {"localhost", "a@b", "x", false},
                 {"127.0.0.1.exemplo.com", "a@b", "x", true}};
    for (const Caso& c : casos) {
        ContaEmail conta;
        conta.servidor = QString::fromUtf8(c.servidor);
        conta.usuario = QString::fromUtf8(c.usuario);
        conta.senha = QString::fromUtf8(c.senha);
        EXPECT_EQ(SmtpExigeTLS(conta), c.exige) << c.servidor << " " << c.usuario << " " << c.senha;
    }
}

} // namespace
