#pragma once
// A local tax authority for the tests that go through the note screen: every NF-e service of BA, its
// contingency and SVRS on one loopback server, each answering what the test set for it (HTTP 500 when
// nothing), and the recorded answers of the published layout. "{CHAVE}" and "{DIGEST}" in an answer are
// replaced by the key and digest of the last note sent.
#include "tests/support/servidores_locais.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace RespostaSefaz {
QByteArray Soap(const QByteArray& resultado);
QByteArray StatusServico(int cStat);
// The batch received (103) with its receipt.
QByteArray LoteRecebido(const QByteArray& recibo = "291000012345678");
// The batch's result with the note's protocol.
QByteArray ResultadoLote(int cStat, const QByteArray& motivo);
// The note's situation by its key; with the protocol when authorised.
QByteArray SituacaoNota(int cStat, const QByteArray& motivo);
// One event processed (128) with the event's own status.
QByteArray Evento(int cStat, const QByteArray& motivo, const char* tipo);
QByteArray Inutilizacao(int cStat, const QByteArray& motivo);
} // namespace RespostaSefaz

class SefazLocal {
public:
    // Writes the services' addresses into the installation file (after the session's set-up).
    SefazLocal();
    void Responde(const QByteArray& servico, const QByteArray& corpo);
    // The bodies of the requests made to one service.
    std::vector<QString> Mensagens(const QByteArray& servico) const;

private:
    std::mutex mutex_;
    std::map<QByteArray, QByteArray> respostas_;
    QByteArray chave_, digest_;
    std::unique_ptr<ServidorHttpLocal> servidor_;
};
