#include "core/curl_interno.h"

#include "core/frmmsgaguarda.h"

#include <QUrl>

#include <mutex>

namespace curl_interno {

namespace {

struct EsperaTransferencia {
    EsperaServidor* espera;
    Progresso proximo;
    void* dados;
};

int AcompanhaEspera(void* dados, curl_off_t total, curl_off_t recebidos, curl_off_t aEnviar,
                    curl_off_t enviados) {
    auto* e = static_cast<EsperaTransferencia*>(dados);
    if (!e->espera->Continua()) return 1;
    return e->proximo ? e->proximo(e->dados, total, recebidos, aEnviar, enviados) : 0;
}

} // namespace

CURLcode Transfere(CURL* c, const QString& quem, int prazoSilencio, Progresso progresso,
                   void* dadosProgresso) {
    EsperaServidor espera(quem, prazoSilencio);
    EsperaTransferencia e{&espera, progresso, dadosProgresso};
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &AcompanhaEspera);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &e);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    const CURLcode codigo = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    return codigo;
}

QString ServidorDe(const QByteArray& url) {
    const QUrl u(QString::fromUtf8(url));
    return u.host().isEmpty() ? QString::fromUtf8(url)
                              : u.host() + (u.port() > 0 ? u':' + QString::number(u.port()) : QString());
}

Easy NovoEasy(char (&erro)[CURL_ERROR_SIZE]) {
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Easy easy(curl_easy_init());
    erro[0] = '\0';
    if (easy) {
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, erro);
    }
    return easy;
}

size_t AcumulaBytes(char* dados, size_t tamanho, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, static_cast<qsizetype>(tamanho * n));
    return tamanho * n;
}

QString TextoStatusHttp(long status) {
    QString causa;
    if (status == 404 || status == 410)
        causa = QStringLiteral("o arquivo não está publicado no servidor");
    else if (status == 401 || status == 403)
        causa = QStringLiteral("acesso recusado pelo servidor");
    else if (status >= 500)
        causa = QStringLiteral("o servidor está com falha ou fora de serviço");
    else
        causa = QStringLiteral("o servidor recusou o pedido");
    return causa + QStringLiteral(" (HTTP %1)").arg(status);
}

QString TextoErro(CURLcode codigo, const char* /*erro*/, long status) {
    QString causa;
    switch (codigo) {
    case CURLE_HTTP_RETURNED_ERROR:
        // the status says more than libcurl's code, which the support doesn't need then
        return TextoStatusHttp(status) + u'.';
    case CURLE_PARTIAL_FILE:
        causa = QStringLiteral("a transferência foi interrompida antes do fim");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        causa = QStringLiteral("endereço não encontrado (verifique o endereço e a conexão com a internet)");
        break;
    case CURLE_COULDNT_CONNECT:
        causa = QStringLiteral("o servidor não aceitou a conexão (fora do ar ou bloqueado)");
        break;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        causa = QStringLiteral("o servidor não respondeu");
        break;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
        causa = QStringLiteral("o certificado digital não pôde ser usado na conexão");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        causa = QStringLiteral("a conexão segura foi recusada (certificado recusado pelo servidor)");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        causa = QStringLiteral("o certificado do servidor não é confiável");
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        causa = QStringLiteral("endereço inválido");
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
        causa = QStringLiteral("acesso recusado pelo servidor");
        break;
    case CURLE_WRITE_ERROR:
        causa = QStringLiteral("não foi possível gravar o que o servidor enviou");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        causa = QStringLiteral("a espera foi interrompida pelo usuário");
        break;
    default:
        causa = QStringLiteral("falha de comunicação");
        break;
    }
    // words alone: a number means nothing to the clerk who reads it
    return causa + u'.';
}

} // namespace curl_interno
