#pragma once
// What the library's parts share: an opened PKCS#12 certificate.
#include "fiscaldocs/utilnfe.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

struct CertificadoAberto {
    QString nome;
    QByteArray pkcs12; // the file's bytes, for libcurl and xmlsec
    QString senha;
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509) * cadeia = nullptr;

    CertificadoAberto() = default;
    CertificadoAberto(const CertificadoAberto&) = delete;
    CertificadoAberto& operator=(const CertificadoAberto&) = delete;
    ~CertificadoAberto();

    // The holder's certificate in base64 DER, as KeyInfo carries it.
    QByteArray CertificadoBase64() const;
};

// The tax id in a holder's name "NAME:CNPJ" (ICP-Brasil), else the first 14-digit run; empty when none.
QString CnpjDoTitular(const QString& nomeTitular);
