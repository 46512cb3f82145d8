// One SMTP attempt on libcurl: the MIME message, STARTTLS when offered, the login.
#include "core/arquivostexto.h"
#include "core/curl_interno.h"
#include "core/email.h"
#include "core/relogio_empresa.h"

#include "core/textos.h"
#include "platform/caminhos.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

using namespace curl_interno;

namespace {

constexpr long PrazoConexao = 30;
constexpr long PrazoResposta = 60;
// The system has always given both attachments this one content id.
constexpr char IdConteudoAnexo[] = "<123456789>";

// No line break may reach a header: it would start another one.
QString UmaLinha(const QString& texto) {
    static const QRegularExpression controles(QStringLiteral("[\\r\\n\\t]+"));
    return QString(texto).replace(controles, QStringLiteral(" "));
}

// A header value with accents as RFC 2047 encoded words, never cutting a character in two.
QByteArray CabecalhoCodificado(const QString& texto) {
    const QByteArray utf8 = UmaLinha(texto).toUtf8();
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return utf8;
    QByteArray saida;
    qsizetype i = 0;
    while (i < utf8.size()) {
        qsizetype fim = std::min<qsizetype>(i + 45, utf8.size());
        while (fim < utf8.size() && (static_cast<unsigned char>(utf8[fim]) & 0xC0) == 0x80)
            --fim;
        if (!saida.isEmpty()) saida += "\r\n ";
        saida += "=?UTF-8?B?" + utf8.mid(i, fim - i).toBase64() + "?=";
        i = fim;
    }
    return saida;
}

// "Fulano <a@b.com>" -> "a@b.com".
QString Endereco(const QString& destinatario) {
    const qsizetype abre = destinatario.lastIndexOf(u'<');
    const qsizetype fecha = destinatario.lastIndexOf(u'>');
    if (abre >= 0 && fecha > abre) return destinatario.mid(abre + 1, fecha - abre - 1).trimmed();
    return destinatario.trimmed();
}

QByteArray TipoAnexo(const QString& caminho) {
    return "application/" + SoLetrasNumeros(QFileInfo(caminho).suffix().toLower()).toLatin1();
}

bool FalhaDeConexao(CURLcode codigo) {
    switch (codigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return true;
    default:
        return false;
    }
}

} // namespace

bool SmtpExigeTLS(const ContaEmail& conta) {
    if (conta.usuario.trimmed().isEmpty() && conta.senha.isEmpty()) return false;
    const QString servidor = conta.servidor.trimmed().toLower();
    static const QRegularExpression loopback(
        QStringLiteral("^(localhost|127(\\.\\d{1,3}){3}|::1|\\[::1\\])$"));
    return !loopback.match(servidor).hasMatch();
}

bool LeAnexoEmail(const QString& caminho, AnexoEmail& anexo, QString& causa) {
    anexo.nome = QFileInfo(plataforma::MapeiaCaminho(caminho)).fileName();
    return LeArquivoComum(caminho, anexo.bytes, &causa, LimiteLeituraAnexo);
}

ResultadoSmtp EnviaSmtp(const ContaEmail& conta, const QStringList& destinatarios, const QString& assunto,
                        const QString& corpoHtml, const QList<AnexoEmail>& anexos, QString* erro) {
    char textoErro[CURL_ERROR_SIZE];
    Easy c = NovoEasy(textoErro);
    if (!c) {
        if (erro) *erro = QStringLiteral("Não foi possível iniciar a comunicação.");
        return ResultadoSmtp::SemConexao;
    }
    // 465 is the port of implicit TLS; elsewhere STARTTLS when the server offers it.
    const QByteArray url = (conta.porta == 465 ? "smtps://" : "smtp://") + conta.servidor.trimmed().toUtf8() +
                           ':' + QByteArray::number(conta.porta);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL,
                     static_cast<long>(SmtpExigeTLS(conta) ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, PrazoConexao);
    curl_easy_setopt(c.get(), CURLOPT_SERVER_RESPONSE_TIMEOUT, PrazoResposta);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, PrazoResposta);
    const QByteArray usuario = conta.usuario.trimmed().toUtf8();
    const QByteArray senha = conta.senha.toUtf8();
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, senha.constData());
    }
    const QByteArray remetente = '<' + usuario + '>';
    curl_easy_setopt(c.get(), CURLOPT_MAIL_FROM, remetente.constData());

    Lista rcpt;
    QStringList enderecos;
    for (const QString& d : destinatarios) {
        const QString e = UmaLinha(Endereco(d));
        if (e.isEmpty()) continue;
        enderecos << e;
        rcpt.Adiciona('<' + e.toUtf8() + '>');
    }
    curl_easy_setopt(c.get(), CURLOPT_MAIL_RCPT, rcpt.get());

    const QString dominio = usuario.contains('@')
                                ? QString::fromUtf8(usuario.mid(usuario.lastIndexOf('@') + 1))
                                : QStringLiteral("localhost");
    Lista cabecalhos;
    // The company's clock dates the mail, as it dates the documents it carries.
    cabecalhos.Adiciona("Date: " + InstanteAtual().toString(Qt::RFC2822Date).toLatin1());
    cabecalhos.Adiciona("From: " + usuario);
    cabecalhos.Adiciona("To: " + enderecos.join(QStringLiteral(", ")).toUtf8());
    cabecalhos.Adiciona("Subject: " + CabecalhoCodificado(assunto));
    cabecalhos.Adiciona("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                        '@' + dominio.toUtf8() + '>');
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());

    Mime mensagem(curl_mime_init(c.get()));
    QByteArray html = corpoHtml.toUtf8();
    html.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    curl_mimepart* texto = curl_mime_addpart(mensagem.get());
    curl_mime_data(texto, html.constData(), static_cast<size_t>(html.size()));
    curl_mime_type(texto, "text/html; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    for (const AnexoEmail& anexo : anexos) {
        curl_mimepart* parte = curl_mime_addpart(mensagem.get());
        curl_mime_data(parte, anexo.bytes.constData(), static_cast<size_t>(anexo.bytes.size()));
        curl_mime_type(parte, TipoAnexo(anexo.nome).constData());
        curl_mime_encoder(parte, "base64");
        curl_slist* proprios = nullptr;
        const QByteArray nome = UmaLinha(anexo.nome).remove(u'"').toUtf8();
        proprios = curl_slist_append(proprios,
                                     ("Content-Disposition: inline; filename=\"" + nome + '"').constData());
        proprios =
            curl_slist_append(proprios, QByteArray("Content-ID: ").append(IdConteudoAnexo).constData());
        curl_mime_headers(parte, proprios, 1);
    }
    curl_easy_setopt(c.get(), CURLOPT_MIMEPOST, mensagem.get());

    const CURLcode codigo =
        Transfere(c.get(), QStringLiteral("o servidor de e-mail ") + ServidorDe(url), int(PrazoResposta));
    if (codigo == CURLE_OK) return ResultadoSmtp::Enviado;
    if (erro) *erro = TextoErro(codigo, textoErro);
    return FalhaDeConexao(codigo) ? ResultadoSmtp::SemConexao : ResultadoSmtp::Falhou;
}
