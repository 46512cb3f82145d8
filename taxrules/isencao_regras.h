#pragma once
// The computer-goods PIS/COFINS exemption shared by notes and fiscal-printer coupons: the unit lists,
// the set searches and the four rule versions, which write the exempt-unit counts of one document.
//
// Counts: null or 0, no unit exempt; n, n units of the item exempt (never more than its quantity).
#include "core/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace TdmoB {

// Units of one document item at its unit price: an item of quantity q stands for q consecutive units,
// kept as one entry so that a large quantity costs no more than a small one.
struct UnidadePC {
    int item = 0;
    Moeda preco;
    int quantidade = 1;
};
// Entries in descending price.
using ListaUnidadesPC = std::vector<UnidadePC>;

// The set searches: the first combination, one entry of each list, whose total is at most the cap,
// walking the lists from their first entry in a fixed nesting. Positions count entries from 0 (the
// units of one entry are alike, so the first unit of an entry stands for it); the first position is
// -1 when nothing fits, and the others are left alone then.

// Nesting mouse, keyboard, monitor, CPU.
void AchaKitPC4(const ListaUnidadesPC& cpu, const ListaUnidadesPC& monitor, const ListaUnidadesPC& teclado,
                const ListaUnidadesPC& mouse, int& p_cpu, int& p_monitor, int& p_teclado, int& p_mouse,
                Moeda teto);
// Nesting CPU, monitor, kit.
void AchaKitPC3(const ListaUnidadesPC& cpu, const ListaUnidadesPC& monitor, const ListaUnidadesPC& kit,
                int& p_cpu, int& p_monitor, int& p_kit, Moeda teto);
// CPU, keyboard, mouse up to 2100.
void AchaKitPC3b(const ListaUnidadesPC& cpu, const ListaUnidadesPC& teclado, const ListaUnidadesPC& mouse,
                 int& p_cpu, int& p_teclado, int& p_mouse);
// CPU and kit up to 2100.
void AchaKitPC2(const ListaUnidadesPC& cpu, const ListaUnidadesPC& kit, int& p_cpu, int& p_kit);
// A CPU alone up to 2000.
void AchaKitPC2b(const ListaUnidadesPC& cpu, int& p_cpu);

} // namespace TdmoB

namespace isencao_pc {

// One item of the document as the rules read it.
struct ItemPC {
    int id = 0;
    double quant = 0;
    Moeda preco;
    QString ncm; // digits only
    bool ppb = false;
    QString descricao;         // where the kit words are looked for
    QString descricaoCadastro; // the product registry's description
    bool cancelado = false;
};

// Where the counts go: "update <tabela> set <coluna>=... where <chaveDoc>=<documento>", items by
// <chaveItem>, the whole quantity being <colunaQuant>.
struct DestinoPC {
    QString tabela;
    QString coluna;
    QString chaveDoc;
    QString chaveItem;
    QString colunaQuant;
    int documento = 0;

    QString Limpa() const;
};

struct OpcoesPC {
    QDateTime data;       // the document's date and time
    QDate inicioModemV3;  // version 3 exempts modems from this day
    QDate inicioTabletV3; // and tablets from this one
    bool excluiCancelados = false;
};

// Version 1 fills the slots of the sets; versions 2 to 4 search for them. Clears the column of the
// whole document, then writes the counts.
void AplicaVersao(int versao, const std::vector<ItemPC>& itens, const DestinoPC& destino,
                  const OpcoesPC& opcoes);

// Upper case of the letters a to z only, for the kit words.
QString MaiusculasAscii(const QString& texto);

// The company switch of the customer group.
bool GrupoVesko();

} // namespace isencao_pc
