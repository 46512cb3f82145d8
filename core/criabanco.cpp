#include "core/criabanco.h"

#include "core/conexao.h"
#include "core/resposta_motor.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>
#include <sys/stat.h>

namespace {

// A literal of the DDL: the text between single quotes, a quote inside doubled.
QByteArray Literal(const QString& texto) {
    QString dobrado = texto;
    dobrado.replace('\'', QStringLiteral("''"));
    return "'" + dobrado.toUtf8() + "'";
}

} // namespace

QString MensagemStatusFirebird(const std::intptr_t* status) {
    QString mensagem;
    char parte[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(parte, sizeof parte, &p)) {
        if (!mensagem.isEmpty()) mensagem += QStringLiteral(" - ");
        mensagem += QString::fromUtf8(parte);
    }
    // A refused password (an installation file older than the server's) in the same words as at opening.
    if (status[0] == isc_arg_gds && status[1] == isc_login)
        return MensagemErroAbertura(QSqlError(QString(), mensagem, QSqlError::ConnectionError), QString());
    if (const QString arquivo = MensagemArquivoBanco(mensagem); !arquivo.isEmpty()) return arquivo;
    return mensagem;
}

bool CriaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro,
                       const QString& marca) {
    erro.clear();
    QString servidor, caminho;
    SeparaServidorCaminho(banco, servidor, caminho);
    // A link too, even one leading nowhere: the engine would create through it.
    if (struct stat s{}; servidor.isEmpty() && ::lstat(QFile::encodeName(caminho).constData(), &s) == 0) {
        erro = MsgArquivoBancoJaExiste(caminho);
        return false;
    }
    const QByteArray comando = "CREATE DATABASE " + Literal(banco) + " USER " + Literal(usuario) +
                               " PASSWORD " + Literal(senha) +
                               " PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252";
    ISC_STATUS_ARRAY status{};
    isc_db_handle base = 0;
    isc_tr_handle transacao = 0;
    if (isc_dsql_execute_immediate(status, &base, &transacao, 0, comando.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        erro = MensagemStatusFirebird(status);
        if (base) isc_detach_database(status, &base);
        return false;
    }
    if (!marca.isEmpty()) {
        // Marked before anything else is done in it: nothing lies between its making and its mark.
        const QByteArray comentario = "COMMENT ON DATABASE IS " + Literal(marca);
        if (isc_start_transaction(status, &transacao, 1, &base, 0, nullptr) ||
            isc_dsql_execute_immediate(status, &base, &transacao, 0, comentario.constData(), SQL_DIALECT_V6,
                                       nullptr) ||
            isc_commit_transaction(status, &transacao)) {
            erro = MensagemStatusFirebird(status);
            ISC_STATUS_ARRAY outro{};
            if (transacao) isc_rollback_transaction(outro, &transacao);
            // Dropped: it would be taken for some other database.
            isc_drop_database(outro, &base);
            if (base) isc_detach_database(outro, &base);
            return false;
        }
    }
    isc_detach_database(status, &base);
    return true;
}

bool MarcaBancoFirebird(QSqlDatabase& conexao, const QString& marca, QString& erro) {
    QSqlQuery comando(conexao);
    const QString texto = marca.isEmpty() ? QStringLiteral("NULL") : QString::fromUtf8(Literal(marca));
    const QString sql = QStringLiteral("COMMENT ON DATABASE IS ") + texto;
    if (comando.exec(sql)) return true;
    erro = CausaErroLote(comando.lastError(), sql);
    return false;
}

bool MarcadoIncompleto(const QSqlDatabase& conexao) {
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    return consulta.exec(QStringLiteral("select RDB$DESCRIPTION from RDB$DATABASE")) && consulta.next() &&
           consulta.value(0).toString().trimmed() == MarcaCriacaoIncompleta;
}

bool SemObjetoAlgum(const QSqlDatabase& conexao) {
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    QString contagem;
    for (const char* catalogo : {"RDB$RELATIONS", "RDB$GENERATORS", "RDB$PROCEDURES", "RDB$TRIGGERS",
                                 "RDB$FUNCTIONS", "RDB$EXCEPTIONS", "RDB$PACKAGES", "RDB$FIELDS"})
        contagem += QStringLiteral("+(select count(*) from %1 where coalesce(RDB$SYSTEM_FLAG,0)=0)")
                        .arg(QLatin1String(catalogo));
    return consulta.exec(QStringLiteral("select 0") + contagem +
                         QStringLiteral(", RDB$DESCRIPTION from RDB$DATABASE")) &&
           consulta.next() && consulta.value(0).toInt() == 0 && consulta.value(1).isNull();
}

bool CriacaoIncompleta(const QSqlDatabase& conexao) {
    if (MarcadoIncompleto(conexao)) return true;
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    return consulta.exec(
               QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME='KERNEL'")) &&
           consulta.next() && consulta.value(0).toInt() == 0;
}

QString MsgBancoIncompleto(const QString& banco) {
    return QStringLiteral("O banco de dados \"") + banco +
           QStringLiteral(
               "\" não foi criado até o fim: a criação dele foi interrompida, e ele não pode ser "
               "usado. Rode de novo zorb-criabase com esse caminho: ele apaga o banco incompleto e "
               "cria outro.");
}

namespace {

void ParametroConexao(QByteArray& dpb, char codigo, const QByteArray& valor) {
    dpb += codigo;
    dpb += char(valor.size());
    dpb += valor;
}

// The attachment's parameters with the user and the password.
QByteArray ParametrosUsuario(const QString& usuario, const QString& senha) {
    QByteArray dpb(1, char(isc_dpb_version1));
    ParametroConexao(dpb, isc_dpb_user_name, usuario.toUtf8());
    ParametroConexao(dpb, isc_dpb_password, senha.toUtf8());
    return dpb;
}

} // namespace

bool ApagaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro) {
    erro.clear();
    QByteArray dpb = ParametrosUsuario(usuario, senha);
    const QByteArray nome = banco.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle base = 0;
    if (isc_attach_database(status, short(nome.size()), nome.constData(), &base, short(dpb.size()),
                            dpb.constData()) ||
        isc_drop_database(status, &base)) {
        erro = MensagemStatusFirebird(status);
        ISC_STATUS_ARRAY outro{};
        if (base) isc_detach_database(outro, &base);
        return false;
    }
    return true;
}

std::optional<bool> GravacaoForcadaLigada(const QSqlDatabase& conexao) {
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")) || !consulta.next())
        return std::nullopt;
    return consulta.value(0).toInt() == 1;
}

bool GravacaoForcadaFirebird(const QString& banco, const QString& usuario, const QString& senha, bool ligada,
                             QString& erro) {
    erro.clear();
    QByteArray dpb = ParametrosUsuario(usuario, senha);
    ParametroConexao(dpb, isc_dpb_force_write, QByteArray(1, ligada ? 1 : 0));
    const QByteArray nome = banco.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle base = 0;
    if (isc_attach_database(status, short(nome.size()), nome.constData(), &base, short(dpb.size()),
                            dpb.constData())) {
        erro = MensagemStatusFirebird(status);
        if (base) isc_detach_database(status, &base);
        return false;
    }
    isc_detach_database(status, &base);
    return true;
}
