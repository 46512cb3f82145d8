// The gateway's blob operations: fiscal texts, files and pictures.
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/gravaarquivo.h"

#include "core/bdfb_interno.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QSqlQuery>

namespace {

constexpr qsizetype MaximoTexto = 700000;
constexpr qsizetype MaximoFoto = 20480;

// The blob of the first row, empty when there is no row or it is NULL; false when the select failed.
bool LeBlob(QSqlDatabase& conexao, const QString& comando, QVariant& valor) {
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    if (!consulta.exec(comando)) return false;
    valor = consulta.next() ? consulta.value(0) : QVariant();
    return true;
}

// Under the connection's automatic commit.
bool GravaBlob(QSqlDatabase& conexao, const QString& comando, const QString& parametro,
               const QByteArray& dados) {
    QSqlQuery consulta(conexao);
    if (parametro.isEmpty()) return consulta.exec(comando);
    if (!consulta.prepare(comando)) return false;
    consulta.bindValue(parametro, dados);
    return consulta.exec();
}

} // namespace

void TBdfb::CarregarTexto(const QString& TABELA, const QString& campoID, const QString& campoTexto,
                          const QString& valorID, QStringList& texto) {
    Registra(QStringLiteral("Carrega Texto"));
    QVariant valor;
    if (!LeBlob(FDCon,
                QStringLiteral("SELECT ") + campoTexto + QStringLiteral(" FROM ") + TABELA +
                    QStringLiteral(" WHERE ") + campoID + QStringLiteral("='") + valorID + '\'',
                valor))
        return;
    const QString lido =
        valor.typeId() == QMetaType::QByteArray ? TextoDosBytes(valor.toByteArray()) : TextoDoValor(valor);
    texto = LinhasDoTexto(lido);
}

void TBdfb::SalvaTexto(const QString& TABELA, const QString& campoID, const QString& campoTexto,
                       const QString& valorID, const QString& texto) {
    Registra(QStringLiteral("Salva Texto"));
    QString guardado;
    for (const QString& linha : LinhasDoTexto(texto))
        guardado += linha + QStringLiteral("\r\n");
    // The limit is counted the way the text was always stored: 8-bit code page.
    const qsizetype tamanho = plataforma::ParaWin1252(guardado).size();
    if (tamanho > MaximoTexto) {
        MostraMensagem(QStringLiteral("Só é permitido salvar textos com tamanho máximo de 700Kb. (") +
                       QString::number(tamanho) + ')');
        return;
    }
    const QString onde = QStringLiteral(" WHERE ") + campoID + QStringLiteral("='") + valorID + '\'';
    const QString inicio = QStringLiteral("UPDATE ") + TABELA + QStringLiteral(" SET ") + campoTexto;
    QSqlError erro;
    // Bound as text, so the engine converts it into the column's own character set.
    const bool gravou = guardado.isEmpty()
                            ? ExecutaEmTransacao(inicio + QStringLiteral("=null") + onde, {}, {}, erro)
                            : ExecutaEmTransacao(inicio + QStringLiteral("=:_texto") + onde,
                                                 QStringLiteral(":_texto"), guardado, erro);
    // The old value stays: a failed store must not wipe a stored fiscal text.
    if (!gravou) MostraMensagem(QStringLiteral("Erro ao armazenar texto.\r") + texto);
}

void TBdfb::CarregarArquivo(const QString& TABELA, const QString& campoID, const QString& campoArquivo,
                            const QString& valorID, const QString& Caminho) {
    Registra(QStringLiteral("Carrega Imagem"));
    QVariant valor;
    if (!LeBlob(FDCon,
                QStringLiteral("SELECT ") + campoArquivo + QStringLiteral(" FROM ") + TABELA +
                    QStringLiteral(" WHERE ") + campoID + '=' + valorID,
                valor))
        return;
    const QByteArray dados = valor.toByteArray();
    if (dados.isEmpty()) return;
    GravaArquivo(Caminho, dados);
}

void TBdfb::SalvaArquivo(const QString& TABELA, const QString& campoID, const QString& campoArquivo,
                         const QString& valorID, const QString& Caminho) {
    Registra(QStringLiteral("Salva Arquivo"));
    const QString onde = QStringLiteral(" WHERE ") + campoID + '=' + valorID;
    const QString inicio = QStringLiteral("UPDATE ") + TABELA + QStringLiteral(" SET ") + campoArquivo;
    bool gravou = false;
    QSqlError erro;
    QString causa;
    if (Apara(Caminho).isEmpty()) {
        gravou = ExecutaEmTransacao(inicio + QStringLiteral("=null") + onde, {}, {}, erro);
    } else {
        QByteArray bytes;
        if (LeArquivoComum(Caminho, bytes, &causa, LimiteLeituraArmazenado))
            gravou = ExecutaEmTransacao(inicio + QStringLiteral("=:_nomearq") + onde,
                                        QStringLiteral(":_nomearq"), bytes, erro);
    }
    if (gravou) return;
    // Inside an operation its other rows must not stand without the file.
    if (TransacaoBanco* aberta = TransacaoBanco::Aberta(*this)) aberta->Condena();
    MostraMensagem(causa.isEmpty() ? QStringLiteral("Erro ao armazenar arquivo.")
                                   : QStringLiteral("Erro ao armazenar arquivo.\r\r") + Caminho +
                                         QStringLiteral("\r") + causa);
}

void TBdfb::CarregarFoto(const QString& TABELA, const QString& campoID, const QString& campoFoto,
                         const QString& valorID, ImagemFoto& img) {
    Registra(QStringLiteral("Carrega Imagem"));
    QVariant valor;
    if (!LeBlob(FDCon,
                QStringLiteral("SELECT ") + campoFoto + QStringLiteral(" FROM ") + TABELA +
                    QStringLiteral(" WHERE ") + campoID + QStringLiteral("='") + valorID + '\'',
                valor))
        return;
    const QByteArray dados = valor.toByteArray();
    if (dados.isEmpty()) {
        img.Limpa();
        return;
    }
    if (!img.CarregaDados(dados, "jpeg")) img.CarregaDados(dados, "bmp");
}

void TBdfb::SalvaFoto(const QString& TABELA, const QString& campoID, const QString& campoFoto,
                      const QString& valorID, const ImagemFoto& img) {
    Registra(QStringLiteral("Salva Imagem"));
    if (!img.Vazia() && img.Formato() != "jpeg") {
        MostraMensagem(QStringLiteral("Só é permitido salvar imagens JPEG."));
        return;
    }
    QByteArray dados = img.Dados();
    if (!img.Vazia() && dados.isEmpty()) {
        QBuffer buffer(&dados);
        buffer.open(QIODevice::WriteOnly);
        img.Imagem().save(&buffer, "JPEG");
    }
    if (dados.size() > MaximoFoto) {
        MostraMensagem(QStringLiteral("Só é permitido salvar imagens com tamanho máximo de 20Kb."));
        return;
    }
    const QString onde = QStringLiteral(" WHERE ") + campoID + QStringLiteral("='") + valorID + '\'';
    const QString inicio = QStringLiteral("UPDATE ") + TABELA + QStringLiteral(" SET ") + campoFoto;
    const bool gravou = img.Vazia() ? GravaBlob(FDCon, inicio + QStringLiteral("=null") + onde, {}, {})
                                    : GravaBlob(FDCon, inicio + QStringLiteral("=:_bitmap_foto") + onde,
                                                QStringLiteral(":_bitmap_foto"), dados);
    if (!gravou) MostraMensagem(QStringLiteral("Erro ao armazenar imagem."));
}
