#pragma once
// The rules of the users screen without its widgets: the rights' captions, the list's filter, the
// checks of a user's data and the statements that store users, rights and units.
#include "core/varglobal.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// Entry k checked: right k granted.
using MarcasDireitos = std::array<bool, QuantidadeDireitos>;

// The captions of the rights check list, entry k for right k; 61, 62, 64, 65 and 66 name the
// installation's stock places 3 to 7 when these have names.
QStringList RotulosDireitos();
// The filter list: "Todos", then the captions.
QStringList EntradasFiltroUsuarios(const QStringList& rotulos);
// The list's statement for filter entry `entrada` (0 "Todos", 1 administrators, k the users holding
// right k-1 and every administrator).
QString ConsultaUsuarios(int entrada);

// The data panel as it will be stored: texts trimmed and in upper case.
struct DadosUsuario {
    QString nome;
    QString login;
    QString senha;
    QString confirmacao;
    bool ativo = true;
    int tipo = 0; // 0 local, 1 all units, 2 specific units
};

enum class CampoUsuario { Nenhum, Nome, Login, Senha, Confirmacao, Ativo };

// The first check that failed: the field to focus and its message. An empty message means the user
// was told already (a failed read).
struct FalhaUsuario {
    CampoUsuario campo = CampoUsuario::Nenhum;
    QString mensagem;
    bool Aceito() const { return campo == CampoUsuario::Nenhum; }
};

// The checks of "Confirmar" in their order; `op` 'I' new user, 'A' user `id` being changed.
FalhaUsuario ValidaUsuario(const DadosUsuario& dados, QChar op, int id);

inline const QString MsgUltimoAdministrador =
    QStringLiteral("É preciso manter ao menos um administrador ativo no sistema.");
inline const QString MsgSenhaObrigatoria =
    QStringLiteral("O preenchimento do campo Senha é obrigatório: sem senha o usuário não consegue entrar no "
                   "sistema.");
// User `id` exists and has no password stored (one deleted meanwhile is the claim's to tell).
bool SemSenhaGuardada(int id);
// User `id` is the only active administrator, so taking that away would leave nobody to keep users.
bool UnicoAdministradorAtivo(int id);

QString ComandoInsereUsuario(const DadosUsuario& dados, int id);

// A user's stored data as the edit read it: what each changed field is claimed on.
struct UsuarioLido {
    bool existe = false;
    QString nome, login;
    QString senha; // the stored hash
    bool ativo = false;
    int tipo = 0;
};
UsuarioLido LeUsuario(int id);

// The change of user `id`: only the fields whose value differs from `lido` (a typed password replaces
// the stored one), each claimed on its value as read. Empty when nothing changed.
QString ComandoAlteraUsuario(const DadosUsuario& dados, int id, const UsuarioLido& lido);
// The rights of user `id`: those whose mark differs from `lidas`, each claimed on its state as read; the
// others kept as they are by then, written 'S' or 'N'. Empty when no mark changed.
QString ComandoGravaDireitos(int id, const MarcasDireitos& lidas, const MarcasDireitos& marcas);
// One of the two above, in a transaction of its own: false, after the message, when a claimed field was
// changed, or the user deleted, on another workstation meanwhile (nothing written). With
// `podeTirarAdministrador` (the write may take away an active administrator) it is refused as well when
// no active administrator would remain, however many workstations save at once.
bool GravaUsuarioLido(const QString& comando, int id, bool podeTirarAdministrador = false);

// The rights stored for user `id`: a column counts when its value begins with 'S'. None for an
// unknown user or a failed read (shown).
MarcasDireitos LeDireitos(int id);

// Runs one statement of a screen; false (the gateway has shown why) when it failed.
bool GravaComando(const QString& comando);

// The two-column search these screens use (Localiza2 without "Cadastro"): the answer code, and the
// chosen key in `id`. The screens hold one so that tests can answer in its place.
using BuscaDoisCampos = std::function<QChar(int& id, const QString& campo, const QString& campoM,
                                            const QString& con, const QString& titulo)>;
BuscaDoisCampos BuscaPadrao();
