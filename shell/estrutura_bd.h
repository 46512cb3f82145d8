#pragma once
// The structure upkeep: brings the database to the program's table definitions, then its keys and
// indexes. Run by the start-up when the database holds an earlier structure than the program's, or when
// asked for.
#include "core/estrutura_tabela.h"

#include <QDate>

#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

// The definitions of one run, alphabetical; empty outside EstruturaBD.
extern std::vector<TEstruturaTabela> EstruturaTabelas;

// The structure this program makes, numbered: raised by every change of it (a table, a column, a key, a
// trigger, a fix of the rows), so that a database made or kept by an earlier program gets the whole upkeep
// at its next start. The databases of the releases before the number hold none: 0. A test keeps the digest
// of a new database's catalogue at this level, and fails when the catalogue changes without it.
constexpr int NivelEstruturaPrograma = 8;

// The version date of the program that first made each level, in order. The copies of the releases before
// a level read only the version date (KERNEL.K_DH_EXE): the level is recorded with its date, so that they
// are told to update. A new level takes a later date, and the program's version date is never older.
struct DataDoNivel {
    int nivel, ano, mes, dia;
};
constexpr DataDoNivel DatasDosNiveis[] = {{5, 2024, 4, 2}, {6, 2026, 12, 17}, {7, 2026, 12, 18}, {8, 2026, 12, 19}};
constexpr bool NiveisComDatasCrescentes() {
    for (std::size_t i = 1; i < std::size(DatasDosNiveis); ++i) {
        const DataDoNivel &a = DatasDosNiveis[i - 1], &b = DatasDosNiveis[i];
        if (b.nivel <= a.nivel || b.ano * 10000 + b.mes * 100 + b.dia <= a.ano * 10000 + a.mes * 100 + a.dia)
            return false;
    }
    return DatasDosNiveis[std::size(DatasDosNiveis) - 1].nivel == NivelEstruturaPrograma;
}
static_assert(NiveisComDatasCrescentes(), "Cada nível novo da estrutura leva uma data de versão mais nova.");
// The date of NivelEstruturaPrograma.
QDate DataDoNivelPrograma();
// The level KERNEL.K_NIVEL_ESTRUTURA records; 0 on a database older than the column.
int NivelEstruturaDoBanco();

// The number of table definitions.
int QuantidadeTabelas();

// Fills EstruturaTabelas (sized to `capacidade`) from index i + 1 on; `i` leaves at the last entry
// filled. More definitions than room: "Número de Tabelas Insuficiente." and the application asked to end.
void DefineEstruturaTabelas(int capacidade, int& i);

// Creates the missing tables and conforms the existing ones, then the keys, indexes, triggers and fixes of
// the rows, and records the program's level on the database, never taking it back, only when every step
// was done and the database found as defined (shell/estrutura_conferencia.h); otherwise what is missing is
// told in words and the next start tries again. One workstation at a time (shell/estrutura_reserva.h): a
// start that finds the upkeep running elsewhere waits for it, or is told and asked to end. With the second
// parameter "LIMPA" it offers to drop what no definition knows, and then ends the program.
void EstruturaBD();
// The same run over `quantidade` entries filled by `define`, in place of the program's definitions; the
// level recorded only when `registraNivel`.
void EstruturaBD(int quantidade, const std::function<void(int capacidade, int& i)>& define,
                 bool registraNivel = false);
