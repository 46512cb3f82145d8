#pragma once
// The head office's merge of its branches' EFD-Contribuições files ("Sped_Contrib_Filial_" + branch tax
// id + "_" + year + "_" + month + ".txt" in c:\Sped_Contrib_Filiais\), one routine per block or total.
// The branches are the rows of SPED_0140 other than row 1, in tax-id order, read with their files by the
// run's first merge (ExecucaoSpedContribuicoes::filiais) through the reader of regular files. The head
// office's file is made only with every branch's file (FiliaisSemArquivoSpedContribuicoes); called on their
// own, the 0140 and 0500 routines tell one that could not be read, with its cause, and every routine skips
// it.
#include <QString>

struct ExecucaoSpedContribuicoes;

inline const QString PastaArquivosFiliais = QStringLiteral("c:\\Sped_Contrib_Filiais\\");

// The refusal naming every branch whose file could not be read, each with its cause (missing, empty, too
// large, a pipe, a link or a folder in its place), or is not the branch's file of the month (its 0000 names
// another CNPJ or period, or there is no 0000); empty when all were read.
QString FiliaisSemArquivoSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The branches' 0111 totals into total, non-taxed and export revenue.
void ImportaFilial0111(ExecucaoSpedContribuicoes& e);
// A 0140 line per branch from SPED_0140 and its 0150, 0190, 0200, 0400 and 0450 lines (each group from
// the file's end) into the file list; answers the lines added.
int ImportaFilial0140(ExecucaoSpedContribuicoes& e);
// The branches' 0500 lines the accounts list lacks; answers the lines added.
int ImportaFilial0500(ExecucaoSpedContribuicoes& e);
// The establishment line and the block's lines of every branch with a file.
void ImportaFilialBlocoA(ExecucaoSpedContribuicoes& e);
void ImportaFilialBlocoC(ExecucaoSpedContribuicoes& e);
void ImportaFilialBlocoD(ExecucaoSpedContribuicoes& e);
// Block F: F100 and F600, their withholdings added to the head office's.
void ImportaFilialBlocoF(ExecucaoSpedContribuicoes& e);
void ImportaFilialBlocoP(ExecucaoSpedContribuicoes& e);
// The branches' M410 amounts, under their M400 CST, into the exempt-revenue pairs.
void ImportaFilialM400(ExecucaoSpedContribuicoes& e);
