#pragma once
// libcurl plumbing shared by the HTTP routines and the mail sender.
#include <curl/curl.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace curl_interno {

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, LiberaEasy>;

struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using Mime = std::unique_ptr<curl_mime, LiberaMime>;

// A header or recipient list, freed with its owner.
class Lista {
public:
    Lista() = default;
    Lista(const Lista&) = delete;
    Lista& operator=(const Lista&) = delete;
    ~Lista() { curl_slist_free_all(lista_); }
    void Adiciona(const QByteArray& item) { lista_ = curl_slist_append(lista_, item.constData()); }
    curl_slist* get() const { return lista_; }

private:
    curl_slist* lista_ = nullptr;
};

// A handle that never raises signals (a blocked DNS lookup must not kill the program) and has an
// error buffer; the library is set up on first use. Null when libcurl can't make one.
Easy NovoEasy(char (&erro)[CURL_ERROR_SIZE]);

// CURLOPT_WRITEFUNCTION that appends to the QByteArray given as CURLOPT_WRITEDATA.
size_t AcumulaBytes(char* dados, size_t tamanho, size_t n, void* destino);

// Performs the transfer: the one place every call to a server (a web server, the tax authority, the mail
// server) waits. While it waits the wait box (core/frmmsgaguarda.h) says for whom (`quem`), since when and
// how long it may last (`prazoSilencio` seconds without a byte end it), and lets the person give up: the
// transfer then ends as CURLE_ABORTED_BY_CALLBACK. `progresso`, when given, is libcurl's progress callback
// of the caller (CURLOPT_XFERINFOFUNCTION's signature) with its data; it still runs, and may stop the
// transfer itself.
using Progresso = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
CURLcode Transfere(CURL* c, const QString& quem, int prazoSilencio, Progresso progresso = nullptr,
                   void* dadosProgresso = nullptr);
// Who a transfer waits for, as the wait box names it: the host of `url`.
QString ServidorDe(const QByteArray& url);

// The failure's cause in Portuguese, by libcurl's code (its own text is English): the one place
// every transfer's failure is told from. `status`: the HTTP status a refused request came back with
// (CURLE_HTTP_RETURNED_ERROR), told in words too.
QString TextoErro(CURLcode codigo, const char* erro, long status = 0);
// An HTTP status that is not a success, in words with its number ("o arquivo não está publicado no
// servidor (HTTP 404)").
QString TextoStatusHttp(long status);

} // namespace curl_interno
