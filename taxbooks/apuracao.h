#pragma once
// The monthly ICMS/IPI apportionment: the month's valid notes, transport documents taken and Z
// reductions added up by CFOP into one APURACAO row, its APURACAO_ITEM lines and the IPI lines of
// register E510. Its latest row is the fiscal lock of every fiscal screen (taxrules/bloqueio_fiscal.h).
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Generates month mes/ano. apu_id 0 creates a new row; another apu_id rebuilds that row in place (its
// lines are rebuilt, its adjustments and credit rows kept but the program's own of the buyer's difference of
// rates, taxbooks/apuracao_difal.h, worked out again). The balances brought forward become
// E110_VL_SLD_CREDOR_ANT and E520_VL_SD_ANT_IPI. The row, its lines and its E510 rows are written in one
// transaction with its balances, so a failure leaves the previous state of the apportionment. A new month
// after the latest closes it: its row is committed first (the database then refuses writes into it), the
// closing waits for the writes other workstations began before that, and only then reads the month's
// documents and writes its figures into the row; a closing that doesn't finish removes its row again and
// says so. Every write of the month's row takes the apportionment's turn first
// (taxbooks/apuracao_fechamento.h), so that a closing, a rebuild and a deletion never both succeed on what
// the other changed: a rebuild is refused while a later month is being closed, and with `anterior` (the
// previous month's row the balances were read from, 0 for typed ones: the screen's calls) a row is written
// only while those balances still stand. Returns the row's key, 0 when the month was refused or the
// generation stopped.
int CalculaApuracao(int apu_id, int ano, int mes, Moeda saldoIcmsAnterior, Moeda saldoIpiAnterior,
                    std::optional<int> anterior = std::nullopt);
// Only a month before the current one is generated (any, in developer mode): false, told, otherwise. The
// screen asks it as soon as it knows the month, before the balances. A month holding our own electronic
// notes the authority never authorised (nor issued in contingency) is refused, naming them.
bool MesApuravel(int ano, int mes);
// Those notes of the month, "NF-e modelo 55 série 1 número 123", in that order.
QStringList NotasNaoAutorizadas(int ano, int mes);

// "Apagar": the apportionment apu_id as `lido` holds it (read before the question), while it is still the
// latest month. One changed or deleted on another workstation meanwhile, or followed there by a newer
// month or by the closing of one (under the apportionment's turn), is told and kept. Deleting it reopens its
// month: an administrator's login and password are asked (AutorizacaoPeriodoFiscal), and the reopening is
// recorded with `motivo` in the deletion's transaction. True when deleted.
bool ApagaUltimaApuracao(int apu_id, const RegistroLido& lido, const QString& motivo);
// The year and month of apportionment `apu_id`; none when it is gone (deleted on another workstation).
std::optional<std::pair<int, int>> AnoMesApuracao(int apu_id);

// Recomputes the ICMS of one fiscal-printer coupon from its items' tax codes (1800, 01T1800 and T18,00% are
// 18 %: taxrules/aliquota_cupom.h); a cancelled coupon ("S") gets zeros. The coupon is held while its items
// are read, and it and its items change together; false when that failed (shown).
bool RecalculaIcmsCupom(int cf_id);

// The ICMS rate of a Z-reduction totaliser label, with its two decimals: characters 4-7 of a 7-character
// label (01T1750 is 17,5), 2-5 of a 5-character one (T1800 is 18), 0 for other lengths. False when those
// characters are not digits.
bool AliquotaTotalizador(const QString& rotulo, Moeda& aliquota);

// True for a Z-reduction totaliser of services (ISSQN), which the ICMS apportionment leaves out.
bool TotalizadorIssqn(const QString& rotulo);
