#pragma once
// The wait box shown, without waiting, during long work: "Aguarde...", the current step and an
// optional progress bar. One box at a time, in the global frmMsgAguarda.
//
// Every call is safe without a box, twice over, and in programs without screens (then nothing
// is shown).
#include <QDialog>
#include <QPointer>

#include <functional>

class PainelElevado;
class QLabel;
class QProgressBar;

class TfrmMsgAguarda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgAguarda(QWidget* pai = nullptr);

    PainelElevado* bev;
    QLabel* labAguarde;
    QLabel* labM;
    QProgressBar* pbr;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

extern QPointer<TfrmMsgAguarda> frmMsgAguarda;

// Shows the box (creating it on first use) with the step's text, and lets the screen paint it.
void MostraAguarde(const QString& texto);
// Shows the progress bar at `posicao` of `maximo`, and lets the screen paint it.
void ProgressoAguarde(int posicao, int maximo);
// Closes and frees the box; the global is empty again.
void FechaAguarde();

// Shows the box for the life of a long routine and closes it however the routine ends.
class AguardeAberto {
public:
    explicit AguardeAberto(const QString& texto) { MostraAguarde(texto); }
    ~AguardeAberto() { FechaAguarde(); }
    AguardeAberto(const AguardeAberto&) = delete;
    AguardeAberto& operator=(const AguardeAberto&) = delete;
};

// What Ctrl+X on the box does: asks the application to end once the routine gives control back.
// Returns the one it replaces.
std::function<void()> InstalaPedidoFimAplicacao(std::function<void()> pedido);
