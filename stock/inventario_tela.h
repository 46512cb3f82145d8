#pragma once
// The rules of the inventory screen (TfrmInventario): the months present, the lines of a month under the
// screen's filters, the checks and writes of the edit panel, the deletions and the register book.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QString>
#include <QStringList>

#include <QDate>

#include <vector>

class TPlanilha;

namespace InventarioTela {

// Per-company switch: deleting a whole month keeps the process lines (holders 1 and 2).
inline const QString InterruptorApagaSoProprio = QStringLiteral("InventarioApagaSoProprio");

struct MesAno {
    int ano = 0;
    int mes = 0;
};
// "MM - YYYY".
QString TextoMes(const MesAno& m);
// Every month present in INVENTARIO, oldest first.
std::vector<MesAno> Meses();

struct Filtro {
    MesAno mes;
    int propriedade = 0; // INV_PROPRIEDADE
    int p_id = 0;        // 0: every person
    int tipo = 0;        // index of the type list: 0 "Todos", n = MAT_TIPOP n-1
    bool soCustoZero = false;
    int ordem = 0; // Código, Descrição, Saldo, Custo Uni., Custo Tot.; 5 NCM (the register book)
};
QString SqlLista(const Filtro& f);
// The month's value under the filters.
Moeda Total(const Filtro& f);

struct Linha {
    char op = 'I'; // 'I' insert, 'A' alter
    int inv_id = 0;
    RegistroLido lida; // the line altered, as the panel showed it
    MesAno mes;
    int propriedade = 0;
    int p_id = 0;
    QString mat_id;
    QString descricao;
    QString saldo;
    QString custo; // cut to six decimals on confirmation
};
// Whether month `m`'s lines may still be written (only their costs, `soCusto`); told before anything is
// asked when not. A month's lines are kept once it closes (K200 in its own file); December's costs are
// valued for February's file (H010), and kept once February closes.
bool InventarioAberto(const MesAno& m, bool soCusto);

enum class Confirmacao { Gravada, Recusada, FaltaCusto };
// Checks and writes the panel; every refusal shows its message and writes nothing. An altered line is
// written only as it was read (LinhaLida, when the panel showed it).
Confirmacao Confirma(Linha& l);
RegistroLido LinhaLida(int inv_id);

// The cost typed, with the six decimals the inventory keeps at most, as a decimal-point text; false when
// it is not a number or has more decimals (nothing is cut away unseen).
bool LeCusto(const QString& texto, QString& custo);
// "Custo Inválido.", with the decimals the cost keeps when more were typed.
QString MensagemCustoInvalido(const QString& texto);

// "Todo": only the newest month, after the confirmation and an administrator's authorization; the lines
// removed are the ones there when asked, or none: a month another workstation removed, changed or followed
// with a later one meanwhile is told, and no authorization recorded. True when removed here.
bool ApagaMes(const MesAno& selecionado, const MesAno& ultimo);
// One line, after the question, only as it was when asked.
bool ApagaLinha(int inv_id);

// "Importar": memo lines "code;quantity;cost" into the own stock of a month asked for; refused lines are
// reported ("Linha n Inválida...", n counted from 0) and skipped; the accepted ones go in one transaction.
// Answers how many lines were inserted.
int Importa(const QStringList& linhas);

// "Listágem": the listed lines under the filters; `largura` is the description's width (60 or 100).
QStringList Listagem(const Filtro& f, const QString& textoP, const QString& textoT, int largura);

// The register book of a month (own stock only), lines for the HTML listing window.
QStringList LivroRegistro(const MesAno& mes, bool soCustoZero);

// "Buscar Custos": every listed line without a positive cost gets the material's last cost at the month's
// last day, or else the unit cost of its newest confirmed production lot (the holder's and filter's
// lines listed, only). Answers how many materials got a cost.
int BuscaCustos(const Filtro& f);
// The unit cost of the newest confirmed, not cancelled production lot of the material; false without one.
bool CustoUltimoLote(const QString& mat_id, Moeda& custo);
// "Ajustar Inventário a um Valor": asks the new own-stock total of the month (proposed the current one) and
// scales every own-stock unit cost by the same factor. False when cancelled or the current total is 0.
bool AjustaValor(const MesAno& mes);

// The listing and the register book as spreadsheets, filled into `p`.
void ListagemPlanilha(const Filtro& f, const QString& textoP, const QString& textoT, TPlanilha& p);
void LivroRegistroPlanilha(const MesAno& mes, bool soCustoZero, TPlanilha& p);
// The register book of a month without stock: every group empty.
QStringList LivroRegistroVazio(QDate mes);

} // namespace InventarioTela
