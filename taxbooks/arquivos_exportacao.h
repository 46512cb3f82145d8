#pragma once
// What the exports of the fiscal-files screen share (accounting-system files, coupon file, month XML
// folders): the save dialog, the screen's day interval, and files that appear under their own name only
// once they are complete, so a failed run never leaves a half file where the last good one stood.
#include "core/gravaarquivo.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmAF;

// The save dialog: proposed name, filter ("Arquivo Texto|*.txt") and default extension in, the chosen
// path out (empty: cancelled).
std::function<QString(const QString& proposto, const QString& filtro, const QString& extensao)>&
EscolheArquivoExportacao();

// The days "Dia Inicial" to "Dia Final" of the screen's month. False after "Intervalo de dias Inválido"
// for a day the month lacks or a start after the end.
bool IntervaloDiasAF(const TfrmAF& form, QDate& ini, QDate& fim);

// A text file in the Windows code page with CR LF line ends, written under a temporary name beside its
// place and moved there by Conclui (UTF-8 instead of the code page for a file whose format fixes it, as
// XML). Paths may be Windows paths (c:\tempzorb\...). An object destroyed without Conclui removes its
// temporary file.
class ArquivoEmConstrucao {
public:
    explicit ArquivoEmConstrucao(const QString& arquivo, bool utf8 = false);
    ~ArquivoEmConstrucao();
    ArquivoEmConstrucao(const ArquivoEmConstrucao&) = delete;
    ArquivoEmConstrucao& operator=(const ArquivoEmConstrucao&) = delete;

    // Creates the temporary file empty (a name no one can guess, created exclusively); false when it
    // can't be, the cause kept for CausaFalhaGravacao.
    bool Cria();
    // Appends the lines; once an append failed every later one fails too.
    bool Anexa(const QStringList& linhas);
    // Replaces the file by the temporary one; false (nothing replaced) after any failure.
    bool Conclui();
    void Descarta();

    bool Ok() const { return ok_; }
    // The name as given (for messages).
    const QString& Nome() const { return nome_; }

private:
    QString nome_, caminho_, temporario_;
    // The temporary stays open from its creation: every append goes to the file made, never to what
    // may stand under its name later.
    int fd_ = -1;
    bool ok_ = false;
    bool utf8_ = false;
};

// The whole file at once through ArquivoEmConstrucao; false when it did not reach its place.
bool GravaListaArquivoCompleto(const QString& arquivo, const QStringList& linhas, bool utf8 = false);

// A text for a fixed-width record: control characters (line ends among them) become blanks and a
// character the code page lacks becomes one "?", so the record keeps one byte per position.
QString TextoRegistroFixo(const QString& texto);
