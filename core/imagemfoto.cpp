#include "core/imagemfoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

bool ImagemFoto::CarregaDados(const QByteArray& dados, const char* formato) {
    QBuffer buffer;
    buffer.setData(dados);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer, formato);
    const QByteArray lido = leitor.format();
    QImage imagem = leitor.read();
    if (imagem.isNull()) return false;
    imagem_ = std::move(imagem);
    formato_ = (formato ? QByteArray(formato) : lido).toLower();
    if (formato_ == "jpg") formato_ = "jpeg";
    dados_ = dados;
    return true;
}

bool ImagemFoto::CarregaArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return false;
    return CarregaDados(arquivo.readAll());
}

void ImagemFoto::Limpa() {
    imagem_ = QImage();
    formato_.clear();
    dados_.clear();
}
