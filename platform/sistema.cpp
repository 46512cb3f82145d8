#include "platform/sistema.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plataforma {

QString NomeComputador() {
    char nome[256] = {};
    if (gethostname(nome, sizeof nome - 1) != 0) return {};
    QString curto = QString::fromLocal8Bit(nome).section('.', 0, 0).toUpper();
    return curto.left(15);
}

QString NomeUsuario() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool ArquivoSoDoDono(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    // O_NOFOLLOW: a link planted at the name fails (ELOOP) instead of having its target changed;
    // O_NONBLOCK: a planted pipe doesn't hang the open.
    const int fd =
        ::open(nome.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat s {};
    bool protegido = ::fstat(fd, &s) == 0;
    if (protegido && !S_ISREG(s.st_mode)) {
        errno = EISDIR;
        protegido = false;
    }
    // open() gives the mode only to a file it creates.
    protegido = protegido && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int erro = errno;
    ::close(fd);
    errno = erro;
    return protegido;
}

bool LeArquivoSemLink(const QString& caminho, QByteArray& bytes) {
    bytes.clear();
    errno = 0;
    const int fd =
        ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat s {};
    bool ok = ::fstat(fd, &s) == 0;
    if (ok && !S_ISREG(s.st_mode)) {
        errno = S_ISDIR(s.st_mode) ? EISDIR : ENODEV;
        ok = false;
    }
    char bloco[65536];
    while (ok) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(bloco, n);
    }
    const int erro = errno;
    ::close(fd);
    errno = erro;
    if (!ok) bytes.clear();
    return ok;
}

ArquivoEmMemoria::ArquivoEmMemoria(const QByteArray& bytes) {
    fd_ = ::memfd_create("zorb", MFD_CLOEXEC);
    if (fd_ < 0) return;
    // The settings reader keeps what it read by name, size and time: every copy gets a time of its own.
    static std::atomic<qint64> marca{0};
    const timespec tempos[2] = {{0, UTIME_OMIT}, {++marca, 0}};
    const char* dados = bytes.constData();
    qsizetype falta = bytes.size();
    while (falta > 0) {
        const ssize_t n = ::write(fd_, dados, size_t(falta));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        dados += n;
        falta -= n;
    }
    if (falta > 0 || ::futimens(fd_, tempos) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ArquivoEmMemoria::~ArquivoEmMemoria() {
    if (fd_ >= 0) ::close(fd_);
}

QString ArquivoEmMemoria::Caminho() const {
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

QString CausaErroArquivo(int erro) {
    switch (erro) {
    case 0:
        return QStringLiteral("O arquivo não pôde ser concluído.");
    case ENOSPC:
        return QStringLiteral("Não há espaço no disco.");
    case EDQUOT:
        return QStringLiteral("A cota de espaço em disco do usuário se esgotou.");
    case EFBIG:
        return QStringLiteral("O arquivo excede o tamanho máximo permitido.");
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("A pasta não permite gravação.");
    case ENOENT:
        return QStringLiteral("A pasta não existe.");
    case ENOTDIR:
        return QStringLiteral("Uma parte do caminho não é uma pasta.");
    case ENAMETOOLONG:
        return QStringLiteral("O nome do arquivo ou da pasta é longo demais.");
    case ELOOP:
        return QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido.");
    case EISDIR:
        return QStringLiteral("Há uma pasta com o nome do arquivo.");
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("Já existe um arquivo ou pasta com esse nome.");
    case EIO:
        return QStringLiteral("Erro de leitura ou gravação no disco.");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("O arquivo está em uso.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Há arquivos abertos demais no sistema.");
    case ENOMEM:
        return QStringLiteral("Não há memória suficiente.");
    case EXDEV:
        return QStringLiteral("O arquivo não pode ser movido para outro disco.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("O arquivo não é um arquivo comum.");
    case EINTR:
        return QStringLiteral("A gravação foi interrompida.");
    default:
        return QStringLiteral("Erro do sistema número %1.").arg(erro);
    }
}

void IgnoraLimiteTamanhoArquivo() {
    ::signal(SIGXFSZ, SIG_IGN);
}

QString PreparaTravasFirebird() {
    const QString definida = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!definida.isEmpty()) return definida;
    const QByteArray padrao = "/tmp/firebird";
    struct stat s {};
    const bool usavel = ::stat(padrao.constData(), &s) != 0
                            ? ::access("/tmp", W_OK | X_OK) == 0
                            : ::access(padrao.constData(), R_OK | W_OK | X_OK) == 0;
    if (usavel) return {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QFileInfo(runtime).isWritable()
                             ? runtime
                             : QDir::homePath() + QStringLiteral("/.cache");
    const QString pasta = base + QStringLiteral("/zorb-firebird");
    if (!QDir().mkpath(pasta)) return {};
    const QByteArray nome = QFile::encodeName(pasta);
    // Checked and narrowed through one descriptor: a link put there meanwhile is never followed.
    const int fd = ::open(nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    const bool nossa = ::fstat(fd, &s) == 0 && s.st_uid == ::getuid() && ::fchmod(fd, S_IRWXU) == 0;
    ::close(fd);
    if (!nossa) return {};
    qputenv("FIREBIRD_LOCK", nome);
    return pasta;
}

bool ProcessoEmExecucao(const QString& exe) {
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) return false;
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        pid.toInt(&numero);
        if (!numero) continue;
        QFile comm(proc.filePath(pid + "/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString nome = QString::fromLocal8Bit(comm.readAll()).trimmed();
            if (nome.compare(exe, Qt::CaseInsensitive) == 0) return true;
        }
        const QString alvo = QFileInfo(proc.filePath(pid + "/exe")).symLinkTarget();
        if (alvo.isEmpty()) continue;
        if (alvo.compare(exe, Qt::CaseInsensitive) == 0 ||
            QFileInfo(alvo).fileName().compare(exe, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IniciaProcesso(const QString& programa, const QString& parametros, const QString& pasta) {
    return QProcess::startDetached(programa, QProcess::splitCommand(parametros), pasta);
}

bool AbreNoDesktop(const QString& caminhoOuEndereco) {
    const QUrl url = caminhoOuEndereco.contains(QLatin1String("://"))
                         ? QUrl(caminhoOuEndereco)
                         : QUrl::fromLocalFile(caminhoOuEndereco);
    return QDesktopServices::openUrl(url);
}

bool HaTela() {
    const QString plataforma = QGuiApplication::platformName().isEmpty()
                                   ? qEnvironmentVariable("QT_QPA_PLATFORM")
                                   : QGuiApplication::platformName();
    if (plataforma.startsWith(QLatin1String("offscreen")) || plataforma.startsWith(QLatin1String("minimal")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void DevolveMemoria() {
    malloc_trim(0);
}

void FixaFusoHorario() {
    if (qEnvironmentVariableIsSet("TZ")) return;
    // The same zone the library would read; a zone changed while the program runs is seen at its next start.
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

bool ModoDesenvolvedor() {
    return qEnvironmentVariable("ZORB_DESENVOLVEDOR") == QLatin1String("1");
}

} // namespace plataforma
