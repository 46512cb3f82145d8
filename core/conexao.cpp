#include "core/conexao.h"

#include "core/resposta_motor.h"
#include "core/servicossistema.h"
#include "platform/sistema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

QSqlDatabase AbreConexaoFirebird(const QString& banco, const QString& usuario, const QString& senha,
                                 QString& erro) {
    // The driver converts every timestamp it reads to local time.
    plataforma::FixaFusoHorario();
    static std::atomic<int> contador{0};
    const QString nome = QStringLiteral("zorb_firebird_%1").arg(++contador);
    QSqlDatabase conexao = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    // The driver passes "host:path" through to the client library, which picks engine or server.
    conexao.setDatabaseName(banco);
    conexao.setUserName(usuario);
    conexao.setPassword(senha);
    conexao.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    erro.clear();
    if (!conexao.open()) {
        erro = MensagemErroAbertura(conexao.lastError(), banco);
        return conexao;
    }
    IdentificaConexao(conexao);
    return conexao;
}

int NivelEstruturaDasConexoes = 0;

void IdentificaConexao(const QSqlDatabase& conexao) {
    if (NivelEstruturaDasConexoes == 0 || !conexao.isOpen()) return;
    QSqlQuery consulta(conexao);
    consulta.prepare(QStringLiteral("select rdb$set_context('USER_SESSION','ZORB_NIVEL_ESTRUTURA',?),"
                                    "rdb$set_context('USER_SESSION','ZORB_ESTACAO',?)from rdb$database"));
    consulta.addBindValue(NivelEstruturaDasConexoes);
    consulta.addBindValue(NomeComputador().left(60));
    // Unsaid, the workstation is taken for an older program: an upkeep waits for it to close.
    if (consulta.exec()) consulta.next();
    consulta.finish();
}

void FechaConexaoFirebird(QSqlDatabase& conexao) {
    const QString nome = conexao.connectionName();
    conexao.close();
    conexao = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
}

void SeparaServidorCaminho(const QString& banco, QString& servidor, QString& caminho) {
    // A host name, optionally with "/port", before the first colon; one letter is a drive.
    static const QRegularExpression comServidor(QStringLiteral("^([^/\\\\:]{2,}(/\\d+)?):(.*)$"));
    const QRegularExpressionMatch m = comServidor.match(banco);
    if (m.hasMatch()) {
        servidor = m.captured(1);
        caminho = m.captured(3);
    } else {
        servidor.clear();
        caminho = banco;
    }
}
