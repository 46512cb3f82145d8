#include "taxbooks/updown.h"

#include "core/dialogos.h"
#include "core/valor_digitado.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

TUpDown::TUpDown(int minimo, int maximo, int posicao, QWidget* pai)
    : QWidget(pai), min_(minimo), max_(maximo), posicao_(std::clamp(posicao, minimo, maximo)) {
    btnCima = new QToolButton(this);
    btnCima->setArrowType(Qt::UpArrow);
    btnCima->setAutoRepeat(true);
    btnCima->setFocusPolicy(Qt::NoFocus);
    btnBaixo = new QToolButton(this);
    btnBaixo->setArrowType(Qt::DownArrow);
    btnBaixo->setAutoRepeat(true);
    btnBaixo->setFocusPolicy(Qt::NoFocus);
    connect(btnCima, &QToolButton::clicked, this, [this] { setPosition(posicao_ + 1); });
    connect(btnBaixo, &QToolButton::clicked, this, [this] { setPosition(posicao_ - 1); });
    resize(18, 24);
}

void TUpDown::Associa(QLineEdit* edit) {
    edit_ = edit;
    edit_->setText(QString::number(posicao_));
    edit_->setReadOnly(false);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::editingFinished, this, &TUpDown::LeDigitado);
}

void TUpDown::LeDigitado() {
    const QString digitado = edit_->text().trimmed();
    int valor = 0;
    if (LeInteiroDigitado(digitado, valor) && valor >= min_ && valor <= max_) {
        setPosition(valor);
        edit_->setText(QString::number(posicao_));
        return;
    }
    // Put back first: the message takes the focus and the edit finishes again.
    edit_->setText(QString::number(posicao_));
    if (digitado == QString::number(posicao_)) return;
    MostraMensagem(QStringLiteral("Valor inválido: ") + digitado +
                   QStringLiteral("\r\rDigite um número de ") + QString::number(min_) +
                   QStringLiteral(" a ") + QString::number(max_) + u'.');
}

void TUpDown::setPosition(int posicao) {
    posicao = std::clamp(posicao, min_, max_);
    if (posicao == posicao_) return;
    emit ChangingEx(posicao);
    posicao_ = posicao;
    if (edit_) edit_->setText(QString::number(posicao_));
}

bool TUpDown::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edit_ && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            setPosition(posicao_ + (tecla == Qt::Key_Up ? 1 : -1));
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TUpDown::resizeEvent(QResizeEvent*) {
    const int meio = height() / 2;
    btnCima->setGeometry(0, 0, width(), meio);
    btnBaixo->setGeometry(0, meio, width(), height() - meio);
}

TLabeledEdit::TLabeledEdit(const QString& rotulo, QWidget* pai) : QLineEdit(pai) {
    EditLabel = new QLabel(rotulo, pai);
}

void TLabeledEdit::setVisible(bool visivel) {
    QLineEdit::setVisible(visivel);
    EditLabel->setVisible(visivel);
}

void TLabeledEdit::Posiciona(int x, int y, int largura) {
    EditLabel->setGeometry(x, y - 18, largura, 16);
    setGeometry(x, y, largura, 24);
}
