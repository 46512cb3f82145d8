#include "shell/usuarios_regras.h"

#include "shell/senhas_usuario.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"

#include <utility>

namespace {

QString Coluna(int k) {
    return QLatin1String(TabelaDireitos[k].Coluna);
}

QString SN(bool valor) {
    return valor ? QStringLiteral("\"S\"") : QStringLiteral("\"N\"");
}

} // namespace

QStringList RotulosDireitos() {
    QStringList rotulos;
    for (const TDireito& direito : TabelaDireitos)
        rotulos << QString::fromUtf8(direito.Rotulo);

    QStringList ids, nomes;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select est_id,est_nome from estoques where est_id between 3 and 7"), &ids, &nomes);
    // Stock places 3 to 7 take the check list's entries in this order.
    constexpr std::pair<int, int> EntradaDoEstoque[] = {{61, 3}, {62, 4}, {64, 5}, {65, 6}, {66, 7}};
    for (const auto& [entrada, estoque] : EntradaDoEstoque) {
        const qsizetype i = ids.indexOf(QString::number(estoque));
        // A place without a name keeps the generic caption, so that five entries never read the same.
        if (i >= 0 && !nomes[i].isEmpty()) rotulos[entrada] = QStringLiteral("E/S Estoque ") + nomes[i];
    }
    return rotulos;
}

QStringList EntradasFiltroUsuarios(const QStringList& rotulos) {
    return QStringList{QStringLiteral("Todos")} + rotulos;
}

QString ConsultaUsuarios(int entrada) {
    QString condicao;
    if (entrada == 1)
        condicao = QStringLiteral("usu_adm=\"S\"");
    else if (entrada >= 2 && entrada <= QuantidadeDireitos)
        // Administrators hold every right, so they appear under each one.
        condicao = QStringLiteral("usu_adm=\"S\" or ") + Coluna(entrada - 1) + QStringLiteral("=\"S\"");
    QString consulta = QStringLiteral("select * from usuario");
    if (!condicao.isEmpty()) consulta += QStringLiteral(" where ") + condicao;
    return consulta + QStringLiteral(" order by usu_id");
}

FalhaUsuario ValidaUsuario(const DadosUsuario& dados, QChar op, int id) {
    if (dados.nome.isEmpty())
        return {CampoUsuario::Nome,
                QStringLiteral("O preenchimento do campo Nome do Usuário é obrigatório.")};
    if (dados.login.isEmpty())
        return {CampoUsuario::Login, QStringLiteral("O preenchimento do campo Login é obrigatório.")};
    if (dados.senha != dados.confirmacao)
        return {CampoUsuario::Confirmacao, QStringLiteral("A senha não confere.")};
    // What the database can't keep is refused here, by the field's name, before any statement.
    if (QString recusa = RecusaTextoCampo(QStringLiteral("Nome do Usuário"), dados.nome); !recusa.isEmpty())
        return {CampoUsuario::Nome, recusa};
    if (QString recusa = RecusaTextoCampo(QStringLiteral("Login"), dados.login); !recusa.isEmpty())
        return {CampoUsuario::Login, recusa};

    QString consulta = QStringLiteral("select count(*)from usuario where usu_login=") + TextoSQL(dados.login);
    if (op == u'A') consulta += QStringLiteral(" and usu_id<>") + QString::number(id);
    const QString usados = Bdfb->SelectUmValor(consulta);
    if (usados.isEmpty()) return {CampoUsuario::Login, {}};
    if (usados != u'0')
        return {CampoUsuario::Login, QStringLiteral("Esse Login já pertence a outro usuário.")};

    if (op == u'A' && !dados.ativo && UnicoAdministradorAtivo(id))
        return {CampoUsuario::Ativo, MsgUltimoAdministrador};
    // The logon takes an empty password for "cancel": an active user without one could never sign in.
    if (dados.ativo && dados.senha.isEmpty() && (op == u'I' || SemSenhaGuardada(id)))
        return {CampoUsuario::Senha, MsgSenhaObrigatoria};
    return {};
}

bool SemSenhaGuardada(int id) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*)from usuario where usu_id=") +
                               QString::number(id) +
                               QStringLiteral(" and coalesce(trim(usu_senha),\"\")=\"\"")) == u'1';
}

bool UnicoAdministradorAtivo(int id) {
    const QString numero = QString::number(id);
    QString ele, outros;
    // The logon lets in every user whose flag isn't 'N', empty included.
    if (!Bdfb->UmRegistro(QStringLiteral("select sum(iif(usu_id=") + numero +
                              QStringLiteral(",1,0)),sum(iif(usu_id<>") + numero +
                              QStringLiteral(",1,0))from usuario where usu_adm=\"S\" and "
                                             "coalesce(usu_ativo,\"\")<>\"N\""),
                          ele, outros))
        return false;
    return ele == u'1' && outros == u'0';
}

QString ComandoInsereUsuario(const DadosUsuario& dados, int id) {
    QString colunas =
        QStringLiteral("USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,USU_SENHA,USU_ATIVO");
    QString valores = QString::number(id) + u',' + TextoSQL(dados.nome) + u',' + QString::number(dados.tipo) +
                      QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") +
                      TextoSQL(dados.login) + u',' + TextoSQL(HashSenhaUsuario(dados.senha)) + u',' +
                      SN(dados.ativo);
    // A new user can do nothing that needs a right until an administrator grants it.
    for (int k = 0; k < QuantidadeDireitos; ++k) {
        colunas += u',' + Coluna(k);
        valores += QStringLiteral(",\"N\"");
    }
    return QStringLiteral("INSERT INTO USUARIO(") + colunas + QStringLiteral(")VALUES(") + valores + u')';
}

namespace {

// The text column still holding what was read; NULL reads as empty.
QString TextoComoLido(const QString& coluna, const QString& lido) {
    return QStringLiteral("coalesce(trim(") + coluna + QStringLiteral("),\"\")=") + TextoSQL(lido);
}

// A flag column ('S' granted, anything else not) still as read.
QString MarcaComoLida(const QString& coluna, bool lida) {
    const QString marcada =
        QStringLiteral("coalesce(") + coluna + QStringLiteral(",\"\") starting with \"S\"");
    return lida ? marcada : QStringLiteral("not ") + marcada;
}

// "UPDATE USUARIO SET <valores> WHERE USU_ID=<id> AND <claims>" when something changed.
QString AlteraComoLido(int id, const QStringList& valores, const QStringList& condicoes) {
    if (condicoes.isEmpty()) return {};
    return QStringLiteral("UPDATE USUARIO SET USU_DH_ATUALIZA=%1,%2 WHERE USU_ID=%3 AND %4")
        .arg(DataHoraSQL(AgoraEmpresa()), valores.join(u','), QString::number(id),
             condicoes.join(QStringLiteral(" AND ")));
}

} // namespace

UsuarioLido LeUsuario(int id) {
    UsuarioLido lido;
    try {
        const TNQuery q(QStringLiteral("select USU_NOME,USU_LOGIN,USU_SENHA,USU_ATIVO,USU_TIPO from usuario "
                                       "where usu_id=") +
                        QString::number(id));
        if (q.Eof()) return lido;
        lido.existe = true;
        lido.nome = q.Fields(0).AsString().trimmed();
        lido.login = q.Fields(1).AsString().trimmed();
        lido.senha = q.Fields(2).AsString().trimmed();
        lido.ativo = q.Fields(3).AsString().trimmed() == u'S';
        lido.tipo = q.Fields(4).AsInteger();
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
    }
    return lido;
}

QString ComandoAlteraUsuario(const DadosUsuario& dados, int id, const UsuarioLido& lido) {
    QStringList valores, condicoes;
    const auto texto = [&](const char* coluna, const QString& novo, const QString& lidoAntes) {
        if (RemoveAspas(novo) == lidoAntes) return;
        valores << QLatin1String(coluna) + u'=' + TextoSQL(novo);
        condicoes << TextoComoLido(QLatin1String(coluna), lidoAntes);
    };
    texto("USU_NOME", dados.nome, lido.nome);
    texto("USU_LOGIN", dados.login, lido.login);
    // The stored password is a hash and is never shown: empty keeps it, a typed one replaces it.
    if (!dados.senha.isEmpty()) {
        valores << QStringLiteral("USU_SENHA=") + TextoSQL(HashSenhaUsuario(dados.senha));
        condicoes << TextoComoLido(QStringLiteral("USU_SENHA"), lido.senha);
    }
    if (dados.ativo != lido.ativo) {
        valores << QStringLiteral("USU_ATIVO=") + SN(dados.ativo);
        condicoes << QStringLiteral("coalesce(USU_ATIVO,\"\")") +
                         (lido.ativo ? QStringLiteral("=") : QStringLiteral("<>")) + QStringLiteral("\"S\"");
    }
    if (dados.tipo != lido.tipo) {
        valores << QStringLiteral("USU_TIPO=") + QString::number(dados.tipo);
        condicoes << QStringLiteral("coalesce(USU_TIPO,0)=") + QString::number(lido.tipo);
    }
    return AlteraComoLido(id, valores, condicoes);
}

QString ComandoGravaDireitos(int id, const MarcasDireitos& lidas, const MarcasDireitos& marcas) {
    QStringList valores, condicoes;
    for (int k = 0; k < QuantidadeDireitos; ++k) {
        if (marcas[k] == lidas[k]) {
            // Kept as it is by then (another workstation may have changed it), only written 'S' or 'N'.
            valores << Coluna(k) + QStringLiteral("=iif(") + MarcaComoLida(Coluna(k), true) +
                           QStringLiteral(",\"S\",\"N\")");
            continue;
        }
        valores << Coluna(k) + u'=' + SN(marcas[k]);
        condicoes << MarcaComoLida(Coluna(k), lidas[k]);
    }
    return AlteraComoLido(id, valores, condicoes);
}

bool GravaUsuarioLido(const QString& comando, int id, bool podeTirarAdministrador) {
    return EmTransacao([&](TransacaoBanco& t) {
        if (t.Executa(comando) == 0)
            t.Recusa(Bdfb->SelectUmValor(QStringLiteral("select count(*) from usuario where usu_id=") +
                                         QString::number(id))
                                 .toInt() > 0
                         ? MsgRegistroMudouOutraEstacao
                         : MsgRegistroApagadoOutraEstacao);
        if (!podeTirarAdministrador) return;
        // Inside the write: the administrators left are held until the commit, so two workstations that
        // each take away one of the last two can't both be told saved.
        if (t.Executa(QStringLiteral("update usuario set usu_adm=usu_adm where usu_adm=\"S\" and "
                                     "coalesce(usu_ativo,\"\")<>\"N\"")) == 0)
            t.Recusa(MsgUltimoAdministrador);
    });
}

MarcasDireitos LeDireitos(int id) {
    MarcasDireitos marcas{};
    QString colunas;
    for (int k = 0; k < QuantidadeDireitos; ++k)
        colunas += (k ? QStringLiteral(",") : QString()) + Coluna(k);
    try {
        TNQuery q(QStringLiteral("select ") + colunas + QStringLiteral(" from usuario where usu_id=") +
                  QString::number(id));
        if (q.Eof()) return marcas;
        // Rows older than a right hold NULL there: not granted.
        for (int k = 0; k < QuantidadeDireitos; ++k)
            marcas[k] = q.Fields(k).AsString().startsWith(u'S');
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
    }
    return marcas;
}

bool GravaComando(const QString& comando) {
    try {
        Bdfb->ExecSQL(comando);
        return true;
    } catch (const AbortaSilencioso&) {
        return false;
    }
}

BuscaDoisCampos BuscaPadrao() {
    return [](int& id, const QString& campo, const QString& campoM, const QString& con,
              const QString& titulo) -> QChar {
        id = 0;
        return Localiza2(id, Bdfb->FDCon, campo, campoM, con, titulo, false);
    };
}
