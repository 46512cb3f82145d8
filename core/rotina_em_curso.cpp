#include "core/rotina_em_curso.h"

#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QCoreApplication>

namespace {

int& Profundidade() {
    static int profundidade = 0;
    return profundidade;
}

} // namespace

EventosDentroDeRotina::EventosDentroDeRotina() {
    ++Profundidade();
}

EventosDentroDeRotina::~EventosDentroDeRotina() {
    --Profundidade();
}

bool RotinaEmCurso() {
    return Profundidade() > 0 || (Bdfb && TransacaoBanco::Aberta(*Bdfb));
}

void ProcessaEventosDaRotina() {
    if (!QCoreApplication::instance()) return;
    const EventosDentroDeRotina rotina;
    QCoreApplication::processEvents();
}
