#pragma once
// What the operations reports share beyond the frame: quantities in their shortest form, the
// fixed-width fields and the progress box of the long ones, which the user may abandon (an abandoned
// run writes no file).
#include "core/moeda.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressDialog;
class TCampo;

// "#,##0.00" right-aligned in `largura`; a wider number is written whole.
QString ColunaMilhar(Moeda valor, int largura);
// A column's value as the data set writes it: a date-time at midnight is the date alone.
QString TextoColuna(const TCampo& campo);
// Left-aligned field of a code: padded with `pad` up to `largura`, a longer one written whole (a name
// or description is cut to its column by DescricaoColuna instead).
QString CampoEsquerda(const QString& texto, int largura, QChar pad = u' ');
// Right-aligned field of a number: padded with `pad` on the left. A longer number is written whole, so
// no digit is ever lost (the line grows instead).
QString CampoDireita(const QString& texto, int largura, QChar pad = u' ');
// A whole number right-aligned in `largura` with blanks, written whole when longer.
QString CampoInteiro(qint64 n, int largura);

// The progress box of a long listing, with its "Cancelar" button. A report that is abandoned builds
// nothing and shows nothing.
class AndamentoRelatorio {
public:
    // `maximo` 0: a count not known beforehand (the bar only shows it is working).
    AndamentoRelatorio(const QString& texto, int maximo);
    ~AndamentoRelatorio();
    AndamentoRelatorio(const AndamentoRelatorio&) = delete;
    AndamentoRelatorio& operator=(const AndamentoRelatorio&) = delete;
    // Shows `feitos` done; false once the user asked to abandon.
    bool Continua(int feitos);
    // The same for a run that stops by throwing AbortaSilencioso once abandoned.
    void Passo(int feitos);

private:
    std::unique_ptr<QProgressDialog> caixa_;
};

// Tests replace it to abandon a report at a given step (true abandons).
extern std::function<bool(int feitos)> PedidoAbandonoRelatorio;
