#pragma once
// NFC-e notes in the test database for the receipt: the company's receipt header, the installation's
// security code, notes with items and payments, and their XML signed with the QR code.
#include "fiscaldocs/nfce.h"
#include "tests/fiscaldocs/xml_nota_apoio.h"

#include <QString>
#include <QStringList>

inline const QString TokenTeste = QStringLiteral("ZORBTESTE0123456789ABCDEF");

class NFCeTeste : public NotaXMLTeste {
protected:
    void SetUp() override;
    void TearDown() override;

    // An NFC-e of two items (2 × 10,50 and 1 × 1.234,50) with a discount of 1,00, number `numero`.
    static void Venda(int not_id, qint64 numero, const QString& colunas = {}, const QString& valores = {});
    // The note's XML built, signed with the installation's code and the state's addresses, and kept in
    // NOT_XML as the transmission keeps it; the signed XML.
    static QString Assina(int not_id);
    static DadosNFCe Dados(int not_id, bool geraArquivo = true);
    // True when `esperadas` appear in `linhas` in that order (others may come between).
    static ::testing::AssertionResult NaOrdem(const QStringList& linhas, const QStringList& esperadas);
    static void Margem(const QString& valor);
    static int PaginasDoPdf(const QString& arquivo);
    // The message of a receipt kept as PDF on a machine without printers.
    static inline const QString SemImpressora =
        QStringLiteral("Nenhuma impressora instalada: o DANFE da NFC-e não foi impresso.");

private:
    ListaImpressoras impressorasAnteriores_;
};
