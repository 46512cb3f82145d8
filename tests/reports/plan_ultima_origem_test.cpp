// The last origin list: per code of a text file, the CST and date of its latest purchase or import line,
// and the import-duty rate of its latest closed declaration for goods imported directly.
#include "reports/plan_ultima_origem.h"

#include "core/gravaarquivo.h"
#include "core/planilha.h"
#include "platform/codepage.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PlanUltimaOrigemTeste : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31200, 31299);
        ExecutaTeste("delete from di_item where dii_id between 31200 and 31299");
        ExecutaTeste("delete from di_adicao where ad_id between 31200 and 31299");
        ExecutaTeste("delete from di where di_id between 31200 and 31299");
        for (const char* m : {"UOIMP", "UONAC", "UOSAI", "UOCANC"})
            Material(m, "8471.30.12");
        Entrada(31201, "UOIMP", 3102, "100", QDate(2024, 8, 5));
        Entrada(31202, "UOIMP", 1949, "000", QDate(2024, 8, 6)); // not a purchase
        Entrada(31203, "UONAC", 3102, "100", QDate(2023, 5, 5));
        Entrada(31204, "UONAC", 1102, "000", QDate(2024, 8, 7));
        Entrada(31205, "UOSAI", 1949, "000", QDate(2024, 8, 7));
        Nota({.id = 31206, .num = 31206, .dh = QDateTime(QDate(2024, 8, 8), QTime(9, 0))});
        Item(31206, {.mat = "UOSAI", .cfop = 5102});
        Entrada(31207, "UOCANC", 1102, "100", QDate(2024, 8, 7));
        ExecutaTeste("update notas set not_dh_c='2024-08-08 10:00:00' where not_id=31207");
        // Our own import notes, later than the national purchase: one denied, one never authorised.
        Entrada(31208, "UONAC", 3102, "100", QDate(2024, 8, 9));
        ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=8 where not_id=31208");
        Entrada(31209, "UONAC", 3102, "100", QDate(2024, 8, 10));
        ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=2 where not_id=31209");
        // Two closed declarations and a newer open one.
        Declaracao(31201, "F", "2023-01-10", 14);
        Declaracao(31202, "F", "2023-06-10", 16);
        Declaracao(31203, "A", "2024-01-10", 20);
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static void Entrada(int id, const char* mat, int cfop, const char* cst, QDate dia) {
        Nota({.id = id, .num = double(id), .dh = QDateTime(dia, QTime(9, 0)), .es = "E", .fis_cfop = cfop});
        Item(id, {.mat = mat, .cst = cst, .cfop = cfop});
    }
    static void Declaracao(int id, const char* situacao, const char* data, double ii) {
        ExecutaTeste(QStringLiteral("insert into di(di_id,di_situacao,di_data)values(%1,'%2','%3')")
                         .arg(id)
                         .arg(QLatin1String(situacao), QLatin1String(data)));
        ExecutaTeste(
            QStringLiteral("insert into di_adicao(ad_id,di_id,ad_ii)values(%1,%1,%2)").arg(id).arg(ii));
        ExecutaTeste(QStringLiteral("insert into di_item(dii_id,ad_id,mat_id)values(%1,%1,'UOIMP')").arg(id));
    }
};

TEST_F(PlanUltimaOrigemTeste, UmaLinhaPorCodigoDoArquivo) {
    QTemporaryDir pasta;
    TPlanilha p(QStringLiteral("S"));
    MontaPlanUltimaOrigem(p, {"UOIMP", "UONAC", "UOSAI", "", "UOCANC"});
    const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("origem")), false);
    ASSERT_FALSE(arquivo.isEmpty());
    const PlanilhaLida l = LePlanilha(arquivo);
    EXPECT_EQ(l["A1"].valor, "CODIGO");
    EXPECT_EQ(l["D1"].valor, "II%");
    // The latest closed declaration's rate; the open one is ignored.
    EXPECT_EQ(l["A2"].valor, "UOIMP");
    EXPECT_EQ(l["B2"].valor, "'100");
    EXPECT_EQ(l["C2"].formato, "dd/mm/yyyy");
    EXPECT_DOUBLE_EQ(l["D2"].Numero(), 16);
    // The latest purchase is national: no rate, though the product was imported before and later import
    // notes of ours were denied or never authorised.
    EXPECT_EQ(l["A3"].valor, "UONAC");
    EXPECT_EQ(l["B3"].valor, "'000");
    EXPECT_TRUE(l.Tem("C3"));
    EXPECT_FALSE(l.Tem("D3"));
    // Exits, other entries, a cancelled note and an empty line: the code alone.
    EXPECT_EQ(l["A4"].valor, "UOSAI");
    EXPECT_FALSE(l.Tem("B4"));
    EXPECT_FALSE(l.Tem("A5"));
    EXPECT_FALSE(l.Tem("B5"));
    EXPECT_EQ(l["A6"].valor, "UOCANC");
    EXPECT_FALSE(l.Tem("B6"));
    EXPECT_FALSE(l.Tem("A7"));
}

// The list of codes as an editor saved it: a byte-order mark before the first code, or UTF-8 or the
// Windows code page without one; every code is found, the first and an accented one included.
TEST_F(PlanUltimaOrigemTeste, ListaDeCodigosLidaNaCodificacaoDoArquivo) {
    Material("UOAÇO", "8471.30.12");
    Entrada(31210, "UOAÇO", 1102, "000", QDate(2024, 8, 7));
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"utf-8 com marca", QByteArray("\xEF\xBB\xBF") + QStringLiteral("UOIMP\r\nUOAÇO\r\n").toUtf8()},
        {"utf-8 sem marca", QStringLiteral("UOIMP\nUOAÇO\n").toUtf8()},
        {"windows-1252", plataforma::ParaWin1252(QStringLiteral("UOIMP\r\nUOAÇO\r\n"))},
    };
    QTemporaryDir pasta;
    QString mostrado;
    const auto abridor = AbridorArquivos();
    AbridorArquivos() = [&mostrado](const QString& arquivo) {
        mostrado = arquivo;
        return true;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString codigos = pasta.filePath(QString::fromLatin1(c.nome) + ".txt");
        QFile f(codigos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        mostrado.clear();
        Roteiro().RespondeTexto(TipoDialogo::EscolheArquivo, codigos);
        PlanUltimaOrigem();
        ASSERT_FALSE(mostrado.isEmpty());
        const PlanilhaLida l = LePlanilha(mostrado);
        EXPECT_EQ(l["A2"].valor, "UOIMP");
        EXPECT_EQ(l["B2"].valor, "'100");
        EXPECT_EQ(l["A3"].valor, "UOAÇO");
        EXPECT_EQ(l["B3"].valor, "'000");
        QFile::remove(mostrado);
    }
    AbridorArquivos() = abridor;
}

TEST_F(PlanUltimaOrigemTeste, CanceladoNaEscolhaDoArquivoNaoGeraNada) {
    Roteiro().Cancela(TipoDialogo::EscolheArquivo);
    PlanUltimaOrigem();
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
}

} // namespace
