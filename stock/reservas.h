#pragma once
// Reservations: stock of the normal place set aside for a purpose, without moving it (RESERVA with its
// items ITEMRE). Every item commits normal stock for as long as it exists (stock/compromissos.h), and
// items marked separated count apart. Users are told why a routine refused; it then answers false.
// The screen is TfrmReserva (stock/frmreserva.h).
#include <QList>
#include <QString>
#include <QStringList>

namespace Reservas {

inline constexpr int DireitoSeparacao = 54;
inline const QString MsgOutroUsuario = QStringLiteral("Essa Reserva é de outro usuário.");

// The signed-in user's name as reservations keep it (USUARIO.USU_NOME, cut to 20, trimmed).
QString NomeUsuarioAtual();

// A reservation's row as it was read: its changes and its removal claim it unchanged.
struct ReservaLida {
    int res_id = 0;
    bool existe = false;
    QString obs, usuario, usuario2;
    QString condicao;
    // "res_id=.. and" each column as read; a reservation never read matches nothing.
    QString Condicao() const;
};
ReservaLida LeReserva(int res_id);

// An administrator, or user 1 or user 2 of the reservation; otherwise MsgOutroUsuario.
bool DonoDaReserva(const ReservaLida& reserva);

// A new reservation of the signed-in user, its description asked; its key, or 0.
int NovaReserva();
// A new description; the changing user becomes user 1 and the date today.
bool AlteraReserva(int res_id);
// Asks first; the items go with it.
bool ApagaReserva(int res_id);

// Adds a quantity of the product, asked, when the normal stock still free holds it: a new item with its
// price asked, or, confirmed, more of the item already there.
bool InsereItem(int res_id, const QString& mat_id);
// Takes part or all of an item's quantity out, asked.
bool RemoveItem(int res_id, int ire_id);

// Marks every item of the reservation separated, or clears the marks; needs the separation right.
bool Separa(int res_id, bool separar);

// User 2 may only be chosen by an administrator or user 1.
bool PodeDefinirUsuario2(const ReservaLida& reserva);
// Writes the name of user `usu_id` as user 2 of the reservation as it was read; false, told, when it
// changed or went meanwhile.
bool GravaUsuario2(const ReservaLida& reserva, int usu_id);

// The "Relatório de Reservas de Estoque" lines of the reservations given, in that order.
QStringList LinhasRelatorio(const QList<int>& reservas);

} // namespace Reservas
