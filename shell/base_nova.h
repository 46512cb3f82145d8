#pragma once
// The rows a new database needs before the program can start on it.
#include <QDate>
#include <QString>

// The first administrator of a new database. He has no password (SenhaADefinir): whoever first signs in
// with this login sets it, so no installation opens with a password anyone knows.
inline const QString LoginAdministradorInicial = QStringLiteral("ADMIN");

// The stock places every installation has: code and name. Places 0 (no movement) and 10 (none in use)
// have no row, so no list offers them.
struct LocalEstoque {
    int codigo;
    const char* nome;
};
inline constexpr LocalEstoque LocaisEstoqueIniciais[] = {
    {-1, "EST. TERCEIROS"},     {1, "NORMAL"},    {2, "NÃO CONFORME"},
    {3, "ASSISTÊNCIA TÉCNICA"}, {4, "ESCRAPE"},   {5, "ESTOQUE X"},
    {6, "ESTOQUE Y"},           {7, "ESTOQUE Z"}, {9, "EMP"},
    {999, "ATIVO FIXO"},
};

// Through Bdfb, in one transaction: the company configuration of the given state (its tax id left
// empty, so the first start asks for the company's data) with finance on or off, the stock places, the
// installation row stamped with `versao` and the program's structure level, and the administrator with every
// right and no password yet. False, with nothing written, when it fails.
bool PreencheBaseNova(const QString& uf, QDate versao, bool financeiro = true);
