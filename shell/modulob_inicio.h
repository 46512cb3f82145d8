#pragma once
// What the second data module's start-up takes from the shell: the addresses of the company group's web
// systems, the updater fetched when missing and the developer's reminders.
#include <QDate>
#include <QString>

namespace TdmoB {

// CONFIG.ip_webvesko1 trimmed; when empty, "Ip WebVesko não cadastrado." is shown and the answer is empty.
QString Ip_WebVesko();
// CONFIG.ip_webvenda trimmed, else CONFIG.ip_webvesko1 trimmed; when both are empty, the same message.
QString Ip_WebVenda();
// The meaning of a return code (CD_RETORNO) of the web system's servlet, as the messages show it.
QString TextoRetornoWeb(const QString& codigo);

// Fetches ZorbDownload.exe into the executable's folder when it is missing there: from the maker's web
// server, or copied from the folder that stands in for it. True when the updater is (now) present. A
// failed download was shown by the download routine and is tried again at the next start; a server that
// doesn't publish the updater has no on-line update to offer, which is not told at start.
bool BaixaAtualizador();
// The same when the user asks for the on-line update: a server that doesn't publish the updater is told
// as "no on-line update" here. True when the updater is present.
bool AtualizadorDisponivel();
// What AtualizadorDisponivel says when `servidor` doesn't publish the updater.
QString MensagemSemAtualizacaoOnLine(const QString& servidor);

// A note to the developer, shown only in developer mode once the server's date is after `depoisDe`.
void LembreteDesenvolvedor(const QString& texto, QDate depoisDe);

// The reminders of the start-up's last step.
void LembretesFinaisDesenvolvedor();

} // namespace TdmoB
