#include "taxbooks/arquivos_exportacao.h"

#include "core/dialogos.h"
#include "core/valor_digitado.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QFile>

#include <utility>

#include <unistd.h>

std::function<QString(const QString& proposto, const QString& filtro, const QString& extensao)>&
EscolheArquivoExportacao() {
    static std::function<QString(const QString&, const QString&, const QString&)> escolhe =
        [](const QString& proposto, const QString& filtro, const QString& extensao) {
            QString arquivo = proposto;
            return SalvaArquivo(filtro, extensao, arquivo) ? arquivo : QString();
        };
    return escolhe;
}

bool IntervaloDiasAF(const TfrmAF& form, QDate& ini, QDate& fim) {
    int di = 0, df = 0;
    const bool okI = LeInteiroDigitado(form.edtDI->text(), di);
    const bool okF = LeInteiroDigitado(form.edtDF->text(), df);
    ini = okI ? QDate(form.updA->Position(), form.updM->Position(), di) : QDate();
    fim = okF ? QDate(form.updA->Position(), form.updM->Position(), df) : QDate();
    if (ini.isValid() && fim.isValid() && ini <= fim) return true;
    MostraMensagem(QStringLiteral("Intervalo de dias Inválido"));
    return false;
}

ArquivoEmConstrucao::ArquivoEmConstrucao(const QString& arquivo, bool utf8)
    : nome_(arquivo), caminho_(plataforma::MapeiaCaminho(arquivo)), utf8_(utf8) {}

ArquivoEmConstrucao::~ArquivoEmConstrucao() {
    Descarta();
}

bool ArquivoEmConstrucao::Cria() {
    Descarta();
    ZeraCausaFalhaGravacao();
    fd_ = CriaTemporarioAoLado(caminho_, temporario_);
    ok_ = fd_ >= 0;
    return ok_;
}

bool ArquivoEmConstrucao::Anexa(const QStringList& linhas) {
    if (!ok_) return false;
    QByteArray bytes;
    for (const QString& linha : linhas) {
        bytes += utf8_ ? linha.toUtf8() : plataforma::ParaWin1252(linha);
        bytes += "\r\n";
    }
    ok_ = EscreveTudo(fd_, bytes.constData(), bytes.size());
    return ok_;
}

bool ArquivoEmConstrucao::Conclui() {
    if (!ok_) {
        Descarta();
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    ok_ = ColocaDescritorNoLugar(fd, temporario_, caminho_);
    temporario_.clear();
    return ok_;
}

void ArquivoEmConstrucao::Descarta() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    // Unlinking a name never reaches through a link: only the name made here goes.
    if (!temporario_.isEmpty()) ::unlink(QFile::encodeName(temporario_).constData());
    temporario_.clear();
}

bool GravaListaArquivoCompleto(const QString& arquivo, const QStringList& linhas, bool utf8) {
    ArquivoEmConstrucao a(arquivo, utf8);
    return a.Cria() && a.Anexa(linhas) && a.Conclui();
}

QString TextoRegistroFixo(const QString& texto) {
    QString resultado;
    resultado.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 32 || c.unicode() == 127) {
            resultado += u' ';
        } else if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            resultado += u'?';
            ++i;
        } else if (c.unicode() < 128 || (c.unicode() >= 160 && c.unicode() <= 255)) {
            resultado += c;
        } else {
            resultado +=
                plataforma::ParaWin1252(QString(c)).size() == 1 && plataforma::ParaWin1252(QString(c)) != "?"
                    ? c
                    : QChar(u'?');
        }
    }
    return resultado;
}
