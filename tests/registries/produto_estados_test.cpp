/*
 * Exercises the Sergipe and Bahia tax checks, the rewrite of Sergipe's entry notes and the partner
 * spreadsheet, comparing both the report lines and the stored columns. Rows go straight into the
 * tables through Produto, Item and NotasSergipe, and a check is then called with true to correct
 * or false to only report. Answers and expected messages are queued in Roteiro before the call
 * that shows them, and a second workstation or a failing write is likewise armed beforehand. The
 * company's state has to be set before the check or the screen that depends on it.
 */
#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "registries/produto_estados.h"
#include "registries/produto_planilhas.h"
#include "tests/registries/produto_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "platform/caminhos.h"

namespace {

// A product row written directly, with the columns the checks read.
void Produto(const QString& id, const QString& ncm, const QString& cstInt, double bcInt,
             const QString& cstFora, double bcFora, const QString& stcf, double ipi = 0,
             const QString& origem = "0", const QString& pm = "N", double rbc = 0) {
    // Bases are fractions, so 1 is 100 % and 0.5 is printed as 50,0000. The export side starts as
    // CST 41 with base 0, which the Sergipe check accepts, so a test that wants a difference there
    // updates the row afterwards. The arg calls fill the lowest placeholders still open, so their
    // order must follow %1 to %11 and not the order of the parameters.
    Executa(QStringLiteral(
                "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_cst_int,mat_bc_int,"
                "mat_cst_fora,mat_bc_fora,mat_cst_ex,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_st_cf,mat_ipi,"
                "mat_origem,mat_pm,mat_rbc_icms,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),"
                "'%1','DESCRICAO %1','%2','%3',%4,'%5',%6,'41',0,0,0,'%7',%8,'%9','%10',%11,'S')")
                .arg(id, ncm, cstInt)
                .arg(bcInt)
                .arg(cstFora)
                .arg(bcFora)
                .arg(stcf)
                .arg(ipi)
                .arg(origem, pm)
                .arg(rbc));
}

QStringList ComDiferenca(const QStringList& r) {
    QStringList linhas;
    // The capital, the plural and the colon matter: the summary line "Quantidade de ítens com
    // diferença: 2" does not match, so only product lines are kept.
    for (const QString& l : r)
        if (l.contains("Diferenças: ")) linhas << l;
    return linhas;
}

TEST_F(Produtos, SergipeRelataDiferencasECorrigeSoComAutorizacao) {
    Empresa("SE");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
    Produto("CERTO", "9403.20.00", "00", 1, "00", 1, "1900");
    Produto("ERRADO", "9403.20.00", "20", 0.5, "00", 1, "1800");
    Produto("SEMNCM", "0000.00.00", "00", 1, "00", 1, "");
    Executa("update materiais set mat_cst_ex='40', mat_bc_ex=0.5 where mat_id='SEMNCM'");

    const QStringList r = VerificaTributacaoSergipe(false);
    // Stops the test before r[2] and the later lines are indexed in a report that is too short.
    ASSERT_GE(r.size(), 10);
    EXPECT_TRUE(r[2].startsWith("Codigo               Descricao                      NCM        INTE"));
    const QStringList dif = ComDiferenca(r);
    ASSERT_EQ(dif.size(), 2);
    // Order of the query: by NCM, then code.
    EXPECT_TRUE(
        dif[0].startsWith("SEMNCM               DESCRICAO SEMNCM               0000.00.00  00   00   40"));
    // A product whose NCM is missing from TIPI is flagged in all the CST, base and ST CF columns,
    // although its internal CST 00 and base 1 would agree with those of CERTO. The report is thus
    // wider than the correction, which is checked further down.
    EXPECT_TRUE(
        dif[0].endsWith("Diferenças: CST INT,   CST FORA,  CST EX,    BASE INT,  BASE FORA, BASE EX,   "
                        "ST CF,     NCM INEXIS,"));
    // Stored values stand left of the arrow and expected ones right of it: CST 20 with base 50 and
    // code 1800 against CST 00 with base 100 and code 1900. Only those three are tagged. The
    // blanks are part of the comparison, as the columns have fixed widths.
    EXPECT_EQ(dif[1],
              "ERRADO               DESCRICAO ERRADO               9403.20.00  20   00   41    50,0000 "
              "100,00   0  1800 ------->  00   00   41   100,0000 100,00   0  1900            19 **NAO** "
              "Diferenças: CST INT,   BASE INT,  ST CF,     ");
    // The agreeing product: second block, no tags.
    const int vazia = r.indexOf(QString(), 3);
    // indexOf gives -1 when nothing is found, and vazia + 1 would then quietly point at the first
    // line of the report.
    ASSERT_GT(vazia, 0);
    EXPECT_TRUE(r[vazia + 1].startsWith("CERTO "));
    EXPECT_FALSE(r[vazia + 1].contains("Diferenças"));
    EXPECT_TRUE(r.contains("Quantidade de ítens com diferença: 2"));
    EXPECT_TRUE(r.contains("Quantidade total de ítens:         3"));
    EXPECT_TRUE(r.contains("Ítens com NCM não encontrado na TIPI:  1"));
    EXPECT_TRUE(r.contains("Ítens sem CEST definido:               3"));
    EXPECT_EQ(Coluna("ERRADO", "mat_cst_int").toString(), "20"); // report only

    // Without an administrator's authorization: just no corrections.
    AutorizaAdministrador(false);
    EXPECT_FALSE(AutorizaCorrecoesSilencioso());

    // The argument alone decides whether to correct: true writes even after the refusal above.
    // Asking for the authorization and passing its result on is therefore the caller's part.
    VerificaTributacaoSergipe(true);
    EXPECT_EQ(Coluna("ERRADO", "mat_cst_int").toString(), "00");
    EXPECT_NEAR(Coluna("ERRADO", "mat_bc_int").toDouble(), 1, 1e-9);
    EXPECT_EQ(Coluna("ERRADO", "mat_st_cf").toString(), "1900");
    // No NCM: only the export code and base.
    EXPECT_EQ(Coluna("SEMNCM", "mat_cst_int").toString(), "00");
    EXPECT_EQ(Coluna("SEMNCM", "mat_st_cf").toString(), "");
    EXPECT_EQ(Coluna("SEMNCM", "mat_cst_ex").toString(), "41");
    EXPECT_NEAR(Coluna("SEMNCM", "mat_bc_ex").toDouble(), 0, 1e-9);
}

// A substitution the shop withholds itself, chosen on the product's screen with its margin (10 for the other
// states), is what the save keeps: the state's check neither flags nor corrects it back.
TEST_F(Produtos, SergipeMantemASubstituicaoEscolhidaComoOCadastro) {
    Empresa("SE");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
    Produto("COMST", "9403.20.00", "00", 1, "10", 1, "1900");
    // Run once to report and once to correct: the first shows that CST 10 is not flagged, the
    // second that the correction leaves the row alone even though nothing was reported.
    EXPECT_TRUE(ComDiferenca(VerificaTributacaoSergipe(false)).isEmpty());
    VerificaTributacaoSergipe(true);
    EXPECT_EQ(Coluna("COMST", "mat_cst_fora").toString(), "10");
    EXPECT_EQ(Coluna("COMST", "mat_cst_int").toString(), "00");
}

// The internal-rate column states Sergipe's rate in force on the day of the report, from the state's one
// dated rule (a copy of it said 19 for any day, 22 % of spring 2023 and 18 % before it included).
TEST_F(Produtos, SergipeAliquotaInternaDoDia) {
    Empresa("SE");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
    Produto("MOVEL", "9403.20.00", "00", 1, "00", 1, "1900");
    // DataHoraServidor is shared by all the tests and moved in the loop below. A failed ASSERT
    // leaves the body before the restore at the end, but SetUp sets the date again for the next
    // test.
    const QDateTime hoje = DataHoraServidor;
    struct Caso {
        QDate dia;
        const char* aliquota;
    };
    for (const Caso& c :
         {Caso{QDate(2022, 6, 1), "18"}, Caso{QDate(2023, 3, 25), "22"}, Caso{QDate(2024, 6, 3), "19"}}) {
        DataHoraServidor = QDateTime(c.dia, QTime(10, 0));
        const QStringList r = VerificaTributacaoSergipe(false);
        const auto linha =
            std::find_if(r.begin(), r.end(), [](const QString& l) { return l.startsWith("MOVEL "); });
        ASSERT_NE(linha, r.end());
        // The blanks before the rate and the mark after it pin the column. Searching for 19 alone
        // would also match the code 1900 on the same line, whatever the rate was.
        EXPECT_TRUE(linha->contains(QStringLiteral("            ") + c.aliquota + " **NAO**"))
            << c.dia.toString(Qt::ISODate).toStdString() << ": " << linha->toStdString();
    }
    DataHoraServidor = hoje;
}

// The correction of a product changed on another workstation after the report read it would write the
// legal values over that change unseen. Each product is corrected only as the report read it; one changed
// meanwhile is left as it is and marked in the report.
TEST_F(Produtos, DuasEstacoesCorrecaoNaoPassaPorCimaDeProdutoMudadoEmOutraEstacao) {
    const struct {
        const char* uf;
        std::function<QStringList()> verifica;
    } casos[] = {
        {"SE", [] { return VerificaTributacaoSergipe(true); }},
        {"BA", [] { return VerificaTributacaoBahia(true); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        // The second state starts from empty tables; otherwise ERRADO and OUTRO of the first round
        // would still be there and the count of two differences would not hold.
        Executa("delete from materiais");
        Executa("delete from ta_tipi");
        Empresa(c.uf);
        Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
        // Both products start out alike, so the change made by the other workstation is the only
        // thing that can make their results differ.
        Produto("ERRADO", "9403.20.00", "20", 0.5, "00", 1, "1800", 0, "6");
        Produto("OUTRO", "9403.20.00", "20", 0.5, "00", 1, "1800", 0, "6");
        SegundaEstacao b;
        // Before the first correction is written: the other product's NCM changed on another workstation.
        b.AntesDaEscrita(
            [] { Bdfb->ExecSQL("update materiais set mat_ncm='8471.30.12' where mat_id='OUTRO'"); });
        // The report was read before the change, so both lines still sort under the same NCM and
        // then by code: ERRADO comes first and is corrected, OUTRO second. By the time OUTRO is to
        // be written its NCM is no longer the one that was read, and its legal values would have
        // been worked out for the wrong goods.
        const QStringList dif = ComDiferenca(c.verifica());
        ASSERT_EQ(dif.size(), 2);
        EXPECT_FALSE(dif[0].contains("outra estação")) << dif[0].toStdString();
        EXPECT_TRUE(dif[1].startsWith("OUTRO ")) << dif[1].toStdString();
        EXPECT_TRUE(dif[1].endsWith("(alterado em outra estação, não corrigido)")) << dif[1].toStdString();
        EXPECT_EQ(Coluna("ERRADO", "mat_cst_int").toString(), "00");
        EXPECT_EQ(Coluna("OUTRO", "mat_cst_int").toString(), "20");
        EXPECT_EQ(Coluna("OUTRO", "mat_st_cf").toString(), "1800");
        EXPECT_EQ(Coluna("OUTRO", "mat_ncm").toString(), "8471.30.12");
        EXPECT_NEAR(Coluna("OUTRO", "mat_bc_int").toDouble(), 0.5, 1e-9);
    }
}

// The correction records its authorization only with a product actually corrected, in its write: a wrong
// password, a write that fails or a product changed on another workstation before its correction leave no
// record and the product as it was.
TEST_F(Produtos, CorrecaoRegistraAutorizacaoSoComProdutoCorrigido) {
    // Three ways for the correction to come to nothing, and one in which it is done. They share
    // the same product and differ only in what is armed before the check.
    enum class Fim { SenhaErrada, Falhou, MudadoEmOutraEstacao, Feita };
    Empresa("SE");
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::MudadoEmOutraEstacao, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        Executa("delete from autorizacao_operacao");
        Executa("delete from materiais");
        Executa("delete from ta_tipi");
        Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
        Produto("ERRADO", "9403.20.00", "20", 0.5, "00", 1, "1800");
        SegundaEstacao b;
        {
            // What the menu item does: the authorization, then the check that corrects with it.
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            // The message comes up inside the authorization call, so it has to be expected before
            // that call.
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            const auto autorizacao = AutorizaCorrecoesSilencioso();
            // Optional, so that the failure exists in one case only and, once created, lasts until
            // the block ends. It is created after the authorization, which leaves that step
            // undisturbed, and before the check, whose update it must hit.
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("MATERIAIS"), 1, QStringLiteral("update"));
                Roteiro().EsperaMensagem();
            }
            if (fim == Fim::MudadoEmOutraEstacao)
                b.AntesDaEscrita([] {
                    // Only the description changes, a column the tax correction has no value for.
                    // The correction is refused all the same, which shows that the comparison
                    // reaches beyond the columns being corrected.
                    Bdfb->ExecSQL("update materiais set mat_descricao='OUTRA' where mat_id='ERRADO'");
                });
            const QStringList dif = ComDiferenca(VerificaTributacaoSergipe(autorizacao.has_value()));
            ASSERT_EQ(dif.size(), 1);
            // With a wrong password no correction is attempted, so the difference is listed
            // without the mark. A failed write gets the same mark as a product changed elsewhere,
            // and that is why the two cases are joined here.
            EXPECT_EQ(dif[0].endsWith("(alterado em outra estação, não corrigido)"),
                      fim == Fim::Falhou || fim == Fim::MudadoEmOutraEstacao)
                << dif[0].toStdString();
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Coluna("ERRADO", "mat_cst_int").toString(), feita ? "00" : "20");
        EXPECT_EQ(Coluna("ERRADO", "mat_st_cf").toString(), feita ? "1900" : "1800");
        // The first count looks for the record under its own operation name and the second counts
        // the whole table. Together they show one record after a correction and none, under
        // whatever name, in the other cases.
        EXPECT_EQ(Valor("select count(*) from autorizacao_operacao where auo_operacao='" +
                        NomeOperacao(OperacaoGuardada::CorrigirTributacaoDosProdutos) + "'")
                      .toInt(),
                  feita ? 1 : 0);
        EXPECT_EQ(Valor("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
    }
}

TEST_F(Produtos, BahiaIpiEsperadoENcmsInexistentes) {
    Empresa("BA");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',5,'MOVEIS')");
    // Bought, national, TIPI NCM: IPI 0 expected; the same imported (origin 1): the TIPI rate.
    Produto("NAC", "9403.20.00", "00", 1, "00", 1, "2050", 5, "0", "N");
    Produto("IMP", "9403.20.00", "00", 1, "00", 1, "2050", 0, "1", "N");
    // Origin 6 expects the TIPI rate, as origin 1 does, so the stored 5 agrees and this product
    // stays out of the four differences.
    Produto("OK", "9403.20.00", "00", 1, "00", 1, "2050", 5, "6", "N");
    // Not in TIPI, twice: listed once; its IPI is never corrected.
    Produto("FORA1", "9999.11.22", "00", 1, "00", 1, "2050", 3);
    Produto("FORA2", "9999.11.22", "00", 1, "00", 1, "2050", 3);

    const QStringList r = VerificaTributacaoBahia(true);
    const QStringList dif = ComDiferenca(r);
    ASSERT_EQ(dif.size(), 4);
    EXPECT_TRUE(dif[0].startsWith("IMP ") && dif[0].endsWith("Diferenças: AL IPI,    "))
        << dif[0].toStdString();
    EXPECT_TRUE(dif[1].startsWith("NAC ") && dif[1].endsWith("Diferenças: AL IPI,    "))
        << dif[1].toStdString();
    EXPECT_TRUE(dif[2].endsWith("Diferenças: NCM INEXIS,AL IPI,    ")) << dif[2].toStdString();
    // count compares whole lines, so the product lines that contain this NCM do not add to it. The
    // 1 stands for the single entry in the list of missing NCMs, while the summary below counts
    // products and gives 2.
    EXPECT_EQ(r.count("9999.11.22"), 1);
    EXPECT_EQ(r[r.indexOf("NCMs Inexistentes") + 2], "9999.11.22");
    EXPECT_TRUE(r.contains("Ítens com NCM não encontrado na TIPI:  2"));
    EXPECT_NEAR(Coluna("NAC", "mat_ipi").toDouble(), 0, 1e-9);
    EXPECT_NEAR(Coluna("IMP", "mat_ipi").toDouble(), 5, 1e-9);
    // FORA1 is tagged AL IPI in the report, yet keeps its 3: without a TIPI row there is no rate
    // to write.
    EXPECT_NEAR(Coluna("FORA1", "mat_ipi").toDouble(), 3, 1e-9);
}

TEST_F(Produtos, BahiaReducaoCorrigida) {
    Empresa("BA");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('84713012',0,'COMPUTADOR')");
    // The stored pair agrees with itself, since 0.631578 and 36.8422 % add up to one, but not with
    // the expected pair. Both columns are therefore flagged and have to be corrected together: 1 -
    // 0.414634 gives the new base 0.585366.
    Produto("PC", "8471.30.12", "20", 0.631578, "00", 1, "1200", 0, "0", "N", 36.8422);
    const QStringList dif = ComDiferenca(VerificaTributacaoBahia(true));
    ASSERT_EQ(dif.size(), 1);
    EXPECT_TRUE(dif[0].endsWith("Diferenças: BASE INT,  Red BC,    ")) << dif[0].toStdString();
    EXPECT_NEAR(Coluna("PC", "mat_bc_int").toDouble(), 0.585366, 1e-9);
    EXPECT_NEAR(Coluna("PC", "mat_rbc_icms").toDouble(), 41.4634, 1e-9);
    // A second run that finds nothing shows that the written values, as the columns store them,
    // compare equal to the expected ones. A rounding mismatch would flag the product again on each
    // run.
    EXPECT_TRUE(ComDiferenca(VerificaTributacaoBahia(false)).isEmpty());
}

TEST_F(Produtos, MenuMostraAsVerificacoesDoEstado) {
    struct Caso {
        const char* uf;
        bool se, ba;
    };
    for (const Caso& c : {Caso{"SE", true, false}, Caso{"BA", false, true}, Caso{"SP", false, false}}) {
        // Only the global is set, while config still says PR from SetUp: the menu follows
        // UFEmpresa. It has to be set before the screen is built, because the actions are checked
        // right after construction.
        UFEmpresa = c.uf;
        TfrmEstoque f;
        EXPECT_EQ(f.VerificatributaoSergipe1->isVisible(), c.se) << c.uf;
        EXPECT_EQ(f.VerificamovimentaaoSergipe1->isVisible(), c.se) << c.uf;
        EXPECT_EQ(f.VerificatributaoBahia1->isVisible(), c.ba) << c.uf;
        // The partner's menu depends on a switch that this test does not turn on, so it stays
        // hidden whatever the state.
        EXPECT_FALSE(f.PlanilhaParceiro1->isVisible());
    }
}

TEST_F(Produtos, PlanilhaDoParceiroNoLeiauteDele) {
    // The switch is turned on for this company's CNPJ through a local object, which lasts for the
    // whole test.
    InterruptorTeste liga(InterruptorPlanilhaParceiro, CNPJEmpresa);
    const QString ini = plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI");
    {
        // The inner block destroys the QSettings object, which writes pending values to the file,
        // before the screen and the spreadsheet need them.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Produtos/Parceiro", "PARCEIRA");
        s.setValue("Produtos/PrefixoFamilia", "PA-");
        s.setValue("Produtos/FamiliasAcabados", QStringList{"2", "9", "10", "11"});
        s.setValue("Produtos/Armazem", "AZ");
    }
    // The prefix PA- in the family name selects the products: families 1 and 2 match and OUTRA
    // does not, so OU-1 must not reach the sheet. Family 2 is also in the list of finished
    // families set above, which makes PA-1 type PA in column E while MP-1 gets MP.
    Executa("insert into fmaterial(fm_id,fm_nome,fm_sigla)values(1,'PA-MATERIAS','MP1')");
    Executa("insert into fmaterial(fm_id,fm_nome,fm_sigla)values(2,'PA-ACABADOS','PA2')");
    Executa("insert into fmaterial(fm_id,fm_nome,fm_sigla)values(3,'OUTRA','OU')");
    Produto("MP-1", "8471.30.12", "00", 1, "00", 1, "", 5, "1");
    Produto("PA-1", "8471.30.12", "00", 1, "00", 1, "", 0, "0");
    Produto("OU-1", "8471.30.12", "00", 1, "00", 1, "", 0, "0");
    // The unit is stored in small letters on purpose, as the sheet must show it as UN.
    Executa("update materiais set fm_id=1, mat_ppb='S', mat_unid='un' where mat_id='MP-1'");
    Executa("update materiais set fm_id=2 where mat_id='PA-1'");
    Executa("update materiais set fm_id=3 where mat_id='OU-1'");
    {
        TfrmEstoque f;
        EXPECT_TRUE(f.PlanilhaParceiro1->isVisible());
        EXPECT_EQ(f.PlanilhaParceiroCadastro1->text(), "Planilha PARCEIRA Cadastro");
    }
    const QString caminho = GeraPlanilhaParceiro(false);
    {
        // The settings are removed as soon as the sheet exists and before the first ASSERT, so a
        // failure below cannot leave the partner's section in the INI file for other tests.
        QSettings s(ini, QSettings::IniFormat);
        s.remove("Produtos");
    }
    ASSERT_FALSE(caminho.isEmpty());
    const PlanilhaLida p = LePlanilha(caminho);
    EXPECT_EQ(p["A1"].valor, "CODIGO");
    EXPECT_EQ(p["W1"].valor, "CEST");
    // One row per partner product.
    EXPECT_FALSE(p.Tem("A4"));
    // The order of the two product rows is not fixed by the test. They occupy rows 2 and 3, which
    // add up to 5, so finding MP-1 in row 2 puts PA-1 in row 3 and the other way round.
    const int mp = p["A2"].valor == "MP-1" ? 2 : 3;
    const int pa = 5 - mp;
    const auto celula = [&](const char* coluna, int linha) {
        return p[QString(coluna) + QString::number(linha)].valor;
    };
    EXPECT_EQ(celula("E", mp), "MP");
    EXPECT_EQ(celula("F", mp), "UN");
    EXPECT_EQ(celula("G", mp), "AZ");
    EXPECT_EQ(celula("H", mp), "MP1");
    EXPECT_EQ(celula("J", mp), "S");
    EXPECT_EQ(celula("L", mp), "S");
    // The NCM goes out without its dots: 8471.30.12 becomes 84713012.
    EXPECT_EQ(celula("M", mp), "84713012");
    EXPECT_EQ(celula("N", mp), "5");
    EXPECT_EQ(celula("Q", mp), "N");
    EXPECT_EQ(celula("E", pa), "PA");
    EXPECT_EQ(celula("L", pa), "N");
    EXPECT_EQ(celula("Q", pa), "S");
    EXPECT_EQ(celula("R", pa), "S");
    EXPECT_EQ(celula("S", pa), "S");
    EXPECT_EQ(celula("T", pa), "N");
    QFile::remove(caminho);
}

TEST_F(Produtos, CodigosDoParceiroLinhaALinha) {
    // SetUp empties di_item but neither of these tables, so rows left here could collide with id 1
    // below. di_adicao carries di_id and is cleared before di, and the end of the test clears all
    // three in the same direction.
    Executa("delete from di_adicao");
    Executa("delete from di");
    Executa("insert into di(di_id)values(1)");
    Executa("insert into di_adicao(ad_id,di_id)values(1,1)");
    Produto("NOSSO-1", "8471.30.12", "00", 1, "00", 1, "");
    Produto("NOSSO-2", "8471.30.12", "00", 1, "00", 1, "");
    Executa("insert into di_item(dii_id,ad_id,mat_id,dii_descricao)values(1,1,'NOSSO-1','X100 - PLACA')");
    Executa("insert into di_item(dii_id,ad_id,mat_id,dii_descricao)values(2,1,'NOSSO-2','X200 - FONTE')");
    Executa("insert into di_item(dii_id,ad_id,mat_id,dii_descricao)values(3,1,'NOSSO-2','X1000 - OUTRA')");
    QStringList codigos, descricoes;
    // Blank entries are skipped and " X200 " is trimmed, so six entries give four results, in the
    // order asked. X999 is unknown and keeps its place with an empty result, which holds the two
    // lists in step. X10 finds nothing although X100 and X1000 begin with it: the whole code
    // before the dash must match.
    ProcuraCodigosParceiro({" X200 ", "", "   ", "X999", "X100", "X10"}, codigos, descricoes);
    EXPECT_EQ(codigos, QStringList({"NOSSO-2", "", "NOSSO-1", ""}));
    EXPECT_EQ(descricoes, QStringList({"X200 - FONTE", "", "X100 - PLACA", ""}));

    // Through the menu: the pasted list, then the two message boxes.
    TfrmEstoque f;
    // The dialog's answer and both messages are queued before the click, since the handler runs
    // through all of them in one call. The blank line in the pasted list again yields no result.
    RespostaDialogo lista;
    lista.confirmado = true;
    lista.linhas = QStringList{"X100", "", "X200"};
    Roteiro().Responde(TipoDialogo::PedeStringList, lista, "Informe o texto:");
    Roteiro().EsperaMensagem("NOSSO-1\rNOSSO-2");
    Roteiro().EsperaMensagem("X100 - PLACA\rX200 - FONTE");
    f.PlanilhaParceiroCadastro1Click();
    Executa("delete from di_item");
    Executa("delete from di_adicao");
    Executa("delete from di");
}

void Item(int itn, int nota, const QString& mat, int cfop, const QString& cst, double icms, double quant,
          double preco, double bc, double vicms) {
    // The arg calls follow the columns of the statement, not the parameters: quantity and price
    // come before CST and rate, and the CFOP after them. Swapping two numbers here would still
    // give valid SQL with wrong data.
    Executa(QStringLiteral(
                "insert into itemns(itn_id,not_id,mat_id,mat_descricao,itn_quant,itn_prven,cst_id,itn_icms,"
                "itn_pm,itn_cfop,itn_bc_icms,itn_icms_st,itn_vicms)values(%1,%2,'%3','ITEM %3',%4,%5,'%6',"
                "%7,'N',%8,%9,0,%10)")
                .arg(itn)
                .arg(nota)
                .arg(mat)
                .arg(quant)
                .arg(preco)
                .arg(cst)
                .arg(icms)
                .arg(cfop)
                .arg(bc)
                .arg(vicms));
}

// The notes of the rewrite: 1 has two items out of the rule and one exit, 2 was cancelled.
void NotasSergipe() {
    // An apportioned month closes its notes to the rewrite, so a row left here could keep May 2024
    // from being corrected.
    Executa("delete from apuracao");
    Produto("CERVEJA", "2203.00.00", "60", 0, "00", 1, "FF");
    Produto("MOVEL", "9403.20.00", "00", 1, "00", 1, "1900");
    Executa("insert into notas(not_id,not_num,not_dh,not_uf,not_situacao,not_lan_emi,not_cfop_txt,fis_cfop)"
            "values(1,10,'2024-05-01','BA','N','T','2.102/5.102',2102)");
    Executa("insert into "
            "notas(not_id,not_num,not_dh,not_uf,not_situacao,not_lan_emi,not_cfop_txt,fis_cfop,not_dh_c)"
            "values(2,11,'2024-05-02','BA','N','T','2.102',2102,'2024-05-03')");
    // Each out-of-rule item contradicts its product. CERVEJA is registered with CST 60 but entered
    // as a normal 2102 with ICMS (2 x 50 = 100, 18 % is 18); MOVEL is registered with CST 00 but
    // entered in item 3 as 2403 with no ICMS.
    Item(1, 1, "CERVEJA", 2102, "000", 18, 2, 50, 100, 18);
    Item(2, 1, "MOVEL", 5102, "000", 18, 1, 50, 50, 9);
    Item(3, 1, "MOVEL", 2403, "160", 0, 1, 200, 0, 0);
    Item(4, 2, "CERVEJA", 2102, "000", 18, 1, 10, 10, 1.8);
    // A note without items whose text says otherwise than its CFOP.
    Executa("insert into notas(not_id,not_num,not_dh,not_uf,not_situacao,not_lan_emi,not_cfop_txt,fis_cfop)"
            "values(3,12,'2024-05-05','BA','N','T','2.102',2152)");
}

QVariant ColunaItem(int itn, const char* coluna) {
    return Valor(QStringLiteral("select %1 from itemns where itn_id=%2").arg(coluna).arg(itn));
}

// Note 1 and its items as NotasSergipe wrote them.
void NotaUmIntacta(const char* caso) {
    EXPECT_EQ(ColunaItem(1, "cst_id").toString().trimmed(), "000") << caso;
    EXPECT_EQ(ColunaItem(1, "itn_cfop").toInt(), 2102) << caso;
    EXPECT_EQ(ColunaItem(3, "cst_id").toString().trimmed(), "160") << caso;
    EXPECT_EQ(ColunaItem(3, "itn_cfop").toInt(), 2403) << caso;
    EXPECT_EQ(Valor("select not_cfop_txt from notas where not_id=1").toString(), "2.102/5.102") << caso;
}

TEST_F(Produtos, MovimentacaoSergipeRegravaEntradasInterestaduais) {
    Empresa("SE");
    NotasSergipe();
    // National goods from Bahia back to a normal entry: the interstate 12 %, the value in cents
    // (3 x 33,33 x 12 % is 11,9988).
    Item(5, 1, "MOVEL", 2403, "060", 0, 3, 33.33, 0, 0);
    // What changes is shown, and asked with the focus on "Não".
    Roteiro().RespondeSN(true, "Alterar 3 ítens de notas de entrada e o CFOP de 2 notas?");

    // Items 1, 3 and 5 are the three to change. The two notes are note 1, whose items change, and
    // note 3, which has no items but a text that disagrees with its CFOP.
    const QStringList r = VerificaMovimentacaoSergipe(true);
    EXPECT_EQ(Roteiro().FocoDaPergunta("Alterar 3 ítens"), "Não");
    const QString pergunta = Roteiro().Mostrados().back().texto;
    EXPECT_TRUE(pergunta.contains("Nota 10, ítem CERVEJA: CST 000 -> 060 CFOP 2102 -> 2403"))
        << pergunta.toStdString();
    // The first digit of the item's CST is its origin and is kept; the other two come from the
    // product. So 1 with 00 gives 100 here, and 0 with 60 gives 060 for CERVEJA.
    EXPECT_TRUE(pergunta.contains("Nota 10, ítem MOVEL: CST 160 -> 100 CFOP 2403 -> 2102"))
        << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains("Nota 10: CFOP 2.102/5.102 -> 2.102/2.403")) << pergunta.toStdString();
    ASSERT_EQ(r.size(), 11);
    EXPECT_TRUE(r[0].startsWith("       10 01/05/2024 BA 2102 CERVEJA ")) << r[0].toStdString();
    // The ending tells the direction: "sim" for the entry that moves to 2403, "sim1" for the two
    // that go back to 2102.
    EXPECT_TRUE(r[0].endsWith("  sim ")) << r[0].toStdString();
    EXPECT_TRUE(r[1].endsWith("  sim1 ")) << r[1].toStdString();
    EXPECT_TRUE(r[2].endsWith("  sim1 ")) << r[2].toStdString();
    EXPECT_EQ(r[3], "Quantidade de ítens com diferença: 3");
    EXPECT_EQ(r[4], "Quantidade total de ítens:         4");
    EXPECT_EQ(r[10], "Alterados: 3 ítens e o CFOP de 2 notas.");

    EXPECT_EQ(ColunaItem(1, "cst_id").toString().trimmed(), "060");
    EXPECT_EQ(ColunaItem(1, "itn_cfop").toInt(), 2403);
    // An entry moved to CST 060 carries no ICMS of its own, so the 18 it had is cleared.
    EXPECT_NEAR(ColunaItem(1, "itn_vicms").toDouble(), 0, 1e-9);
    EXPECT_EQ(ColunaItem(2, "itn_cfop").toInt(), 5102); // an exit is never touched
    // Imported origin back to a normal entry: rate 4 on the item's value.
    EXPECT_EQ(ColunaItem(3, "cst_id").toString().trimmed(), "100");
    EXPECT_EQ(ColunaItem(3, "itn_cfop").toInt(), 2102);
    EXPECT_NEAR(ColunaItem(3, "itn_icms").toDouble(), 4, 1e-9);
    // The base was 0 and is rebuilt from quantity times price, 1 x 200; 4 % of it is the 8 below.
    EXPECT_NEAR(ColunaItem(3, "itn_bc_icms").toDouble(), 200, 1e-9);
    EXPECT_NEAR(ColunaItem(3, "itn_vicms").toDouble(), 8, 1e-9);
    EXPECT_EQ(ColunaItem(5, "cst_id").toString().trimmed(), "000");
    EXPECT_EQ(ColunaItem(5, "itn_cfop").toInt(), 2102);
    EXPECT_NEAR(ColunaItem(5, "itn_icms").toDouble(), 12, 1e-9);
    EXPECT_NEAR(ColunaItem(5, "itn_bc_icms").toDouble(), 99.99, 1e-9);
    EXPECT_NEAR(ColunaItem(5, "itn_vicms").toDouble(), 12, 1e-9);
    EXPECT_EQ(ColunaItem(4, "cst_id").toString().trimmed(), "000"); // cancelled note
    // The totals are summed again over the note's items, the untouched exit included: 0 + 50 + 200
    // + 99.99 is 349.99, and 0 + 9 + 8 + 12 is 29.
    EXPECT_NEAR(Valor("select not_bc_icms from notas where not_id=1").toDouble(), 349.99, 1e-9);
    EXPECT_NEAR(Valor("select not_v_icms from notas where not_id=1").toDouble(), 29, 1e-9);
    // The text is rebuilt from the entries: 2102 from items 3 and 5, then 2403 from item 1. The
    // exit's 5102 drops out of it, and fis_cfop agrees with the first CFOP listed.
    EXPECT_EQ(Valor("select not_cfop_txt from notas where not_id=1").toString(), "2.102/2.403");
    EXPECT_EQ(Valor("select fis_cfop from notas where not_id=1").toInt(), 2102);
    // Without items there is nothing to rebuild the text from, so the note's own CFOP 2152
    // supplies it.
    EXPECT_EQ(Valor("select not_cfop_txt from notas where not_id=3").toString(), "2.152");
}

// Without the operator's code, or with "Não" to the list, the check only reports: nothing is written.
// Through the menu the code is the one the product checks ask.
TEST_F(Produtos, MovimentacaoSergipeSemCodigoOuSemConfirmacaoNadaAltera) {
    Empresa("SE");
    struct Caso {
        const char* nome;
        bool codigoCerto;
        bool pergunta, sim;
        const char* ultima;
    };
    const Caso casos[] = {
        {"senha errada", false, false, false, "Correções não autorizadas: nada foi alterado."},
        {"resposta Não", true, true, false, "Correções não confirmadas: nada foi alterado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from itemns");
        Executa("delete from notas");
        Executa("delete from materiais");
        NotasSergipe();
        // Clearing the script per case makes the checks on pending answers and on the question's
        // focus speak of this case alone.
        Roteiro().Limpa();
        // Two items here, not three, because NotasSergipe does not write item 5. With a wrong code
        // no answer is queued, as the list must not be put to the operator at all.
        if (c.pergunta) Roteiro().RespondeSN(c.sim, "Alterar 2 ítens");
        QStringList r;
        {
            AutorizacaoAutomatica desafio(c.codigoCerto);
            if (!c.codigoCerto) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            // The authorization is a temporary that lives to the end of the full expression, so it
            // still exists while the check runs.
            r = VerificaMovimentacaoSergipe(AutorizaCorrecoesSilencioso().has_value());
            EXPECT_EQ(desafio.operacoes,
                      QStringList{NomeOperacao(OperacaoGuardada::CorrigirTributacaoDosProdutos)});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.pergunta) {
            EXPECT_EQ(Roteiro().FocoDaPergunta("Alterar 2 ítens"), "Não");
        }
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r.last(), c.ultima);
        NotaUmIntacta(c.nome);
    }
    // The menu: a wrong code, a report and nothing written.
    {
        // The menu runs on the rows the last case left unchanged, so there is still something it
        // could correct. The report folder is emptied first, which is what lets the test expect
        // exactly one page afterwards.
        const QString pasta = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
        ApagaPastaTeste(pasta);
        AutorizacaoAutomatica desafio(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        TfrmEstoque f;
        f.VerificamovimentaaoSergipe1Click();
        EXPECT_EQ(desafio.operacoes,
                  QStringList{NomeOperacao(OperacaoGuardada::CorrigirTributacaoDosProdutos)});
        const QStringList paginas = QDir(pasta).entryList({"rel*.htm"}, QDir::Files);
        ASSERT_EQ(paginas.size(), 1);
        QFile pagina(QDir(pasta).filePath(paginas.first()));
        ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            QString::fromUtf8(pagina.readAll()).contains("Correções não autorizadas: nada foi alterado."));
        ApagaPastaTeste(pasta);
    }
    NotaUmIntacta("menu");
}

// What a closed month was apportioned with, and an authorised NF-e's own data (status or protocol), are
// never rewritten, items, totals or CFOP text; a note of the open period beside them is.
TEST_F(Produtos, MovimentacaoSergipeNaoTocaPeriodoFechadoNemNFeAutorizada) {
    Empresa("SE");
    Produto("CERVEJA", "2203.00.00", "60", 0, "00", 1, "FF");
    Executa("delete from apuracao");
    Executa("insert into apuracao(apu_id,apu_mes,apu_ano) values(9401,4,2024)"); // locked to 30/04/2024
    struct Caso {
        int id;
        const char* dia;
        const char* extra; // further columns of the note
        const char* marca;
        bool altera;
    };
    // The first two have status 1, so only the period can hold them back: 21 falls in the last
    // hour of the closed month, and 22 in an earlier month that has no row of its own in apuracao.
    // Note 23 is held by its status and 24 by its protocol alone. Note 25 has the same status 1 in
    // the open period and is rewritten.
    const Caso casos[] = {
        {21, "2024-04-30 23:00", "not_status_xml=1", "(período fiscal fechado, não alterado)", false},
        {22, "2023-11-10 10:00", "not_status_xml=1", "(período fiscal fechado, não alterado)", false},
        {23, "2024-05-02 10:00", "not_status_xml=3", "(NF-e autorizada, não alterada)", false},
        {24, "2024-05-03 10:00", "not_protocolo_nfe='128240000012345'", "(NF-e autorizada, não alterada)",
         false},
        {25, "2024-05-04 10:00", "not_status_xml=1", "", true},
    };
    for (const Caso& c : casos) {
        Executa(QStringLiteral("insert into notas(not_id,not_num,not_dh,not_uf,not_situacao,not_lan_emi,"
                               "not_cfop_txt,fis_cfop,not_bc_icms,not_v_icms)values(%1,%1,'%2','BA','N','T',"
                               "'2.102',2102,100,18)")
                    .arg(c.id)
                    .arg(c.dia));
        Executa(QStringLiteral("update notas set %1 where not_id=%2").arg(c.extra).arg(c.id));
        // The item matches the totals inserted with the note (2 x 50 = 100, ICMS 18), so a total
        // that moves later can only come from the rewrite.
        Item(c.id, c.id, "CERVEJA", 2102, "000", 18, 2, 50, 100, 18);
    }
    // The question counts note 25 alone; the four held notes are listed in the report but are not
    // offered for change.
    Roteiro().RespondeSN(true, "Alterar 1 ítens de notas de entrada e o CFOP de 1 notas?");
    const QStringList r = VerificaMovimentacaoSergipe(true);
    EXPECT_FALSE(Roteiro().Pendentes());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // Report lines begin with the note number right-aligned in nine columns, so 21 is searched
        // for as seven blanks and 21. The bare number could match elsewhere.
        const QString numero = QStringLiteral("%1").arg(c.id, 9);
        const auto linha =
            std::find_if(r.begin(), r.end(), [&](const QString& l) { return l.startsWith(numero); });
        ASSERT_NE(linha, r.end());
        EXPECT_EQ(linha->endsWith(QString::fromUtf8(c.marca)), true) << linha->toStdString();
        EXPECT_EQ(ColunaItem(c.id, "cst_id").toString().trimmed(), c.altera ? "060" : "000");
        EXPECT_EQ(ColunaItem(c.id, "itn_cfop").toInt(), c.altera ? 2403 : 2102);
        EXPECT_NEAR(ColunaItem(c.id, "itn_vicms").toDouble(), c.altera ? 0 : 18, 1e-9);
        const QString nota = QStringLiteral(" from notas where not_id=%1").arg(c.id);
        // The open note has a single item, which moves to CST 060 without ICMS, so its total falls
        // from 18 to 0. The held notes keep 18.
        EXPECT_NEAR(Valor("select not_v_icms" + nota).toDouble(), c.altera ? 0 : 18, 1e-9);
        EXPECT_EQ(Valor("select not_cfop_txt" + nota).toString(), c.altera ? "2.403" : "2.102");
        EXPECT_EQ(Valor("select fis_cfop" + nota).toInt(), c.altera ? 2403 : 2102);
    }
    // SetUp does not empty apuracao, so a row left behind would close these months for the tests
    // that follow.
    Executa("delete from apuracao");
}

// The rewrite is one operation on the rows as they were read when the list was shown: another
// workstation's change of any of them (a note cancelled, a CFOP text changed) or a failed write leaves
// everything as it was, told once. (Each row used to be rewritten on its own, the others kept.)
TEST_F(Produtos, DuasEstacoesMovimentacaoSergipeMudadaEmOutraEstacaoNadaRegrava) {
    Empresa("SE");
    struct Caso {
        const char* nome;
        const char* outraEstacao; // empty: a failed write instead
    };
    // The first three change a row the rewrite depends on: the note's cancellation, its CFOP text,
    // and the ICMS of an item about to be rewritten. The last lets no one interfere and makes an
    // update of NOTAS fail instead.
    const Caso casos[] = {
        {"nota cancelada", "update notas set not_dh_c='2024-05-04' where not_id=1"},
        {"texto do CFOP mudado", "update notas set not_cfop_txt='5.102/2.102',fis_cfop=5102 where not_id=1"},
        {"ítem mudado", "update itemns set itn_vicms=17 where itn_id=3"},
        {"falha nos totais", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from itemns");
        Executa("delete from notas");
        Executa("delete from materiais");
        NotasSergipe();
        Roteiro().Limpa();
        const QString sql = QString::fromUtf8(c.outraEstacao);
        // The operator agrees in all the cases, so it is the disturbance, not a refusal, that must
        // stop the rewrite.
        Roteiro().RespondeSN(true, "Alterar 2 ítens");
        Roteiro().EsperaMensagem(sql.isEmpty() ? QString() : MsgRegistroMudouOutraEstacao);
        QStringList r;
        {
            SegundaEstacao b;
            std::unique_ptr<FalhaNaLinha> falha;
            // Only one disturbance is armed per case. Both objects end with the block, before the
            // rows are read back, so the reads below run undisturbed.
            if (sql.isEmpty())
                falha = std::make_unique<FalhaNaLinha>("NOTAS", 1, "update");
            else
                b.AntesDaEscrita([sql] { Bdfb->ExecSQL(sql); });
            r = VerificaMovimentacaoSergipe(true);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r.last(), "Nada foi alterado.");
        // Item 1 and note 3 are named in none of the statements above. Finding them unchanged
        // shows that one refused row or one failed write holds back the whole operation, not just
        // its own row.
        EXPECT_EQ(ColunaItem(1, "cst_id").toString().trimmed(), "000");
        EXPECT_EQ(ColunaItem(1, "itn_cfop").toInt(), 2102);
        EXPECT_EQ(ColunaItem(3, "cst_id").toString().trimmed(), "160");
        EXPECT_EQ(ColunaItem(3, "itn_cfop").toInt(), 2403);
        EXPECT_EQ(Valor("select not_cfop_txt from notas where not_id=3").toString(), "2.102");
    }
}

// The rows the rewrite claims are the ones its decision was made from: an item changed on another
// workstation after the list was read but before its row was taken for the claim (here its quantity, which
// the new base was not computed from) is refused like any other change, not rewritten with the old base.
TEST_F(Produtos, DuasEstacoesMovimentacaoSergipeReivindicaOItemComoDecidido) {
    Empresa("SE");
    NotasSergipe();
    Roteiro().Limpa();
    Roteiro().RespondeSN(true, "Alterar 2 ítens");
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    QStringList r;
    {
        SegundaEstacao b;
        // The first row taken for the claim comes after the decision's read.
        RegistroLido::AntesDaProximaLeitura(
            [&b] { b.Faz([] { Bdfb->ExecSQL("update itemns set itn_quant=5 where itn_id=3"); }); });
        r = VerificaMovimentacaoSergipe(true);
        // The hook is set on the class and not on b, and its lambda refers to b, which ends with
        // this block. Clearing it here keeps a later read from calling into a destroyed object.
        RegistroLido::AntesDaProximaLeitura({});
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.last(), "Nada foi alterado.");
    EXPECT_EQ(ColunaItem(3, "cst_id").toString().trimmed(), "160");
    // The decision was made with quantity 1, which would give a base of 200, while the item now
    // has quantity 5. The base stays 0 and the other workstation's 5 is kept.
    EXPECT_NEAR(ColunaItem(3, "itn_bc_icms").toDouble(), 0, 1e-9);
    EXPECT_NEAR(ColunaItem(3, "itn_quant").toDouble(), 5, 1e-9);
}

} // namespace
