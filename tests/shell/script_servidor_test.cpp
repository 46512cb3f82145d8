// scripts/servidor-firebird on a copy of the checkout, against the throw-away server run as firebird (the
// service's port, files and folders pointed at it): a data root and executable under a folder of mode
// 0700, as a home is, the script run again on the layout it left, the passwords it must refuse, and the
// program's backup on what it left. Run by ctest as shell_servidor_backup.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/mdmo.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Grava(const QString& caminho, const QByteArray& conteudo, bool executavel = false) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    arquivo.close();
    if (executavel) arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);
}

QString Le(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

QString Dono(const QString& caminho) {
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%U:%a"), caminho});
    stat.waitForFinished(-1);
    return QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
}

class ScriptServidor : public InicioTeste {
protected:
    void SetUp() override {
        if (ServidorBancoTeste().isEmpty() || qEnvironmentVariable("ZORB_TESTES_SERVIDOR_DONO") != "firebird")
            GTEST_SKIP() << "Sem servidor Firebird rodando como firebird (a execução 'shell_servidor_backup' "
                            "do ctest o inicia quando roda como root).";
        InicioTeste::SetUp();
        pastaExeAntiga_ = qgetenv("ZORB_PASTA_EXE");
        ASSERT_TRUE(casa_.isValid());
        ASSERT_TRUE(servidor_.isValid());
        // The service's folders: /var/lib/firebird is open to all, its data folder is firebird's.
        ASSERT_EQ(::chmod(QFile::encodeName(servidor_.path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(servidor_.filePath(QStringLiteral("data"))));
        const passwd* firebird = ::getpwnam("firebird");
        ASSERT_NE(firebird, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(servidor_.filePath(QStringLiteral("data"))).constData(),
                          firebird->pw_uid, firebird->pw_gid),
                  0);
        Grava(servidor_.filePath(QStringLiteral("SYSDBA.password")), "ISC_PASSWORD=masterkey\n");
        Grava(servidor_.filePath(QStringLiteral("firebird.conf")), "");

        exe_ = casa_.filePath(QStringLiteral("copia/build/bin"));
        ASSERT_TRUE(QDir().mkpath(exe_));
        ASSERT_TRUE(QDir().mkpath(casa_.filePath(QStringLiteral("copia/scripts"))));
        for (const char* script : {"servidor-firebird", "entrega-pasta-servidor"})
            ASSERT_TRUE(QFile::copy(CaminhoFontes(QStringLiteral("scripts/") + script),
                                    casa_.filePath(QStringLiteral("copia/scripts/")) + script));
        Grava(casa_.filePath(QStringLiteral("copia/scripts/instala-e-compila")), "#!/usr/bin/env bash\n",
              true);
        ASSERT_TRUE(QFile::copy(CaminhoPrograma(QStringLiteral("zorb-instalacao")),
                                exe_ + QStringLiteral("/zorb-instalacao")));
        Grava(exe_ + QStringLiteral("/zorb-criabase"),
              "#!/usr/bin/env bash\nexec " +
                  QFile::encodeName(CaminhoPrograma(QStringLiteral("zorb-criabase"))) + " \"$@\"\n",
              true);
        GravaSenha(SenhaBancoTeste.toUtf8());
        qputenv("ZORB_PASTA_EXE", QFile::encodeName(exe_));
    }
    void TearDown() override {
        if (!modulo) return;
        if (modulo->FDCon.isOpen()) modulo->FDCon.close();
        InicioTeste::TearDown();
        qputenv("ZORB_PASTA_EXE", pastaExeAntiga_);
    }
    // The installation file as the script finds it, the reference tables the build ships beside
    // zorb-criabase named in it.
    void GravaSenha(const QByteArray& senha) {
        const QByteArray tabelas =
            QFile::encodeName(QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase"))).absolutePath());
        Grava(exe_ + QStringLiteral("/ZORB_INSTALACAO.INI"),
              "[Banco]\nSenha=" + senha + "\n[Fabricante]\nServidor=" + tabelas + "/servidor\n");
    }
    int Roda(const QStringList& argumentos = {}) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("ZORB_PASTA_EXE"));
        ambiente.insert(QStringLiteral("ZORB_RAIZ"), raiz());
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_PORTA"), Porta());
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_LOG"),
                        servidor_.filePath(QStringLiteral("firebird.log")));
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_CONF"),
                        servidor_.filePath(QStringLiteral("firebird.conf")));
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_SYSDBA"),
                        servidor_.filePath(QStringLiteral("SYSDBA.password")));
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_DADOS"), servidor_.filePath(QStringLiteral("data")));
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_TRABALHO"), trabalhoServidor());
        // No service of this machine is restarted by a test.
        ambiente.insert(QStringLiteral("ZORB_FIREBIRD_SERVICO"), QStringLiteral("zorb-teste-sem-servico"));
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
                QStringList{casa_.filePath(QStringLiteral("copia/scripts/servidor-firebird"))} + argumentos);
        if (!p.waitForFinished(-1)) return -1;
        saida_ = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    static QString Porta() { return ServidorBancoTeste().section(u'/', 1); }
    QString raiz() const { return casa_.filePath(QStringLiteral("raiz")); }
    QString bancoMovido() const { return servidor_.filePath(QStringLiteral("data/ZORB.FDB")); }
    QString trabalhoServidor() const { return servidor_.filePath(QStringLiteral("zorb/tempBZ2")); }

    // A home of mode 0700 holds the data root and the checkout; the server's folders are apart.
    QTemporaryDir casa_{QStringLiteral("/tmp/zorb_casa_XXXXXX")};
    QTemporaryDir servidor_{QStringLiteral("/tmp/zorb_var_lib_XXXXXX")};
    QTemporaryDir destino_;
    QByteArray pastaExeAntiga_;
    QString exe_, saida_;
};

TEST_F(ScriptServidor, CasaFechadaBancoETrabalhoNasPastasDoServidorDeNovoSemMudarEBackupFeito) {
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    const QString banco = raiz() + QStringLiteral("/dados/ZORB.FDB");
    EXPECT_EQ(QFileInfo(banco).symLinkTarget(), bancoMovido());
    EXPECT_EQ(Dono(bancoMovido()), QStringLiteral("firebird:660"));
    const QString tempBZ2 = exe_ + QStringLiteral("/tempBZ2");
    EXPECT_EQ(QFileInfo(tempBZ2).symLinkTarget(), trabalhoServidor());
    EXPECT_EQ(Dono(trabalhoServidor()), QStringLiteral("firebird:2770"));
    const QString linha = QStringLiteral("localhost/") + Porta() + u':' + bancoMovido();
    EXPECT_EQ(Le(exe_ + QStringLiteral("/ZORB.CS")), linha + u'\n');
    // The zone the server runs in is recorded by its name, not the one of the machine that made the database.
    const QString fuso = FusoGravadoNaBase(linha);
    EXPECT_EQ(fuso, qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO"));
    EXPECT_TRUE(saida_.contains(QStringLiteral("Fuso do servidor registrado: ") + fuso))
        << saida_.toStdString();

    // Again on the layout it left: the link is not taken for a missing database, and the zone found
    // recorded is said to be so.
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    EXPECT_FALSE(saida_.contains(QStringLiteral("Criando"))) << saida_.toStdString();
    EXPECT_FALSE(saida_.contains(QStringLiteral("movido"))) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Fuso do servidor já estava registrado: ") + fuso +
                                QStringLiteral(" (nada mudou).")))
        << saida_.toStdString();
    EXPECT_FALSE(saida_.contains(QStringLiteral("Fuso do servidor registrado"))) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Servidor pronto"))) << saida_.toStdString();
    EXPECT_EQ(QFileInfo(banco).symLinkTarget(), bancoMovido());
    EXPECT_EQ(Le(exe_ + QStringLiteral("/ZORB.CS")), linha + u'\n');

    // The program's backup goes through the server's own work folder and the server goes on answering.
    ASSERT_TRUE(Inicia({QStringLiteral("BKSERV")}).Continua());
    TipoInstalacao = QChar('S');
    EmpresaDoGrupo = QChar('N');
    const QString escolha = destino_.filePath(QStringLiteral("servidor.nbk.bz2"));
    modulo->sdg = [&](const QString&, const QString&) { return escolha; };
    modulo->Pausa = [](Moeda) {};
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso."));
    modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
    EXPECT_GT(QFileInfo(escolha).size(), 1000);
    EXPECT_EQ(QDir(trabalhoServidor()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{});
    QSqlDatabase outra = NovaConexaoTeste();
    EXPECT_TRUE(outra.isOpen());
    FechaConexaoFirebird(outra);
}

TEST_F(ScriptServidor, SenhaQueOServidorNaoReceberiaComoOProgramaERecusadaSemMudarNada) {
    // The first character the server would take otherwise is named with its place. Also one the
    // installation file's reader cuts (";" starts a comment) or unquotes, and one too short.
    const struct {
        const char* senha;
        const char* dito; // empty: refused before, for another cause
    } casos[] = {
        {"aspa'simples", "tem a aspa simples (') na posição 5, que o servidor não receberia"},
        {"frase com espaços", "tem um espaço na posição 6, que o servidor não receberia"},
        {"Ação€ñcerta", "tem o caractere \"ç\" na posição 2, que o servidor não receberia"},
        {"abc;defghij", ""},
        {"\"abcdefghi\"", ""},
        {"curta7", ""},
    };
    for (const auto& c : casos) {
        const char* senha = c.senha;
        GravaSenha(senha);
        EXPECT_EQ(Roda(), 1) << senha;
        EXPECT_TRUE(saida_.contains(QString::fromUtf8(c.dito))) << saida_.toStdString();
        EXPECT_TRUE(saida_.contains(QStringLiteral("Nada foi alterado."))) << saida_.toStdString();
        EXPECT_TRUE(saida_.contains(QStringLiteral("O programa não conseguirá entrar no banco")))
            << saida_.toStdString();
        EXPECT_FALSE(QFileInfo::exists(raiz())) << senha;
        EXPECT_FALSE(QFileInfo::exists(servidor_.filePath(QStringLiteral("firebird.log")))) << senha;
        EXPECT_FALSE(QFileInfo::exists(exe_ + QStringLiteral("/ZORB.CS"))) << senha;
        EXPECT_EQ(Le(servidor_.filePath(QStringLiteral("SYSDBA.password"))),
                  QStringLiteral("ISC_PASSWORD=masterkey\n"));
    }
    // SYSDBA's password is the one it was.
    QSqlDatabase outra = NovaConexaoTeste();
    EXPECT_TRUE(outra.isOpen());
    FechaConexaoFirebird(outra);
}

// A password the reader takes otherwise than written is refused naming the sign this one holds, and no other.
// A value zorb-criabase would refuse stops the script before anything changes: no password written into the
// file, no data root, no server log.
TEST_F(ScriptServidor, ArquivoQueACriacaoRecusariaRecusadoSemMudarNada) {
    const QByteArray conteudo =
        "[Fabricante]\nServidor=" +
        QFile::encodeName(QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase"))).absolutePath()) +
        "/servidor\n[Empresa]\nNFCe=talvez\n";
    Grava(exe_ + QStringLiteral("/ZORB_INSTALACAO.INI"), conteudo);
    EXPECT_EQ(Roda(), 1) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("ZORB_INSTALACAO.INI: [Empresa] NFCe deve ser S ou N.")))
        << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Nada foi alterado"))) << saida_.toStdString();
    EXPECT_EQ(Le(exe_ + QStringLiteral("/ZORB_INSTALACAO.INI")), QString::fromUtf8(conteudo));
    EXPECT_FALSE(QFileInfo::exists(raiz()));
    EXPECT_FALSE(QFileInfo::exists(servidor_.filePath(QStringLiteral("firebird.log"))));
    EXPECT_FALSE(QFileInfo::exists(exe_ + QStringLiteral("/ZORB.CS")));
}

TEST_F(ScriptServidor, SenhaLidaDeOutroModoNomeiaOSinalQueTem) {
    struct Caso {
        const char* senha;
        const char* sinal;
    };
    for (const Caso& c : {Caso{"@@senha123", "'@' no início"}, Caso{"abc\\\\defghij", "barra invertida"},
                          Caso{"\"abcdefghi\"", "aspas"}}) {
        GravaSenha(c.senha);
        EXPECT_EQ(Roda(), 1) << c.senha;
        EXPECT_TRUE(saida_.contains(QString::fromUtf8(c.sinal))) << saida_.toStdString();
        EXPECT_FALSE(saida_.contains(QStringLiteral("';'"))) << saida_.toStdString();
        EXPECT_TRUE(saida_.contains(QStringLiteral("Nada foi alterado."))) << saida_.toStdString();
    }
}

TEST_F(ScriptServidor, SenhaComOsSinaisSegurosETrocadaEOProgramaEntraComEla) {
    const QByteArray senha = "Zorb!#$%&()*+-./:<=>?@[]^_`{|}~9";
    GravaSenha(senha);
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Senha de SYSDBA trocada"))) << saida_.toStdString();
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("SYSDBA já usa a senha da instalação.")))
        << saida_.toStdString();
    QString erro;
    QSqlDatabase conexao = AbreConexaoFirebird(QStringLiteral("localhost/") + Porta() + u':' + bancoMovido(),
                                               UsuarioBancoTeste, QString::fromLatin1(senha), erro);
    EXPECT_TRUE(conexao.isOpen()) << erro.toStdString();
    // The rest of this run's tests use the server's first password.
    if (conexao.isOpen()) {
        QSqlQuery volta(conexao);
        EXPECT_TRUE(volta.exec(QStringLiteral("alter user SYSDBA password '") + SenhaBancoTeste + u'\''));
        conexao.commit();
    }
    FechaConexaoFirebird(conexao);
}

// A tempBZ2 an earlier backup on the embedded engine left files in, under a home the server can't reach:
// the script finds it can't finish before it moves anything.
TEST_F(ScriptServidor, TrabalhoAntigoComArquivosRecusadoAntesDeMoverOBanco) {
    const QString banco = raiz() + QStringLiteral("/dados/ZORB.FDB");
    ASSERT_TRUE(QDir().mkpath(raiz() + QStringLiteral("/dados")));
    const ExecucaoCriaBase criacao =
        RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {banco}, exe_);
    ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
    ASSERT_TRUE(QDir().mkpath(exe_ + QStringLiteral("/tempBZ2")));
    Grava(exe_ + QStringLiteral("/tempBZ2/BK_ZORB_20240101_0800.nbk.bz2"), "antigo");
    EXPECT_EQ(Roda(), 1) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("não está vazia"))) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Nada foi alterado."))) << saida_.toStdString();
    EXPECT_FALSE(QFileInfo(banco).isSymLink());
    EXPECT_TRUE(QFileInfo(banco).isFile());
    EXPECT_FALSE(QFileInfo::exists(bancoMovido()));
    EXPECT_FALSE(QFileInfo::exists(exe_ + QStringLiteral("/ZORB.CS")));
}

TEST_F(ScriptServidor, LinkParaBancoQueNaoExisteNaoViraBancoNovo) {
    ASSERT_TRUE(QDir().mkpath(raiz() + QStringLiteral("/dados")));
    const QString banco = raiz() + QStringLiteral("/dados/ZORB.FDB");
    ASSERT_TRUE(QFile::link(bancoMovido(), banco));
    EXPECT_EQ(Roda(), 1);
    EXPECT_TRUE(saida_.contains(banco + QStringLiteral(" aponta para ") + bancoMovido()))
        << saida_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bancoMovido()));
    EXPECT_EQ(QFileInfo(banco).symLinkTarget(), bancoMovido());
}

// A tempBZ2 link to a folder not yet made inside the home the server can't search: refused before anything
// changes, the folder not made (it would stay in the home, the server's and of no use to it).
TEST_F(ScriptServidor, LinkDeTrabalhoParaPastaQueOServidorNaoAlcancaRecusadoSemMudarNada) {
    const QString alvo = casa_.filePath(QStringLiteral("trabalho/tempBZ2"));
    ASSERT_TRUE(QFile::link(alvo, exe_ + QStringLiteral("/tempBZ2")));
    EXPECT_EQ(Roda(), 1) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(exe_ + QStringLiteral("/tempBZ2 aponta para ") + alvo))
        << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Nada foi alterado."))) << saida_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(casa_.filePath(QStringLiteral("trabalho"))));
    EXPECT_FALSE(QFileInfo::exists(raiz()));
    EXPECT_FALSE(QFileInfo::exists(servidor_.filePath(QStringLiteral("firebird.log"))));
    EXPECT_FALSE(QFileInfo::exists(exe_ + QStringLiteral("/ZORB.CS")));
}

// A relative tempBZ2 link whose path passes through the 0700 home but leads to the server's work folder:
// the script judges where it leads, as the program does, and goes on.
TEST_F(ScriptServidor, LinkRelativoDeTrabalhoJulgadoOndeLeva) {
    ASSERT_TRUE(QDir().mkpath(trabalhoServidor()));
    const passwd* firebird = ::getpwnam("firebird");
    ASSERT_NE(firebird, nullptr);
    for (const QString& pasta : {servidor_.filePath(QStringLiteral("zorb")), trabalhoServidor()})
        ASSERT_EQ(::chown(QFile::encodeName(pasta).constData(), firebird->pw_uid, firebird->pw_gid), 0);
    const QString relativo = QDir(exe_).relativeFilePath(trabalhoServidor());
    ASSERT_TRUE(relativo.startsWith(QLatin1String("..")));
    ASSERT_TRUE(QFile::link(relativo, exe_ + QStringLiteral("/tempBZ2")));
    EXPECT_EQ(Roda(), 0) << saida_.toStdString();
    EXPECT_FALSE(saida_.contains(QStringLiteral("tempBZ2 aponta para"))) << saida_.toStdString();
    EXPECT_EQ(QFileInfo(exe_ + QStringLiteral("/tempBZ2")).symLinkTarget(), trabalhoServidor());
}

// A port set by hand in the server's firebird.conf is the one the script listens for and names, with
// where it comes from, when nothing answers there.
TEST_F(ScriptServidor, PortaDoArquivoDoServidorNomeadaQuandoNinguemAtende) {
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const QString porta = QString::number(livre.serverPort());
    livre.close();
    Grava(servidor_.filePath(QStringLiteral("firebird.conf")),
          "# porta trocada à mão\nRemoteServicePort = " + porta.toLatin1() + "\n");
    EXPECT_EQ(Roda(), 1) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("não está atendendo na porta ") + porta + u'.'))
        << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("RemoteServicePort = ") + porta)) << saida_.toStdString();
    EXPECT_FALSE(saida_.contains(QStringLiteral("porta ") + Porta())) << saida_.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exe_ + QStringLiteral("/ZORB.CS")));
}

// The server's zone is recorded by its name, which reads the server's clock right in winter and in summer; a
// workstation reaching the server through 127.0.0.1 with its clock 16 h ahead can't move it, and is refused.
TEST_F(ScriptServidor, FusoRegistradoPeloNomeEEstacaoAdiantadaNaoOMuda) {
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    const QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    const QString linha = QStringLiteral("localhost/") + Porta() + u':' + bancoMovido();
    ASSERT_EQ(FusoGravadoNaBase(linha), fuso);

    ASSERT_TRUE(Inicia({QStringLiteral("BKSERV")}).Continua());
    EXPECT_LE(std::abs(Bdfb->InstanteServidor().secsTo(QDateTime::currentDateTimeUtc())), 5);
    // 10:00 on the server's wall clock, in UTC, in January and in July.
    const struct {
        const char* fuso;
        int janeiro, julho;
    } horas[] = {{"America/New_York", 15, 14}, {"America/Manaus", 14, 14}, {"Etc/UTC", 10, 10}};
    const auto hora = std::find_if(std::begin(horas), std::end(horas),
                                   [&](const auto& h) { return fuso == QLatin1String(h.fuso); });
    ASSERT_NE(hora, std::end(horas)) << fuso.toStdString();
    EXPECT_EQ(Bdfb->InstanteDoMotor(QDateTime(QDate(2027, 1, 15), QTime(10, 0))),
              QDateTime(QDate(2027, 1, 15), QTime(hora->janeiro, 0), Qt::UTC));
    EXPECT_EQ(Bdfb->InstanteDoMotor(QDateTime(QDate(2027, 7, 15), QTime(10, 0))),
              QDateTime(QDate(2027, 7, 15), QTime(hora->julho, 0), Qt::UTC));

    NovoCaso();
    GravaSenha(SenhaBancoTeste.toUtf8());
    GravaArquivoExe(QStringLiteral("ZORB.CS"),
                    (QStringLiteral("127.0.0.1/") + Porta() + u':' + bancoMovido()).toLocal8Bit() + "\r\n");
    RelogioDaMaquinaUtc = [] { return QDateTime::currentDateTimeUtc().addSecs(16 * 3600); };
    Roteiro().EsperaMensagem(QStringLiteral("acerte a data, a hora e o fuso dela"));
    const ResultadoInicio adiantada = Inicia({QStringLiteral("BKSERV")});
    RelogioDaMaquinaUtc = &QDateTime::currentDateTimeUtc;
    EXPECT_EQ(adiantada.desfecho, DesfechoInicio::FusoDoServidor);
    EXPECT_EQ(FusoGravadoNaBase(linha), fuso);
}

// A database whose recorded zone is not the one its server runs in (made in Manaus, served from elsewhere)
// dates nothing on a workstation whose clock is right, until the script on the server records the server's.
TEST_F(ScriptServidor, FusoDeOutroLugarNadaDataAteOScriptRegistrarODoServidor) {
    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    const QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    const QString linha = QStringLiteral("localhost/") + Porta() + u':' + bancoMovido();
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const QString outro =
        QTimeZone("America/Manaus").offsetFromUtc(agora) == QTimeZone(fuso.toUtf8()).offsetFromUtc(agora)
            ? QStringLiteral("Asia/Tokyo")
            : QStringLiteral("America/Manaus");
    GravaFusoNaBase(linha, outro);
    Roteiro().EsperaMensagem(QStringLiteral("o programa não será executado"));
    EXPECT_EQ(Inicia({QStringLiteral("BKSERV")}).desfecho, DesfechoInicio::FusoDoServidor);
    EXPECT_EQ(FusoGravadoNaBase(linha), outro);

    ASSERT_EQ(Roda(), 0) << saida_.toStdString();
    EXPECT_TRUE(saida_.contains(QStringLiteral("Fuso do servidor registrado: ") + fuso))
        << saida_.toStdString();
    NovoCaso();
    GravaSenha(SenhaBancoTeste.toUtf8());
    GravaArquivoExe(QStringLiteral("ZORB.CS"), linha.toLocal8Bit() + "\r\n");
    ASSERT_TRUE(Inicia({QStringLiteral("BKSERV")}).Continua());
    EXPECT_LE(std::abs(Bdfb->InstanteServidor().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

// Given a database made through this machine's server (not the data root's), the script serves that one and
// records its zone, whatever zone it held.
TEST_F(ScriptServidor, FusoRegistradoNoBancoDadoComoArgumento) {
    const QString caminho = servidor_.filePath(QStringLiteral("data/OUTRO.FDB"));
    const QString linha = QStringLiteral("localhost/") + Porta() + u':' + caminho;
    const ExecucaoCriaBase criacao =
        RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {linha}, exe_);
    ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
    GravaFusoNaBase(linha, QStringLiteral("Asia/Tokyo"));

    ASSERT_EQ(Roda({linha}), 0) << saida_.toStdString();

    const QString fuso = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO");
    EXPECT_EQ(FusoGravadoNaBase(linha), fuso);
    EXPECT_TRUE(saida_.contains(QStringLiteral("Fuso do servidor registrado: ") + fuso))
        << saida_.toStdString();
    EXPECT_EQ(Le(exe_ + QStringLiteral("/ZORB.CS")), linha + u'\n');
    // The data root's own database was neither made nor touched.
    EXPECT_FALSE(QFileInfo::exists(raiz() + QStringLiteral("/dados/ZORB.FDB")));
}

} // namespace
