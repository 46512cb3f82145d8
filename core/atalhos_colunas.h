#pragma once
// Column positions found again by the address of the name that asked: a walk over many rows asks for
// the same few columns by literals, and hashing each name on every row costs more than the row. The
// texts are held, so no address is reused for another name while it is here; a Latin-1 name's bytes are
// copied and compared, since they may be gone and their address reused.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <unordered_map>

class AtalhosColunas {
public:
    // The position kept for this very name, or -1.
    int Busca(const QString& nome) const;
    int Busca(QLatin1StringView nome) const;
    // Names built per row would only fill it: past a few hundred, nothing more is kept.
    void Guarda(const QString& nome, int posicao);
    void Guarda(QLatin1StringView nome, int posicao);

private:
    struct Atalho {
        QString nome;
        QByteArray latin1;
        int posicao = 0;
    };
    std::unordered_map<const void*, Atalho> atalhos_;
};
