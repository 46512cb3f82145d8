#pragma once
// Card payments: the payments an order document of the web sales system carries, stored as NOTAS_PAG
// rows, and the dial-TEF exchange with the payment-terminal program (the "Gerenciador Padrão") through
// its files under C:\TEF_DIAL\ (REQ\INTPOS.001 the request, RESP\INTPOS.STS its acknowledgement,
// RESP\INTPOS.001 the answer), with work copies in c:\tempzorb\.
#include <QString>
#include <QStringList>

namespace NotaS {

// The exchange's waits, in milliseconds; tests shorten them.
struct TemposTefDiscado {
    int pausaStatus = 1500; // between the reads of the acknowledgement
    int leiturasStatus = 7;
    int pausaResposta = 1000; // between the reads of an answer (600 of them: ten minutes)
    int leiturasResposta = 600;
    int pausaConfirmacao = 1000; // between the reads of the confirmation's acknowledgement
    int leiturasConfirmacao = 48;
    int reenvioConfirmacao = 12; // reads without acknowledgement before the request is copied again
};
extern TemposTefDiscado TemposTef;

// One answer of the terminal program split into its fields; field 29 (the receipt lines, without
// their quotes) goes to `comprovante` instead.
struct RespostaTef {
    QStringList linhas;
    QList<int> campos;
    QList<int> indices;
    QStringList valores;
    QStringList comprovante;
    // The value of the first line of `campo`; `presente` tells whether there was one.
    QString Valor(int campo, bool* presente = nullptr) const;
};

// Stores every payment element (<pag>) of the order document as a NOTAS_PAG row of the note, in one
// transaction: a card whose accreditor is not registered is reported and left out, the others stay.
void PagamentosXML(int not_id, const QString& xml);

// One ATV (is the program active) or ADM (administrative functions) exchange: true when the program
// answered and, for ADM, ran the function (not cancelled or denied there, status FF).
bool OperacaoTef(bool administrativa);
// Waits for the acknowledgement of the request; deletes it when it came.
bool AguardaStatusTef(const QString& operacao, const QString& identificacao);
// Waits for a whole answer in `arquivo` (a partial or foreign one is deleted and waited for again);
// an empty operation or identification is not checked.
bool LeRespostaTef(const QString& operacao, const QString& identificacao, RespostaTef& resposta,
                   const QString& arquivo);
// Confirms the pending transaction, if any, and closes its line. False when the program never took the
// confirmation (told): the line and the answer stay pending.
bool ConfirmaTransacaoTef();
// The number of the open transaction of TEFZORB.TXT's last line, or 0.
int TransacaoTefPendente();
void FechaTransacaoTef();
// The confirmation request ("CNF") for an answer.
QStringList ConfirmacaoTef(const RespostaTef& resposta);

// The menu items of "Opções Tef".
void VerificaseGerenciadorPadroestativo1Click();
void ff1Click();

// The exchange's files, mapped to this machine.
QString ArquivoTefDial(const QString& relativo); // "REQ/INTPOS.001", "RESP/INTPOS.STS" ...
QString ArquivoTrabalhoTef(const QString& nome); // in c:\tempzorb

} // namespace NotaS
