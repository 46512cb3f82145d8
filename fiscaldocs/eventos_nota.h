#pragma once
// The events that follow an issued note: the cancellation of an authorised note, the electronic
// correction letter (CC-e) and the disablement of a number that will never be authorised. Each sends
// one request through the session's library (modnota.h), logs it in NOTAS_WS_LOG, records the outcome
// on the note and tells the user. Main thread only.
#include <QString>

inline const QString JustificativaCancelamento = QStringLiteral("ERRO DE PREENCHIMENTO");
inline const QString JustificativaInutilizacao = QStringLiteral("Dados incorrétos");

// Lengths the authorities accept, counted on the text as it is sent (accents removed, ends trimmed).
constexpr int TamanhoMinimoTextoCCe = 15;
constexpr int TamanhoMaximoTextoCCe = 1000;
constexpr int TamanhoMinimoJustificativa = 15;
constexpr int TamanhoMaximoJustificativa = 255;

// The correction text as the event carries it: accents removed, line breaks and other control
// characters as blanks, the ends trimmed.
QString TextoEnviadoCCe(const QString& texto);
// Empty when the text can be sent; otherwise the message that refuses it
// ("Texto da Carta de Correção inválido. (<n> caracteres)").
QString CriticaTextoCCe(const QString& texto);
// Empty when the cancellation's justification can be sent; otherwise the message that refuses it.
QString CriticaJustificativaCancelamento(const QString& justificativa);

class TModNotaEventos {
public:
    TModNotaEventos() = delete;

    // True when the authority homologated the cancellation (135, or 155 out of time): the note goes to
    // NOT_STATUS_XML 7 and the event is archived as <key>-can.xml in the note's month folder.
    static bool CancelaNFE3(int not_id, const QString& justificativa = JustificativaCancelamento);
    // True when the authority registered the letter (135): one NOTAS_CCE row with the next sequence.
    static bool EnviaCCe3(int not_id, const QString& texto);
    // True when the number is disabled (102, or already disabled 256/563): NOT_STATUS_XML 9.
    static bool InutilizaNro(int not_id);
};
