#include "notes/devolucao_partilha.h"

#include <algorithm>
#include <deque>

Moeda PartilhaDevolucoes::Maxima() const {
    // Nodes: 0 the source, then the returns, then the notes, last the sink.
    std::map<int, int> noDaNota;
    const int primeiraNota = 1 + int(devolucoes.size());
    for (const auto& [nota, quantidade] : notas)
        noDaNota.emplace(nota, primeiraNota + int(noDaNota.size()));
    const int sorvedouro = primeiraNota + int(notas.size());
    const int nos = sorvedouro + 1;
    std::vector<std::vector<Moeda>> cap(nos, std::vector<Moeda>(nos));
    Moeda total;
    for (const auto& [devolucao, quantidade] : devolucoes)
        total += std::max(Moeda(), quantidade);
    int no = 1;
    for (const auto& [devolucao, quantidade] : devolucoes) {
        cap[0][no] = std::max(Moeda(), quantidade);
        if (const auto r = referidas.find(devolucao); r != referidas.end())
            for (const int nota : r->second)
                if (const auto n = noDaNota.find(nota); n != noDaNota.end()) cap[no][n->second] = total;
        ++no;
    }
    for (const auto& [nota, quantidade] : notas)
        cap[noDaNota[nota]][sorvedouro] = std::max(Moeda(), quantidade);
    // Shortest augmenting paths, each one carrying what its narrowest edge still takes.
    Moeda fluxo;
    for (;;) {
        std::vector<int> anterior(nos, -1);
        anterior[0] = 0;
        std::deque<int> fila{0};
        while (!fila.empty() && anterior[sorvedouro] < 0) {
            const int u = fila.front();
            fila.pop_front();
            for (int v = 0; v < nos; ++v)
                if (anterior[v] < 0 && cap[u][v] > Moeda()) {
                    anterior[v] = u;
                    fila.push_back(v);
                }
        }
        if (anterior[sorvedouro] < 0) return fluxo;
        Moeda passa = total;
        for (int v = sorvedouro; v != 0; v = anterior[v])
            passa = std::min(passa, cap[anterior[v]][v]);
        for (int v = sorvedouro; v != 0; v = anterior[v]) {
            cap[anterior[v]][v] -= passa;
            cap[v][anterior[v]] += passa;
        }
        fluxo += passa;
    }
}

Moeda PartilhaDevolucoes::RestaNaNota(int nota) const {
    const auto n = notas.find(nota);
    if (n == notas.end()) return Moeda();
    PartilhaDevolucoes com = *this;
    // a key no return has: the ids are positive
    constexpr int Mais = -1;
    com.devolucoes[Mais] = n->second;
    com.referidas[Mais] = {nota};
    return com.Maxima() - Maxima();
}
