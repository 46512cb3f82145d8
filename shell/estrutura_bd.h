#pragma once
// The structure upkeep: brings the database to the program's table definitions, then its keys and
// indexes. Run by the start-up when a new version first meets the database, or when asked for.
#include "core/estrutura_tabela.h"

#include <functional>
#include <vector>

// The definitions of one run, alphabetical; empty outside EstruturaBD.
extern std::vector<TEstruturaTabela> EstruturaTabelas;

// The number of table definitions.
int QuantidadeTabelas();

// Fills EstruturaTabelas (sized to `capacidade`) from index i + 1 on; `i` leaves at the last entry
// filled. More definitions than room: "Número de Tabelas Insuficiente." and the application asked to end.
void DefineEstruturaTabelas(int capacidade, int& i);

// Creates the missing tables and conforms the existing ones, then the keys and indexes. With the second
// parameter "LIMPA" it offers to drop what no definition knows, and then ends the program.
void EstruturaBD();
// The same run over `quantidade` entries filled by `define`, in place of the program's definitions.
void EstruturaBD(int quantidade, const std::function<void(int capacidade, int& i)>& define);
