// Transmission and authorisation: build, sign, send, read the authority's answer and record it on the
// note. What is written on the note follows the answer only; a refusal or a failed call never leaves
// the note looking authorised.
#include "fiscaldocs/transmissao.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/download_documentos.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "fiscaldocs/nfce_enderecos.h"
#include "fiscaldocs/resposta_xml.h"

#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

int IntervaloBuscaLoteMs = 3000;

namespace {

const QString Versao = QStringLiteral("4.00");
const QString NaoGerada = QStringLiteral("A NFe não foi gerada.");
struct NotaTransmissao {
    int modelo = 55; // empty or not a number counts as 55
    QString contingencia;
    int status = 0;
    QString protocolo;
    QString recibo;
    bool pedidoAutomatico = false;

    bool NFCe() const { return modelo == 65; }
    bool Offline() const { return contingencia == QStringLiteral("S"); }
};

NotaTransmissao LeNota(int not_id) {
    TNQuery q(QStringLiteral("select NOT_MODELO,NOT_CONTINGENCIA,NOT_STATUS_XML,NOT_PROTOCOLO_NFE,"
                             "NOT_RECIBO_NFE,NOT_PEDIDO_AUTOMATICO from NOTAS where NOT_ID=") +
              QString::number(not_id));
    NotaTransmissao n;
    if (q.Eof()) return n;
    bool ok = false;
    const int modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed().toInt(&ok);
    if (ok) n.modelo = modelo;
    n.contingencia = q.FieldByName(QStringLiteral("NOT_CONTINGENCIA")).AsString().trimmed();
    n.status = q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsInteger();
    n.protocolo = q.FieldByName(QStringLiteral("NOT_PROTOCOLO_NFE")).AsString().trimmed();
    n.recibo = q.FieldByName(QStringLiteral("NOT_RECIBO_NFE")).AsString().trimmed();
    n.pedidoAutomatico =
        q.FieldByName(QStringLiteral("NOT_PEDIDO_AUTOMATICO")).AsString().trimmed() == QStringLiteral("S");
    return n;
}

QString ChaveDaNota(int not_id) {
    int dv = 0;
    return TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
}

// The note's status as a claim's condition.
QString StatusE(int status) {
    return QStringLiteral("coalesce(NOT_STATUS_XML,0)=") + QString::number(status);
}

// A send claimed by a program that no longer runs: the connection written with the claim is no longer
// attached to the server (which drops a killed program's attachment when its socket closes). Judged only by
// a connection that sees every attachment (SYSDBA, the database's owner or RDB$ADMIN; a plain user sees
// only its own): to any other, a live sender could look gone, and its note is left alone.
QString EnvioAbandonado() {
    return StatusE(StatusXML::Transmitindo) +
           QStringLiteral(
               " and (NOT_CONEXAO is null or (not exists(select 1 from MON$ATTACHMENTS where "
               "MON$ATTACHMENT_ID=NOTAS.NOT_CONEXAO) and (CURRENT_USER=\"SYSDBA\" or "
               "CURRENT_ROLE=\"RDB$ADMIN\" or CURRENT_USER=(select trim(RDB$OWNER_NAME) from RDB$RELATIONS "
               "where RDB$RELATION_NAME=\"RDB$DATABASE\"))))");
}

// One write of the note, all or nothing: `colunas` (an update's SET part; none only claims) and, when not
// empty, its XML, on the row still in the state `estado` says (the Transmitindo this workstation claimed,
// the status it read). False, nothing written and `recusa` told, when another workstation moved the note
// on meanwhile; false, told, when the XML could not be stored whole.
bool GravaNaNota(int not_id, const QString& estado, const QString& colunas, const QString& xml,
                 const QString& recusa = MsgRespostaNaoGravada) {
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update NOTAS set ") +
                         (colunas.isEmpty() ? QStringLiteral("NOT_STATUS_XML=NOT_STATUS_XML") : colunas) +
                         QStringLiteral(" where NOT_ID=") + QString::number(not_id) +
                         QStringLiteral(" and ") + estado,
                     recusa);
        if (xml.isEmpty()) return;
        Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                         QString::number(not_id), xml);
        // a store that failed was told and undoes the whole; one the gateway refused as too large keeps
        // the older text, which must not pass for this one
        if (t.Condenada()) return;
        if (XmlGuardado(not_id) != LinhasDoTexto(xml).join(u'\n').trimmed())
            t.Recusa(
                QStringLiteral("O XML da nota não pôde ser guardado no banco de dados. Nada foi gravado."));
    });
}

// The note held by this workstation while it sends it: its status moved from `de` to Transmitindo (with
// `alemDisso`, more columns of the same SET) by a claim committed at once, so that another workstation's
// send is refused while this one talks to the authority; the status goes back to `de` on every way out
// that recorded no outcome.
class EnvioReivindicado {
public:
    EnvioReivindicado(int not_id, int de, const QString& alemDisso = {}) : not_id_(not_id), de_(de) {
        // The server connection that sends is written with the claim: a send whose program ended
        // (killed, the machine off) is no longer connected, and its note may be sent again.
        obtido_ = EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update NOTAS set NOT_STATUS_XML=") +
                             QString::number(StatusXML::Transmitindo) +
                             QStringLiteral(",NOT_CONEXAO=CURRENT_CONNECTION") + alemDisso +
                             QStringLiteral(" where NOT_ID=") + QString::number(not_id) +
                             QStringLiteral(" and (") + StatusE(de) + QStringLiteral(" or (") +
                             EnvioAbandonado() + QStringLiteral("))"),
                         MsgNotaEmTransmissaoOutraEstacao);
        });
    }
    ~EnvioReivindicado() {
        if (!obtido_ || concluido_) return;
        try {
            EmTransacao([this](TransacaoBanco& t) {
                t.Executa(QStringLiteral("update NOTAS set NOT_STATUS_XML=") + QString::number(de_) +
                          QStringLiteral(",NOT_CONEXAO=null where NOT_ID=") + QString::number(not_id_) +
                          QStringLiteral(" and ") + StatusE(StatusXML::Transmitindo));
            });
        } catch (...) {
            // a way out already under way: the gateway has told what failed
        }
    }
    EnvioReivindicado(const EnvioReivindicado&) = delete;
    EnvioReivindicado& operator=(const EnvioReivindicado&) = delete;

    bool Obtido() const { return obtido_; }
    // The authority's answer recorded moved the note on.
    void Concluido() { concluido_ = true; }
    // The condition of every write made while it is held.
    static QString Estado() { return StatusE(StatusXML::Transmitindo); }

private:
    int not_id_, de_;
    bool obtido_ = false;
    bool concluido_ = false;
};

// The authority's date-time ("2024-03-06T09:00:00-05:00") as the company's instant, an SQL literal;
// null when it can't be read.
QString DataHoraProtocoloSQL(const QString& texto) {
    const QDateTime d = HoraDaEmpresaDoTexto(texto);
    return d.isValid() ? DataHoraSQL(d) : QStringLiteral("null");
}

// The columns of an authorisation.
QString ColunasAutorizacao(const QString& protocolo, const QString& dataHora, const QString& chave) {
    return QStringLiteral("NOT_STATUS_XML=") + QString::number(StatusXML::Autorizada) +
           QStringLiteral(",NOT_PROTOCOLO_NFE=") + TextoSQL(CortaTexto(protocolo.trimmed(), 30)) +
           QStringLiteral(",NOT_PROTOCOLO_NFE_DH=") + DataHoraProtocoloSQL(dataHora) +
           QStringLiteral(",NOT_CHAVE_NFE=") + TextoSQL(NormalizaChaveAcesso(chave));
}

QString ColunaStatus(int status) {
    return QStringLiteral("NOT_STATUS_XML=") + QString::number(status);
}

std::function<void(TransacaoBanco&, int)>& DesfazDenegada() {
    static std::function<void(TransacaoBanco&, int)> desfaz;
    return desfaz;
}

// The authority's denial recorded on the note still in `estado`, with what its confirmation did undone in
// the same transaction (a crash between them left the note denied with its stock and receivables standing).
// False, nothing written and told, as GravaNaNota.
bool GravaDenegada(int not_id, const QString& estado) {
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update NOTAS set ") + ColunaStatus(StatusXML::Denegada) +
                         QStringLiteral(" where NOT_ID=") + QString::number(not_id) +
                         QStringLiteral(" and ") + estado,
                     MsgRespostaNaoGravada);
        if (DesfazDenegada()) DesfazDenegada()(t, not_id);
    });
}

// The XML of a refused, denied or unanswered send, kept for the support: a send nobody answered is a
// valid note still to be sent, kept apart from the ones the authority refused. Written after the answer is
// recorded; why it could not be written is handed back, for the message that tells the answer.
QString GuardaNaoAutorizada(const QString& chave, const QString& xml, int cStat) {
    return FalhaAoArquivarNaPasta(cStat >= SituacaoNFe::FalhaDaBiblioteca ? PastaSemResposta
                                                                          : PastaErroValidacao,
                                  chave + QStringLiteral("-nfe.xml"), xml);
}

// A message and, below it, why the sent XML was not kept.
QString ComFalhaArquivo(const QString& texto, const QString& falhaArquivo) {
    return falhaArquivo.isEmpty() ? texto : texto + QStringLiteral("\r\r") + falhaArquivo;
}

void ArquivaAutorizada(int not_id, const QString& chave, const QString& xml) {
    ArquivaNaPasta([not_id] { return TModNotaClass::PastaNFE(not_id); }, chave + QStringLiteral("-nfe.xml"),
                   xml, QStringLiteral("A nota autorizada continua guardada no banco de dados."));
}

// The note's date as the authorised document states it (dhEmi), the one the authority knows, when the
// note moved from it: columns of an update's SET, starting with a comma; none when it can't be read or the
// note still has it.
QString ColunasDataDoDocumento(int not_id, const QString& autorizado) {
    const ElementoXML documento = LeDocumentoXML(autorizado);
    const QDateTime dh = HoraDaEmpresaDoTexto(ValorXMLGrupo(&documento, u"ide", u"dhEmi"));
    if (!dh.isValid()) return {};
    const QString segundos = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const TNQuery nota(QStringLiteral("select NOT_DH from NOTAS where NOT_ID=") + QString::number(not_id));
    if (!nota.Eof() && nota.Fields(0).AsDateTime().toString(segundos) == dh.toString(segundos)) return {};
    return QStringLiteral(",NOT_DH=") + DataHoraSQL(dh) + QStringLiteral(",NOT_DH_EMI=") + DataHoraSQL(dh);
}

// An authorisation, however it was learned, kept with its authorised XML (nfeProc) and the date that
// document states: on the note in the state `estado` says, then in the archive the mail and the DANFE take
// it from. False, nothing written and told, as GravaNaNota.
bool GravaAutorizacao(int not_id, const QString& estado, const QString& protocolo, const QString& dataHora,
                      const QString& chave, const QString& autorizado,
                      const QString& recusa = MsgRespostaNaoGravada) {
    if (!GravaNaNota(not_id, estado,
                     ColunasAutorizacao(protocolo, dataHora, chave) +
                         ColunasDataDoDocumento(not_id, autorizado),
                     autorizado, recusa))
        return false;
    ArquivaAutorizada(not_id, chave, autorizado);
    return true;
}

// The authorised XML: the signed note kept for the key (`guardado`, the NFe alone or already inside an
// nfeProc) joined to the protNFe of the authority's reply `retorno`. Empty when the protocol is not this
// document's (its digest differs: the authority holds another note under the key) or nothing was kept.
QString NotaAutorizada(const QString& guardado, const QString& retorno) {
    const QString assinada = XmlDoElemento(guardado, u"NFe");
    const QString protNFe = XmlDoElemento(retorno, u"protNFe");
    if (assinada.isEmpty() || protNFe.isEmpty()) return {};
    const ElementoXML resposta = LeDocumentoXML(retorno);
    const ElementoXML* infProt = ProcuraXML(ProcuraXML(&resposta, u"protNFe"), u"infProt");
    const ElementoXML nota = LeDocumentoXML(assinada);
    if (FilhoXML(infProt, u"digVal") != ValorXMLGrupo(&nota, u"SignedInfo", u"DigestValue")) return {};
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
           assinada + protNFe + QStringLiteral("</nfeProc>");
}

// The authority's message, or why there is none (the user must learn why the note was not authorised).
QString Motivo(const QString& mensagem, int cStat) {
    if (!mensagem.trimmed().isEmpty()) return mensagem;
    return QStringLiteral("A autoridade não informou a situação da nota (código %1).").arg(cStat);
}

void MostraRecusa(int cStat, const QString& mensagem, const QString& falhaArquivo = {}) {
    MostraMensagem(ComFalhaArquivo((cStat >= SituacaoNFe::FalhaDaBiblioteca
                                        ? QStringLiteral("Não foi possível transmitir a nota.\r\r")
                                        : QStringLiteral("Nota Rejeitada. \r\r")) +
                                       Motivo(mensagem, cStat),
                                   falhaArquivo));
}

void MostraDenegacao(const QString& mensagem, const QString& falhaArquivo = {}) {
    MostraMensagem(ComFalhaArquivo(
        QStringLiteral("Uso Denegado. Esta nota deve ser cancelada.\r\r") + mensagem, falhaArquivo));
}

bool Autorizou(int cStat) {
    return cStat == SituacaoNFe::Autorizada || cStat == SituacaoNFe::AutorizadaForaDoPrazo;
}

// The NFC-e authority of the company's state, probed alone; false (told) when it is not working.
bool ServicoNFCeEmOperacao(QString& sigla, const QString& consequencia = NaoGerada) {
    sigla = TModNotaClass::RetornaSiglaWS(0, 65, false);
    if (sigla.isEmpty()) {
        // an empty code would probe the NF-e authority and send the NFC-e nowhere
        MostraMensagem(QStringLiteral("Não há autorizador de NFC-e para o estado ") + UFEmpresa +
                       QStringLiteral(".\r\r") + consequencia);
        return false;
    }
    if (TModNotaClass::Status3G(sigla) != u'X') return true;
    MostraMensagem(QStringLiteral("O Serviço Web não está em operação para \"") + sigla +
                   QStringLiteral("\".\r\r") + consequencia);
    return false;
}

// The note is numbered and kept by then: it waits to be sent, and is told so.
bool ServicoNFeEmOperacao(const QString& sigla) {
    if (TModNotaClass::Status3G(sigla) != u'X') return true;
    MostraMensagem(QStringLiteral("O Serviço Web não está em operação para \"") + sigla +
                   QStringLiteral("\".\r\r") + NFeContinuaPendente);
    return false;
}

// The receipt after an authorisation or an offline signing; its failures never undo the note's state.
void ImprimeRecibo(int not_id) {
    try {
        DanfeNFCeNF(not_id, false, true, false);
    } catch (...) {
    }
}

// The answer of a synchronous NFC-e send, for the first send and for the later send of an offline one,
// recorded on the note `envio` holds.
bool TrataEnvioSincrono(EnvioReivindicado& envio, int not_id, const QString& chave, const QString& enviado,
                        const QString& autorizado, int cStat, const QString& mensagem,
                        const QString& protocolo, const QString& dataHora,
                        const std::function<void()>& imprime) {
    if (Autorizou(cStat) && !autorizado.isEmpty()) {
        if (!GravaAutorizacao(not_id, EnvioReivindicado::Estado(), protocolo, dataHora, chave, autorizado))
            return false;
        envio.Concluido();
        if (imprime) imprime();
        return true;
    }
    // the authority's answer first; without an answer the library returns nothing: the signed note is
    // what support needs
    const bool denegada = cStat < SituacaoNFe::FalhaDaBiblioteca && SituacaoNFe::Denegacoes.count(cStat);
    if (denegada && GravaDenegada(not_id, EnvioReivindicado::Estado())) envio.Concluido();
    const QString falhaArquivo =
        GuardaNaoAutorizada(chave, autorizado.isEmpty() ? enviado : autorizado, cStat);
    if (denegada)
        MostraDenegacao(mensagem, falhaArquivo);
    else
        MostraRecusa(cStat, mensagem, falhaArquivo);
    return false;
}

// The key of a signed note: its infNFe Id without "NFe"; empty when there is none.
QString ChaveDoDocumento(const QString& xml) {
    const ElementoXML nota = LeDocumentoXML(XmlDoElemento(xml, u"NFe"));
    const ElementoXML* infNFe = ProcuraXML(&nota, u"infNFe");
    const QString id = infNFe ? infNFe->Atributo(u"Id") : QString();
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
}

// The signed note an unanswered send left for `chave` (GuardaNaoAutorizada); empty when none.
QString DeixadaSemResposta(const QString& chave) {
    QStringList linhas;
    try {
        CarregaArquivoLista(PastaSemResposta() + chave + QStringLiteral("-nfe.xml"), linhas);
    } catch (const std::runtime_error&) {
        return {};
    }
    return linhas.join(u'\n').trimmed();
}

// The authorised XML of a query's protocol (`retorno`, of `chave`): joined to the first signed note this
// program kept whose digest is the protocol's: the one just sent, the note's own, or the one an unanswered
// send left for the key. Empty when none is.
QString AutorizadaDoQueFoiEnviado(int not_id, const QString& chave, const QString& enviado,
                                  const QString& retorno) {
    for (const QString& guardado : {enviado, XmlGuardado(not_id)})
        if (QString autorizado = NotaAutorizada(guardado, retorno); !autorizado.isEmpty()) return autorizado;
    return NotaAutorizada(DeixadaSemResposta(chave), retorno);
}

// The authority's answer to a query of the note's key, logged with the note.
struct ConsultaDaChave {
    int situacao = 0;
    QString retorno, mensagem, nProt, dataHora;
};

ConsultaDaChave ConsultaChave(int not_id, const QString& sigla, int ambiente, const QString& certificado,
                              const QString& chave) {
    ConsultaDaChave c;
    QString dados;
    c.situacao =
        UtilNFe->ConsultaNF2G(sigla, ambiente, certificado, Versao, dados, c.retorno, c.mensagem, chave);
    const ElementoXML resposta = LeDocumentoXML(c.retorno);
    const ElementoXML* infProt = ProcuraXML(ProcuraXML(&resposta, u"protNFe"), u"infProt");
    c.nProt = FilhoXML(infProt, u"nProt");
    c.dataHora = FilhoXML(infProt, u"dhRecbto");
    TTab_NOTAS_WS_LOG::Insert(not_id, c.situacao, QStringLiteral("ConsultaNF2G"), c.nProt, c.dataHora, {},
                              c.retorno, c.mensagem);
    return c;
}

// An NFC-e the authority may have received, asked for by its key: authorised there with the document
// `enviado`, it takes that protocol; denied, it is recorded denied; another document under the key is told.
// No value when it was not received or the query went unanswered (`situacao` and `mensagem` say which).
std::optional<bool> ConsultaPelaChave(EnvioReivindicado& envio, int not_id, const QString& sigla,
                                      int ambiente, const QString& certificado, const QString& chave,
                                      const QString& enviado, int& situacao, QString& mensagem) {
    const ConsultaDaChave consulta = ConsultaChave(not_id, sigla, ambiente, certificado, chave);
    situacao = consulta.situacao;
    mensagem = consulta.mensagem;
    const QString& retorno = consulta.retorno;
    const QString& nProt = consulta.nProt;
    const QString& dataHora = consulta.dataHora;
    if (Autorizou(situacao) && !nProt.isEmpty()) {
        // only the document sent may be joined to the protocol
        const QString autorizado = NotaAutorizada(enviado, retorno);
        if (autorizado.isEmpty()) {
            MostraMensagem(
                QStringLiteral(
                    "A SEFAZ não respondeu ao envio desta NFC-e e, consultada pela chave de acesso, "
                    "informa outra NFC-e autorizada com esta chave. Nada mais foi emitido.\r\r") +
                mensagem);
            return false;
        }
        return TrataEnvioSincrono(envio, not_id, chave, enviado, autorizado, situacao, mensagem, nProt,
                                  dataHora, [not_id] { ImprimeRecibo(not_id); });
    }
    if (SituacaoNFe::Denegacoes.count(situacao))
        return TrataEnvioSincrono(envio, not_id, chave, enviado, {}, situacao, mensagem, nProt, dataHora, {});
    return std::nullopt;
}

// The protocol the query `c` of `chave` gave recorded on the note in `estado`, when it belongs to a signed
// note this program kept (`enviado` among them). No value when the query authorises none of them; else
// whether it was recorded (told when not).
std::optional<bool> GravaAutorizacaoConsultada(int not_id, const QString& estado, const QString& chave,
                                               const QString& enviado, const ConsultaDaChave& c) {
    if (!Autorizou(c.situacao) || c.nProt.isEmpty()) return std::nullopt;
    const QString autorizado = AutorizadaDoQueFoiEnviado(not_id, chave, enviado, c.retorno);
    if (autorizado.isEmpty()) return std::nullopt;
    return GravaAutorizacao(not_id, estado, c.nProt.left(15), c.dataHora, chave, autorizado);
}

// After a duplicate (204) of an NF-e: the authority already holds the key, from an earlier send whose
// answer never came. Asked for by the key, its protocol is recorded on the note in `estado` when it
// belongs to the document kept (`enviado`). No value when it does not (or the query says otherwise);
// else whether it was recorded (told when not).
std::optional<bool> AutorizacaoDaDuplicidade(int not_id, const QString& estado, const QString& sigla,
                                             int ambiente, const QString& certificado, const QString& chave,
                                             const QString& enviado) {
    return GravaAutorizacaoConsultada(not_id, estado, chave, enviado,
                                      ConsultaChave(not_id, sigla, ambiente, certificado, chave));
}

// The key a rejection 539 names in its xMotivo ("[chNFe:...]"), read from the parsed answer; empty when
// none.
QString ChaveNomeadaNaRecusa(const QString& retorno) {
    const ElementoXML resposta = LeDocumentoXML(retorno);
    const ElementoXML* infProt = ProcuraXML(ProcuraXML(&resposta, u"protNFe"), u"infProt");
    static const QRegularExpression chNFe(QStringLiteral("chNFe:\\s*([0-9A-Z]{44})"));
    const QRegularExpressionMatch achada = chNFe.match(FilhoXML(infProt, u"xMotivo"));
    return achada.hasMatch() && ChaveAcessoBemFormada(achada.captured(1)) ? achada.captured(1) : QString();
}

// After a rejection 539 the authority holds the note's number under the key its answer names, asked for
// here. Authorised there, the note in `estado` takes that key and protocol: with the signed note kept for
// it (true, the person told of the key and date it now has), or, none being kept here, without an XML
// (false, the person told how to complete it). No value when no key is named or it is not authorised: a
// rejection like any other.
std::optional<bool> AutorizacaoDaOutraChave(int not_id, const QString& estado, const QString& sigla,
                                            int ambiente, const QString& certificado, const QString& enviado,
                                            const QString& retorno) {
    const QString chave = ChaveNomeadaNaRecusa(retorno);
    if (chave.isEmpty()) return std::nullopt;
    const ConsultaDaChave c = ConsultaChave(not_id, sigla, ambiente, certificado, chave);
    if (!Autorizou(c.situacao) || c.nProt.isEmpty()) return std::nullopt;
    const QString jaTem =
        QStringLiteral("A SEFAZ já tem esta nota (o mesmo número e série) autorizada com outra "
                       "chave de acesso, de um envio anterior:\r\r") +
        chave + QStringLiteral("\rProtocolo ") + c.nProt + QStringLiteral("\r\r");
    const QString autorizado = AutorizadaDoQueFoiEnviado(not_id, chave, enviado, c.retorno);
    if (!autorizado.isEmpty()) {
        if (!GravaAutorizacao(not_id, estado, c.nProt.left(15), c.dataHora, chave, autorizado)) return false;
        MostraMensagem(jaTem +
                       QStringLiteral("A nota fica autorizada com essa chave, com a data e o XML que a "
                                      "SEFAZ autorizou."));
        return true;
    }
    // Nothing else may pass for the authorised document: the XML of the refused send goes.
    if (!GravaNaNota(
            not_id, estado,
            ColunasAutorizacao(c.nProt.left(15), c.dataHora, chave) + QStringLiteral(",NOT_XML=null"), {}))
        return false;
    MostraMensagem(jaTem +
                   QStringLiteral("O XML assinado que a SEFAZ autorizou não foi encontrado neste "
                                  "computador. A nota fica autorizada com essa chave e esse protocolo, "
                                  "sem o XML: armazene nela o XML autorizado antes de imprimir o DANFE "
                                  "ou de enviá-lo ao destinatário."));
    return false;
}

// A send answered 539, recorded as the authorisation it stands for (see AutorizacaoDaOutraChave),
// `imprime` then making the printed form; no value when it is a rejection like any other.
std::optional<bool> TrataChaveDiferente(EnvioReivindicado& envio, int not_id, const QString& sigla,
                                        int ambiente, const QString& certificado, const QString& enviado,
                                        const QString& retorno, const std::function<void()>& imprime) {
    const std::optional<bool> r = AutorizacaoDaOutraChave(not_id, EnvioReivindicado::Estado(), sigla,
                                                          ambiente, certificado, enviado, retorno);
    if (!r) return r;
    if (LeNota(not_id).status == StatusXML::Autorizada) envio.Concluido();
    if (*r && imprime) imprime();
    return r;
}

// A send answered Duplicidade (204), recorded as the authorisation it stands for when the authority holds
// this very document, `imprime` then making its printed form; no value when it does not.
std::optional<bool> TrataDuplicidade(EnvioReivindicado& envio, int not_id, const QString& sigla, int ambiente,
                                     const QString& certificado, const QString& chave, const QString& enviado,
                                     const std::function<void()>& imprime) {
    const std::optional<bool> gravada = AutorizacaoDaDuplicidade(not_id, EnvioReivindicado::Estado(), sigla,
                                                                 ambiente, certificado, chave, enviado);
    if (gravada && *gravada) {
        envio.Concluido();
        if (imprime) imprime();
    }
    return gravada;
}

} // namespace

QString XmlGuardado(int not_id) {
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        QString::number(not_id), linhas);
    return linhas.join(u'\n').trimmed();
}

QString PerguntaContingenciaNFCe(const QString& motivoEnvio, const QString& consulta,
                                 const QString& falhaArquivo) {
    return ComFalhaArquivo(
        QStringLiteral("A SEFAZ não respondeu ao envio desta NFC-e.\r\r") + motivoEnvio +
            QStringLiteral("\r\r") + consulta +
            QStringLiteral("\r\rDeseja emitir a NFC-e em contingência off-line e imprimir o DANFE? Ela será "
                           "transmitida depois, em \"Transmitir NFC-e(s) Off pendentes\"."),
        falhaArquivo);
}

namespace {

// An NFC-e sent without an answer (no connection, the connection lost, no reply in time) after a good
// status check: the authority may have received it. It is first asked for by its key (ConsultaPelaChave).
// Otherwise (not received, or the query unanswered too) the person is told and offered the off-line
// contingency: the note issued again with tpEmis 9, its receipt printed, to be sent later with the pending
// ones. Declined, the note goes back to be sent, and waits among the pending ones.
bool TrataNFCeSemResposta(EnvioReivindicado& envio, int not_id, const QString& sigla, int ambiente,
                          const QString& certificado, const QString& chave, const QString& enviado,
                          const QString& mensagemEnvio) {
    const QString falhaArquivo = GuardaNaoAutorizada(chave, enviado, CodigoNFe::FalhaComunicacao);
    int situacao = 0;
    QString mensagem;
    if (const std::optional<bool> resolvida = ConsultaPelaChave(envio, not_id, sigla, ambiente, certificado,
                                                                chave, enviado, situacao, mensagem))
        return *resolvida;

    const QString consulta =
        situacao == SituacaoNFe::NaoConsta
            ? QStringLiteral("Consultada pela chave de acesso, a SEFAZ informa que não a recebeu.")
            : QStringLiteral("A consulta pela chave de acesso também ficou sem resposta: ") +
                  Motivo(mensagem, situacao);
    const QString pergunta =
        PerguntaContingenciaNFCe(Motivo(mensagemEnvio, CodigoNFe::FalhaComunicacao), consulta, falhaArquivo);
    if (!PerguntaSN(pergunta, FocoSim)) {
        MostraMensagem(MsgContingenciaRecusada);
        return false;
    }
    // issued again off-line on the note this workstation still holds
    if (!GravaNaNota(not_id, EnvioReivindicado::Estado(),
                     ColunaStatus(StatusXML::Confirmada) +
                         QStringLiteral(",NOT_CONEXAO=null,NOT_CONTINGENCIA=\"S\""),
                     {}))
        return false;
    envio.Concluido();
    return TModNotaTransmissao::NFE3(not_id);
}

} // namespace

bool TModNotaTransmissao::NFE3(int not_id, bool /*modoOff*/, bool mostraDanfe) {
    const NotaTransmissao nota = LeNota(not_id);
    QString sigla;
    if (nota.NFCe() && !nota.Offline() && !ServicoNFCeEmOperacao(sigla, NFCeContinuaPendente)) return false;

    // The state's wall clock, which the XML sends with the state's offset, whatever the server's zone;
    // written with the claim, so that only the workstation that sends the note dates it. Only the first
    // send dates it: once its XML was kept the note may have left, and a send again (after no answer, a
    // refusal, a program that ended) carries the issue time the authority may hold and the stock took.
    const QString agora = DataHoraSQL(AgoraEmpresa());
    const QString primeiroEnvio = QStringLiteral("NOT_XML is null");
    EnvioReivindicado envio(not_id, StatusXML::Confirmada,
                            QStringLiteral(",NOT_DH=iif(") + primeiroEnvio + u',' + agora +
                                QStringLiteral(",NOT_DH),NOT_DH_EMI=iif(") + primeiroEnvio + u',' + agora +
                                QStringLiteral(",coalesce(NOT_DH_EMI,NOT_DH))"));
    if (!envio.Obtido()) return false;

    QStringList linhas;
    int ambiente = 2;
    QString chave;
    if (!TModNotaClass::MontaXML(not_id, linhas, ambiente, chave)) return false;
    QString xml = linhas.join(QString());
    if (ambiente == 2) MostraMensagem(QStringLiteral("Ambiente de homologação"));
    if (!CriaUtilNFe()) return false;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return false;

    int codigoAssinatura = 0;
    QString mensagemAssinatura;
    if (nota.NFCe()) {
        QString idCSC, token;
        if (!CSCDefinidoNFCe(ambiente, idCSC, token)) return false;
        const QString amb = QString::number(ambiente);
        xml = UtilNFe->AssinarNFCe(xml, certificado, idCSC, token, QStringLiteral("2"),
                                   UrlQRCodeNFCe(UFEmpresa, amb), UrlConsultaChaveNFCe(UFEmpresa, amb),
                                   QStringLiteral("1"), codigoAssinatura, mensagemAssinatura);
        if (codigoAssinatura != SituacaoNFe::AssinadaNFCe) {
            MostraMensagem(QStringLiteral("Não foi possível assinar a NFC-e.\r\r") + mensagemAssinatura);
            return false;
        }
    } else {
        sigla = TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, true);
        if (!ServicoNFeEmOperacao(sigla)) return false;
        // Signed before it is kept, as an NFC-e is: a note authorised while the answer was lost is
        // recorded later, by a query of its key, only with the signed document the protocol belongs to.
        const ElementoXML documento = LeDocumentoXML(xml);
        const ElementoXML* infNFe = ProcuraXML(&documento, u"infNFe");
        const QString id = infNFe ? infNFe->Atributo(u"Id") : QString();
        QString falhaAssinatura;
        if (!UtilNFe->AssinaXML(xml, id, certificado, falhaAssinatura)) {
            MostraMensagem(QStringLiteral("Não foi possível assinar a NF-e.\r\r") + falhaAssinatura);
            return false;
        }
    }

    // Kept before it leaves: what is fetched, or sent later, is what was signed.
    if (!GravaNaNota(not_id, EnvioReivindicado::Estado(), {}, xml)) {
        if (const QString falha = GuardaNaoAutorizada(chave, xml, 0); !falha.isEmpty()) MostraMensagem(falha);
        return false;
    }

    if (!nota.Offline() && ambiente == 1) ConsultaDFe();

    if (nota.NFCe() && nota.Offline()) {
        TTab_NOTAS_WS_LOG::Insert(not_id, codigoAssinatura, QStringLiteral("AssinarNFCe"), {}, {}, xml, {},
                                  mensagemAssinatura);
        if (!GravaNaNota(not_id, EnvioReivindicado::Estado(), ColunaStatus(StatusXML::Enviada), {}))
            return false;
        envio.Concluido();
        ImprimeRecibo(not_id);
        return true;
    }

    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
    if (nota.NFCe()) {
        const QString autorizado = UtilNFe->EnviaNFSincrono(sigla, xml, certificado, Versao, dados, retorno,
                                                            cStat, mensagem, protocolo, dataHora);
        TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("EnviaNFSincrono"), protocolo, dataHora,
                                  autorizado, retorno, mensagem);
        if (cStat == CodigoNFe::FalhaComunicacao)
            return TrataNFCeSemResposta(envio, not_id, sigla, ambiente, certificado, chave, xml, mensagem);
        if (cStat == SituacaoNFe::Duplicidade)
            if (const std::optional<bool> r =
                    TrataDuplicidade(envio, not_id, sigla, ambiente, certificado, chave, xml,
                                     [not_id] { ImprimeRecibo(not_id); }))
                return *r;
        if (cStat == SituacaoNFe::ChaveDiferente)
            if (const std::optional<bool> r =
                    TrataChaveDiferente(envio, not_id, sigla, ambiente, certificado, xml, retorno,
                                        [not_id] { ImprimeRecibo(not_id); }))
                return *r;
        return TrataEnvioSincrono(envio, not_id, chave, xml, autorizado, cStat, mensagem, protocolo, dataHora,
                                  [not_id] { ImprimeRecibo(not_id); });
    }

    // A batch of one NF-e is sent for the answer at once (indSinc 1): since 13/10/2025 the authorities
    // refuse one sent for a later fetch (NT 2025.001, rule GAP03a-3, rejection 452). An authority that
    // still chooses to process it later answers 103 with a receipt, fetched as before.
    const QString autorizado = UtilNFe->EnviaNFSincrono(sigla, xml, certificado, Versao, dados, retorno,
                                                        cStat, mensagem, protocolo, dataHora);
    const ElementoXML resposta = LeDocumentoXML(retorno);
    const QString recibo = FilhoXML(ProcuraXML(&resposta, u"infRec"), u"nRec");
    if (cStat == SituacaoNFe::LoteRecebido)
        dataHora = FilhoXML(ProcuraXML(&resposta, u"retEnviNFe"), u"dhRecbto");
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("EnviaNFSincrono"),
                              cStat == SituacaoNFe::LoteRecebido ? recibo : protocolo, dataHora, autorizado,
                              retorno, mensagem);
    const auto danfe = [not_id, mostraDanfe, automatico = nota.pedidoAutomatico] {
        if (!automatico) Danfe(not_id, false, mostraDanfe, false, false, false);
    };
    if (cStat == SituacaoNFe::Duplicidade)
        if (const std::optional<bool> r =
                TrataDuplicidade(envio, not_id, sigla, ambiente, certificado, chave, xml, danfe))
            return *r;
    if (cStat == SituacaoNFe::ChaveDiferente)
        if (const std::optional<bool> r =
                TrataChaveDiferente(envio, not_id, sigla, ambiente, certificado, xml, retorno, danfe))
            return *r;
    // without a receipt there is nothing to fetch later; the XML as the library signed it is what the
    // protocol is joined to
    if (cStat == SituacaoNFe::LoteRecebido && !recibo.trimmed().isEmpty()) {
        if (!GravaNaNota(not_id, EnvioReivindicado::Estado(),
                         ColunaStatus(StatusXML::Enviada) + QStringLiteral(",NOT_RECIBO_NFE=") +
                             TextoSQL(CortaTexto(recibo.trimmed(), 30)),
                         xml))
            return false;
        envio.Concluido();
        return true;
    }
    if (cStat == SituacaoNFe::LoteRecebido) {
        MostraRecusa(cStat, mensagem, GuardaNaoAutorizada(chave, xml, cStat));
        return false;
    }
    return TrataEnvioSincrono(envio, not_id, chave, xml, autorizado, cStat, mensagem, protocolo, dataHora,
                              danfe);
}

void TModNotaTransmissao::InstalaDesfazDenegada(std::function<void(TransacaoBanco&, int)> desfaz) {
    DesfazDenegada() = std::move(desfaz);
}

bool TModNotaTransmissao::BuscaNFE3(int not_id, int vez, bool mostraDanfe) {
    if (!CriaUtilNFe()) return false;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return false;
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, 55, true);
    const int ambiente = AmbienteNFe();
    const NotaTransmissao nota = LeNota(not_id);

    const QString assinada = XmlDoElemento(XmlGuardado(not_id), u"NFe");
    if (assinada.isEmpty()) {
        // nothing to join the protocol to: the authorised XML could not be made
        MostraMensagem(QStringLiteral("O XML enviado desta nota não foi encontrado.\rO resultado do lote não "
                                      "foi buscado."));
        return false;
    }
    const QString enviado = QStringLiteral("<?xml version=\"1.0\"?>") + assinada;

    for (;; ++vez) {
        QString xml = enviado;
        QString dados, retorno, mensagem, protocolo, dataHora;
        int cStat = 0;
        const QString autorizado = UtilNFe->BuscaNFe2G(sigla, ambiente, xml, nota.recibo, certificado, Versao,
                                                       dados, retorno, cStat, mensagem, protocolo, dataHora);
        TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("BuscaNFe2G"), protocolo, dataHora,
                                  autorizado, retorno, mensagem);
        const QString chave = ChaveDaNota(not_id);

        if (Autorizou(cStat) && !autorizado.isEmpty()) {
            if (!GravaAutorizacao(not_id, StatusE(StatusXML::Enviada), protocolo.trimmed().left(15), dataHora,
                                  chave, autorizado))
                return false;
            if (!nota.pedidoAutomatico) Danfe(not_id, false, mostraDanfe, false, false, false);
            return true;
        }
        if (cStat < SituacaoNFe::FalhaDaBiblioteca && SituacaoNFe::Denegacoes.count(cStat)) {
            // Not recorded: the person was told so, and the note is to be looked up again.
            if (!GravaDenegada(not_id, StatusE(StatusXML::Enviada))) return false;
            MostraDenegacao(mensagem, GuardaNaoAutorizada(chave, enviado, cStat));
            return false;
        }
        if (cStat >= 101 && cStat <= 199) {
            if (vez >= MaximoBuscasLote) {
                MostraMensagem(QStringLiteral(
                    "A busca do lote foi feita várias vezes e ele continua em processamento."));
                return false;
            }
            MostraMensagemTempo(QStringLiteral("Lote em Processamento. Dê SEGUIR para buscar novamente: (") +
                                    QString::number(vez) + QStringLiteral(")  (i=") + QString::number(cStat) +
                                    u')',
                                120);
            std::this_thread::sleep_for(std::chrono::milliseconds(IntervaloBuscaLoteMs));
            continue;
        }
        if (cStat >= SituacaoNFe::FalhaDaBiblioteca) {
            // no answer: the batch may still be fetched later
            MostraMensagem(ComFalhaArquivo(
                QStringLiteral("Não foi possível buscar o resultado do lote.\r\r") + Motivo(mensagem, cStat),
                GuardaNaoAutorizada(chave, enviado, cStat)));
            return false;
        }
        if (cStat == SituacaoNFe::Duplicidade || cStat == SituacaoNFe::ChaveDiferente) {
            const std::optional<bool> gravada =
                cStat == SituacaoNFe::Duplicidade
                    ? AutorizacaoDaDuplicidade(not_id, StatusE(StatusXML::Enviada), sigla, ambiente,
                                               certificado, chave, enviado)
                    : AutorizacaoDaOutraChave(not_id, StatusE(StatusXML::Enviada), sigla, ambiente,
                                              certificado, enviado, retorno);
            if (gravada) {
                if (*gravada && !nota.pedidoAutomatico)
                    Danfe(not_id, false, mostraDanfe, false, false, false);
                return *gravada;
            }
        }
        // A rejected batch is finished at the authority: the note goes back to be corrected and sent
        // again, the rejection staying in the call log.
        if (!GravaNaNota(not_id, StatusE(StatusXML::Enviada),
                         ColunaStatus(StatusXML::Confirmada) + QStringLiteral(",NOT_RECIBO_NFE=null"), {}))
            return false;
        MostraRecusa(cStat, mensagem, GuardaNaoAutorizada(chave, enviado, cStat));
        return false;
    }
}

bool TModNotaTransmissao::TransmiteNfceOff(int not_id) {
    const NotaTransmissao nota = LeNota(not_id);
    // Only a signed off-line NFC-e waits here; one that another workstation is sending is refused, told,
    // by the claim below.
    if (!nota.NFCe() || !nota.Offline()) return false;
    if (nota.status != StatusXML::Enviada && nota.status != StatusXML::Transmitindo) return false;
    QString sigla;
    // Signed and printed when it was issued off-line: only the sending waits.
    if (!ServicoNFCeEmOperacao(sigla,
                               QStringLiteral("A NFC-e já foi gerada e continua pendente de transmissão.")))
        return false;
    EnvioReivindicado envio(not_id, StatusXML::Enviada);
    if (!envio.Obtido()) return false;

    QString xml = XmlGuardado(not_id);
    const int ambiente = AmbienteNFe();
    if (ambiente == 2) MostraMensagem(QStringLiteral("Ambiente de homologação"));
    if (!CriaUtilNFe()) return false;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return false;

    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
    const QString autorizado = UtilNFe->EnviaNFSincrono(sigla, xml, certificado, Versao, dados, retorno,
                                                        cStat, mensagem, protocolo, dataHora);
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("EnviaNFSincrono"), protocolo, dataHora,
                              autorizado, retorno, mensagem);
    // the receipt was printed when the note was signed; sent before without an answer, it may be there
    const QString chave = ChaveDaNota(not_id);
    if (cStat == SituacaoNFe::Duplicidade)
        if (const std::optional<bool> r =
                TrataDuplicidade(envio, not_id, sigla, ambiente, certificado, chave, xml, {}))
            return *r;
    if (cStat == SituacaoNFe::ChaveDiferente)
        if (const std::optional<bool> r =
                TrataChaveDiferente(envio, not_id, sigla, ambiente, certificado, xml, retorno, {}))
            return *r;
    return TrataEnvioSincrono(envio, not_id, chave, xml, autorizado, cStat, mensagem, protocolo, dataHora,
                              {});
}

QList<int> TModNotaTransmissao::NFCesPendentes() {
    QList<int> ids;
    TNQuery q(
        QStringLiteral("select NOT_ID from NOTAS where NOT_MODELO=\"65\" and ((NOT_CONTINGENCIA=\"S\" and "
                       "NOT_STATUS_XML=") +
        QString::number(StatusXML::Enviada) + QStringLiteral(") or (NOT_STATUS_XML=") +
        QString::number(StatusXML::Confirmada) + QStringLiteral(" and NOT_NUM>0 and NOT_DH_C is null) or (") +
        EnvioAbandonado() + QStringLiteral(")) order by NOT_ID"));
    for (; !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
    return ids;
}

namespace {

// A pending NFC-e in normal emission that already has its XML was sent before (without an answer, or
// refused): asked for by its key first, so a note the authority has is never issued a second time. True
// when the authority has no such note and it may be issued again.
// `de`: the status the note goes back to when it may be sent again (the off-line one's signed XML is sent
// as it is).
bool PodeEmitirDeNovo(int not_id, int de, bool& resolvida) {
    resolvida = false;
    QString sigla;
    if (!ServicoNFCeEmOperacao(sigla, QStringLiteral("A NFC-e continua pendente de transmissão.")))
        return false;
    EnvioReivindicado envio(not_id, de);
    if (!envio.Obtido()) return false;
    const QString enviado = XmlGuardado(not_id);
    if (!CriaUtilNFe()) return false;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return false;
    int situacao = 0;
    QString mensagem;
    if (const std::optional<bool> r = ConsultaPelaChave(envio, not_id, sigla, AmbienteNFe(), certificado,
                                                        ChaveDaNota(not_id), enviado, situacao, mensagem)) {
        resolvida = *r;
        return false;
    }
    if (situacao == SituacaoNFe::NaoConsta) return true;
    MostraMensagem(QStringLiteral("A consulta pela chave de acesso desta NFC-e ficou sem resposta: ") +
                   Motivo(mensagem, situacao) +
                   QStringLiteral("\r\rNada foi emitido; a NFC-e continua pendente de transmissão."));
    return false;
}

} // namespace

bool TModNotaTransmissao::TransmiteNfcePendente(int not_id) {
    // A send whose program ended may have reached the authority once its XML was kept: asked for first.
    if (const NotaTransmissao nota = LeNota(not_id);
        ((nota.status == StatusXML::Confirmada && !nota.Offline()) ||
         nota.status == StatusXML::Transmitindo) &&
        !XmlGuardado(not_id).isEmpty()) {
        bool autorizada = false;
        if (!PodeEmitirDeNovo(not_id, nota.Offline() ? StatusXML::Enviada : StatusXML::Confirmada,
                              autorizada))
            return autorizada;
    }
    // Without its XML an abandoned send never left: it is issued as a confirmed one.
    if (const NotaTransmissao antes = LeNota(not_id);
        antes.status == StatusXML::Confirmada || antes.status == StatusXML::Transmitindo) {
        if (!NFE3(not_id)) return false;
        // Sent on-line in this pass, and issued off-line by its contingency when unanswered: it was sent
        // once already, and waits for the next pass.
        if (!antes.Offline()) return LeNota(not_id).status == StatusXML::Autorizada;
    }
    const NotaTransmissao nota = LeNota(not_id);
    if (nota.Offline() && nota.status == StatusXML::Enviada) return TransmiteNfceOff(not_id);
    return nota.status == StatusXML::Autorizada;
}

int TModNotaTransmissao::ConsultaStatusNF(int not_id, QString& msgResultado, bool silencioso) {
    if (!CriaUtilNFe()) return 0;
    const NotaTransmissao nota = LeNota(not_id);
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, true);
    const int ambiente = AmbienteNFe();
    // the key of the document kept for the note, the one it went to the authority with
    const QString enviada = ChaveDoDocumento(XmlGuardado(not_id));
    const QString chave = enviada.isEmpty() ? ChaveDaNota(not_id) : enviada;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return 0;

    QString dados, retorno;
    const int cStat =
        UtilNFe->ConsultaNF2G(sigla, ambiente, certificado, Versao, dados, retorno, msgResultado, chave);
    if (!Autorizou(cStat)) return cStat;
    // the protocol's own, not the reply's dhRecbto
    const ElementoXML resposta = LeDocumentoXML(retorno);
    const ElementoXML* infProt = ProcuraXML(ProcuraXML(&resposta, u"protNFe"), u"infProt");
    const QString nProt = FilhoXML(infProt, u"nProt");
    const QString dh = FilhoXML(infProt, u"dhRecbto");
    if (nProt.isEmpty() || (nota.status == StatusXML::Autorizada && !nota.protocolo.isEmpty())) return cStat;
    // the workstation sending it records the authorised XML with the protocol
    if (nota.status == StatusXML::Transmitindo) {
        if (!silencioso)
            MostraMensagem(
                QStringLiteral("A nota está sendo transmitida em outra estação. O protocolo não foi "
                               "salvo."));
        return cStat;
    }
    // kept with its authorised XML, or not at all: the signed note this key's protocol belongs to
    const QString autorizado = AutorizadaDoQueFoiEnviado(not_id, chave, {}, retorno);
    if (autorizado.isEmpty()) {
        if (!silencioso)
            MostraMensagem(QStringLiteral("A SEFAZ informa esta nota autorizada, mas o XML assinado guardado "
                                          "nela não é o que ela autorizou (ou não foi guardado). O protocolo "
                                          "não foi salvo.\r\r") +
                           msgResultado);
        return cStat;
    }
    // on the note as it was read: its status and protocol
    if (!GravaAutorizacao(not_id,
                          StatusE(nota.status) +
                              QStringLiteral(" and coalesce(trim(NOT_PROTOCOLO_NFE),'')=") +
                              TextoSQL(nota.protocolo),
                          nProt, dh, chave, autorizado, MsgRegistroMudouOutraEstacao))
        return cStat;
    if (!silencioso) {
        const QDateTime d = HoraDaEmpresaDoTexto(dh);
        MostraMensagem(QStringLiteral("Protocolo salvo.\r\r") + nProt + u'\r' +
                       d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }
    return cStat;
}

TModNotaTransmissao::EnvioAnterior TModNotaTransmissao::ConsultaEnvioAnterior(int not_id, QString& mensagem) {
    mensagem.clear();
    const NotaTransmissao nota = LeNota(not_id);
    const QString enviado = XmlGuardado(not_id);
    const QString chave = ChaveDoDocumento(enviado);
    if (nota.status != StatusXML::Confirmada || chave.isEmpty()) return EnvioAnterior::NaoEnviada;
    if (!CriaUtilNFe()) {
        mensagem = QStringLiteral("Não foi possível usar a biblioteca de documentos fiscais.");
        return EnvioAnterior::Desconhecida;
    }
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) {
        mensagem = QStringLiteral("Nenhum certificado digital foi escolhido.");
        return EnvioAnterior::Desconhecida;
    }
    const ConsultaDaChave c = ConsultaChave(not_id, TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, true),
                                            AmbienteNFe(), certificado, chave);
    mensagem = Motivo(c.mensagem, c.situacao);
    const QString estado = StatusE(StatusXML::Confirmada);
    if (Autorizou(c.situacao) && !c.nProt.isEmpty()) {
        // another document under the key is no answer about this one
        const std::optional<bool> gravada = GravaAutorizacaoConsultada(not_id, estado, chave, enviado, c);
        return gravada && *gravada ? EnvioAnterior::Resolvida : EnvioAnterior::Desconhecida;
    }
    if (SituacaoNFe::Denegacoes.count(c.situacao))
        return GravaDenegada(not_id, estado) ? EnvioAnterior::Resolvida : EnvioAnterior::Desconhecida;
    return c.situacao == SituacaoNFe::NaoConsta ? EnvioAnterior::NaoConsta : EnvioAnterior::Desconhecida;
}
