#pragma once
// The PIS/COFINS credit-control rows of an apportionment (registers 1100 and 1500 of the
// EFD-Contribuições file): the checks and writing of one row as typed on its form, and the copy of the
// previous month's rows. The form TfrmCredPisCof only moves values between its fields and these.
#include "core/reivindica_registro.h"

#include <QString>
#include <QStringList>

#include <array>

// The panel's values as typed.
struct EntradaCreditoPisCofins {
    QString mes, ano;
    int origem = -1; // 0 "01" own operations, 1 "02" transferred by a succeeded entity, -1 none chosen
    QString cnpj;
    QString tipo; // the chosen credit type's code, empty when none
    std::array<QString, 13> valores;
    RegistroLido lido; // the row being changed, as the form read it
};

enum class CampoCreditoPisCofins { Nenhum, Mes, Origem, Cnpj, Tipo, Valor };

struct ResultadoCreditoPisCofins {
    bool gravado = false;
    CampoCreditoPisCofins campo = CampoCreditoPisCofins::Nenhum; // where the cursor goes after a refusal
    int valor = -1;                                              // the amount refused (0 to 12)
    QString mes;                                                 // the month as written (two digits)
    int ase_id = 0;                                              // the row written
};

// "01 – Crédito decorrente de operações próprias", "02 – Crédito transferido por pessoa jurídica sucedida".
const QStringList& OrigensCreditoPisCofins();
// The 25 credit types, each "code - text".
const QStringList& TiposCreditoPisCofins();
// "05/2023" for the apportionment of May 2023.
QString PeriodoApuracaoCredito(int apu_id);

// Checks the entry (each refusal told) and writes it into APURACAO_SPED_1500 when `cofins`, else
// APURACAO_SPED_1100: a new row of the apportionment when `ase_id` is 0, else that row as `entrada.lido`
// holds it (changed or deleted on another workstation meanwhile: told, AbortaSilencioso thrown).
ResultadoCreditoPisCofins SalvaCreditoPisCofins(bool cofins, int apu_id, int ase_id,
                                                const EntradaCreditoPisCofins& entrada);

// "Repetir Créditos Fiscais do Mês Anterior": the previous month's rows of both registers copied to the
// apportionment, all together or none.
void RepeteCreditosMesAnterior(int apu_id);
