#pragma once
// What an image control holds: the picture shown and the encoded bytes it came from, so that a picture
// is stored exactly as it was read and its format can be told (only JPEG pictures are stored).
#include <QByteArray>
#include <QImage>
#include <QString>

class ImagemFoto {
public:
    bool Vazia() const { return imagem_.isNull(); }
    const QImage& Imagem() const { return imagem_; }
    // Lower-case format name as Qt reads it ("jpeg", "bmp", "png"); empty without a picture.
    const QByteArray& Formato() const { return formato_; }
    const QByteArray& Dados() const { return dados_; }

    // Reads encoded bytes, only as `formato` when given. Unreadable bytes leave the picture as it was.
    bool CarregaDados(const QByteArray& dados, const char* formato = nullptr);
    bool CarregaArquivo(const QString& caminho);
    void Limpa();

private:
    QImage imagem_;
    QByteArray formato_;
    QByteArray dados_;
};
