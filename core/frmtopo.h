#pragma once
// The header band on top of most screens: a banner with the screen's title and, on search
// screens, the check box "Ocultar Inativos".
#include <QFrame>

class QCheckBox;
class QLabel;

class TfrmTopo : public QFrame {
    Q_OBJECT
public:
    static constexpr int Altura = 38;

    explicit TfrmTopo(QWidget* pai = nullptr);

    // Search screens show the check box and its caption.
    void MostraOcultarInativos(bool mostra);

    QLabel* img;
    QLabel* labTopo;
    QLabel* lab;
    QCheckBox* chb;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Posiciona();
};

// The banner behind the title.
QPixmap BannerTopo(int largura, int altura);
