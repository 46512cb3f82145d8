#pragma once
// Answers the operator-authorisation prompt with the right code or a wrong one; every other dialog goes
// to the roteiro. Installed for its lifetime.
#include "core/dialogos.h"
#include "core/servicossistema.h"

#include <QRegularExpression>

#include <memory>

class Desafio : public ProvedorDialogos {
public:
    explicit Desafio(bool certa) : certa_(certa), anterior_(InstalaProvedorDialogos(nullptr)) {
        InstalaProvedorDialogos(std::shared_ptr<ProvedorDialogos>(this, [](ProvedorDialogos*) {}));
    }
    ~Desafio() override { InstalaProvedorDialogos(anterior_); }
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (pedido.tipo != TipoDialogo::PedeSenha) return anterior_->Mostra(pedido);
        prompt = pedido.texto;
        const QString codigo = QRegularExpression("Código (\\d+)").match(pedido.texto).captured(1);
        RespostaDialogo r;
        r.confirmado = true;
        r.texto = certa_ ? CalculaSenhaDinamica(codigo) : QStringLiteral("0");
        return r;
    }
    QString prompt;

private:
    bool certa_;
    std::shared_ptr<ProvedorDialogos> anterior_;
};
