#pragma once
// The product registry's tests: a clean product table, the company of each case and a screen with a
// new product ready to save.
#include "registries/frmestoque.h"
#include "tests/registries/banco_cadastros.h"

#include <QString>

#include <memory>
#include <ostream>

// Readable failures.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

class Produtos : public BancoCadastros {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company's state and CONFIG.PRO_COM_REDUCAO.
    static void Empresa(const QString& uf, bool comReducao = false);
    // A shown screen in the insert state with every field valid: type MATERIAL REVENDA, origin 0,
    // NCM 9403.20.00 (on no state list).
    static std::unique_ptr<TfrmEstoque> NovaTela(const QString& codigo = QStringLiteral("P-1"));
    // Saves a valid new product through the screen; its MAT_PK.
    static int Cadastra(const QString& codigo, const QString& ncm = QStringLiteral("9403.20.00"));
    // A column of the product coded `codigo`.
    static QVariant Coluna(const QString& codigo, const QString& coluna);
};
