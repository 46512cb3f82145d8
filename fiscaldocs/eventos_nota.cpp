// Cancellation, correction letter and number disablement: one library call each, logged, with the
// outcome recorded on the note only when the authority accepted it.
#include "fiscaldocs/eventos_nota.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/texto_nfe.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/transmissao.h"

#include <cmath>

namespace {

const QString Versao = QStringLiteral("4.00");

// What the events read of a note.
struct NotaEvento {
    int modelo = 55; // empty or not a number counts as 55
    QString protocolo;
    QDateTime dh;
    int serie = 0;
    qint64 numero = 0;
    int status = 0; // NOT_STATUS_XML, 0 when empty
};

NotaEvento LeNotaEvento(int not_id) {
    TNQuery q(QStringLiteral(
                  "select NOT_MODELO,NOT_PROTOCOLO_NFE,NOT_DH,NOT_SERIE,NOT_NUM,NOT_STATUS_XML from NOTAS "
                  "where NOT_ID=") +
              QString::number(not_id));
    NotaEvento n;
    if (q.Eof()) return n;
    bool ok = false;
    const int modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed().toInt(&ok);
    if (ok) n.modelo = modelo;
    n.protocolo = q.FieldByName(QStringLiteral("NOT_PROTOCOLO_NFE")).AsString().trimmed();
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    n.serie = q.FieldByName(QStringLiteral("NOT_SERIE")).AsInteger();
    n.numero = std::llround(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
    n.status = q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsInteger();
    return n;
}

// The library, its certificate and the environment, in the order the library expects them; false
// (the message already shown) when any is missing.
struct Sessao {
    QString certificado;
    int ambiente = 2;
};

bool AbreSessao(Sessao& s) {
    if (!CriaUtilNFe()) return false;
    s.certificado = EscolheCertificado();
    if (s.certificado.isEmpty()) return false;
    s.ambiente = AmbienteNFe();
    return true;
}

// The authority's date-time ("2024-03-06T09:00:00-05:00") as the company's instant; the company's clock
// when it can't be read (the column may not be empty).
QDateTime DataHoraProtocolo(const QString& texto) {
    const QDateTime d = HoraDaEmpresaDoTexto(texto);
    return d.isValid() ? d : AgoraEmpresa();
}

// What the user is told of a refusal: the authority's message, or why there is none.
QString MensagemRecusa(const QString& mensagem, int cStat) {
    if (!mensagem.trimmed().isEmpty()) return mensagem;
    return QStringLiteral("A autoridade não informou a situação do pedido (código %1).").arg(cStat);
}

// The outcome on the note as it was read before the request: a note another workstation changed
// meanwhile (authorised, cancelled, disabled) is not written over; false, told.
bool GravaStatus(int not_id, const NotaEvento& lida, int status) {
    return ReivindicaRegistro(QStringLiteral("update NOTAS set NOT_STATUS_XML=") + QString::number(status) +
                                  QStringLiteral(" where NOT_ID=") + QString::number(not_id) +
                                  QStringLiteral(" and coalesce(NOT_STATUS_XML,0)=") +
                                  QString::number(lida.status),
                              MsgRespostaNaoGravada);
}

// A typed text the event can't carry is refused before anything is signed or sent, naming the character
// and its place; the attempt stays in the note's log, its text as the database can keep it.
bool TextoDoEventoAceito(int not_id, const QString& evento, const QString& campo, const QString& texto,
                         bool quebras = false) {
    const QString recusa = RecusaTextoNFe(campo, texto, quebras);
    if (recusa.isEmpty()) return true;
    TTab_NOTAS_WS_LOG::Insert(not_id, 0, evento, {}, {}, texto, {}, recusa);
    MostraMensagem(recusa);
    return false;
}

} // namespace

QString TextoEnviadoCCe(const QString& texto) {
    return TextoEventoNFe(texto);
}

QString CriticaTextoCCe(const QString& texto) {
    const qsizetype n = TextoEnviadoCCe(texto).size();
    if (n >= TamanhoMinimoTextoCCe && n <= TamanhoMaximoTextoCCe) return {};
    return QStringLiteral("Texto da Carta de Correção inválido. (") + QString::number(n) +
           QStringLiteral(" caracteres)");
}

QString CriticaJustificativa(Justificativa tipo, const QString& justificativa) {
    const qsizetype n = TextoEventoNFe(justificativa).size();
    if (n >= TamanhoMinimoJustificativa && n <= TamanhoMaximoJustificativa) return {};
    return (tipo == Justificativa::Cancelamento
                ? QStringLiteral("Justificativa do cancelamento inválida. (")
                : QStringLiteral("Justificativa da inutilização inválida. (")) +
           QString::number(n) + QStringLiteral(" caracteres; mínimo 15 e máximo 255)");
}

bool PedeJustificativa(Justificativa tipo, QString& texto) {
    const QString titulo =
        tipo == Justificativa::Cancelamento
            ? QStringLiteral("Justificativa do cancelamento, enviada à SEFAZ (de 15 a 255 "
                             "caracteres):")
            : QStringLiteral("Justificativa da inutilização do número, enviada à SEFAZ (de "
                             "15 a 255 caracteres):");
    for (;;) {
        if (!PedeTexto(titulo, texto)) return false;
        const QString critica = CriticaJustificativa(tipo, texto);
        if (critica.isEmpty()) return true;
        MostraMensagem(critica);
    }
}

namespace {

// The terms of a cancellation, each from the day its act took effect until the next row of its model.
struct PrazoCancelamento {
    int modelo;
    QDate desde;
    int minutos;
    const char* ato;
};
const PrazoCancelamento Prazos[] = {
    {55, QDate(2005, 10, 5), 24 * 60, "Ajuste SINIEF 7/05, cláusula décima segunda"},
    {65, QDate(2016, 12, 15), 24 * 60, "Ajuste SINIEF 19/16, cláusula décima quinta"},
    {65, QDate(2018, 7, 10), 30,
     "Ajuste SINIEF 19/16, cláusula décima quinta, na redação do Ajuste SINIEF 7/18"},
};

const PrazoCancelamento* PrazoEmVigor(int modelo, const QDateTime& autorizacao) {
    const PrazoCancelamento* vigente = nullptr;
    if (!autorizacao.isValid()) return vigente;
    for (const PrazoCancelamento& p : Prazos)
        if (p.modelo == (modelo == 65 ? 65 : 55) && p.desde <= autorizacao.date() &&
            (!vigente || p.desde > vigente->desde))
            vigente = &p;
    return vigente;
}

} // namespace

QDateTime FimPrazoCancelamento(int modelo, const QDateTime& autorizacao) {
    const PrazoCancelamento* p = PrazoEmVigor(modelo, autorizacao);
    return p ? autorizacao.addSecs(p->minutos * 60LL) : QDateTime();
}

bool ConfirmaPrazoCancelamento(int not_id) {
    TNQuery q(QStringLiteral("select NOT_MODELO,NOT_PROTOCOLO_NFE_DH from NOTAS where NOT_ID=") +
              QString::number(not_id));
    if (q.Eof() || q.Fields(1).IsNull()) return true;
    const int modelo = q.Fields(0).AsString().trimmed() == QStringLiteral("65") ? 65 : 55;
    const QDateTime autorizacao = q.Fields(1).AsDateTime();
    const PrazoCancelamento* p = PrazoEmVigor(modelo, autorizacao);
    const QDateTime fim = FimPrazoCancelamento(modelo, autorizacao);
    if (!p || AgoraEmpresa() <= fim) return true;
    const QString prazo = p->minutos % 60 == 0 ? QStringLiteral("%1 horas").arg(p->minutos / 60)
                                               : QStringLiteral("%1 minutos").arg(p->minutos);
    return PerguntaSN(QStringLiteral("O prazo de cancelamento desta ") +
                          (modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")) +
                          QStringLiteral(" terminou em ") + fim.toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                          QStringLiteral(" (") + prazo + QStringLiteral(" depois da autorização, ") +
                          QString::fromUtf8(p->ato) +
                          QStringLiteral("): a SEFAZ recusa o pedido (rejeição 501), a não ser que o estado "
                                         "aceite o cancelamento fora do prazo.\r\rDeseja pedir o "
                                         "cancelamento mesmo assim?"),
                      FocoNao);
}

namespace {

// The typed justification as the layout takes it: its characters, then its length; the authority refuses
// any other anyway, so no request is spent on it.
bool JustificativaAceita(int not_id, Justificativa tipo, const QString& justificativa) {
    const bool cancelamento = tipo == Justificativa::Cancelamento;
    if (!TextoDoEventoAceito(
            not_id, cancelamento ? QStringLiteral("CancelaNFEvento") : QStringLiteral("InutilizaNroNF2G"),
            cancelamento ? QStringLiteral("A justificativa do cancelamento")
                         : QStringLiteral("A justificativa da inutilização"),
            justificativa.trimmed()))
        return false;
    if (const QString critica = CriticaJustificativa(tipo, justificativa); !critica.isEmpty()) {
        MostraMensagem(critica);
        return false;
    }
    return true;
}

} // namespace

bool TModNotaEventos::CancelaNFE3(int not_id, const QString& justificativa) {
    if (!JustificativaAceita(not_id, Justificativa::Cancelamento, justificativa)) return false;
    Sessao s;
    if (!AbreSessao(s)) return false;
    const NotaEvento nota = LeNotaEvento(not_id);
    // a note issued in SVC contingency is cancelled there
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, true);
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);

    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
    const QString evento =
        UtilNFe->CancelaNFEvento(sigla, s.ambiente, s.certificado, Versao, dados, retorno, cStat, mensagem,
                                 chave, nota.protocolo, justificativa.trimmed(), {}, protocolo, dataHora);
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("CancelaNFEvento"), protocolo, dataHora, evento,
                              retorno, mensagem);
    // homologated only with the event and its protocol in hand
    if ((cStat == 135 || cStat == 155) && !evento.isEmpty()) {
        const bool gravou = GravaStatus(not_id, nota, 7);
        if (gravou) MostraMensagem(QStringLiteral("Cancelamento Homologado.\r\r") + mensagem);
        // the authority's event is archived whatever the note became meanwhile
        ArquivaNaPasta([not_id] { return TModNotaClass::PastaNFE(not_id); },
                       chave + QStringLiteral("-can.xml"), evento,
                       QStringLiteral("O evento de cancelamento continua guardado no banco de dados."));
        return gravou;
    }
    MostraMensagem(MensagemRecusa(mensagem, cStat));
    return false;
}

bool TModNotaEventos::EnviaCCe3(int not_id, const QString& texto) {
    if (LeNotaEvento(not_id).modelo == 65) {
        MostraMensagem(QStringLiteral("Não é possível fazer carta de correção de NFC-e."));
        return false;
    }
    // Its line breaks go as blanks.
    if (!TextoDoEventoAceito(not_id, QStringLiteral("EnviaCCe2G"),
                             QStringLiteral("O texto da Carta de Correção"), texto, true))
        return false;
    if (const QString critica = CriticaTextoCCe(texto); !critica.isEmpty()) {
        MostraMensagem(critica);
        return false;
    }
    Sessao s;
    if (!AbreSessao(s)) return false;
    // the letter always goes to the company state's normal authority, also for an SVC note
    const QString sigla = TModNotaClass::RetornaSiglaWS(0, 55, false);
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    const int sequencia =
        Bdfb->SelectUmValor(QStringLiteral("select max(CCE_NUM_OCOR) from NOTAS_CCE where NOT_ID=") +
                            QString::number(not_id))
            .toInt() +
        1;

    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
    const QString evento =
        UtilNFe->EnviaCCe2G(sigla, s.ambiente, s.certificado, Versao, dados, retorno, cStat, mensagem, chave,
                            TextoEnviadoCCe(texto), {}, sequencia, {}, protocolo, dataHora);
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("EnviaCCe2G"), protocolo, dataHora, evento,
                              retorno, mensagem);
    if (cStat != 135 || evento.isEmpty()) {
        MostraMensagem(QStringLiteral("Carta de Correção eletrônica não registrada: \r\r") +
                       MensagemRecusa(mensagem, cStat));
        return false;
    }
    // The letter recorded whole or not at all, on its number still free: a letter another workstation
    // recorded meanwhile under the same number is not doubled.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        const int id = Bdfb->novo_id(QStringLiteral("NOTAS_CCE"), QStringLiteral("CCE_ID"));
        t.Reivindica(QStringLiteral("insert into NOTAS_CCE(CCE_ID,NOT_ID,CCE_NUM_OCOR,CCE_PROTOOLO,CCE_DH_P)"
                                    "select ") +
                         QString::number(id) + u',' + QString::number(not_id) + u',' +
                         QString::number(sequencia) + u',' + TextoSQL(CortaTexto(protocolo.trimmed(), 20)) +
                         u',' + DataHoraSQL(DataHoraProtocolo(dataHora)) +
                         QStringLiteral(" from RDB$DATABASE where not exists(select 1 from NOTAS_CCE where "
                                        "NOT_ID=") +
                         QString::number(not_id) + QStringLiteral(" and CCE_NUM_OCOR=") +
                         QString::number(sequencia) + u')',
                     QStringLiteral("A Carta de Correção de sequência %1 desta nota já foi gravada em outra "
                                    "estação.")
                         .arg(sequencia));
        const QString tabela = QStringLiteral("NOTAS_CCE");
        const QString campoID = QStringLiteral("CCE_ID");
        Bdfb->SalvaTexto(tabela, campoID, QStringLiteral("CCE_TEXTO"), QString::number(id), texto);
        if (t.Condenada()) return;
        Bdfb->SalvaTexto(tabela, campoID, QStringLiteral("CCE_XML"), QString::number(id), evento);
    });
    if (!gravou) {
        MostraMensagem(QStringLiteral("A Carta de Correção foi registrada pela SEFAZ (protocolo ") +
                       protocolo.trimmed() +
                       QStringLiteral("), mas não foi gravada no banco de dados. O evento fica no registro "
                                      "das comunicações da nota."));
        return false;
    }
    MostraMensagem(mensagem);
    return true;
}

bool TModNotaEventos::InutilizaNro(int not_id, const QString& justificativa) {
    if (!JustificativaAceita(not_id, Justificativa::Inutilizacao, justificativa)) return false;
    Sessao s;
    if (!AbreSessao(s)) return false;
    const NotaEvento nota = LeNotaEvento(not_id);
    const QString sigla = TModNotaClass::RetornaSiglaWS(not_id, nota.modelo, false);
    // the year always in two digits (2005 as "05"): the request's schema and its Id need both
    const QString ano = PreencheEsquerda(u'0', QString::number(nota.dh.date().year() % 100), 2);

    QString dados, retorno, mensagem, protocolo, dataHora;
    int cStat = 0;
    const QString resultado = UtilNFe->InutilizaNroNF2G(
        sigla, s.ambiente, s.certificado, Versao, dados, retorno, cStat, mensagem, CodigoIBGEUF(UFEmpresa),
        ano, CNPJEmpresa, QString::number(nota.modelo), nota.serie, static_cast<int>(nota.numero),
        static_cast<int>(nota.numero), justificativa.trimmed(), protocolo, dataHora);
    TTab_NOTAS_WS_LOG::Insert(not_id, cStat, QStringLiteral("InutilizaNroNF2G"), protocolo, dataHora,
                              resultado, retorno, mensagem);
    if (cStat == 102 || cStat == 256 || cStat == 563) {
        if (!GravaStatus(not_id, nota, 9)) return false;
        MostraMensagem(QStringLiteral("Número ") + QString::number(nota.numero) +
                       QStringLiteral(" Inutilizado.\r\r") + mensagem);
        return true;
    }
    MostraMensagem(MensagemRecusa(mensagem, cStat));
    return false;
}
