#pragma once
// Cash boxes (CAIXA): internal tills and bank accounts. The balance of a box, the limit check every
// money-moving screen makes before it writes, the day of the latest reconciliation, and the rules of the
// registry screen (finance/frmcaixa.h). Movements themselves are written through core/registros_caixa.h.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <optional>

class TransacaoBanco;

// Where a write-off or a movement finds no active box: a new database has none.
inline const QString MsgNenhumCaixaAtivo =
    QStringLiteral("Nenhum caixa ativo cadastrado. Cadastre um caixa em Financeiro, \"Caixas\" (acesso do "
                   "administrador), e confirme a baixa depois.");

namespace TdmoB {

// The box's last reconciled balance (CAIXA_CON_SALDO of the newest reconciliation, 0 without one) plus
// every open movement, whatever its day.
Moeda CX_SALDO(int cx_id);

// A signed change that a write makes to a box's balance.
struct MudancaCaixa {
    int cx_id = 0;
    Moeda valor;
};

// Every write that moves money checks its boxes here, inside its transaction `t` and before its first
// write: the boxes' rows are claimed first, so two workstations moving money of one box go one after the
// other and the second sees the first one's movement. Then each change, in order, must keep the balance
// within the box's defined limits, else "Limite mínimo excedido para o caixa "<code>-<name>"." (or the
// maximum's message) is shown and the operation undone. A balance exactly on a limit passes; a box
// without limits is not even summed. `travaJunto`, an update of nothing, locks other rows the operation
// decides on in the same first write, so that it reads them again too when they changed meanwhile.
void Checa_Limite_Caixa(TransacaoBanco& t, std::initializer_list<MudancaCaixa> mudancas,
                        const QString& travaJunto = {});

// The day of the newest reconciliation; 1 January 2000 without any. No movement may be dated before it.
QDate Data_Ultima_Conciliacao();
inline const QString MsgDataAntesDaConciliacao = QStringLiteral("Data inferior à última conciliação.");
// False, after MsgDataAntesDaConciliacao, for a movement dated before Data_Ultima_Conciliacao.
bool DataAposConciliacao(QDate dia);

} // namespace TdmoB

namespace Caixas {

// The edit panel of the registry as the user left it.
struct DadosCaixa {
    bool interno = true; // "Interno" / "Banco"
    bool ativo = true;   // "Ativo" / "Inativo"
    QString nome, banco, agencia, conta;
    bool definirMinimo = false, definirMaximo = false;
    QString minimo, maximo; // as typed
    RegistroLido lido;      // the box being changed, as "Alterar" read it
};

// Where the panel puts the focus after a refusal.
enum class Foco { Nenhum, Nome, Minimo, Maximo };

struct Resultado {
    bool gravado = false;
    Foco foco = Foco::Nenhum;
    int cx_id = 0;
};

// "Confirmar": the checks in the screen's order (the first failure is told and stops), then the insert
// (`cx_id` 0, key MAX + 1 inside the statement) or the update of box `cx_id`, which locks the row as
// Checa_Limite_Caixa does and then claims it as `d.lido` holds it (a box deleted meanwhile:
// MsgRegistroApagadoOutraEstacao; changed: MsgRegistroMudouOutraEstacao).
Resultado Grava(int cx_id, const DadosCaixa& d);

// "Interno"/"Banco" and "Ativo"/"Inativo" as the list shows the letters.
QString LegendaTipo(const QString& letra);
QString LegendaSituacao(const QString& letra);

} // namespace Caixas
