#pragma once
// The program's HTTP clients, on libcurl: a page fetched as the text a browser would show, a download
// that keeps a copy of the previous file, multipart uploads to the maker's server or any address, and a
// JSON post to the company group's web order system. Every call blocks the main thread until the reply,
// a failure or a time-out; a dead server ends the call after the time limits below.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QProgressBar;
class QTextBrowser;

// A failed call handed to the caller (Upload_XML_NFE, EnviaJSon), with a Portuguese message.
class ErroWeb : public std::runtime_error {
public:
    explicit ErroWeb(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString Mensagem() const { return QString::fromUtf8(what()); }
};

// User agent of the uploads and the JSON post: the web scripts were written for a browser.
inline const QByteArray AgenteNavegador =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");

struct OpcoesHttp {
    int prazoConexao = 30;  // seconds to connect
    int prazoSilencio = 60; // seconds without a byte either way before giving up
    QByteArray agente;      // empty: no User-Agent header
};

struct RespostaHttp {
    bool transportou = false; // a whole reply arrived, whatever its status
    long status = 0;
    QByteArray tipo; // Content-Type
    QByteArray corpo;
    QString erro; // why it failed, for messages
    bool Sucesso() const { return transportou && status >= 200 && status < 300; }
};

// The calls without dialogs. Addresses without a scheme are taken as http; blanks and accents in them
// are percent-encoded as a browser does.
RespostaHttp HttpGet(const QString& url, const OpcoesHttp& opcoes = {});
// Each file as a part of a multipart form, all under the field `campo`. A missing file fails the call
// before anything is sent.
RespostaHttp HttpPostArquivos(const QString& url, const QString& campo, const QStringList& arquivos,
                              const OpcoesHttp& opcoes = {});
RespostaHttp HttpPostCorpo(const QString& url, const QByteArray& corpo, const QByteArray& tipo,
                           const OpcoesHttp& opcoes = {});

// A web address through HttpGet, or a local file (an absolute path, a c:\ path or a "file:" address)
// read from disk, so that a folder can stand in for a web server. A missing or unreadable file fails
// with its path and reason in `erro`, as a failed transfer does.
RespostaHttp LeEndereco(const QString& endereco);
// True for the addresses LeEndereco reads from disk.
bool EhEnderecoLocal(const QString& endereco);

// NaoGravado: the transfer came but the file could not be written (`erro` is the cause in Portuguese).
// NaoPublicado: the server answered that it has no such file (HTTP 404 or 410).
// SemConexao: the server could not be reached at all (no name, no answer on its port): nothing came.
enum class SituacaoDownload { Baixado, DestinoBloqueado, Falhou, NaoGravado, NaoPublicado, SemConexao };
struct ResultadoDownload {
    SituacaoDownload situacao = SituacaoDownload::Falhou;
    QString erro;
};
// Downloads into a temporary file beside `destino`, which replaces it only when the transfer was whole:
// HTTP success, all of the announced length and at least `minimoBytes`. Otherwise `destino` is left as
// it was. DestinoBloqueado: `destino` can't be written; nothing was fetched. `progresso` gets the bytes
// received so far.
ResultadoDownload HttpBaixaArquivo(const QString& url, const QString& destino, qint64 minimoBytes,
                                   const std::function<void(qint64 recebidos)>& progresso,
                                   const OpcoesHttp& opcoes = {});

// A reply as the lines a browser window shows: an HTML page as its visible text (no head, scripts or
// styles; blocks and <br> break lines, table cells are parted by tabs); any other reply, XML included,
// as its text. The charset of `tipoConteudo`, else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
QStringList LinhasDaPagina(const QByteArray& corpo, const QByteArray& tipoConteudo);

// The embedded browser window: fetches `url` and shows the page when `mostrar`.
class TfrmWeb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWeb(QWidget* pai = nullptr);

    QTextBrowser* web;
    QString url;
    bool mostrar = false;
    QStringList fonte; // the page's text lines once loaded

    // Loads `url` (an address, or a local file whose path may end in a query) into `fonte` and `web`,
    // bypassing caches. A failed fetch leaves `fonte` empty; an HTTP error page is a page like any other.
    void Navega();

    // Posts Arquivo1 and, when given, Arquivo2 under the form field `Campo`; the reply as text. A failure
    // is shown and answers empty.
    static QString EnviarArquivos(const QString& URL, const QString& Campo, const QString& Arquivo1,
                                  const QString& Arquivo2);
    // Posts the file as "userfile" to one of the maker's ten upload scripts; true when the reply is
    // exactly "S". A failed call throws ErroWeb.
    static bool Upload_XML_NFE(const QString& arquivo);
    // Posts the file as "userfile" to `link`; true when the reply is exactly "S". A missing file or any
    // failure answers false without a message.
    static bool Upload_Zorb(const QString& link, const QString& arquivo);
    // Posts the text as UTF-8 JSON to the cost servlet of the web order system at CONFIG.ip_webvesko1;
    // the reply as text. A failed call throws ErroWeb.
    static QString EnviaJSon(const QString& texto);
};

// The JSON post to the web order system at `endereco` (its host, as the other servlet calls use it).
QString EnviaJSonPara(const QString& endereco, const QString& texto, const OpcoesHttp& opcoes = {});

// Appends the page's text lines to `linhas`. With `mostrar` the page is shown in a maximised window and
// the call returns when the user closes it; otherwise nothing is shown.
void AbrePaginaWeb(const QString& endereco, bool mostrar, QStringList& linhas);

// Downloads `endereco` into `destino`, whose previous version is first copied to
// Versoes_Anteriores/Ver_<yyyy_mm_dd> in the program's folder (the day's first copy stays). True when the
// file came whole: at least `tamanhoKB` - 500 KB and all the server announced; otherwise the previous file
// stays, "Erro ao fazer Download. Tente novamente." is shown and the answer is false. A destination that
// can't be written asks "Repetir" or "Sair"; "Sair" asks the program to end. `progresso` (may be null)
// runs from 0 to 100 while the window system is let run. With `calaIndisponivel` a file the server says it
// doesn't have, or a server that can't be reached, is not told (the caller tells it where it matters: an
// offline shop is not told so at every start); `situacao`, when given, gets the outcome.
bool BaixaArquivo(const QString& endereco, const QString& destino, int tamanhoKB, QProgressBar* progresso,
                  bool calaIndisponivel = false, SituacaoDownload* situacao = nullptr);
