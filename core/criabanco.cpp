#include "core/criabanco.h"

#include "core/conexao.h"
#include "core/resposta_motor.h"

#include <QFileInfo>
#include <QSqlError>

#include <ibase.h>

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
    return mensagem;
}

bool CriaBancoFirebird(const QString& banco, const QString& usuario, const QString& senha, QString& erro) {
    erro.clear();
    QString servidor, caminho;
    SeparaServidorCaminho(banco, servidor, caminho);
    if (servidor.isEmpty() && QFileInfo::exists(caminho)) {
        erro = QStringLiteral("O arquivo do banco de dados já existe: ") + caminho;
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
    isc_detach_database(status, &base);
    return true;
}

bool GravacaoForcadaFirebird(const QString& banco, const QString& usuario, const QString& senha, bool ligada,
                             QString& erro) {
    erro.clear();
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto parametro = [&dpb](char codigo, const QByteArray& valor) {
        dpb += codigo;
        dpb += char(valor.size());
        dpb += valor;
    };
    parametro(isc_dpb_user_name, usuario.toUtf8());
    parametro(isc_dpb_password, senha.toUtf8());
    parametro(isc_dpb_force_write, QByteArray(1, ligada ? 1 : 0));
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
