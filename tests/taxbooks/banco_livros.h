#pragma once
// The tax-books tests' database: the program's structure, made once for the binary, and the registry
// rows the EFD writers read. Each test uses keys of its own.
#include <QString>

void PreparaBancoLivros();

struct ParticipanteTeste {
    int id;
    QString nome;
    QString pfpj = QStringLiteral("J");
    QString documento = {};
    QString ie = {};
    QString uf = QStringLiteral("SP");
    QString cidade = QStringLiteral("SAO PAULO");
    QString endereco = QStringLiteral("RUA UM");
    QString numero = {};
    QString complemento = {};
    QString bairro = {};
    QString pais = {}; // P_COD_PAIS; empty leaves it null
};
void InsereParticipante(const ParticipanteTeste& p);

void InsereMaterialSped(int mat_pk, const QString& mat_id, const QString& descricao, const QString& unidade,
                        const QString& ncm, const QString& tipop);
void InsereUnidade(const QString& un_id, const QString& nome);
void InsereCidade(int codigo, const QString& uf, const QString& nome);
void InsereServicoSped(const QString& codigo, const QString& descricao);
// The services the documents' items name (SERV1, SERV7, SERV8, SERV9), registered for register 0200 when
// missing.
void GaranteServicosSped();
void InsereContaSped(int spe_id, const QString& cod_cta, const QString& nome);

// The one item of note `id`, keyed `id` too: one unit at 100,00 of CFOP 5102, its ICMS 10,00 on 100,00.
void InsereItemVendaTeste(int id);
// The text as an SQL literal, or null for a null QString.
QString LiteralTeste(const QString& texto);
