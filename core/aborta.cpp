#include "core/aborta.h"

#include "core/dialogos.h"

#include <QString>

#include <exception>

void ExecutaProtegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const AbortaSilencioso&) {
    } catch (const std::exception& erro) {
        MostraMensagem(QString::fromUtf8(erro.what()));
    } catch (...) {
        MostraMensagem(QStringLiteral("Ocorreu um erro inesperado. A operação foi abandonada."));
    }
}
