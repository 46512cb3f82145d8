#pragma once
// Notes written into the test database for the note XML: the company in Salvador (BA), its accountant,
// a few municipalities and operation texts, products, recipients and items; the XML built, signed with
// the test certificate and validated against the official schema.
#include "fiscaldocs/xml_nota.h"
#include "tests/fiscaldocs/nfe_apoio.h"

#include <QString>
#include <QStringList>

class NotaXMLTeste : public BancoNFe {
protected:
    void SetUp() override;
    void TearDown() override;

    // The instalments the note screen would plan for the note being built (the notes folder's rule is
    // installed by the program, not by this binary): due dates dd/mm/yyyy and values with a comma.
    static inline QStringList datasParcelas, valoresParcelas;

    // CONFIG with the environment `ambiente` (1 production, 2 homologation).
    static void Empresa(int ambiente = 2);
    static void Produto(const QString& mat_id, const QString& ncm, const QString& colunas = {},
                        const QString& valores = {});
    // NOTAS_DEST of the note.
    static void Destinatario(int not_id, const QString& documento, const QString& ie,
                             const QString& municipio, const QString& colunas = {},
                             const QString& valores = {});
    // An item of note `not_id`; `cst` is the origin digit and the CST (or CSOSN).
    static void Item(int itn_id, int not_id, const QString& mat_id, double quant, double preco, int cfop,
                     const QString& cst, const QString& colunas = {}, const QString& valores = {});

    // The document joined, asserting MontaXML finished it; `chave` gets the access key.
    static QString Monta(int not_id, QString* chave = nullptr);
    // Signs (an NFC-e with its QR code) and validates against nfe_v4.00.xsd; the schema's errors, empty
    // when valid.
    static QString ErrosSchema(const QString& xml, bool nfce = false);
    // The text of the first <tag>…</tag>, searched inside the first <grupo>…</grupo> when given.
    static QString Valor(const QString& xml, const QString& tag, const QString& grupo = {});
    static int Conta(const QString& xml, const QString& tag);
    // Each total of ICMSTot that the items also carry, against the sum of the items' values: one line per
    // total that differs, empty when every total is exactly the sum of its items.
    static QString TotaisDiferemDosItens(const QString& xml);
    // vNF against the authority's sum of ICMSTot (products less discount, plus substitution, freight,
    // insurance, other costs, II and IPI): empty when they agree.
    static QString VNFDifereDaSoma(const QString& xml);

private:
    ParcelasNotaXML parcelasAnteriores_;
};
