#include "taxbooks/arquivos_exportacao.h"

#include "core/dialogos.h"
#include "core/valor_digitado.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QFile>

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
    : nome_(arquivo), caminho_(plataforma::MapeiaCaminho(arquivo)),
      temporario_(NomeTemporarioAoLado(arquivo)), utf8_(utf8) {}

ArquivoEmConstrucao::~ArquivoEmConstrucao() {
    Descarta();
}

bool ArquivoEmConstrucao::Cria() {
    QFile f(temporario_);
    // Exclusive: a file or link planted under the name is never written through.
    ok_ = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    return ok_;
}

bool ArquivoEmConstrucao::Anexa(const QStringList& linhas) {
    if (!ok_) return false;
    QByteArray bytes;
    for (const QString& linha : linhas) {
        bytes += utf8_ ? linha.toUtf8() : plataforma::ParaWin1252(linha);
        bytes += "\r\n";
    }
    QFile f(temporario_);
    // Unbuffered: a disk that cuts the write short shows in its count.
    ok_ =
        f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered) &&
        f.write(bytes) == bytes.size();
    f.close();
    ok_ = ok_ && f.error() == QFileDevice::NoError;
    return ok_;
}

bool ArquivoEmConstrucao::Conclui() {
    if (!ok_) {
        Descarta();
        return false;
    }
    ok_ = ColocaNoLugar(temporario_, caminho_);
    return ok_;
}

void ArquivoEmConstrucao::Descarta() {
    QFile::remove(temporario_);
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
