#pragma once
// Notes that move stock: the note fixture plus stock places, products "EN…", balances, processes, the
// ledger rows of the tests' products, and an operator that knows the day's authorisation code.
#include "core/dialogos.h"
#include "core/moeda.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/administrador_teste.h"

#include <memory>

class BancoEstoqueNota : public BancoNota {
protected:
    void SetUp() override;
    void TearDown() override;

    // The product's balance in the place, as the stock routines see it.
    static Moeda Saldo(int est_id, const QString& mat_id);
    static void DefineSaldo(int est_id, const QString& mat_id, double saldo);
    // A process of the person, open, opened by a note of `cfop`; its number.
    static int Processo(int p_id, const QString& tipo, int cfop, int not_id = 0);
    static Moeda NoProcesso(int processo, const QString& mat_id);
    // The sum of the ledger rows of type 1 the note wrote for the product.
    static double Razao(int not_id, const QString& mat_id);

private:
    QString cnpjAntes_;
    int idUsuarioAntes_ = 0;
};
