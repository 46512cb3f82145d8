#pragma once
// Dismantling: finished products of a confirmed lot taken apart again one product serial at a time.
// A request (LOTEP_CANCEL, "A") records the lost components (LOTEP_CANCEL_PERDA); the listing of open
// requests blocks them ("B") and its confirmation moves the stock (the components that return in, one
// product out), frees the serials built into the product and closes each request ("C"), each request
// all or nothing. Also the reversal of a confirmed negative (dismantling) lot. The form is
// production/frmdesmonte.h.
#include "core/moeda.h"
#include "core/quantidade_por_unidade.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TfrmProducao1;

namespace DesmonteCodigos {
inline const QString Aberto = QStringLiteral("A");
inline const QString Bloqueado = QStringLiteral("B");
inline const QString Confirmado = QStringLiteral("C");
} // namespace DesmonteCodigos

inline const QString MsgDesmontesBloqueados =
    QStringLiteral("Não é possível continuar pois existem desmontes bloqueados.");

// Some request is blocked in a listing: no request may be registered, cancelled or opened.
bool ExistemDesmontesBloqueados();

// The checks of "Acessar Desmonte" for one product serial: true with its lot and product; every
// refusal told.
bool ConfereSerieDesmonte(qint64 ns, int& lote, QString& produto);

// One line of the form's check-list: a component of the lot and whether it is lost.
struct ComponenteDesmonte {
    QString mat_id;
    QString descricao;
    QuantidadePorUnidade quant;
    bool perda = false;
};

// The lot's material lines, ordered by code, none lost.
std::vector<ComponenteDesmonte> ComponentesDesmonte(int lote);
// The open request of (lot, serial); 0 when none.
int RequisicaoDesmonteAberta(int lote, qint64 ns);
// The open request of (lot, serial), created when there is none; its recorded losses are marked in
// `componentes`. The request's key; 0 when the serial's request is blocked by a listing (another
// workstation's request of the serial is the one kept).
int AbreRequisicaoDesmonte(int lote, qint64 ns, std::vector<ComponenteDesmonte>& componentes);
// "Cadastrar Desmonte": the request's losses replaced by the lost lines, in one transaction. False
// (told) while a request is blocked.
bool CadastraDesmonte(int lote, qint64 ns, const std::vector<ComponenteDesmonte>& componentes);
// "Cancelar Desmonte": the open request and its losses deleted. False (told) while a request is
// blocked; false without an open request.
bool CancelaDesmonte(int lote, qint64 ns);

// "Acessar Desmonte": asks serial after serial and opens the form for each accepted one.
void AcessarDesmonte(TfrmProducao1& f);

// Blocks every open request and answers the listing of the blocked ones; empty when none (nothing
// else changed).
QStringList LinhasDesmontesEmAberto();
// The listing of the requests confirmed in the period (end day included); empty when none.
QStringList LinhasDesmontesConfirmados(QDate inicio, QDate fim);
// The listings with their messages and window.
bool GerarListagemDesmontesEmAberto();
void GerarListagemDesmontesConfirmados();
// Every blocked request back to open.
void DesbloqueiaDesmontes();
// "Confirmar Listagem de Desmontes": the listing, the question, then each blocked request in its own
// transaction. The number of requests confirmed.
int ConfirmaListagemDesmontes();

// The reversal of a confirmed negative lot: the components out of place 1 and the product back in, the
// lot marked cancelled, all in one transaction. A shortage of any component is listed and nothing moves.
bool CancelaLoteNegativo(int lop_id);

// The lot screen's "Desmonte" items (with their rights), the list reloaded after a confirmation.
void AcaoListagemDesmontesEmAberto(TfrmProducao1& f);
void AcaoConfirmarListagemDesmontes(TfrmProducao1& f);
void AcaoListagemDesmontesConfirmados(TfrmProducao1& f);
void AcaoDesbloquearDesmontes(TfrmProducao1& f);
