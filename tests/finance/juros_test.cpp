#include "finance/frmjuros.h"
#include "finance/juros.h"

#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Parcelamento : public ::testing::Test {
protected:
    void SetUp() override {
        Roteiro().Limpa();
        tela.MostraListagem = [this](const QStringList& l) { linhas = l; };
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    void Digita(const QString& m, const QString& e, const QString& j, const QString& n, bool aposUmMes = true,
                QDate venda = QDate(2024, 5, 15)) {
        tela.edtM->setText(m);
        tela.edtE->setText(e);
        tela.edtJ->setText(j);
        tela.edtN->setText(n);
        tela.cboPP->setCurrentIndex(aposUmMes ? 1 : 0);
        tela.cboD->setDate(venda);
    }
    TfrmJuros tela;
    QStringList linhas;
};

TEST_F(Parcelamento, PrestacaoPriceAposUmMes) {
    const double price = 1000 * 0.01 / (1 - std::pow(1.01, -2));
    EXPECT_NEAR(Juros::Parcela(2, true, 1, 1000), price, 0.001);
    Digita("1000", "0", "1", "2");
    tela.Button1Click();
    ASSERT_EQ(linhas.size(), 16);
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(linhas[1], "      Calculo De Parcelas - Metodo Price");
    EXPECT_EQ(linhas[2], QString(47, u'-'));
    EXPECT_EQ(linhas[3], "Valor a Vista:                          1000,00");
    EXPECT_EQ(linhas[4], "Taxa de Juros Efetiva ao Mes (%):          1,00");
    EXPECT_EQ(linhas[5], "Quantidade de Parcelas:                       2");
    EXPECT_EQ(linhas[6], "Primeira Parcela:                   Apos um Mes");
    EXPECT_EQ(linhas[7], "Data da Venda:                       15/05/2024");
    EXPECT_EQ(linhas[9], "Data            Juros      Parcela    Saldo Dev");
    EXPECT_EQ(linhas[11], "                                        1000,00");
    EXPECT_EQ(linhas[12], "15/06/24        10,00       507,51       502,49");
    EXPECT_EQ(linhas[13], "15/07/24         5,02       507,51         0,00");
    EXPECT_EQ(linhas[15], "  Total:        15,02      1015,02");
    for (const QString& l : linhas.mid(2, 10))
        EXPECT_LE(l.size(), 47) << l.toStdString();
}

TEST_F(Parcelamento, PrimeiraParcelaAVistaSemJurosNaDataDaVenda) {
    const double price = 1000 * 0.01 / (1 - std::pow(1.01, -2));
    EXPECT_NEAR(Juros::Parcela(2, false, 1, 1000), price / 1.01, 0.001);
    Digita("1000", "0", "1", "2", false);
    tela.Button1Click();
    ASSERT_EQ(linhas.size(), 16);
    EXPECT_EQ(linhas[6], "Primeira Parcelas:                      A Vista");
    EXPECT_TRUE(linhas[12].startsWith("15/05/24         0,00       502,49")) << linhas[12].toStdString();
    EXPECT_TRUE(linhas[13].startsWith("15/06/24")) << linhas[13].toStdString();
    EXPECT_TRUE(linhas[13].endsWith("         0,00")) << linhas[13].toStdString();
}

TEST_F(Parcelamento, EntradaAparecendoSoQuandoPositiva) {
    Digita("1.500,00", "500", "2,5", "3");
    tela.Button1Click();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[3], "Valor a Vista:                          1500,00");
    EXPECT_EQ(linhas[4], "Valor da Entrada:                        500,00");
    EXPECT_EQ(linhas[12], "                                        1000,00");
    EXPECT_EQ(linhas.size(), 18);
}

TEST_F(Parcelamento, EntradasInvalidasNaOrdem) {
    struct Caso {
        QString m, e, j, n;
        QString mensagem;
        const char* caixa;
    };
    const Caso casos[] = {
        {"", "0", "1", "2", "O Valor á Vista Inválido.", "edtM"},
        {"0", "0", "1", "2", "O Valor á Vista Inválido.", "edtM"},
        {"abc", "0", "1", "2", "O Valor á Vista Inválido.", "edtM"},
        {"100", "", "1", "2", "O Valor da Entrada Inválido.", "edtE"},
        {"100", "-1", "1", "2", "O Valor da Entrada Inválido.", "edtE"},
        {"100", "100", "1", "2", "O Valor á Vista deve ser maior que a Entrada.", "edtE"},
        {"100", "0", "0", "2", "Taxa de Juros Inválida.", "edtJ"},
        {"100", "0", "x", "2", "Taxa de Juros Inválida.", "edtJ"},
        {"100", "0", "1", "0", "Quantidade de Parcelas Inválida.", "edtN"},
        {"100", "0", "1", "2,5", "Quantidade de Parcelas Inválida.", "edtN"},
        {"100", "0", "1", "dois", "Quantidade de Parcelas Inválida.", "edtN"},
        // Beyond what the table can hold: refused, where it used to be worked out line by line.
        {"100", "0", "1", "10000", "Quantidade de Parcelas Inválida.", "edtN"},
        {"100", "0", "0,0000001", "2000000000", "Quantidade de Parcelas Inválida.", "edtN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.m + "|" + c.e + "|" + c.j + "|" + c.n).toStdString());
        linhas.clear();
        Digita(c.m, c.e, c.j, c.n);
        Roteiro().EsperaMensagem(c.mensagem);
        tela.Button1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(linhas.isEmpty());
        EXPECT_EQ(tela.focusWidget() ? tela.focusWidget()->objectName() : QString(), c.caixa);
        EXPECT_EQ(tela.edtM->text(), c.m) << "as entradas ficam";
    }
}

TEST_F(Parcelamento, AteOLimiteDeParcelasHaTabela) {
    Digita("1000", "0", "0,5", "9999");
    tela.Button1Click();
    EXPECT_GT(linhas.size(), 9999);
}

TEST_F(Parcelamento, ValoresForaDaCapacidade) {
    Digita("1000", "0", "100", "2000");
    Roteiro().EsperaMensagem(Juros::MsgCapacidade);
    tela.Button1Click();
    EXPECT_TRUE(linhas.isEmpty());
}

TEST_F(Parcelamento, VencimentosPelaRegraDoFimDoMes) {
    struct Caso {
        QDate venda;
        QString primeira;
    };
    const Caso casos[] = {
        {QDate(2023, 1, 31), "28/02/23"},
        {QDate(2024, 1, 31), "28/02/24"},
        {QDate(2024, 3, 31), "30/04/24"},
    };
    for (const Caso& c : casos) {
        Digita("1000", "0", "1", "2", true, c.venda);
        tela.Button1Click();
        ASSERT_GE(linhas.size(), 13);
        EXPECT_TRUE(linhas[12].startsWith(c.primeira)) << linhas[12].toStdString();
    }
}

TEST_F(Parcelamento, TelaDesenhada) {
    Digita("1000", "0", "1", "2");
    EXPECT_TRUE(tela.grab().save(QDir::temp().filePath("calculo_parcelas.png")));
}

} // namespace
