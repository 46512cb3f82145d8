#include "core/arquivostexto.h"

#include "core/gravaarquivo.h"
#include "core/textos.h"

#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "platform/sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Linhas(const QStringList& lista) {
    return BytesListaArquivo(lista);
}

// The existing regular file at the name, opened to append without following a link (O_NOFOLLOW; a
// planted pipe doesn't hang the open). A read-only file of ours is made writable first through its own
// descriptor, then opened again by name: the second open must find the same file, or nothing is written.
int AbreParaAnexar(const QByteArray& caminho, bool cria) {
    const int modo = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (cria ? O_CREAT : 0);
    errno = 0;
    int fd = ::open(caminho.constData(), modo, 0666);
    if (fd < 0 && errno == EACCES) {
        const int leitura = ::open(caminho.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (leitura < 0) return -1;
        struct stat lido {
        }, aberto{};
        const bool gravavel = ::fstat(leitura, &lido) == 0 && S_ISREG(lido.st_mode) &&
                              ::fchmod(leitura, (lido.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
        const int erro = errno;
        ::close(leitura);
        errno = erro;
        if (!gravavel) return -1;
        fd = ::open(caminho.constData(), modo);
        if (fd >= 0 &&
            (::fstat(fd, &aberto) != 0 || aberto.st_dev != lido.st_dev || aberto.st_ino != lido.st_ino)) {
            ::close(fd);
            errno = EEXIST;
            return -1;
        }
    }
    if (fd < 0) return -1;
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(s.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    // One that opened anyway (its owner may be the superuser) is made writable all the same.
    if ((s.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        ::fchmod(fd, (s.st_mode & 07777) | S_IRUSR | S_IWUSR);
    return fd;
}

// Whole or not at all: a write cut short (a full disk) is taken back to the size the file had, so the
// file never ends in half a line.
bool Anexa(const QString& arquivo, const QByteArray& bytes, bool cria = false) {
    const QByteArray caminho = QFile::encodeName(plataforma::MapeiaCaminho(arquivo));
    ZeraCausaFalhaGravacao();
    const int fd = AbreParaAnexar(caminho, cria);
    if (fd < 0) {
        // A missing file (O_NOFOLLOW on a link shows as ELOOP; a folder can't be opened to write).
        GuardaCausaFalhaGravacao(errno ? errno : ENOENT);
        return false;
    }
    struct stat antes {};
    const bool medido = ::fstat(fd, &antes) == 0;
    bool ok = medido && EscreveTudo(fd, bytes.constData(), bytes.size());
    if (!ok && medido && ::ftruncate(fd, antes.st_size) != 0) GuardaCausaFalhaGravacao(errno);
    errno = 0;
    if (::close(fd) != 0 && ok) {
        GuardaCausaFalhaGravacao(errno);
        ok = false;
    }
    return ok;
}

// A reader (another program, a later upload) never finds half a file, and a failure leaves any older
// file as it was.
bool Grava(const QString& arquivo, const QByteArray& bytes) {
    return GravaArquivo(arquivo, bytes);
}

QStringList LeLinhas(const QString& arquivo) {
    QByteArray conteudo;
    if (!LeArquivoComum(arquivo, conteudo)) return {};
    return LinhasDoTexto(TextoDosBytes(conteudo));
}

// Blanks and control characters, as the system always trimmed.
QString Apara(const QString& texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio] <= ' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1] <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

void ListaPasta(const QString& pasta, QStringList& lista, bool recursivo, QStringList* outros) {
    // System entries too, so that a pipe or a device is named as skipped rather than passed over unseen.
    const QFileInfoList entradas = QDir(pasta).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                                 QDir::Hidden | QDir::System,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entrada : entradas) {
        const QString caminho = pasta + '/' + entrada.fileName();
        if (entrada.isDir()) {
            if (recursivo && !entrada.isSymLink()) ListaPasta(caminho, lista, true, outros);
        } else if (entrada.isFile() && !entrada.isSymLink()) {
            lista << caminho;
        } else if (outros) {
            *outros << caminho;
        }
    }
}

} // namespace

QByteArray BytesListaArquivo(const QStringList& lista) {
    // Sized once and filled in place: a monthly file is hundreds of thousands of lines.
    qsizetype tamanho = 0;
    for (const QString& linha : lista)
        tamanho += linha.size() + 2;
    QByteArray bytes;
    bytes.reserve(tamanho);
    for (const QString& linha : lista) {
        plataforma::AnexaWin1252(bytes, linha);
        bytes += "\r\n";
    }
    return bytes;
}

bool AnexaListaArquivo(const QString& arquivo, const QStringList& lista) {
    return Anexa(arquivo, Linhas(lista));
}

bool AnexaBytesCriando(const QString& arquivo, const QByteArray& bytes) {
    return Anexa(arquivo, bytes, true);
}

bool SalvaListaArquivo(const QString& arquivo, const QStringList& lista) {
    return Grava(arquivo, Linhas(lista));
}

bool SalvaTextoArquivo(const QString& arquivo, const QString& texto) {
    return Grava(arquivo, Linhas({texto}));
}

void CarregaArquivoLista(const QString& arquivo, QStringList& lista) {
    lista += LeLinhas(arquivo);
}

QString LeLinhaArquivo(const QString& arquivo, int n) {
    if (n < 1) return {};
    const QStringList linhas = LeLinhas(arquivo);
    return n <= linhas.size() ? Apara(linhas[n - 1]) : QString();
}

void ListaArquivos(const QString& pasta, QStringList& lista, bool recursivo, QStringList* outros) {
    QString caminho = plataforma::MapeiaCaminho(pasta);
    while (caminho.size() > 1 && caminho.endsWith('/'))
        caminho.chop(1);
    ListaPasta(caminho, lista, recursivo, outros);
}

QStringList NomeiaIgnorados(const QStringList& outros) {
    QStringList nomes;
    for (const QString& outro : outros)
        nomes << QStringLiteral("Ignorado, não é um arquivo comum: ") + outro;
    return nomes;
}

QString CausaArquivoGrandeDemais(qint64 tamanho, qint64 limite) {
    // Whole units, rounded up: a file just over the limit never reads as equal to it.
    const auto legivel = [](qint64 bytes) {
        if (bytes >= (1 << 20)) return QString::number((bytes + (1 << 20) - 1) >> 20) + QStringLiteral(" MB");
        if (bytes >= (1 << 10)) return QString::number((bytes + (1 << 10) - 1) >> 10) + QStringLiteral(" KB");
        return QString::number(bytes) + QStringLiteral(" bytes");
    };
    return QStringLiteral("O arquivo tem ") + legivel(tamanho) +
           QStringLiteral("; esta leitura aceita até ") + legivel(limite) + u'.';
}

bool LeArquivoComum(const QString& arquivo, QByteArray& conteudo, QString* causa, qint64 limite) {
    conteudo.clear();
    const QByteArray caminho = QFile::encodeName(plataforma::MapeiaCaminho(arquivo));
    // Without blocking: opening a pipe for reading would wait for a writer that never comes.
    const int fd = ::open(caminho.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    int erro = fd < 0 ? errno : 0;
    struct stat s {};
    qint64 grande = -1;
    // Checked on what was opened: the entry may have been swapped since the folder was listed.
    if (fd >= 0) {
        if (::fstat(fd, &s) != 0)
            erro = errno;
        else if (!S_ISREG(s.st_mode))
            erro = S_ISDIR(s.st_mode) ? EISDIR : ENXIO;
        else if (s.st_size > limite)
            grande = s.st_size;
    }
    if (fd >= 0 && !erro && grande < 0) {
        // A regular file never blocks; the flag is left as it is. One growing while read stops at the limit.
        conteudo.reserve(static_cast<qsizetype>(s.st_size));
        char bloco[65536];
        for (;;) {
            const ssize_t lidos = ::read(fd, bloco, sizeof bloco);
            if (lidos > 0) {
                if (conteudo.size() + lidos > limite) {
                    grande = conteudo.size() + lidos;
                    break;
                }
                conteudo.append(bloco, lidos);
            } else if (lidos == 0) {
                break;
            } else if (errno != EINTR) {
                erro = errno;
                break;
            }
        }
    }
    if (fd >= 0) ::close(fd);
    if (erro || grande >= 0) {
        conteudo.clear();
        conteudo.squeeze();
        if (causa)
            *causa = grande >= 0      ? CausaArquivoGrandeDemais(grande, limite)
                     : erro == ENOENT ? QStringLiteral("O arquivo não existe.")
                                      : plataforma::CausaErroArquivo(erro);
        return false;
    }
    return true;
}

bool ContemBits(int valor, int mascara) {
    return (valor & mascara) == mascara;
}

namespace {

// The encoding a byte-order mark names, when the bytes begin with one.
QString PelaMarca(const QByteArray& bytes, bool& tinhaMarca) {
    tinhaMarca = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    tinhaMarca = false;
    return {};
}

} // namespace

QString TextoDosBytes(const QByteArray& bytes) {
    bool tinhaMarca = false;
    QString texto = PelaMarca(bytes, tinhaMarca);
    if (tinhaMarca) return texto;
    QStringDecoder utf8(QStringDecoder::Utf8);
    texto = utf8(bytes);
    if (utf8.hasError()) return plataforma::DeWin1252(bytes);
    if (texto.startsWith(QChar(0xFEFF))) return texto.mid(1);
    // A mark written into a WIN1252 column arrives transliterated ("ï»¿"): undo it and read again.
    if (texto.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")) ||
        texto.startsWith(QStringLiteral("\u00FF\u00FE")) ||
        texto.startsWith(QStringLiteral("\u00FE\u00FF"))) {
        const QString relido = PelaMarca(plataforma::ParaWin1252(texto), tinhaMarca);
        if (tinhaMarca) return relido;
    }
    return texto;
}
