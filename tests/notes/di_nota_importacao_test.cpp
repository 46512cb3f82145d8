// The import note made from an import declaration: goods sold by weight (2,5 kg and 1.250,5 kg) go from
// the declaration's calculation into the note's items with their quantities, unit values (freight and
// insurance inside), PIS/COFINS and Siscomex shares exactly.
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "notes/frmnotas_itens.h"
#include "stock/declaracoes_importacao_calculo.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <utility>

namespace {

class NotaDeDI : public BancoEditor {
protected:
    void SetUp() override {
        BancoEditor::SetUp();
        fracAntes_ = std::exchange(QuantFracionada, QChar(u'S'));
        ufAntes_ = std::exchange(UFEmpresa, QStringLiteral("BA"));
        for (const char* mat : {"TNDI-A", "TNDI-B", "TNDI-C"})
            ExecutaTeste(
                QStringLiteral(
                    "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,"
                    "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                    "mat_mva_fora,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),'%1','DESC %1',"
                    "'9403.20.00','1','00','00','41',1,1,1,0,0,'S')")
                    .arg(QLatin1String(mat)));
        Pessoa(8089, "EXPORTADOR POR PESO");
    }
    void TearDown() override {
        QuantFracionada = fracAntes_;
        UFEmpresa = ufAntes_;
        // Fixtures that empty products and persons without knowing declarations follow this one.
        ExecutaTeste("delete from di where di_id=7871");
        for (const char* tabela : {"itemns", "notas_dest", "parcelanota", "lmsg_notas", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id=7865").arg(QLatin1String(tabela)));
        ExecutaTeste("delete from materiais where mat_id starting with 'TNDI-'");
        ExecutaTeste("delete from cliente where p_id=8089");
        BancoEditor::TearDown();
    }
    struct ItemDeclarado {
        int dii;
        const char *mat, *quant, *vucv;
    };
    // One addition of 100 kg, II and IPI 10 %, PIS 100 and COFINS 400, 5 R$/US$, Siscomex 50.
    static void DeclaracaoCalculada(std::initializer_list<ItemDeclarado> itens, const char* frete,
                                    const char* seguro, const char* vmld) {
        ExecutaTeste("insert into di(di_id,di_numero,di_data,di_situacao)values(7871,'24/1234567-8',"
                     "'2024-05-10','A')");
        ExecutaTeste(
            "insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ncm,ad_peso,ad_ii,ad_ipi,ad_pis,"
            "ad_cofins,ad_pis_aliq,ad_cofins_aliq)values(7871,7871,1,8089,94032000,100,10,10,100,400,"
            "2.1,9.65)");
        for (const ItemDeclarado& i : itens)
            ExecutaTeste(
                QStringLiteral("insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv)values(%1,7871,"
                               "'%2',%3,%4)")
                    .arg(i.dii)
                    .arg(QLatin1String(i.mat), QLatin1String(i.quant), QLatin1String(i.vucv)));
        DI::CamposDI c;
        c.numero = "24/1234567-8";
        c.data = QDate(2024, 5, 10);
        c.peso = "100";
        c.frete = QString::fromLatin1(frete);
        c.seguro = QString::fromLatin1(seguro);
        c.vmld = QString::fromLatin1(vmld);
        c.pis = "100";
        c.cofins = "400";
        c.taxa = "5";
        c.capatazia = "0";
        c.siscomex = "50";
        ASSERT_TRUE(DI::CalculaValores(7871, c, false, {}).calculado)
            << Roteiro().Mensagens().join(" | ").toStdString();
    }
    // The import note 7865 of the exporter, its items loaded from the declaration as the editor opens.
    static void NotaCarregadaDaDI() {
        Nota(7865, "not_es='E',not_ct=119,not_tipo='I',fis_cfop=3102,not_uf='EX',not_serie='1',p_id=8089");
        FormulariosRoteiro formularios;
        formularios.Busca("7871");
        Roteiro().RespondeSN(false, "ICMS diferido");
        Roteiro().RespondeSN(true, "incidência de impostos");
        Roteiro().RespondeSN(true, "conversão de DI");
        auto f = std::make_unique<TfrmNotaS_Itens>();
        f->PreparaDaNota(7865);
        f->FormActivate();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static double Coluna(const char* coluna, const char* tabela, const QString& onde) {
        return Numero(QStringLiteral("select %1 from %2 where %3")
                          .arg(QLatin1String(coluna), QLatin1String(tabela), onde));
    }
    QChar fracAntes_;
    QString ufAntes_;
};

// 2,5 kg at 40 US$ and 1.250,5 kg at 2 US$ (2.601 US$), freight 125,3 US$ (0,10 a kg), insurance 26,01
// (1 % of value).
TEST_F(NotaDeDI, ItensPorPesoChegamANotaDeImportacaoExatos) {
    DeclaracaoCalculada({{7871, "TNDI-A", "2.5", "40"}, {7872, "TNDI-B", "1250.5", "2"}}, "125,3", "26,01",
                        "2752,31");
    // The declaration's own figures: the unit values carry freight and insurance per kg.
    const struct {
        int dii;
        const char* mat;
        double quant, valor;
    } itens[] = {{7871, "TNDI-A", 2.5, 5 * 1.1 * (40 + 0.1 + 0.4)},
                 {7872, "TNDI-B", 1250.5, 5 * 1.1 * (2 + 0.1 + 0.02)}};
    for (const auto& i : itens) {
        ASSERT_DOUBLE_EQ(Coluna("dii_quant", "di_item", QStringLiteral("dii_id=%1").arg(i.dii)), i.quant);
        ASSERT_NEAR(Coluna("dii_valor", "di_item", QStringLiteral("dii_id=%1").arg(i.dii)), i.valor, 1e-9);
    }

    NotaCarregadaDaDI();
    ASSERT_EQ(Numero("select count(*) from itemns where not_id=7865"), 2)
        << Roteiro().Mensagens().join(" | ").toStdString();

    // Siscomex (50) shared by the lines' values: 556,875 and 14.580,83 of 15.137,705.
    const Moeda totalProdutos = Moeda::DeDouble(2.5 * 222.75) + Moeda::DeDouble(1250.5 * 11.66);
    for (const auto& i : itens) {
        SCOPED_TRACE(i.mat);
        const QString item = QStringLiteral("not_id=7865 and mat_id='%1'").arg(QLatin1String(i.mat));
        const QString dii = QStringLiteral("dii_id=%1").arg(i.dii);
        EXPECT_DOUBLE_EQ(Coluna("itn_quant", "itemns", item), i.quant);
        EXPECT_NEAR(Coluna("itn_prven", "itemns", item), i.valor, 1e-9);
        // the line keeps the declaration's item it came from: its addition goes in the NF-e (MOC 4.00 I25)
        EXPECT_EQ(Coluna("dii_id", "itemns", item), i.dii);
        // The note states them in cents: the declaration's four-decimal share, rounded.
        const auto centavos = [](double v) { return Moeda::DeDouble(v).Texto(2).toDouble(); };
        EXPECT_DOUBLE_EQ(Coluna("pis_valor", "itemns", item), centavos(Coluna("dii_pis", "di_item", dii)));
        EXPECT_DOUBLE_EQ(Coluna("cof_valor", "itemns", item), centavos(Coluna("dii_cofins", "di_item", dii)));
        // its share of the fee in cents, as the NF-e's vOutro states it: 1,84 and 48,16
        const Moeda linha = Moeda::DeDouble(i.quant) * Moeda::DeDouble(i.valor);
        EXPECT_DOUBLE_EQ(Coluna("itn_despesa", "itemns", item),
                         Arredonda(Moeda(50) * linha / totalProdutos).ParaDouble());
    }
    EXPECT_NEAR(Numero("select sum(itn_despesa) from itemns where not_id=7865"), 50, 1e-9);
    EXPECT_NEAR(Numero("select not_despesa from notas where not_id=7865"), 50, 1e-9);
    // The shares add up to the addition's figures.
    EXPECT_NEAR(Numero("select sum(pis_valor) from itemns where not_id=7865"), 100, 1e-9);
    EXPECT_NEAR(Numero("select sum(cof_valor) from itemns where not_id=7865"), 400, 1e-9);
    // Each line's value in cents, as the NF-e states it: 556,88 and 14.580,83.
    EXPECT_NEAR(Numero("select not_vp from notas where not_id=7865"), 556.88 + 14580.83, 1e-9);
}

// Three equal lines of 2,5 kg share the addition's PIS (100) and COFINS (400) in four decimals
// (33,3334 + 33,3333 + 33,3333): the note states cents, and its items still add up to the declaration's
// figures, not 99,99.
TEST_F(NotaDeDI, CentavosDoPisECofinsSomamOsDaAdicao) {
    DeclaracaoCalculada(
        {{7871, "TNDI-A", "2.5", "40"}, {7872, "TNDI-B", "2.5", "40"}, {7873, "TNDI-C", "2.5", "40"}}, "0,75",
        "3", "303,75");
    NotaCarregadaDaDI();
    ASSERT_EQ(Numero("select count(*) from itemns where not_id=7865"), 3)
        << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_NEAR(Numero("select sum(pis_valor) from itemns where not_id=7865"), 100, 1e-9);
    EXPECT_NEAR(Numero("select sum(cof_valor) from itemns where not_id=7865"), 400, 1e-9);
    // Each item within a cent of its exact share.
    for (const char* mat : {"TNDI-A", "TNDI-B", "TNDI-C"}) {
        const QString item = QStringLiteral("not_id=7865 and mat_id='%1'").arg(QLatin1String(mat));
        EXPECT_NEAR(Coluna("pis_valor", "itemns", item), 100.0 / 3, 0.01) << mat;
        EXPECT_NEAR(Coluna("cof_valor", "itemns", item), 400.0 / 3, 0.01) << mat;
        EXPECT_DOUBLE_EQ(Coluna("itn_quant", "itemns", item), 2.5) << mat;
    }
}

// The merchant navy's freight surcharge (AFRMM, 30) is a customs charge like the Siscomex fee (50): both go
// into the note's charges, and so into the import ICMS base (LC 87/1996 art. 13 V e; Lei BA 7.014/1996
// art. 17 VI e names the AFRMM), shared by the lines' values.
TEST_F(NotaDeDI, AfrmmESiscomexSaoDespesasAduaneirasDaNota) {
    DeclaracaoCalculada(
        {{7871, "TNDI-A", "2.5", "40"}, {7872, "TNDI-B", "2.5", "40"}, {7873, "TNDI-C", "2.5", "40"}}, "0,75",
        "3", "303,75");
    ExecutaTeste("update di set di_afrmm=30 where di_id=7871");
    NotaCarregadaDaDI();
    ASSERT_EQ(Numero("select count(*) from itemns where not_id=7865"), 3)
        << Roteiro().Mensagens().join(" | ").toStdString();
    // 80,00 in three equal lines: 26,67 + 26,67 + 26,66
    EXPECT_NEAR(Numero("select sum(itn_despesa) from itemns where not_id=7865"), 80, 1e-9);
    EXPECT_NEAR(Numero("select not_despesa from notas where not_id=7865"), 80, 1e-9);
    for (const char* mat : {"TNDI-A", "TNDI-B", "TNDI-C"})
        EXPECT_NEAR(Coluna("itn_despesa", "itemns", QStringLiteral("not_id=7865 and mat_id='%1'").arg(mat)),
                    80.0 / 3, 0.01)
            << mat;
}

} // namespace
