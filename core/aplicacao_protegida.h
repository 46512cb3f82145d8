#pragma once
// The last net under every event: a failure that escaped a screen's handler is shown and the event
// dropped, so the program never ends on it. The handlers themselves run protected (ExecutaProtegido).
#include <QApplication>

#include <functional>

// Runs `entrega` (one event's delivery); a failure it throws is shown as ExecutaProtegido shows it and
// the event counts as not handled.
bool EntregaProtegida(const std::function<bool()>& entrega);

class AplicacaoProtegida : public QApplication {
public:
    AplicacaoProtegida(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* destino, QEvent* evento) override;
};
