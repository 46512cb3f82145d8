#pragma once
// What the note screen tells the web order system about its notes: which note settled a document (and
// what a purchase cost), the authorised note's DANFE and XML, and the marketplace orders of series 3.
#include <QString>
#include <QStringList>

#include <functional>

namespace NotaS {

// The address of the web system for reports: the workstation's override, else the web order system
// for WebVesko orders and every routine but 1, the web sales system for the other sales orders.
QString EnderecoRetornoWebVesko(int rotina, bool pedidoWebVesko);

// Reports one note; `texto` is "URL: " + request + "\r\r" + "Resultado: " + reply, or empty when the
// note has nothing to report. A failed fetch only leaves the reply empty. The note's ICMS sharing is
// recorded first unless `gravaPartilha` is false (the confirmation records it in its own transaction).
void RetornoWebVesko(int not_id, QString& texto, bool gravaPartilha = true);
// The report request (after the web system's address) of a note.
QString PedidoRetornoWebVesko(int rotina, const QString& tipoCompra, const QString& chave, const QString& fcp,
                              const QString& icms, const QStringList& codigos, const QStringList& valores,
                              const QString& data, const QString& numero, const QString& serie,
                              const QString& tipo, const QString& documento);

// Uploads the note's DANFE and XML to the web system (group companies); `forca` also a note uploaded
// before. NOT_UPLOAD_NFE_WEBVESKO becomes "S" only when the web system answers "SUCESSO".
void UploadNotaWebVesko(int not_id, bool forca);
// The purchase-cost upload a purchase note with an order number sends before its files, in the units of
// the switch RegraCustoCompraJson. It lives in the reports, so the program installs it at start-up.
void InstalaCustoCompraWebVesko(std::function<void(int not_id)> envia);

// Fills in the marketplace orders of the series-3 notes that have none; `progresso` gets the captions.
void RetornoMarketplaceWebVesko(const std::function<void(const QString&)>& progresso);
// Uploads the period's confirmed notes not uploaded yet (asks the period).
void UploadNFeWebveskoPeriodo(const std::function<void(const QString&)>& progresso);

} // namespace NotaS
