#pragma once
// What the long operations reports share beyond the common frame: a progress box the user can abandon,
// the whole-file writer (a temporary name renamed when complete, so an abandoned or failed run leaves
// no half file) and the listing's plain number forms.
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressDialog;

// The progress of one run: "texto" with a bar of `total` steps and the button "Abandonar". Passo moves
// the bar; when the user abandoned, it throws AbortaSilencioso, so that the run writes and shows nothing.
class AndamentoRelatorio {
public:
    AndamentoRelatorio(const QString& texto, int total);
    ~AndamentoRelatorio();
    AndamentoRelatorio(const AndamentoRelatorio&) = delete;
    AndamentoRelatorio& operator=(const AndamentoRelatorio&) = delete;
    void Passo(int posicao);

private:
    int total_;
    std::unique_ptr<QProgressDialog> caixa_;
};

// Asked at every step (position, total): true abandons the run. Tests install it; without it the box's
// button decides.
extern std::function<bool(int posicao, int total)> AbandonoRelatorio;

// The lines in the Windows code page, each ended by CR LF, written to a temporary file beside `arquivo`
// and renamed over it once complete. A failure is told to the user ("Não foi possível gravar o
// arquivo …") and gives false; the old file, if any, stays untouched.
bool GravaArquivoInteiro(const QString& arquivo, const QStringList& linhas);

// The plain quantity of the listings: shortest form, decimal comma, no thousands (12; 12,5; -3).
QString QuantidadeCurta(Moeda valor);
// "#,##0.00" right-aligned in `largura`; a wider number is written whole.
QString ColunaMilhar(Moeda valor, int largura);
// Left-aligned text field: cut to `largura` or padded with blanks.
QString CampoTexto(const QString& texto, int largura);
