#include "core/imagemfoto.h"
#include "core/arquivostexto.h"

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
    QByteArray bytes;
    if (!LeArquivoComum(caminho, bytes)) return false;
    return CarregaDados(bytes);
}

void ImagemFoto::Limpa() {
    imagem_ = QImage();
    formato_.clear();
    dados_.clear();
}
