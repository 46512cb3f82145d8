#pragma once
// Transmission of a confirmed note to the authority and the follow-up of its authorisation: the NF-e
// goes as an asynchronous batch whose result is fetched later by its receipt; the NFC-e is signed with
// the company's security code and QR code and sent at once, or, in offline contingency, only signed
// and printed, to be sent later. Every call of the library is logged in NOTAS_WS_LOG; the note keeps
// its fiscal status, protocol and XML; the authorised XML goes to the note's month folder of the
// archive. Main thread only.
#include <QList>
#include <QString>

#include <functional>
#include <set>

// Status codes of the published tables that these routines act on.
namespace SituacaoNFe {
constexpr int LoteRecebido = 103;
constexpr int Autorizada = 100;
constexpr int AutorizadaForaDoPrazo = 150;
constexpr int AssinadaNFCe = 5300;
// The key asked for is not in the authority's base.
constexpr int NaoConsta = 217;
// Duplicidade de NF-e: the key sent is already authorised there (an earlier send whose answer was lost).
constexpr int Duplicidade = 204;
// Duplicidade de NF-e com diferença na Chave de Acesso: the number is authorised there under another key,
// which the answer's xMotivo names ("[chNFe:...]", MOC 7.0): an earlier send whose answer was lost, the
// note's date or data changed since.
constexpr int ChaveDiferente = 539;
// The library's own failures (no answer, invalid XML) start here.
constexpr int FalhaDaBiblioteca = 6426;
// Use denied: the number is spent and the note must be cancelled.
inline const std::set<int> Denegacoes{110, 205, 301, 302, 303};
} // namespace SituacaoNFe

// NOTAS.NOT_STATUS_XML values written here.
namespace StatusXML {
constexpr int Confirmada = 1;
constexpr int Enviada = 2; // NF-e batch received, or NFC-e signed offline waiting to be sent
constexpr int Autorizada = 3;
// Held by the workstation that is sending it, from its claim until the authority's answer is recorded
// (or the note goes back to what it was): no other workstation sends it meanwhile.
constexpr int Transmitindo = 4;
constexpr int Denegada = 8;
} // namespace StatusXML

// The refusal of a send of a note that another workstation is sending or has sent.
inline const QString MsgNotaEmTransmissaoOutraEstacao = QStringLiteral(
    "Esta nota já está sendo transmitida, ou já foi transmitida, em outra estação. Nada foi enviado.");
// The authority's answer that could not be recorded because the note changed meanwhile.
inline const QString MsgRespostaNaoGravada =
    QStringLiteral("A situação da nota foi alterada em outra estação durante a comunicação com a SEFAZ: a "
                   "resposta não foi gravada na nota (ela fica no registro das comunicações). Consulte a "
                   "situação da nota.");

// Why a note sent without an answer is left as it is while the authority can't tell what it holds:
// `motivo`, what the query by its key got, then `consequencia`.
inline QString MsgEnvioSemRespostaDesconhecido(const QString& motivo, const QString& consequencia) {
    return QStringLiteral("Esta nota foi enviada à SEFAZ e não se sabe se ela a autorizou: consultada pela "
                          "chave de acesso com que foi enviada, a SEFAZ respondeu:\r\r") +
           motivo + QStringLiteral("\r\r") + consequencia;
}

// The note's XML as kept in NOT_XML (signed, or authorised with its protocol); empty when it has none.
QString XmlGuardado(int not_id);

// The question after an NFC-e nobody answered: why (`motivoEnvio`), what the query by its key said, and,
// below, why its XML could not be kept (empty when it was).
QString PerguntaContingenciaNFCe(const QString& motivoEnvio, const QString& consulta,
                                 const QString& falhaArquivo);
// An NFC-e is recorded when confirmed: without the authority's service it waits, it is not lost.
// What an NF-e already numbered and kept, but not sent, is told.
inline const QString NFeContinuaPendente =
    QStringLiteral("A NF-e está gravada com o seu número e continua pendente de transmissão (\"NFe NT\"): "
                   "transmita-a em \"Transmitir NFe\" quando o serviço voltar.");
inline const QString NFCeContinuaPendente =
    QStringLiteral("A NFC-e está gravada e continua pendente de transmissão: transmita-a em \"Transmitir "
                   "NFC-e(s) Off pendentes\" quando o serviço voltar.");
// What follows a declined off-line contingency of an NFC-e nobody answered.
inline const QString MsgContingenciaRecusada = QStringLiteral(
    "A NFC-e não foi autorizada e nenhum DANFE foi impresso: não a entregue ao cliente como documento "
    "fiscal.\r\rEla fica pendente de transmissão. Quando a SEFAZ voltar a responder, envie-a em "
    "\"Transmitir NFC-e(s) Off pendentes\": ela será consultada pela chave de acesso antes de ser "
    "emitida de novo, e o DANFE será impresso quando for autorizada.");

// Milliseconds between two queries of a batch still in process (the note screen's three seconds).
extern int IntervaloBuscaLoteMs;
// Queries of one batch before the user is told to try later.
constexpr int MaximoBuscasLote = 9;

class TransacaoBanco;

class TModNotaTransmissao {
public:
    TModNotaTransmissao() = delete;

    // The note's side of a denial a send or a fetch records: what the note's confirmation did (stock,
    // receivables) undone inside the transaction that marks it denied, so that both happen or neither
    // (the note screen installs it).
    static void InstalaDesfazDenegada(std::function<void(TransacaoBanco& t, int not_id)> desfaz);

    // Transmits one note at NOT_STATUS_XML 1, claimed for the send (Transmitindo) together with its new
    // date: a note another workstation claimed or sent meanwhile is refused
    // (MsgNotaEmTransmissaoOutraEstacao) before anything is built or sent. True when the note was
    // authorised (3; an NF-e's DANFE made, opened with `mostraDanfe`), the NF-e batch received for a later
    // fetch (2), or the NFC-e signed in offline contingency (2). `modoOff` comes from the note screen; an
    // NFC-e goes offline by its NOT_CONTINGENCIA alone.
    static bool NFE3(int not_id, bool modoOff = false, bool mostraDanfe = false);
    // The result of a sent NF-e batch; `vez` counts the queries (from 1), `mostraDanfe` opens the DANFE.
    // True when the note was authorised. What is recorded claims the note still at status 2.
    static bool BuscaNFE3(int not_id, int vez = 1, bool mostraDanfe = true);
    // Sends one NFC-e signed in offline contingency (model 65, "S", status 2), claimed for the send as
    // NFE3 claims it; true when authorised.
    static bool TransmiteNfceOff(int not_id);
    // The NFC-e waiting for the authority: signed offline and not sent, numbered without their XML
    // (a send that stopped before it, as one without the security code did), or claimed for a send by a
    // program that no longer runs (killed, the machine off); oldest first.
    static QList<int> NFCesPendentes();
    // One of them: one that has its XML and may have reached the authority is asked for by its key
    // first; its XML made and signed when it has none, then sent; true when authorised.
    static bool TransmiteNfcePendente(int not_id);
    // What the authority knows of a note of the company's own that waits to be sent (status 1) with the
    // signed XML of a send kept: asked for by the key of that XML before anything about the note changes.
    // Authorised with that XML, or denied, it is recorded on the note (Resolvida); `mensagem` gets the
    // authority's words, or why it could not be asked.
    enum class EnvioAnterior { NaoEnviada, NaoConsta, Resolvida, Desconhecida };
    static EnvioAnterior ConsultaEnvioAnterior(int not_id, QString& mensagem);
    // The authority's status of one note by its key (0 when the library can't be used); a note found
    // authorised gets its protocol. No log row.
    static int ConsultaStatusNF(int not_id, QString& msgResultado, bool silencioso);
};
