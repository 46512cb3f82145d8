#pragma once
// The lot tests' fixture: the workstation works as user 9001 (without rights when the test asks) and
// gets its user and rights back; the production rows are emptied before and after each test, and no
// scripted answer may be left over.
#include "core/varglobal.h"
#include "tests/production/banco_producao.h"
#include "tests/support/dialogos_roteiro.h"

#include <QString>

#include <array>

#include <gtest/gtest.h>

class TesteLotes : public ::testing::Test {
protected:
    enum DireitosDoTeste { ComDireitos, SemDireitos };

    TesteLotes(const QString& login, DireitosDoTeste direitos) : login_(login), direitos_(direitos) {}

    void SetUp() override {
        Limpa();
        usuarioAntes_ = IdUsuario;
        IdUsuario = 9001;
        direitosAntes_ = Direitos;
        if (direitos_ == SemDireitos) Direitos.fill(QChar());
        InsereUsuario(9001, login_);
        Roteiro().Limpa();
    }
    void TearDown() override {
        Limpa();
        IdUsuario = usuarioAntes_;
        Direitos = direitosAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    // The rows of the test's own tables, emptied before the production ones.
    virtual void LimpaTabelas() {}
    void Limpa() {
        LimpaTabelas();
        EsvaziaProducao();
    }

private:
    QString login_;
    DireitosDoTeste direitos_;
    int usuarioAntes_ = 0;
    std::array<QChar, QuantidadeDireitos> direitosAntes_;
};
