#pragma once
// Installation data: which customer, company and branches this copy serves, for the tree items that
// only some installations see, and the one developer computer that never sees the backup waiver. Kept
// beside the executable in ZORB_INSTALACAO.INI, so every workstation of the installation reads the same:
//
//     [Empresas]
//     ; the group's tax ids begin with these eight digits
//     Grupo=12345678
//     ; the one company of "Controle de RMA", and the branches of the two marketplace items
//     Empresa=12345678000190
//     Filial1=12345678000270
//     Filial2=12345678000350
//     ; gives the item "Planilha Integra"
//     Integrador=Integra
//     [Desenvolvimento]
//     Computador=ESTACAO1
//     ; per-company rules: each switch is a list of tax ids or eight-digit roots
//     [Interruptores]
//     GrupoVesko=12345678, 98765432000110
//     ; the database user (SYSDBA when not set) and password; a database on a server opens only with
//     ; the password scripts/servidor-firebird wrote here, an embedded one needs none
//     [Banco]
//     Usuario=SYSDBA
//     Senha=********
//
// A missing file or key matches nothing.
#include <QString>

inline const QString ArquivoInstalacao = QStringLiteral("ZORB_INSTALACAO.INI");

struct DadosInstalacao {
    QString Grupo; // digits only
    QString Empresa;
    QString Filial1;
    QString Filial2;
    QString Integrador;
    QString ComputadorDesenvolvedor;

    // By the digits of `cnpj`; an empty setting never matches.
    bool EhDoGrupo(const QString& cnpj) const;
    bool EhEmpresa(const QString& cnpj) const;
    bool EhFilial1(const QString& cnpj) const;
    bool EhFilial2(const QString& cnpj) const;
};

DadosInstalacao LeDadosInstalacao();

// Why ZORB_INSTALACAO.INI, when present, can't be read (a folder of that name, no permission to read it,
// a binary file, a broken line): the start-up's message, which says that the database password and the
// companies' switches in it are not applied; empty when it reads or is missing.
QString ProblemaArquivoInstalacao();

// The database user and password: [Banco] Usuario (SYSDBA when not set) and Senha (empty when not set:
// nothing in the program stands in for it).
struct AcessoBanco {
    QString usuario;
    QString senha;
};
AcessoBanco LeAcessoBanco();
// Why `banco` (as ZORB.CS names it) can't be opened for want of [Banco] Senha, in words naming the file and
// the script that writes it: a database on a server with no password set; empty otherwise.
QString FaltaSenhaBanco(const QString& banco);

// [Banco] Senha as the installation file holds it (empty when not set): the one reading of it, which
// scripts/servidor-firebird gets through zorb-instalacao.
QString SenhaBancoConfigurada();
// Stores `senha` as [Banco] Senha, changing only that line (every other one, comments included, stays),
// the file owner-only (0600). A file the program refuses is left as it is. Checked before it is written: the
// file kept is one the program takes and reads this password from. Empty when done, else why not.
QString GravaSenhaBanco(const QString& senha);

// True when `cnpj` is named by the switch `nome` of [Interruptores], by its whole tax id or by the
// eight-digit root of its group.
bool InterruptorEmpresa(const QString& nome, const QString& cnpj);
// The same for the session's company (CNPJEmpresa).
bool InterruptorDaEmpresa(const QString& nome);

// A per-company value: the key of section `secao` named by the company's whole tax id or, failing it, by
// its eight-digit root, as in
//     [CPRB]
//     ; the activity of the contribution on revenue (see taxrules/aliquotas_contribuicoes.h)
//     12345678000195=85444900
// Empty when neither is set.
QString ValorDaEmpresa(const QString& secao, const QString& cnpj);
