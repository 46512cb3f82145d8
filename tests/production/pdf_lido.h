#pragma once
// A PDF the program wrote, read back: its pages and the text it draws, line by line, decoded through the
// fonts' ToUnicode maps (the pages' streams are inflated first).
#include <QString>
#include <QStringList>

struct PdfLido {
    bool valido = false; // begins with %PDF-
    int paginas = 0;
    QStringList linhas; // one per text object, in drawing order
};

PdfLido LePdf(const QString& arquivo);
