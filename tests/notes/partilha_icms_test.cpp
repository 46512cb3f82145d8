// The interstate ICMS sharing row of a note: which notes qualify, the shares by year, the FCP, entry
// notes and the row removed or kept.
#include "core/aborta.h"
#include "core/transacao_banco.h"
#include "notes/partilha_icms.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QVariant>

#include <optional>

namespace {

struct Partilha {
    double fcp, destino, origem;
};

class PartilhaIcms : public BancoValores {
protected:
    void SetUp() override {
        BancoValores::SetUp();
        Material("TVNB", "8471.30.12");
    }
    static std::optional<Partilha> Linha(int id) {
        if (ValorTeste(QStringLiteral("select count(*) from notas_c101 where not_id=%1").arg(id)).toInt() ==
            0)
            return std::nullopt;
        const auto v = [id](const char* c) {
            return ValorTeste(QStringLiteral("select %1 from notas_c101 where not_id=%2").arg(c).arg(id))
                .toDouble();
        };
        return Partilha{v("not_vl_fpc_uf_dest"), v("not_vl_icms_uf_dest"), v("not_vl_icms_uf_rem")};
    }
    // The note's sharing row holds `esperada`.
    static void ConfereLinha(int id, const Partilha& esperada) {
        const std::optional<Partilha> linha = Linha(id);
        ASSERT_TRUE(linha.has_value());
        EXPECT_DOUBLE_EQ(linha->fcp, esperada.fcp);
        EXPECT_DOUBLE_EQ(linha->destino, esperada.destino);
        EXPECT_DOUBLE_EQ(linha->origem, esperada.origem);
    }
    static void Antiga(int id) {
        ExecutaTeste(QStringLiteral("insert into notas_c101(not_id,not_vl_fpc_uf_dest,not_vl_icms_uf_dest,"
                                    "not_vl_icms_uf_rem)values(%1,1,2,3)")
                         .arg(id));
    }
};

TEST_F(PartilhaIcms, ValoresERemocaoPorData_Destinatario_Estado) {
    // RJ: internal 18 % with FCP 2 % for the years below.
    const struct {
        const char* caso;
        QDateTime dh;
        const char* uf;
        const char* ie;
        const char* es;
        double icmsItem;
        std::optional<Partilha> esperada;
        int cfop = 0; // the note's; 0: 6.108 for an exit, 2.202 for an entry
    } casos[] = {
        {"2016", {{2016, 6, 1}, {10, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 24, 36}},
        {"2017", {{2017, 5, 10}, {10, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 36, 24}},
        {"2018", {{2018, 5, 10}, {10, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 48, 12}},
        {"2019", {{2019, 5, 10}, {10, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 60, 0}},
        // The return of such a sale (2.202, finNFe 4) shares as its XML does, stored negative.
        {"devolução negativa", {{2017, 5, 10}, {10, 0}}, "RJ", "ISENTO", "E", 12, Partilha{-20, -36, 24}},
        {"31/12/2021 à meia-noite", {{2021, 12, 31}, {0, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 60, 0}},
        {"31/12/2021 à tarde", {{2021, 12, 31}, {16, 30}}, "RJ", "ISENTO", "S", 12, Partilha{20, 60, 0}},
        {"1/1/2022", {{2022, 1, 1}, {0, 0}}, "RJ", "ISENTO", "S", 12, std::nullopt},
        {"suspensão de 2022", {{2022, 2, 15}, {10, 0}}, "RJ", "ISENTO", "S", 12, std::nullopt},
        {"4/4/2022, fim da noventena", {{2022, 4, 4}, {23, 0}}, "RJ", "ISENTO", "S", 12, std::nullopt},
        {"retomada em 5/4/2022", {{2022, 4, 5}, {0, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 60, 0}},
        {"6/4/2022", {{2022, 4, 6}, {10, 0}}, "RJ", "ISENTO", "S", 12, Partilha{20, 60, 0}},
        {"antes de 2016", {{2015, 12, 31}, {23, 0}}, "RJ", "ISENTO", "S", 12, std::nullopt},
        {"sem inscrição", {{2019, 5, 10}, {10, 0}}, "RJ", "", "S", 12, Partilha{20, 60, 0}},
        {"isento em minúsculas", {{2019, 5, 10}, {10, 0}}, "RJ", "isento", "S", 12, Partilha{20, 60, 0}},
        {"inscrito", {{2019, 5, 10}, {10, 0}}, "RJ", "123456", "S", 12, std::nullopt},
        {"mesmo estado", {{2019, 5, 10}, {10, 0}}, "BA", "ISENTO", "S", 12, std::nullopt},
        {"exterior", {{2019, 5, 10}, {10, 0}}, "EX", "ISENTO", "S", 12, std::nullopt},
        // One rule with the XML (taxrules/difal.h): a sale in the shop to a consumer of another state
        // (5.102, idDest 1) and an entry that is no return carry no ICMSUFDest, and so no row (rule 695,
        // NT 2015.003).
        {"venda interna a consumidor de outro estado",
         {{2019, 5, 10}, {10, 0}},
         "RJ",
         "ISENTO",
         "S",
         12,
         std::nullopt,
         5102},
        {"entrada que não é devolução",
         {{2019, 5, 10}, {10, 0}},
         "RJ",
         "ISENTO",
         "E",
         12,
         std::nullopt,
         2102},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++id;
        const int cfop = c.cfop ? c.cfop : QLatin1String(c.es) == u"S" ? 6108 : 2202;
        Nota(id, c.dh, QString::fromLatin1(c.uf),
             QStringLiteral("cf_ie='%1',not_es='%2',fis_cfop=%3")
                 .arg(QString::fromLatin1(c.ie), QString::fromLatin1(c.es))
                 .arg(cfop));
        Item(id, {.mat = "TVNB", .cfop = 6108, .icms = c.icmsItem, .bcIcms = 1000});
        Antiga(id);
        GravaNotasC101(id);
        const std::optional<Partilha> linha = Linha(id);
        ASSERT_EQ(linha.has_value(), c.esperada.has_value());
        if (!linha) continue;
        EXPECT_DOUBLE_EQ(linha->fcp, c.esperada->fcp);
        EXPECT_DOUBLE_EQ(linha->destino, c.esperada->destino);
        EXPECT_DOUBLE_EQ(linha->origem, c.esperada->origem);
    }
}

TEST_F(PartilhaIcms, ItensSemDiferencaNaoSomamNemFcp) {
    const QDateTime dh(QDate(2017, 5, 10), QTime(10, 0));
    // Rate not below the internal one: nothing to share, and the row of an earlier state goes.
    Nota(1, dh, "RJ", "cf_ie='ISENTO',fis_cfop=6108");
    Item(1, {.mat = "TVNB", .cfop = 6108, .icms = 18, .bcIcms = 1000});
    Antiga(1);
    GravaNotasC101(1);
    EXPECT_FALSE(Linha(1).has_value());

    // Items are summed each rounded; only the one with a difference counts.
    Nota(2, dh, "RJ", "cf_ie='ISENTO',fis_cfop=6108");
    Item(2, {.mat = "TVNB", .cfop = 6108, .icms = 12, .bcIcms = 100.25});
    Item(2, {.mat = "TVNB", .cfop = 6108, .icms = 12, .bcIcms = 100.25});
    Item(2, {.mat = "TVNB", .cfop = 6108, .icms = 18, .bcIcms = 5000});
    GravaNotasC101(2);
    ASSERT_TRUE(Linha(2).has_value());
    EXPECT_DOUBLE_EQ(Linha(2)->fcp, 4.02);     // 2 × 2.005 → 2.01
    EXPECT_DOUBLE_EQ(Linha(2)->destino, 7.22); // 2 × 3.609 → 3.61
    EXPECT_DOUBLE_EQ(Linha(2)->origem, 4.82);  // 2 × 2.406 → 2.41

    // A qualifying note without items loses its row; a note that does not exist is left alone.
    Nota(3, dh, "RJ", "cf_ie='ISENTO',fis_cfop=6108");
    Antiga(3);
    GravaNotasC101(3);
    EXPECT_FALSE(Linha(3).has_value());
    GravaNotasC101(999);
}

// A sale from Bahia at 12 % on a base of R$ 1.000,00 to a consumer in Sergipe shares Sergipe's 19 % less 12
// (R$ 70,00, all the destination's from 2019) and Sergipe's fund by what the product's registry says. By
// hand: 1 % on goods in general from 01/05/2023 (Lei 4.731/2002 art. 2º-A; RICMS/SE art. 40-B), R$ 10,00;
// 2 % on the goods its art. 2º lists, R$ 20,00; none on goods left out (art. 2º-A § 3º) nor before that day.
// The fund was never charged for Sergipe.
TEST_F(PartilhaIcms, FundoDeSergipePelaMarcaDoProduto) {
    const struct {
        const char* marca; // MAT_FUNDO_POBREZA
        QDate dia;
        Partilha esperada;
    } casos[] = {
        {nullptr, {2025, 6, 10}, {10, 70, 0}}, {"L", {2025, 6, 10}, {20, 70, 0}},
        {"I", {2025, 6, 10}, {0, 70, 0}},      {nullptr, {2023, 4, 30}, {0, 70, 0}},
        {nullptr, {2023, 5, 1}, {10, 70, 0}},
    };
    int id = 0;
    for (const auto& c : casos) {
        ++id;
        SCOPED_TRACE(std::to_string(id));
        const QString produto = QStringLiteral("TVFUNDO%1").arg(id);
        Material(produto, "9403.60.00");
        if (c.marca)
            ExecutaTeste(QStringLiteral("update materiais set mat_fundo_pobreza='%1' where mat_id='%2'")
                             .arg(QLatin1String(c.marca), produto));
        Nota(id, QDateTime(c.dia, QTime(10, 0)), "SE", "cf_ie='ISENTO',fis_cfop=6108");
        Item(id, {.mat = produto, .cfop = 6108, .icms = 12, .bcIcms = 1000});
        GravaNotasC101(id);
        ConfereLinha(id, c.esperada);
    }
}

// A return takes back its share of what the sale it names charged, not what its own day would charge (the
// return "anula todos os efeitos" of the operation, Convênio ICMS 54/2000): half of a sale to Sergipe of
// 30/04/2023, R$ 1.000,00 at 19 % (Lei 9.176/2023 (SE), art. 2º, I) less 12 %, returned on 10/05/2023, gives
// back R$ 35,00 of DIFAL and none of the fund, which Sergipe charged on goods in general only from 01/05/2023
// (Lei 4.731/2002 (SE), art. 2º-A). Named by its id or its access key; a return naming no note of ours keeps
// its own day's rates (1 % of R$ 500,00).
TEST_F(PartilhaIcms, DevolucaoDevolveAPartilhaDoDiaDaVenda) {
    Material("TVDEV", "9403.60.00");
    const struct {
        const char* caso;
        const char* tipo; // NOTAS_NFREF's REF_TIPO; none: no reference
        Partilha esperada;
    } casos[] = {
        {"pelo id", "NFE", {-0.0, -35, 0}},
        {"pela chave", "CHV", {-0.0, -35, 0}},
        {"sem referência", nullptr, {-5, -35, 0}},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int venda = ++id, devolucao = ++id;
        const QString chave =
            QStringLiteral("2923043300000000000155001000000%1123456780").arg(venda, 3, 10, QChar(u'0'));
        Nota(venda, QDateTime(QDate(2023, 4, 30), QTime(10, 0)), "SE",
             QStringLiteral("cf_ie='ISENTO',fis_cfop=6108,not_chave_nfe='%1'").arg(chave));
        Item(venda, {.mat = "TVDEV", .quant = 2, .cfop = 6108, .icms = 12, .bcIcms = 1000});
        Nota(devolucao, QDateTime(QDate(2023, 5, 10), QTime(10, 0)), "SE",
             "cf_ie='ISENTO',not_es='E',fis_cfop=2202");
        Item(devolucao, {.mat = "TVDEV", .cfop = 2202, .icms = 12, .bcIcms = 500});
        ExecutaTeste(QStringLiteral("delete from notas_nfref where not_id=%1").arg(devolucao));
        if (c.tipo)
            ExecutaTeste(QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)"
                                        "values(%1,%1,'%2',%3,'%4')")
                             .arg(devolucao)
                             .arg(QLatin1String(c.tipo))
                             .arg(QLatin1String(c.tipo) == u"NFE" ? venda : 0)
                             .arg(QLatin1String(c.tipo) == u"CHV" ? chave : QString()));
        GravaNotasC101(devolucao);
        ConfereLinha(devolucao, c.esperada);
        ExecutaTeste(QStringLiteral("delete from notas_nfref where not_id=%1").arg(devolucao));
    }
}

// A sale of 3 returned one unit at a time gives back, over its returns, exactly what it charged: R$ 1.000,00
// to Sergipe on 10/06/2023, DIFAL 1.000,00 × (19 % − 12 %) = 70,00 and fund 1.000,00 × 1 % = 10,00; each
// return takes what all the returns up to it give less what the ones before gave (23,33, 23,34, 23,33 and
// 3,33, 3,34, 3,33), where each third worked out on its own base (333,33, 333,34, 333,33) would give 23,33
// three times and a cent never charged short.
TEST_F(PartilhaIcms, DevolucoesParciaisSomamAPartilhaDaVenda) {
    Material("TVTERCO", "9403.60.00");
    Nota(1, QDateTime(QDate(2023, 6, 10), QTime(10, 0)), "SE", "cf_ie='ISENTO',fis_cfop=6108");
    Item(1, {.mat = "TVTERCO", .quant = 3, .cfop = 6108, .icms = 12, .bcIcms = 1000});
    const struct {
        double base;
        Partilha esperada;
    } devolucoes[] = {
        {333.33, {-3.33, -23.33, 0}}, {333.34, {-3.34, -23.34, 0}}, {333.33, {-3.33, -23.33, 0}}};
    double fcp = 0, destino = 0;
    int id = 1;
    for (const auto& d : devolucoes) {
        ++id;
        SCOPED_TRACE(std::to_string(id));
        Nota(id, QDateTime(QDate(2023, 6, 10 + id), QTime(10, 0)), "SE",
             "cf_ie='ISENTO',not_es='E',fis_cfop=2202,not_situacao='N',not_status_xml=3");
        Item(id, {.mat = "TVTERCO", .cfop = 2202, .icms = 12, .bcIcms = d.base});
        ExecutaTeste(QStringLiteral("delete from notas_nfref where not_id=%1").arg(id));
        ExecutaTeste(QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values(%1,%1,"
                                    "'NFE',1)")
                         .arg(id));
        GravaNotasC101(id);
        const std::optional<Partilha> linha = Linha(id);
        ASSERT_TRUE(linha.has_value());
        EXPECT_DOUBLE_EQ(linha->fcp, d.esperada.fcp);
        EXPECT_DOUBLE_EQ(linha->destino, d.esperada.destino);
        fcp += linha->fcp;
        destino += linha->destino;
    }
    EXPECT_NEAR(fcp, -10, 1e-9);
    EXPECT_NEAR(destino, -70, 1e-9);
    ExecutaTeste("delete from notas_nfref where not_id between 2 and 4");
}

TEST_F(PartilhaIcms, FalhaAoGravarALinhaNovaMantemAAntiga) {
    Nota(1, QDateTime(QDate(2019, 5, 10), QTime(10, 0)), "RJ", "cf_ie='ISENTO',fis_cfop=6108");
    Item(1, {.mat = "TVNB", .cfop = 6108, .icms = 12, .bcIcms = 1000});
    Antiga(1);
    {
        const FalhaNaLinha falha(QStringLiteral("NOTAS_C101"), 1, QStringLiteral("insert"));
        Roteiro().EsperaMensagem(QStringLiteral("TESTE_FALHA_NOTAS_C101"));
        EXPECT_THROW(GravaNotasC101(1), AbortaSilencioso);
    }
    ASSERT_TRUE(Linha(1).has_value());
    EXPECT_DOUBLE_EQ(Linha(1)->fcp, 1);
    EXPECT_DOUBLE_EQ(Linha(1)->destino, 2);
    EXPECT_DOUBLE_EQ(Linha(1)->origem, 3);
    GravaNotasC101(1);
    EXPECT_DOUBLE_EQ(Linha(1)->destino, 60);
}

// Inside an operation (the confirmation of a note), a note with nothing to share and one that is gone
// leave the operation to go on and commit.
TEST_F(PartilhaIcms, SemPartilhaDentroDeUmaOperacaoQueSegue) {
    Nota(1, QDateTime(QDate(2019, 5, 10), QTime(10, 0)), "BA", "cf_ie='ISENTO'");
    Antiga(1);
    {
        TransacaoBanco t;
        t.Executa(QStringLiteral("update notas set not_obs='SEGUE' where not_id=1"));
        GravaNotasC101(1);
        GravaNotasC101(999);
        t.Confirma();
    }
    EXPECT_EQ(Texto("select not_obs from notas where not_id=1").trimmed(), "SEGUE");
    EXPECT_FALSE(Linha(1).has_value());
}

} // namespace
