#pragma once
// A return (of a sale, our entry; of a purchase, our exit) takes its items from the note it gives back, in
// the proportion returned: the same base, rate and values as that note, so what the return credits or
// debits undoes what the returned note did (Convênio ICMS 54/2000; the return "anula todos os efeitos" of
// the operation it returns).
#include "core/moeda.h"
#include "core/parte_devolvida.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

class TransacaoBanco;

// One item of the returned note, with its values as that note states them and what is left to return.
struct ItemDevolvivel {
    int itnId = 0;
    QString matId, descricao, ncm;
    QString cst;
    int cfop = 0;     // the returned note's item CFOP: it tells the purpose of the goods
    double preco = 0; // ITN_PRVEN, with its ten decimals
    Moeda quantidade;
    Moeda devolvida; // by the returns numbered, neither cancelled nor denied, and by the return being made
    // The item's figures in the returned note.
    Moeda produtos, desconto, frete, seguro, despesa;
    Moeda rbc, aliqIcms, bcIcms, icms;
    Moeda mva, rbcSt, aliqSt, bcSt, st;
    Moeda aliqIpi, bcIpi, ipi;
    Moeda aliqIcmsDestacado, icmsDestacado;

    Moeda Restante() const { return quantidade - devolvida; }
};

struct NotaDevolvida {
    int notId = 0;
    QString chave;  // its access key, by which returns may refer to it
    QString recusa; // why the note can't be returned; empty when it can
    // how the note is named to the user: its model, series and number, its day and its partner
    QString modelo, serie, numero, pessoa;
    QDate dia;
    std::vector<ItemDevolvivel> itens;
    // each product's units returned from this note by the returns numbered, neither cancelled nor denied,
    // and by this one: what they can't take from the other notes they name
    std::map<QString, Moeda> devolvidas;
};

// The note `devolvida` as the return `devolucao` may take it: a confirmed note, not cancelled, of the same
// partner and of the other direction (a sale for a return of a sale), with what each item has left.
NotaDevolvida LeNotaDevolvida(int devolucao, int devolvida);
// The note of the company's database that carries the access key `chave`; 0 when none.
int NotaPelaChave(const QString& chave);
// The note of model, series and number that the return `devolucao` may give back: of its partner, in the
// other direction (our sale, the supplier's note we entered); 0 when none.
int NotaPeloNumero(int devolucao, int modelo, int serie, qint64 numero);

// Why the return `devolucao` can't be confirmed: a product it takes from the notes it refers to beyond what
// is left of it there, now that other returns of those notes may have been numbered (a return naming
// several notes taking from any of them); empty when nothing.
QString ExcessoNaDevolucao(int devolucao);
// The same inside the confirmation's transaction `t`, refused there in its words: the notes it refers to,
// and those whose units it shares with other returns, claimed first, so that another return of them
// confirmed at the same time waits for this one to end and then counts it. The claim goes with the
// transaction, committed or undone.
void ConfereDevolucaoNaConfirmacao(TransacaoBanco& t, int devolucao);

// Fills the return `devolucao` (a quote held by this workstation) with the items of `devolvida` in the
// quantities given by ITN_ID (0 or absent: not returned) and sums its totals, all in one transaction. A
// quantity above what is left, or a note that can't be returned, is refused in words before anything is
// written (AbortaSilencioso, the user told).
void PreencheDevolucao(int devolucao, int devolvida, const std::map<int, Moeda>& quantidades);
