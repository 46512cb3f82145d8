#pragma once
// Lines of fixed-pitch text laid on PDF pages, as the label of a product serial and the service order
// of a repair are printed.
#include <QPageLayout>
#include <QString>
#include <QStringList>

struct FormatoPdfTexto {
    QPageLayout pagina;
    QString fonte; // family; any fixed-pitch font when it is missing
    qreal pontos = 10;
    QString titulo;
};

// Writes `linhas` to `arquivo`, a new page whenever one is full. The file is completed under a
// temporary name and only then takes the place of an older one. False when it could not be written.
bool GravaPdfTexto(const QString& arquivo, const QStringList& linhas, const FormatoPdfTexto& formato);
