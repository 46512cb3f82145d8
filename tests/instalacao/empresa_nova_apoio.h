#pragma once
// A new installation's company as its screen saves it: the README's trial state registration and an
// address in Salvador, checked by the screen's rules, then the session reads it as the start-up does.
#include "shell/empresa_regras.h"

#include <QString>

#include <gtest/gtest.h>

inline void GravaEmpresaNova(const QString& cnpj, const QString& nome) {
    const EmpresaGravada lida = LeEmpresaGravada();
    DadosEmpresa empresa = DadosEmpresaDe(lida);
    empresa.cnpj = cnpj;
    empresa.ie = QStringLiteral("47615845");
    empresa.nome = nome;
    empresa.municipio = QStringLiteral("Salvador");
    empresa.logradouro = QStringLiteral("AVENIDA SETE DE SETEMBRO");
    empresa.numero = QStringLiteral("120");
    empresa.bairro = QStringLiteral("CENTRO");
    empresa.cep = QStringLiteral("40060001");
    empresa.contato = QStringLiteral("MARIA");
    empresa.telefone = QStringLiteral("7133334444");
    empresa.codigoFiscal = QStringLiteral("0");
    ASSERT_TRUE(ValidaEmpresa(empresa).Aceito()) << ValidaEmpresa(empresa).mensagem.toStdString();
    ASSERT_TRUE(GravaEmpresa(lida, empresa));
    RecarregaEmpresaSessao();
}
