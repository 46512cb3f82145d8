#pragma once
// An up-down control bound to a read-only edit that shows its position, and an edit with its caption
// above it, as the period fields of the generator form use them.
#include <QLineEdit>
#include <QWidget>

class QLabel;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int minimo, int maximo, int posicao, QWidget* pai = nullptr);

    // The edit shows the position; Up and Down typed in it move the control, and a number typed in it
    // is taken when the edit is left (or Enter), or refused with a message when outside the limits.
    void Associa(QLineEdit* edit);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return posicao_; }
    // Clamped to the limits; a position equal to the current one changes nothing and says nothing.
    void setPosition(int posicao);

    QToolButton* btnCima;
    QToolButton* btnBaixo;

signals:
    // Before the position takes its new value.
    void ChangingEx(int novo);

protected:
    void LeDigitado();
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    int min_, max_, posicao_;
    QLineEdit* edit_ = nullptr;
};

// An edit whose caption sits above it and shows and hides with it.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(const QString& rotulo, QWidget* pai);
    void setVisible(bool visivel) override;
    // Places the edit and its caption above it.
    void Posiciona(int x, int y, int largura);

    QLabel* EditLabel;
};
