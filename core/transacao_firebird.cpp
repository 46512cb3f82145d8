#include "core/transacao_firebird.h"

#include "core/criabanco.h"
#include "core/leitura_preparada.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <ibase.h>

#include <algorithm>

bool BaseFirebird(const QSqlDatabase& conexao, isc_db_handle& base) {
    if (!conexao.isOpen() || !conexao.driver()) return false;
    const QVariant handle = conexao.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle)) return false;
    base = *static_cast<const isc_db_handle*>(handle.constData());
    return true;
}

bool MudaEstrutura(const QString& comando) {
    static const QRegularExpression definicao(QStringLiteral("^\\s*(create|alter|drop|recreate)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return definicao.match(comando).hasMatch();
}

qsizetype ExecutaTransacaoFirebird(const QSqlDatabase& conexao, const QStringList& comandos, QString& erro,
                                   bool semEspera) {
    if (std::any_of(comandos.begin(), comandos.end(), MudaEstrutura)) SoltaLeiturasPreparadas(conexao);
    isc_db_handle base = 0;
    if (!BaseFirebird(conexao, base)) {
        erro = QStringLiteral("Conexão com o banco de dados fechada");
        return 0;
    }
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transacao = 0;
    static const char semEsperar[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
    if (semEspera ? isc_start_transaction(status, &transacao, 1, &base, short(sizeof semEsperar), semEsperar)
                  : isc_start_transaction(status, &transacao, 1, &base, 0, nullptr)) {
        erro = MensagemStatusFirebird(status);
        return 0;
    }
    qsizetype posicao = 0;
    for (; posicao < comandos.size(); ++posicao) {
        const QByteArray texto = comandos[posicao].toUtf8();
        if (isc_dsql_execute_immediate(status, &base, &transacao, 0, texto.constData(), SQL_DIALECT_V6,
                                       nullptr))
            break;
    }
    if (posicao == comandos.size()) {
        if (!isc_commit_transaction(status, &transacao)) return -1;
        posicao = std::max<qsizetype>(comandos.size() - 1, 0);
    }
    erro = MensagemStatusFirebird(status);
    ISC_STATUS_ARRAY desfaz{};
    isc_rollback_transaction(desfaz, &transacao);
    return posicao;
}

bool ConfirmaTransacaoQt(QSqlDatabase& conexao, QSqlError& erro) {
    {
        // As a statement the commit runs in the driver's transaction and leaves its handle alone.
        QSqlQuery commit(conexao);
        if (!commit.exec(QStringLiteral("commit"))) {
            erro = commit.lastError();
            return false;
        }
    }
    // The transaction is over; the driver lets go of its handle, which the server no longer knows.
    conexao.commit();
    return true;
}
