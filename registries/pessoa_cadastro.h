#pragma once
// The one way a person is written with its CPF/CNPJ checked: the persons screen and every import
// (received NF-e, web orders, CT-e, the recipient dialog) go through it, so two registrations of one
// document, on any workstations, run one after the other and the second finds the first.
#include "core/bdfb.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

class TransacaoBanco;

// The values TTab_CLIENTE::Insert_Update writes; p_id 0 for a new person.
struct DadosPessoa {
    int p_id = 0;
    QString nome, apelido, cpfCnpj, ie, endereco, nro, complemento, bairro, cidade, uf, cep;
    QString pais = QStringLiteral("BRASIL");
    QString tel, fax, cel, contato, email, im;
    QChar transportadora = u'N';
    QString cliFor = QStringLiteral("C");
    QChar vendedor = u'N';
    int idVendedor = ValorNulo;
    double comissao = 0, limite = 0;
    int prazo = 0;
    QChar distribuidor = u'N';
    QDateTime cadastro, abertura;
    QChar ativo = u'S';
    // The VERSAO_REGISTRO (0 for NULL) the screen showed the person with; -1 when none was shown.
    int versaoLida = -1;
    // who withholds PIS/COFINS at source when paying the company; none: the stored one stays
    std::optional<QString> natRet;
};

// Writes `p` in `t`, the transaction open on the session's gateway (its first write, so that it can
// start over). With `confereDocumento` and a CPF/CNPJ, the company row is claimed first and another
// person holding that document looked for: its P_ID is the result and nothing is written. Otherwise 0,
// and a new person's P_ID, drawn from its generator, is left in p.p_id.
int GravaDadosPessoa(TransacaoBanco& t, DadosPessoa& p, bool confereDocumento);

// A new person unless one holds its CPF/CNPJ already: the P_ID of the one that does, or of the new
// one. Joins the transaction open on the gateway, else commits its own; a failure of the database was
// shown and throws AbortaSilencioso.
int CadastraPessoaUnica(DadosPessoa p);
