#pragma once
// The tree's item table, shared by the filling and the dispatch (shell/menuprincipal.cpp).
#include "core/formularios.h"
#include "shell/menuprincipal.h"

#include <QString>

#include <functional>
#include <vector>

enum class TipoItem {
    Grupo,
    Tela,    // Alvo: the form class
    Rotina,  // Alvo: the routine
    Escolha, // Pergunta with Botao1 running Alvo and Botao2 running Alvo2
    AtualizaTabelas,
    Pad,
    AtualizacaoOnLine,
    Janela, // handled by the main window
};

struct ItemMenu {
    int Nivel = 0;
    QString Rotulo;
    bool Reduzido = false;                           // kept in the reduced menu
    std::function<bool(const ContextoMenu&)> Mostra; // empty: always
    TipoItem Tipo = TipoItem::Grupo;
    QString Alvo, Alvo2;
    bool Titulado = false; // the screen takes the window's title line
    PreparoFormulario Prepara;
    QString Pergunta, Botao1, Botao2;
};

// In tree order; the marketplace integrator's caption comes from the installation.
std::vector<ItemMenu> TabelaItensMenu(const DadosInstalacao& instalacao);

// The right of the USUARIO column "USU_" + `sufixo`; throws std::logic_error for an unknown one.
int IndiceDireito(const char* sufixo);

// The routines of "Atualizar Tabelas" in their order, each with its wait-box text (the last one shows
// its own progress and has none).
struct PassoAtualizacao {
    QString Texto;
    QString Rotina;
};
const std::vector<PassoAtualizacao>& PassosAtualizaTabelas();
