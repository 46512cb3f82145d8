#pragma once
// A real small disk, for a writer that also reads the database on its way (the child process of
// disco_cheio.h must not touch the connection): a tmpfs of a few pages mounted on a folder of the test,
// which can be filled to the last page or turned read-only. Mounting needs root: not root, it goes through
// "sudo -n" as the install step does (the disk then this user's); without either Montado() is false and the
// test skips (ctest then shows the binary as skipped, tests/support/roda_testes).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class DiscoPequeno {
public:
    // On `pasta` (made when missing) or on a folder of its own.
    explicit DiscoPequeno(const QString& pasta = {}) {
        pasta_ = pasta.isEmpty() ? raiz_.path() + QStringLiteral("/disco") : pasta;
        QDir().mkpath(pasta_);
        if (::geteuid() == 0)
            montado_ = ::mount("tmpfs", QFile::encodeName(pasta_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               Opcoes().constData()) == 0;
        else
            montado_ = ComoRoot({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                 QStringLiteral("-o"),
                                 QStringLiteral("nosuid,nodev,") + QString::fromLatin1(Opcoes()),
                                 QStringLiteral("tmpfs"), pasta_});
    }
    ~DiscoPequeno() {
        if (!montado_) return;
        if (::geteuid() == 0)
            ::umount2(QFile::encodeName(pasta_).constData(), MNT_DETACH);
        else
            ComoRoot({QStringLiteral("umount"), QStringLiteral("-l"), pasta_});
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool Montado() const { return montado_; }
    QString Pasta() const { return pasta_; }

    // Every free byte taken by a file of its own (what was written before stays).
    void Enche() {
        const int fd = ::open(QFile::encodeName(pasta_ + QStringLiteral("/.enchimento")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const QByteArray bloco(4096, 'x');
        while (::write(fd, bloco.constData(), size_t(bloco.size())) > 0) {
        }
        ::close(fd);
    }
    void SomenteLeitura() {
        if (::geteuid() == 0)
            ::mount("tmpfs", QFile::encodeName(pasta_).constData(), "tmpfs",
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, Opcoes().constData());
        else
            ComoRoot({QStringLiteral("mount"), QStringLiteral("-o"),
                      QStringLiteral("remount,ro,nosuid,nodev,") + QString::fromLatin1(Opcoes()), pasta_});
    }
    // The files of the disk, the filler left out.
    QStringList Arquivos() const {
        QStringList nomes = QDir(pasta_).entryList(QDir::Files | QDir::Hidden);
        nomes.removeAll(QStringLiteral(".enchimento"));
        return nomes;
    }

private:
    // The disk belongs to whoever runs the test, root or not.
    static QByteArray Opcoes() {
        return "size=256k,mode=0755,uid=" + QByteArray::number(::geteuid()) +
               ",gid=" + QByteArray::number(::getegid());
    }
    // Never asks for a password: false when sudo would.
    static bool ComoRoot(const QStringList& comando) {
        return QProcess::execute(QStringLiteral("sudo"), QStringList{QStringLiteral("-n")} + comando) == 0;
    }

    QTemporaryDir raiz_;
    QString pasta_;
    bool montado_ = false;
};

// The three ways a folder refuses a file, with the cause the user must be told.
struct CasoRecusa {
    const char* nome;
    enum { Cheio, SoLeitura, SemPasta } tipo;
    const char* causa;
};
inline const CasoRecusa CasosRecusa[] = {
    {"disco cheio", CasoRecusa::Cheio, "Não há espaço no disco."},
    {"pasta somente leitura", CasoRecusa::SoLeitura, "A pasta não permite gravação."},
    {"pasta inexistente", CasoRecusa::SemPasta, "A pasta não existe."},
};

// The disk made ready for the case: the earlier file `nome` holding `anterior`, then the disk filled or
// made read-only. Answers the folder the writer is to use (for the third case one that doesn't exist).
inline QString PreparaRecusa(DiscoPequeno& disco, const CasoRecusa& caso, const QString& nome,
                             const QByteArray& anterior) {
    if (caso.tipo == CasoRecusa::SemPasta) return disco.Pasta() + QStringLiteral("/nao_existe");
    QFile f(disco.Pasta() + u'/' + nome);
    if (f.open(QIODevice::WriteOnly)) f.write(anterior);
    f.close();
    if (caso.tipo == CasoRecusa::Cheio)
        disco.Enche();
    else
        disco.SomenteLeitura();
    return disco.Pasta();
}

inline QByteArray LeArquivoDoDisco(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}
