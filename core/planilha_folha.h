#pragma once
// The sheet TPlanilha builds in memory, and how it becomes an .xlsx file (core/planilha_arquivo.cpp).
#include "core/planilha.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <utility>
#include <vector>

struct CelulaPlanilha {
    enum class Valor { Vazio, Texto, Numero, Data, Formula };
    Valor tipo = Valor::Vazio;
    QString texto; // the text, or the formula
    double numero = 0;
    QDateTime data;
    QString formato; // number-format code; empty for the general one
    bool negrito = false;
    int fundo = -1; // 0xRRGGBB; -1 none
    bool borda = false;
};

struct BlocoMesclado {
    int linha1, coluna1, linha2, coluna2; // 0-based, inclusive
    bool Contem(int linha, int coluna) const {
        return linha >= linha1 && linha <= linha2 && coluna >= coluna1 && coluna <= coluna2;
    }
    bool Cruza(const BlocoMesclado& b) const {
        return linha1 <= b.linha2 && b.linha1 <= linha2 && coluna1 <= b.coluna2 && b.coluna1 <= coluna2;
    }
};

struct TPlanilha::Folha {
    std::map<std::pair<int, int>, CelulaPlanilha> celulas; // by 0-based (row, column)
    std::map<int, QString> formatoColuna;
    std::vector<BlocoMesclado> mesclas;

    // The cell, created with its column's format when new.
    CelulaPlanilha& Celula(int linha, int coluna);
    // Null when Tipos never gave the column a code.
    const QString* FormatoDaColuna(int coluna) const;

    // Column widths in characters, from what the cells show, as the spreadsheet's auto-fit does:
    // merged cells don't count.
    std::map<int, double> LargurasAjustadas() const;
    // The value a formula shows, for the programs that don't recalculate on opening: SUM and COUNT
    // over one block; 0 for anything else.
    double ResultadoFormula(const QString& formula, int profundidade = 0) const;
    // False when the file couldn't be written.
    bool Grava(const QString& arquivo, const std::map<int, double>& larguras) const;
};

// Excel's serial day number of a date and time.
double SerialPlanilha(const QDateTime& data);
// The 0-based column of column letters; -1 for anything else.
int IndiceColuna(const QString& letras);
