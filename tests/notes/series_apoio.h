#pragma once
// Notes with serial-controlled products "ENS…" and their serials (NS_PROD, NS_COMP, NS_FAB) for the
// serial and confirmation tests: notes 7930 to 7989.
#include "tests/notes/estoque_nota_apoio.h"

#include <QChar>
#include <QString>

#include <functional>

class BancoSeriesNota : public BancoEstoqueNota {
protected:
    void SetUp() override;
    void TearDown() override;
    // A product "ENS…" whose registry marks it `mat_ns` (C, P or F), NCM 8471.30.12, sold by the unit.
    static void ProdutoSerie(const QString& mat, const QString& mat_ns);
    // A product serial linked to the note's exit (pending "EN") or entry (created "0"); its key.
    static int SerieProduto(const QString& mat, int not_id, bool saida);
    static int SerieComponente(const QString& mat, int not_id, bool saida);
    static int SerieFabricante(const QString& mat, int not_id, bool saida);
    static QString SituacaoProduto(int nsp_id);
    static int SeriesSaida(int not_id);
    // A note's XML is checked against the schema before it is numbered: the company as an issuer, the
    // program's version and the sale's operation text (NAT_OP_ID 1).
    static void PreparaEmissao();
    // What the schema asks of note `id` beyond its totals: a recipient, the operation's text, its items'
    // units and PIS/COFINS situation.
    static void CompletaEmissao(int id);

private:
    static void Limpa();
};

// The sale races' session: the company's certificate, no authority to reach, finance on, a customer
// with ample credit and a product without serials, the generators past the fixtures' own keys, and the
// product's IBPT row; the receivables of notes 7000 to 7999 go at the end.
class BancoCorridaVendas : public BancoSeriesNota {
protected:
    BancoCorridaVendas(int cliente, const char* nomeCliente, QString produto)
        : cliente_(cliente), nomeCliente_(nomeCliente), produto_(std::move(produto)) {}
    void SetUp() override;
    void TearDown() override;

private:
    int cliente_;
    const char* nomeCliente_;
    QString produto_;
    std::function<QChar(const QString&)> statusAntes_;
    QChar financeiroAntes_;
};
