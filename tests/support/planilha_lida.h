#pragma once
// An .xlsx file read back for checks: the first sheet's cells with their formats, the merged blocks
// and the column widths, taken from the file's XML (unzip -p).
#include <QString>
#include <QStringList>

#include <map>

struct CelulaLida {
    QString valor;   // as stored; a shared text resolved
    QString tipo;    // the cell's t attribute: "s" text, "" number or date, "str" a formula's text
    QString formula; // without the leading "="
    QString formato; // number-format code, "General" for none
    bool negrito = false;
    QString fundo; // RRGGBB of a solid fill; empty for none
    bool borda = false;

    bool Texto() const { return tipo == QLatin1String("s") || tipo == QLatin1String("inlineStr"); }
    double Numero() const { return valor.toDouble(); }
};

struct PlanilhaLida {
    std::map<QString, CelulaLida> celulas; // by reference, "B3"
    QStringList mesclas;                   // "C2:F2"
    std::map<int, double> larguras;        // by 1-based column
    std::map<int, QString> formatosColuna; // by 1-based column

    bool Tem(const QString& ref) const { return celulas.count(ref) > 0; }
    // An empty cell when there is none.
    const CelulaLida& operator[](const QString& ref) const;
};

// Fails the test when the file can't be read.
PlanilhaLida LePlanilha(const QString& arquivo);
