#include "core/planilha_folha.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

// The spreadsheet's limit for the text of one cell.
constexpr int TextoMaximo = 32767;
constexpr double LarguraMaxima = 255;
// Formulas that sum sums are followed this deep.
constexpr int ProfundidadeMaxima = 8;

// 1234567.5 with two decimals: "1.234.567,50".
QString ComMilhares(double valor, int casas) {
    QString texto = QString::number(std::fabs(valor), 'f', casas).replace('.', ',');
    const qsizetype virgula = texto.contains(',') ? texto.indexOf(',') : texto.size();
    for (qsizetype i = virgula - 3; i > 0; i -= 3)
        texto.insert(i, '.');
    return valor < 0 ? '-' + texto : texto;
}

// Roughly what the cell shows, for the column width.
QString TextoMostrado(const CelulaPlanilha& c, double valor) {
    using V = CelulaPlanilha::Valor;
    if (c.tipo == V::Texto) return c.texto;
    if (c.tipo == V::Vazio) return {};
    const QString& f = c.formato;
    if (f.contains(QLatin1String("yy"))) return QStringLiteral("00/00/0000");
    // The accounting formats pad both sides.
    if (f.contains(QLatin1String("0.0000_"))) return ComMilhares(valor, 4) + QStringLiteral("   ");
    if (f.contains(QLatin1String("0.00_"))) return ComMilhares(valor, 2) + QStringLiteral("   ");
    if (f.endsWith('%')) return QString::number(valor * 100, 'f', 2) + '%';
    if (f == QLatin1String("0")) return QString::number(std::round(valor), 'f', 0);
    return QString::number(valor, 'g', 11);
}

qsizetype LinhaMaisLonga(const QString& texto) {
    qsizetype maior = 0;
    for (const QString& l : texto.split('\n'))
        maior = std::max(maior, l.size());
    return maior;
}

lxw_color_t CorArquivo(int rgb) {
    // Zero means "no colour" to the library; black has its own value.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

class Formatos {
public:
    explicit Formatos(lxw_workbook* livro) : livro_(livro) {}

    lxw_format* Para(const QString& numero, bool negrito = false, int fundo = -1, bool borda = false) {
        if (numero.isEmpty() && !negrito && fundo < 0 && !borda) return nullptr;
        const QString chave = QStringLiteral("%1|%2|%3|%4").arg(numero).arg(negrito).arg(fundo).arg(borda);
        lxw_format*& f = feitos_[chave];
        if (f) return f;
        f = workbook_add_format(livro_);
        if (!numero.isEmpty()) format_set_num_format(f, numero.toUtf8().constData());
        if (negrito) format_set_bold(f);
        if (fundo >= 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, CorArquivo(fundo));
        }
        if (borda) format_set_border(f, LXW_BORDER_THIN);
        return f;
    }
    lxw_format* Para(const CelulaPlanilha& c) { return Para(c.formato, c.negrito, c.fundo, c.borda); }

private:
    lxw_workbook* livro_;
    std::map<QString, lxw_format*> feitos_;
};

} // namespace

double SerialPlanilha(const QDateTime& data) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(data.date())) +
           data.time().msecsSinceStartOfDay() / 86400000.0;
}

int IndiceColuna(const QString& letras) {
    if (letras.isEmpty() || letras.size() > 3) return -1;
    int indice = 0;
    for (QChar l : letras) {
        if (l < 'A' || l > 'Z') return -1;
        indice = indice * 26 + (l.unicode() - 'A' + 1);
    }
    return indice - 1;
}

std::map<int, double> TPlanilha::Folha::LargurasAjustadas() const {
    std::map<int, double> larguras;
    for (const auto& [posicao, c] : celulas) {
        const bool mesclada = std::any_of(mesclas.begin(), mesclas.end(), [&](const BlocoMesclado& b) {
            return b.Contem(posicao.first, posicao.second);
        });
        if (mesclada || c.tipo == CelulaPlanilha::Valor::Vazio) continue;
        const double valor = c.tipo == CelulaPlanilha::Valor::Formula ? ResultadoFormula(c.texto)
                             : c.tipo == CelulaPlanilha::Valor::Data  ? SerialPlanilha(c.data)
                                                                      : c.numero;
        const double caracteres = LinhaMaisLonga(TextoMostrado(c, valor)) * (c.negrito ? 1.1 : 1.0);
        double& largura = larguras[posicao.second];
        largura = std::max(largura, std::min(caracteres + 1.0, LarguraMaxima));
    }
    return larguras;
}

double TPlanilha::Folha::ResultadoFormula(const QString& formula, int profundidade) const {
    static const QRegularExpression forma(
        QStringLiteral(
            R"(^=\s*(SUM|COUNT)\(\s*\$?([A-Z]{1,3})\$?(\d+)\s*:\s*\$?([A-Z]{1,3})\$?(\d+)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto achou = forma.match(formula);
    if (!achou.hasMatch() || profundidade > ProfundidadeMaxima) return 0;
    const int colA = IndiceColuna(achou.captured(2).toUpper());
    const int colB = IndiceColuna(achou.captured(4).toUpper());
    const int linA = achou.captured(3).toInt() - 1;
    const int linB = achou.captured(5).toInt() - 1;
    const int coluna1 = std::min(colA, colB), coluna2 = std::max(colA, colB);
    const int linha1 = std::min(linA, linB), linha2 = std::max(linA, linB);
    // The spreadsheet's own arithmetic is double; this only mirrors it.
    double soma = 0;
    int quantos = 0;
    for (auto it = celulas.lower_bound({linha1, coluna1}); it != celulas.end() && it->first.first <= linha2;
         ++it) {
        if (it->first.second < coluna1 || it->first.second > coluna2) continue;
        const CelulaPlanilha& c = it->second;
        switch (c.tipo) {
        case CelulaPlanilha::Valor::Numero:
            soma += c.numero;
            break;
        case CelulaPlanilha::Valor::Data:
            soma += SerialPlanilha(c.data);
            break;
        case CelulaPlanilha::Valor::Formula:
            soma += ResultadoFormula(c.texto, profundidade + 1);
            break;
        default:
            continue;
        }
        ++quantos;
    }
    return achou.captured(1).toUpper() == QLatin1String("SUM") ? soma : quantos;
}

bool TPlanilha::Folha::Grava(const QString& arquivo, const std::map<int, double>& larguras) const {
    // `arquivo` is the open temporary's own path (GravaArquivoPorCaminho): the library opens it anew by
    // name, and that name reaches no other file.
    const QByteArray nome = QFile::encodeName(arquivo);
    lxw_workbook* livro = workbook_new(nome.constData());
    if (!livro) return false;
    lxw_worksheet* planilha = workbook_add_worksheet(livro, nullptr);
    Formatos formatos(livro);

    std::map<int, double> colunas = larguras;
    for (const auto& [coluna, formato] : formatoColuna)
        colunas.try_emplace(coluna, LXW_DEF_COL_WIDTH);
    for (const auto& [coluna, largura] : colunas) {
        const auto formato = formatoColuna.find(coluna);
        worksheet_set_column(planilha, coluna, coluna, largura,
                             formato == formatoColuna.end() ? nullptr : formatos.Para(formato->second));
    }

    for (const BlocoMesclado& b : mesclas) {
        const auto canto = celulas.find({b.linha1, b.coluna1});
        worksheet_merge_range(planilha, b.linha1, b.coluna1, b.linha2, b.coluna2, "",
                              canto == celulas.end() ? nullptr : formatos.Para(canto->second));
    }

    for (const auto& [posicao, c] : celulas) {
        const auto [linha, coluna] = posicao;
        // A merged block shows only its top-left cell.
        const bool escondida = std::any_of(mesclas.begin(), mesclas.end(), [&](const BlocoMesclado& b) {
            return b.Contem(linha, coluna) && !(linha == b.linha1 && coluna == b.coluna1);
        });
        if (escondida) continue;
        lxw_format* formato = formatos.Para(c);
        switch (c.tipo) {
        case CelulaPlanilha::Valor::Vazio:
            if (formato) worksheet_write_blank(planilha, linha, coluna, formato);
            break;
        case CelulaPlanilha::Valor::Texto:
            worksheet_write_string(planilha, linha, coluna, c.texto.left(TextoMaximo).toUtf8().constData(),
                                   formato);
            break;
        case CelulaPlanilha::Valor::Numero:
            worksheet_write_number(planilha, linha, coluna, c.numero, formato);
            break;
        case CelulaPlanilha::Valor::Data: {
            const QDate d = c.data.date();
            const QTime h = c.data.time();
            lxw_datetime data{d.year(), d.month(),  d.day(),
                              h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
            worksheet_write_datetime(planilha, linha, coluna, &data, formato);
            break;
        }
        case CelulaPlanilha::Valor::Formula:
            worksheet_write_formula_num(planilha, linha, coluna, c.texto.toUtf8().constData(), formato,
                                        ResultadoFormula(c.texto));
            break;
        }
    }
    return workbook_close(livro) == LXW_NO_ERROR;
}
