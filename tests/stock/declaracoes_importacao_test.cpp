// The import-declaration register: declarations, additions and items added, changed and removed through
// the rules and the screen, with their checks and messages.
#include "core/frmlocaliza2.h"
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/declaracoes_importacao.h"
#include "stock/frmdi_bd.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/stock/di_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

RespostaDialogo Valor(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

// Each column of one row, as numbers.
QList<double> Colunas(const QString& colunas, const QString& origem) {
    QList<double> valores;
    for (const QString& c : colunas.split(','))
        valores << NumeroDI(QStringLiteral("select %1 from %2").arg(c, origem));
    return valores;
}

RespostaDialogo Opcao(int n) {
    RespostaDialogo r;
    r.confirmado = true;
    r.opcao = n;
    return r;
}

class RegistroDI : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaDI();
        EsvaziaBanco();
        Roteiro().Limpa();
        InserePessoa({801, "EXPORTER INC", "S", {}, {}, {}, "EX"});
        InserePessoa({802, "OTHER LTD", "S", {}, {}, {}, "EX"});
        servicosAntes_ = DI::InstalaServicosDI({});
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        DI::InstalaServicosDI(servicosAntes_);
        EsvaziaDI();
    }
    DI::ServicosDI servicosAntes_;
};

TEST_F(RegistroDI, AberturaPegaAMaisNovaAbertaOuCriaUma) {
    EXPECT_EQ(ValorDI("select count(*) from di"), "0");
    const int nova = DI::DIInicial();
    EXPECT_EQ(ValorDI("select count(*) from di"), "1");
    EXPECT_EQ(ValorDI(QStringLiteral("select coalesce(di_situacao,'nulo') from di where di_id=%1").arg(nova)),
              "nulo");
    InsereDI(50, "15/0000001-1", QDate(2015, 6, 1), "A");
    InsereDI(60, "15/0000002-1", QDate(2015, 6, 1), "F");
    EXPECT_EQ(DI::DIInicial(), 50);
    ExecutaTeste("update di set di_situacao='F'");
    EXPECT_EQ(DI::DIInicial(), 60);
    // Deleting the last declaration leaves the screen with a new empty one.
    ExecutaTeste("delete from di");
    const int vazia = DI::DIInicial();
    EXPECT_EQ(ValorDI("select count(*) from di"), "1");
    EXPECT_EQ(ValorDI("select di_id from di"), QString::number(vazia));
}

TEST_F(RegistroDI, SalvarRecusaValorInvalidoEGuardaNumeroIncompleto) {
    InsereDI(10, "", QDate(2015, 6, 10));
    DI::CamposDI c{"15/12 4567-8",
                   QDate(2015, 6, 10),
                   "100",
                   "10,5",
                   "1",
                   "500",
                   "3",
                   "4",
                   "5,1234",
                   "0",
                   "0",
                   "0",
                   "0",
                   "0"};
    const QList<QPair<QString DI::CamposDI::*, QString>> casos = {
        {&DI::CamposDI::peso, "Peso inválido."},
        {&DI::CamposDI::frete, "Frete inválido."},
        {&DI::CamposDI::seguro, "Seguro inválido."},
        {&DI::CamposDI::vmld, "VMLD inválido."},
        {&DI::CamposDI::pis, "Pis inválido."},
        {&DI::CamposDI::cofins, "Cofins inválida."},
        {&DI::CamposDI::taxa, "Taxa dolar inválida."},
        {&DI::CamposDI::capatazia, "Capatazia inválida."},
        {&DI::CamposDI::siscomex, "Taxa siscomex inválida."},
    };
    int indice = 0;
    for (const auto& [campo, mensagem] : casos) {
        DI::CamposDI errado = c;
        errado.*campo = indice % 2 ? "-1" : "";
        Roteiro().EsperaMensagem(mensagem);
        EXPECT_EQ(DI::SalvaCabecalho(DI::DILida(10), errado), indice++);
    }
    EXPECT_DOUBLE_EQ(NumeroDI("select di_peso from di where di_id=10"), 0);
    EXPECT_EQ(DI::SalvaCabecalho(DI::DILida(10), c), -1);
    EXPECT_EQ(ValorDI("select di_numero from di where di_id=10"), "15/12 4567-8");
    EXPECT_DOUBLE_EQ(NumeroDI("select di_frete from di where di_id=10"), 10.5);
    EXPECT_DOUBLE_EQ(NumeroDI("select di_taxa from di where di_id=10"), 5.1234);
    EXPECT_EQ(ValorDI("select coalesce(di_situacao,'-') from di where di_id=10"), "A");
}

TEST_F(RegistroDI, NumeroNaoColaAspasNoSQL) {
    InsereDI(10, "", QDate(2015, 6, 10));
    DI::CamposDI c{"15/'\"); x", QDate(2015, 6, 10), "1", "1", "1", "5", "0", "0", "1", "0", "0", "0", "0",
                   "0"};
    EXPECT_EQ(DI::SalvaCabecalho(DI::DILida(10), c), -1);
    EXPECT_EQ(ValorDI("select count(*) from di"), "1");
}

TEST_F(RegistroDI, AliquotasPisCofinsPelaDataDaDI) {
    const auto antes = DI::AliquotasPorData(QDate(2015, 4, 30));
    EXPECT_EQ(antes.texto1, "7,6%");
    EXPECT_EQ(antes.texto2, "8,6%");
    EXPECT_EQ(antes.pis, Moeda::DeDouble(1.65));
    EXPECT_EQ(antes.cofins2, Moeda::DeDouble(8.6));
    const auto depois = DI::AliquotasPorData(QDate(2015, 5, 1));
    EXPECT_EQ(depois.texto1, "9,65%");
    EXPECT_EQ(depois.pis, Moeda::DeDouble(2.1));
    EXPECT_EQ(depois.cofins2, Moeda::DeDouble(10.65));
    // COFINS 96.50 at 9.65 % proposes PIS 21.00; 100 at 7.6 % proposes 21.71 (cut, not rounded).
    EXPECT_EQ(DI::PisSugerido(Moeda::DeDouble(96.5), depois.pis, depois.cofins1), Moeda(21));
    EXPECT_EQ(DI::PisSugerido(Moeda(100), antes.pis, antes.cofins1), Moeda::DeDouble(21.71));
    // The extra point as its acts gave it, the day before and the day of each change: MP 540/2011 (1,5
    // from 12/2011), Lei 12.715/2012 (1 from 08/2012), MP 774/2017 and MP 794/2017, the end of Lei
    // 13.670/2018 in 2020, Lei 14.288/2021 from 04/2022, the gap until Lei 14.784/2023 from 04/2024, Lei
    // 14.973/2024's 0,8 and 0,6, and none with the COFINS-Importação itself from 2027. This offered 10,65
    // to a February 2024 declaration, and the point before 2011 and in 2021.
    const struct {
        QDate dia;
        const char* comAdicional;
    } anos[] = {{{2011, 11, 30}, "7,6%"},   {{2011, 12, 1}, "9,1%"},   {{2012, 7, 31}, "9,1%"},
                {{2012, 8, 1}, "8,6%"},     {{2017, 6, 30}, "10,65%"}, {{2017, 7, 1}, "9,65%"},
                {{2017, 8, 8}, "9,65%"},    {{2017, 8, 9}, "10,65%"},  {{2020, 12, 31}, "10,65%"},
                {{2021, 1, 1}, "9,65%"},    {{2022, 3, 31}, "9,65%"},  {{2022, 4, 1}, "10,65%"},
                {{2023, 12, 31}, "10,65%"}, {{2024, 1, 1}, "9,65%"},   {{2024, 2, 15}, "9,65%"},
                {{2024, 3, 31}, "9,65%"},   {{2024, 4, 1}, "10,65%"},  {{2024, 12, 31}, "10,65%"},
                {{2025, 1, 1}, "10,45%"},   {{2025, 7, 15}, "10,45%"}, {{2026, 1, 1}, "10,25%"},
                {{2026, 12, 31}, "10,25%"}, {{2027, 1, 1}, "0%"},      {{2028, 1, 1}, "0%"}};
    for (const auto& a : anos)
        EXPECT_EQ(DI::AliquotasPorData(a.dia).texto2, a.comAdicional) << a.dia.toString().toStdString();
}

TEST_F(RegistroDI, LimitesDosValoresDaAdicaoEDoItem) {
    EXPECT_FALSE(DI::PesoAdicaoValido(Moeda(0)));
    EXPECT_TRUE(DI::PesoAdicaoValido(Moeda(999999)));
    EXPECT_FALSE(DI::PesoAdicaoValido(Moeda::DeDouble(999999.0001)));
    EXPECT_TRUE(DI::PercentualValido(Moeda(100)));
    EXPECT_FALSE(DI::PercentualValido(Moeda::DeDouble(100.01)));
    EXPECT_FALSE(DI::PercentualValido(Moeda(-1)));
    EXPECT_EQ(DI::PercentualArredondado(Moeda::DeDouble(12.3456)), Moeda::DeDouble(12.35));
    EXPECT_FALSE(DI::QuantidadeItemValida(0));
    EXPECT_TRUE(DI::QuantidadeItemValida(9999999));
    EXPECT_FALSE(DI::QuantidadeItemValida(10000000));
    EXPECT_FALSE(DI::ValorItemValido(0));
    EXPECT_TRUE(DI::ValorItemValido(0.0000001));
    EXPECT_FALSE(DI::ValorItemValido(10000000));
}

// The act of drawback an addition states in the NF-e (MOC 4.00 I29a nDraw, NT 2013.005): 11 digits for the
// suspension (AAAANNNNNND), 9 for the exemption (AANNNNNND), or none; any other length, eleven zeros, or a
// point or slash is refused in words and the addition keeps its act. It took 1 to 20 digits and zeros.
TEST_F(RegistroDI, AtoDeDrawbackDeNoveOuOnzeAlgarismos) {
    InsereDI(10, "", QDate(2015, 6, 10));
    InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 1, 1});
    const struct {
        const char* digitado;
        const char* guardado; // null: refused, the act before kept
    } casos[] = {
        {"20240001234", "20240001234"},
        {"240001234", "240001234"},
        {" 20240001235 ", "20240001235"},
        {"", ""},
        {"1", nullptr},
        {"2024000123", nullptr},
        {"202400012345", nullptr},
        {"12345678901234567890", nullptr},
        {"00000000000", nullptr},
        {"000000000", nullptr},
        {"2024.000123-4", nullptr},
        {"2024/0001234", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString antes = ValorDI("select coalesce(ad_drawback,'') from di_adicao where ad_id=101");
        if (!c.guardado) Roteiro().EsperaMensagem("Número do ato concessório de drawback inválido");
        EXPECT_EQ(DI::AlteraDadosNFeAdicao(DI::AdicaoLida(101), "FAB", Moeda(), QLatin1String(c.digitado)),
                  c.guardado != nullptr);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorDI("select coalesce(ad_drawback,'') from di_adicao where ad_id=101"),
                  c.guardado ? QLatin1String(c.guardado) : antes);
    }
}

TEST_F(RegistroDI, NumeroDaAdicaoSegueAUltimaMesmoComBuracos) {
    InsereDI(10, "", QDate(2015, 6, 10));
    int fornecedor = -1;
    EXPECT_EQ(DI::ProximoNumeroAdicao(10, &fornecedor), 1);
    EXPECT_EQ(fornecedor, 0);
    InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 1, 1});
    InsereAdicaoTeste({103, 10, 3, 802, 60, 10, 10, 1, 1});
    EXPECT_EQ(DI::ProximoNumeroAdicao(10, &fornecedor), 4);
    EXPECT_EQ(fornecedor, 802);
    DI::Adicao a{10, 4, 802, 1012100, Moeda(5), Moeda(12), Moeda(5), Moeda(2), Moeda(9)};
    const int ad = DI::InsereAdicao(a);
    EXPECT_EQ(ad, 104);
    EXPECT_EQ(Colunas("ad_numero,p_id,ad_ncm", "di_adicao where ad_id=104"),
              QList<double>({4, 802, 1012100}));
}

TEST_F(RegistroDI, FornecedorPeloNomeDoExportador) {
    InsereDI(10, "", QDate(2015, 6, 10));
    InsereDI(11, "", QDate(2015, 6, 10));
    InsereAdicaoTeste({101, 10, 1, 0, 1, 0, 0, 0, 0, "ACME"});
    InsereAdicaoTeste({102, 10, 2, 0, 1, 0, 0, 0, 0, "ACME"});
    InsereAdicaoTeste({103, 10, 3, 0, 1, 0, 0, 0, 0});
    InsereAdicaoTeste({104, 11, 1, 0, 1, 0, 0, 0, 0, "ACME"});
    DI::AlteraFornecedor(DI::AdicaoLida(101), 801);
    EXPECT_EQ(ValorDI("select count(*) from di_adicao where p_id=801"), "2");
    EXPECT_EQ(ValorDI("select coalesce(p_id,0) from di_adicao where ad_id=104"), "0");
    DI::AlteraFornecedor(DI::AdicaoLida(103), 802);
    EXPECT_EQ(ValorDI("select count(*) from di_adicao where p_id=802"), "1");
}

TEST_F(RegistroDI, RemoverAdicaoLevaItensERemoverDIlevaTudo) {
    InsereMaterialImportado(1, "IMP-A", "PLACA");
    InsereDI(10, "", QDate(2015, 6, 10));
    InsereAdicaoTeste({101, 10, 1, 801, 1, 0, 0, 0, 0});
    InsereAdicaoTeste({102, 10, 2, 801, 1, 0, 0, 0, 0});
    InsereItemTeste(1001, 101, "IMP-A", 1, 1);
    InsereItemTeste(1002, 102, "IMP-A", 1, 1);
    DI::RemoveAdicao(DI::AdicaoLida(101));
    EXPECT_EQ(ValorDI("select count(*) from di_item"), "1");
    DI::ZeraIPI(10);
    EXPECT_DOUBLE_EQ(NumeroDI("select sum(ad_ipi) from di_adicao"), 0);
    DI::ApagaDI(DI::DILida(10));
    EXPECT_EQ(ValorDI("select count(*) from di_item"), "0");
    EXPECT_EQ(ValorDI("select count(*) from di_adicao"), "0");
}

TEST_F(RegistroDI, ProdutoNaoImportadoRecusadoComMensagem) {
    InsereMaterialImportado(1, "IMP-A", "PLACA");
    InsereMaterialImportado(2, "NAC-1", "PARAFUSO", "0");
    InsereMaterialImportado(3, "IMP-6", "CHIP", "6");
    EXPECT_TRUE(DI::ProdutoImportadoOuAvisa("IMP-A"));
    EXPECT_TRUE(DI::ProdutoImportadoOuAvisa("IMP-6"));
    Roteiro().EsperaMensagem("O ítem \"NAC-1 - PARAFUSO\" não pode ser inserido nessa DI porque ele não está "
                             "cadastrado como importado.");
    EXPECT_FALSE(DI::ProdutoImportadoOuAvisa("NAC-1"));
}

TEST_F(RegistroDI, BuscaDeProdutosPelaNCMComZerosAEsquerda) {
    EXPECT_TRUE(DI::SQLProdutosDaNCM(84713012).endsWith("MAT_NCM='8471.30.12'"));
    EXPECT_TRUE(DI::SQLProdutosImportadosDaNCM(1012100).endsWith("MAT_NCM='0101.21.00'"));
}

class TelaDI : public RegistroDI {
protected:
    void SetUp() override {
        RegistroDI::SetUp();
        InsereMaterialImportado(1, "IMP-A", "PLACA");
        InsereDI(10, "15/1234567-8", QDate(2015, 4, 30));
        InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 100, 400});
        InsereItemTeste(1001, 101, "IMP-A", 10, 50);
    }
};

TEST_F(TelaDI, AbreNaDIAbertaMaisNovaComAdicoesEItens) {
    TfrmDI_BD f;
    EXPECT_EQ(f.DIAtual(), 10);
    EXPECT_EQ(f.edtDI->text(), "15/1234567-8");
    EXPECT_EQ(f.edtD->date(), QDate(2015, 4, 30));
    EXPECT_EQ(f.grdA->model()->rowCount(), 1);
    EXPECT_EQ(f.AdicaoAtual(), 101);
    EXPECT_EQ(f.ItemAtual(), 1001);
    EXPECT_EQ(f.cmdCV->text(), "Calcular Valores");
    EXPECT_FALSE(f.cmdS->isEnabled());
    EXPECT_FALSE(f.cmdR->isVisibleTo(&f));
    f.resize(1100, 700);
    f.show();
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmdi_bd.png")));
}

TEST_F(TelaDI, AlteracaoDoCabecalhoPedeParaSalvarAoFechar) {
    TfrmDI_BD f;
    f.edtP->setText("60");
    EXPECT_TRUE(f.cmdS->isEnabled());
    Roteiro().RespondeSN(true, "Deseja salvar as alterações?");
    f.cmdFClick();
    EXPECT_DOUBLE_EQ(NumeroDI("select di_peso from di where di_id=10"), 60);
}

TEST_F(TelaDI, NovaAdicaoDoUltimoFornecedorComAliquotasAntigas) {
    DI::InstalaServicosDI({[](int& ncm, Moeda& ii, Moeda& ipi) {
        ncm = 85044090;
        ii = Moeda(14);
        ipi = Moeda(15);
        return true;
    }});
    TfrmDI_BD f;
    Roteiro().RespondeSN(true, "A nova ADIÇÃO é do último fornecedor?");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(40), "Digite o Peso da ADIÇÃO:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(12.3456), "Confirme o percentual de II:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(15), "Confirme o percentual de IPI:");
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1), "Defina a alíquota da COFINS:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(76), "Digite o Valor do COFINS da Adição:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(16.5), "Digite o Valor do PIS da Adição:");
    f.cmdIAClick();
    const auto& mostrados = Roteiro().Mostrados();
    ASSERT_GE(mostrados.size(), 7u);
    EXPECT_EQ(mostrados[2].valorInicial, 14);
    EXPECT_EQ(mostrados[4].opcoes, QStringList({"7,6%", "8,6%"}));
    EXPECT_DOUBLE_EQ(mostrados[6].valorInicial, 16.5); // 76 × 1.65 / 7.6
    // The new addition's key comes from the generator: the screen shows the row it wrote.
    const QString adicao = QString::number(f.AdicaoAtual());
    EXPECT_EQ(
        Colunas("ad_numero,p_id,ad_ncm,ad_ii,ad_pis_aliq,ad_cofins_aliq", "di_adicao where ad_id=" + adicao),
        QList<double>({2, 801, 85044090, 12.35, 1.65, 7.6}));
}

TEST_F(TelaDI, AlterarValoresUsaAliquotasDaDataDaDeclaracaoERecusaPesoZero) {
    TfrmDI_BD f;
    Roteiro().RespondeSN(true, "Deseja alterar os valores da adição selecionada?");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(0), "Digite o Peso da ADIÇÃO:");
    Roteiro().EsperaMensagem("Peso Inválido.");
    f.Alterarvalores1Click();
    EXPECT_DOUBLE_EQ(NumeroDI("select ad_peso from di_adicao where ad_id=101"), 60);

    Roteiro().Limpa();
    Roteiro().RespondeSN(true, "Deseja alterar os valores da adição selecionada?");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(70), "Digite o Peso da ADIÇÃO:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(101), "Confirme o percentual de II:");
    Roteiro().EsperaMensagem("II Inválido.");
    f.Alterarvalores1Click();

    Roteiro().Limpa();
    Roteiro().RespondeSN(true, "Deseja alterar os valores da adição selecionada?");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(70), "Digite o Peso da ADIÇÃO:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(10), "Confirme o percentual de II:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(5), "Confirme o percentual de IPI:");
    Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(2), "Defina a alíquota da COFINS:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(213), "Digite o Valor do COFINS da Adição:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(42), "Digite o Valor do PIS da Adição:");
    f.Alterarvalores1Click();
    // The declaration is of April 2015: changing its values offers that date's rates. This asserted today's
    // rates (9,65 and 10,65) before, which charged a 2015 import at a law of later.
    EXPECT_EQ(Roteiro().Mostrados()[4].opcoes, QStringList({"7,6%", "8,6%"}));
    EXPECT_EQ(
        Colunas("ad_peso,ad_ipi,ad_pis_aliq,ad_pis,ad_cofins_aliq,ad_cofins", "di_adicao where ad_id=101"),
        QList<double>({70, 5, 1.65, 42, 8.6, 213}));
}

TEST_F(TelaDI, ItemAlteradoERemovidoPelaTela) {
    TfrmDI_BD f;
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(0), "Digite a quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    f.MenuItem1Click();
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(12), "Digite a quantidade:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(0), "Digite o valor unitário em Dolar:");
    Roteiro().EsperaMensagem("Valor Inválido.");
    f.MenuItem1Click();
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(12), "Digite a quantidade:");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(41.25), "Digite o valor unitário em Dolar:");
    f.MenuItem1Click();
    EXPECT_EQ(Colunas("dii_quant,dii_vucv", "di_item where dii_id=1001"), QList<double>({12, 41.25}));
    EXPECT_EQ(f.ItemAtual(), 1001);
    Roteiro().RespondeSN(true, "Deseja remover o ítem selecionado?");
    f.MenuItem4Click();
    EXPECT_EQ(ValorDI("select count(*) from di_item"), "0");
    EXPECT_EQ(ValorDI("select count(*) from di_adicao"), "1");
    EXPECT_EQ(f.ItemAtual(), 0);
}

// The prompt showed and read four decimals: an item's VUCV of 0,1234567 US$ came back as 0,1235. It asks
// with the seven decimals of the declaration, shows the stored value whole and keeps what is typed.
TEST_F(TelaDI, VucvDeSeteCasasPedidoMostradoEGuardado) {
    const struct {
        double digitado, gravado;
    } casos[] = {{0.1234567, 0.1234567}, {0.1235, 0.1235}, {0.2, 0.2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        ExecutaTeste("update di_item set dii_quant=5,dii_vucv=0.1234567 where dii_id=1001");
        TfrmDI_BD f;
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(12), "Digite a quantidade:");
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.digitado), "Digite o valor unitário em Dolar:");
        f.MenuItem1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        const auto pedidos = Roteiro().Mostrados();
        ASSERT_EQ(pedidos.size(), 2u);
        EXPECT_EQ(pedidos[1].casas, 7);
        EXPECT_EQ(pedidos[1].valorInicial, 0.1234567);
        EXPECT_EQ(Colunas("dii_quant,dii_vucv", "di_item where dii_id=1001"), QList<double>({12, c.gravado}));
        Roteiro().Limpa();
    }
}

TEST_F(TelaDI, CalculoFechaEReabrirVoltaAoEstadoAberto) {
    ExecutaTeste("update di set di_data='2015-06-10',di_peso=60,di_frete=100,di_seguro=5,di_vmld=605,"
                 "di_pis=100,di_cofins=400,di_taxa=5 where di_id=10");
    TfrmDI_BD f;
    f.cmdCVClick();
    EXPECT_EQ(f.Situacao(), u'F');
    EXPECT_EQ(f.cmdCV->text(), "Abrir DI");
    EXPECT_TRUE(f.cmdR->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdIA->isVisibleTo(&f));
    EXPECT_TRUE(f.edtP->isReadOnly());
    EXPECT_EQ(f.edtVP->text(), "3327,50"); // 5 × 1.1 × (50 + 10 + 0.5) × 10
    f.cmdCVClick();
    EXPECT_EQ(f.Situacao(), u'A');
    EXPECT_EQ(f.edtVP->text(), "0,00");
    EXPECT_EQ(ValorDI("select count(*) from di_item where dii_valor is not null"), "0");
    Roteiro().RespondeSN(false, "Deseja apagar esta DI?");
    f.cmdAClick();
    EXPECT_EQ(ValorDI("select count(*) from di"), "1");
}

TEST_F(TelaDI, ApagarAUltimaDIDeixaUmaNovaVazia) {
    TfrmDI_BD f;
    Roteiro().RespondeSN(true, "Deseja apagar esta DI?");
    f.cmdAClick();
    EXPECT_EQ(ValorDI("select count(*) from di_adicao"), "0");
    EXPECT_EQ(ValorDI("select count(*) from di"), "1");
    EXPECT_EQ(QString::number(f.DIAtual()), ValorDI("select di_id from di"));
    EXPECT_EQ(f.AdicaoAtual(), 0);
    EXPECT_EQ(f.Situacao(), u'A');
}

// Another workstation calculates the declaration, or deletes the row, while the change is asked: nothing is
// written and the user is told.
TEST_F(TelaDI, MudancaDepoisDaDeclaracaoCalculadaEmOutraEstacaoRecusada) {
    const QString calculada = QStringLiteral("update di set di_situacao='F' where di_id=10");
    const struct {
        void (TfrmDI_BD::*acao)();
        const char* pergunta;
        QString daOutra;
        const char* mensagem;
        const char* conferencia; // a count that must stay 1
    } casos[] = {
        {&TfrmDI_BD::cmdAClick, "Deseja apagar esta DI?", calculada,
         "Essa declaração já foi calculada em outra estação.", "select count(*) from di where di_id=10"},
        {&TfrmDI_BD::Removeradioselecionada1Click, "Deseja remover a adição selecionada", calculada,
         "Essa declaração já foi calculada em outra estação.", "select count(*) from di_adicao"},
        {&TfrmDI_BD::ZerarIPIdetodaaDI1Click, "Deseja zerar o IPI", calculada,
         "Essa declaração já foi calculada em outra estação.",
         "select count(*) from di_adicao where ad_ipi>0"},
        {&TfrmDI_BD::MenuItem4Click, "Deseja remover o ítem selecionado?", calculada,
         "Essa declaração já foi calculada em outra estação.", "select count(*) from di_item"},
        {&TfrmDI_BD::MenuItem4Click, "Deseja remover o ítem selecionado?",
         "delete from di_item where dii_id=1001", "O registro foi apagado em outra estação.",
         "select count(*) from di_adicao"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pergunta);
        ExecutaTeste("update di set di_situacao='A' where di_id=10");
        TfrmDI_BD f;
        ASSERT_EQ(f.ItemAtual(), 1001);
        Roteiro().RespondeSN(true, QString::fromUtf8(c.pergunta));
        Roteiro().Durante([&outra, sql = c.daOutra] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        (f.*c.acao)();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorDI(QString::fromLatin1(c.conferencia)), "1");
        Roteiro().Limpa();
    }
}

// The screen still shows the declaration open when another workstation calculates it: no new header value,
// addition, item or item code is written into it, and the user is told.
TEST_F(TelaDI, EscritaNaDeclaracaoQueOutraEstacaoCalculouRecusada) {
    DI::InstalaServicosDI({[](int& ncm, Moeda& ii, Moeda& ipi) {
        ncm = 84713012;
        ii = Moeda(10);
        ipi = Moeda(10);
        return true;
    }});
    InsereMaterialImportado(2, "IMP-B", "MEMORIA");
    // The product search answered with the row of `codigo`.
    const auto escolhe = [](const char* codigo) {
        AoAbrir<TfrmLocaliza2>([codigo](TfrmLocaliza2* l) {
            QTest::keyClicks(l->edt1, QString::fromLatin1(codigo));
            l->cmdSeguir->click();
        });
    };
    const struct {
        const char* nome;
        std::function<void(TfrmDI_BD&)> faz;
        const char* conferencia; // what must stay as it was
        const char* antes;
    } casos[] = {
        {"cabeçalho",
         [](TfrmDI_BD& f) {
             f.edtP->setText("61");
             Roteiro().EsperaMensagem(DI::MsgDICalculadaOutraEstacao);
             f.cmdSClick();
         },
         "select cast(di_peso as integer) from di where di_id=10", "0"},
        {"adição",
         [](TfrmDI_BD& f) {
             Roteiro().RespondeSN(true, "A nova ADIÇÃO é do último fornecedor?");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(40), "Digite o Peso da ADIÇÃO:");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(10), "Confirme o percentual de II:");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(10), "Confirme o percentual de IPI:");
             Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(1), "Defina a alíquota da COFINS:");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(76), "Digite o Valor do COFINS da Adição:");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(16.5), "Digite o Valor do PIS da Adição:");
             Roteiro().EsperaMensagem(DI::MsgDICalculadaOutraEstacao);
             f.cmdIAClick();
         },
         "select count(*) from di_adicao", "1"},
        {"ítem",
         [&escolhe](TfrmDI_BD& f) {
             escolhe("IMP-B");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(5), "Digite a quantidade:");
             Roteiro().Responde(TipoDialogo::PedeValor, Valor(10), "Digite o VUCV:");
             Roteiro().EsperaMensagem(DI::MsgDICalculadaOutraEstacao);
             f.cmdIIClick();
         },
         "select count(*) from di_item", "1"},
        {"código do ítem",
         [&escolhe](TfrmDI_BD& f) {
             escolhe("IMP-B");
             Roteiro().EsperaMensagem(DI::MsgDICalculadaOutraEstacao);
             f.Alterarcdigodotemselecionado1Click();
         },
         "select mat_id from di_item where dii_id=1001", "IMP-A"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("update di set di_situacao='A' where di_id=10");
        TfrmDI_BD f;
        ASSERT_EQ(f.Situacao(), u'A');
        outra.Faz([] { Bdfb->ExecSQL("update di set di_situacao='F' where di_id=10"); });
        Roteiro().Limpa();
        c.faz(f);
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{DI::MsgDICalculadaOutraEstacao});
        EXPECT_EQ(ValorDI(QString::fromLatin1(c.conferencia)), QString::fromUtf8(c.antes));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// Another workstation changes the row while the question or the prompt about it is up: the removal or the
// change is refused in words and nothing is written.
TEST_F(TelaDI, RegistroMudadoEmOutraEstacaoDuranteAPerguntaNaoEApagadoNemAlterado) {
    const struct {
        void (TfrmDI_BD::*acao)();
        const char* pergunta; // a question, or a prompt when `valores` are given
        std::vector<double> valores;
        const char* daOutra;
        const char* conferencia; // what must stay as it was
        const char* antes;
    } casos[] = {
        {&TfrmDI_BD::cmdAClick,
         "Deseja apagar esta DI?",
         {},
         "update di set di_peso=5 where di_id=10",
         "select count(*) from di_item",
         "1"},
        {&TfrmDI_BD::Removeradioselecionada1Click,
         "Deseja remover a adição selecionada",
         {},
         "update di_adicao set ad_peso=61 where ad_id=101",
         "select count(*) from di_item",
         "1"},
        {&TfrmDI_BD::MenuItem4Click,
         "Deseja remover o ítem selecionado?",
         {},
         "update di_item set dii_quant=11 where dii_id=1001",
         "select count(*) from di_item",
         "1"},
        {&TfrmDI_BD::MenuItem1Click,
         "Digite a quantidade:",
         {12, 41.25},
         "update di_item set dii_quant=11 where dii_id=1001",
         "select cast(dii_quant as integer)||'/'||cast(dii_vucv as integer) from di_item",
         "11/50"},
        {&TfrmDI_BD::Alterarvalores1Click,
         "Deseja alterar os valores da adição selecionada?",
         {70, 10, 5, 1, 213, 42},
         "update di_adicao set ad_ii=11 where ad_id=101",
         "select cast(ad_peso as integer)||'/'||cast(ad_ii as integer) from di_adicao",
         "60/11"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pergunta);
        EsvaziaDI();
        InsereDI(10, "15/1234567-8", QDate(2015, 4, 30));
        InsereAdicaoTeste({101, 10, 1, 801, 60, 10, 10, 100, 400});
        InsereItemTeste(1001, 101, "IMP-A", 10, 50);
        TfrmDI_BD f;
        ASSERT_EQ(f.ItemAtual(), 1001);
        Roteiro().Limpa();
        const QString pergunta = QString::fromUtf8(c.pergunta);
        if (c.valores.empty()) {
            Roteiro().RespondeSN(true, pergunta);
        } else if (pergunta.startsWith("Deseja")) {
            Roteiro().RespondeSN(true, pergunta);
        } else {
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores.front()), pergunta);
        }
        Roteiro().Durante(
            [&outra, sql = QString::fromLatin1(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        if (pergunta.startsWith("Deseja alterar")) {
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[0]), "Digite o Peso da ADIÇÃO:");
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[1]), "Confirme o percentual de II:");
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[2]), "Confirme o percentual de IPI:");
            Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(int(c.valores[3])),
                               "Defina a alíquota da COFINS:");
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[4]),
                               "Digite o Valor do COFINS da Adição:");
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[5]),
                               "Digite o Valor do PIS da Adição:");
        } else if (!c.valores.empty()) {
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.valores[1]),
                               "Digite o valor unitário em Dolar:");
        }
        Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
        (f.*c.acao)();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{MsgRegistroMudouOutraEstacao});
        EXPECT_EQ(ValorDI(QString::fromLatin1(c.conferencia)), QString::fromUtf8(c.antes));
    }
}

} // namespace
