#pragma once
// What the schema has besides its columns: indexes, unique constraints and foreign keys, as data.
#include <cstddef>
#include <iterator>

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

extern const IndiceDefinido IndicesDefinidos[];
extern const std::size_t QuantidadeIndicesDefinidos;
extern const ChaveEstrangeira ChavesEstrangeiras[];
extern const std::size_t QuantidadeChavesEstrangeiras;
