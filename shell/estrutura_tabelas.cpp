#include "shell/estrutura_tabelas.h"

#include <algorithm>
#include <cstring>

TEstruturaTabela ParaEstrutura(const TabelaDefinida& definida) {
    TEstruturaTabela t;
    t.TABELA = QString::fromUtf8(definida.tabela);
    t.CHAVE = QString::fromUtf8(definida.chave);
    for (const ColunaDefinida& c : definida.colunas) {
        t.CAMPOS << QString::fromUtf8(c.nome);
        t.TIPOS << QString::fromUtf8(c.tipo);
        t.VALOR << QString::fromUtf8(c.valor);
        if (c.naoNulo) t.NOTNULL << QString::fromUtf8(c.nome);
    }
    return t;
}

std::vector<TabelaDefinida> TodasTabelasDefinidas() {
    std::vector<TabelaDefinida> todas;
    const auto junta = [&todas](const TabelaDefinida* grupo, std::size_t quantidade) {
        todas.insert(todas.end(), grupo, grupo + quantidade);
    };
    junta(TabelasNotas, QuantidadeTabelasNotas);
    junta(TabelasCadastros, QuantidadeTabelasCadastros);
    junta(TabelasEstoque, QuantidadeTabelasEstoque);
    junta(TabelasProducao, QuantidadeTabelasProducao);
    junta(TabelasFinanceiro, QuantidadeTabelasFinanceiro);
    junta(TabelasApuracao, QuantidadeTabelasApuracao);
    junta(TabelasSistema, QuantidadeTabelasSistema);
    std::sort(todas.begin(), todas.end(), [](const TabelaDefinida& a, const TabelaDefinida& b) {
        return std::strcmp(a.tabela, b.tabela) < 0;
    });
    return todas;
}
