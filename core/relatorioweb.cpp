#include "core/relatorioweb.h"

#include "core/bdfb.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString LoginUsuario() {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select usu_login from usuario where usu_id=") +
                        QString::number(IdUsuario))
        .trimmed();
}

QString LinhaFonte(int pontos, const char* fecho) {
    return QStringLiteral("         font-size: ") + QString::number(pontos) + QLatin1String(fecho);
}

// A page written more than a day ago was read then; the listing is run again when wanted. Such pages go,
// so the numbers are used again and the folder doesn't fill. Only what the program made there goes: a
// regular file of this user under one name, never a link, a folder or a file linked elsewhere.
void DescartaPaginasAntigas(const QString& pasta) {
    const int dir =
        ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    DIR* lista = ::fdopendir(dir);
    if (!lista) {
        ::close(dir);
        return;
    }
    static const QRegularExpression nomePagina(QStringLiteral("^rel[1-9][0-9]*\\.htm$"));
    while (const dirent* entrada = ::readdir(lista)) {
        if (!nomePagina.match(QString::fromLatin1(entrada->d_name)).hasMatch()) continue;
        struct stat s {};
        if (::fstatat(dir, entrada->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // an age on the file system's clock, not a date of the company
        const qint64 idade =
            QDateTime::fromSecsSinceEpoch(s.st_mtime).secsTo(QDateTime::currentDateTimeUtc());
        if (S_ISREG(s.st_mode) && s.st_uid == ::geteuid() && s.st_nlink == 1 && idade > 24 * 60 * 60)
            ::unlinkat(dir, entrada->d_name, 0);
    }
    ::closedir(lista);
}

// The lowest number with no page. A page of the last day may still be open in a browser or wanted again,
// so none is replaced; the number is claimed by creating the file empty, so two windows (or two programs)
// never take the same one. Empty when the folder can't hold a new file.
QString ProximoArquivo() {
    ZeraCausaFalhaGravacao();
    QDir().mkpath(plataforma::PastaTemp());
    DescartaPaginasAntigas(plataforma::PastaTemp());
    for (int n = 1;; ++n) {
        const QString arquivo = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\rel%1.htm").arg(n));
        // A name taken, by a link pointing anywhere or nowhere too, is passed over; the folder's own
        // refusal (read-only, full) is the cause the user is told.
        if (const int reservado = ReservaNomeArquivo(arquivo); reservado != 0)
            return reservado > 0 ? arquivo : QString();
    }
}

// The lines the program itself writes as markup: its rules and each company band it made, whose values
// are escaped. A line equal to one of them is that markup, wherever it came from, so it passes as it is.
class MarcacoesDoPrograma {
public:
    void Guarda(const QStringList& linhas) {
        const std::lock_guard trava(mutex_);
        for (const QString& linha : linhas)
            linhas_.insert(linha);
    }
    bool Contem(const QString& linha) {
        const std::lock_guard trava(mutex_);
        return linhas_.contains(linha);
    }

private:
    std::mutex mutex_;
    QSet<QString> linhas_{QStringLiteral("<hr>"), QStringLiteral("<br>")};
};

MarcacoesDoPrograma& Marcacoes() {
    static MarcacoesDoPrograma marcacoes;
    return marcacoes;
}

// Every other line is text (a name, an address, a description read from an imported XML): shown as stored,
// never read as markup that could hide rows or run a script.
QString LinhaDaPagina(const QString& linha) {
    return Marcacoes().Contem(linha) ? linha : linha.toHtmlEscaped();
}

} // namespace

namespace TdmoB {

void CabecarioEmpresa(QStringList& stl) {
    QStringList c[10];
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select first 1 pro_nome,pro_logradouro,pro_numero,pro_complemento,"
                       "pro_bairro,pro_municipio,pro_uf,pro_cep,pro_tel,pro_fax from config"),
        &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]);
    QString v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = c[i].value(0).toHtmlEscaped(); // the gateway's lists come trimmed
    const QString login = LoginUsuario().toHtmlEscaped();
    QStringList faixa;
    faixa << QStringLiteral(
                 "<hr><table border=0 width=100%><tr><td width=15%><p class=\"tit1\">ZORB</p></td><td>"
                 "<center><p class=\"tit\">") +
                 v[0] + QStringLiteral("</p>")
          << QStringLiteral("<p class=\"tit1\">") + v[1] + u' ' + v[2] + u' ' + v[3] + u' ' + v[4] +
                 QStringLiteral("<br>")
          << v[5] + QStringLiteral("     ") + v[6] + QStringLiteral("     CEP: ") + v[7] +
                 QStringLiteral("     TEL/FAX: ") + v[8] + QStringLiteral("  ") + v[9] +
                 QStringLiteral("</p></center></td><td width=15% ALIGN=RIGHT><p class=\"tit1\">Impressão: ") +
                 FormataData(DataHoraServidor.date()) + QStringLiteral("<br>Usuário: ") + login +
                 QStringLiteral("</p></td></tr></table><hr>");
    Marcacoes().Guarda(faixa);
    stl << faixa;
}

QString TelaRelatorioWeb(const QStringList& stl) {
    bool numero = false;
    int k = Bdfb->SelectUmValor(QStringLiteral("select k_fonte_web from kernel")).trimmed().toInt(&numero);
    if (!numero) k = 0;

    QStringList pagina;
    pagina << QStringLiteral("<html>") << QStringLiteral("<HEAD>")
           << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("<!--")
           << QStringLiteral("BODY { font: 8pt \"Courier New\" }")
           << QStringLiteral("p.tit { font-family:\"Verdana\";") << LinhaFonte(k + 13, "pt ;")
           << QStringLiteral("         font-weight: normal;") << QStringLiteral("         margin-top:0cm ;")
           << QStringLiteral("         margin-bottom:0cm  }")
           << QStringLiteral("p.tit1 { font-family:\"Verdana\";") << LinhaFonte(k + 5, "pt;")
           << QStringLiteral("         margin-top:0cm;") << QStringLiteral("         margin-bottom:0cm }")
           << QStringLiteral(".xxx { font-family:\"Courier New\";") << LinhaFonte(k + 8, "pt }")
           << QStringLiteral("-->") << QStringLiteral("</style>")
           << QStringLiteral("<title>Relatório ZORB</title>") << QStringLiteral("</HEAD>")
           << QStringLiteral("<body class=\"xxx\"><pre>");
    for (const QString& linha : stl)
        pagina << LinhaDaPagina(linha);
    pagina << QStringLiteral(
                  "<hr><table border=0 width=100%><tr><td width=25%><p class=\"tit1\">ZORB</p></td>"
                  "<td width=25% ALIGN=CENTER><p class=\"tit1\">Impressão: ") +
                  DataHoraServidor.toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                  QStringLiteral("</p></td><td width=25% ALIGN=CENTER><p class=\"tit1\">Usuário: ") +
                  LoginUsuario().toHtmlEscaped() +
                  QStringLiteral(
                      "</p></td><td ALIGN=RIGHT width=25%><p class=\"tit1\">FIM LISTAGEM</p></td></tr>"
                      "</table><hr>")
           << QStringLiteral("</body>") << QStringLiteral("</html>");

    return GravaPaginaRelatorio(pagina);
}

QString LinhaTabelaHtml(const QStringList& celulas, const QString& abertura, const QString& linha) {
    QString html = linha;
    for (const QString& celula : celulas)
        html += abertura + celula.toHtmlEscaped() + QStringLiteral("</td>");
    return html + QStringLiteral("</tr>");
}

QString GravaPaginaRelatorio(const QStringList& pagina) {
    // Pages for people are UTF-8; the byte-order mark tells the browser so without changing the lines.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& linha : pagina)
        bytes += linha.toUtf8() + "\r\n";
    const QString arquivo = ProximoArquivo();
    if (arquivo.isEmpty() || !GravaArquivo(arquivo, bytes)) {
        // Only the name reserved above goes (unlink never reaches through a link).
        if (!arquivo.isEmpty()) ::unlink(QFile::encodeName(arquivo).constData());
        AvisaArquivoNaoGravado(
            arquivo.isEmpty() ? plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\rel.htm")) : arquivo);
        return {};
    }
    MostraArquivoGravado(arquivo);
    return arquivo;
}

} // namespace TdmoB
