#pragma once
// A pick list with its caption above it, in one control. The control keeps its bottom edge where
// it is and grows upwards when its caption's font grows.
#include <QComboBox>
#include <QStringList>
#include <QWidget>

class QLabel;

class TLabeledComboBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int LarguraInicial = 145;

    explicit TLabeledComboBox(QWidget* owner = nullptr);

    // The component's name until a caption is set.
    QString Caption() const;
    void setCaption(const QString& caption);

    QString Text() const;
    void setText(const QString& texto);
    QStringList Items() const;
    void setItems(const QStringList& itens);
    int ItemIndex() const;
    void setItemIndex(int indice);

    // Read-only greys the list (silver) and disables the whole control.
    bool ReadOnly() const;
    void setReadOnly(bool somenteLeitura);

    bool AjustaPosicao() const { return FAjustaPosicao; }
    void setAjustaPosicao(bool ajusta);
    int AjustaQuantidade() const { return FAjustaQuantidade; }
    void setAjustaQuantidade(int pixels);

    QComboBox* subCombo() const { return FsubCombo; }
    QLabel* subLabel() const { return FsubLabel; }

    // Two caption heights plus margins (and the extra height when asked); the top moves so that
    // the bottom edge stays.
    int AlturaDesejada() const;
    void AjustaAltura();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    bool event(QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    int AlturaRotulo() const;
    void Posiciona();

    QLabel* FsubLabel;
    QComboBox* FsubCombo;
    bool FPrimeiroCaption = true;
    bool FAtivaWndProc = false;
    bool FAjustaPosicao = false;
    int FAjustaQuantidade = 0;
    int alturaLinha_ = 0;
};
