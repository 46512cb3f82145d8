#include "shell/atualizasistema.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/gravaarquivo.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/marcainstancia.h"
#include "shell/mdmo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

std::function<void()> InterrompeProcesso = [] {
    std::fflush(nullptr);
    std::_Exit(0);
};

namespace {

const QString MantidoEmUso = QStringLiteral("\r\rO executável em uso foi mantido.");

bool Falha(const QString& texto) {
    MostraMensagem(QStringLiteral("Atualização pela rede local não realizada.\r\r") + texto + MantidoEmUso);
    return false;
}

// Writes VADU's executable to `destino` and checks it; false (the file removed) when it isn't sound.
bool GravaPublicado(const QString& destino) {
    QDateTime publicado;
    try {
        TNQuery q(QStringLiteral("select DATA from VADU"));
        if (!q.Eof()) publicado = q.FieldByName(QStringLiteral("DATA")).AsDateTime();
    } catch (const ErroBanco& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    if (!publicado.isValid()) return Falha(QStringLiteral("Não há executável publicado no banco de dados."));

    const QString onde = QStringLiteral(" from VADU where DATA=") + DataSQL(publicado);
    bool numero = false;
    const qint64 tamanho =
        Bdfb->SelectUmValor(QStringLiteral("select octet_length(EXECUTAVEL)") + onde).toLongLong(&numero);
    if (!numero || tamanho <= 0)
        return Falha(QStringLiteral("O executável publicado no banco de dados está vazio."));

    QFile::remove(destino);
    ZeraCausaFalhaGravacao();
    Bdfb->CarregarArquivo(QStringLiteral("VADU"), QStringLiteral("DATA"), QStringLiteral("EXECUTAVEL"),
                          DataSQL(publicado), destino);
    const QFileInfo gravado(destino);
    if (!gravado.exists() || gravado.size() != tamanho) {
        QFile::remove(destino);
        return Falha(QStringLiteral("O executável publicado não pôde ser gravado por inteiro em ") + destino +
                     QStringLiteral(".\r\r") + CausaFalhaGravacao());
    }
    QFile arquivo(destino);
    arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                           QFileDevice::ExeGroup | QFileDevice::ExeOther);
    if (!QFileInfo(destino).isExecutable()) {
        QFile::remove(destino);
        return Falha(QStringLiteral("Não foi possível tornar executável o arquivo ") + destino + u'.');
    }
    return true;
}

} // namespace

QString ExecutavelEmUso() {
    return plataforma::ArquivoPastaExecutavel(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

bool AtualizaPelaRedeLocal(const QString& executavel, const QDateTime& agora) {
    const QFileInfo emUso(executavel);
    const QString pasta = emUso.absolutePath();
    // A program already called vadu.exe can't be overwritten while it runs.
    const QString novo =
        pasta + (emUso.fileName() == QLatin1String("vadu.exe") ? QStringLiteral("/vadu.exe.novo")
                                                               : QStringLiteral("/vadu.exe"));
    if (!GravaPublicado(novo)) return false;

    const QString guardado = pasta + QStringLiteral("/vadu_anterior_renomeado_") +
                             agora.toString(QStringLiteral("yyyy_MM_dd__hh_mm_ss")) + QStringLiteral(".exe");
    if (!QFile::rename(executavel, guardado)) {
        QFile::remove(novo);
        return Falha(QStringLiteral("Não foi possível renomear o executável em uso ") + executavel +
                     QStringLiteral(" para ") + guardado + u'.');
    }
    if (!QFile::rename(novo, executavel)) {
        QFile::rename(guardado, executavel);
        QFile::remove(novo);
        return Falha(QStringLiteral("Não foi possível colocar o novo executável em ") + executavel + u'.');
    }
    return true;
}

void AtualizaSistema() {
    const int opcao = EscolheOpcao(
        QStringLiteral("Escolha a opção de atualização:"),
        {QStringLiteral("Tentar atualizar pela rede local."), QStringLiteral("Tentar atualizar on-line.")},
        false, 1);
    QString iniciar;
    if (opcao == 1) {
        const QString executavel = ExecutavelEmUso();
        if (AtualizaPelaRedeLocal(executavel, AgoraEmpresa())) iniciar = executavel;
    } else if (opcao == 2) {
        iniciar = plataforma::ArquivoPastaExecutavel(QStringLiteral("ZorbDownload.exe"));
    }
    // The new instance must find neither this connection nor this marker.
    if (dmo) dmo->FDCon.close();
    ApagaMarcaInstancia();
    if (!iniciar.isEmpty() && !ExecutaPrograma(iniciar, QString(), 1))
        MostraMensagem(QStringLiteral("Não foi possível executar o programa ") + iniciar +
                       QStringLiteral(".\r\rExecute-o novamente para continuar."));
    PedeFimAplicacao();
    InterrompeProcesso();
}
