#include "core/gravaarquivo.h"

#include "core/dialogos.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local int ultimaFalha = 0;
// A cause no errno tells (a name too long for the folder, a temporary swapped meanwhile).
thread_local QString causaPropria;

// Keeps errno as the cause of the failure under way (only a real one: a later clean-up may clear it).
bool Falhou() {
    if (errno != 0) {
        ultimaFalha = errno;
        causaPropria.clear();
    }
    return false;
}

bool FalhouPor(const QString& causa) {
    ultimaFalha = 0;
    causaPropria = causa;
    return false;
}

QByteArray Nativo(const QString& caminho) {
    return QFile::encodeName(caminho);
}

// The longest name, in bytes, the folder of `caminho` takes for one entry.
qsizetype LimiteNome(const QString& caminho) {
    const long limite = ::pathconf(Nativo(QFileInfo(caminho).absolutePath()).constData(), _PC_NAME_MAX);
    return limite > 0 ? limite : NAME_MAX;
}

// The name of `caminho` cut, at a whole character, so that `sufixo` still fits after it in its folder: a
// name the folder takes must never fail for its temporary's ending.
QString ComSufixoQueCabe(const QString& caminho, const QString& sufixo) {
    const QFileInfo info(caminho);
    QString nome = info.fileName();
    const qsizetype cabe = LimiteNome(caminho) - Nativo(sufixo).size();
    while (!nome.isEmpty() && Nativo(nome).size() > cabe)
        nome.chop(nome.size() >= 2 && nome.back().isLowSurrogate() ? 2 : 1);
    return caminho.left(caminho.size() - info.fileName().size()) + nome + sufixo;
}

// False, with the cause kept, when the file's own name is beyond what its folder takes (found before
// anything is written; its temporary's name is cut to fit, never the name itself).
bool NomeCabe(const QString& caminho) {
    if (Nativo(QFileInfo(caminho).fileName()).size() <= LimiteNome(caminho)) return true;
    errno = ENAMETOOLONG;
    return Falhou();
}

// What the name `temporario` holds now, against the file open on `fd`.
enum class Nome { Nosso, Link, Outro, Sumiu };

Nome QuemTemONome(int fd, const QString& temporario) {
    struct stat aberto {
    }, nomeado{};
    if (::lstat(Nativo(temporario).constData(), &nomeado) != 0) return Nome::Sumiu;
    if (S_ISLNK(nomeado.st_mode)) return Nome::Link;
    if (::fstat(fd, &aberto) != 0) return Nome::Outro;
    return aberto.st_dev == nomeado.st_dev && aberto.st_ino == nomeado.st_ino ? Nome::Nosso : Nome::Outro;
}

// fsync then close, each checked: a full disk may only show when the data leave the cache.
bool Fecha(int fd) {
    errno = 0;
    const bool descarregou = ::fsync(fd) == 0 || Falhou();
    errno = 0;
    const bool fechou = ::close(fd) == 0 || Falhou();
    return descarregou && fechou;
}

// The finished temporary in place of the mapped path, or removed.
bool Conclui(const QString& temporario, const QString& destino) {
    // A file kept for its owner only (a backup, a certificate) stays so when it is replaced.
    if (QFileInfo::exists(destino))
        QFile::setPermissions(temporario, QFile::permissions(temporario) & QFile::permissions(destino));
    errno = 0;
    // rename replaces the old file in one step: a reader sees the old or the new one, never half.
    if (std::rename(Nativo(temporario).constData(), Nativo(destino).constData()) == 0) return true;
    Falhou();
    ::unlink(Nativo(temporario).constData());
    return false;
}

// The temporary open on `fd` closed and, when it was written whole and its name still holds it, put in
// place. A name swapped meanwhile (a link above all) is neither put in place nor removed: it is not ours.
bool FechaEConclui(int fd, const QString& temporario, const QString& destino, bool escreveu) {
    const Nome nome = QuemTemONome(fd, temporario);
    if (escreveu && nome != Nome::Nosso) {
        if (nome == Nome::Link) {
            errno = ELOOP;
            Falhou();
        } else {
            FalhouPor(nome == Nome::Sumiu
                          ? QStringLiteral("O arquivo temporário foi apagado durante a gravação; nada foi "
                                           "substituído.")
                          : QStringLiteral("O arquivo temporário foi trocado por outro durante a gravação; "
                                           "nada foi substituído."));
        }
        ::close(fd);
        return false;
    }
    const bool fechou = Fecha(fd);
    if (!fechou || !escreveu) {
        if (nome == Nome::Nosso) ::unlink(Nativo(temporario).constData());
        return false;
    }
    return Conclui(temporario, destino);
}

} // namespace

// Every byte, or false with the cause kept: a full disk shows as a short count or an error.
bool EscreveTudo(int fd, const char* dados, qint64 tamanho) {
    while (tamanho > 0) {
        errno = 0;
        const ssize_t n = ::write(fd, dados, size_t(tamanho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (errno == 0) errno = ENOSPC;
            return Falhou();
        }
        dados += n;
        tamanho -= n;
    }
    return true;
}

QString NomeTemporarioAoLado(const QString& caminho) {
    // 64 random bits from the system: a name planted in advance never matches.
    return ComSufixoQueCabe(
        plataforma::MapeiaCaminho(caminho),
        QStringLiteral(".%1.parcial").arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0')));
}

int ReservaNomeArquivo(const QString& caminho) {
    errno = 0;
    const int fd = ::open(Nativo(plataforma::MapeiaCaminho(caminho)).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return 1;
    }
    if (errno == EEXIST) return 0;
    Falhou();
    return -1;
}

int CriaTemporarioAoLado(const QString& caminho, QString& temporario) {
    temporario.clear();
    if (!NomeCabe(plataforma::MapeiaCaminho(caminho))) return -1;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        temporario = NomeTemporarioAoLado(caminho);
        errno = 0;
        // O_EXCL: a name that exists, a link above all, is never opened.
        const int fd = ::open(Nativo(temporario).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    Falhou();
    temporario.clear();
    return -1;
}

int CriaRascunhoAoLado(const QString& caminho) {
    const QString destino = plataforma::MapeiaCaminho(caminho);
    errno = 0;
    const int fd =
        ::open(Nativo(QFileInfo(destino).absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        Falhou();
        return -1;
    }
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        const QByteArray nome = Nativo(NomeTemporarioAoLado(destino));
        errno = 0;
        const int feito = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (feito >= 0) {
            ::unlink(nome.constData());
            return feito;
        }
        if (errno != EEXIST) break;
    }
    Falhou();
    return -1;
}

void ZeraCausaFalhaGravacao() {
    ultimaFalha = 0;
    causaPropria.clear();
}

void GuardaCausaFalhaGravacao(int erro) {
    if (erro != 0) {
        ultimaFalha = erro;
        causaPropria.clear();
    }
}

QString CausaFalhaGravacao() {
    return causaPropria.isEmpty() ? plataforma::CausaErroArquivo(ultimaFalha) : causaPropria;
}

bool ColocaNoLugar(const QString& temporario, const QString& arquivo) {
    ZeraCausaFalhaGravacao();
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    bool ok = QFileInfo(temporario).isFile();
    if (ok) {
        errno = 0;
        const int fd = ::open(Nativo(temporario).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = (fd >= 0 || Falhou()) && Fecha(fd);
    }
    if (!ok) {
        QFile::remove(temporario);
        return false;
    }
    return Conclui(temporario, destino);
}

bool ColocaDescritorNoLugar(int fd, const QString& temporario, const QString& arquivo) {
    ZeraCausaFalhaGravacao();
    return FechaEConclui(fd, temporario, plataforma::MapeiaCaminho(arquivo), true);
}

bool GravaArquivo(const QString& arquivo, const QByteArray& bytes) {
    ZeraCausaFalhaGravacao();
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    QString temporario;
    const int fd = CriaTemporarioAoLado(destino, temporario);
    if (fd < 0) return false;
    return FechaEConclui(fd, temporario, destino, EscreveTudo(fd, bytes.constData(), bytes.size()));
}

bool GravaArquivoPorCaminho(const QString& arquivo,
                            const std::function<bool(const QString& temporario)>& produz) {
    ZeraCausaFalhaGravacao();
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    QString temporario;
    const int fd = CriaTemporarioAoLado(destino, temporario);
    if (fd < 0) return false;
    // The library opens what it is given by name: it is given the descriptor's own name, which reaches
    // this file whatever is put under the temporary's name meanwhile (a link is never written through).
    const QString pelaAbertura = QStringLiteral("/proc/self/fd/%1").arg(fd);
    struct stat aberto {
    }, alcancado{};
    if (::fstat(fd, &aberto) != 0 || ::stat(Nativo(pelaAbertura).constData(), &alcancado) != 0 ||
        aberto.st_dev != alcancado.st_dev || aberto.st_ino != alcancado.st_ino) {
        FalhouPor(QStringLiteral("O sistema não oferece a pasta /proc, por onde o arquivo é gravado com "
                                 "segurança."));
        return FechaEConclui(fd, temporario, destino, false);
    }
    errno = 0;
    const bool produziu = produz(pelaAbertura) || Falhou();
    // A library that met a full disk may still say it succeeded; an empty file is never its work.
    struct stat feito {};
    const bool inteiro = produziu && ::fstat(fd, &feito) == 0 && feito.st_size > 0;
    return FechaEConclui(fd, temporario, destino, inteiro);
}

bool GravaArquivoPorDispositivo(const QString& arquivo,
                                const std::function<bool(QIODevice& destino)>& escreve) {
    ZeraCausaFalhaGravacao();
    QByteArray bytes;
    QBuffer memoria(&bytes);
    if (!memoria.open(QIODevice::WriteOnly) || !escreve(memoria)) return false;
    memoria.close();
    return !bytes.isEmpty() && GravaArquivo(arquivo, bytes);
}

bool CopiaArquivo(const QString& origem, const QString& destino) {
    ZeraCausaFalhaGravacao();
    // The source as the reader of regular files opens it: a link is not followed and a named pipe is not
    // waited on (opened without blocking, then checked on what was opened).
    errno = 0;
    const int entrada = ::open(Nativo(plataforma::MapeiaCaminho(origem)).constData(),
                               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (entrada < 0) return Falhou();
    struct stat fonte {};
    if (::fstat(entrada, &fonte) != 0 || !S_ISREG(fonte.st_mode)) {
        if (errno == 0) errno = S_ISDIR(fonte.st_mode) ? EISDIR : ENXIO;
        Falhou();
        ::close(entrada);
        return false;
    }
    const QString final = plataforma::MapeiaCaminho(destino);
    QString temporario;
    const int fd = CriaTemporarioAoLado(final, temporario);
    if (fd < 0) {
        ::close(entrada);
        return false;
    }
    // In blocks: a backup may be larger than the memory. The copy keeps the source's permissions
    // (a backup is for its owner only).
    errno = 0;
    bool ok = ::fchmod(fd, fonte.st_mode & 07777) == 0 || Falhou();
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    while (ok) {
        const ssize_t lidos = ::read(entrada, bloco.data(), bloco.size());
        if (lidos == 0) break;
        if (lidos < 0) {
            if (errno == EINTR) continue;
            ok = Falhou();
            break;
        }
        ok = EscreveTudo(fd, bloco.constData(), lidos);
    }
    ::close(entrada);
    return FechaEConclui(fd, temporario, final, ok);
}

bool CriaPastas(const QString& pasta, const QString& dentroDe) {
    ZeraCausaFalhaGravacao();
    const QString caminho = QDir::cleanPath(plataforma::MapeiaCaminho(pasta));
    const QString base =
        dentroDe.isEmpty() ? QString() : QDir::cleanPath(plataforma::MapeiaCaminho(dentroDe)) + u'/';
    QString atual;
    for (const QString& parte : caminho.split(u'/')) {
        atual += parte + u'/';
        if (parte.isEmpty() || parte == QLatin1String(".")) continue;
        // Below `dentroDe` a link in a folder's place is refused, not followed: what it points to was never
        // ours to write in.
        const bool semLink = !base.isEmpty() && atual.size() > base.size() && atual.startsWith(base);
        // Without the final '/', which would make even lstat follow a link.
        const QByteArray nome = Nativo(atual.chopped(1));
        errno = 0;
        if (::mkdir(nome.constData(), 0777) == 0) continue;
        if (errno != EEXIST) return Falhou();
        struct stat s {};
        if ((semLink ? ::lstat(nome.constData(), &s) : ::stat(nome.constData(), &s)) != 0) return Falhou();
        if (S_ISLNK(s.st_mode)) {
            errno = ELOOP;
            return Falhou();
        }
        if (!S_ISDIR(s.st_mode)) {
            errno = ENOTDIR;
            return Falhou();
        }
    }
    return true;
}

void AvisaPastaNaoCriada(const QString& pasta) {
    MostraMensagem(QStringLiteral("Não foi possível criar a pasta ") +
                   QDir::toNativeSeparators(plataforma::MapeiaCaminho(pasta)) + QStringLiteral(".\r\r") +
                   CausaFalhaGravacao());
}

bool PreparaPastaDoArquivo(const QString& arquivo) {
    const QString pasta = QFileInfo(plataforma::MapeiaCaminho(arquivo)).absolutePath();
    if (CriaPastas(pasta)) return true;
    AvisaPastaNaoCriada(pasta);
    return false;
}

QString CriaPastaAoLado(const QString& pasta) {
    ZeraCausaFalhaGravacao();
    const QString caminho = QDir::cleanPath(plataforma::MapeiaCaminho(pasta));
    if (!NomeCabe(caminho)) return {};
    QByteArray modelo = Nativo(ComSufixoQueCabe(caminho, QStringLiteral(".XXXXXX")));
    errno = 0;
    // mkdtemp: a random name made exclusively, 0700.
    if (::mkdtemp(modelo.data())) return QFile::decodeName(modelo);
    Falhou();
    return {};
}

bool RenomeiaPastaFeita(const QString& feita, const QString& pasta) {
    ZeraCausaFalhaGravacao();
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    errno = 0;
    if (::chmod(Nativo(feita).constData(), 0777 & ~mascara) != 0) return Falhou();
    // RENAME_NOREPLACE: a name taken meanwhile (by a link above all) is never replaced nor followed.
    if (::renameat2(AT_FDCWD, Nativo(feita).constData(), AT_FDCWD,
                    Nativo(plataforma::MapeiaCaminho(pasta)).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without it: a folder never replaces anything but an empty folder, and not a link.
    struct stat s {};
    if (errno == EINVAL && ::lstat(Nativo(plataforma::MapeiaCaminho(pasta)).constData(), &s) != 0 &&
        std::rename(Nativo(feita).constData(), Nativo(plataforma::MapeiaCaminho(pasta)).constData()) == 0)
        return true;
    if (errno == 0) errno = EEXIST;
    return Falhou();
}

namespace {

// What `dir` holds, removed entry by entry through the folder's descriptor.
bool EsvaziaPasta(int dir) {
    DIR* d = ::fdopendir(dir);
    if (!d) {
        ::close(dir);
        return false;
    }
    bool ok = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat s {};
        if (::fstatat(dir, e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(s.st_mode)) {
            const int sub = ::openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = sub >= 0 && EsvaziaPasta(sub) && ::unlinkat(dir, e->d_name, AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(dir, e->d_name, 0) == 0 && ok;
        }
    }
    ::closedir(d);
    return ok;
}

} // namespace

bool RemovePastaFeita(const QString& pasta) {
    const QFileInfo info(plataforma::MapeiaCaminho(pasta));
    const int pai = ::open(Nativo(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pai < 0) return false;
    const QByteArray nome = Nativo(info.fileName());
    const int dir = ::openat(pai, nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // AT_REMOVEDIR removes only a folder: a link put at the name meanwhile stays.
    const bool ok = dir >= 0 && EsvaziaPasta(dir) && ::unlinkat(pai, nome.constData(), AT_REMOVEDIR) == 0;
    ::close(pai);
    return ok;
}

void AvisaArquivoNaoGravado(const QString& arquivo, const QString& complemento) {
    MostraMensagem(QStringLiteral("Não foi possível gravar o arquivo ") +
                   QDir::toNativeSeparators(plataforma::MapeiaCaminho(arquivo)) + QStringLiteral(".\r\r") +
                   CausaFalhaGravacao() +
                   (complemento.isEmpty() ? QString() : QStringLiteral("\r\r") + complemento));
}

std::function<bool(const QString& arquivo)>& AbridorArquivos() {
    static std::function<bool(const QString&)> abre = [](const QString& arquivo) {
        return !plataforma::HaTela() || plataforma::AbreNoDesktop(arquivo);
    };
    return abre;
}

void MostraArquivoGravado(const QString& arquivo) {
    if (!AbridorArquivos()(arquivo))
        MostraMensagem(QStringLiteral("Nenhum programa abriu o arquivo. Ele foi gravado em \"") +
                       QDir::toNativeSeparators(plataforma::MapeiaCaminho(arquivo)) + QStringLiteral("\"."));
}
