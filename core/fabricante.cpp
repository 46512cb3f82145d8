#include "core/fabricante.h"

#include "core/arquivostexto.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

#include <sys/stat.h>

namespace {

QString CaminhoInstalacao() {
    return plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
}

// The elements of a value as written, when it is written the way the settings reader takes it as it
// is: elements apart by commas, each bare (no double quote or semicolon) or whole between double quotes,
// with the reader's own escapes. False for any other writing,
// which the reader would take otherwise: cut at a semicolon, the quotes dropped and the rest glued on.
bool ValorComoEscrito(const QString& escrito, QStringList& elementos) {
    elementos.clear();
    const QString t = escrito.trimmed();
    QString atual;
    bool aspas = false, fechou = false, citado = false;
    const auto termina = [&] {
        elementos << (citado ? atual : atual.trimmed());
        atual.clear();
        fechou = citado = false;
    };
    // The escape at `i` (its backslash), as the reader takes it; false for one it doesn't know.
    const auto escape = [&](qsizetype& i) {
        if (++i >= t.size()) return false;
        static const QHash<QChar, QChar> escapes = {
            {u'"', u'"'},  {u'\\', u'\\'}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'},
            {u'a', u'\a'}, {u'b', u'\b'},  {u'f', u'\f'}, {u'v', u'\v'}, {u'0', QChar()}};
        if (t[i] == u'x') {
            qsizetype fim = i + 1;
            while (fim < t.size() && QStringLiteral("0123456789abcdefABCDEF").contains(t[fim]))
                ++fim;
            bool ok = false;
            const uint codigo = t.mid(i + 1, fim - i - 1).toUInt(&ok, 16);
            if (!ok) return false;
            atual += QChar(codigo);
            i = fim - 1;
            return true;
        }
        const auto e = escapes.constFind(t[i]);
        if (e == escapes.constEnd()) return false;
        atual += *e;
        return true;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\\') {
            if (fechou || !escape(i)) return false;
            continue;
        }
        if (aspas) {
            if (c == u'"') {
                aspas = false;
                fechou = true;
            } else {
                atual += c;
            }
            continue;
        }
        if (c == u',') {
            termina();
            continue;
        }
        if (fechou) {
            if (!c.isSpace()) return false;
            continue;
        }
        if (c == u'"') {
            if (!atual.trimmed().isEmpty()) return false;
            atual.clear();
            aspas = citado = true;
            continue;
        }
        if (c == u';') return false;
        atual += c;
    }
    if (aspas) return false;
    termina();
    return true;
}

// The value as the settings reader gives it is the one written: a list element by element, a text as
// its only element.
bool MesmoValor(const QVariant& lido, const QStringList& escritos) {
    // The reader's own encodings of other types ("@Invalid()", "@ByteArray(...)"), written by it only.
    if (escritos.size() == 1 && escritos.first().startsWith(u'@')) return true;
    if (lido.typeId() == QMetaType::QStringList) return lido.toStringList() == escritos;
    return escritos.size() == 1 && lido.toString() == escritos.first();
}

QString DefeitoDoTexto(const QByteArray& bytes, const QSettings& ini) {
    if (bytes.contains('\0')) return QStringLiteral("não é um arquivo de texto");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    if (utf8.hasError()) {
        // Every byte is a character of Windows-1252 but a few controls: an "ANSI" file of Windows.
        for (const char b : bytes) {
            const auto u = static_cast<unsigned char>(b);
            if (u < 0x20 && b != '\t' && b != '\r' && b != '\n')
                return QStringLiteral("não é um arquivo de texto");
        }
        return QStringLiteral(
            "está gravado em Windows-1252 (ANSI), não em UTF-8; grave-o de novo como UTF-8");
    }
    const QStringList linhas = LinhasDoTexto(texto);
    QString secao;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas.at(i).trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']') && linha.size() > 2) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        if (linha.startsWith(u'[') || igual <= 0)
            return QStringLiteral("a linha %1 está malformada").arg(i + 1);
        const QString chave = linha.left(igual).trimmed();
        const QString completa =
            secao.isEmpty() || secao.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0
                ? chave
                : secao + u'/' + chave;
        QStringList valor;
        if (!ValorComoEscrito(linha.mid(igual + 1), valor) || !MesmoValor(ini.value(completa), valor))
            return QStringLiteral("a linha %1 ([%2] %3) não pode ser lida como está escrita: um valor vai "
                                  "inteiro entre aspas duplas, ou sem aspas e sem ponto e vírgula")
                .arg(i + 1)
                .arg(secao, chave);
    }
    return {};
}

// QSettings splits a value at its commas; a password may hold one.
QString Texto(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',').trimmed();
    return v.toString().trimmed();
}

QString Valor(const QSettings& ini, const QString& nome) {
    return Texto(ini.value(QStringLiteral("Fabricante/") + nome));
}

} // namespace

namespace {

// Why `bytes`, read by the settings reader from `caminho`, can't be taken as written; empty when they can.
QString DefeitoDoConteudo(const QByteArray& bytes, const QString& caminho) {
    const QSettings ini(caminho, QSettings::IniFormat);
    if (QString defeito = DefeitoDoTexto(bytes, ini); !defeito.isEmpty()) return defeito;
    if (ini.status() != QSettings::NoError) return QStringLiteral("o conteúdo não pôde ser interpretado");
    return {};
}

// `lidos` gets the file's bytes (empty for no file). Read once, through the reader of regular files (a
// named pipe or a link at the name is refused, never waited on), and checked as read: what is applied is
// these bytes, never the file opened again by its name.
QString DefeitoLido(const QString& arquivo, QByteArray& lidos) {
    lidos.clear();
    const QFileInfo info(arquivo);
    if (!info.exists() && !info.isSymLink()) return {};
    if (info.isDir()) return QStringLiteral("há uma pasta com esse nome");
    QString causa;
    if (!LeArquivoComum(arquivo, lidos, &causa)) {
        lidos.clear();
        return causa.isEmpty() ? QStringLiteral("não é um arquivo comum") : causa;
    }
    const plataforma::ArquivoEmMemoria copia(lidos);
    if (!copia.Valida()) return QStringLiteral("não houve memória para lê-lo");
    return DefeitoDoConteudo(lidos, copia.Caminho());
}

// What identifies one state of the file: a rewrite changes one of them.
QByteArray Assinatura(const QString& arquivo) {
    struct stat s {};
    if (::stat(QFile::encodeName(arquivo).constData(), &s) != 0) return QByteArrayLiteral("-");
    return QByteArray::number(static_cast<qulonglong>(s.st_ino)) + ':' +
           QByteArray::number(static_cast<qlonglong>(s.st_size)) + ':' +
           QByteArray::number(static_cast<qlonglong>(s.st_mtim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qlonglong>(s.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(static_cast<qlonglong>(s.st_ctim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qlonglong>(s.st_ctim.tv_nsec)) + ':' +
           QByteArray::number(static_cast<uint>(s.st_mode));
}

} // namespace

namespace {

// The installation file as this run last read it, and what of it is in force.
struct EstadoInstalacao {
    QString arquivo;
    QByteArray assinatura;
    QString defeito;
    // The last version taken whole, kept in memory: a version refused later leaves it in force.
    std::unique_ptr<plataforma::ArquivoEmMemoria> aceita;
    // A version was taken whole in this run (the refusal of a later one is told even without its copy).
    bool houveAceita = false;
    // The refusal of this version was told.
    bool avisado = false;
};

EstadoInstalacao& Estado() {
    static EstadoInstalacao estado;
    return estado;
}

void GuardaAceita(EstadoInstalacao& e, const QByteArray& bytes) {
    e.houveAceita = true;
    auto copia = std::make_unique<plataforma::ArquivoEmMemoria>(bytes);
    // Without memory for it nothing of a later refused version is applied either: it reads empty.
    e.aceita = copia->Valida() ? std::move(copia) : nullptr;
}

} // namespace

QString DefeitoConteudoInstalacao(const QByteArray& bytes, const QString& chave, QString& valor) {
    valor.clear();
    const plataforma::ArquivoEmMemoria copia(bytes);
    if (!copia.Valida()) return QStringLiteral("não houve memória para lê-lo");
    if (QString defeito = DefeitoDoConteudo(bytes, copia.Caminho()); !defeito.isEmpty()) return defeito;
    valor = Texto(QSettings(copia.Caminho(), QSettings::IniFormat).value(chave));
    return {};
}

QString DefeitoArquivoInstalacao() {
    // Every setting read asks this (switches among them, inside loops): the file is checked again only
    // when it changed.
    EstadoInstalacao& e = Estado();
    const QString arquivo = CaminhoInstalacao();
    const QByteArray assinatura = Assinatura(arquivo);
    if (arquivo != e.arquivo || assinatura != e.assinatura) {
        if (arquivo != e.arquivo) {
            e.aceita.reset();
            e.houveAceita = false;
        }
        QByteArray lidos;
        e.defeito = DefeitoLido(arquivo, lidos);
        e.arquivo = arquivo;
        e.assinatura = assinatura;
        e.avisado = false;
        if (e.defeito.isEmpty()) GuardaAceita(e, lidos);
    }
    return e.defeito;
}

void PartidaArquivoInstalacao() {
    Estado() = EstadoInstalacao{};
}

QString ArquivoInstalacaoNaoLido(const QString& causa) {
    return QStringLiteral("O arquivo de instalação \"") + CaminhoInstalacao() +
           QStringLiteral("\" não pôde ser lido: ") + causa + u'.';
}

std::unique_ptr<QSettings> AbreArquivoInstalacao() {
    const QString defeito = DefeitoArquivoInstalacao();
    EstadoInstalacao& e = Estado();
    // The version checked, from its bytes in memory: the file may have changed again since.
    if (defeito.isEmpty())
        return std::make_unique<QSettings>(e.aceita ? e.aceita->Caminho() : QString(), QSettings::IniFormat);
    // Changed while the program runs into a file it can't take: what was read before stays in force, and
    // the person is told once, when it is read.
    if (e.houveAceita) {
        if (!e.avisado) {
            e.avisado = true;
            const QString aviso =
                ArquivoInstalacaoNaoLido(defeito) +
                (e.aceita
                     ? QStringLiteral("\r\rNada da mudança foi aplicado: seguem valendo a senha do banco "
                                      "de dados, os interruptores das empresas e os dados da empresa e "
                                      "do contabilista lidos antes. Corrija o arquivo.")
                     : QStringLiteral("\r\rNão houve memória para guardar o que foi lido antes: a "
                                      "senha do banco de dados, os interruptores das empresas e os "
                                      "dados da empresa e do contabilista estão sem valor. Corrija o "
                                      "arquivo."));
            // Told once the reading's operation is over: a setting is read inside transactions and on
            // worker threads, where a question would hold locks or can't be shown.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [aviso] { MostraMensagem(aviso); }, Qt::QueuedConnection);
            else
                MostraMensagem(aviso);
        }
        if (e.aceita) return std::make_unique<QSettings>(e.aceita->Caminho(), QSettings::IniFormat);
    }
    // Refused from the first reading (start-up tells it): an empty name reads nothing.
    return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

QString LeValorInstalacao(const QString& chave) {
    return Texto(AbreArquivoInstalacao()->value(chave));
}

DadosFabricante LeDadosFabricante() {
    const std::unique_ptr<QSettings> arquivo = AbreArquivoInstalacao();
    const QSettings& ini = *arquivo;
    DadosFabricante d;
    d.Servidor = Valor(ini, QStringLiteral("Servidor"));
    if (d.Servidor.isEmpty()) d.Servidor = PastaServidorLocal();
    while (d.Servidor.endsWith(u'/'))
        d.Servidor.chop(1);
    d.ServidorEmail = Valor(ini, QStringLiteral("ServidorEmail"));
    d.DominioEmail = Valor(ini, QStringLiteral("DominioEmail"));
    d.SenhaEmail = Valor(ini, QStringLiteral("SenhaEmail"));
    return d;
}

QString PastaServidorLocal() {
    return plataforma::ArquivoPastaExecutavel(QStringLiteral("servidor"));
}

QString EnderecoFabricante(const QString& caminho) {
    return LeDadosFabricante().Servidor + caminho;
}
