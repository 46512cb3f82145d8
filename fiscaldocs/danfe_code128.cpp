// Code 128 for the access key: set C, two digits per symbol, as the DANFE asks for a key of 44 digits; a
// pair holding a CNPJ's letter goes in set B, one character per symbol.
#include "fiscaldocs/danfe.h"

#include <array>

namespace {

// Widths of bar, space, bar, space, bar, space (the stop has a final bar) of each symbol value.
constexpr std::array<const char*, 107> Larguras{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int InicioC = 105;
constexpr int Parada = 106;
constexpr int ParaB = 100; // in set C
constexpr int ParaC = 99;  // in set B

bool Digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::vector<int> SimbolosCode128C(const QString& digitos) {
    std::vector<int> simbolos{InicioC};
    int soma = InicioC;
    int posicao = 1;
    for (qsizetype i = 0; i + 1 < digitos.size(); i += 2, ++posicao) {
        const int valor = (digitos[i].unicode() - u'0') * 10 + (digitos[i + 1].unicode() - u'0');
        simbolos.push_back(valor);
        soma += valor * posicao;
    }
    simbolos.push_back(soma % 103);
    simbolos.push_back(Parada);
    return simbolos;
}

std::vector<int> SimbolosCode128Chave(const QString& chave) {
    std::vector<int> simbolos{InicioC};
    bool conjuntoB = false;
    for (qsizetype i = 0; i + 1 < chave.size(); i += 2) {
        const QChar a = chave[i], b = chave[i + 1];
        if (Digito(a) && Digito(b)) {
            if (conjuntoB) simbolos.push_back(ParaC);
            conjuntoB = false;
            simbolos.push_back((a.unicode() - u'0') * 10 + (b.unicode() - u'0'));
        } else {
            if (!conjuntoB) simbolos.push_back(ParaB);
            conjuntoB = true;
            simbolos.push_back(a.unicode() - 32);
            simbolos.push_back(b.unicode() - 32);
        }
    }
    int soma = InicioC;
    for (size_t posicao = 1; posicao < simbolos.size(); ++posicao)
        soma += simbolos[posicao] * static_cast<int>(posicao);
    simbolos.push_back(soma % 103);
    simbolos.push_back(Parada);
    return simbolos;
}

QString ModulosCode128(const std::vector<int>& simbolos) {
    QString modulos;
    for (const int s : simbolos) {
        if (s < 0 || s >= static_cast<int>(Larguras.size())) continue;
        bool barra = true;
        for (const char* c = Larguras[static_cast<size_t>(s)]; *c; ++c, barra = !barra)
            modulos += QString(*c - '0', barra ? u'1' : u'0');
    }
    return modulos;
}
