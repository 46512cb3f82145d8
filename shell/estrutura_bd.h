#pragma once
// The structure upkeep: brings the database to the program's table definitions, then its keys and
// indexes. Run by the start-up when the database holds an earlier structure than the program's, or when
// asked for.
#include "core/estrutura_tabela.h"

#include <functional>
#include <vector>

// The definitions of one run, alphabetical; empty outside EstruturaBD.
extern std::vector<TEstruturaTabela> EstruturaTabelas;

// The structure this program makes, numbered: raised by every change of it (a table, a column, a key, a
// trigger, a fix of the rows), so that a database made or kept by an earlier program gets the whole upkeep
// at its next start. The databases of the releases before the number hold none: 0. A test keeps the digest
// of a new database's catalogue at this level, and fails when the catalogue changes without it.
constexpr int NivelEstruturaPrograma = 5;
// The level KERNEL.K_NIVEL_ESTRUTURA records; 0 on a database older than the column.
int NivelEstruturaDoBanco();

// The number of table definitions.
int QuantidadeTabelas();

// Fills EstruturaTabelas (sized to `capacidade`) from index i + 1 on; `i` leaves at the last entry
// filled. More definitions than room: "Número de Tabelas Insuficiente." and the application asked to end.
void DefineEstruturaTabelas(int capacidade, int& i);

// Creates the missing tables and conforms the existing ones, then the keys, indexes, triggers and fixes of
// the rows, and records the program's level on the database, never taking it back. With the second
// parameter "LIMPA" it offers to drop what no definition knows, and then ends the program.
void EstruturaBD();
// The same run over `quantidade` entries filled by `define`, in place of the program's definitions; the
// level recorded only when `registraNivel`.
void EstruturaBD(int quantidade, const std::function<void(int capacidade, int& i)>& define,
                 bool registraNivel = false);
