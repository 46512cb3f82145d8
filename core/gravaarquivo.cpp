#include "core/gravaarquivo.h"

#include "core/dialogos.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// fsync through a descriptor of our own: a full disk may only show when the data leave the cache.
bool DescarregaNoDisco(const QString& caminho) {
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

QString NomeTemporarioAoLado(const QString& caminho) {
    static std::atomic<int> sequencia{0};
    return plataforma::MapeiaCaminho(caminho) + QStringLiteral(".%1_%2.parcial")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(sequencia.fetch_add(1));
}

bool ColocaNoLugar(const QString& temporario, const QString& arquivo) {
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    const QFileInfo info(temporario);
    // A file kept for its owner only (a backup, a certificate) stays so when it is replaced.
    if (QFileInfo::exists(destino))
        QFile::setPermissions(temporario, QFile::permissions(temporario) & QFile::permissions(destino));
    // rename replaces the old file in one step: a reader sees the old or the new one, never half.
    const bool ok =
        info.isFile() && DescarregaNoDisco(temporario) &&
        std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) == 0;
    if (!ok) QFile::remove(temporario);
    return ok;
}

bool GravaArquivo(const QString& arquivo, const QByteArray& bytes) {
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    const QString temporario = NomeTemporarioAoLado(destino);
    bool ok = false;
    {
        QFile f(temporario);
        // Unbuffered: a disk that cuts the write short shows in its count.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            ok = f.write(bytes) == bytes.size();
            f.close();
            ok = ok && f.error() == QFileDevice::NoError;
        }
    }
    if (!ok) {
        QFile::remove(temporario);
        return false;
    }
    return ColocaNoLugar(temporario, destino);
}

bool GravaArquivoPorCaminho(const QString& arquivo,
                            const std::function<bool(const QString& temporario)>& produz) {
    const QString destino = plataforma::MapeiaCaminho(arquivo);
    const QString temporario = NomeTemporarioAoLado(destino);
    QFile::remove(temporario);
    // A library that met a full disk may still say it succeeded; an empty file is never its work.
    if (!produz(temporario) || QFileInfo(temporario).size() <= 0) {
        QFile::remove(temporario);
        return false;
    }
    return ColocaNoLugar(temporario, destino);
}

bool GravaArquivoPorDispositivo(const QString& arquivo,
                                const std::function<bool(QIODevice& destino)>& escreve) {
    QByteArray bytes;
    QBuffer memoria(&bytes);
    if (!memoria.open(QIODevice::WriteOnly) || !escreve(memoria)) return false;
    memoria.close();
    return !bytes.isEmpty() && GravaArquivo(arquivo, bytes);
}

bool CopiaArquivo(const QString& origem, const QString& destino) {
    QFile entrada(plataforma::MapeiaCaminho(origem));
    if (!entrada.open(QIODevice::ReadOnly)) return false;
    const QString temporario = NomeTemporarioAoLado(destino);
    bool ok = false;
    {
        QFile saida(temporario);
        // In blocks: a backup may be larger than the memory. The copy keeps the source's permissions
        // (a backup is for its owner only).
        if (saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
            saida.setPermissions(entrada.permissions())) {
            ok = true;
            while (ok && !entrada.atEnd()) {
                const QByteArray bloco = entrada.read(1 << 20);
                ok = entrada.error() == QFileDevice::NoError && saida.write(bloco) == bloco.size();
            }
            saida.close();
            ok = ok && saida.error() == QFileDevice::NoError;
        }
    }
    if (!ok) {
        QFile::remove(temporario);
        return false;
    }
    return ColocaNoLugar(temporario, destino);
}

void AvisaArquivoNaoGravado(const QString& arquivo) {
    MostraMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + u'.');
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
