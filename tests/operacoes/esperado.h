#pragma once
// The expected files of an operation: one line per value the law asks of a document or a book,
//   XML|det[1]/imposto/ICMS/ICMS00/vICMS|41,00|<its rule>
//   EFD|C190[1]|07:VL_ICMS|41,00|<its rule>
//   EFD|C170|#|0|<its rule>               (how many lines of the register the file has)
//   EFD|K200[03=OPA1,05=1]|04:QTD|2|..|   (the register's line whose fields hold those values)
//   CONTRIB|M200[1]|08:VL_CONT_NC_REC|..|  (the EFD-Contribuições, fields as in the EFD's)
//   GNRE|guias/TDadosGNRE[2]/itensGNRE/item/receita|100102|..|   (the GNRE batch, from its root; "@tipo"
//   GNRE|guias/TDadosGNRE#|2|..|                                  an attribute, "#" how many such groups)
//   ANTECIPACAO|ITEM[1]|23:Diferença|..|  (the partial anticipation sheet's item rows, field k column k)
//   EVENTO|infEvento/detEvento/xCorrecao|..|  (the event or voiding sent to the authority, from the group
//                                              the path names first)
// and the comparison that names, for each difference, the file, the register or group, the field and
// both values.
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

struct ValorEsperado {
    QString arquivo; // the expected file and its line, "nfe.txt:4"
    QString fonte;   // "XML", "EVENTO", "EFD" (ICMS/IPI), "CONTRIB" (EFD-Contribuições), "ANTECIPACAO" or
                     // "GNRE" (the batch)
    QString onde;    // the XML path under infNFe or the batch's root, or the register and its occurrence
    QString campo;   // EFD: "07:VL_ICMS" or "#"
    QString valor;
    QString regra;
};

// Every esperado_*.txt of the folder; a malformed line is a difference of its own.
QList<ValorEsperado> LeEsperados(const QString& pasta, QStringList& diferencas);

// The differences of the note's XML (its infNFe), of the event sent for it, of the books' lines (by
// source) and of the GNRE batch (livros["GNRE"], its text) from the expected values, one text each.
QStringList Diferencas(const QList<ValorEsperado>& esperados, const QString& xml,
                       const QMap<QString, QStringList>& livros, const QString& evento = QString());

// An operation's operacao.txt: "chave=valor" lines in the file's order, '#' lines left out; a key may
// repeat ("item", "resposta").
QMultiMap<QString, QString> LeArquivoOperacao(const QString& pasta);

// A fault found and left to its mending: "falta=<where, as the differences name it: source, register or
// group, field>|<the fault>". Every difference naming it goes from `diferencas`, and the fault is
// returned to be shown as a skip; a fault no longer there becomes a difference, so that its line goes.
QStringList TiraFaltasAnotadas(const QList<QString>& faltas, QStringList& diferencas);

// A value no text at hand settles: "duvida=<source>|<where>[|<field>]|<what is missing and what would
// settle it>" in an expected file. It is never compared (the program's value is no source), and the
// trail shows as skipped with its words.
QStringList DuvidasAnotadas(const QString& pasta, QStringList& diferencas);

// The skip's words for the faults left open and the values no text settles; empty when there are none.
std::string Pendencias(const QStringList& faltas, const QStringList& duvidas);

// The folders below `raiz`, by name: one operation each, the parameters of a trail's test.
std::vector<std::string> PastasOperacoes(const QString& raiz);
