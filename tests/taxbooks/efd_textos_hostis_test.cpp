// What a user types, or an installation file names, never adds a field, a line or a control character to a
// line of the EFD files: the line writer cleans every field, and a revenue code is checked by its form.
#include "core/varglobal.h"
#include "taxbooks/efd_codigos_receita.h"
#include "taxbooks/efd_linhas.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A bar, the line ends, a tab, NUL, DEL, a C1 control, the Unicode line separator and an emoji.
const QStringList Hostis = {QStringLiteral("a|b"),
                            QStringLiteral("a\rb"),
                            QStringLiteral("a\nb"),
                            QStringLiteral("a\r\nb"),
                            QStringLiteral("a\tb"),
                            QString(QStringLiteral("a")) + QChar(0) + u'b',
                            QStringLiteral("a\x7F"
                                           "b"),
                            QString(QStringLiteral("a")) + QChar(0x85) + u'b',
                            QString(QStringLiteral("a")) + QChar(0x2028) + u'b',
                            QStringLiteral("a\U0001F600b")};

// The bytes of each line of a written file, split at its CR LF ends.
QList<QByteArray> LinhasBrutas(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> linhas = f.readAll().split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    for (QByteArray& l : linhas)
        if (l.endsWith('\r')) l.chop(1);
    return linhas;
}

bool TemControle(const QByteArray& linha) {
    return std::any_of(linha.cbegin(), linha.cend(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// "REG:fields" of each line: the file's shape, whatever the texts.
QStringList Forma(const QList<QByteArray>& linhas) {
    QStringList forma;
    for (const QByteArray& l : linhas)
        forma << QString::fromLatin1(l.mid(1, 4)) + u':' + QString::number(l.count('|'));
    return forma;
}

TEST(LinhaSpedLimpa, NenhumCampoAbreCampoNemLinha) {
    for (const QString& hostil : Hostis) {
        const QString lista = LinhaSped(QStringLiteral("0150"), QStringList{hostil, QStringLiteral("x")});
        const QString listada = LinhaSped(QStringLiteral("0150"), {QStringView(hostil), u"x"});
        for (const QString& linha : {lista, listada}) {
            EXPECT_EQ(linha.count(u'|'), 4) << linha.toStdString();
            EXPECT_TRUE(std::none_of(linha.cbegin(), linha.cend(), [](QChar c) {
                return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
                       c == QChar(0x2028);
            })) << linha.toStdString();
            EXPECT_TRUE(linha.startsWith(QStringLiteral("|0150|a"))) << linha.toStdString();
        }
    }
}

// Every revenue code the installation file may name, with each hostile text: refused in words naming its key,
// never written.
TEST(CodigoReceitaDaInstalacao, ForaDaFormaRecusadoNomeandoAChave) {
    struct Caso {
        const char* chave;
        ObrigacaoEfd obrigacao;
        const char* destino;
    };
    const Caso casos[] = {{"CodRecE116", ObrigacaoEfd::IcmsProprio, ""},
                          {"CodRecE116_BA", ObrigacaoEfd::IcmsProprio, ""},
                          {"CodRecE116DEBESP", ObrigacaoEfd::DebitoEspecial, ""},
                          {"CodRecE250", ObrigacaoEfd::Substituicao, "BA"},
                          {"CodRecE250_PE", ObrigacaoEfd::Substituicao, "PE"},
                          {"CodRecE250FCP_PE", ObrigacaoEfd::SubstituicaoFcp, "PE"},
                          {"CodRecE316", ObrigacaoEfd::Partilha, "BA"},
                          {"CodRecE316_PE", ObrigacaoEfd::Partilha, "PE"},
                          {"CodRecE316FCP_PE", ObrigacaoEfd::PartilhaFcp, "PE"}};
    // An installation file keeps one line per key: a line break can't be in a value, the rest can.
    QStringList valores;
    for (const QString& h : Hostis)
        if (!h.contains(u'\n') && !h.contains(u'\r') && !h.contains(QChar(0))) valores << h;
    valores << QStringLiteral("07 59") << QStringLiteral("123456789012345678901");
    for (const Caso& c : casos)
        for (const QString& valor : valores) {
            const InstalacaoDoTeste instalacao("[EFD]\n" + QByteArray(c.chave) + '=' + valor.toUtf8() + '\n');
            const CodigoReceitaEfd r =
                CodigoReceitaEfdDaUf(c.obrigacao, QStringLiteral("BA"), QString::fromLatin1(c.destino));
            EXPECT_TRUE(r.codigo.isEmpty()) << c.chave << " = " << valor.toStdString();
            EXPECT_TRUE(r.falta.contains(QLatin1String(c.chave))) << r.falta.toStdString();
        }
    // the codes of the states' own forms go as typed
    for (const char* bom : {"0759", "046-2", "1006.1", "A1/2"}) {
        const InstalacaoDoTeste instalacao("[EFD]\nCodRecE116=" + QByteArray(bom) + '\n');
        EXPECT_EQ(CodigoReceitaEfdDaUf(ObrigacaoEfd::IcmsProprio, QStringLiteral("BA")).codigo,
                  QString::fromLatin1(bom));
    }
}

class ArquivoComTextosDigitados : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override { PreparaArquivo(QDateTime(QDate(2063, 9, 10), QTime(9, 0))); }

    // A month whose every typed text the file carries holds `texto`: the participant's name and address, the
    // unit's and the product's descriptions, the nature of operation, the note's complementary text and the
    // month's adjustments. Keys from `base`.
    QList<QByteArray> MesCom(int mes, const QString& texto, int base) {
        InsereApuracaoEfd(mes, 2063);
        const int apu =
            ValorTeste(
                QStringLiteral("select apu_id from apuracao where apu_mes=%1 and apu_ano=2063").arg(mes))
                .toInt();
        InsereParticipante({.id = base,
                            .nome = QStringLiteral("Cliente ") + texto,
                            .documento = QStringLiteral("11222333000181"),
                            .cidade = QStringLiteral("Cidade Efd Teste"),
                            .endereco = QStringLiteral("Rua ") + texto,
                            .numero = QStringLiteral("1"),
                            .complemento = texto,
                            .bairro = texto});
        const QString un = QStringLiteral("TH%1").arg(base % 100);
        InsereUnidade(un, QStringLiteral("Unidade ") + texto);
        const QString mat = QStringLiteral("M%1").arg(base);
        InsereMaterialSped(base, mat, QStringLiteral("Produto ") + texto, un, QStringLiteral("7318.15.00"),
                           QStringLiteral("0"));
        const int natureza = 29000 + mes;
        InsereNatureza(natureza, QStringLiteral("Venda ") + texto);
        InsereNotaEfd({.id = base,
                       .data = QDate(2063, mes, 5),
                       .modelo = QStringLiteral("01"),
                       .pId = base,
                       .numero = double(base),
                       .vtotal = 100,
                       .vp = 100,
                       .bcIcms = 100,
                       .vIcms = 18,
                       .extra = QStringLiteral("nat_op_id=%1,not_ic='Texto %2'").arg(natureza).arg(texto)});
        InsereItemEfd(base, {.matId = mat, .quant = 1, .prven = 100, .bcIcms = 100, .aliq = 18, .vIcms = 18});
        ExecutaTeste(QStringLiteral("insert into apuracao_sped_e111(ase_id,apu_id,cod_aj_apur,descr_compl_aj,"
                                    "vl_aj_apur) values(%1,%2,'SP020099','Ajuste %3',1)")
                         .arg(base)
                         .arg(apu)
                         .arg(texto));
        ExecutaTeste(
            QStringLiteral("insert into apuracao_sped_e530(ase_id,apu_id,ind_aj,vl_aj,cod_aj,ind_doc,"
                           "num_doc,descr_aj) values(%1,%2,'0',1,'001','0','1','Estorno %3')")
                .arg(base + 1)
                .arg(apu)
                .arg(texto));
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        EXPECT_TRUE(Gera(mes, 2063));
        return LinhasBrutas(arquivo_);
    }
};

TEST_F(ArquivoComTextosDigitados, CadaTextoFicaDentroDoSeuCampo) {
    // months without the inventory of February
    const QList<QByteArray> simples = MesCom(3, QStringLiteral("ab"), 547001);
    ASSERT_FALSE(simples.isEmpty());
    // what the database keeps of them: NUL and the characters of no code page can't be stored
    const QStringList hostis = {QStringLiteral("a|b"), QStringLiteral("a\r\nb"), QStringLiteral("a\tb"),
                                QStringLiteral("a\x7F"
                                               "b"),
                                QStringLiteral("a|\n|b")};
    int mes = 4;
    for (const QString& hostil : hostis) {
        const QList<QByteArray> linhas = MesCom(mes, hostil, 547000 + mes * 10);
        EXPECT_EQ(Forma(linhas), Forma(simples)) << hostil.toStdString();
        for (const QByteArray& l : linhas)
            EXPECT_FALSE(TemControle(l)) << l.toStdString();
        ++mes;
    }
}

} // namespace
