#pragma once
// Cash boxes (CAIXA): internal tills and bank accounts. The balance of a box, the limit check every
// money-moving screen makes before it writes, the day of the latest reconciliation, and the rules of the
// registry screen (finance/frmcaixa.h). Movements themselves are written through core/registros_caixa.h.
#include "core/moeda.h"

#include <QDate>
#include <QString>

#include <optional>

namespace TdmoB {

// The box's last reconciled balance (CAIXA_CON_SALDO of the newest reconciliation, 0 without one) plus
// every open movement, whatever its day.
Moeda CX_SALDO(int cx_id);

// Whether the signed change `valor` may be made to the box: false, after "Limite mínimo excedido para o
// caixa "<code>-<name>"." or the maximum's message, when the balance would leave a defined limit. A
// balance exactly on a limit passes; a box without limits is not even summed.
bool Checa_Limite_Caixa(int cx_id, Moeda valor);

// The day of the newest reconciliation; 1 January 2000 without any. No movement may be dated before it.
QDate Data_Ultima_Conciliacao();

} // namespace TdmoB

namespace Caixas {

// The edit panel of the registry as the user left it.
struct DadosCaixa {
    bool interno = true; // "Interno" / "Banco"
    bool ativo = true;   // "Ativo" / "Inativo"
    QString nome, banco, agencia, conta;
    bool definirMinimo = false, definirMaximo = false;
    QString minimo, maximo; // as typed
};

// Where the panel puts the focus after a refusal.
enum class Foco { Nenhum, Nome, Minimo, Maximo };

struct Resultado {
    bool gravado = false;
    Foco foco = Foco::Nenhum;
    int cx_id = 0;
};

// "Confirmar": the checks in the screen's order (the first failure is told and stops), then the insert
// (`cx_id` 0, key MAX + 1 inside the statement) or the update of box `cx_id`.
Resultado Grava(int cx_id, const DadosCaixa& d);

// "Interno"/"Banco" and "Ativo"/"Inativo" as the list shows the letters.
QString LegendaTipo(const QString& letra);
QString LegendaSituacao(const QString& letra);

} // namespace Caixas
