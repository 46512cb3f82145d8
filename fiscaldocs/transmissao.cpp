// Transmission and authorisation: build, sign, send, read the authority's answer and record it on the
// note. What is written on the note follows the answer only; a refusal or a failed call never leaves
// the note looking authorised.
#include "fiscaldocs/transmissao.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/download_documentos.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "fiscaldocs/nfce_enderecos.h"

#include <chrono>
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

QString XmlGuardado(int not_id) {
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        QString::number(not_id), linhas);
    return linhas.join(u'\n').trimmed();
}

void GuardaXml(int not_id, const QString& xml) {
    Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                     QString::number(not_id), xml);
}

void GravaStatus(int not_id, int status) {
    Bdfb->ExecSQL(QStringLiteral("update NOTAS set NOT_STATUS_XML=") + QString::number(status) +
                  QStringLiteral(" where NOT_ID=") + QString::number(not_id));
}

// The authority's date-time ("2024-03-06T09:00:00-03:00") by its yyyy-mm-dd hh:nn:ss positions, as an
// SQL literal; null when it can't be read.
QString DataHoraProtocoloSQL(const QString& texto) {
    const QString t = texto.trimmed();
    const QDateTime d =
        QDateTime::fromString(t.left(10) + u' ' + t.mid(11, 8), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return d.isValid() ? DataHoraSQL(d) : QStringLiteral("null");
}

void GravaAutorizacao(int not_id, const QString& protocolo, const QString& dataHora, const QString& chave) {
    Bdfb->ExecSQL(QStringLiteral("update NOTAS set NOT_STATUS_XML=") +
                  QString::number(StatusXML::Autorizada) + QStringLiteral(",NOT_PROTOCOLO_NFE=") +
                  TextoSQL(CortaTexto(protocolo.trimmed(), 30)) + QStringLiteral(",NOT_PROTOCOLO_NFE_DH=") +
                  DataHoraProtocoloSQL(dataHora) + QStringLiteral(",NOT_CHAVE_NFE=") +
                  TextoSQL(SoNumeros(chave)) + QStringLiteral(" where NOT_ID=") + QString::number(not_id));
}

// The XML of a refused, denied or unanswered send, kept for the support: a send nobody answered is a
// valid note still to be sent, kept apart from the ones the authority refused.
void GuardaNaoAutorizada(const QString& chave, const QString& xml, int cStat) {
    const QString pasta = cStat >= SituacaoNFe::FalhaDaBiblioteca ? PastaSemResposta() : PastaErroValidacao();
    const QString arquivo = pasta + chave + QStringLiteral("-nfe.xml");
    if (!SalvaTextoArquivo(arquivo, xml)) AvisaArquivoNaoGravado(arquivo);
}

void ArquivaAutorizada(int not_id, const QString& chave, const QString& xml) {
    const QString arquivo = TModNotaClass::PastaNFE(not_id) + chave + QStringLiteral("-nfe.xml");
    if (!SalvaTextoArquivo(arquivo, xml))
        AvisaArquivoNaoGravado(arquivo,
                               QStringLiteral("A nota autorizada continua guardada no banco de dados."));
}

// The authority's message, or why there is none (the user must learn why the note was not authorised).
QString Motivo(const QString& mensagem, int cStat) {
    if (!mensagem.trimmed().isEmpty()) return mensagem;
    return QStringLiteral("A autoridade não informou a situação da nota (código %1).").arg(cStat);
}

void MostraRecusa(int cStat, const QString& mensagem) {
    if (cStat >= SituacaoNFe::FalhaDaBiblioteca)
        MostraMensagem(QStringLiteral("Não foi possível transmitir a nota.\r\r") + Motivo(mensagem, cStat));
    else
        MostraMensagem(QStringLiteral("Nota Rejeitada. \r\r") + Motivo(mensagem, cStat));
}

void MostraDenegacao(const QString& mensagem) {
    MostraMensagem(QStringLiteral("Uso Denegado. Esta nota deve ser cancelada.\r\r") + mensagem);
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

bool ServicoNFeEmOperacao(const QString& sigla) {
    if (TModNotaClass::Status3G(sigla) != u'X') return true;
    MostraMensagem(QStringLiteral("O Serviço Web não está em operação para \"") + sigla +
                   QStringLiteral("\".\r\r") + NaoGerada);
    return false;
}

// The receipt after an authorisation or an offline signing; its failures never undo the note's state.
void ImprimeRecibo(int not_id) {
    try {
        DanfeNFCeNF(not_id, false, true, false);
    } catch (...) {
    }
}

// The answer of a synchronous NFC-e send, for the first send and for the later send of an offline one.
bool TrataEnvioSincrono(int not_id, const QString& chave, const QString& enviado, const QString& autorizado,
                        int cStat, const QString& mensagem, const QString& protocolo, const QString& dataHora,
                        bool imprime) {
    if (Autorizou(cStat) && !autorizado.isEmpty()) {
        GravaAutorizacao(not_id, protocolo, dataHora, chave);
        GuardaXml(not_id, autorizado);
        ArquivaAutorizada(not_id, chave, autorizado);
        if (imprime) ImprimeRecibo(not_id);
        return true;
    }
    // without an answer the library returns nothing: the signed note is what support needs
    GuardaNaoAutorizada(chave, autorizado.isEmpty() ? enviado : autorizado, cStat);
    if (cStat < SituacaoNFe::FalhaDaBiblioteca && SituacaoNFe::Denegacoes.count(cStat)) {
        GravaStatus(not_id, StatusXML::Denegada);
        MostraDenegacao(mensagem);
    } else {
        MostraRecusa(cStat, mensagem);
    }
    return false;
}

} // namespace

bool TModNotaTransmissao::NFE3(int not_id, bool /*modoOff*/) {
    const NotaTransmissao nota = LeNota(not_id);
    QString sigla;
    if (nota.NFCe() && !nota.Offline() && !ServicoNFCeEmOperacao(sigla)) return false;

    // The state's wall clock, which the XML sends with the state's offset, whatever the server's zone.
    const QString agora = DataHoraSQL(Bdfb->AgoraNaUF(UFEmpresa));
    Bdfb->ExecSQL(QStringLiteral("update NOTAS set NOT_DH=") + agora + QStringLiteral(",NOT_DH_EMI=") +
                  agora + QStringLiteral(" where NOT_ID=") + QString::number(not_id));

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
    }

    GuardaXml(not_id, xml);
    if (XmlGuardado(not_id).isEmpty()) {
        MostraMensagem(QStringLiteral("XML mal formado.\r") + NaoGerada);
        GuardaNaoAutorizada(chave, xml, 0);
        return false;
    }

    if (!nota.Offline() && ambiente == 1) ConsultaDFe();

    if (nota.NFCe() && nota.Offline()) {
        TTab_NOTAS_WS_LOG::Insert(not_id, codigoAssinatura, QStringLiteral("AssinarNFCe"), {}, {}, xml, {},
                                  mensagemAssinatura);
        GravaStatus(not_id, StatusXML::Enviada);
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
        return TrataEnvioSincrono(not_id, chave, xml, autorizado, cStat, mensagem, protocolo, dataHora, true);
    }

    QString recibo;
    const QString resultado = UtilNFe->EnviaNFe2G(sigla, xml, certificado, Versao, dados, retorno, cStat,
                                                  mensagem, recibo, dataHora);
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("EnviaNFe2G"), recibo, dataHora, resultado,
                              retorno, mensagem);
    // without a receipt there is nothing to fetch later
    if (cStat == SituacaoNFe::LoteRecebido && !recibo.trimmed().isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("update NOTAS set NOT_STATUS_XML=") +
                      QString::number(StatusXML::Enviada) + QStringLiteral(",NOT_RECIBO_NFE=") +
                      TextoSQL(CortaTexto(recibo.trimmed(), 30)) + QStringLiteral(" where NOT_ID=") +
                      QString::number(not_id));
        GuardaXml(not_id, xml);
        return true;
    }
    GuardaNaoAutorizada(chave, xml, cStat);
    MostraRecusa(cStat, mensagem);
    return false;
}

bool TModNotaTransmissao::BuscaNFE3(int not_id, int vez, bool mostraDanfe) {
    if (!CriaUtilNFe()) return false;
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return false;
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, 55, true);
    const int ambiente = AmbienteNFe();
    const NotaTransmissao nota = LeNota(not_id);

    const QString guardado = XmlGuardado(not_id);
    const qsizetype inicio = guardado.indexOf(QStringLiteral("<NFe "));
    const qsizetype fim = inicio < 0 ? -1 : guardado.indexOf(QStringLiteral("</NFe>"), inicio);
    if (fim < 0) {
        // nothing to join the protocol to: the authorised XML could not be made
        MostraMensagem(QStringLiteral("O XML enviado desta nota não foi encontrado.\rO resultado do lote não "
                                      "foi buscado."));
        return false;
    }
    const QString enviado = QStringLiteral("<?xml version=\"1.0\"?><NFe ") +
                            guardado.mid(inicio + 5, fim - inicio - 5) + QStringLiteral("</NFe>");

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
            GravaAutorizacao(not_id, protocolo.trimmed().left(15), dataHora, chave);
            GuardaXml(not_id, autorizado);
            ArquivaAutorizada(not_id, chave, autorizado);
            if (!nota.pedidoAutomatico) Danfe(not_id, false, mostraDanfe, false, false, false);
            return true;
        }
        if (cStat < SituacaoNFe::FalhaDaBiblioteca && SituacaoNFe::Denegacoes.count(cStat)) {
            GuardaNaoAutorizada(chave, enviado, cStat);
            GravaStatus(not_id, StatusXML::Denegada);
            MostraDenegacao(mensagem);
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
        GuardaNaoAutorizada(chave, enviado, cStat);
        if (cStat >= SituacaoNFe::FalhaDaBiblioteca) {
            // no answer: the batch may still be fetched later
            MostraMensagem(QStringLiteral("Não foi possível buscar o resultado do lote.\r\r") +
                           Motivo(mensagem, cStat));
            return false;
        }
        // A rejected batch is finished at the authority: the note goes back to be corrected and sent
        // again, the rejection staying in the call log.
        Bdfb->ExecSQL(QStringLiteral("update NOTAS set NOT_STATUS_XML=") +
                      QString::number(StatusXML::Confirmada) +
                      QStringLiteral(",NOT_RECIBO_NFE=null where NOT_ID=") + QString::number(not_id) +
                      QStringLiteral(" and NOT_STATUS_XML=") + QString::number(StatusXML::Enviada));
        MostraMensagem(QStringLiteral("Nota Rejeitada. \r\r") + Motivo(mensagem, cStat));
        return false;
    }
}

bool TModNotaTransmissao::TransmiteNfceOff(int not_id) {
    const NotaTransmissao nota = LeNota(not_id);
    if (!nota.NFCe() || !nota.Offline() || nota.status != StatusXML::Enviada) return false;
    QString sigla;
    // Signed and printed when it was issued off-line: only the sending waits.
    if (!ServicoNFCeEmOperacao(sigla,
                               QStringLiteral("A NFC-e já foi gerada e continua pendente de transmissão.")))
        return false;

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
    // the receipt was printed when the note was signed
    return TrataEnvioSincrono(not_id, ChaveDaNota(not_id), xml, autorizado, cStat, mensagem, protocolo,
                              dataHora, false);
}

QList<int> TModNotaTransmissao::NFCesPendentes() {
    QList<int> ids;
    TNQuery q(
        QStringLiteral("select NOT_ID from NOTAS where NOT_MODELO=\"65\" and ((NOT_CONTINGENCIA=\"S\" and "
                       "NOT_STATUS_XML=") +
        QString::number(StatusXML::Enviada) + QStringLiteral(") or (NOT_STATUS_XML=") +
        QString::number(StatusXML::Confirmada) +
        QStringLiteral(" and NOT_NUM>0 and NOT_XML is null)) order by NOT_ID"));
    for (; !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
    return ids;
}

bool TModNotaTransmissao::TransmiteNfcePendente(int not_id) {
    if (LeNota(not_id).status == StatusXML::Confirmada && !NFE3(not_id)) return false;
    const NotaTransmissao nota = LeNota(not_id);
    if (nota.Offline() && nota.status == StatusXML::Enviada) return TransmiteNfceOff(not_id);
    return nota.status == StatusXML::Autorizada;
}

int TModNotaTransmissao::ConsultaStatusNF(int not_id, QString& msgResultado, bool silencioso) {
    if (!CriaUtilNFe()) return 0;
    const NotaTransmissao nota = LeNota(not_id);
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, true);
    const int ambiente = AmbienteNFe();
    const QString chave = ChaveDaNota(not_id);
    const QString certificado = EscolheCertificado();
    if (certificado.isEmpty()) return 0;

    QString dados, retorno;
    const int cStat =
        UtilNFe->ConsultaNF2G(sigla, ambiente, certificado, Versao, dados, retorno, msgResultado, chave);
    if (!Autorizou(cStat)) return cStat;
    // the reply carries its own dhRecbto before the protocol's
    const qsizetype prot = retorno.indexOf(QStringLiteral("<protNFe"));
    const QString doProtocolo = prot < 0 ? retorno : retorno.mid(prot);
    const QString nProt = ValorTagXML(doProtocolo, QStringLiteral("nProt"));
    const QString dh = ValorTagXML(doProtocolo, QStringLiteral("dhRecbto"));
    if (nProt.isEmpty() || (nota.status == StatusXML::Autorizada && !nota.protocolo.isEmpty())) return cStat;
    GravaAutorizacao(not_id, nProt, dh, chave);
    if (!silencioso) {
        const QDateTime d =
            QDateTime::fromString(dh.left(10) + u' ' + dh.mid(11, 8), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        MostraMensagem(QStringLiteral("Protocolo salvo.\r\r") + nProt + u'\r' +
                       d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }
    return cStat;
}
