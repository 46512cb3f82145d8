#include "core/leitura_paralela.h"

#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/errobanco.h"
#include "core/varglobal.h"

#include <QSqlError>

#include <atomic>
#include <future>
#include <utility>

namespace {

QString NovoNomeConexao() {
    static std::atomic<int> contador{0};
    return QStringLiteral("zorb_leitura_paralela_%1").arg(++contador);
}

} // namespace

LeituraParalela::LeituraParalela(std::function<void(const QSqlDatabase&)> leitura)
    : leitura_(std::move(leitura)) {
    if (!Bdfb) throw ErroBanco(QStringLiteral("Sem conexão com o banco de dados."));
    const QString principal = Bdfb->FDCon.connectionName();
    std::promise<bool> pronta;
    std::future<bool> aberta = pronta.get_future();
    try {
        leitor_ = std::thread([this, principal, pronta = std::move(pronta)]() mutable {
            const QString nome = NovoNomeConexao();
            {
                // A connection belongs to the thread that opens it: made, used and closed here.
                QSqlDatabase banco = QSqlDatabase::cloneDatabase(principal, nome);
                const bool aberta = banco.open();
                // An upkeep elsewhere takes a connection that doesn't say who it is for an older program.
                if (aberta) IdentificaConexao(banco);
                const bool ok = aberta && banco.transaction();
                pronta.set_value(ok);
                if (ok) {
                    try {
                        leitura_(banco);
                    } catch (...) {
                        falha_ = std::current_exception();
                    }
                    // Nothing was written: the snapshot is only let go.
                    banco.rollback();
                }
                banco.close();
            }
            QSqlDatabase::removeDatabase(nome);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the read is done here.
        leitura_(Bdfb->FDCon);
        return;
    }
    paralela_ = aberta.get();
    if (!paralela_) {
        leitor_.join();
        leitura_(Bdfb->FDCon);
    }
}

LeituraParalela::~LeituraParalela() {
    if (leitor_.joinable()) leitor_.join();
}

void LeituraParalela::Conclui() {
    if (leitor_.joinable()) leitor_.join();
    if (!falha_) return;
    const std::exception_ptr falha = std::exchange(falha_, nullptr);
    try {
        std::rethrow_exception(falha);
    } catch (const ErroBanco& erro) {
        // The read's thread could not tell the session: the engine's words in its message are looked at
        // here, as the main connection's reads look at them.
        ConfereConexaoSessao(QSqlError(QString(), erro.Mensagem()));
        throw;
    }
}
