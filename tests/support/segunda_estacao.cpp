#include "tests/support/segunda_estacao.h"

#include "core/conexao.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"

SegundaEstacao::SegundaEstacao() : conexao_(NovaConexaoTeste()) {
    gateway_ = std::make_unique<TBdfb>(conexao_, false);
}

SegundaEstacao::~SegundaEstacao() {
    TransacaoBanco::AntesDaProxima({});
    gateway_.reset();
    FechaConexaoFirebird(conexao_);
}

void SegundaEstacao::Faz(const std::function<void()>& acao) {
    TBdfb* primeira = &BancoTeste();
    struct Volta {
        TBdfb* banco;
        ~Volta() { Bdfb = banco; }
    } volta{primeira};
    Bdfb = gateway_.get();
    acao();
}

void SegundaEstacao::AntesDaEscrita(std::function<void()> acao) {
    TransacaoBanco::AntesDaProxima([this, acao = std::move(acao)] { Faz(acao); });
}
