#include "core/listas.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct CasoOrdem {
    const char* descricao;
    QStringList entrada;
    QChar ordem;
    QStringList esperada;
};

struct CasoParalelo {
    const char* descricao;
    QStringList chaves, valores;
    QChar ordem;
    QStringList chavesEsperadas, valoresEsperados;
};

} // namespace

TEST(OrdenaLista, IgnoraMaiusculasEPoeAcentuadasJuntoDasSemAcento) {
    const CasoOrdem casos[] = {
        {"crescente",
         {"banana", "Zebra", "éter", "Ábaco", "Eva", "abacaxi"},
         'A',
         {"abacaxi", "Ábaco", "banana", "éter", "Eva", "Zebra"}},
        {"decrescente inverte",
         {"banana", "Zebra", "éter", "Ábaco", "Eva", "abacaxi"},
         'D',
         {"Zebra", "Eva", "éter", "banana", "Ábaco", "abacaxi"}},
        {"sem acento antes do acentuado igual", {"é", "e", "É", "E"}, 'A', {"e", "E", "é", "É"}},
        {"iguais sem caixa mantêm a ordem", {"b", "B", "a", "b"}, 'X', {"a", "b", "B", "b"}},
        {"decrescente inverte também os iguais", {"b", "B", "a"}, 'D', {"B", "b", "a"}},
        {"'d' minúsculo é crescente", {"b", "a"}, 'd', {"a", "b"}},
        {"números como texto", {"10", "9", "100"}, 'A', {"10", "100", "9"}},
        {"lista vazia", {}, 'D', {}},
    };
    for (const CasoOrdem& c : casos) {
        QStringList lista = c.entrada;
        OrdenaLista(lista, c.ordem);
        EXPECT_EQ(lista, c.esperada) << c.descricao;
    }
}

TEST(OrdenaListas, LinhasParalelasAcompanhamAsChaves) {
    const CasoParalelo casos[] = {
        {"crescente", {"B", "A", "B"}, {"1", "2", "3"}, 'A', {"A", "B", "B"}, {"2", "1", "3"}},
        {"decrescente mantém a ordem das chaves iguais",
         {"B", "A", "B"},
         {"1", "2", "3"},
         'D',
         {"B", "B", "A"},
         {"1", "3", "2"}},
        {"chaves iguais só sem caixa casam pelo texto exato",
         {"b", "B", "a"},
         {"1", "2", "3"},
         'D',
         {"B", "b", "a"},
         {"2", "1", "3"}},
        {"chaves vazias levam os próprios valores",
         {"", "B", "", "A"},
         {"1", "2", "3", "4"},
         'A',
         {"", "", "A", "B"},
         {"1", "3", "4", "2"}},
    };
    for (const CasoParalelo& c : casos) {
        QStringList chaves = c.chaves, valores = c.valores;
        OrdenaListas2(chaves, valores, c.ordem);
        EXPECT_EQ(chaves, c.chavesEsperadas) << c.descricao;
        EXPECT_EQ(valores, c.valoresEsperados) << c.descricao;
    }
}

TEST(OrdenaListas, TodasAsColunasAcompanhamAsChaves) {
    // Column k of the row with key X holds "Xk", so every column must come out as Ak, Bk, Ck.
    auto colunas = [](int quantas) {
        std::vector<QStringList> c;
        for (int k = 1; k <= quantas; ++k) {
            const QString n = QString::number(k);
            c.push_back({"C" + n, "A" + n, "B" + n});
        }
        return c;
    };
    auto confere = [](const QStringList& chaves, const std::vector<QStringList>& c, const char* rotina) {
        EXPECT_EQ(chaves, QStringList({"A", "B", "C"})) << rotina;
        for (size_t k = 0; k < c.size(); ++k) {
            const QString n = QString::number(k + 1);
            EXPECT_EQ(c[k], QStringList({"A" + n, "B" + n, "C" + n})) << rotina << ", coluna " << k + 1;
        }
    };
    const QStringList chaves = {"C", "A", "B"};
    {
        QStringList k = chaves;
        auto c = colunas(2);
        OrdenaListas3(k, c[0], c[1], 'A');
        confere(k, c, "OrdenaListas3");
    }
    {
        QStringList k = chaves;
        auto c = colunas(5);
        OrdenaListas6(k, c[0], c[1], c[2], c[3], c[4], 'A');
        confere(k, c, "OrdenaListas6");
    }
    {
        QStringList k = chaves;
        auto c = colunas(6);
        OrdenaListas7(k, c[0], c[1], c[2], c[3], c[4], c[5], 'A');
        confere(k, c, "OrdenaListas7");
    }
    {
        QStringList k = chaves;
        auto c = colunas(7);
        OrdenaListas8(k, c[0], c[1], c[2], c[3], c[4], c[5], c[6], 'A');
        confere(k, c, "OrdenaListas8");
    }
}

TEST(OrdenaListas, ColunaCurtaFalhaSemMudarNada) {
    QStringList chaves = {"B", "A", "C"}, curta = {"1", "2"}, completa = {"x", "y", "z"};
    EXPECT_THROW(OrdenaListas3(chaves, completa, curta, 'A'), std::out_of_range);
    EXPECT_EQ(chaves, QStringList({"B", "A", "C"}));
    EXPECT_EQ(completa, QStringList({"x", "y", "z"}));

    QStringList numeros = {"2", "1", "3"};
    EXPECT_THROW(OrdenaListasNumero(numeros, curta, 'A'), std::out_of_range);
    EXPECT_EQ(numeros, QStringList({"2", "1", "3"}));
}

TEST(OrdenaListasNumero, OrdemNumericaComChavesDevolvidasEmFormaSimples) {
    const CasoParalelo casos[] = {
        {"não é a ordem do texto",
         {"10", "9", "100"},
         {"a", "b", "c"},
         'A',
         {"9", "10", "100"},
         {"b", "a", "c"}},
        {"decimais com vírgula",
         {"12,50", "2", "0,000001", "12,4"},
         {"a", "b", "c", "d"},
         'A',
         {"0,000001", "2", "12,4", "12,5"},
         {"c", "b", "d", "a"}},
        {"decrescente", {"1,5", "-3", "200"}, {"a", "b", "c"}, 'D', {"200", "1,5", "-3"}, {"c", "a", "b"}},
        {"valores iguais mantêm a ordem",
         {"5", "5,0", "1", "05"},
         {"a", "b", "c", "d"},
         'D',
         {"5", "5", "5", "1"},
         {"a", "b", "d", "c"}},
        {"seis casas arredondadas", {"0,1234567", " 7 "}, {"a", "b"}, 'A', {"0,123457", "7"}, {"a", "b"}},
        {"acima de nove dígitos",
         {"1000000000", "999999999"},
         {"a", "b"},
         'A',
         {"999999999", "1000000000"},
         {"b", "a"}},
    };
    for (const CasoParalelo& c : casos) {
        QStringList chaves = c.chaves, valores = c.valores;
        OrdenaListasNumero(chaves, valores, c.ordem);
        EXPECT_EQ(chaves, c.chavesEsperadas) << c.descricao;
        EXPECT_EQ(valores, c.valoresEsperados) << c.descricao;
    }
}

TEST(OrdenaListasNumero, ChaveQueNaoENumeroFalhaSemMudarNada) {
    for (const char* invalida : {"abc", "", "1.5", "1.234,5", "12x"}) {
        QStringList chaves = {"3", invalida, "1"}, valores = {"a", "b", "c"};
        EXPECT_THROW(OrdenaListasNumero(chaves, valores, 'A'), std::invalid_argument) << invalida;
        EXPECT_EQ(chaves, QStringList({"3", invalida, "1"})) << invalida;
        EXPECT_EQ(valores, QStringList({"a", "b", "c"})) << invalida;
    }
}

TEST(IndiceParListas, AchaALinhaEmQueAsDuasColunasCasam) {
    const QStringList produtos = {"P1", "P2", "P1", "p3", "P3"};
    const QStringList lotes = {"L1", "L1", "L2", "L9", "L9"};
    struct Caso {
        const char* descricao;
        QString valor1, valor2;
        int esperado;
    } casos[] = {
        {"primeira ocorrência", "P1", "L1", 0},
        {"valor1 repetido: só a linha em que valor2 também casa", "P1", "L2", 2},
        {"valor2 de outra linha", "P2", "L2", -1},
        {"começa na linha que casa sem caixa, mas exige o texto exato", "P3", "L9", 4},
        {"minúsculas só casam com minúsculas", "p1", "L1", -1},
        {"valor1 ausente", "P9", "L1", -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(IndiceParListas(produtos, lotes, c.valor1, c.valor2), c.esperado) << c.descricao;

    EXPECT_EQ(IndiceParListas({}, {}, "", ""), -1);
    EXPECT_EQ(IndiceParListas({"A", "B"}, {"1"}, "A", "1"), -1) << "tamanhos diferentes";
}
