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

enum class CampoUsuario { Nenhum, Nome, Login, Confirmacao, Ativo };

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
// User `id` is the only active administrator, so taking that away would leave nobody to keep users.
bool UnicoAdministradorAtivo(int id);

QString ComandoInsereUsuario(const DadosUsuario& dados, int id);
QString ComandoAlteraUsuario(const DadosUsuario& dados, int id);
QString ComandoGravaDireitos(int id, const MarcasDireitos& marcas);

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
