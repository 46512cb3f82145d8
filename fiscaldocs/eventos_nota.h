#pragma once
// The events that follow an issued note: the cancellation of an authorised note, the electronic
// correction letter (CC-e) and the disablement of a number that will never be authorised. Each sends
// one request through the session's library (modnota.h), logs it in NOTAS_WS_LOG, records the outcome
// on the note and tells the user. Main thread only.
#include <QDateTime>
#include <QString>

// Lengths the authorities accept, counted on the text as it is sent (accents removed, ends trimmed).
constexpr int TamanhoMinimoTextoCCe = 15;
constexpr int TamanhoMaximoTextoCCe = 1000;
constexpr int TamanhoMinimoJustificativa = 15;
constexpr int TamanhoMaximoJustificativa = 255;

// The correction text as the event carries it (TextoEventoNFe, core/texto_nfe.h).
QString TextoEnviadoCCe(const QString& texto);
// Empty when the text can be sent; otherwise the message that refuses it
// ("Texto da Carta de Correção inválido. (<n> caracteres)").
QString CriticaTextoCCe(const QString& texto);
// The justification the user types is what the authority receives: a cancellation's or a number
// disablement's.
enum class Justificativa { Cancelamento, Inutilizacao };
// Empty when the justification can be sent; otherwise the message that refuses it.
QString CriticaJustificativa(Justificativa tipo, const QString& justificativa);
// Asks the justification (starting from `texto`) until it can be sent; false when the prompt is cancelled.
bool PedeJustificativa(Justificativa tipo, QString& texto);

// The end of the term in which the authority takes a note's cancellation, from its authorisation: 24
// hours for an NF-e, 30 minutes for an NFC-e. Invalid when the authorisation's time is not known.
QDateTime FimPrazoCancelamento(int modelo, const QDateTime& autorizacao);
// Before a cancellation the authority can only refuse (rejection 501) is asked for: past the term, the
// user is told so and asked whether to send it anyway (a state may take it out of time, 155). True to
// go on: within the term, with the term unknown, or on the user's yes.
bool ConfirmaPrazoCancelamento(int not_id);

class TModNotaEventos {
public:
    TModNotaEventos() = delete;

    // True when the authority homologated the cancellation (135, or 155 out of time): the note goes to
    // NOT_STATUS_XML 7 and the event is archived as <key>-can.xml in the note's month folder.
    static bool CancelaNFE3(int not_id, const QString& justificativa);
    // True when the authority registered the letter (135): one NOTAS_CCE row with the next sequence.
    static bool EnviaCCe3(int not_id, const QString& texto);
    // True when the number is disabled (102, or already disabled 256/563): NOT_STATUS_XML 9.
    static bool InutilizaNro(int not_id, const QString& justificativa);
};
