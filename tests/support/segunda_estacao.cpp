#include "tests/support/segunda_estacao.h"

#include "core/conexao.h"
#include "core/nome_estacao.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>
#include <ibase.h>

SegundaEstacao::SegundaEstacao(const QString& maquina) : conexao_(NovaConexaoTeste()), maquina_(maquina) {
    gateway_ = std::make_unique<TBdfb>(conexao_, false);
}

SegundaEstacao::~SegundaEstacao() {
    TransacaoBanco::AntesDaProxima({});
    gateway_.reset();
    FechaConexaoFirebird(conexao_);
}

void SegundaEstacao::Faz(const std::function<void()>& acao) {
    struct Volta {
        TBdfb* banco;
        std::function<QString()> nome;
        ~Volta() {
            Bdfb = banco;
            NomeDaEstacao = std::move(nome);
        }
    } volta{&BancoTeste(), NomeDaEstacao};
    Bdfb = gateway_.get();
    if (!maquina_.isEmpty()) NomeDaEstacao = [maquina = maquina_] { return maquina; };
    acao();
}

void SegundaEstacao::AntesDaEscrita(std::function<void()> acao) {
    TransacaoBanco::AntesDaProxima([this, acao = std::move(acao)] { Faz(acao); });
}

void SegundaEstacao::AbertaAntesDaEscrita(QStringList comandos, QString espera, bool confirma) {
    TransacaoBanco::AntesDaProxima(
        [this, comandos = std::move(comandos), espera = std::move(espera), confirma] {
            aberta_ = std::make_unique<EscritaAberta>(comandos, espera, confirma);
            if (!aberta_->Escrita()) ADD_FAILURE() << aberta_->Falha().toStdString();
        });
}

bool SegundaEstacao::Termina() {
    if (!aberta_) return false;
    aberta_->Termina();
    return aberta_->Esperada();
}

bool SegundaEstacao::AtualizaSemEsperar(const QString& comando) {
    return ::AtualizaSemEsperar(conexao_, comando);
}

bool AtualizaSemEsperar(const QSqlDatabase& conexao, const QString& comando) {
    isc_db_handle base = 0;
    if (!BaseFirebird(conexao, base)) return false;
    static const char parametros[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                      isc_tpb_rec_version, isc_tpb_nowait};
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transacao = 0;
    if (isc_start_transaction(status, &transacao, 1, &base, sizeof parametros, parametros)) return false;
    const QByteArray texto = comando.toUtf8();
    if (isc_dsql_execute_immediate(status, &base, &transacao, 0, texto.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        ISC_STATUS_ARRAY desfaz{};
        isc_rollback_transaction(desfaz, &transacao);
        return false;
    }
    return !isc_commit_transaction(status, &transacao);
}
