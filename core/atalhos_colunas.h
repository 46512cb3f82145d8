#pragma once
// Column positions found again by the address of the name that asked: a walk over many rows asks for
// the same few columns by literals, and hashing each name on every row costs more than the row. The
// texts are held, so no address is reused for another name while it is here; a Latin-1 name's bytes are
// copied and compared, since they may be gone and their address reused.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <cstddef>
#include <vector>

class AtalhosColunas {
public:
    // The position kept for this very name, or -1.
    int Busca(const QString& nome) const;
    int Busca(QLatin1StringView nome) const;
    // Names built per row would only fill it: when it is half full, nothing more is kept.
    void Guarda(const QString& nome, int posicao);
    void Guarda(QLatin1StringView nome, int posicao);

private:
    struct Atalho {
        const void* endereco = nullptr;
        QString nome;
        QByteArray latin1;
        int posicao = -1;
    };
    static constexpr std::size_t Vagas = 512;
    const Atalho* Acha(const void* endereco) const;
    Atalho* Vaga(const void* endereco);
    std::vector<Atalho> atalhos_; // sized at the first name kept: most queries read one row

    std::size_t ocupadas_ = 0;
};
