// The clearance of an import declaration and its additions' manufacturer, discount and drawback act, typed
// on the DI screen for the import's NF-e: kept on a calculated declaration too, refused in words where the
// NF-e can't take them.
#include "core/varglobal.h"
#include "stock/declaracoes_importacao.h"
#include "stock/frmdi_bd.h"
#include "tests/stock/di_teste.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class DesembaracoDI : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaDI();
        EsvaziaBanco();
        Roteiro().Limpa();
        InserePessoa({801, "EXPORTER INC", "S", {}, {}, {}, "EX"});
        InsereMaterialImportado(1, "IMP-A", "PLACA");
        // calculated: the clearance comes after the values
        InsereDI(10, "24/1234567-8", QDate(2024, 2, 26), "F");
        InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 100, 400});
        InsereItemTeste(1001, 101, "IMP-A", 10, 50);
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        EsvaziaDI();
    }
    static void Preenche(TfrmDI_BD& f, const char* local, const char* uf, int via, const char* afrmm,
                         int intermedio, const char* cnpj, const char* ufAdquirente) {
        f.edtLD->setText(QString::fromUtf8(local));
        f.edtUFD->setText(QLatin1String(uf));
        f.edtDD->setDate(QDate(2024, 3, 1));
        f.cboVia->setCurrentIndex(f.cboVia->findData(via));
        f.edtAFRMM->setText(QLatin1String(afrmm));
        f.cboInter->setCurrentIndex(f.cboInter->findData(intermedio));
        f.edtCnpjA->setText(QLatin1String(cnpj));
        f.edtUFA->setText(QLatin1String(ufAdquirente));
    }
};

TEST_F(DesembaracoDI, GuardadoNaDeclaracaoCalculadaEVoltaNaTela) {
    {
        TfrmDI_BD f;
        ASSERT_EQ(f.Situacao(), u'F');
        Preenche(f, "PORTO DE SALVADOR", "ba", 1, "250,00", 2, "11.222.333/0001-81", "sp");
        f.cmdSDClick();
    }
    EXPECT_EQ(
        ValorDI("select DI_LOCAL_DESEMB||'|'||DI_UF_DESEMB||'|'||DI_VIA_TRANSP||'|'||DI_INTERMEDIO||'|'||"
                "DI_CNPJ_ADQUIRENTE||'|'||DI_UF_ADQUIRENTE from DI where DI_ID=10"),
        "PORTO DE SALVADOR|BA|1|2|11222333000181|SP");
    EXPECT_DOUBLE_EQ(NumeroDI("select DI_AFRMM from DI where DI_ID=10"), 250);
    EXPECT_EQ(ValorDI("select DI_SITUACAO from DI where DI_ID=10"), "F");
    TfrmDI_BD f;
    EXPECT_EQ(f.edtLD->text(), "PORTO DE SALVADOR");
    EXPECT_EQ(f.edtDD->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f.cboVia->currentData().toInt(), 1);
    EXPECT_EQ(f.cboInter->currentData().toInt(), 2);
    EXPECT_EQ(f.edtCnpjA->text(), "11222333000181");
}

// The clearance typed and not saved is asked for at the screen's close, not dropped without a word; one the
// NF-e can't take keeps the screen open; the acquirer's fields take input only for an import on another's
// behalf.
TEST_F(DesembaracoDI, AlteracaoPedeParaSalvarAoFecharEAdquirenteSoPorTerceiro) {
    {
        TfrmDI_BD f;
        Preenche(f, "PORTO DE SALVADOR", "BA", 1, "250,00", 1, "", "");
        EXPECT_FALSE(f.edtCnpjA->isEnabled());
        EXPECT_FALSE(f.edtUFA->isEnabled());
        f.edtUFD->setText("EX");
        Roteiro().RespondeSN(true, "Deseja salvar o desembaraço?");
        Roteiro().EsperaMensagem("UF do desembaraço inválida.");
        f.cmdFClick();
        EXPECT_NE(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(ValorDI("select count(*) from DI where DI_LOCAL_DESEMB is not null"), "0");
        f.edtUFD->setText("BA");
        Roteiro().RespondeSN(true, "Deseja salvar o desembaraço?");
        f.cmdFClick();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(ValorDI("select DI_LOCAL_DESEMB||'|'||DI_UF_DESEMB from DI where DI_ID=10"),
              "PORTO DE SALVADOR|BA");
    // Esc or the window's close asks the same as "Fechar" (it dropped the clearance without a word)
    {
        TfrmDI_BD f;
        Preenche(f, "PORTO DE ARATU", "BA", 1, "250,00", 1, "", "");
        Roteiro().RespondeSN(true, "Deseja salvar o desembaraço?");
        f.reject();
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(ValorDI("select DI_LOCAL_DESEMB from DI where DI_ID=10"), "PORTO DE ARATU");
    TfrmDI_BD f;
    f.cboInter->setCurrentIndex(f.cboInter->findData(2));
    EXPECT_TRUE(f.edtCnpjA->isEnabled());
    EXPECT_TRUE(f.edtUFA->isEnabled());
}

TEST_F(DesembaracoDI, ValorQueANotaNaoAceitaRecusadoEmPalavras) {
    struct Caso {
        const char *local, *uf;
        int via;
        const char* afrmm;
        int intermedio;
        const char *cnpj, *ufAdquirente, *mensagem;
    };
    const Caso casos[] = {
        {"SANTOS", "EX", 1, "10", 1, "", "", "UF do desembaraço inválida."},
        {"SANTOS", "SP", 1, "-1", 1, "", "", "Valor do AFRMM inválido"},
        // the NF-e's vAFRMM (TDec_1302): 13 integer digits, 2 decimals
        {"SANTOS", "SP", 1, "10000000000000", 1, "", "", "Valor do AFRMM inválido"},
        {"SANTOS", "SP", 1, "1,999", 1, "", "", "Valor do AFRMM inválido"},
        {"SANTOS", "SP", 7, "0", 3, "11222333000180", "SP", "CNPJ do adquirente ou encomendante inválido."},
        {"SANTOS", "SP", 7, "0", 2, "11222333000181", "", "UF do adquirente ou encomendante inválida."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        TfrmDI_BD f;
        Preenche(f, c.local, c.uf, c.via, c.afrmm, c.intermedio, c.cnpj, c.ufAdquirente);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.cmdSDClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorDI("select count(*) from DI where DI_LOCAL_DESEMB is not null"), "0");
    }
}

// The largest AFRMM the NF-e carries, and an acquirer with an alphanumeric CNPJ (IN RFB 2.229/2024), kept as
// typed without its punctuation.
TEST_F(DesembaracoDI, AfrmmNoLimiteDaNotaEAdquirenteAlfanumerico) {
    {
        TfrmDI_BD f;
        Preenche(f, "PORTO DE SANTOS", "SP", 1, "9999999999999,99", 3, "zb.4k7.q2w/0001-03", "SP");
        f.cmdSDClick();
    }
    EXPECT_EQ(ValorDI("select DI_CNPJ_ADQUIRENTE from DI where DI_ID=10"), "ZB4K7Q2W000103");
    EXPECT_EQ(ValorDI("select cast(cast(DI_AFRMM as numeric(18,2)) as varchar(30)) from DI where DI_ID=10"),
              "9999999999999.99");
}

TEST_F(DesembaracoDI, DadosDaAdicaoParaANota) {
    TfrmDI_BD f;
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "FAB-01", "fabricante");
    RespostaDialogo desconto;
    desconto.confirmado = true;
    desconto.valor = 15;
    Roteiro().Responde(TipoDialogo::PedeValor, desconto, "Desconto");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "2024-0001234", "drawback");
    // MOC 4.00 I29a nDraw: the act's number, digits alone
    Roteiro().EsperaMensagem("sem pontos nem barras");
    f.DadosNFeAdicaoClick();
    EXPECT_EQ(ValorDI("select coalesce(AD_FABRICANTE,'') from DI_ADICAO where AD_ID=101"), "");

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "FAB-01", "fabricante");
    Roteiro().Responde(TipoDialogo::PedeValor, desconto, "Desconto");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "20240001234", "drawback");
    f.DadosNFeAdicaoClick();
    EXPECT_EQ(ValorDI("select AD_FABRICANTE||'|'||AD_DRAWBACK from DI_ADICAO where AD_ID=101"),
              "FAB-01|20240001234");
    EXPECT_DOUBLE_EQ(NumeroDI("select AD_DESCONTO from DI_ADICAO where AD_ID=101"), 15);
}

} // namespace
