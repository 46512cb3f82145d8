#pragma once
// What every report of the tax and operations listings shares: the period and month prompts, the save
// dialog, single values, the files it writes (HTML tables named .xls, semicolon CSV,
// plain text) and the listing window. Rights go through TestaDireito (core/varglobal.h), the
// spreadsheets through TPlanilha (core/planilha.h).
#include "core/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TNQuery;
class TPlanilha;

// The text of a product origin digit (MATERIAIS.MAT_ORIGEM), "0 - Nacional, exceto 3 a 5" …; empty for
// any other code.
QString TextoOrigemProduto(int codigo);

// "Determine o período:" after `retornos` carriage returns, preset with inicio and fim. False when the
// user gave up. An end before the start is refused with "Intervalo inválido." and asked again, whatever
// dialog answered.
bool PedePeriodoRelatorio(int retornos, QDateTime& inicio, QDateTime& fim);
// The same prompt preset with the whole previous month.
bool PedePeriodoMesPassado(int retornos, QDateTime& inicio, QDateTime& fim);
// The month prompt ("\rDetermine o mês:" unless another title is given), preset with the previous
// month; inicio gets its first day, fim its last. False when the user gave up.
bool PedeMesRelatorio(QDateTime& inicio, QDateTime& fim, const QString& titulo = {});

// A column of the query's current row: its text as stored, its text without the surrounding blanks, or its
// money value.
QString CampoTexto(const TNQuery& q, const char* campo);
QString CampoAparado(const TNQuery& q, const char* campo);
Moeda CampoMoeda(const TNQuery& q, const char* campo);
// The item's value of the row: ITN_QUANT × ITN_PRVEN, the price with its ten decimals (ValorDoItem).
Moeda CampoValorItem(const TNQuery& q);

// The save dialog of the reports: default extension (without the point), filter ("Planilha|*.xls") and
// the proposed name. The chosen path, or empty when cancelled. It asks before replacing a file. Tests
// replace it.
extern std::function<QString(const QString& extensao, const QString& filtro, const QString& proposto)>
    EscolheArquivoRelatorio;

// A single sum or value read as money: empty (no rows) counts as 0. A select that fails stops the report:
// the database's message is shown and AbortaSilencioso thrown.
Moeda ValorRelatorio(const QString& select);

// Writes the lines in the Windows code page, each ended by CR LF, to a temporary file beside `arquivo`
// renamed over it once complete, so a failed run leaves the old file, if any, untouched. The reason of
// a failure, empty when written; nothing is shown (the unattended runs use it).
QString GravaArquivoRelatorioSemAviso(const QString& arquivo, const QStringList& linhas);
// The same, a failure told to the user ("Não foi possível gravar o arquivo …") and giving false, so that
// no report announces a file it did not write.
bool GravaArquivoRelatorio(const QString& arquivo, const QStringList& linhas);
// GravaArquivoRelatorio and then "Arquivo gerado com sucesso.".
bool GravaArquivoRelatorioAvisa(const QString& arquivo, const QStringList& linhas);

// The listing window: the lines of a text listing wrapped into the page and opened (TelaRelatorioWeb).
// Tests replace it to see the lines or the page written.
extern std::function<void(const QStringList& linhas)> MostraListagem;

// A money column of a text listing: "#0.00" with the decimal comma, right-aligned in `largura`.
QString ColunaValor(Moeda valor, int largura);
// A text amount of the routines that answer in lists ("1234,5"); 0 when it is no number.
Moeda ValorDeTexto(const QString& texto);

// An HTML table saved as a spreadsheet file (.xls): the title, one header row of bold captions, the
// records and totals rows, closed by Fecha. Captions may carry markup ("<br>"); the cells are text, escaped.
class TabelaHtmlRelatorio {
public:
    // The first line, with the table opened.
    explicit TabelaHtmlRelatorio(const QString& titulo);
    // One header row; `cor` is the row's bgcolor.
    void Cabecalho(const QStringList& titulos, const QString& cor = QStringLiteral("FF0000"));
    void Registro(const QStringList& celulas);
    // A row of `colunas` empty cells.
    void LinhaVazia(int colunas);
    // Closes the table and the page; the buffer is then complete.
    void Fecha();
    const QStringList& Linhas() const { return linhas_; }

private:
    QStringList linhas_;
};

// A semicolon CSV file: the header, then one line per record in the header's order, unquoted.
class CsvRelatorio {
public:
    explicit CsvRelatorio(const QStringList& titulos);
    void Registro(const QStringList& valores);
    const QStringList& Linhas() const { return linhas_; }
    // A free text (name, description) with every ";" removed and line breaks turned into blanks, so it
    // keeps its column and its line.
    static QString Texto(const QString& texto);

private:
    QStringList linhas_;
};

// The spreadsheet writer for the installation's program (KERNEL.K_PLANILHA_LIBRE); null when no sheet
// can be made (the writer has told the user).
std::unique_ptr<TPlanilha> CriaPlanilhaRelatorio();
// Makes that spreadsheet, lets `monta` fill it and shows it; nothing when no sheet can be made.
void MostraPlanilhaRelatorio(const std::function<void(TPlanilha&)>& monta);
