#include "core/aplicacao_protegida.h"

#include "core/aborta.h"

bool EntregaProtegida(const std::function<bool()>& entrega) {
    bool tratado = false;
    ExecutaProtegido([&] { tratado = entrega(); });
    return tratado;
}

bool AplicacaoProtegida::notify(QObject* destino, QEvent* evento) {
    return EntregaProtegida([&] { return QApplication::notify(destino, evento); });
}
