#pragma once
// A note found from a typed or imported number: by its access key where one is given, otherwise by
// model, series, number, issuer and direction; several matches are asked about (each named) or refused
// in words, never settled by the latest.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class EmitenteDocumento { Qualquer, Empresa, Terceiro };

struct DocumentoProcurado {
    qint64 numero = 0;
    // 44 digits: the document is this key's and nothing else counts.
    QString chave;
    QStringList modelos;  // empty: any model
    int serie = -1;       // -1: any series
    QString entradaSaida; // "E", "S" or empty
    EmitenteDocumento emitente = EmitenteDocumento::Qualquer;
    QString cnpjEmitente; // a third party's document, when known
    // The caller's own state, as SQL over NOTAS (alias n): authorised, not cancelled…
    QString condicao;
};

struct DocumentoAchado {
    int notId = 0;
    QString modelo;
    int serie = 0;
    qint64 numero = 0;
    QString entradaSaida;
    QString chave;
    QDateTime dh;
    QString pessoa;
};

// "NF-e (55) série 1 nº 1234, saída de 05/03/2024, JOSÉ DA SILVA"
QString DescreveDocumento(const DocumentoAchado& d);

// Every note answering `p`, oldest first.
QList<DocumentoAchado> DocumentosProcurados(const DocumentoProcurado& p);

enum class ResultadoBusca { Achado, NaoAchado, Varios, Desistiu };

// The one note `p` names. Several: with `pergunta` the user chooses among them, each named (cancelling
// gives Desistiu); without, Varios and `recusa` names them. NaoAchado with `recusa` saying what was sought.
ResultadoBusca LocalizaDocumento(const DocumentoProcurado& p, DocumentoAchado& achado, bool pergunta,
                                 QString& recusa);
