#include "reports/listagem_apoio.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QSaveFile>

std::function<bool(int)> PedidoAbandonoRelatorio;

QString ColunaMilhar(Moeda valor, int largura) {
    return AlinhaDireita(FormataValorMilhar(valor), largura);
}

QString TextoColuna(const TCampo& campo) {
    const QVariant& v = campo.Valor();
    if (!campo.IsNull() && v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0))
        return FormataData(v.toDateTime().date());
    return campo.AsString();
}

QString CampoEsquerda(const QString& texto, int largura, QChar pad) {
    return PreencheDireita(texto, largura, pad);
}

QString CampoDireita(const QString& texto, int largura, QChar pad) {
    if (texto.size() >= largura) return texto;
    return QString(largura - texto.size(), pad) + texto;
}

AndamentoRelatorio::AndamentoRelatorio(const QString& texto, int maximo) {
    // Only a program with screens shows the box.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    caixa_ = std::make_unique<QProgressDialog>(texto, QStringLiteral("Abandonar"), 0, qMax(maximo, 0));
    caixa_->setWindowModality(Qt::ApplicationModal);
    caixa_->setMinimumDuration(500);
    caixa_->setAutoClose(false);
    caixa_->setAutoReset(false);
}

AndamentoRelatorio::~AndamentoRelatorio() = default;

bool AndamentoRelatorio::Continua(int feitos) {
    if (caixa_) {
        if (caixa_->maximum() > 0) caixa_->setValue(qMin(feitos, caixa_->maximum()));
        QCoreApplication::processEvents();
        if (caixa_->wasCanceled()) return false;
    }
    return !(PedidoAbandonoRelatorio && PedidoAbandonoRelatorio(feitos));
}

void AndamentoRelatorio::Passo(int feitos) {
    if (!Continua(feitos)) throw AbortaSilencioso();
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
