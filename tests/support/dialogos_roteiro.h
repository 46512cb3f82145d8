#pragma once
// Scripted dialogs for tests: each dialog takes the next answer of the queue; a dialog
// with no answer waiting, or of another kind than expected, fails the test and shows its text.
#include "core/dialogos.h"

#include <deque>
#include <functional>
#include <vector>

struct RespostaRoteiro {
    TipoDialogo tipo;
    RespostaDialogo resposta;
    QString contem;                // when set, the dialog's text must contain it
    std::function<void()> durante; // run while the dialog is up, before it answers
};

class RoteiroDialogos : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override;

    // Queue answers.
    void EsperaMensagem(const QString& contem = {});
    void Responde(TipoDialogo tipo, RespostaDialogo resposta, const QString& contem = {});
    void RespondeSN(bool sim, const QString& contem = {});
    void RespondeTexto(TipoDialogo tipo, const QString& texto, const QString& contem = {});
    void Cancela(TipoDialogo tipo, const QString& contem = {});
    // What happens while the dialog last queued is up (another workstation acting, above all). Its own
    // dialogs take the answers queued after that one.
    void Durante(std::function<void()> acao);

    // Every dialog shown since the last Limpa().
    const std::vector<PedidoDialogo>& Mostrados() const { return mostrados_; }
    QStringList Mensagens() const;
    // The caption of the button that had the focus (Enter's answer) in each question shown, and in
    // the last question whose text contains `contem` (empty when none came up).
    QStringList Focos() const;
    QString FocoDaPergunta(const QString& contem = {}) const;
    bool Pendentes() const { return !fila_.empty(); }
    void Limpa();

private:
    std::deque<RespostaRoteiro> fila_;
    std::vector<PedidoDialogo> mostrados_;
};

// The roteiro installed by the test main for the whole test binary.
RoteiroDialogos& Roteiro();
