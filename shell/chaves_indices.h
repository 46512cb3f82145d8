#pragma once
// What the schema has besides its columns: sequences, indexes, unique constraints, foreign keys and the
// stored procedure; the data, and the two routines of the structure upkeep that build and drop them.
#include <QStringList>

#include <cstddef>
#include <iterator>

// Creates, through Bdfb, whatever of the above the database lacks: sequences, indexes, foreign keys
// (setting their columns NOT NULL or nullable on every run), the procedure. Run after the tables. False
// when a unique key was left out for rows it repeats: the run is then not complete.
bool CriaChavesIndices();
// Clean-up mode only: drops every constraint and index, so that the upkeep rebuilds them.
void ApagaIndices();

// Started at 0 when created: the last note and consumer-note numbers.
extern const char* const SequenciasNumeracao[];
extern const std::size_t QuantidadeSequenciasNumeracao;

// Key generators (NomeGeradorChave), started at the column's highest value when created and raised to it
// on every run; every key SQLProximoId or novo_id draws has its pair here.
struct SequenciaDefinida {
    const char* tabela;
    const char* campo;
};
extern const SequenciaDefinida SequenciasDefinidas[];
extern const std::size_t QuantidadeSequenciasDefinidas;

struct IndiceDefinido {
    const char* nome; // an index, or the unique constraint whose index bears this name
    const char* comando;
};

constexpr bool ApagaEmCascata = true;
constexpr bool SemCascata = false;

struct ChaveEstrangeira {
    const char* tabela;
    const char* campo;
    const char* tabelaMestre;
    const char* campoMestre;
    bool apagaEmCascata;
    bool naoNulo; // the child column is made NOT NULL (else nullable) on every run
};

// A unique key over rows that workstations write after checking for a repeat: the database refuses the
// second one as well. Rows already repeated in an older database would make its creation fail, so the
// upkeep then leaves it out, shows which rows repeat it and creates it on a later run, once they are gone.
struct UnicaDefinida {
    const char* nome;
    const char* comando;
    // One text per repeated key, naming it and its rows; no rows when nothing repeats.
    const char* repetidas;
    // Removes, before the key, the repeats that are copies of one row (nothing of them lost); null when a
    // repeat needs a person. What it can't remove is told as repeated.
    const char* tiraCopias = nullptr;
};

// The repeated rows that keep the unique key `u` from being created; empty when there are none.
QStringList LinhasRepetidas(const UnicaDefinida& u);

extern const IndiceDefinido IndicesDefinidos[];
extern const std::size_t QuantidadeIndicesDefinidos;
extern const UnicaDefinida UnicasDefinidas[];
extern const std::size_t QuantidadeUnicasDefinidas;
extern const ChaveEstrangeira ChavesEstrangeiras[];
extern const std::size_t QuantidadeChavesEstrangeiras;
