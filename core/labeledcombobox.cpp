#include "core/labeledcombobox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStyledItemDelegate>

namespace {

constexpr int MargemRotulo = 1;
constexpr int MargemAcimaLista = 2;

// Rows as high as the caption, whatever the list's own font.
class DelegadoLinha : public QStyledItemDelegate {
public:
    DelegadoLinha(QObject* pai, const int& altura) : QStyledItemDelegate(pai), altura_(altura) {}
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QSize tamanho = QStyledItemDelegate::sizeHint(opcao, indice);
        tamanho.setHeight(altura_);
        return tamanho;
    }

private:
    const int& altura_;
};

} // namespace

TLabeledComboBox::TLabeledComboBox(QWidget* owner) : QWidget(owner) {
    resize(LarguraInicial, 10);

    FsubLabel = new QLabel(this);
    FsubLabel->setTextFormat(Qt::PlainText);
    FsubLabel->installEventFilter(this);

    FsubCombo = new QComboBox(this);
    FsubCombo->setObjectName(QStringLiteral("subCombo"));
    FsubCombo->setEditable(false);
    FsubCombo->setItemDelegate(new DelegadoLinha(FsubCombo, alturaLinha_));

    connect(this, &QObject::objectNameChanged, this, [this](const QString& nome) {
        if (FPrimeiroCaption) FsubLabel->setText(nome);
    });
    AjustaAltura();
    Posiciona();
    FAtivaWndProc = true;
}

QString TLabeledComboBox::Caption() const {
    return FPrimeiroCaption ? objectName() : FsubLabel->text();
}

void TLabeledComboBox::setCaption(const QString& caption) {
    FsubLabel->setText(caption);
    FPrimeiroCaption = false;
}

QString TLabeledComboBox::Text() const {
    return FsubCombo->currentText();
}

void TLabeledComboBox::setText(const QString& texto) {
    FsubCombo->setCurrentIndex(FsubCombo->findText(texto));
}

QStringList TLabeledComboBox::Items() const {
    QStringList itens;
    for (int i = 0; i < FsubCombo->count(); ++i)
        itens << FsubCombo->itemText(i);
    return itens;
}

void TLabeledComboBox::setItems(const QStringList& itens) {
    FsubCombo->clear();
    FsubCombo->addItems(itens);
}

int TLabeledComboBox::ItemIndex() const {
    return FsubCombo->currentIndex();
}

void TLabeledComboBox::setItemIndex(int indice) {
    FsubCombo->setCurrentIndex(indice);
}

bool TLabeledComboBox::ReadOnly() const {
    return !isEnabled();
}

void TLabeledComboBox::setReadOnly(bool somenteLeitura) {
    setEnabled(!somenteLeitura);
    QPalette cores = FsubCombo->palette();
    const QColor fundo = somenteLeitura ? QColor(192, 192, 192) : palette().color(QPalette::Base);
    cores.setColor(QPalette::Base, fundo);
    cores.setColor(QPalette::Button, somenteLeitura ? fundo : palette().color(QPalette::Button));
    FsubCombo->setPalette(cores);
}

void TLabeledComboBox::setAjustaPosicao(bool ajusta) {
    FAjustaPosicao = ajusta;
    AjustaAltura();
}

void TLabeledComboBox::setAjustaQuantidade(int pixels) {
    FAjustaQuantidade = pixels;
    AjustaAltura();
}

int TLabeledComboBox::AlturaRotulo() const {
    return QFontMetrics(FsubLabel->font()).height();
}

int TLabeledComboBox::AlturaDesejada() const {
    return 2 * AlturaRotulo() + MargemRotulo + 11 + (FAjustaPosicao ? FAjustaQuantidade : 0);
}

void TLabeledComboBox::AjustaAltura() {
    const int desejada = AlturaDesejada();
    if (desejada == height()) return;
    alturaLinha_ = AlturaRotulo() + 2;
    const int diferenca = desejada - height();
    setGeometry(x(), y() - diferenca, width(), desejada);
    Posiciona();
}

void TLabeledComboBox::Posiciona() {
    const int alturaRotulo = AlturaRotulo();
    FsubLabel->setGeometry(0, MargemRotulo, width(), alturaRotulo);
    const int topoLista = MargemRotulo + alturaRotulo + MargemRotulo + MargemAcimaLista;
    FsubCombo->setGeometry(0, topoLista, width(), alturaRotulo + 8);
}

void TLabeledComboBox::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    Posiciona();
}

bool TLabeledComboBox::event(QEvent* evento) {
    const bool tratado = QWidget::event(evento);
    // The caption's height follows its font: adjust once more, without adjusting the adjustment.
    if (FAtivaWndProc && (evento->type() == QEvent::FontChange || evento->type() == QEvent::Polish)) {
        FAtivaWndProc = false;
        AjustaAltura();
        FAtivaWndProc = true;
    }
    return tratado;
}

bool TLabeledComboBox::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == FsubLabel && FAtivaWndProc && evento->type() == QEvent::FontChange) {
        FAtivaWndProc = false;
        AjustaAltura();
        FAtivaWndProc = true;
    }
    return QWidget::eventFilter(objeto, evento);
}
