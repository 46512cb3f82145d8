#pragma once
// The reference tables published on the maker's web server (or the folder of the shipped copy): countries,
// cities, postal-code ranges, TIPI (which also fills the NCM registry), CEST, Sergipe's MVA margins, the
// common units of measure, the NF-e payment forms (by their tPag codes) and the IBPT tax-burden table. Each
// routine takes the server's address (without a trailing slash), fetches its file, checks it whole and then
// replaces its table in one transaction: a failed or partial download or a bad line (named by its number)
// keeps the old rows. Each reports its own problems through the message box.
#include <QString>
#include <QStringList>

void AtualizaTabelaPais(const QString& servidor);
void AtualizaTabelaCidade(const QString& servidor);
void AtualizaTabelaCep(const QString& servidor);
void AtualizaTabelaTipiCest(const QString& servidor);
void AtualizaTabelaMvaSe(const QString& servidor);
// Units and payment forms only add the codes missing: the user edits both tables.
void AtualizaTabelaUnidades(const QString& servidor);
void AtualizaTabelaFormasPagamento(const QString& servidor);
void AtualizaTabelaIBPT(const QString& servidor);

struct ArquivoTabela {
    bool baixado = false;
    QStringList linhas;
    QString erro; // when not downloaded: the address and why, for the message box
};
// The lines of a text file on `servidor`, a web address or a local folder laid out as the server.
ArquivoTabela BaixaLinhasTabela(const QString& servidor, const QString& caminho);

// Registers the routines under the names of the tree ("TdmoB.AtualizaTabelaPais" ...), each on the
// server of ZORB_INSTALACAO.INI.
void RegistraTabelasReferencia();
