#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

RespostaDialogo RoteiroDialogos::Mostra(const PedidoDialogo& pedido) {
    mostrados_.push_back(pedido);
    if (fila_.empty()) {
        ADD_FAILURE() << "Diálogo inesperado " << NomeTipoDialogo(pedido.tipo).toStdString() << ": "
                      << pedido.texto.toStdString();
        return {};
    }
    RespostaRoteiro proxima = fila_.front();
    fila_.pop_front();
    if (proxima.tipo != pedido.tipo) {
        ADD_FAILURE() << "Esperava " << NomeTipoDialogo(proxima.tipo).toStdString() << ", veio "
                      << NomeTipoDialogo(pedido.tipo).toStdString() << ": " << pedido.texto.toStdString();
        return {};
    }
    if (!proxima.contem.isEmpty() && !pedido.texto.contains(proxima.contem)) {
        ADD_FAILURE() << "Esperava um diálogo com \"" << proxima.contem.toStdString()
                      << "\", veio: " << pedido.texto.toStdString();
    }
    if (proxima.durante) proxima.durante();
    return proxima.resposta;
}

void RoteiroDialogos::EsperaMensagem(const QString& contem) {
    Responde(TipoDialogo::Mensagem, {}, contem);
}

void RoteiroDialogos::Responde(TipoDialogo tipo, RespostaDialogo resposta, const QString& contem) {
    fila_.push_back({tipo, std::move(resposta), contem});
}

void RoteiroDialogos::RespondeSN(bool sim, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = sim;
    Responde(TipoDialogo::PerguntaSN, r, contem);
}

void RoteiroDialogos::RespondeTexto(TipoDialogo tipo, const QString& texto, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.texto = texto;
    Responde(tipo, r, contem);
}

void RoteiroDialogos::Durante(std::function<void()> acao) {
    if (fila_.empty()) {
        ADD_FAILURE() << "Durante sem diálogo na fila";
        return;
    }
    fila_.back().durante = std::move(acao);
}

void RoteiroDialogos::Cancela(TipoDialogo tipo, const QString& contem) {
    Responde(tipo, {}, contem);
}

QStringList RoteiroDialogos::Mensagens() const {
    QStringList textos;
    for (const PedidoDialogo& p : mostrados_)
        if (p.tipo == TipoDialogo::Mensagem) textos << p.texto;
    return textos;
}

QStringList RoteiroDialogos::Focos() const {
    QStringList focos;
    for (const PedidoDialogo& p : mostrados_)
        if (p.tipo == TipoDialogo::PerguntaSN || p.tipo == TipoDialogo::Pergunta3Opcoes)
            focos << BotaoEmFoco(p);
    return focos;
}

QString RoteiroDialogos::FocoDaPergunta(const QString& contem) const {
    for (auto p = mostrados_.rbegin(); p != mostrados_.rend(); ++p)
        if ((p->tipo == TipoDialogo::PerguntaSN || p->tipo == TipoDialogo::Pergunta3Opcoes) &&
            p->texto.contains(contem))
            return BotaoEmFoco(*p);
    return {};
}

void RoteiroDialogos::Limpa() {
    fila_.clear();
    mostrados_.clear();
}

namespace {
std::shared_ptr<RoteiroDialogos> roteiro;
}

RoteiroDialogos& Roteiro() {
    // A race workstation's process answers its own dialogs; shared set-up may still clear this queue.
    if (!roteiro) roteiro = std::make_shared<RoteiroDialogos>();
    return *roteiro;
}

namespace {

// Each test starts with an empty queue and must consume what it queued.
class VerificaRoteiro : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Roteiro().Limpa(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (Roteiro().Pendentes())
            ADD_FAILURE_AT(info.file(), info.line()) << "Respostas de diálogo não usadas pelo teste";
        Roteiro().Limpa();
    }
};

} // namespace

void InstalaRoteiroDialogos() {
    roteiro = std::make_shared<RoteiroDialogos>();
    InstalaProvedorDialogos(roteiro);
    ::testing::UnitTest::GetInstance()->listeners().Append(new VerificaRoteiro);
}
