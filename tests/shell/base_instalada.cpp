#include "tests/shell/base_instalada.h"
#include "tests/support/caminhos_teste.h"

#include "core/conexao.h"
#include "core/criabanco.h"
#include "shell/base_nova.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/criabase_teste.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

struct Base {
    QTemporaryDir pasta;
    QString caminho;
    QSqlDatabase conexao;
};

std::unique_ptr<Base> base;

// Closed while the engine can still close the file, before the test main's folders go.
class FimDaBase : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (!base) return;
        FechaConexaoFirebird(base->conexao);
        base.reset();
    }
};

Base& Instalada() {
    if (base) return *base;
    auto nova = std::make_unique<Base>();
    nova->caminho = nova->pasta.filePath(QStringLiteral("zorb.fdb"));
    const ExecucaoCriaBase criacao =
        RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {nova->caminho});
    if (criacao.codigo != 0) throw std::runtime_error("zorb-criabase falhou: " + criacao.erros.toStdString());
    QString erro;
    // Left with its forced writes on, as handed over: the start-up turns them back on anyway.
    nova->conexao = AbreConexaoFirebird(nova->caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!nova->conexao.isOpen()) throw std::runtime_error("Base instalada não aberta: " + erro.toStdString());
    // The administrator sets his password at his first logon: here the tests' own, given beforehand.
    for (const QString& comando : DefineSenhaTeste(LoginAdministradorInicial, SenhaAdministradorInicialTeste))
        if (QSqlQuery consulta(nova->conexao); !consulta.exec(comando))
            throw std::runtime_error("Senha do administrador não definida: " +
                                     consulta.lastError().text().toStdString());
    base = std::move(nova);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FimDaBase);
    return *base;
}

} // namespace

QString CaminhoBaseInstalada() {
    return Instalada().caminho;
}

void ExecutaNaBase(const QString& comando) {
    QSqlQuery consulta(Instalada().conexao);
    if (!consulta.exec(comando))
        ADD_FAILURE() << comando.toStdString() << "\n" << consulta.lastError().text().toStdString();
}

QVariant ValorNaBase(const QString& comando) {
    QSqlQuery consulta(Instalada().conexao);
    if (!consulta.exec(comando)) {
        ADD_FAILURE() << comando.toStdString() << "\n" << consulta.lastError().text().toStdString();
        return {};
    }
    return consulta.next() ? consulta.value(0) : QVariant();
}
