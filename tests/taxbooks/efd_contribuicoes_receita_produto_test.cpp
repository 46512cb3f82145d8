// The revenue of goods whose sale the law takes out of PIS/COFINS, by the situation the product registry
// keeps for them, from the items of an NF-e into C170 and block M.
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/receita_isenta.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

namespace {

class ReceitaPeloProduto : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        ContasContribuicoesTeste();
        Roteiro().Limpa();
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }
};

// Goods whose sale the law takes out of PIS/COFINS, kept so by the product registry, sold on an NF-e beside
// a taxed table, in March 2025, company of the non-cumulative regime: the table is CST 01 at
// the basic rates, the goods go out under their own CST with no rate nor value, and their revenue is the
// month's M400 of that CST with its total, and its M410 under the nature the registry keeps (they went out
// as CST 01 at 1,65 % and 7,6 %, with no M400 revenue).
TEST_F(ReceitaPeloProduto, VendaDeMercadoriaSemContribuicaoPeloCadastroDoProduto) {
    const RegimeContribuicoesTeste regimes(false);
    const QString regime = ValorTeste(QStringLiteral("select real_presumido from config")).toString();
    ExecutaTeste(QStringLiteral("update config set real_presumido='R'"));
    InsereMaterialSped(4749001, QStringLiteral("M4749M"), QStringLiteral("Mesa"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("0"));
    InsereMaterialSped(4749002, QStringLiteral("M4749Z"), QStringLiteral("Mercadoria"), QStringLiteral("UN"),
                       QStringLiteral("10063021"), QStringLiteral("0"));
    const struct {
        const char* cst;      // the product's situation
        const char* natureza; // the nature of its revenue, as the registry keeps it
        QDate dia = QDate(2025, 3, 12);
    } casos[] = {{"06", "123"},
                 {"04", "456"},
                 // a nature code under 100 keeps its three digits
                 {"07", "012"},
                 // the computer goods' zero rate went out as 49 from December 2015 to March 2018, the
                 // goods' own kept theirs (they went out as 49 too)
                 {"06", "123", QDate(2016, 5, 12)}};
    int id = 474910;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " " + c.dia.toString(Qt::ISODate).toStdString());
        ExecutaTeste(QStringLiteral("update materiais set mat_cst_pis_cofins='%1',mat_nat_rec='%2' where "
                                    "mat_pk=4749002")
                         .arg(QLatin1String(c.cst), QLatin1String(c.natureza)));
        InsereNotaEfd({.id = id, .data = c.dia, .numero = double(id), .vtotal = 150, .vp = 150});
        InsereItemEfd(id, {.matId = QStringLiteral("M4749M"), .prven = 100});
        InsereItemEfd(id, {.matId = QStringLiteral("M4749Z"), .quant = 2, .prven = 25});
        TdmoB::Define_Pis_Cof_NF(id);
        TdmoB::preenche_receita_isenta(id);

        ExecucaoSpedContribuicoes e = ExecucaoDoMesTeste(QDate(c.dia.year(), c.dia.month(), 1));
        CarregaContasCfop(e);
        GeraC100Contribuicoes(id, e);
        const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
        ASSERT_EQ(c170.size(), 2) << e.blocoC.join(u'\n').toStdString();
        // CST_PIS, VL_BC_PIS, ALIQ_PIS and VL_PIS; CST_COFINS, VL_BC_COFINS, ALIQ_COFINS and VL_COFINS
        const auto contribuicoes = [](const QString& linha) {
            const QStringList f = CamposDaLinha(linha);
            return QStringList({f[23], f[24], f[25], f[28], f[29], f[30], f[31], f[34]}).join(u'|');
        };
        // Lei 10.637/2002 art. 2º and Lei 10.833/2003 art. 2º: 100,00 × 1,65 % = 1,65 and × 7,6 % = 7,60
        EXPECT_EQ(contribuicoes(c170[0]).toStdString(), "01|100|1,65|1,65|01|100|7,6|7,6");
        // the goods' own situation: their revenue, 2 × 25,00, at no rate and no value (Guia Prático da
        // EFD-Contribuições, C170 fields 25 to 36)
        EXPECT_EQ(contribuicoes(c170[1]).toStdString(),
                  QStringLiteral("%1|50|0|0|%1|50|0|0").arg(QLatin1String(c.cst)).toStdString());

        BlocoMSpedContribuicoes(e);
        QStringList m400;
        for (const QString& l : e.arquivo)
            if (l.startsWith(QLatin1String("|M400|")) || l.startsWith(QLatin1String("|M410|")) ||
                l.startsWith(QLatin1String("|M800|")) || l.startsWith(QLatin1String("|M810|")))
                m400 << l;
        // Guia Prático da EFD-Contribuições, M400/M410 and M800/M810: the CST's revenue, 2 × 25,00
        const QString cst = QLatin1String(c.cst), natureza = QLatin1String(c.natureza);
        EXPECT_EQ(m400, QStringList({"|M400|" + cst + "|50|||", "|M410|" + natureza + "|50|||",
                                     "|M800|" + cst + "|50|||", "|M810|" + natureza + "|50|||"}));
        for (const char* t : {"notas_rec_isenta", "itemns", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(id));
        ++id;
    }
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in(4749001,4749002)"));
    ExecutaTeste(QStringLiteral("update config set real_presumido='%1'").arg(regime));
}

} // namespace
