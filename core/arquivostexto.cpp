#include "core/arquivostexto.h"

#include "core/gravaarquivo.h"
#include "core/textos.h"

#include "platform/caminhos.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Linhas(const QStringList& lista) {
    QByteArray bytes;
    for (const QString& linha : lista) {
        bytes += plataforma::ParaWin1252(linha);
        bytes += "\r\n";
    }
    return bytes;
}

// Whole or not at all: a write cut short (a full disk) is taken back to the size the file had, so the
// file never ends in half a line.
bool Anexa(const QString& arquivo, const QByteArray& bytes) {
    const QByteArray caminho = QFile::encodeName(plataforma::MapeiaCaminho(arquivo));
    ZeraCausaFalhaGravacao();
    errno = 0;
    const int fd = ::open(caminho.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        GuardaCausaFalhaGravacao(errno);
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
    QFile f(plataforma::MapeiaCaminho(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // What was read before an error is kept.
    return LinhasDoTexto(plataforma::DeWin1252(f.readAll()));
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

void ListaPasta(const QString& pasta, QStringList& lista, bool recursivo) {
    const QFileInfoList entradas = QDir(pasta).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                                 QDir::Hidden | QDir::System,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entrada : entradas) {
        if (!entrada.isDir())
            lista << pasta + '/' + entrada.fileName();
        else if (recursivo && !entrada.isSymLink())
            ListaPasta(pasta + '/' + entrada.fileName(), lista, true);
    }
}

} // namespace

bool AnexaListaArquivo(const QString& arquivo, const QStringList& lista) {
    const QString caminho = plataforma::MapeiaCaminho(arquivo);
    const QFileInfo info(caminho);
    if (!info.isFile()) {
        GuardaCausaFalhaGravacao(info.exists() ? EISDIR : ENOENT);
        return false;
    }
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFile::ReadOwner | QFile::WriteOwner);
    return Anexa(arquivo, Linhas(lista));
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

void ListaArquivos(const QString& pasta, QStringList& lista, bool recursivo) {
    QString caminho = plataforma::MapeiaCaminho(pasta);
    while (caminho.size() > 1 && caminho.endsWith('/'))
        caminho.chop(1);
    ListaPasta(caminho, lista, recursivo);
}

bool ContemBits(int valor, int mascara) {
    return (valor & mascara) == mascara;
}
