#pragma once
// The received transport documents (table CTC): the checks and the write of a typed document, its
// PIS/COFINS credit by operation type, the carrier's CFOPs, deletion and the municipality codes. The
// screen (frmctc.h) only moves values between its fields and these routines; the CT-e XML import is
// conhecimentos_importa.h.
//
// Installation data (ZORB_INSTALACAO.INI, [Interruptores], see shell/instalacao.h):
//     CTCTransferencia   establishments whose documents are always transfers between the group's units
//     CTCOutrosComCredito establishments whose transfers are booked as "9 - Outros" with credit
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString InterruptorCTCTransferencia = QStringLiteral("CTCTransferencia");
inline const QString InterruptorCTCOutrosComCredito = QStringLiteral("CTCOutrosComCredito");

// The right that guards inserting, changing and deleting documents.
constexpr int DireitoConhecimentos = 27;

// The list entries of the screen.
const QStringList& ModelosCTC();    // "08 - Rodoviário" ... "57 - Eletrônico"
const QStringList& TiposFreteCTC(); // "0 - Por conta do emitente" ...
const QStringList& OperacoesCTC();  // "0 - Venda", "2 - Compra", "4 - Transferência", "9 - Outros"

// 1351-1353 for a carrier of the company's state, 2351-2353 otherwise.
QStringList CfopsDaTransportadora(const QString& ufTransportadora);

// The PIS/COFINS credit of an operation type (its first character) on `total`, less the document's `icms`
// where the date `data` (the entry's) takes the ICMS out of the credit base, as for goods.
struct CreditoCTC {
    QString indNatFrt, cstPis, natBcCred;
    Moeda base, aliqPis, aliqCofins, vPis, vCofins;
};
// The company's choices the credit follows, read once for a run over the documents of one year: its
// regime of that year (the cumulative one takes no credit) and whether "outros" takes a credit.
struct RegrasCreditoCTC {
    bool cumulativo = false;
    bool outrosComCredito = false;
};
RegrasCreditoCTC RegrasCreditoCTCDaEmpresa(const QString& cnpjEmpresa, QDate dia);
// The nature of the credit base (NAT_BC_CRED) of freight bought with goods, from what it carried as the
// document's CFOP tells: an industrial establishment's inputs (x352) "02", anything else "01" as it always
// was (a carrier's subcontracted transport, x351, has a code of its own in the guide's table, not yet taken).
QString NaturezaCreditoFreteCompra(const QString& cfop);
// `cfop` is the document's (1351-1353, 2351-2353), for the nature of a purchase's freight.
CreditoCTC CreditoDaOperacao(const QString& operacao, Moeda total, Moeda icms, QDate data,
                             const RegrasCreditoCTC& regras, const QString& cfop = {});

// Why a document's ICMS figures can't be booked, empty when they hold: a base above the service's total
// (the other value, total minus base, would be negative), an ICMS above its base, or, with the rate
// known (`aliquota` above 0), an ICMS that is not the base at that rate (a cent of rounding apart).
QString FigurasIcmsRecusadas(Moeda total, Moeda base, Moeda icms, Moeda aliquota);

// A CTC row as written: its columns besides the key (the other value is total minus ICMS base).
struct LinhaCTC {
    int p_id = 0;
    QString modelo, serie, chave, cifFob, cfop;
    qint64 numero = 0;
    QDate emissao, data;
    Moeda total, baseIcms, icms;
    CreditoCTC credito;
    QString munOrigem, munDestino; // codes, empty when not set
    Moeda aliquotaIcms;            // the CT-e's pICMS; 0 when the document gives none
    QString cstIcms;               // the CT-e's CST of ICMS ("000", "020", "040"...); empty when typed
    QString tipoCTe;               // the CT-e's tpCTe ("0" normal, "1" complement...); empty when typed
};
// The insert of the row with key `ctc_id`, and the change of a row (without its WHERE: the claim on the
// row as read adds it), every value through the literal builders. The rate, the CST and the CT-e's type
// are written by the insert only: a change on the screen keeps the document's own rate, and its CST while the
// base and ICMS stay the document's (typed over, the CST is left empty and D190 takes it from the figures, as
// for a typed document).
QString SQLInsereConhecimento(int ctc_id, const LinhaCTC& l);
QString SQLAlteraConhecimento(const LinhaCTC& l);

// An access key is one document's alone: what the screen and the database's unique key (UN_CTC_CHAVE)
// say when another document holds it.
QString MsgConhecimentoJaExiste(const QString& chave);
// The key of the document that holds `chave`, other than `ctc_id`; 0 when none.
int ConhecimentoComAChave(const QString& chave, int ctc_id = 0);

// A document as typed on the screen.
struct DocumentoCTC {
    QDate data, emissao;
    int p_id = 0;
    QString cfop;
    QString numero;
    QString tipoFrete; // list entry, empty when none chosen
    QString modelo;    // list entry
    QString serie = QStringLiteral("1");
    QString chave;
    QString total, baseIcms = QStringLiteral("0,00"), icms = QStringLiteral("0,00");
    QString operacao = QStringLiteral("0 - Venda");
    QString munOrigem, munDestino; // codes, empty when not set
    RegistroLido lido;             // the stored row as it was read or last written, for a change
};

// The field a refusal points at.
enum class CampoCTC { Nenhum, Data, Numero, TipoFrete, Chave, Total, Base, Icms, MunOrigem, MunDestino };

// Checks, completes (key digits, series, other value, operation, credit) and writes the document: a new
// one for ctc_id 0, else that row as `d.lido` holds it. A refusal is told and gives false with `campo` set;
// nothing is written then, also when another document (typed or imported on any workstation) holds the
// access key. `ctc_id` gets the key of a new row, `d.lido` the row as written. A row deleted or changed on
// another workstation meanwhile is told and throws AbortaSilencioso, writing nothing.
bool ConfirmaConhecimento(DocumentoCTC& d, int& ctc_id, CampoCTC& campo);

// F5: every row of `ids` read and confirmed again (all the rules above applied anew), in one transaction.
// A refused row is skipped and its refusal told after the commit; a row deleted before the run is skipped,
// one deleted during it is told and nothing is written (AbortaSilencioso). Gives the rows rewritten.
int ReconfirmaConhecimentos(const QList<int>& ids);

// The document of a row as the screen's fields take it (for "Alterar"); false when there is no row.
bool LeConhecimento(int ctc_id, DocumentoCTC& d);
// The fiscal lock test of a stored row: false, after "Período fiscal fechado e bloqueado.", when its
// entry date is in the closed period.
bool ConhecimentoAberto(int ctc_id);
// "Apagar": the lock, the question (default "Sim"), the delete of the row as it was when asked. True when
// the row was deleted; a row changed or deleted on another workstation meanwhile is told, not deleted.
bool ApagaConhecimento(int ctc_id);
// Stores a municipality code of a row that has none (`destino` picks the column); false when the row
// already had one, also when another workstation set it meanwhile.
bool DefineMunicipioConhecimento(int ctc_id, bool destino, int codigo);
