#include "core/documento_xml.h"
#include "core/textos.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace {

QStringList Lista(std::initializer_list<const char*> linhas) {
    QStringList lista;
    for (const char* linha : linhas)
        lista.append(QString::fromUtf8(linha));
    return lista;
}

// The pads used to keep the last (left) or first (right) characters of a longer text: 1.234.567,89 in a
// nine-wide column lost its leading digits unseen. A listing now writes it whole; a description alone is
// cut to its column; a fixed-layout file refuses the value in words.
TEST(TextosPreenchimento, PreencheNuncaCortaSoADescricaoCabeNaColuna) {
    struct Caso {
        QString texto;
        int largura;
        QChar caractere;
        QString direita;
        QString esquerda;
        QString descricao;
    };
    const Caso casos[] = {
        {"ABC", 5, '*', "ABC**", "**ABC", "ABC**"},
        {"1.234.567,89", 9, ' ', "1.234.567,89", "1.234.567,89", "1.234.567"},
        {"12345", 4, '0', "12345", "12345", "1234"},
        {"7", 3, '0', "700", "007", "700"},
        {"-0,01", 6, ' ', "-0,01 ", " -0,01", "-0,01 "},
        {"-0,01", 4, ' ', "-0,01", "-0,01", "-0,0"},
        {"ABC", 3, ' ', "ABC", "ABC", "ABC"},
        {"", 2, ' ', "  ", "  ", "  "},
        {"ABC", 0, ' ', "ABC", "ABC", ""},
        {"ABC", -1, ' ', "ABC", "ABC", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString() + " / " + std::to_string(c.largura));
        EXPECT_EQ(PreencheDireita(c.texto, c.largura, c.caractere), c.direita);
        EXPECT_EQ(PreencheEsquerda(c.caractere, c.texto, c.largura), c.esquerda);
        EXPECT_EQ(DescricaoColuna(c.texto, c.largura, c.caractere), c.descricao);
    }
}

TEST(TextosPreenchimento, CampoFixoRecusaOQueNaoCabe) {
    struct Caso {
        QString valor;
        int largura;
        QString esquerda; // empty: refused
        QString direita;
    };
    const Caso casos[] = {
        {"123", 5, "00123", "12300"}, {"12345", 5, "12345", "12345"}, // fits exactly
        {"123456", 5, {}, {}},                                        // one wider
        {"", 3, "000", "000"},        {"-12", 3, "-12", "-12"},       {"-123", 3, {}, {}}, {"", 0, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString() + " / " + std::to_string(c.largura));
        if (c.esquerda.isNull()) {
            EXPECT_THROW(CampoFixoEsquerda(u'0', c.valor, c.largura, QStringLiteral("valor")), CampoNaoCabe);
            EXPECT_THROW(CampoFixoDireita(c.valor, c.largura, u'0', QStringLiteral("valor")), CampoNaoCabe);
        } else {
            EXPECT_EQ(CampoFixoEsquerda(u'0', c.valor, c.largura, QStringLiteral("valor")), c.esquerda);
            EXPECT_EQ(CampoFixoDireita(c.valor, c.largura, u'0', QStringLiteral("valor")), c.direita);
        }
    }
    try {
        CampoFixoEsquerda(u'0', QStringLiteral("1234567.89"), 9, QStringLiteral("valor total"));
        ADD_FAILURE() << "cut instead of refused";
    } catch (CampoNaoCabe& e) {
        EXPECT_EQ(e.Mensagem(),
                  QStringLiteral("O campo valor total (\"1234567.89\") não cabe nas 9 posições do leiaute."));
        e.NoRegistro(QStringLiteral("Nota 12"));
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Nota 12: O campo valor total (\"1234567.89\") não cabe nas 9 "
                                               "posições do leiaute."));
        // A catch-all of std::exception shows the same words.
        EXPECT_EQ(QString::fromUtf8(static_cast<const std::exception&>(e).what()), e.Mensagem());
    }
}

TEST(TextosPreenchimento, AlinhaDireitaNuncaCortaUmNumero) {
    struct Caso {
        QString texto;
        int largura;
        QString esperado;
    };
    const Caso casos[] = {
        {"1,50", 6, "  1,50"},
        {"12.345.678,90", 10, "12.345.678,90"},
        {"123456,78", 9, "123456,78"},
        {"-0,01", 0, "-0,01"},
        {"", 3, "   "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString() + " / " + std::to_string(c.largura));
        EXPECT_EQ(AlinhaDireita(c.texto, c.largura), c.esperado);
    }
}

TEST(TextosPreenchimento, CortaTextoAparaAntesEDepoisDoCorte) {
    struct Caso {
        QString texto;
        int largura;
        QString esperado;
    };
    const Caso casos[] = {
        {"  ABC DEF  ", 5, "ABC D"},
        {"  ABC   DEF", 5, "ABC"},
        {"\tABC\r\n", 10, "ABC"},
        {"ABC", 0, ""},
        {"   ", 3, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CortaTexto(c.texto, c.largura), c.esperado) << c.texto.toStdString();
}

TEST(TextosFiltro, FiltrosMantemSoOsCaracteresPedidos) {
    EXPECT_EQ(SoNumeros("CPF 123.456.789-09"), "12345678909");
    EXPECT_EQ(SoNumeros("   "), "");
    EXPECT_EQ(SoNumeros("١٢٣ 4"), "4"); // other scripts' digits are not 0-9
    EXPECT_EQ(SoLetrasNumeros("Ação nº 12-b/Z"), "Aon12bZ");
    EXPECT_EQ(RemoveAspas("D'Ávila \"Cia\" `x´ ‘y’"), "DÁvila Cia x ‘y’");
    EXPECT_EQ(RemoveCaracter(u'-', "12-34-5"), "12345");
    EXPECT_EQ(RemoveCaracter(u'-', ""), "");
    EXPECT_EQ(RemovePontos("8471.30.12"), "84713012");
}

TEST(TextosLimpeza, CaracterSimplesSegueATabelaDeCodigos) {
    struct Caso {
        char16_t codigo;
        char16_t esperado;
    };
    const Caso casos[] = {
        {0, ' '},   {9, ' '},   {13, ' '},  {31, ' '},  {32, ' '},  {34, ' '},  {39, ' '},  {60, ' '},
        {62, ' '},  {65, 'A'},  {126, '~'}, {127, ' '}, {128, 'E'}, {129, ' '}, {131, 'f'}, {137, ' '},
        {138, 'S'}, {140, 'E'}, {142, 'Z'}, {150, ' '}, {154, 's'}, {157, ' '}, {158, 'z'}, {159, 'Y'},
        {160, ' '}, {162, 'c'}, {163, 'L'}, {164, ' '}, {165, 'Y'}, {166, ' '}, {167, 'S'}, {170, ' '},
        {186, ' '}, {191, ' '}, {192, 'A'}, {198, 'A'}, {199, 'C'}, {200, 'E'}, {203, 'E'}, {204, 'I'},
        {207, 'I'}, {208, 'D'}, {209, 'N'}, {210, 'O'}, {214, 'O'}, {215, 'x'}, {216, ' '}, {217, 'U'},
        {220, 'U'}, {221, 'Y'}, {222, ' '}, {223, 'B'}, {224, 'a'}, {230, 'a'}, {231, 'c'}, {232, 'e'},
        {235, 'e'}, {236, 'i'}, {239, 'i'}, {240, 'o'}, {241, 'n'}, {242, 'o'}, {246, 'o'}, {247, ' '},
        {248, ' '}, {249, 'u'}, {252, 'u'}, {253, 'y'}, {254, 'b'}, {255, 'y'}, {256, 256}, {0x20AC, 0x20AC},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CaracterSimples(c.codigo), QChar(c.esperado)) << "código " << int(c.codigo);
}

TEST(TextosLimpeza, CaracterSimplesDaSoImprimivelSeteBitsSemAspasNemSinais) {
    for (int codigo = 0; codigo < 256; ++codigo) {
        const char16_t c = CaracterSimples(static_cast<char16_t>(codigo)).unicode();
        EXPECT_TRUE(c >= 32 && c <= 126) << "código " << codigo;
        EXPECT_TRUE(c != '"' && c != '\'' && c != '<' && c != '>') << "código " << codigo;
    }
}

TEST(TextosLimpeza, RemoveCaracteresEspeciaisTrocaQuebrasEAspasPorBrancos) {
    EXPECT_EQ(RemoveCaracteresEspeciais("Linha 1\r\nLinha 2"), "Linha 1  Linha 2");
    EXPECT_EQ(RemoveCaracteresEspeciais("São <João> \"Ñandú\"\t§"), "Sao  Joao   Nandu  S");
    // Beyond code 255 nothing changes, so the length stays the same.
    EXPECT_EQ(RemoveCaracteresEspeciais("€ 😀"), "€ 😀");
}

TEST(TextosLimpeza, RemoveAcentosTrocaSoOsDaTabela) {
    struct Caso {
        QString texto;
        QString esperado;
    };
    const Caso casos[] = {
        {"àâêôûãõáéèíóúçüÀÂÊÈÔÛÃÕÁÉÍÓÚÇÜºª°&–§Ññ™", "aaeouaoaeeioucuAAEEOUAOAEIOUCU   E  Nn "},
        {"Ação & Cia – nº 5™", "Acao E Cia   n  5 "},
        {"ìòùäëïöÌÒÙÄËÏÖ", "ìòùäëïöÌÒÙÄËÏÖ"},
        {"Sem acento 123", "Sem acento 123"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RemoveAcentos(c.texto), c.esperado);

    QStringList lista = Lista({"São Paulo", "", "Pará"});
    RemoveAcentosLista(lista);
    EXPECT_EQ(lista, Lista({"Sao Paulo", "", "Para"}));
}

TEST(TextosLimpeza, LimpaTextoSpedTiraOSeparadorDeCampos) {
    EXPECT_EQ(LimpaTextoSped("Rua|Nº 5 d´Ávila, Muñoz Ñ"), "Rua N  5 d Ávila, Munoz Ñ");
}

// A line break, tab or other control character typed into a text would split the file's line.
TEST(TextosLimpeza, LimpaTextoSpedTiraCaracteresDeControle) {
    const std::pair<QString, QString> casos[] = {
        {"linha 1\r\nlinha 2", "linha 1  linha 2"},
        {"a\tb\nc\rd", "a b c d"},
        {QStringLiteral("x") + QChar(0x01) + QChar(0x1F) + QChar(0x7F) + u'y', "x   y"},
        {"sem nada", "sem nada"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(LimpaTextoSped(texto), esperado) << texto.toStdString();
}

TEST(TextosLimpeza, SubstituiTextoNaoProcuraDeNovoNoQueInseriu) {
    struct Caso {
        QString texto, de, para, esperado;
    };
    const Caso casos[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"aaa", "aa", "b", "ba"},  {"abc", "", "x", "abc"},
        {"ABC", "b", "x", "ABC"},     {"a;b;c", ";", "", "abc"}, {"", "a", "b", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SubstituiTexto(c.texto, c.de, c.para), c.esperado) << c.texto.toStdString();
}

TEST(TextosSeparacao, SeparaTextoGuardaPedacosVaziosEAparados) {
    struct Caso {
        QString texto;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"a;;b;", Lista({"a", "", "b", ""})},
        {"", {}},
        {" a ; b\t", Lista({"a", "b"})},
        {"abc", Lista({"abc"})},
        {";", Lista({"", ""})},
    };
    for (const Caso& c : casos) {
        QStringList lista = Lista({"antiga"});
        SeparaTexto(c.texto, u';', lista);
        EXPECT_EQ(lista, c.esperado) << c.texto.toStdString();
    }
}

TEST(TextosSeparacao, QuebraTextoLinhasQuebraEntrePalavrasECortaAsLongas) {
    struct Caso {
        QString texto;
        int largura;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"abcdefghijklmnopqrstuvwxy", 10, Lista({"abcdefghij", "klmnopqrst", "uvwxy"})},
        {"o rato roeu a roupa", 10, Lista({"o rato", "roeu a", "roupa"})},
        {"abcde fghi", 10, Lista({"abcde fghi"})},
        {"ab cdefghijklm", 5, Lista({"ab", "cdefg", "hijkl", "m"})},
        {"a  b", 10, Lista({"a  b"})},
        {"   ", 10, {}},
        {"", 10, {}},
    };
    for (const Caso& c : casos) {
        QStringList linhas = Lista({"já estava"});
        QuebraTextoLinhas(c.texto, c.largura, linhas);
        EXPECT_EQ(linhas, Lista({"já estava"}) + c.esperado) << c.texto.toStdString();
    }
}

TEST(TextosSeparacao, AdicionaTextoColunaRecuaAsContinuacoesEFechaAUltima) {
    struct Caso {
        QString prefixo, texto, sufixo;
        int largura;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"| ", "", " |", 4, Lista({"|      |"})},
        {"> ", "ABCDEFGHIJ", "<", 4, Lista({"> ABCD", "  EFGH", "  IJ  <"})},
        {"P:", "ABCD  EF", "|", 4, Lista({"P:ABCD", "  EF  |"})},
        {"P:", "ABCD", "|", 4, Lista({"P:ABCD|"})},
        {"", "AB", "", 4, Lista({"AB  "})},
    };
    for (const Caso& c : casos) {
        QStringList lista = Lista({"cabeçalho"});
        AdicionaTextoColuna(c.prefixo, c.texto, c.sufixo, c.largura, lista);
        EXPECT_EQ(lista, Lista({"cabeçalho"}) + c.esperado) << c.texto.toStdString();
    }
}

TEST(TextosXML, TextoEntreAchaOFimDepoisDoInicio) {
    struct Caso {
        QString texto, inicio, fim, esperado;
    };
    const Caso casos[] = {
        {"<a>1</a><a>2</a>", "<a>", "</a>", "1"},
        {"<b>1</b>", "<a>", "</a>", ""},
        {"<a>1", "<a>", "</a>", ""},
        {"</a>x<a>1", "<a>", "</a>", ""},
        {"|a|b|", "|", "|", "a"},
        {"<a></a>", "<a>", "</a>", ""},
        {"<a>1</a>", "", "</a>", ""},
        {"<a>1</a>", "<a>", "", ""},
        {"<descrição>Parafuso</descrição>", "<descrição>", "</descrição>", "Parafuso"},
        // Characters outside the code page keep their place and come back whole.
        {"😀<a>✓ ok 😀</a>", "<a>", "</a>", "✓ ok 😀"},
        {QString::fromUtf16(u"x\0<a>1</a>", 10), "<a>", "</a>", ""},
        {QString::fromUtf16(u"<a>1</a>\0<a>2</a>", 17), "<a>", "</a>", "1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoEntre(c.texto, c.inicio, c.fim), c.esperado) << c.texto.toStdString();
}

TEST(TextosXML, TextoEntreRestoPercorreGruposRepetidos) {
    QString resto = "<det><a>1</a></det><det><a>2</a></det>";
    QString valor;
    TextoEntreResto(resto, "<a>", "</a>", resto, valor);
    EXPECT_EQ(valor, "1");
    EXPECT_EQ(resto, "</det><det><a>2</a></det>");
    TextoEntreResto(resto, "<a>", "</a>", resto, valor);
    EXPECT_EQ(valor, "2");
    EXPECT_EQ(resto, "</det>");
    TextoEntreResto(resto, "<a>", "</a>", resto, valor);
    EXPECT_EQ(valor, "");
    EXPECT_EQ(resto, "");
}

TEST(TextosXML, ValorTagXMLAparaOValorEExigeATagExata) {
    struct Caso {
        QString xml, tag, esperado;
    };
    const Caso casos[] = {
        {"<vProd>  10.00\r\n</vProd>", "vProd", "10.00"},
        {"<vProd>1</vProd><vProd>2</vProd>", "vProd", "1"},
        {"<vProd x=\"1\">10</vProd>", "vProd", ""},
        {"<ns:vProd>10</ns:vProd>", "vProd", ""},
        {"<vprod>10</vprod>", "vProd", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValorTagXML(c.xml, c.tag), c.esperado) << c.xml.toStdString();
}

// The raw group cutter is retired: a document read from outside is read parsed, where a tag inside a
// comment or a CDATA text is none.
TEST(TextosXML, ValorXMLGrupoProcuraSoDentroDoGrupoDoDocumento) {
    const ElementoXML xml =
        LeDocumentoXML("<r><CNPJ>0</CNPJ><!-- <emit><CNPJ>9</CNPJ></emit> --><emit><CNPJ>1</CNPJ></emit>"
                       "<obs><![CDATA[<dest><CNPJ>8</CNPJ></dest>]]></obs><dest><CPF>2</CPF></dest></r>");
    EXPECT_EQ(ValorXMLGrupo(&xml, u"emit", u"CNPJ"), "1");
    EXPECT_EQ(ValorXMLGrupo(&xml, u"dest", u"CPF"), "2");
    EXPECT_EQ(ValorXMLGrupo(&xml, u"dest", u"CNPJ"), "");
    EXPECT_EQ(ValorXMLGrupo(&xml, u"transp", u"CNPJ"), "");
}

} // namespace
