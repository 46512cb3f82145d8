// The HTTP calls on libcurl, without dialogs.
#include "core/arquivostexto.h"
#include "core/curl_interno.h"
#include "core/gravaarquivo.h"
#include "core/web.h"

#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace curl_interno;

namespace {

// Blanks, accents and quotes percent-encoded (UTF-8), as a browser sends a typed address.
QByteArray UrlCodificada(const QString& url) {
    QByteArray saida;
    for (const char c : url.trimmed().toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}')
            saida += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            saida += c;
    }
    return saida;
}

void Prepara(CURL* c, const QByteArray& url, const OpcoesHttp& opcoes) {
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(opcoes.prazoConexao));
    // A server that stops sending (or never answers) ends the call; a slow but live one doesn't.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(opcoes.prazoSilencio));
    if (!opcoes.agente.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, opcoes.agente.constData());
}

// Some servers never answer "Expect: 100-continue"; the post would wait for nothing.
void SemExpect(Lista& cabecalhos) {
    cabecalhos.Adiciona("Expect:");
}

RespostaHttp Executa(CURL* c, const char* erro, const QByteArray& url, const OpcoesHttp& opcoes) {
    RespostaHttp r;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AcumulaBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corpo);
    const CURLcode codigo = Transfere(c, ServidorDe(url), opcoes.prazoSilencio);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    const char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    if (tipo) r.tipo = tipo;
    r.transportou = codigo == CURLE_OK;
    if (!r.transportou)
        r.erro = TextoErro(codigo, erro);
    else if (!r.Sucesso())
        r.erro = QStringLiteral("O servidor respondeu: ") + TextoStatusHttp(r.status) + u'.';
    return r;
}

RespostaHttp SemHandle() {
    RespostaHttp r;
    r.erro = QStringLiteral("Não foi possível iniciar a comunicação.");
    return r;
}

struct Baixando {
    QFile* arquivo;
    bool naoGravou = false;
    qint64 recebidos = 0;
    qint64 avisados = -1;
    const std::function<void(qint64)>* progresso;
};

size_t GravaBloco(char* dados, size_t tamanho, size_t n, void* destino) {
    auto* b = static_cast<Baixando*>(destino);
    const auto total = static_cast<qint64>(tamanho * n);
    // Disk full, file too large...: the transfer stops and the cause is kept.
    if (!EscreveTudo(b->arquivo->handle(), dados, total)) {
        b->naoGravou = true;
        return 0;
    }
    b->recebidos += total;
    return tamanho * n;
}

int AvisaProgresso(void* dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* b = static_cast<Baixando*>(dados);
    if (b->recebidos != b->avisados && *b->progresso) {
        b->avisados = b->recebidos;
        (*b->progresso)(b->recebidos);
    }
    return 0;
}

} // namespace

RespostaHttp HttpGet(const QString& url, const OpcoesHttp& opcoes) {
    char erro[CURL_ERROR_SIZE];
    Easy c = NovoEasy(erro);
    if (!c) return SemHandle();
    const QByteArray endereco = UrlCodificada(url);
    Prepara(c.get(), endereco, opcoes);
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c.get(), CURLOPT_ACCEPT_ENCODING, "");
    // A fresh copy, never a cached one.
    Lista cabecalhos;
    cabecalhos.Adiciona("Cache-Control: no-cache");
    cabecalhos.Adiciona("Pragma: no-cache");
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    return Executa(c.get(), erro, endereco, opcoes);
}

RespostaHttp HttpPostArquivos(const QString& url, const QString& campo, const QStringList& arquivos,
                              const OpcoesHttp& opcoes) {
    // The bytes the reader of regular files read are what is sent: the library never opens a name itself,
    // so a link or a pipe put there is refused here, not followed or waited on.
    QList<QByteArray> conteudos;
    for (const QString& arquivo : arquivos) {
        QByteArray bytes;
        if (QString causa; !LeArquivoComum(arquivo, bytes, &causa)) {
            RespostaHttp r;
            r.erro =
                QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ") + causa;
            return r;
        }
        conteudos << bytes;
    }
    char erro[CURL_ERROR_SIZE];
    Easy c = NovoEasy(erro);
    if (!c) return SemHandle();
    const QByteArray endereco = UrlCodificada(url);
    Prepara(c.get(), endereco, opcoes);
    Mime formulario(curl_mime_init(c.get()));
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        curl_mimepart* parte = curl_mime_addpart(formulario.get());
        curl_mime_name(parte, campo.toUtf8().constData());
        curl_mime_data(parte, conteudos[i].constData(), static_cast<size_t>(conteudos[i].size()));
        curl_mime_filename(parte,
                           QFileInfo(plataforma::MapeiaCaminho(arquivos[i])).fileName().toUtf8().constData());
        curl_mime_type(parte, "application/octet-stream");
    }
    curl_easy_setopt(c.get(), CURLOPT_MIMEPOST, formulario.get());
    Lista cabecalhos;
    SemExpect(cabecalhos);
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    return Executa(c.get(), erro, endereco, opcoes);
}

RespostaHttp HttpPostCorpo(const QString& url, const QByteArray& corpo, const QByteArray& tipo,
                           const OpcoesHttp& opcoes) {
    char erro[CURL_ERROR_SIZE];
    Easy c = NovoEasy(erro);
    if (!c) return SemHandle();
    const QByteArray endereco = UrlCodificada(url);
    Prepara(c.get(), endereco, opcoes);
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    Lista cabecalhos;
    cabecalhos.Adiciona("Content-Type: " + tipo);
    SemExpect(cabecalhos);
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    return Executa(c.get(), erro, endereco, opcoes);
}

ResultadoDownload HttpBaixaArquivo(const QString& url, const QString& destino, qint64 minimoBytes,
                                   const std::function<void(qint64)>& progresso, const OpcoesHttp& opcoes) {
    ResultadoDownload r;
    // The temporary file lies beside the destination, so the final rename never crosses disks.
    QString temporario;
    QFile arquivo;
    // A folder (or a file that can't be replaced) in its place is known before anything is fetched. The
    // temporary is created exclusively under a name no one can guess: never written through a link.
    const QFileInfo alvo(plataforma::MapeiaCaminho(destino));
    const bool bloqueado = alvo.exists() && (alvo.isDir() || !alvo.isWritable());
    const int fd = bloqueado ? -1 : CriaTemporarioAoLado(destino, temporario);
    if (fd < 0 ||
        !arquivo.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(temporario);
        }
        r.situacao = SituacaoDownload::DestinoBloqueado;
        r.erro = alvo.isDir() ? QStringLiteral("Há uma pasta no lugar do arquivo.")
                              : (bloqueado ? QStringLiteral("O arquivo não pode ser substituído.")
                                           : CausaFalhaGravacao());
        return r;
    }
    char erro[CURL_ERROR_SIZE];
    Easy c = NovoEasy(erro);
    if (!c) {
        arquivo.close();
        QFile::remove(temporario);
        r.erro = SemHandle().erro;
        return r;
    }
    const QByteArray endereco = UrlCodificada(url);
    Prepara(c.get(), endereco, opcoes);
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    Lista cabecalhos;
    cabecalhos.Adiciona("Cache-Control: no-cache");
    cabecalhos.Adiciona("Pragma: no-cache");
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    Baixando b{&arquivo, false, 0, -1, &progresso};
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, GravaBloco);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &b);

    ZeraCausaFalhaGravacao();
    const CURLcode codigo =
        Transfere(c.get(), ServidorDe(endereco), opcoes.prazoSilencio, AvisaProgresso, &b);
    curl_off_t anunciado = -1;
    curl_easy_getinfo(c.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    if (b.naoGravou) {
        r.situacao = SituacaoDownload::NaoGravado;
        r.erro = CausaFalhaGravacao();
    } else if (codigo != CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
        r.erro = TextoErro(codigo, erro, status);
        // what the server says it doesn't have is not a failure of the transfer
        if (codigo == CURLE_HTTP_RETURNED_ERROR && (status == 404 || status == 410))
            r.situacao = SituacaoDownload::NaoPublicado;
        else if (b.recebidos == 0 &&
                 (codigo == CURLE_COULDNT_RESOLVE_HOST || codigo == CURLE_COULDNT_RESOLVE_PROXY ||
                  codigo == CURLE_COULDNT_CONNECT))
            r.situacao = SituacaoDownload::SemConexao;
    } else if (anunciado >= 0 && b.recebidos != anunciado)
        r.erro = QStringLiteral("Recebidos %1 de %2 bytes.").arg(b.recebidos).arg(anunciado);
    else if (b.recebidos < minimoBytes)
        r.erro =
            QStringLiteral("Recebidos %1 bytes; esperados ao menos %2.").arg(b.recebidos).arg(minimoBytes);
    else {
        arquivo.close();
        if (!ColocaNoLugar(temporario, destino)) {
            r.situacao = SituacaoDownload::NaoGravado;
            r.erro = CausaFalhaGravacao();
        } else {
            r.situacao = SituacaoDownload::Baixado;
        }
    }
    if (r.situacao != SituacaoDownload::Baixado) {
        arquivo.close();
        QFile::remove(temporario);
    }
    return r;
}
