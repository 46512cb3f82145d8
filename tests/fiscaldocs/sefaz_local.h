#pragma once
// A local tax authority for the tests that transmit: every service of BA, the two contingency authorities,
// SVRS (NF-e and NFC-e), the NFC-e authorisers of MG and GO, and the national document download, on one
// loopback server, at
// /<authority>/<model>/<service>, each answering what the test set for it (HTTP
// 500 when nothing), and the recorded answers of the published layout. "{CHAVE}" and "{DIGEST}" in an answer
// are replaced by the key and digest of the last note sent.
#include "tests/support/servidores_locais.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace RespostaSefaz {
QByteArray Soap(const QByteArray& resultado);
// The note's protocol inside a batch's result or a situation.
QByteArray ProtNFe(int cStat, const QByteArray& motivo);
QByteArray StatusServico(int cStat);
// A synchronous send processed (104) with the note's protocol.
QByteArray Sincrono(int cStat, const QByteArray& motivo);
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
    // The service takes the request and the connection is lost in the middle of its answer.
    void PerdeConexao(const QByteArray& servico);
    // The bodies of the requests made to one service.
    std::vector<QString> Mensagens(const QByteArray& servico) const;
    // All requests, in the order made: how many, the path of one and the message inside its envelope.
    size_t Pedidos() const;
    QByteArray Caminho(size_t i) const;
    QString Mensagem(size_t i) const;

private:
    std::mutex mutex_;
    std::map<QByteArray, QByteArray> respostas_;
    std::set<QByteArray> cortados_;
    QByteArray chave_, digest_;
    std::unique_ptr<ServidorHttpLocal> servidor_;
};

// The message inside the envelope of a request body (the content of nfeDadosMsg).
QString MensagemDoEnvelope(const QByteArray& corpo);

// A fixed authority of BA in homologation for the calls made straight to the web services: each given
// service answers its recorded body at /<service>, nothing else is addressed.
class AutoridadeFixa {
public:
    explicit AutoridadeFixa(std::map<QByteArray, QByteArray> respostas);
    QByteArray Corpo(size_t i) const { return servidor_.Pedidos().at(i).corpo; }
    size_t Pedidos() const { return servidor_.Pedidos().size(); }

private:
    std::mutex mutex_;
    std::map<QByteArray, QByteArray> respostas_;
    ServidorHttpLocal servidor_;
};
