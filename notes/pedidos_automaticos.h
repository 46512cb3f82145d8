#pragma once
// Automatic web orders and the replenishment exchange of the customer group's units, as the note
// screen's 30-second timer runs them (TfrmNotaS::PedAutoTimer, notes/frmnotas_pedido_automatico.cpp):
// the marker and order files, the in-transit requisition files and the replies of the maker's server
// and of the group's order server. Everything here runs without the screen.
//
// Installation data (ZORB_INSTALACAO.INI): the maker's server is [Fabricante] Servidor, the group's
// order server [Empresas] ServidorPedidos; the replenishment centre is the whole tax id named by the
// switch RegraRecebeRessuprimento, and the units that send are those of RegraEnviaRessuprimento.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmNotaS;

// The web-order import of the note screen (TfrmNotaS::ImportaDocumentoWebVesko): kind 'P' note or 'C'
// NFC-e, routine, the address of a replenishment file (else empty), automatic, the order number; the new
// quote's id or -1. Tests put a recorder in its place; while empty the timer takes no order and no file.
using ImportaDocumentoWeb = std::function<int(TfrmNotaS& tela, QChar tipo, int rotina,
                                              const QString& endereco, bool automatico, int numero)>;
ImportaDocumentoWeb& ImportacaoWebVesko();

namespace PedidoAutomatico {

// Files beside the executable.
inline const QString MarcaRessuprimento = QStringLiteral("ressuprimento.txt");
inline const QString CaminhoPedidos = QStringLiteral("caminho_pedido_automatico.txt");
inline const QString UsuariosPasta = QStringLiteral("usuario_pedido_automatico.txt");
inline const QString UsuariosWindows = QStringLiteral("usuario_windows_pedido_automatico.txt");
// The local order file and the folder of requisition files.
inline const QString PedidoLocal = QStringLiteral("c:\\tempzorb\\pedido_automatico.txt");
inline const QString PastaRequisicoes = QStringLiteral("c:\\tempzorb\\ressupri");

// The mode the first line of caminho_pedido_automatico.txt gives.
enum class Modo { Local, Servidor, Pasta };
Modo ModoPedidos(QString& pasta);

// The order of the local file: its whole text as a whole number, -1 when it is not one.
int NumeroPedidoLocal();

// The order-file codes the user takes in folder mode: the fields after the name of the last line of
// usuario_pedido_automatico.txt that begins with `usuario`. False when no line does.
bool CodigosDoUsuario(const QString& usuario, QStringList& codigos);

// In order-server mode, a Windows user not listed (when the list has names) does not poll.
bool UsuarioWindowsPode(const QString& usuarioWindows);

// A replenishment period: the file's part of the name and the notes' moments from `inicio` up to, not
// including, `fim` (where the next period starts).
struct Periodo {
    QString nome;
    QDateTime inicio, fim;
};
// The period whose file a sending unit sends at `agora` (the server's clock).
Periodo PeriodoDoEnvio(const QDateTime& agora);
// "t_" + the branch digits of `cnpj` + "_" + yyyymmdd + "_" + period + ".xml".
QString NomeArquivoRequisicao(const QString& cnpj, QDate dia, const QString& periodo);

// The replenishment centre's tax id (digits); empty when the switch names none.
QString CnpjCentro();

// The in-transit requisition file: the goods of the confirmed exits still in transit, neither cancelled,
// denied nor voided, per
// product; with `periodo`, only notes dated within it. Empty when
// nothing is in transit. Written with SalvaListaArquivo: its code page agrees with the declared
// ISO-8859-1 on every letter a code, number or tax id holds.
QStringList LinhasRequisicaoTransito(const QString& cnpjCentro, const QString& cnpjEmpresa,
                                     const Periodo* periodo);

// A reply of a server as its text lines; empty when the server is down or answers with an error.
QStringList Pagina(const QString& endereco);
// The reply is "S".
bool RespondeSim(const QString& endereco);
// A file name that can go into a query of the maker's server as it is.
bool NomeSeguro(const QString& nome);

} // namespace PedidoAutomatico
