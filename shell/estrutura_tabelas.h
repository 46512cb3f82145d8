#pragma once
// The database schema as data: one definition per table, created or conformed by the structure upkeep.
#include "core/estrutura_tabela.h"

#include <cstddef>
#include <span>
#include <vector>

constexpr bool NaoNulo = true;
constexpr bool Nulo = false;

struct ColunaDefinida {
    const char* nome;
    const char* tipo;       // as written into the DDL
    bool naoNulo = false;   // NOT NULL besides the key
    const char* valor = ""; // back-fill of existing rows when the column is added
};

struct TabelaDefinida {
    const char* tabela;
    const char* chave; // empty: no primary key
    std::span<const ColunaDefinida> colunas;
};

TEstruturaTabela ParaEstrutura(const TabelaDefinida& definida);

// The groups of definitions, each in alphabetical order of table name.
extern const TabelaDefinida TabelasNotas[];
extern const std::size_t QuantidadeTabelasNotas;
extern const TabelaDefinida TabelasCadastros[];
extern const std::size_t QuantidadeTabelasCadastros;
extern const TabelaDefinida TabelasEstoque[];
extern const std::size_t QuantidadeTabelasEstoque;
extern const TabelaDefinida TabelasProducao[];
extern const std::size_t QuantidadeTabelasProducao;
extern const TabelaDefinida TabelasFinanceiro[];
extern const std::size_t QuantidadeTabelasFinanceiro;
extern const TabelaDefinida TabelasApuracao[];
extern const std::size_t QuantidadeTabelasApuracao;
extern const TabelaDefinida TabelasSistema[];
extern const std::size_t QuantidadeTabelasSistema;

// Every definition, in alphabetical order of table name.
std::vector<TabelaDefinida> TodasTabelasDefinidas();
