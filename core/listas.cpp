#include "core/listas.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// Collation key: the text without accents decides first, the accents only between otherwise equal
// texts; both case-folded. Built by hand so the order doesn't hang on the machine's locale.
struct ChaveColacao {
    QString base;
    QString completa;
};

ChaveColacao ChaveDe(const QString& texto) {
    ChaveColacao chave;
    chave.completa = texto.toCaseFolded();
    const QString decomposto = chave.completa.normalized(QString::NormalizationForm_D);
    chave.base.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) chave.base += c;
    return chave;
}

bool Antes(const ChaveColacao& a, const ChaveColacao& b) {
    const int c = a.base.compare(b.base);
    if (c != 0) return c < 0;
    return a.completa < b.completa;
}

// Row positions sorted by `antes`, stable; 'D' reverses them.
template <typename Comparacao>
std::vector<qsizetype> OrdemDasLinhas(qsizetype linhas, QChar ordem, Comparacao antes) {
    std::vector<qsizetype> ordenadas(static_cast<size_t>(linhas));
    std::iota(ordenadas.begin(), ordenadas.end(), 0);
    std::stable_sort(ordenadas.begin(), ordenadas.end(), antes);
    if (ordem == QLatin1Char('D')) std::reverse(ordenadas.begin(), ordenadas.end());
    return ordenadas;
}

std::vector<qsizetype> OrdemDasLinhas(const QStringList& lista, QChar ordem) {
    std::vector<ChaveColacao> chaves;
    chaves.reserve(lista.size());
    for (const QString& s : lista)
        chaves.push_back(ChaveDe(s));
    return OrdemDasLinhas(lista.size(), ordem,
                          [&](qsizetype a, qsizetype b) { return Antes(chaves[a], chaves[b]); });
}

QStringList Reordena(const QStringList& lista, const std::vector<qsizetype>& linhas) {
    QStringList nova;
    nova.reserve(static_cast<qsizetype>(linhas.size()));
    for (qsizetype i : linhas)
        nova << lista[i];
    return nova;
}

void ConfereTamanhos(const QStringList& chaves, std::initializer_list<QStringList*> paralelas) {
    for (const QStringList* lista : paralelas)
        if (lista->size() < chaves.size())
            throw std::out_of_range(
                QStringLiteral("Índice de lista fora dos limites (%1).").arg(lista->size()).toStdString());
}

// Each sorted row takes the values of the first unused original row with exactly the same key, so rows
// with equal keys keep their order even when descending. Used rows are counted apart from the keys, so
// empty keys are safe too.
void CarregaParalelas(QStringList& chaves, const std::vector<qsizetype>& ordenadas,
                      std::initializer_list<QStringList*> paralelas) {
    QHash<QString, std::vector<qsizetype>> linhasDaChave;
    for (qsizetype j = 0; j < chaves.size(); ++j)
        linhasDaChave[chaves[j]].push_back(j);
    QHash<QString, size_t> usadas;
    std::vector<qsizetype> origem;
    origem.reserve(ordenadas.size());
    for (qsizetype i : ordenadas) {
        const QString& chave = chaves[i];
        origem.push_back(linhasDaChave[chave][usadas[chave]++]);
    }
    chaves = Reordena(chaves, ordenadas);
    for (QStringList* lista : paralelas)
        *lista = Reordena(*lista, origem);
}

void OrdenaParalelas(QStringList& chaves, std::initializer_list<QStringList*> paralelas, QChar ordem) {
    ConfereTamanhos(chaves, paralelas);
    CarregaParalelas(chaves, OrdemDasLinhas(chaves, ordem), paralelas);
}

struct ChaveNumerica {
    double valor = 0;
    QString texto; // plain form, comma as the decimal separator
};

ChaveNumerica LeChaveNumerica(const QString& chave) {
    static const QRegularExpression numero(
        QStringLiteral(R"(^\s*[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?\s*$)"));
    bool ok = numero.match(chave).hasMatch();
    double valor = 0;
    if (ok) valor = chave.trimmed().replace(',', '.').toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' não é um número válido.").arg(chave).toStdString());

    // Six decimals, as the keys were always compared.
    QString texto = QString::number(valor, 'f', 6);
    ChaveNumerica lida;
    lida.valor = texto.toDouble();
    while (texto.endsWith('0'))
        texto.chop(1);
    if (texto.endsWith('.')) texto.chop(1);
    if (lida.valor == 0) texto = QStringLiteral("0");
    lida.texto = texto.replace('.', ',');
    return lida;
}

} // namespace

void OrdenaLista(QStringList& lista, QChar ordem) {
    lista = Reordena(lista, OrdemDasLinhas(lista, ordem));
}

void OrdenaListas2(QStringList& chaves, QStringList& lista1, QChar ordem) {
    OrdenaParalelas(chaves, {&lista1}, ordem);
}

void OrdenaListas3(QStringList& chaves, QStringList& lista1, QStringList& lista2, QChar ordem) {
    OrdenaParalelas(chaves, {&lista1, &lista2}, ordem);
}

void OrdenaListas6(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QChar ordem) {
    OrdenaParalelas(chaves, {&lista1, &lista2, &lista3, &lista4, &lista5}, ordem);
}

void OrdenaListas7(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QStringList& lista6, QChar ordem) {
    OrdenaParalelas(chaves, {&lista1, &lista2, &lista3, &lista4, &lista5, &lista6}, ordem);
}

void OrdenaListas8(QStringList& chaves, QStringList& lista1, QStringList& lista2, QStringList& lista3,
                   QStringList& lista4, QStringList& lista5, QStringList& lista6, QStringList& lista7,
                   QChar ordem) {
    OrdenaParalelas(chaves, {&lista1, &lista2, &lista3, &lista4, &lista5, &lista6, &lista7}, ordem);
}

// Compared by value rather than by zero-padded text, so negative and very large keys sort right too.
void OrdenaListasNumero(QStringList& chaves, QStringList& lista1, QChar ordem) {
    ConfereTamanhos(chaves, {&lista1});
    std::vector<ChaveNumerica> lidas;
    lidas.reserve(chaves.size());
    QStringList textos;
    for (const QString& chave : chaves) {
        lidas.push_back(LeChaveNumerica(chave));
        textos << lidas.back().texto;
    }
    const std::vector<qsizetype> ordenadas = OrdemDasLinhas(
        textos.size(), ordem, [&](qsizetype a, qsizetype b) { return lidas[a].valor < lidas[b].valor; });
    CarregaParalelas(textos, ordenadas, {&lista1});
    chaves = textos;
}

int IndiceParListas(const QStringList& lista1, const QStringList& lista2, const QString& valor1,
                    const QString& valor2) {
    if (lista1.isEmpty() || lista2.isEmpty() || lista1.size() != lista2.size()) return -1;
    qsizetype inicio = -1;
    for (qsizetype i = 0; i < lista1.size() && inicio < 0; ++i)
        if (lista1[i].compare(valor1, Qt::CaseInsensitive) == 0) inicio = i;
    if (inicio < 0) return -1;
    for (qsizetype i = inicio; i < lista1.size(); ++i)
        if (lista1[i] == valor1 && lista2[i] == valor2) return static_cast<int>(i);
    return -1;
}
