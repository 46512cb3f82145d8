#include "reports/listagem_apoio.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/rotina_em_curso.h"
#include "core/textos.h"

#include <QApplication>
#include <QProgressDialog>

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

QString CampoInteiro(qint64 n, int largura) {
    return AlinhaDireita(QString::number(n), largura);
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
        ProcessaEventosDaRotina();
        if (caixa_->wasCanceled()) return false;
    }
    return !(PedidoAbandonoRelatorio && PedidoAbandonoRelatorio(feitos));
}

void AndamentoRelatorio::Passo(int feitos) {
    if (!Continua(feitos)) throw AbortaSilencioso();
}
