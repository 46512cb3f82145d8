#pragma once
// The NFC-e configuration: the company's security code (CSC) that signs the QR code, and the state
// addresses of the QR-code page and of the consultation by access key printed on the receipt.
//
// Installation data, in ZORB_INSTALACAO.INI beside the executable:
//
//     [NFCeCSC]
//     ; <tax id or its eight-digit root>_<environment>_Id / _Token; the whole tax id wins over the root
//     12345678000195_1_Id=000001
//     12345678000195_1_Token=0123456789ABCDEF0123456789
//     12345678_2_Token=...
//     [NFCeEnderecos]
//     ; <state>_QRCode_<environment> and <state>_Consulta_<environment> override the built-in table
//     BA_QRCode_2=http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx
//
// Environment 1 is production; anything else is homologation.
#include <QString>

// The identifier is always given (six digits, "000001" when none is configured); the token is empty
// when the tax id has none for the environment, and such a company can't issue NFC-e.
void RetornaCSC(const QString& cnpj, int ambiente, QString& idCSC, QString& token);

// Base address of the state's QR-code page; empty for a state without one (SC, unknown states).
QString UrlQRCodeNFCe(const QString& uf, const QString& ambiente);
// The consultation address printed on the receipt; empty for a state without one.
QString UrlConsultaChaveNFCe(const QString& uf, const QString& ambiente);
