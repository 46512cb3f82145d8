// The backup of the installed database and the auto-backup alert: real nbackup copies, bzip2 files read
// back with libbz2 and restored with the Firebird tool, the alert received by an SMTP server on 127.0.0.1.
#include "core/conexao.h"
#include "core/frmmsgaguarda.h"
#include "core/gravaarquivo.h"
#include "core/relogio_empresa.h"
#include "core/rotina_em_curso.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/mdmo.h"
#include "shell/mdmo_backup.h"
#include "tests/shell/base_instalada.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/arquivos_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/servidores_locais.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <bzlib.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString Titulo = QStringLiteral("BKTESTE");
const QDateTime Momento(QDate(2024, 4, 2), QTime(17, 45, 12));
const QString NomeGerado = QStringLiteral("BK_BKTESTE_20240402_1745");

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The whole file decompressed with libbz2; empty when it is not a complete bzip2 stream.
QByteArray Descompacta(const QString& caminho) {
    const QByteArray entrada = LeArquivo(caminho);
    bz_stream fluxo{};
    if (BZ2_bzDecompressInit(&fluxo, 0, 0) != BZ_OK) return {};
    QByteArray saida;
    QByteArray bloco(1 << 20, '\0');
    fluxo.next_in = const_cast<char*>(entrada.constData());
    fluxo.avail_in = static_cast<unsigned>(entrada.size());
    int r = BZ_OK;
    while (r == BZ_OK) {
        fluxo.next_out = bloco.data();
        fluxo.avail_out = static_cast<unsigned>(bloco.size());
        r = BZ2_bzDecompress(&fluxo);
        saida.append(bloco.constData(), bloco.size() - fluxo.avail_out);
        if (r == BZ_OK && fluxo.avail_in == 0 && fluxo.avail_out > 0) break;
    }
    BZ2_bzDecompressEnd(&fluxo);
    return r == BZ_STREAM_END ? saida : QByteArray();
}

bool MesmoDispositivo(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

class Backup : public InicioTeste {
protected:
    void SetUp() override {
        InicioTeste::SetUp();
        ConfiguraServidor();
        ASSERT_TRUE(Inicia({Titulo}).Continua());
        TipoInstalacao = QChar('S');
        EmpresaDoGrupo = QChar('N');
        // A folder on another disk than the database, as the user is asked to choose.
        outroDisco = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zorb_bk_XXXXXX"));
        ASSERT_TRUE(outroDisco->isValid());
        if (MesmoDispositivo(outroDisco->path(), CaminhoBaseInstalada()))
            GTEST_SKIP() << "no second disk for the backup folder";
        trabalho = plataforma::ArquivoPastaExecutavel(QStringLiteral("tempBZ2"));
        ApagaPastaTeste(trabalho);
        ExecutaNaBase(QStringLiteral("update KERNEL set K_DH_BACKUP=null,K_CAMINHO_BK=null"));
        modulo->sdg = [this](const QString& pasta, const QString& nome) {
            pastasIniciais << pasta;
            nomesPropostos << nome;
            return escolha;
        };
        modulo->Pausa = [this](Moeda) {
            caixaNaPausa = !frmMsgAguarda.isNull();
            conexaoNaPausa = modulo->FDCon.isOpen();
        };
    }
    void TearDown() override {
        ApagaPastaTeste(trabalho);
        InicioTeste::TearDown();
    }
    QString Destino() const { return QDir(outroDisco->path()).filePath(NomeGerado + ".nbk.bz2"); }
    // Files and links, a dangling one too.
    QStringList Arquivos(const QString& pasta) const {
        return QDir(pasta).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> outroDisco;
    QString trabalho;
    QString escolha;
    QStringList pastasIniciais, nomesPropostos;
    bool caixaNaPausa = false, conexaoNaPausa = true;
};

TEST_F(Backup, CopiaCompactadaRestauravelNoArquivoEscolhido) {
    // The name typed in the dialog is the file's; the message says where it went.
    const QString digitado = QDir(outroDisco->path()).filePath(QStringLiteral("copia_de_sexta.bz2"));
    escolha = digitado;
    // What interrupted backups left: whole uncompressed copies and unfinished files.
    ASSERT_TRUE(QDir().mkpath(trabalho));
    for (const char* sobra : {"BK_BKTESTE_20240301_0900.nbk", "BK_BKTESTE_20240301_0900.nbk.bz2.parcial"}) {
        QFile f(QDir(trabalho).filePath(QLatin1String(sobra)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sobra");
    }
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + digitado);
    modulo->BACKUP(Momento);

    EXPECT_EQ(nomesPropostos, QStringList{NomeGerado + ".nbk.bz2"});
    EXPECT_EQ(Arquivos(outroDisco->path()), QStringList{QStringLiteral("copia_de_sexta.bz2")});
    // Both copies hold the users' passwords: nothing stays in the work folder, leftovers gone too.
    EXPECT_EQ(Arquivos(trabalho), QStringList{});
    // Owner-only where it was taken.
    EXPECT_EQ(ModoArquivo(digitado), 0600);
    ASSERT_TRUE(QFile::rename(digitado, Destino()));
    EXPECT_TRUE(caixaNaPausa) << "the long work must show the wait box";
    EXPECT_FALSE(conexaoNaPausa) << "the copy is taken with the connection closed";
    EXPECT_TRUE(frmMsgAguarda.isNull());
    EXPECT_TRUE(modulo->FDCon.isOpen());

    const QByteArray bz2 = LeArquivo(Destino());
    EXPECT_TRUE(bz2.startsWith("BZh9")) << "900 kB blocks";
    const QByteArray copia = Descompacta(Destino());
    ASSERT_GT(copia.size(), 100000);

    // The Firebird tool restores it into a database that opens and holds the data.
    QTemporaryDir restauro;
    const QString nbk = restauro.filePath(QStringLiteral("copia.nbk"));
    const QString fdb = restauro.filePath(QStringLiteral("nova.fdb"));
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
    QSqlDatabase nova = AbreConexaoFirebird(fdb, UsuarioBancoTeste, SenhaBancoTeste, erro);
    ASSERT_TRUE(nova.isOpen()) << erro.toStdString();
    {
        QSqlQuery q(nova);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from KERNEL")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from USUARIO")));
        ASSERT_TRUE(q.next());
        EXPECT_GE(q.value(0).toInt(), 1);
    }
    FechaConexaoFirebird(nova);

    EXPECT_EQ(ValorNaBase(QStringLiteral("select K_CAMINHO_BK from KERNEL")).toString(), outroDisco->path());
    EXPECT_EQ(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).toDateTime(), Momento);

    // The same minute again replaces the file; the last folder is offered first.
    QFile::remove(Destino());
    {
        QFile velho(Destino());
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("antigo");
    }
    escolha = Destino();
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + Destino());
    modulo->BACKUP(Momento.addSecs(30));
    EXPECT_EQ(pastasIniciais.value(1), outroDisco->path());
    EXPECT_EQ(Arquivos(outroDisco->path()), QStringList{NomeGerado + ".nbk.bz2"});
    EXPECT_GT(Descompacta(Destino()).size(), 100000);
}

// A name typed with another extension was taken as the file to replace: the database itself, the program
// or any other file of the folder became the compressed copy.
TEST_F(Backup, NomeQueNaoEhBz2NaoSubstituiNada) {
    const QString banco = CaminhoBaseInstalada();
    const QByteArray bancoAntes = LeArquivo(banco);
    const struct {
        const char* descricao;
        QString escolhido;
    } casos[] = {
        {"banco de outra empresa", QDir(outroDisco->path()).filePath(QStringLiteral("EMPRESA2.FDB"))},
        {"programa", QDir(outroDisco->path()).filePath(QStringLiteral("zorb.exe"))},
        {"sem extensão própria", QDir(outroDisco->path()).filePath(QStringLiteral("copia.bz2.txt"))},
        {"o próprio banco", banco},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        const bool existente = c.escolhido != banco;
        if (existente) {
            QFile f(c.escolhido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("dados de antes");
        }
        escolha = c.escolhido;
        Roteiro().EsperaMensagem(
            QStringLiteral("O Backup não foi feito: o arquivo escolhido não termina em .bz2"));
        modulo->BACKUP(Momento);
        EXPECT_FALSE(Roteiro().Pendentes());
        if (existente) EXPECT_EQ(LeArquivo(c.escolhido), "dados de antes");
        EXPECT_TRUE(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).isNull());
        EXPECT_TRUE(Arquivos(trabalho).isEmpty());
        EXPECT_TRUE(modulo->FDCon.isOpen());
        Roteiro().Limpa();
    }
    EXPECT_EQ(LeArquivo(banco).size(), bancoAntes.size());
}

TEST_F(Backup, NoDiscoDoBancoPerguntaENaoDeixaNada) {
    QTemporaryDir mesmoDisco(QDir(QFileInfo(CaminhoBaseInstalada()).absolutePath()).filePath("bk_XXXXXX"));
    escolha = mesmoDisco.filePath(QStringLiteral("x.bz2"));
    Roteiro().RespondeSN(false, QStringLiteral("Tem certeza que deseja fazer o Backup no próprio disco?"));
    modulo->BACKUP(Momento);
    ASSERT_FALSE(Roteiro().Mostrados().empty());
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");
    EXPECT_TRUE(Arquivos(mesmoDisco.path()).isEmpty());
    EXPECT_TRUE(Arquivos(trabalho).isEmpty());
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).isNull());
}

TEST_F(Backup, DriveCDoWindowsPergunta) {
    EXPECT_TRUE(
        BackupNoProprioDisco(QStringLiteral("C:\\backup\\x.bz2"), QStringLiteral("srv:/dados/z.fdb")));
    EXPECT_TRUE(BackupNoProprioDisco(QStringLiteral("c:/backup"), QStringLiteral("srv:/dados/z.fdb")));
    EXPECT_FALSE(BackupNoProprioDisco(QStringLiteral("D:\\backup"), QStringLiteral("srv:/dados/z.fdb")));
}

// The questions are asked with the connection open: one left open past the clock's reading is no lost
// connection, and the copy still goes.
TEST_F(Backup, PerguntasAbertasNaoFechamAConexao) {
    QTemporaryDir mesmoDisco(QDir(QFileInfo(CaminhoBaseInstalada()).absolutePath()).filePath("bk_XXXXXX"));
    const QString arquivo = mesmoDisco.filePath(QStringLiteral("x.bz2"));
    QStringList abertaEm;
    modulo->sdg = [&](const QString&, const QString&) {
        if (modulo->FDCon.isOpen() && Bdfb->sDateTime().isValid()) abertaEm << QStringLiteral("escolha");
        return arquivo;
    };
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja fazer o Backup no próprio disco?"));
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + arquivo);
    modulo->BACKUP(Momento);
    EXPECT_EQ(abertaEm, QStringList{QStringLiteral("escolha")});
    EXPECT_EQ(Roteiro().Mensagens().size(), 1) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(conexaoNaPausa) << "closed for the copy only";
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_GT(Descompacta(arquivo).size(), 100000);
    EXPECT_EQ(Arquivos(trabalho), QStringList{});
}

// Links planted in the work folder under the names a backup of that minute would use: nothing is written
// through them, what they name stays as it was, and none of them stays behind.
TEST_F(Backup, LinksPlantadosNaPastaDeTrabalhoNaoSaoSeguidosNemFicam) {
    ASSERT_TRUE(QDir().mkpath(trabalho));
    QTemporaryDir fora;
    const QString alvo = fora.filePath(QStringLiteral("alheio"));
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alheio");
    }
    const QDir pasta(trabalho);
    ASSERT_TRUE(QFile::link(alvo, pasta.filePath(NomeGerado + ".nbk.bz2")));
    ASSERT_TRUE(QFile::link(alvo, pasta.filePath(NomeGerado + ".nbk")));
    ASSERT_TRUE(QFile::link(fora.filePath(QStringLiteral("nao_existe")),
                            pasta.filePath(NomeGerado + ".nbk.bz2.parcial")));
    escolha = Destino();
    Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") + Destino());
    modulo->BACKUP(Momento);
    EXPECT_EQ(LeArquivo(alvo), QByteArray("alheio"));
    EXPECT_FALSE(QFileInfo::exists(fora.filePath(QStringLiteral("nao_existe"))));
    EXPECT_EQ(Arquivos(trabalho), QStringList{});
    EXPECT_GT(Descompacta(Destino()).size(), 100000);
}

// A copy that can't be written says why, in the user's words, and leaves nothing in the work folder.
TEST_F(Backup, CopiaQueFalhaDizACausaENaoDeixaNada) {
    escolha = QDir(outroDisco->path()).filePath(QStringLiteral("nao_existe/x.bz2"));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível concluir o Backup.\r\rA pasta não existe."));
    modulo->BACKUP(Momento);
    EXPECT_EQ(Arquivos(trabalho), QStringList{});
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).isNull());
}

TEST_F(Backup, RecusadoComOBancoTravadoParaBackup) {
    // What "nbackup -L" does, from this process: the embedded engine keeps the file to itself.
    ExecutaNaBase(QStringLiteral("alter database begin backup"));
    struct Destrava {
        ~Destrava() { ExecutaNaBase(QStringLiteral("alter database end backup")); }
    } destrava;
    escolha = QDir(outroDisco->path()).filePath(QStringLiteral("x.bz2"));
    Roteiro().EsperaMensagem(QStringLiteral("Backup em andamento."));
    modulo->BACKUP(Momento);
    EXPECT_TRUE(Arquivos(outroDisco->path()).isEmpty());
    EXPECT_TRUE(Arquivos(trabalho).isEmpty());
    EXPECT_TRUE(modulo->FDCon.isOpen());
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).isNull());
}

// The moment a new database was made is no backup: only a backup records where it went.
TEST_F(Backup, CopiaClienteSoMostraOUltimo) {
    TipoInstalacao = QChar('C');
    const struct {
        const char* pasta;
        const char* ultimo;
    } casos[] = {
        {"'/dados/copias'", "Ultimo backup: 30/03/2024 10:20:30"},
        {"NULL", "Ultimo backup: nenhum backup deste banco foi feito até agora"},
    };
    for (const auto& c : casos) {
        ExecutaNaBase(QStringLiteral("update KERNEL set K_DH_BACKUP='2024-03-30 10:20:30',K_CAMINHO_BK=%1")
                          .arg(QLatin1String(c.pasta)));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.ultimo) +
                                 QStringLiteral("\r\rO Backup deve ser feito no Servidor"));
        modulo->BACKUP(Momento);
        EXPECT_FALSE(Roteiro().Pendentes()) << c.pasta;
    }
    EXPECT_TRUE(nomesPropostos.isEmpty());
    EXPECT_TRUE(modulo->FDCon.isOpen());
}

TEST_F(Backup, CanceladoNaEscolhaNaoFazNada) {
    escolha.clear();
    modulo->BACKUP(Momento);
    EXPECT_EQ(nomesPropostos.size(), 1);
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
    EXPECT_TRUE(Arquivos(trabalho).isEmpty());
    EXPECT_TRUE(modulo->FDCon.isOpen());
}

TEST_F(Backup, GrupoSemAutorizacaoNaoFazNada) {
    EmpresaDoGrupo = QChar('S');
    auto operador = std::make_shared<RespondeOperador>(false);
    ProvedorDoTeste provedor(operador);
    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
    modulo->BACKUP(Momento);
    EXPECT_EQ(operador->Perguntas(), 1);
    EXPECT_TRUE(nomesPropostos.isEmpty());
    EXPECT_TRUE(modulo->FDCon.isOpen());
}

// A group company's backup records its administrator's authorization only once the copy is in place, with
// the date of the backup: a wrong password or a copy that can't be written leave no record.
TEST_F(Backup, GrupoRegistraAutorizacaoSoComOBackupFeito) {
    EmpresaDoGrupo = QChar('S');
    const QString operacao = NomeOperacao(OperacaoGuardada::BackupDeEmpresaDoGrupo);
    enum class Fim { SenhaErrada, Falhou, Feito };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feito}) {
        SCOPED_TRACE(int(fim));
        ExecutaNaBase(QStringLiteral("delete from autorizacao_operacao"));
        ExecutaNaBase(QStringLiteral("update KERNEL set K_DH_BACKUP=null,K_CAMINHO_BK=null"));
        escolha = fim == Fim::Falhou ? QDir(outroDisco->path()).filePath(QStringLiteral("nao_existe/x.bz2"))
                                     : Destino();
        auto operador = std::make_shared<RespondeOperador>(fim != Fim::SenhaErrada);
        {
            ProvedorDoTeste provedor(operador);
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Falhou)
                Roteiro().EsperaMensagem(
                    QStringLiteral("Não foi possível concluir o Backup.\r\rA pasta não existe."));
            if (fim == Fim::Feito)
                Roteiro().EsperaMensagem(QStringLiteral("Backup feito com sucesso.\r\rArquivo: ") +
                                         Destino());
            modulo->BACKUP(Momento);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(operador->Perguntas(), 1);
        const bool feito = fim == Fim::Feito;
        EXPECT_EQ(QFile::exists(Destino()), feito);
        EXPECT_EQ(ValorNaBase(QStringLiteral("select K_DH_BACKUP from KERNEL")).toDateTime(),
                  feito ? Momento : QDateTime());
        EXPECT_EQ(
            ValorNaBase(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='") +
                        operacao + u'\'')
                .toInt(),
            feito ? 1 : 0);
        EXPECT_EQ(ValorNaBase(QStringLiteral("select count(*) from autorizacao_operacao")).toInt(),
                  feito ? 1 : 0);
    }
    EXPECT_TRUE(modulo->FDCon.isOpen());
}

TEST(BackupArquivos, CompactacaoFalhaSemDeixarArquivo) {
    QTemporaryDir pasta;
    const QString destino = pasta.filePath(QStringLiteral("x.bz2"));
    EXPECT_FALSE(CompactaBZ2(pasta.filePath(QStringLiteral("nao_existe")), destino));
    EXPECT_FALSE(QFile::exists(destino));
    EXPECT_FALSE(CompactaBZ2(CaminhoBaseInstalada(), pasta.filePath(QStringLiteral("sem/pasta.bz2"))));
    EXPECT_EQ(CausaFalhaGravacao(), QStringLiteral("A pasta não existe."));
    // A name that exists, a link to nowhere above all, is never written through.
    const QString link = pasta.filePath(QStringLiteral("link.bz2"));
    ASSERT_TRUE(QFile::link(pasta.filePath(QStringLiteral("alvo")), link));
    EXPECT_FALSE(CompactaBZ2(CaminhoBaseInstalada(), link));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("alvo"))));

    // Several reads of the source and an empty file both come back whole.
    const QString origem = pasta.filePath(QStringLiteral("dados"));
    QByteArray dados;
    for (qint64 i = 0; i < 300000; ++i)
        dados.append(QByteArray::number(i * 7919 % 104729));
    for (const QByteArray& conteudo : {dados, QByteArray()}) {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.close();
        int chamadas = 0;
        QFile::remove(destino);
        ASSERT_TRUE(CompactaBZ2(origem, destino, [&](qint64 lidos, qint64 total) {
            ++chamadas;
            EXPECT_LE(lidos, total);
        }));
        EXPECT_GE(chamadas, 1);
        EXPECT_EQ(Descompacta(destino), conteudo);
    }
}

TEST(BackupArquivos, AlertaSoDepoisDeDuasHoras) {
    const QDateTime ultimo(QDate(2024, 4, 2), QTime(10, 0, 0));
    EXPECT_FALSE(AutoBackupParado(ultimo.addSecs(119 * 60), ultimo));
    EXPECT_TRUE(AutoBackupParado(ultimo.addSecs(121 * 60), ultimo));
    EXPECT_FALSE(AutoBackupParado(ultimo.addSecs(121 * 60), QDateTime()));
    EXPECT_EQ(NomeArquivoBackup("Zorb", QDateTime(QDate(2024, 4, 2), QTime(17, 45))),
              QStringLiteral("BK_Zorb_20240402_1745"));
    EXPECT_EQ(DestinatariosAutoBK("Suporte@Fab.exemplo", "A@Cliente.exemplo;b@cliente.exemplo"),
              QStringLiteral("suporte@fab.exemplo;a@cliente.exemplo;b@cliente.exemplo"));
}

class AlertaAutoBackup : public InicioTeste {
protected:
    void SetUp() override {
        InicioTeste::SetUp();
        ConfiguraServidor();
        GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                        "[Suporte]\nEmail=Suporte@Fabricante.exemplo\n");
        ASSERT_TRUE(Inicia().Continua());
        EmpresaDoGrupo = QChar('S');
        UsuarioAtual = QStringLiteral("MARIA");
        CNPJEmpresa = QStringLiteral("12345678000190");
        config = ValorNaBase(QStringLiteral("select smtp_porta from CONFIG")).toString();
        ExecutaNaBase(
            QStringLiteral("update CONFIG set email_nfe='zorb@cliente.exemplo',smtp_nfe='127.0.0.1',"
                           "email_senha_nfe='x',smtp_porta='%1',pro_nome='Loja Ação'")
                .arg(servidor.Porta()));
        ExecutaNaBase(QStringLiteral(
            "update KERNEL set K_EMAIL_AUTO_BK='Dono@Cliente.exemplo',K_MONITORA_AUTO_BK='2024-04-02 "
            "10:00:00'"));
        // The last run as the monitor sees it: the nbackup history first, stamped on the server's clock.
        const QVariant historia =
            ValorNaBase(QStringLiteral("select max(rdb$timestamp) from rdb$backup_history"));
        carimbo = historia.isNull() ? QDateTime(QDate(2024, 4, 2), QTime(10, 0)) : historia.toDateTime();
        // The alert compares the company's clock: the stamp on the company's wall clock (it was taken as
        // it stood, which held only while the server's zone and the state's were the same).
        ultimo = HoraDaEmpresa(InstanteDoMotor(carimbo));
    }
    void TearDown() override {
        ExecutaNaBase(QStringLiteral("update CONFIG set email_nfe=null,smtp_nfe=null,email_senha_nfe=null,"
                                     "smtp_porta=null"));
        ExecutaNaBase(QStringLiteral("update KERNEL set K_EMAIL_AUTO_BK=null,K_MONITORA_AUTO_BK=null"));
        InicioTeste::TearDown();
    }
    ServidorSmtpLocal servidor;
    QString config;
    QDateTime carimbo, ultimo;
};

TEST_F(AlertaAutoBackup, UmaHoraEMeiaNaoMandaDuasHorasMandam) {
    modulo->RelogioServidor = [this] { return ultimo.addSecs(119 * 60); };
    modulo->timAutoBKTimer();
    EXPECT_TRUE(servidor.Recebidos().empty());

    modulo->RelogioServidor = [this] { return ultimo.addSecs(121 * 60); };
    modulo->timAutoBKTimer();
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << "no success message";
    const EmailRecebido& mail = servidor.Recebidos()[0];
    EXPECT_EQ(mail.destinatarios, (QList<QByteArray>{"suporte@fabricante.exemplo", "dono@cliente.exemplo"}));
    const ParteMime mensagem = LeParteMime(mail.dados);
    EXPECT_EQ(DecodificaCabecalho(mensagem.Cabecalho("subject")),
              QStringLiteral("12345678000190 Auto-Backup Inativo"));
    QString html;
    for (const ParteMime& parte : PartesMultipart(mensagem))
        if (parte.Cabecalho("content-type").startsWith("text/html"))
            html = QString::fromUtf8(parte.Conteudo());
    if (html.isEmpty()) html = QString::fromUtf8(mensagem.Conteudo());
    EXPECT_TRUE(
        html.contains(QStringLiteral("Atenção. O programa AutoBackup está inativo a mais de uma hora.")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Loja Ação</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>") +
                              ultimo.addSecs(121 * 60).toString("dd/MM/yyyy HH:mm:ss") + "</b>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>MARIA</b>")));
}

// The engine stamps the backup on the server machine's clock (UTC here) and the company's state is three
// hours behind: two and a half hours later on the company's clock is an alert, though the raw stamp reads
// half an hour ahead of it; an hour and a half later is none.
TEST_F(AlertaAutoBackup, CarimboDoMotorLidoNoRelogioDaEmpresa) {
    const RelogioFixo relogio(carimbo.addSecs(3600), QStringLiteral("SP"));
    const QDateTime naEmpresa = carimbo.addSecs(-3 * 3600);
    modulo->RelogioServidor = [naEmpresa] { return naEmpresa.addSecs(90 * 60); };
    modulo->timAutoBKTimer();
    EXPECT_TRUE(servidor.Recebidos().empty());
    modulo->RelogioServidor = [naEmpresa] { return naEmpresa.addSecs(150 * 60); };
    modulo->timAutoBKTimer();
    EXPECT_EQ(servidor.Recebidos().size(), 1u);
}

// Inside another routine (a server's call letting the events run) the alert waits for the next tick.
TEST_F(AlertaAutoBackup, AlertaEsperaARotinaEmCurso) {
    modulo->RelogioServidor = [this] { return ultimo.addSecs(121 * 60); };
    {
        const EventosDentroDeRotina espera;
        modulo->timAutoBKTimer();
    }
    EXPECT_TRUE(servidor.Recebidos().empty());
    modulo->timAutoBKTimer();
    EXPECT_EQ(servidor.Recebidos().size(), 1u);
}

TEST_F(AlertaAutoBackup, ForaDoGrupoNadaVerifica) {
    EmpresaDoGrupo = QChar('N');
    modulo->RelogioServidor = [this] { return ultimo.addDays(3); };
    modulo->timAutoBKTimer();
    EXPECT_TRUE(servidor.Recebidos().empty());
}

TEST_F(AlertaAutoBackup, FalhaDoEnvioAvisa) {
    ExecutaNaBase(QStringLiteral("update CONFIG set smtp_porta='%1'").arg(PortaFechada()));
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível mandar o email de auto-backup inativo."));
    modulo->Email_AutoBK();
}

} // namespace
