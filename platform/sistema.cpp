#include "platform/sistema.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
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
    const int fd = ::open(nome.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // open() gives the mode only to a file it creates.
    const bool protegido = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return protegido;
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
    if (::lstat(nome.constData(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::getuid() ||
        ::chmod(nome.constData(), S_IRWXU) != 0)
        return {};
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
