#pragma once
// The three-button question: answers the button clicked (1, 2 or 3); Esc clicks the third.
#include <QDialog>

class PainelElevado;
class QLabel;
class QPushButton;

// Lefts of the three buttons, in a row 5 px apart and centred in a window `largura` px wide.
struct PosicaoBotoes3 {
    int esquerda1, esquerda2, esquerda3;
};
PosicaoBotoes3 CalculaBotoes3(int largura, int larguraBotao);

class Tfrm3OP : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraBotao = 102;

    explicit Tfrm3OP(QWidget* pai = nullptr);

    // padrao: 0 focus on button 1, 1 on button 2, anything else on button 3.
    void Monta(const QString& texto, const QString& op1, const QString& op2, const QString& op3, int padrao);

    PainelElevado* bev;
    QLabel* labMSG;
    QPushButton* cmd1;
    QPushButton* cmd2;
    QPushButton* cmd3;
    int op = 0;

protected:
    void reject() override;
};
