#pragma once
// The fiscal-document tests' session: the company, a certificate store with self-signed PKCS#12
// certificates made at run time, the official schemas, and the scripted dialogs checked empty after
// every test.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>

inline const QString CnpjTeste = QStringLiteral("12345678000195");
inline const QString SenhaCertificadoTeste = QStringLiteral("segredo");

// A self-signed RSA certificate for "EMPRESA TESTE:<cnpj>" valid from `de` to `ate`, saved as
// <store>/<nome>.pfx under `senha`.
void CriaCertificadoTeste(const QString& nome, const QString& cnpj, const QDateTime& de, const QDateTime& ate,
                          const QString& senha = SenhaCertificadoTeste);
QString PastaCertificadosTeste();
// One key of the installation file ([NFe]/..., [NFeEnderecos]/...); an empty value removes it.
void ConfiguraInstalacao(const QString& chave, const QString& valor);
// Several keys at once: the file is written once (each write waits for the disk).
void ConfiguraInstalacao(const QList<QPair<QString, QString>>& chavesValores);

// The session of the fiscal-document tests without a fixture (other folders' tests call it): the
// company's tax id and state, no library yet, an empty certificate store and the installation file
// naming the store and the schemas.
void PreparaSessaoNFe();
// PreparaSessaoNFe, then the company's valid certificate in its store, chosen, with its password kept,
// and its NFC-e security code: what a note's confirmation signs with.
void InstalaCertificadoEmpresaTeste();

// The company as an issuer the schema takes, in homologation: its CONFIG row in Salvador (BA) with its
// address and registration, the city in the IBGE table, and one accountant.
void EmpresaEmitenteTeste();
// A recipient in Salvador (BA) with its CNPJ and state registration, the copy note `not_id` keeps.
void DestinatarioTeste(int not_id);

class SessaoNFe : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The fiscal-document tests that read and write notes.
class BancoNFe : public SessaoNFe {
protected:
    void SetUp() override;
    // A note row with the columns given ("not_num=5,not_serie=1"); NOT_UF "BA" and NOT_DH 05/03/2024.
    static void Nota(int not_id, const QString& colunas = {}, const QString& valores = {});
};
