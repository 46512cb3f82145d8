// The logon: silent from the password kept in the settings, else through the logon dialog.
#include "shell/mdmo.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/credenciais.h"
#include "shell/frmlogon.h"
#include "shell/frmmudasenha.h"
#include "shell/senhas_usuario.h"

namespace {

// The first password of a user who has none, typed twice; false when cancelled or when another
// workstation set it first (told).
bool DefineSenhaNoPrimeiroLogon(int id) {
    const QString nova = DefinePrimeiraSenha(TamanhoMaximoSenha);
    if (nova.isEmpty()) return false;
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update usuario set usu_senha=") + TextoSQL(HashSenhaUsuario(nova)) +
                         QStringLiteral(" where usu_id=") + QString::number(id) +
                         QStringLiteral(" and usu_senha=") + TextoSQL(SenhaADefinir),
                     QStringLiteral("A senha deste usuário foi definida em outra estação. Entre com ela."));
    });
}

} // namespace

int Tdmo::logon() {
    const QString usu = LeRegistro(ChaveRegistroZorb, QStringLiteral("USU"));
    const QString guardada = LeRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"));
    const bool silencioso = !guardada.trimmed().isEmpty() && !senhaGuardadaRecusada_;

    QString nome, senha;
    if (silencioso) {
        nome = usu;
        senha = guardada;
    } else {
        const DadosLogon dados = PedeLogon(usu);
        nome = dados.login.trimmed().toUpper();
        senha = dados.senha.trimmed().toUpper();
    }
    if (senha.trimmed().isEmpty()) return -1;

    try {
        const CredenciaisConferidas credenciais = ConfereCredenciais(nome, senha, false);
        // A kept password never sets a first one.
        const bool aSerDefinida = credenciais.resultado == ResultadoCredenciais::SenhaADefinir && !silencioso;
        if (credenciais.resultado != ResultadoCredenciais::Aceitas && !aSerDefinida) {
            // Kept passwords don't change by themselves: ask from now on instead of failing forever.
            if (silencioso) senhaGuardadaRecusada_ = true;
            MostraMensagem(credenciais.resultado == ResultadoCredenciais::Bloqueadas
                               ? MsgLoginBloqueado(credenciais.minutos)
                               : QStringLiteral("Logon Inválido."));
            return 0;
        }
        if (aSerDefinida && !DefineSenhaNoPrimeiroLogon(credenciais.id)) return 0;

        TNQuery q(QStringLiteral("select * from usuario where usu_id=") + QString::number(credenciais.id));
        if (q.Eof()) {
            MostraMensagem(QStringLiteral("Logon Inválido."));
            return 0;
        }
        IdUsuario = q.FieldByName(QStringLiteral("usu_id")).AsInteger();
        UsuarioAtual = q.FieldByName(QStringLiteral("usu_login")).AsString();
        plataforma::PastaTemp();
        if (nome != usu) GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), nome);
        for (int i = 0; i < QuantidadeDireitos; ++i) {
            const QString valor = q.FieldByName(QLatin1String(TabelaDireitos[i].Coluna)).AsString();
            Direitos[i] = valor.isEmpty() ? QChar('N') : valor.at(0);
        }
        return IdUsuario;
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
        return 0;
    } catch (const AbortaSilencioso&) {
        // A login the database can't hold, already told: asked again, never the end of the program.
        return 0;
    }
}
