#pragma once
// Internal transfers ("TI") between the company's stock locations: TI_LOTE with its items TI_LOTE_ITEM.
// A transfer is made open ("0") by a user with the right on one side, closed ("A") once its balances were
// checked, and confirmed ("C") by a user with the right on the other side, which moves the stock. Open and
// closed transfers out of the normal stock count as commitments (stock/compromissos.h).
//
// Every routine tells the user why it refused and then answers false; every change reads the situation
// again from the database first ("Situação foi mudada."). The screen is TfrmTILote (stock/frmtilote.h).
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace TransferenciaInterna {

// Situations (TI_SITUACAO).
inline constexpr QChar SituacaoAberta = u'0';
inline constexpr QChar SituacaoFechada = u'A';
inline constexpr QChar SituacaoConfirmada = u'C';

// Location codes (TI_ORIGEM, TI_DESTINO).
inline constexpr int LocalNormal = 0;
inline constexpr int LocalNaoConforme = 1;
inline constexpr int LocalEmp = 4;
inline constexpr int LocalIndefinido = 5;
inline constexpr int LocalAtivoFixo = 6;
inline constexpr int LocalDeCliente = 7;
inline constexpr int LocalDeFornecedor = 8;
inline constexpr int QuantidadeLocais = 12;

// Rights besides the per-location ones.
inline constexpr int DireitoInserirTI = 22;
inline constexpr int DireitoTIEmp = 23;
inline constexpr int DireitoRelatorioTI = 24;

// The stock place a location moves at confirmation: 0 for "INDEFINIDO" (that side is not moved), -1 for
// the locations never moved (7, 8) and unknown codes.
int EstoqueDoLocal(int local);
// The right a user needs on a location's side; -1 for 7, 8 and unknown codes.
int DireitoDoLocal(int local);
// The text of the new-transfer lists and the report's check lists (places' names from ESTOQUES).
QString TextoListaLocal(int local);
// The text of the transfer grid and the printouts; empty for an unknown code.
QString TextoGradeLocal(int local);
// The locations the new-transfer lists offer, in their order: 0 to 6, then 9, 10, 11.
std::array<int, 10> LocaisNovaTI();

// The normal stock still free for a product: place 1 less every commitment (this transfer's included).
Moeda DisponivelNormal(const QString& mat_id);

// One transfer as the database holds it now; `existe` false when it is gone.
struct DadosTI {
    bool existe = false;
    int ti_id = 0;
    QChar situacao;
    int origem = -1;
    int destino = -1;
    QString usu_o, usu_d; // user keys as texts, empty when null
    QString obs;
    QDate data;
};
DadosTI LeTI(int ti_id);

// Owner test: an administrator, or the user recorded on the transfer; otherwise "Essa TI é de outro
// usuário.".
bool DonoDaTI(const DadosTI& ti);
// The situation read again equals `esperada`; otherwise "Situação foi mudada.".
bool SituacaoConfere(int ti_id, QChar esperada);

// A new open transfer of the signed-in user; its number, or 0 when refused. The observation is kept in
// upper case without quote characters.
int CriaTI(int origem, int destino, const QString& observacao);

// Items of an open transfer. The quantity is asked with the system's prompts.
bool InsereItem(int ti_id, const QString& mat_id);
bool AdicionaQuantidade(int ti_id, int iti_id);
bool RemoveItem(int ti_id, int iti_id);
// The note's totals per product, or the other transfer's items; products short in the normal stock are
// told and skipped, keeping their earlier row. False when nothing could be tried.
bool CarregaDaNota(int ti_id);
bool CarregaDeOutraTI(int ti_id);
bool AlteraObservacao(int ti_id);

// Every item of the transfer can leave its origin; the first shortage is told. Locations 7, 8 and unknown
// codes are a fatal inconsistency (Tdmo::ERRO_GRAVE). With `confirmando`, "EMP" and "INDEFINIDO" ask
// right 23 instead of a balance.
bool ConfereSaldosOrigem(const DadosTI& ti, bool confirmando);

// Life cycle; each asks its question first.
bool FechaTI(int ti_id);
bool AbreTI(int ti_id);
bool ApagaTI(int ti_id);
// Moves the stock, one pair of type-11 movements per product, and marks the transfer confirmed. A failed
// movement batch throws AbortaSilencioso, leaving the transfer closed.
bool ConfirmaTI(int ti_id);

// The listing "Impressão para Assinatura".
QStringList LinhasImpressaoAssinatura(int ti_id);

// The periodic listing of confirmed transfers. `produto` empty for every product; `origens` and
// `destinos` tick the locations kept, by code; `ordem` 0 to 5: date, code, description, origin,
// destination, observation.
struct FiltroRelatorioTI {
    QDate inicio, fim;
    QString produto;
    std::array<bool, QuantidadeLocais> origens{};
    std::array<bool, QuantidadeLocais> destinos{};
    int ordem = 0;
};
QStringList LinhasRelatorioPeriodico(const FiltroRelatorioTI& filtro);
// The 12-character text of a location in the periodic listing; unknown codes are fatal (empty text).
QString TextoRelatorioLocal(int local);

} // namespace TransferenciaInterna

namespace TdmoB {

// The hourly reminder of the transfers closed by or for the signed-in user that wait for confirmation.
// timTITimer is the timer's handler: the timer is off while its message is open.
void timTITimer();
// The data module's timer (3,600,000 ms), created and started on the first call.
void IniciaTimerTI();
bool TimerTIAtivo();

} // namespace TdmoB
