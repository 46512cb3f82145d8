#pragma once
// Walks every menu item and command button of a screen: each must reach a handler, and none may end in
// the notice of what this version lacks. The walk triggers them one by one with every dialog answered on
// its cancel/no side, every form of the opener refused and any other modal window closed at once, so a
// screen's whole set of commands runs on a small fixture without anyone at the keyboard.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;
class QWidget;

struct AcaoTela {
    QString nome;    // the menu path and caption ("PopupMenu1 / Estoque de Movimentação / Limpar ..."),
                     // or the button's object name and caption
    QObject* objeto; // the QAction or the QAbstractButton
    bool ligada;     // triggered/clicked reach a handler, a group's or a menu
};

// The screen's actions (separators and submenu entries left out: these only open their menu) and its
// push and tool buttons. Check boxes and radio buttons hold a state the handlers read and are not commands.
std::vector<AcaoTela> AcoesDaTela(QWidget& tela);

// What came up while one action ran.
struct EfeitoAcao {
    QStringList dialogos; // the texts of the messages and questions
    QStringList telas;    // the forms the opener was asked for
    QStringList janelas;  // other modal windows, closed by the walk
};

// Runs `acao` the same way: every dialog refused and recorded, the opener's forms refused, other modal
// windows closed; an exception that escapes is recorded among the dialogs.
EfeitoAcao ExecutaRecusando(const std::function<void()>& acao);

// Triggers the action (enabled for the run when the screen had it disabled) and reports what came up.
EfeitoAcao DisparaRecusando(const AcaoTela& acao);

// The lines "<nome>: sem destino" and "<nome>: <the notice>" of every action of the screen. Those named in
// `naoDisparar` (a menu or item caption of the path, or a button's object name) are checked for a handler
// only. `antesDeCada` puts the screen back on its row before each action, since one action may move the
// list; `efeitos`, when given, gets what each triggered action showed.
QStringList AcoesMortasDaTela(QWidget& tela, const QStringList& naoDisparar,
                              const std::function<void()>& antesDeCada = {}, QStringList* efeitos = nullptr);

// A notice of what this version or program lacks: the tree's "… ainda não disponível nesta versão.", the
// fiscal-file form's "Geração não instalada neste programa: …", the opener's "A tela … não está disponível
// nesta versão do programa." and the like.
bool EhAvisoIndisponivel(const QString& texto);
