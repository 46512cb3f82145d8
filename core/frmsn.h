#pragma once
// The yes/no question: a blue panel with the message and two buttons; true only when "Sim"
// (or the caller's yes caption) was clicked.
#include "core/dialogos.h"

#include <QDialog>

class PainelElevado;
class QLabel;
class QPushButton;

struct GeometriaSN {
    int larguraPainel = 0;
    int alturaPainel = 0;
    int esquerdaRotulo = 0;
    int esquerdaSim = 0;
    int esquerdaNao = 0;
};

// The panel grows with the message's longest line, never below 500 px; the buttons sit at a
// quarter and three quarters of it, pulled 20 px towards the middle.
GeometriaSN CalculaGeometriaSN(int larguraRotulo, int larguraBotao, int alturaBotao);

class TfrmSN : public QDialog {
    Q_OBJECT
public:
    static constexpr int TopoRotulo = 40;
    static constexpr int AlturaRotulo = 100;
    static constexpr int TopoBotoes = 130;

    explicit TfrmSN(QWidget* pai = nullptr);

    // padrao: the button that has the focus, which Enter clicks. esquerda -1 centres the window.
    void Monta(const QString& texto, const QString& sim, const QString& nao, FocoSN padrao, int esquerda = -1,
               int topo = -1);

    PainelElevado* bev;
    QLabel* labMSG;
    QPushButton* cmdSim;
    QPushButton* cmdNao;
    bool SN = false;
};

// Message texts of the callers break lines with CR, LF or CR LF.
QString QuebrasParaRotulo(const QString& texto);
