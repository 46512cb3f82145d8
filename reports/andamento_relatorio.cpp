#include "reports/andamento_relatorio.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QSaveFile>

std::function<bool(int, int)> AbandonoRelatorio;

AndamentoRelatorio::AndamentoRelatorio(const QString& texto, int total) : total_(qMax(total, 1)) {
    // Programs without screens (the unattended run) only count.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    caixa_ = std::make_unique<QProgressDialog>(texto, QStringLiteral("Abandonar"), 0, total_);
    caixa_->setWindowModality(Qt::ApplicationModal);
    caixa_->setMinimumDuration(400);
    caixa_->setAutoClose(false);
    caixa_->setAutoReset(false);
}

AndamentoRelatorio::~AndamentoRelatorio() = default;

void AndamentoRelatorio::Passo(int posicao) {
    bool abandonou = false;
    if (caixa_) {
        caixa_->setValue(qBound(0, posicao, total_));
        QCoreApplication::processEvents();
        abandonou = caixa_->wasCanceled();
    }
    if (AbandonoRelatorio) abandonou = AbandonoRelatorio(posicao, total_);
    if (abandonou) throw AbortaSilencioso();
}

bool GravaArquivoInteiro(const QString& arquivo, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& linha : linhas)
        bytes += plataforma::ParaWin1252(linha) + "\r\n";
    const QString caminho = plataforma::MapeiaCaminho(arquivo);
    QSaveFile f(caminho);
    const bool gravou = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    if (!gravou) {
        const QString erro = f.errorString();
        f.cancelWriting();
        MostraMensagem(QStringLiteral("Não foi possível gravar o arquivo ") +
                       QDir::toNativeSeparators(caminho) + QStringLiteral(".\r") + erro);
        return false;
    }
    return true;
}

QString QuantidadeCurta(Moeda valor) {
    QString t = valor.Texto(4);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    if (t == QStringLiteral("-0")) t = QStringLiteral("0");
    return t.replace(u'.', u',');
}

QString ColunaMilhar(Moeda valor, int largura) {
    return AlinhaDireita(FormataValorMilhar(valor), largura);
}

QString CampoTexto(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}
