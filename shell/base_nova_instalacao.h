#pragma once
// What an installation says of itself in ZORB_INSTALACAO.INI, for the settings no screen writes: the NFC-e
// switch and its receipt header, the industrial establishment flag, fractional quantities, and the
// accountant of the EFD files. zorb-criabase writes them into a new database; the server copy's start-up
// writes those that changed into its existing one. Every key is optional:
//
//     [Empresa]
//     ; S turns the NFC-e on; the receipt's header: trade name, short name and two free lines
//     NFCe=S
//     NomeFantasia=LOJA ZORB
//     NomeAbreviado=ZORB LTDA
//     CabecalhoNFCe1="AV SETE DE SETEMBRO, 120 - CENTRO"
//     CabecalhoNFCe2=SALVADOR - BA
//     ; S for an industrial establishment (IPI taxpayer)
//     Industrial=S
//     ; S lets quantities have decimals (selling by weight)
//     QuantidadeFracionada=S
//     [Contabilista]
//     Nome=MARIA CONTADORA
//     CPF=11144477735
//     CRC=BA012345O8
//     CNPJ=, CEP=, Endereco=, Numero=, Complemento=, Bairro=, Fone=, Fax=, Email=, CodigoMunicipio=
#include <QString>
#include <QStringList>

class TBdfb;

// Beside the installation file: one dated line for every value the start-up changed in the database.
inline const QString ArquivoRegistroInstalacao = QStringLiteral("ZORB_INSTALACAO.LOG");
// Adds those lines, each dated.
void AnexaRegistroInstalacao(const QStringList& linhas);

struct InstalacaoBaseNova {
    QStringList comandos; // the statements that write what the file gives
    QStringList feito;    // what they set, one line each, for the tool's report
};

// Reads and checks both sections; false with `erro` naming the key whose value can't be stored.
bool LeInstalacaoBaseNova(InstalacaoBaseNova& resultado, QString& erro);

// Writes into an existing database the file's values that differ from it, in one transaction, and adds
// them to ArquivoRegistroInstalacao; `mudancas` says what changed. False with `erro` when a value can't
// be stored or the write failed (nothing changed then).
bool AplicaInstalacaoBaseExistente(TBdfb& bd, QStringList& mudancas, QString& erro);
