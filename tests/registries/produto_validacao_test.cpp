#include "core/documentos.h"
#include "core/formularios.h"
#include "core/ncmestados.h"
#include "core/varglobal.h"
#include "production/frmpmontado.h"
#include "registries/frmcst.h"
#include "taxrules/tributacao_estados.h"
#include "tests/registries/produto_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using Tela = TfrmEstoque;

struct Passo {
    const char* mensagem;
    std::function<void(Tela&)> quebra;
    std::function<QWidget*(Tela&)> foco;
    std::function<QWidget*(Tela&)> pagina; // null: the page stays
};

// The checks in their order, each with a value that fails it.
const std::vector<Passo>& Passos() {
    static const std::vector<Passo> passos = {
        {"O preenchimento do campo Descrição é obrigatório. ", [](Tela& f) { f.edtDe->setText("   "); },
         [](Tela& f) { return f.edtDe; }, nullptr},
        {"IPI Inválido.", [](Tela& f) { f.edtIPI->setText("300,01"); }, [](Tela& f) { return f.edtIPI; },
         [](Tela& f) { return f.pag2; }},
        // A fraction is a minimum of goods sold by weight; a negative one is none.
        {"Estoque Mínimo Inválido.", [](Tela& f) { f.edtMin->setText("-1,5"); },
         [](Tela& f) { return f.edtMin; }, [](Tela& f) { return f.pag3; }},
        {"Defina o Tipo de Produto.", [](Tela& f) { f.cboTP->setCurrentIndex(-1); },
         [](Tela& f) { return f.cboTP; }, nullptr},
        {"Defina a origem do produto.", [](Tela& f) { f.cboO->setCurrentIndex(-1); },
         [](Tela& f) { return f.cboO; }, [](Tela& f) { return f.pag2; }},
        {"Quantidade por Embalagem Inválida.", [](Tela& f) { f.edtQT_CX->setText("0"); },
         [](Tela& f) { return f.edtQT_CX; }, [](Tela& f) { return f.pag3; }},
        {"NCM Inválido.", [](Tela& f) { f.edtNCM->setText("9403.2"); }, [](Tela& f) { return f.edtNCM; },
         [](Tela& f) { return f.pag1; }},
        {"Peso Inválido.", [](Tela& f) { f.edtPeso->setText("pesado"); }, [](Tela& f) { return f.edtPeso; },
         [](Tela& f) { return f.pag3; }},
        // the refusal names the field and whose registration it wants
        {"Inscrição estadual do substituto tributário inválida.\r\rA situação tributária 60 (ICMS cobrado "
         "anteriormente por substituição) pede a inscrição estadual do substituto tributário, a do "
         "fornecedor "
         "que reteve o ICMS: preencha o campo \"Inscrição Estadual Substituto Tributário\" da página "
         "\"Situação Tributária\".",
         [](Tela& f) {
             f.edtSt_fora->setText("60");
             f.edtIEST->setText("ISENTO");
         },
         [](Tela& f) { return f.edtIEST; }, [](Tela& f) { return f.pag2; }},
        {"Código EAN inválido.", [](Tela& f) { f.edtEAN->setText("7891234567891"); },
         [](Tela& f) { return f.edtEAN; }, [](Tela& f) { return f.pag3; }},
        {"Fator de conversão da Unidade Tributável inválido.",
         [](Tela& f) {
             f.edtUT->setText("CX");
             f.edtUTF->setText("0");
         },
         [](Tela& f) { return f.edtUTF; }, [](Tela& f) { return f.pag2; }},
    };
    return passos;
}

TEST_F(Produtos, ValidacaoSegueAOrdemComMensagemFocoEPagina) {
    ASSERT_FALSE(ValidaEAN13("7891234567891"));
    const auto& passos = Passos();
    // Breaking step k and every later one must report step k.
    for (std::size_t k = 0; k < passos.size(); ++k) {
        SCOPED_TRACE(passos[k].mensagem);
        auto f = NovaTela();
        f->pg->setCurrentIndex(2);
        for (std::size_t j = k; j < passos.size(); ++j)
            passos[j].quebra(*f);
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(f->ValidaProduto());
        ASSERT_FALSE(Roteiro().Mensagens().isEmpty());
        EXPECT_EQ(Roteiro().Mensagens().last(), QString::fromUtf8(passos[k].mensagem));
        EXPECT_EQ(f->focusWidget(), passos[k].foco(*f));
        EXPECT_EQ(f->pg->currentWidget(), passos[k].pagina ? passos[k].pagina(*f) : f->pag3);
        Roteiro().Limpa();
    }
}

// With the TIPI loaded, a code outside it is refused where it is typed, not by the authority later;
// before the table is loaded nothing can be told and the code is taken.
TEST_F(Produtos, NcmForaDaTipiRecusadoQuandoATabelaTemLinhas) {
    const struct {
        const char* ncm;
        bool tipiCarregada;
        bool passa;
    } casos[] = {
        {"9999.99.99", true, false},
        {"9403.20.00", true, true},
        {"9999.99.99", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ncm) + (c.tipiCarregada ? " com TIPI" : " sem TIPI"));
        Executa("delete from ta_tipi");
        if (c.tipiCarregada) Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
        auto f = NovaTela();
        f->edtNCM->setText(QLatin1String(c.ncm));
        if (!c.passa)
            Roteiro().EsperaMensagem(
                QStringLiteral("O NCM \"9999.99.99\" não existe na Tabela do IPI (TIPI)"));
        EXPECT_EQ(f->ValidaProduto(), c.passa);
        EXPECT_FALSE(Roteiro().Pendentes());
        if (!c.passa) EXPECT_EQ(f->focusWidget(), f->edtNCM);
        Roteiro().Limpa();
    }
    Executa("delete from ta_tipi");
}

// The product keeps its own CEST (Convênio ICMS 142/2018), typed with or without its points: seven digits,
// and where the table holds the code, one of the product's NCM or of a prefix of it. Nothing typed keeps
// none; the NF-e states the one kept.
TEST_F(Produtos, CestDoProdutoGuardadoEConferidoComONcm) {
    Executa("delete from ta_cest");
    Executa("insert into ta_cest(id,codigo,ncm)values(1,'2105300','85171300')");
    Executa("insert into ta_cest(id,codigo,ncm)values(2,'2806300','8517')");
    const struct {
        const char* ncm;
        const char* cest;
        const char* guardado; // null: refused
    } casos[] = {
        {"8517.13.00", "21.053.00", "2105300"},
        // a code of the NCM's heading, the one of another segment the company sells in
        {"8517.13.00", "2806300", "2806300"},
        {"8517.13.00", "", ""},
        // not the NCM's, nor seven digits
        {"9403.20.00", "2105300", nullptr},
        {"8517.13.00", "210530", nullptr},
        {"8517.13.00", "21.053.0X", nullptr},
        // a code the table doesn't hold can't be told apart: taken as typed
        {"9403.20.00", "0100100", "0100100"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ncm) + " " + c.cest);
        const QString codigo = QStringLiteral("CEST-%1").arg(++n);
        auto f = NovaTela(codigo);
        f->edtNCM->setText(QLatin1String(c.ncm));
        f->edtCest->setText(QLatin1String(c.cest));
        if (!c.guardado) Roteiro().EsperaMensagem(QStringLiteral("não é um código da tabela CEST"));
        f->cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (!c.guardado) {
            EXPECT_EQ(f->focusWidget(), f->edtCest);
            EXPECT_EQ(f->pg->currentWidget(), f->pag1);
            EXPECT_EQ(
                Contagem(QStringLiteral("select count(*) from materiais where mat_id='%1'").arg(codigo)), 0);
        } else {
            EXPECT_EQ(Coluna(codigo, "mat_cest").toString(), QLatin1String(c.guardado));
            EXPECT_EQ(Coluna(codigo, "mat_cest").isNull(), *c.guardado == 0);
        }
        Roteiro().Limpa();
    }
    Executa("delete from ta_cest");
}

// An interstate substitution product registered from the screen alone, typing the codes: code 10 opens
// its margin (MVA) for typing and wants one; code 60 wants the supplier's registration and says where.
TEST_F(Produtos, SubstituicaoInterestadualCadastradaSoPelaTela) {
    auto f = NovaTela("ST-10");
    EXPECT_TRUE(f->edtMva_fora->isReadOnly()); // code 00: no margin
    f->edtSt_fora->setText("10");
    EXPECT_FALSE(f->edtMva_fora->isReadOnly());
    EXPECT_TRUE(f->edtMva_int->isReadOnly());
    f->edtMva_fora->setText("0");
    Roteiro().EsperaMensagem("Informe o MVA (%) da linha \"Op. Interestatual\"");
    f->cmdOk1Click();
    EXPECT_EQ(f->focusWidget(), f->edtMva_fora);
    EXPECT_EQ(Contagem("select count(*) from materiais where mat_id='ST-10'"), 0);
    f->edtMva_fora->setText("40,5");
    f->cmdOk1Click();
    EXPECT_EQ(Coluna("ST-10", "mat_cst_fora").toString(), "10");
    EXPECT_NEAR(Coluna("ST-10", "mat_mva_fora").toDouble(), 0.405, 1e-9);
    f->edtSt_fora->setText("00"); // back to a code without a margin: closed again
    EXPECT_TRUE(f->edtMva_fora->isReadOnly());

    auto g = NovaTela("ST-60");
    g->edtSt_fora->setText("60");
    EXPECT_TRUE(g->edtMva_fora->isReadOnly());
    Roteiro().EsperaMensagem("preencha o campo \"Inscrição Estadual Substituto Tributário\"");
    g->cmdOk1Click();
    EXPECT_TRUE(Roteiro().Mensagens().last().contains("fornecedor"));
    EXPECT_EQ(g->focusWidget(), g->edtIEST);
    EXPECT_EQ(g->pg->currentWidget(), g->pag2);
    g->edtIEST->setText("27.123.456-7");
    g->cmdOk1Click();
    EXPECT_EQ(Coluna("ST-60", "mat_cst_fora").toString(), "60");
    EXPECT_EQ(Coluna("ST-60", "mat_iest").toString(), "271234567");
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(Produtos, ValoresNosLimitesPassam) {
    struct Caso {
        const char* ipi;
        const char* minimo;
        bool passa;
    };
    // the TIPI goes up to 300 % (cigarettes, 2402.20.00): 100 was the limit before
    const Caso casos[] = {{"100", "0", true}, {"150", "0", true}, {"300", "0", true},  {"300,01", "0", false},
                          {"0", "7", true},   {"-1", "0", false}, {"dez", "0", false}, {"0", "-1", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ipi) + " " + c.minimo);
        auto f = NovaTela();
        f->edtIPI->setText(c.ipi);
        f->edtMin->setText(c.minimo);
        if (!c.passa) Roteiro().EsperaMensagem();
        EXPECT_EQ(f->ValidaProduto(), c.passa);
    }
}

// The product's bar code as the NF-e carries it: a UPC (12 digits), a DUN-14 or an EAN-8 was refused as
// "Código EAN inválido.", and the product's notes went out "SEM GTIN"; a wrong check digit is still refused.
TEST_F(Produtos, CodigoDeBarrasAceitaTodoGtinDaNotaComDigitoCerto) {
    const struct {
        const char* codigo;
        bool passa;
    } casos[] = {
        {"", true},         {"7891045236713", true}, {"036000291452", true},    {"17891045236710", true},
        {"96385074", true}, {"036000291453", false}, {"17891045236711", false}, {"12345678901", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto f = NovaTela();
        f->edtEAN->setText(QLatin1String(c.codigo));
        if (!c.passa) Roteiro().EsperaMensagem("Código EAN inválido.");
        EXPECT_EQ(f->ValidaProduto(), c.passa);
        if (!c.passa) EXPECT_EQ(f->focusWidget(), f->edtEAN);
        Roteiro().Limpa();
    }
}

TEST_F(Produtos, UnidadeVaziaViraPCeSubstitutoSoComCodigo60) {
    auto f = NovaTela();
    f->edtU->clear();
    f->edtIEST->setText("12.345.678-9");
    EXPECT_TRUE(f->ValidaProduto());
    EXPECT_EQ(f->edtU->text(), "PC");
    EXPECT_EQ(f->edtIEST->text(), ""); // no code 60: the registration goes, even when typed
    f->edtSt_int->setText("60");
    f->edtIEST->setText("12.345.678-9");
    EXPECT_TRUE(f->ValidaProduto());
    EXPECT_EQ(f->edtIEST->text(), "123456789");
    f->edtUT->clear();
    f->edtUTF->setText("abc");
    EXPECT_TRUE(f->ValidaProduto());
    EXPECT_EQ(f->edtUTF->text(), "");
}

TEST_F(Produtos, EmpresaSemIPIDeSaidaZeraORecusado) {
    InterruptorTeste sem(InterruptorSemIPISaida, CNPJEmpresa);
    auto f = NovaTela();
    f->edtIPI->setText("5");
    Roteiro().EsperaMensagem("O IPI % de Saída não pode ser definido para esta empresa.");
    EXPECT_FALSE(f->ValidaProduto());
    EXPECT_EQ(f->edtIPI->text(), "0");
    EXPECT_TRUE(f->ValidaProduto());
}

TEST_F(Produtos, NovoProdutoTemOsPadroesTributariosDoEstado) {
    struct Caso {
        const char* uf;
        bool reducao;
        const char* cst;
        const char* base;
    };
    // The reduced base from the state's rate of today: 12 of Bahia's 20,5 % and of São Paulo's 18 %. This
    // offered Bahia's 63,1578 of 2023 (12 of 19 %) and São Paulo's 66,667 by hand.
    const Caso casos[] = {{"PR", true, "00", "100"},     {"BA", false, "00", "100"},
                          {"BA", true, "20", "58,5366"}, {"SP", true, "20", "66,6667"},
                          {"SP", false, "00", "100"},    {"SE", true, "00", "100"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + (c.reducao ? " S" : " N"));
        Empresa(c.uf, c.reducao);
        auto f = NovaTela();
        EXPECT_EQ(f->edtSt_int->text(), c.cst);
        EXPECT_EQ(f->edtBC_int->text(), c.base);
        EXPECT_EQ(f->edtSt_fora->text(), "00");
        EXPECT_EQ(f->edtBC_fora->text(), "100");
        EXPECT_EQ(f->edtSt_ex->text(), "41");
        EXPECT_EQ(f->edtBC_ex->text(), "0");
        EXPECT_TRUE(f->edtBC_int->isReadOnly());
    }
}

TEST_F(Produtos, SaoPauloComReducaoGravaBaseDaCarga12) {
    Empresa("SP", true);
    Cadastra("SP-1");
    EXPECT_EQ(Coluna("SP-1", "mat_cst_int").toString().trimmed(), "20");
    EXPECT_NEAR(Coluna("SP-1", "mat_bc_int").toDouble(), 0.666667, 1e-9);
    EXPECT_NEAR(Coluna("SP-1", "mat_rbc_icms").toDouble(), 33.3333, 1e-9);
    EXPECT_NEAR(Coluna("SP-1", "mat_bc_fora").toDouble(), 1, 1e-9);
    EXPECT_EQ(Coluna("SP-1", "mat_cst_ex").toString().trimmed(), "41");
}

TEST_F(Produtos, BahiaReducaoSoParaNcmDoArtigo266) {
    ASSERT_EQ(NcmCargaReduzidaBA("8471.30.12", {}, DataHoraServidor, {}), u'S');
    ASSERT_EQ(NcmCargaReduzidaBA("9403.20.00", {}, DataHoraServidor, {}), u'N');
    Empresa("BA", true);
    {
        auto f = NovaTela("BA-1");
        f->edtNCM->setText("9403.20.00");
        f->pg->setCurrentIndex(0);
        Roteiro().EsperaMensagem();
        f->cmdOk1Click();
        EXPECT_EQ(Roteiro().Mensagens().last(),
                  "Esse NCM não tem redução de base de cálculo de ICMS pois não faz parte do\rArtigo 266.");
        EXPECT_EQ(f->acao, u'I');
        EXPECT_EQ(f->pg->currentWidget(), f->pag2);
        EXPECT_EQ(f->focusWidget(), f->cmdST_int);
        EXPECT_EQ(Contagem("select count(*) from materiais"), 0);
    }
    Cadastra("BA-2", "8471.30.12");
    EXPECT_EQ(Coluna("BA-2", "mat_cst_int").toString().trimmed(), "20");
    EXPECT_NEAR(Coluna("BA-2", "mat_bc_int").toDouble(), 0.585366, 1e-9);
    EXPECT_NEAR(Coluna("BA-2", "mat_rbc_icms").toDouble(), 41.4634, 1e-9);

    Empresa("BA", false);
    auto f = NovaTela("BA-3");
    f->edtNCM->setText("8471.30.12");
    Roteiro().EsperaMensagem("Esse NCM tem redução de base de cálculo de ICMS pois está no Artigo 266.");
    EXPECT_FALSE(f->ValidaProduto());
}

TEST_F(Produtos, BahiaCupom07VaiPara12NaBaseReduzida) {
    Empresa("BA", true);
    auto f = NovaTela("BA-4");
    f->edtNCM->setText("8471.30.12");
    f->cboST->setCurrentIndex(PosicaoST_CF("0700"));
    f->cmdOk1Click();
    EXPECT_EQ(Coluna("BA-4", "mat_st_cf").toString(), "1200");
    EXPECT_EQ(f->edtBC_int->text(), "58,5366");
}

TEST_F(Produtos, BahiaMidiaGravadaSegueAEscolhaDeSoftware) {
    Empresa("BA");
    struct Caso {
        const char* codigo;
        int software; // 0 SIM, 1 NÃO, -1 none
        const char* cst;
        double base;
        const char* cupom;
        QVariant flag;
    };
    // Taxed in full, the medium takes the code of Bahia's rate of today, 20,5 % (it was always "1800").
    const Caso casos[] = {{"M-NAO", 1, "00", 1, "2050", QVariant()},
                          {"M-SIM", 0, "41", 0, "II", QVariant("S")},
                          {"M-NENHUM", -1, "41", 0, "II", QVariant()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto f = NovaTela(c.codigo);
        f->edtNCM->setText("8523.49.90");
        f->cboSoftware->setCurrentIndex(c.software);
        f->cmdOk1Click();
        EXPECT_EQ(Coluna(c.codigo, "mat_cst_int").toString().trimmed(), c.cst);
        EXPECT_NEAR(Coluna(c.codigo, "mat_bc_int").toDouble(), c.base, 1e-9);
        EXPECT_EQ(Coluna(c.codigo, "mat_st_cf").toString(), c.cupom);
        const QVariant flag = Coluna(c.codigo, "mat_eh_software");
        if (c.flag.isValid())
            EXPECT_EQ(flag.toString(), c.flag.toString());
        else
            EXPECT_TRUE(flag.isNull());
    }
}

TEST_F(Produtos, SoftwareForaDaMidiaAvisaEGravaNulo) {
    auto f = NovaTela("SW-1");
    f->cboSoftware->setCurrentIndex(0);
    Roteiro().EsperaMensagem("Só é possível definir Software para os NCMs \"8523.2\" e \"8523.4\".");
    f->cmdOk1Click();
    EXPECT_EQ(f->cboSoftware->currentIndex(), 1);
    EXPECT_TRUE(Coluna("SW-1", "mat_eh_software").isNull());
}

// Sergipe's rule gives the internal code, and says so when it replaces the one chosen (it once did so
// without a word); a substitution the shop withholds itself (interstate 10 with its margin of 40) is saved
// as chosen: it was once turned into 00, and the NF-e to another state carried no ST.
TEST_F(Produtos, SergipeGravaATributacaoLegalEASubstituicaoEscolhida) {
    ASSERT_TRUE(NcmSubstituicaoSE("2203.00.00"));
    Empresa("SE");
    struct Caso {
        const char* codigo;
        const char* ncm;
        const char* cst;
        double base;
        const char* cupom;
        const char* ato;
    };
    // The message names the rule's act (it said "a regra de Sergipe" and no act): the substitution's list,
    // the reduced load's and the general rate's rows of the dated table; none for goods without ICMS.
    const Caso casos[] = {
        {"SE-ST", "2203.00.00", "60", 0, "FF", " (substituição tributária: "},
        {"SE-RED", "8471.30.12", "00", 1, "1200", " (RICMS/SE (Decreto 21.400/2002): carga de 12 %"},
        // The state's rate of today, 19 %: its code has a position now (the user's
        // "1700" stayed, and the product's sales kept it).
        {"SE-NORMAL", "9403.20.00", "00", 1, "1900", " (Lei 9.176/2023 (SE)"},
        {"SE-SEM", "0000.00.00", "41", 0, "II", ":"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto f = NovaTela(c.codigo);
        f->edtNCM->setText(c.ncm);
        f->edtSt_int->setText("20");
        f->edtBC_int->setText("50");
        f->edtSt_fora->setText("10");
        f->edtBC_fora->setText("100");
        f->edtMva_fora->setText("40");
        f->cboST->setCurrentIndex(PosicaoST_CF("1700"));
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(QStringLiteral("A situação tributária foi definida pela regra de Sergipe "
                                                "para o NCM %1%2")
                                     .arg(QLatin1String(c.ncm), QString::fromUtf8(c.ato)));
        f->cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        const QString mensagem = Roteiro().Mensagens().value(0);
        EXPECT_TRUE(mensagem.endsWith(QStringLiteral(":\r\rOp. Interna: 20 → %1").arg(QLatin1String(c.cst))))
            << mensagem.toStdString();
        EXPECT_EQ(Coluna(c.codigo, "mat_cst_int").toString().trimmed(), c.cst);
        EXPECT_NEAR(Coluna(c.codigo, "mat_bc_int").toDouble(), c.base, 1e-9);
        EXPECT_EQ(Coluna(c.codigo, "mat_cst_fora").toString().trimmed(), "10");
        EXPECT_NEAR(Coluna(c.codigo, "mat_bc_fora").toDouble(), 1, 1e-9);
        EXPECT_NEAR(Coluna(c.codigo, "mat_mva_fora").toDouble(), 0.4, 1e-9);
        EXPECT_EQ(Coluna(c.codigo, "mat_st_cf").toString(), c.cupom);
    }
    // The 00 on the screen is replaced in words as well (it once went to 60 without one, the user's typed
    // 00 silently undone); the codes the rule gives, left as they came, are taken without a word.
    auto f = NovaTela("SE-PADRAO");
    f->edtNCM->setText("2203.00.00");
    Roteiro().EsperaMensagem(QStringLiteral("Op. Interna: 00 → 60"));
    f->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna("SE-PADRAO", "mat_cst_int").toString().trimmed(), "60");
    EXPECT_EQ(Coluna("SE-PADRAO", "mat_cst_fora").toString().trimmed(), "00");
}

// A cake maker of Sergipe is the substitute of its own cakes, never the substituted party: its "PRODUTO
// INDUSTRIALIZADO" under the state's substitution is 10 with the margin it withholds (CFOP 5.401 of the
// Convênio s/nº de 1970: sale of own production as the substitute). The 00 it typed is neither kept nor
// turned into 60: the save says 10 and asks the margin; with the margin, 10 is saved.
TEST_F(Produtos, FabricanteDeSergipeEhSubstitutoDoQueFaz) {
    ASSERT_TRUE(NcmSubstituicaoSE("1905.90.90"));
    Empresa("SE");
    // the components of what it makes are another screen's matter
    RegistraFormulario("TfrmPMontado", [] { return std::make_unique<TfrmPMontado>(); });
    InstalaInterceptadorFormularios([](QDialog&, const QString&) { return 0; });
    auto f = NovaTela("BOLO-1");
    f->cboTP->setCurrentIndex(3);
    f->cboTPClick();
    f->edtNCM->setText("1905.90.90");
    f->edtSt_int->setText("00");
    Roteiro().EsperaMensagem(QStringLiteral("Op. Interna: 00 → 10"));
    Roteiro().EsperaMensagem(QStringLiteral("a situação tributária 10 pede a margem"));
    f->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Coluna("BOLO-1", "mat_cst_int").isNull());
    EXPECT_EQ(f->edtSt_int->text(), "10");
    f->edtMva_int->setText("30");
    f->cmdOk1Click();
    EXPECT_EQ(Coluna("BOLO-1", "mat_cst_int").toString(), "10");
    EXPECT_NEAR(Coluna("BOLO-1", "mat_bc_int").toDouble(), 1, 1e-9);
    EXPECT_NEAR(Coluna("BOLO-1", "mat_mva_int").toDouble(), 0.3, 1e-9);
    // the same cakes bought ready for resale were taxed before: 60, said in words
    // the cakes' act, as far as it was found, is named with the rule
    EXPECT_TRUE(Roteiro().Mensagens().join(" ").contains(QStringLiteral("CEST 17.062.00")))
        << Roteiro().Mensagens().join(" | ").toStdString();
    auto r = NovaTela("BOLO-2");
    r->edtNCM->setText("1905.90.90");
    Roteiro().EsperaMensagem(QStringLiteral("Op. Interna: 00 → 60"));
    r->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna("BOLO-2", "mat_cst_int").toString(), "60");
}

// Where Sergipe's table of margins has the NCM, the maker's substitution takes its margin (it was left to the
// user, who typed a figure of his own) and the message says where it came from; a margin typed stands.
TEST_F(Produtos, FabricanteDeSergipeTomaAMargemDaTabelaDoEstado) {
    Empresa("SE");
    Executa("delete from ta_mva_se where mva_ncm='19059090'");
    Executa("insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(91905,'19059090',35,'v0017')");
    RegistraFormulario("TfrmPMontado", [] { return std::make_unique<TfrmPMontado>(); });
    InstalaInterceptadorFormularios([](QDialog&, const QString&) { return 0; });
    const struct {
        const char* codigo;
        const char* digitada;
        double salva;
    } casos[] = {{"BOLO-T1", "", 0.35}, {"BOLO-T2", "30", 0.3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto f = NovaTela(c.codigo);
        f->cboTP->setCurrentIndex(3);
        f->cboTPClick();
        f->edtNCM->setText("1905.90.90");
        f->edtSt_int->setText("10");
        f->edtMva_int->setText(c.digitada);
        Roteiro().Limpa();
        if (*c.digitada == 0)
            Roteiro().EsperaMensagem(
                QStringLiteral("MVA da Op. Interna: 35%, da tabela de margens de Sergipe"));
        f->cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(c.codigo, "mat_cst_int").toString(), "10");
        EXPECT_NEAR(Coluna(c.codigo, "mat_mva_int").toDouble(), c.salva, 1e-9);
    }
    Executa("delete from ta_mva_se where mva_id=91905");
}

// Goods bought with the substitution withheld by their supplier are resold as 60 whether or not the state's
// list names their NCM (Convênio s/nº de 1970, CFOP 5.405): the 60 typed for the boxes stands, with no own
// base and the receipt's substitution code (it once went back to 00 and the resale charged ICMS again). The
// same boxes made by the company are never 60: their maker owes the ICMS (CFOP 5.101).
TEST_F(Produtos, SergipeRevendaCompradaComStFica60) {
    ASSERT_FALSE(NcmSubstituicaoSE("4819.20.00"));
    Empresa("SE");
    auto f = NovaTela("CAIXA-1");
    f->edtNCM->setText("4819.20.00");
    f->edtSt_int->setText("60");
    f->edtIEST->setText("271234563");
    f->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Coluna("CAIXA-1", "mat_cst_int").toString(), "60");
    EXPECT_NEAR(Coluna("CAIXA-1", "mat_bc_int").toDouble(), 0, 1e-9);
    EXPECT_EQ(Coluna("CAIXA-1", "mat_st_cf").toString(), "FF");
    RegistraFormulario("TfrmPMontado", [] { return std::make_unique<TfrmPMontado>(); });
    InstalaInterceptadorFormularios([](QDialog&, const QString&) { return 0; });
    auto feita = NovaTela("CAIXA-2");
    feita->cboTP->setCurrentIndex(3);
    feita->edtNCM->setText("4819.20.00");
    feita->edtSt_int->setText("60");
    feita->edtIEST->setText("271234563");
    Roteiro().EsperaMensagem(QStringLiteral("Op. Interna: 60 → 00"));
    feita->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna("CAIXA-2", "mat_cst_int").toString(), "00");
}

// Every code the state rules give has its place on the screen, under its own caption, and comes back as
// itself ("1900", "2050" and "2200" had none: the product kept an older rate's code).
TEST_F(Produtos, TelaTemOsCodigosDeCupomDasRegras) {
    const QStringList regras = TdmoB::CodigosCupomRegras();
    for (const char* c : {"FF", "II", "0500", "0700", "1200", "1700", "1800", "1900", "2050", "2200"})
        EXPECT_TRUE(regras.contains(QLatin1String(c))) << c;
    auto f = NovaTela("CUPOM-1");
    ASSERT_EQ(f->cboST->count(), LegendasST_CF().size());
    for (const QString& c : regras) {
        SCOPED_TRACE(c.toStdString());
        const int posicao = PosicaoST_CF(c);
        ASSERT_GT(posicao, 0);
        EXPECT_EQ(CodigoST_CF(posicao), c);
        f->cboST->setCurrentIndex(posicao);
        EXPECT_EQ(f->CodigoST_CF(), c);
    }
    EXPECT_EQ(f->cboST->itemText(PosicaoST_CF("2050")), "20,50%");
    EXPECT_EQ(f->cboST->itemText(PosicaoST_CF("FF")), "S - Sub. Trib.");
    EXPECT_EQ(f->cboST->itemText(PosicaoST_CF("S05,00%")), "05,00% - ISS");
    EXPECT_EQ(f->cboST->itemText(0), "   ");
}

// The picker's answer, given by the interceptor in place of the user.
void RespondeCST(const QString& cst, Moeda bc = Moeda(100), Moeda mva = Moeda(0)) {
    InstalaInterceptadorFormularios([=](QDialog& d, const QString&) {
        auto* f = dynamic_cast<TfrmCST*>(&d);
        EXPECT_NE(f, nullptr);
        if (f) {
            f->CST = cst;
            f->BC = bc;
            f->MVA = mva;
        }
        return 1;
    });
}

TEST_F(Produtos, SimplesNacionalGuardaOsTresDigitosDoCSOSN) {
    SimplesNacional = true;
    auto f = NovaTela("SN-1");
    QString entrada;
    bool simples = false;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        auto* c = dynamic_cast<TfrmCST*>(&d);
        entrada = c->CST;
        simples = c->Simples;
        c->CST = "0102";
        return 1;
    });
    Roteiro().RespondeSN(true, "Tem certeza que deseja mudar a situaçao tributária desse ítem?");
    f->cmdST_intClick();
    EXPECT_EQ(Roteiro().FocoDaPergunta("situaçao tributária"), "Sim");
    EXPECT_EQ(entrada, "000");
    EXPECT_TRUE(simples);
    EXPECT_EQ(f->edtSt_int->text(), "102");
    f->cmdOk1Click();
    EXPECT_EQ(Coluna("SN-1", "mat_cst_int").toString().trimmed(), "102");
    auto g = std::make_unique<TfrmEstoque>();
    g->Mat_Consulta = "SN-1";
    g->cmdConsClick();
    EXPECT_EQ(g->edtSt_int->text(), "102");
}

TEST_F(Produtos, SeletorDeSituacaoTributaria) {
    auto f = NovaTela("ST-1");
    // Internal row: base, margin, origin and code from the picker.
    RespondeCST("110", Moeda(80), Moeda(35));
    Roteiro().RespondeSN(true);
    f->cmdST_intClick();
    EXPECT_EQ(f->edtSt_int->text(), "10");
    EXPECT_EQ(f->edtBC_int->text(), "80");
    EXPECT_EQ(f->edtMva_int->text(), "35");
    EXPECT_EQ(f->cboO->currentIndex(), 1);
    // "Não" changes nothing.
    Roteiro().RespondeSN(false);
    f->cmdST_foraClick();
    EXPECT_EQ(f->edtSt_fora->text(), "00");

    struct Caso {
        const char* cst;
        const char* mensagem;
        const char* codigo;
    };
    const Caso exterior[] = {{"020", "Esse código não pode ser definido para operações EXTERNAS.", "41"},
                             {"010", "Código Bloqueado.", "41"},
                             {"060", "Código Bloqueado.", "41"},
                             {"041", nullptr, "41"},
                             {"040", nullptr, "40"}};
    for (const Caso& c : exterior) {
        SCOPED_TRACE(c.cst);
        f->edtSt_ex->setText("41");
        RespondeCST(c.cst, Moeda(0));
        Roteiro().RespondeSN(true);
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        f->cmdST_exClick();
        EXPECT_EQ(f->edtSt_ex->text(), c.codigo);
    }
    // Cancelled picker.
    RespondeCST(QString());
    Roteiro().RespondeSN(true);
    f->cmdST_foraClick();
    EXPECT_EQ(f->edtSt_fora->text(), "00");
    f->cmdOk1Click();
    EXPECT_EQ(Coluna("ST-1", "mat_cst_ex").toString().trimmed(), "41"); // never stored otherwise
    EXPECT_NEAR(Coluna("ST-1", "mat_mva_int").toDouble(), 0.35, 1e-9);
}

} // namespace
