#include "production/pdf_texto.h"

#include "core/gravaarquivo.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>

namespace {

bool EscrevePdfTexto(QIODevice& destino, const QStringList& linhas, const FormatoPdfTexto& formato) {
    {
        QPdfWriter pdf(&destino);
        pdf.setResolution(300);
        pdf.setPageLayout(formato.pagina);
        if (!formato.titulo.isEmpty()) pdf.setTitle(formato.titulo);
        pdf.setCreator(QStringLiteral("Zorb"));
        QPainter pintor;
        if (!pintor.begin(&pdf)) return false;
        QFont fonte(formato.fonte);
        fonte.setStyleHint(QFont::TypeWriter);
        fonte.setPointSizeF(formato.pontos);
        pintor.setFont(fonte);
        const int altura = pintor.fontMetrics().lineSpacing();
        const int porPagina = qMax(1, pdf.height() / altura);
        int y = 0;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            if (i > 0 && i % porPagina == 0) {
                pdf.newPage();
                y = 0;
            }
            y += altura;
            pintor.drawText(0, y, linhas[i]);
        }
        if (!pintor.end()) return false;
    }
    return true;
}

} // namespace

bool GravaPdfTexto(const QString& arquivo, const QStringList& linhas, const FormatoPdfTexto& formato) {
    return GravaArquivoPorDispositivo(
        arquivo, [&](QIODevice& destino) { return EscrevePdfTexto(destino, linhas, formato); });
}
