#pragma once
// Direct entries and exits of a cash box (CAIXA_MOV type "L") typed on the cash-movement screen
// (finance/frmcaixamov.h), their change and deletion while open, and the statement of a period. The
// balance, limits and reconciliation day are those of finance/caixas.h.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

namespace CaixaMovimentos {

// The modes of the edit panel (the form's `OP`).
inline constexpr QChar InsereEntrada = u'E', InsereSaida = u'S', AlteraEntrada = u'1', AlteraSaida = u'2';
bool ModoSaida(QChar op);
bool ModoInsercao(QChar op);

// The value typed in "Valor", reais and centavos; an unreadable text counts as zero.
Moeda LeValor(const QString& texto);
// The words for a value typed that is not a positive amount of money: a fraction of a cent told as such.
QString MotivoValorInvalido(const QString& texto);

// The edit panel as the user left it.
struct DadosMovimento {
    QChar op = InsereEntrada;
    int cx_id = 0;
    int cxm_id = 0; // the movement changed (change modes)
    QDate dia;
    QString historico, documento, valor;
};

enum class Foco { Nenhum, Historico, Valor, Data };

struct Resultado {
    bool gravado = false;
    Foco foco = Foco::Nenhum;
    int cxm_id = 0;
};

// "Confirmar": the checks in the screen's order (the first failure is told and stops), the limit check
// with the change the write makes to the box, then the insert or the update. An update claims the
// movement with the value it replaces; changed on another workstation meanwhile, it is refused with
// MsgMovimentoAlteradoOutraEstacao.
Resultado Grava(const DadosMovimento& d);
inline const QString MsgMovimentoAlteradoOutraEstacao =
    QStringLiteral("Esse registro foi alterado em outra estação. Abra-o de novo para alterá-lo.");

// "Alterar": false, after its message, for a reconciled movement or one not typed on this screen.
bool PodeAlterar(int cxm_id);

// "Apagar", with its question and the limit check; true when the movement is gone.
bool Apaga(int cxm_id);

// The movements listed for the box from `inicio`.
QString SQLLista(int cx_id, QDate inicio);

struct TotaisExtrato {
    Moeda inicial, entradas, saidas, final;
};
// The period's totals; reconciled and open movements alike.
TotaisExtrato Totais(int cx_id, QDate inicio, QDate fim);

// The statement's lines, every one 110 characters wide after the company header. `legenda` is the box as
// the combo shows it.
QStringList LinhasExtrato(int cx_id, const QString& legenda, QDate inicio, QDate fim);

} // namespace CaixaMovimentos
