#include "core/curl_interno.h"

#include <mutex>

namespace curl_interno {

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

QString TextoErro(CURLcode codigo, const char* erro) {
    if (erro && erro[0]) return QString::fromUtf8(erro).trimmed();
    return QString::fromUtf8(curl_easy_strerror(codigo));
}

} // namespace curl_interno
