#include "shell/credenciais.h"

#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/relogio_empresa.h"
#include "core/textobusca.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/senhas_usuario.h"

#include <QThread>

#include <algorithm>

namespace {

// The width of TENTATIVA_LOGON.TLO_LOGIN: a longer typed login is counted by its beginning.
constexpr int LarguraLogin = 60;

// Compared in place of a missing or unset password, so that every refusal costs one hash.
const QString& HashFicticio() {
    static const QString hash = HashSenhaUsuario(QStringLiteral("FICTICIA"));
    return hash;
}

struct Tentativas {
    bool existe = false;
    int falhas = 0;
    QDateTime ultima, bloqueio;
};

// The company's wall clock as plain values: the stamps read back carry no zone, and none is meant.
QDateTime Parede(const QDateTime& instante) {
    return QDateTime(instante.date(), instante.time(), Qt::UTC);
}

Tentativas LeTentativas(const QString& chave) {
    Tentativas t;
    TNQuery q(QStringLiteral("select tlo_falhas,tlo_dh,tlo_bloqueio from tentativa_logon where tlo_login=") +
              TextoSQL(chave));
    if (q.Eof()) return t;
    t.existe = true;
    t.falhas = q.FieldByName(QStringLiteral("tlo_falhas")).AsInteger();
    t.ultima = Parede(q.FieldByName(QStringLiteral("tlo_dh")).AsDateTime());
    if (!q.FieldByName(QStringLiteral("tlo_bloqueio")).IsNull())
        t.bloqueio = Parede(q.FieldByName(QStringLiteral("tlo_bloqueio")).AsDateTime());
    return t;
}

// One more wrong password of `chave`, counted in the database as it stands when written (a failure on
// another workstation meanwhile is counted too): a lock in force is kept, a count older than the lock's
// time or after a lock that ended starts again at one, and the FalhasAteBloquear-th locks. In a
// transaction of its own, tried again when another workstation's write crossed it.
void RegistraFalha(const QString& chave, const QDateTime& agora) {
    const QString login = TextoSQL(chave);
    const QString quando = DataHoraSQL(agora);
    const QString janela = DataHoraSQL(agora.addSecs(-60 * MinutosBloqueio));
    const QString ate = DataHoraSQL(agora.addSecs(60 * MinutosBloqueio));
    const QString recomeca =
        QStringLiteral("(tlo_bloqueio is not null or tlo_dh<") + janela + QStringLiteral(")");
    // The count is no operation's write: an authorization waiting for one is not recorded by it.
    const EscritaForaDaOperacao alheia(*Bdfb);
    Bdfb->ExecSQL(
        QStringLiteral("execute block as declare variable vez integer=0; declare variable feito integer=0; "
                       "begin while (feito=0 and vez<5) do begin vez=vez+1; begin "
                       "in autonomous transaction do begin "
                       "if (exists(select 1 from tentativa_logon where tlo_login=") +
        login + QStringLiteral(")) then update tentativa_logon set tlo_falhas=iif(") + recomeca +
        QStringLiteral(",1,tlo_falhas+1),tlo_bloqueio=iif(not ") + recomeca +
        QStringLiteral(" and tlo_falhas+1>=") + QString::number(FalhasAteBloquear) + u',' + ate +
        QStringLiteral(",null),tlo_dh=") + quando + QStringLiteral(" where tlo_login=") + login +
        QStringLiteral(" and (tlo_bloqueio is null or tlo_bloqueio<=") + quando +
        QStringLiteral("); else insert into tentativa_logon(tlo_login,tlo_falhas,tlo_dh)values(") + login +
        QStringLiteral(",1,") + quando + QStringLiteral("); end feito=1; when any do feito=0; end end end"));
}

// The failure a refusal makes, as RegistraFalha counts it from what was read.
int FalhasDepois(const Tentativas& t, const QDateTime& agora) {
    if (!t.existe || t.bloqueio.isValid() || t.ultima < agora.addSecs(-60 * MinutosBloqueio)) return 1;
    return t.falhas + 1;
}

} // namespace

QString MsgLoginBloqueado(int minutos) {
    return QStringLiteral("Login bloqueado por %1 tentativas com senha errada. Tente de novo em %2 minuto%3.")
        .arg(FalhasAteBloquear)
        .arg(minutos)
        .arg(minutos == 1 ? QString() : QStringLiteral("s"));
}

CredenciaisConferidas ConfereCredenciais(const QString& login, const QString& senha, bool soAdministrador) {
    CredenciaisConferidas resposta;
    // Counted by the login as typed, whatever its case; looked up as given (a kept one as kept).
    const QString chave = login.trimmed().toUpper().left(LarguraLogin);
    const QDateTime agora = Parede(AgoraEmpresa());
    // An older database asked for the authorization to bring it up to date has no count before the upkeep
    // makes its table: its passwords are checked as they were.
    const bool contadas = Bdfb->checa_tabela_existe(QStringLiteral("TENTATIVA_LOGON"));
    const Tentativas tentativas = contadas ? LeTentativas(chave) : Tentativas{};
    if (tentativas.bloqueio.isValid() && tentativas.bloqueio > agora) {
        resposta.resultado = ResultadoCredenciais::Bloqueadas;
        resposta.minutos = static_cast<int>((agora.secsTo(tentativas.bloqueio) + 59) / 60);
        return resposta;
    }

    TNQuery q(
        QStringLiteral("select usu_id,usu_login,usu_senha,usu_ativo,usu_adm from usuario where usu_login=") +
        TextoBuscaSQL(login.trimmed()));
    const bool existe = !q.Eof();
    const QString guardada = existe ? q.FieldByName(QStringLiteral("usu_senha")).AsString() : QString();
    const bool ativo = existe && q.FieldByName(QStringLiteral("usu_ativo")).AsString().trimmed() != u"N";
    const bool administrador =
        existe && q.FieldByName(QStringLiteral("usu_adm")).AsString().trimmed() == u"S";
    if (existe) {
        resposta.id = q.FieldByName(QStringLiteral("usu_id")).AsInteger();
        resposta.login = q.FieldByName(QStringLiteral("usu_login")).AsString().trimmed();
    }
    if (ativo && !soAdministrador && SenhaADefinirGuardada(guardada)) {
        resposta.resultado = ResultadoCredenciais::SenhaADefinir;
        return resposta;
    }
    // Always one hash, whoever the login is.
    const bool confere = ConfereSenhaUsuario(senha, SenhaEmHash(guardada) ? guardada : HashFicticio()) ||
                         (!SenhaEmHash(guardada) && ConfereSenhaUsuario(senha, guardada));
    if (confere && ativo && (administrador || !soAdministrador)) {
        // Forgotten as it was read: a wrong password meanwhile stays counted. On its own too, so that no
        // operation's transaction holds the row a failure is counted in.
        if (tentativas.existe) {
            const EscritaForaDaOperacao alheia(*Bdfb);
            Bdfb->ExecSQL(QStringLiteral("execute block as begin in autonomous transaction do "
                                         "delete from tentativa_logon where tlo_login=") +
                          TextoSQL(chave) + QStringLiteral(" and tlo_falhas=") +
                          QString::number(tentativas.falhas) + QStringLiteral(" and tlo_dh=") +
                          DataHoraSQL(tentativas.ultima) + QStringLiteral("; end"));
        }
        resposta.resultado = ResultadoCredenciais::Aceitas;
        return resposta;
    }

    if (contadas) RegistraFalha(chave, agora);
    // Each wrong password in a row makes the next answer later.
    const int falhas = FalhasDepois(tentativas, agora);
    QThread::msleep(static_cast<unsigned long>(std::min(falhas - 1, 4) * 500));
    resposta = {};
    resposta.resultado = ResultadoCredenciais::Recusadas;
    return resposta;
}
