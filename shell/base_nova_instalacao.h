#pragma once
// What a new installation says of itself in ZORB_INSTALACAO.INI, read once when zorb-criabase makes the
// database, for the settings no screen writes: the NFC-e switch and its receipt header, the industrial
// establishment flag, and the accountant of the EFD files. Every key is optional:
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
//     [Contabilista]
//     Nome=MARIA CONTADORA
//     CPF=11144477735
//     CRC=BA012345O8
//     CNPJ=, CEP=, Endereco=, Numero=, Complemento=, Bairro=, Fone=, Fax=, Email=, CodigoMunicipio=
#include <QString>
#include <QStringList>

struct InstalacaoBaseNova {
    QStringList comandos; // the statements that write what the file gives
    QStringList feito;    // what they set, one line each, for the tool's report
};

// Reads and checks both sections; false with `erro` naming the key whose value can't be stored.
bool LeInstalacaoBaseNova(InstalacaoBaseNova& resultado, QString& erro);
