#include "core/atalhos_colunas.h"

namespace {
constexpr std::size_t MaximoAtalhos = 256;
} // namespace

int AtalhosColunas::Busca(const QString& nome) const {
    const auto it = atalhos_.find(nome.constData());
    return it != atalhos_.end() && it->second.latin1.isNull() && it->second.nome == nome ? it->second.posicao
                                                                                         : -1;
}

int AtalhosColunas::Busca(QLatin1StringView nome) const {
    const auto it = atalhos_.find(nome.data());
    return it != atalhos_.end() && !it->second.latin1.isNull() && QLatin1StringView(it->second.latin1) == nome
               ? it->second.posicao
               : -1;
}

void AtalhosColunas::Guarda(const QString& nome, int posicao) {
    if (atalhos_.size() < MaximoAtalhos) atalhos_[nome.constData()] = Atalho{nome, {}, posicao};
}

void AtalhosColunas::Guarda(QLatin1StringView nome, int posicao) {
    if (atalhos_.size() < MaximoAtalhos)
        atalhos_[nome.data()] = Atalho{{}, QByteArray(nome.data(), nome.size()), posicao};
}
