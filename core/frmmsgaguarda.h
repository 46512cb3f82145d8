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
class QPushButton;

class TfrmMsgAguarda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgAguarda(QWidget* pai = nullptr);

    PainelElevado* bev;
    QLabel* labAguarde;
    QLabel* labM;
    QProgressBar* pbr;
    // Shown while a server is waited for (EsperaServidor): gives the wait up.
    QPushButton* cmdDesistir;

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

// A wait on a server (a web server, the tax authority), for the life of one call: after a moment without
// the answer the box says for whom it waits, for how long already and when it gives up by itself, with
// "Desistir" (or Esc) to give up now. The box is modal, so nothing else is clicked meanwhile, and it is
// painted as the time goes. Reuses a box already open (its text comes back afterwards). Without screens,
// nothing is shown and the wait goes on.
class EsperaServidor {
public:
    EsperaServidor(const QString& quem, int prazoSilencioSegundos);
    ~EsperaServidor();
    EsperaServidor(const EsperaServidor&) = delete;
    EsperaServidor& operator=(const EsperaServidor&) = delete;

    // Called often during the wait: updates the box; false once the person gave up.
    bool Continua();
    // The text the box shows after `segundos` of waiting.
    static QString Texto(const QString& quem, int segundos, int prazoSilencioSegundos);

private:
    QString quem_;
    int prazo_;
    qint64 inicio_;
    qint64 ultimaPintura_ = 0;
    bool desistiu_ = false;
    bool criou_ = false;
    bool mostrou_ = false;
    QString textoAnterior_;
    QMetaObject::Connection ligacao_;
};

// After how long a wait shows its box (milliseconds): a quick answer shows nothing.
extern int EsperaAntesDaCaixaMs;

// What Ctrl+X on the box does: asks the application to end once the routine gives control back.
// Returns the one it replaces.
std::function<void()> InstalaPedidoFimAplicacao(std::function<void()> pedido);
