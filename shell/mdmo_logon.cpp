// The logon: silent from the password kept in the settings, else through the logon dialog.
#include "shell/mdmo.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/servicossistema.h"
#include "core/textobusca.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/frmlogon.h"
#include "shell/senhas_usuario.h"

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
        TNQuery q(QStringLiteral("select * from usuario where usu_login=") + TextoBuscaSQL(nome));
        const bool aceito =
            !q.IsEmpty() &&
            ConfereSenhaUsuario(senha, q.FieldByName(QStringLiteral("usu_senha")).AsString()) &&
            q.FieldByName(QStringLiteral("usu_ativo")).AsString() != QLatin1String("N");
        if (!aceito) {
            // Kept passwords don't change by themselves: ask from now on instead of failing forever.
            if (silencioso) senhaGuardadaRecusada_ = true;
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
