#include "core/atalhos_colunas.h"

#include <cstdint>

namespace {

// Open addressing over a power of two, the address spread by a multiplication.
std::size_t Inicio(const void* endereco, std::size_t vagas) {
    const auto bits = reinterpret_cast<std::uintptr_t>(endereco) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(bits >> 32) & (vagas - 1);
}

} // namespace

const AtalhosColunas::Atalho* AtalhosColunas::Acha(const void* endereco) const {
    if (atalhos_.empty() || !endereco) return nullptr;
    for (std::size_t i = Inicio(endereco, Vagas);; i = (i + 1) & (Vagas - 1)) {
        const Atalho& a = atalhos_[i];
        if (a.endereco == endereco) return &a;
        if (!a.endereco) return nullptr;
    }
}

AtalhosColunas::Atalho* AtalhosColunas::Vaga(const void* endereco) {
    if (!endereco) return nullptr;
    if (atalhos_.empty()) atalhos_.resize(Vagas);
    for (std::size_t i = Inicio(endereco, Vagas);; i = (i + 1) & (Vagas - 1)) {
        Atalho& a = atalhos_[i];
        if (a.endereco == endereco) return &a;
        if (!a.endereco) {
            if (ocupadas_ >= Vagas / 2) return nullptr;
            ++ocupadas_;
            return &a;
        }
    }
}

int AtalhosColunas::Busca(const QString& nome) const {
    const Atalho* a = Acha(nome.constData());
    return a && a->latin1.isNull() && a->nome == nome ? a->posicao : -1;
}

int AtalhosColunas::Busca(QLatin1StringView nome) const {
    const Atalho* a = Acha(nome.data());
    return a && !a->latin1.isNull() && QLatin1StringView(a->latin1) == nome ? a->posicao : -1;
}

void AtalhosColunas::Guarda(const QString& nome, int posicao) {
    if (Atalho* a = Vaga(nome.constData())) *a = Atalho{nome.constData(), nome, {}, posicao};
}

void AtalhosColunas::Guarda(QLatin1StringView nome, int posicao) {
    if (Atalho* a = Vaga(nome.data()))
        *a = Atalho{nome.data(), {}, QByteArray(nome.data(), nome.size()), posicao};
}
