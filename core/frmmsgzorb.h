#pragma once
// The message box: a text of any length in a box sized to it, one button "Seguir", closing
// itself after a time-out so that a workstation left alone is never held. F12 on it is the
// program's emergency exit.
#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

struct GeometriaMensagem {
    int larguraTexto = 0; // the widest line, kept within 250 px and three quarters of the screen
    int largura = 0;      // the window
    int alturaTexto = 0;  // the text area
};

// Long lines wrap at three quarters of the screen.
int LarguraQuebraMensagem(int larguraTela);
GeometriaMensagem CalculaGeometriaMensagem(int maisLarga, int linhas, int alturaLinha, int larguraTela);
// 0 or negative seconds mean the standard 120 s.
int IntervaloFechamentoMs(int segundos);

// What ends the process after F12, once the instance marker is gone. Returns the one it replaces
// (tests put one that returns, and the box then just closes).
std::function<void()> InstalaFimEmergencia(std::function<void()> fim);

class TfrmMsgZORB : public QDialog {
    Q_OBJECT
public:
    static constexpr int AlturaBotao = 36;

    explicit TfrmMsgZORB(QWidget* pai = nullptr);

    // Sizes the box to the text and sets the close timer; Mostra starts it and waits.
    void Monta(const QString& texto, int segundos);
    int Mostra();

    // Deletes the instance marker and ends the process.
    void SaidaEmergencia();

    QPlainTextEdit* lab;
    QLabel* labT;
    QPushButton* cmd;
    QTimer* Timer1;
    QTimer* timFecha;
    QStringList linhas; // the text as wrapped

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
};
