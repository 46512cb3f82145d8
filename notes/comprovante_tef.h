#pragma once
// The card-payment receipts of the web sales system reprinted from the note screen: the receipt of an
// order, a service order or a loose document (and of their cancellation), fetched from the system's
// printing servlet and printed on the receipt printer.
#include <QString>
#include <QStringList>

// The receipt's lines in the servlet's page: the element comprovanteTef split at "§", each without the
// double quotes that end or start it, trimmed.
QStringList LinhasComprovanteTef(const QString& pagina);

struct ComprovanteTef {
    const char* caption;
    const char* consulta; // the query's start
    const char* numero;   // how the number is asked
};
// The five receipt items in menu order.
const ComprovanteTef* ComprovantesTef(int& quantos);

namespace NotaS {
// Asks the number, fetches the receipt and prints it; tells when there is none.
void ImprimeComprovanteTef(const ComprovanteTef& c);
} // namespace NotaS
