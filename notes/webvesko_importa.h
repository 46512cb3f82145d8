#pragma once
// The documents of the company group's web order system (WebVesko) as the note screen reads them: the
// address of the system, the reply checks and the order lines that hand a document's items to the
// item editor. The screen's own routines (ImportaDocumentoWebVesko and the others) use these.
#include <QString>
#include <QStringList>

#include <functional>

namespace NotaS {

// The workstation's override c:\tempzorb\ipwebvesko.txt: its first line, or with `inteiro` its whole
// text, trimmed; empty when there is none.
QString EnderecoWebVeskoLocal(bool inteiro);
// The address of the web system for a document of `rotina`: the override, else the web sales system
// for sales orders (1) and the web order system for the others (each tells when it is not set).
QString EnderecoWebVesko(int rotina);

// The kind text of the prompts ("do pedido" ...); empty for a routine that has no document import.
QString TextoRotinaWebVesko(int rotina);

// The order lines of a document reply: 30 empty header lines, then one "M" line per merged item.
// `garanteProduto` runs for every product code the registry lacks (the refresh of that one product).
// False, with `erro` set, for a reply whose quantities or values can't be read, and with the codes
// still missing in `faltando`; `linhas` is then empty.
bool LinhasPedidoWebVesko(const QString& xml, int rotina, QStringList& linhas, QStringList& faltando,
                          QString& erro, const std::function<void(const QString&)>& garanteProduto);

// The paid ST of a purchase-order item as the editor takes it: dots dropped, 0 when not a number, then
// currency text with a decimal comma.
QString StPagoWebVesko(const QString& valor);

} // namespace NotaS
