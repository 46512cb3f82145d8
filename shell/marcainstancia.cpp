#include "shell/marcainstancia.h"

#include "core/arquivostexto.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString NomePrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace

QString ArquivoMarcaInstancia() {
    return plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") + QCoreApplication::applicationName() +
                                     QStringLiteral(".instancia"));
}

void ApagaMarcaInstancia() {
    QFile::remove(ArquivoMarcaInstancia());
}

bool ProcessoRodando(qint64 pid, const QString& nome) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    // Without /proc the number alone has to do.
    if (!comm.open(QIODevice::ReadOnly)) return true;
    return QString::fromLocal8Bit(comm.readAll()).trimmed() == nome.left(15);
}

SituacaoMarca LeSituacaoMarca() {
    QStringList linhas;
    CarregaArquivoLista(ArquivoMarcaInstancia(), linhas);
    if (linhas.join(u'\n').trimmed().isEmpty()) return SituacaoMarca::Ausente;
    bool numero = false;
    const qint64 pid = linhas.value(0).trimmed().toLongLong(&numero);
    const QString nome = linhas.value(1).trimmed();
    if (!numero || nome.isEmpty()) return SituacaoMarca::Desconhecida;
    return ProcessoRodando(pid, nome) ? SituacaoMarca::Viva : SituacaoMarca::Abandonada;
}

QString ConteudoMarcaInstancia() {
    return QString::number(QCoreApplication::applicationPid()) + QStringLiteral("\r\n") + NomePrograma();
}

void GravaMarcaInstancia() {
    SalvaTextoArquivo(ArquivoMarcaInstancia(), ConteudoMarcaInstancia());
}
