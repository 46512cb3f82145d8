#pragma once
// The main window's navigation tree: which groups and items the signed-in user sees, and what each
// item runs. The caption is the item's only key, matched exactly (accents, blanks and case).
//
// Screens are opened by their class name through the modal form opener (core/formularios.h); routines
// of the folders above this one are reached through RegistraRotinaMenu. app/ registers both. An item
// whose screen or routine is not registered tells the user "<caption> ainda não disponível nesta versão.".
//
// Screens opened in one of their modes get it before they show: "Contas a Pagar"/"Contas a Receber" set
// the property `pr` ("P"/"R") of TfrmContaPR, the TfrmAF items set its property `op` ("1", "7", "8",
// "9"), and "Notas de Entrada"/"Notas de Saída" tick the check box `chkEntradas`/`chkSaidas` of TfrmRES.
#include "core/varglobal.h"
#include "shell/instalacao.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QTreeWidget;

// What decides the tree's contents.
struct ContextoMenu {
    std::array<QChar, QuantidadeDireitos> Direitos{};
    QChar EmpresaDoGrupo; // 'S': the reduced menu
    bool Desenvolvedor = false;
    QChar UsaFinanceiro;
    bool Cupons = false; // CONFIG.CUPOM other than "N"
    QString UF;
    QString CNPJ;
    DadosInstalacao Instalacao;

    bool Administrador() const { return Direitos[0] == QChar('S'); }
    // The user is administrator or holds right `k`.
    bool R(int k) const { return Administrador() || Direitos[k] == QChar('S'); }
};

// The session's globals, CONFIG.CUPOM (read now) and the installation file.
ContextoMenu ContextoDaSessao();

struct NoMenu {
    int Nivel = 0;
    QString Rotulo;
    bool operator==(const NoMenu&) const = default;
};

// The nodes in tree order, each after its group.
std::vector<NoMenu> ItensMenuPrincipal(const ContextoMenu& contexto);

// Clears and fills the tree for the session. `imagens` are the main window's node pictures: closed and
// open for levels 0, 1 and 2.
void MontaMenuPrincipal(QTreeWidget* tree, const QList<QPixmap>& imagens = {});

// Runs the item captioned `item`; `titulo` (the window's second title line) becomes the caption of the
// screens that take it. Groups, unknown captions and the items the main window handles itself
// ("Backup", "Sair do Programa") do nothing here.
void ExecutaItemMenu(const QString& item, const QString& titulo);

// Routines of the tree by the name the item table gives them ("RelCupons", "TdmoB.CadUnidades" ...),
// registered with their fixed arguments bound. Registering a name again replaces it.
using RotinaMenu = std::function<void()>;
void RegistraRotinaMenu(const QString& nome, RotinaMenu rotina);
bool RotinaMenuRegistrada(const QString& nome);

// The notice of an item whose screen or routine this version lacks.
void AvisaItemIndisponivel(const QString& item);
