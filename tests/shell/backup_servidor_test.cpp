// The backup of a database that the Firebird server keeps, as scripts/servidor-firebird leaves it: the
// server runs as its own user, the database's folder and the executable's tempBZ2 are handed to it by
// scripts/entrega-pasta-servidor, and the program reaches the database through localhost. Run by ctest
// as shell_servidor_backup, under tests/support/com_servidor_firebird with the server run as firebird.
#include "core/conexao.h"
#include "core/frmmsgaguarda.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/mdmo.h"
#include "shell/mdmo_backup.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <bzlib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray Descompacta(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray entrada = f.readAll();
    bz_stream fluxo{};
    if (BZ2_bzDecompressInit(&fluxo, 0, 0) != BZ_OK) return {};
    QByteArray saida, bloco(1 << 20, '\0');
    fluxo.next_in = const_cast<char*>(entrada.constData());
    fluxo.avail_in = static_cast<unsigned>(entrada.size());
    int r = BZ_OK;
    while (r == BZ_OK) {
        fluxo.next_out = bloco.data();
        fluxo.avail_out = static_cast<unsigned>(bloco.size());
        r = BZ2_bzDecompress(&fluxo);
        saida.append(bloco.constData(), bloco.size() - fluxo.avail_out);
    }
    BZ2_bzDecompressEnd(&fluxo);
    return r == BZ_STREAM_END ? saida : QByteArray();
}

QString Dono(const QString& caminho) {
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%U:%a"), caminho});
    stat.waitForFinished(-1);
    return QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
}

class BackupPeloServidor : public InicioTeste {
protected:
    void SetUp() override {
        if (ServidorBancoTeste().isEmpty() || qEnvironmentVariable("ZORB_TESTES_SERVIDOR_DONO") != "firebird")
            GTEST_SKIP()
                << "Sem servidor Firebird rodando como firebird (a execução 'shell_servidor_backup' do "
                   "ctest o inicia quando roda como root).";
        InicioTeste::SetUp();
        pastaExeAntiga_ = qgetenv("ZORB_PASTA_EXE");
        // The installation's folder, of mode 0700 as a home is unless a test opens it.
        ASSERT_TRUE(instalacao_.isValid());
        const QString exe = instalacao_.filePath(QStringLiteral("exe"));
        ASSERT_TRUE(QDir().mkpath(exe));
        qputenv("ZORB_PASTA_EXE", QFile::encodeName(exe));
        trabalho_ = plataforma::ArquivoPastaExecutavel(QStringLiteral("tempBZ2"));
        // The reference tables the build ships beside zorb-criabase.
        const QByteArray tabelas =
            QFile::encodeName(QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase"))).absolutePath());
        GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"), "[Banco]\nSenha=" + SenhaBancoTeste.toUtf8() +
                                                                   "\n[Fabricante]\nServidor=" + tabelas +
                                                                   "/servidor\n");
    }
    void TearDown() override {
        if (!modulo) return;
        if (modulo->FDCon.isOpen()) modulo->FDCon.close();
        InicioTeste::TearDown();
        qputenv("ZORB_PASTA_EXE", pastaExeAntiga_);
    }
    // scripts/entrega-pasta-servidor on the folders: its exit code, and its messages in `erros`.
    static int Entrega(const QStringList& pastas, QString* erros = nullptr) {
        QProcess entrega;
        entrega.start(CaminhoFontes(QStringLiteral("scripts/entrega-pasta-servidor")), pastas);
        EXPECT_TRUE(entrega.waitForFinished(-1));
        if (erros) *erros = QString::fromUtf8(entrega.readAllStandardError());
        return entrega.exitCode();
    }
    // The database created through the server in `dados`, named in ZORB.CS; the program started on it.
    void Instala(const QString& dados) {
        dados_ = dados;
        banco_ = ServidorBancoTeste() + u':' + QDir(dados_).filePath(QStringLiteral("ZORB.FDB"));
        const ExecucaoCriaBase criacao = RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")),
                                                      {banco_}, plataforma::PastaExecutavel());
        ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
        // Made through the server on this machine, it has the zone the server runs in.
        ASSERT_EQ(FusoGravadoNaBase(banco_), qEnvironmentVariable("ZORB_TESTES_SERVIDOR_FUSO"));
        GravaArquivoExe(QStringLiteral("ZORB.CS"), banco_.toLocal8Bit() + "\r\n");
        ASSERT_TRUE(Inicia({QStringLiteral("BKSERV")}).Continua());
        TipoInstalacao = QChar('S');
        EmpresaDoGrupo = QChar('N');
        modulo->sdg = [this](const QString&, const QString&) { return escolha_; };
        modulo->Pausa = [](Moeda) {};
    }
    // Whether the server still takes a new connection.
    static bool ServidorAtende() {
        // The test database's helpers make their gateway the session's: the program's stays so.
        TBdfb* const sessao = Bdfb;
        QSqlDatabase outra = NovaConexaoTeste();
        Bdfb = sessao;
        const bool aberta = outra.isOpen();
        FechaConexaoFirebird(outra);
        return aberta;
    }

    QTemporaryDir instalacao_{QStringLiteral("/tmp/zorb_instalacao_XXXXXX")};
    QTemporaryDir destino_;
    QByteArray pastaExeAntiga_;
    QString dados_, trabalho_, banco_, escolha_;
};

TEST_F(BackupPeloServidor, CopiaFeitaPeloServidorNasPastasDoScriptERestauravel) {
    // Where the server can reach, as an installation's folders are.
    ASSERT_EQ(::chmod(QFile::encodeName(instalacao_.path()).constData(), 0755), 0);
    const QString dados = instalacao_.filePath(QStringLiteral("dados"));
    ASSERT_EQ(Entrega({dados, trabalho_}), 0);
    ASSERT_EQ(Dono(trabalho_), QStringLiteral("firebird:2770"));
    ASSERT_NO_FATAL_FAILURE(Instala(dados));
    ASSERT_EQ(Dono(QDir(dados_).filePath(QStringLiteral("ZORB.FDB"))).section(u':', 0, 0),
              QStringLiteral("firebird"));
    // A copy an interrupted backup left behind goes at the next backup.
    {
        QFile sobra(QDir(trabalho_).filePath(QStringLiteral("BK_BKSERV_20240101_0800.nbk")));
        ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
        sobra.write("sobra");
    }
    escolha_ = destino_.filePath(QStringLiteral("servidor.nbk.bz2"));
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + escolha_);
    modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
    EXPECT_TRUE(modulo->FDCon.isOpen());
    // Nothing of the database stays in the server's folder.
    EXPECT_EQ(QDir(trabalho_).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{});
    EXPECT_TRUE(ServidorAtende());

    const QByteArray copia = Descompacta(escolha_);
    ASSERT_GT(copia.size(), 100000);
    QTemporaryDir restauro;
    const QString nbk = restauro.filePath(QStringLiteral("copia.nbk"));
    const QString fdb = restauro.filePath(QStringLiteral("restaurado.fdb"));
    {
        QFile f(nbk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copia);
    }
    QProcess nbackup;
    nbackup.start(QStringLiteral("nbackup"), {QStringLiteral("-R"), fdb, nbk});
    ASSERT_TRUE(nbackup.waitForFinished(-1));
    ASSERT_EQ(nbackup.exitCode(), 0) << nbackup.readAllStandardError().toStdString();
    QString erro;
    QSqlDatabase restaurada = AbreConexaoFirebird(fdb, UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(restaurada.isOpen()) << erro.toStdString();
    {
        QSqlQuery q(restaurada);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from USUARIO")));
        ASSERT_TRUE(q.next());
        EXPECT_GE(q.value(0).toInt(), 1);
    }
    FechaConexaoFirebird(restaurada);
}

TEST_F(BackupPeloServidor, PastaDeTrabalhoQueOServidorNaoAlcancaERecusadaEOServidorSegueAtendendo) {
    // The executable's folder under a home of mode 0700; the database where the server reaches.
    QTemporaryDir servidor(QStringLiteral("/tmp/zorb_dados_servidor_XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(servidor.path()).constData(), 0755), 0);
    const QString dados = servidor.filePath(QStringLiteral("dados"));
    ASSERT_EQ(Entrega({dados}), 0);
    // The script checks as firebird each folder it hands over; this one is handed but of no use.
    QString erros;
    EXPECT_EQ(Entrega({trabalho_}, &erros), 2);
    EXPECT_TRUE(erros.contains(QStringLiteral("não alcança ") + trabalho_)) << erros.toStdString();
    ASSERT_EQ(Dono(trabalho_), QStringLiteral("firebird:2770"));
    ASSERT_NO_FATAL_FAILURE(Instala(dados));

    escolha_ = destino_.filePath(QStringLiteral("servidor.nbk.bz2"));
    Roteiro().EsperaMensagem(
        QStringLiteral("O Backup não foi feito: o servidor do banco de dados não alcança "
                       "a pasta de trabalho\r") +
        trabalho_ + QStringLiteral("\r\rRode scripts/servidor-firebird neste computador"));
    modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_FALSE(QFile::exists(escolha_));
    EXPECT_TRUE(ServidorAtende());
}

// The link to the server's work folder removed by a user tidying the executable's folder: the backup never
// makes a folder of hers in its place for the server to write in (which would stop it listening); it
// points to the script, and the server goes on answering.
TEST_F(BackupPeloServidor, LinkDaPastaDoServidorApagadoNaoViraPastaNovaEOServidorSegueAtendendo) {
    QTemporaryDir servidor(QStringLiteral("/tmp/zorb_dados_servidor_XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(servidor.path()).constData(), 0755), 0);
    const QString dados = servidor.filePath(QStringLiteral("dados"));
    const QString daquele = servidor.filePath(QStringLiteral("tempBZ2-usuario"));
    ASSERT_EQ(Entrega({dados, daquele}), 0);
    ASSERT_NO_FATAL_FAILURE(Instala(dados));
    escolha_ = destino_.filePath(QStringLiteral("servidor.nbk.bz2"));
    const QString mensagem =
        QStringLiteral(
            "O Backup não foi feito: o servidor do banco de dados não alcança a pasta de trabalho\r") +
        trabalho_ + QStringLiteral("\r\rRode scripts/servidor-firebird neste computador");
    // Removed, or left pointing nowhere.
    for (const bool pendente : {false, true}) {
        QFile::remove(trabalho_);
        if (pendente) {
            ASSERT_TRUE(QFile::link(servidor.filePath(QStringLiteral("sumiu")), trabalho_));
        }
        Roteiro().EsperaMensagem(mensagem);
        modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
        EXPECT_EQ(QFileInfo(trabalho_).isSymLink(), pendente);
        EXPECT_FALSE(QFileInfo(trabalho_).isDir());
        EXPECT_FALSE(QFile::exists(escolha_));
        EXPECT_TRUE(modulo->FDCon.isOpen());
        EXPECT_TRUE(ServidorAtende());
    }
    // Linked again, the backup goes through the server's folder and leaves nothing there.
    QFile::remove(trabalho_);
    ASSERT_TRUE(QFile::link(daquele, trabalho_));
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + escolha_);
    modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
    EXPECT_GT(Descompacta(escolha_).size(), 100000);
    EXPECT_EQ(QDir(daquele).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{});
    EXPECT_TRUE(ServidorAtende());
}

// The server's reach is judged as its own user, never as the folder's or the database's owner.
TEST_F(BackupPeloServidor, AlcanceDaPastaJulgadoComoOUsuarioDoServidor) {
    QTemporaryDir aberta(QStringLiteral("/tmp/zorb_alcance_XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(aberta.path()).constData(), 0755), 0);
    const QString entregue = aberta.filePath(QStringLiteral("entregue"));
    ASSERT_EQ(Entrega({entregue}), 0);
    const QString doUsuario = aberta.filePath(QStringLiteral("do_usuario"));
    ASSERT_TRUE(QDir().mkpath(doUsuario));
    ASSERT_EQ(::chmod(QFile::encodeName(doUsuario).constData(), 0755), 0);
    const QString fechada = instalacao_.filePath(QStringLiteral("tempBZ2"));
    ASSERT_TRUE(QDir().mkpath(fechada));
    const struct {
        QString pasta;
        bool alcanca;
    } casos[] = {
        {entregue, true},
        {doUsuario, false}, // hers, open to read but not to the server's writes
        {fechada, false},   // under a home of mode 0700
        {aberta.filePath("nao_existe"), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ServidorAlcancaPasta(c.pasta), c.alcanca) << c.pasta.toStdString();
}

} // namespace

namespace {

// SYSDBA's password on the server, changed through a connection of its own; put back on every way out.
class SenhaTrocadaNoServidor {
public:
    SenhaTrocadaNoServidor(const QString& banco, const QString& nova) : banco_(banco), nova_(nova) {
        trocada_ = Troca(SenhaBancoTeste, nova_);
    }
    ~SenhaTrocadaNoServidor() {
        if (trocada_) Troca(nova_, SenhaBancoTeste);
    }
    bool Trocada() const { return trocada_; }

private:
    bool Troca(const QString& atual, const QString& nova) const {
        TBdfb* const sessao = Bdfb;
        QString erro;
        QSqlDatabase c = AbreConexaoFirebird(banco_, UsuarioBancoTeste, atual, erro);
        Bdfb = sessao;
        bool feito = false;
        if (c.isOpen()) {
            QSqlQuery q(c);
            feito = q.exec(QStringLiteral("alter user SYSDBA password '") + nova + u'\'');
            c.commit();
        }
        FechaConexaoFirebird(c);
        return feito;
    }
    QString banco_, nova_;
    bool trocada_ = false;
};

} // namespace

// The server's password changed while the program stayed open (the script run again): the backup says the
// password differs, before the connection is closed for the copy, and the program goes on.
TEST_F(BackupPeloServidor, SenhaTrocadaNoServidorDitaComoSenhaEOProgramaSegue) {
    ASSERT_EQ(::chmod(QFile::encodeName(instalacao_.path()).constData(), 0755), 0);
    const QString dados = instalacao_.filePath(QStringLiteral("dados"));
    ASSERT_EQ(Entrega({dados, trabalho_}), 0);
    ASSERT_NO_FATAL_FAILURE(Instala(dados));
    SenhaTrocadaNoServidor troca(banco_, QStringLiteral("outra-senha-9"));
    ASSERT_TRUE(troca.Trocada());
    escolha_ = destino_.filePath(QStringLiteral("servidor.nbk.bz2"));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível fazer o Backup.\r\r") + MsgSenhaBancoDifere);
    modulo->BACKUP(QDateTime(QDate(2024, 4, 2), QTime(17, 45)));
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_FALSE(Bdfb->Perdida());
    EXPECT_FALSE(QFile::exists(escolha_));
}
