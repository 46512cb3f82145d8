#pragma once
// The per-note dialogs' tests: notes from 7600, persons from 8060, payment conditions from 760,
// accreditors from 70, coupons and equipment from 760, on top of the note fixture.
#include "core/dialogos.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/administrador_teste.h"

#include <memory>

class BancoDialogos : public BancoNota {
protected:
    void SetUp() override;

    // A value prompt answered with `valor`, or cancelled.
    static void RespondeValor(double valor, const QString& contem = {});
    static void CancelaValor(const QString& contem = {});
    // The texts of the message boxes shown so far.
    static QStringList Mensagens();
    // Rows of a count(*) query.
    static int Conta(const QString& consulta);
};
