#pragma once
// The rebuild of every product's own stock at a date from the previous December's inventory and the
// year's movements ("Inventário a partir do inicio do ano" of the product table), and its two writes.
#include "core/moeda.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

struct InventarioAno {
    QString familia, codigo, descricao;
    // Quantities as stored, fractions kept (goods sold by weight).
    Moeda saldoInicial;
    Moeda custoInicial;
    Moeda entNF, entLP, saiLP, saiNF, saiECF, ti, baixa;
    Moeda final; // the opening balance and every counter but baixa (its notes are among the exits)
    Moeda custo; // the last cost at the date, or the inventory's when there is none
    Moeda custoTI, custoBaixa;
    Moeda saldoAno; // December of the reference year, when the date is 31 December
    Moeda custoAno;
    Moeda proprio;        // own stock today, when the date is today
    QString custoCompras; // the last purchase's unit cost as the last-cost table holds it
};

// The products of MATERIAIS (family, code), each once with its counters and cost at `referencia`; the
// own stock read only when `hoje`. `progresso` hears how many products were done, from 0, as it goes.
std::vector<InventarioAno> MontaInventarioAno(QDate referencia, bool hoje,
                                              const std::function<void(int)>& progresso = {});
// Asked when the month holds no inventory yet: the rows of the products with a positive final balance,
// in one transaction; nothing when another workstation filled the month meanwhile (told).
void GravaInventarioAno(const std::vector<InventarioAno>& produtos, int ano, int mes);
// After the operator's authorisation, the normal stock of every product moved by its difference (never
// below zero), all in one transaction: a refused move, or a stock another workstation moved since the
// listing read it, leaves every product as it was.
void AjustaEstoqueInventarioAno(const std::vector<InventarioAno>& produtos);
