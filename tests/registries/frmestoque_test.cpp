#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"
#include "production/frmpmontado.h"
#include "tests/registries/produto_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

TEST_F(Produtos, CodigoSoComLetrasNumerosEBarraPontoHifen) {
    const QString mensagem =
        "O código de um produto só pode ser composto por \"letras\", \"números\", \"/\", \".\" e \"-\".";
    for (const char* codigo : {"AB 1", "AB_1", "AB,1", "AÇ1", "ab1"}) {
        SCOPED_TRACE(codigo);
        auto f = NovaTela(QString::fromUtf8(codigo));
        Roteiro().EsperaMensagem(mensagem);
        f->cmdOk1Click();
        EXPECT_EQ(f->acao, u'I');
        EXPECT_EQ(f->focusWidget(), f->edtCodigo);
    }
    auto vazio = NovaTela("   ");
    Roteiro().EsperaMensagem("É necessário atribuir um código a esse produto.");
    vazio->cmdOk1Click();
    EXPECT_EQ(Contagem("select count(*) from materiais"), 0);

    Cadastra("AB-12/3.X");
    EXPECT_EQ(Coluna("AB-12/3.X", "mat_descricao").toString(), "PRODUTO AB-12/3.X");
    auto repetido = NovaTela("AB-12/3.X");
    Roteiro().EsperaMensagem("Já existe um ítem cadastrado com esse código. Defina outro código.");
    repetido->cmdOk1Click();
    EXPECT_EQ(repetido->acao, u'I');
    EXPECT_EQ(Contagem("select count(*) from materiais"), 1);
}

TEST_F(Produtos, InsercaoGravaAsColunasComoOCadastroAsGuarda) {
    auto f = NovaTela("X-1");
    f->edtDe->setText("PARAFUSO 'SEXTAVADO'");
    f->edtDeG->setText("PARAFUSO");
    f->edtDeCF->setText("PARAF");
    f->edtIPI->setText("7,5");
    f->edtMin->setText("3");
    f->edtPeso->setText("0,25");
    f->edtQT_CX->setText("12");
    f->edtEAN->setText("7891234567895");
    f->edtMsgNf->setText("  MENSAGEM  ");
    f->edtFci->setText(" FCI1 ");
    f->edtUT->setText("CX");
    f->edtUTF->setText("12");
    f->cboNS->setCurrentIndex(3);
    f->cboRNS->setCurrentIndex(1);
    f->cboLP->setCurrentIndex(1);
    f->chkPB->setChecked(true);
    f->cboST->setCurrentIndex(PosicaoST_CF("1800"));
    f->cmdOk1Click();
    ASSERT_EQ(f->acao, u'C');
    EXPECT_EQ(Coluna("X-1", "mat_descricao").toString(), "PARAFUSO SEXTAVADO"); // quotes never reach SQL
    EXPECT_NEAR(Coluna("X-1", "mat_ipi").toDouble(), 7.5, 1e-9);
    EXPECT_EQ(Coluna("X-1", "mat_minimo").toInt(), 3);
    EXPECT_EQ(Coluna("X-1", "mat_qt_cx").toInt(), 12);
    EXPECT_NEAR(Coluna("X-1", "mat_peso").toDouble(), 0.25, 1e-9);
    EXPECT_EQ(Coluna("X-1", "mat_ns").toString(), "F");
    EXPECT_EQ(Coluna("X-1", "mat_repet_ns").toString(), "S");
    EXPECT_EQ(Coluna("X-1", "mat_livro_prod").toString(), "N");
    EXPECT_EQ(Coluna("X-1", "mat_beneficio").toString(), "S");
    EXPECT_EQ(Coluna("X-1", "mat_ppb").toString().trimmed(), "");
    EXPECT_EQ(Coluna("X-1", "mat_st_cf").toString(), "1800");
    EXPECT_EQ(Coluna("X-1", "mat_ativo").toString(), "S");
    EXPECT_EQ(Coluna("X-1", "mat_pm").toString(), "N");
    EXPECT_EQ(Coluna("X-1", "mat_tipop").toString(), "1");
    EXPECT_EQ(Coluna("X-1", "mat_origem").toString(), "0");
    EXPECT_EQ(Coluna("X-1", "mat_ncm").toString(), "9403.20.00");
    EXPECT_EQ(Coluna("X-1", "mat_unid").toString().trimmed(), "PC");
    EXPECT_EQ(Coluna("X-1", "mat_msg_nf").toString(), "MENSAGEM");
    EXPECT_EQ(Coluna("X-1", "mat_fci").toString(), "FCI1");
    EXPECT_EQ(Coluna("X-1", "mat_unid_trib").toString(), "CX");
    EXPECT_NEAR(Coluna("X-1", "mat_unid_trib_eq").toDouble(), 12, 1e-9);
    EXPECT_TRUE(Coluna("X-1", "fab_id").isNull());
    EXPECT_EQ(Coluna("X-1", "usu_id_c").toInt(), 1);
    EXPECT_NEAR(Coluna("X-1", "mat_bc_ex").toDouble(), 0, 1e-9);
    EXPECT_NEAR(Coluna("X-1", "mat_prcom").toDouble(), 0, 1e-9);

    // Shown again as it was typed.
    TfrmEstoque g;
    g.Mat_Consulta = "X-1";
    g.cmdConsClick();
    EXPECT_EQ(g.acao, u'C');
    EXPECT_TRUE(g.Mat_Consulta.isEmpty());
    EXPECT_EQ(g.edtIPI->text(), "7,5");
    EXPECT_EQ(g.edtPeso->text(), "0,25");
    EXPECT_EQ(g.edtBC_int->text(), "100");
    EXPECT_EQ(g.edtSt_ex->text(), "41");
    EXPECT_EQ(g.cboNS->currentIndex(), 3);
    EXPECT_EQ(g.cboRNS->currentIndex(), 1);
    EXPECT_EQ(g.cboLP->currentIndex(), 1);
    EXPECT_EQ(g.cboST->currentIndex(), PosicaoST_CF("1800"));
    EXPECT_EQ(g.cboA->currentIndex(), 0);
    EXPECT_TRUE(g.edtDe->isReadOnly());
    EXPECT_TRUE(g.cmdOk1->isHidden());
}

// What the product bears of the poverty funds is written as the mark the taxes read (empty goods in general,
// "L" listed by the fund's law, "I" left out), kept on a change and shown again as chosen.
TEST_F(Produtos, FundoDePobrezaGravadoNaInsercaoENaAlteracao) {
    auto f = NovaTela("FP-1");
    EXPECT_EQ(f->cboFundo->currentIndex(), 0);
    f->cboFundo->setCurrentIndex(1);
    f->cmdOk1Click();
    ASSERT_EQ(f->acao, u'C');
    EXPECT_EQ(Coluna("FP-1", "mat_fundo_pobreza").toString(), "L");
    const struct {
        int posicao;
        QVariant marca;
    } casos[] = {{2, QStringLiteral("I")}, {0, QVariant()}, {1, QStringLiteral("L")}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.posicao);
        TfrmEstoque g;
        g.Mat_Consulta = "FP-1";
        g.cmdModificar1Click();
        ASSERT_EQ(g.acao, u'A');
        g.cboFundo->setCurrentIndex(c.posicao);
        g.cmdOk1Click();
        EXPECT_EQ(g.acao, u'C');
        const QVariant gravada = Coluna("FP-1", "mat_fundo_pobreza");
        EXPECT_EQ(gravada.isNull(), c.marca.isNull());
        if (!c.marca.isNull()) EXPECT_EQ(gravada.toString(), c.marca.toString());
        TfrmEstoque h;
        h.Mat_Consulta = "FP-1";
        h.cmdConsClick();
        EXPECT_EQ(h.cboFundo->currentIndex(), c.posicao);
    }
}

// The PIS/COFINS situation the law gives the goods' sale and the nature of its revenue are kept with the
// product and shown again; a situation of the goods without its nature is refused in words before anything
// is written, and "by the operation" keeps no nature. With ZORB_TESTES_TELAS=<folder> the page is kept there
// as a picture.
TEST_F(Produtos, SituacaoDoPisCofinsDaVendaGuardadaComANatureza) {
    const struct {
        int posicao;          // in the combo: 0 by the operation, 3 zero rate (06), 1 monophase (04)
        const char* natureza; // typed
        const char* cst;      // kept; null: refused
        const char* guardada; // the nature kept
    } casos[] = {
        {3, "123", "06", "123"},     {1, "456", "04", "456"},      {3, "", nullptr, nullptr},
        {3, "12", nullptr, nullptr}, {3, "000", nullptr, nullptr}, {3, "A12", nullptr, nullptr},
        {3, "999", "06", "999"},     {0, "789", "", ""},
    };
    Cadastra("PC-1");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.posicao) + " " + c.natureza);
        TfrmEstoque g;
        g.Mat_Consulta = "PC-1";
        g.cmdModificar1Click();
        ASSERT_EQ(g.acao, u'A');
        const QVariant antes = Coluna("PC-1", "mat_cst_pis_cofins");
        g.cboPisCofins->setCurrentIndex(c.posicao);
        g.edtNatRec->setText(QLatin1String(c.natureza));
        if (!c.cst)
            Roteiro().EsperaMensagem(
                QStringLiteral("Informe a natureza da receita (3 dígitos, de 001 a 999, tabelas 4.3.10 "
                               "a 4.3.16 do Guia Prático da EFD-Contribuições) da situação "
                               "06 do PIS/COFINS."));
        g.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (!c.cst) {
            EXPECT_EQ(g.acao, u'A');
            EXPECT_EQ(g.focusWidget(), g.edtNatRec);
            EXPECT_EQ(g.pg->currentWidget(), g.pag2);
            EXPECT_EQ(Coluna("PC-1", "mat_cst_pis_cofins"), antes);
            g.cmdC1Click();
            continue;
        }
        EXPECT_EQ(g.acao, u'C');
        EXPECT_EQ(Coluna("PC-1", "mat_cst_pis_cofins").isNull(), *c.cst == 0);
        EXPECT_EQ(Coluna("PC-1", "mat_cst_pis_cofins").toString().trimmed(), QLatin1String(c.cst));
        EXPECT_EQ(Coluna("PC-1", "mat_nat_rec").isNull(), *c.guardada == 0);
        EXPECT_EQ(Coluna("PC-1", "mat_nat_rec").toString().trimmed(), QLatin1String(c.guardada));
        TfrmEstoque h;
        h.show();
        h.Mat_Consulta = "PC-1";
        h.cmdConsClick();
        EXPECT_EQ(h.cboPisCofins->currentIndex(), c.posicao);
        EXPECT_EQ(h.edtNatRec->text(), QLatin1String(c.guardada));
        h.pg->setCurrentWidget(h.pag2);
        QApplication::processEvents();
        if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
            EXPECT_TRUE(
                h.grab().save(QDir(pasta).filePath(QStringLiteral("frmestoque_piscofins_%1.png")
                                                       .arg(QLatin1String(*c.cst ? c.cst : "operacao")))));
    }
}

TEST_F(Produtos, UnidadeTributariaVaziaNuloNaInsercaoMantidaNaAlteracao) {
    Cadastra("UT-1");
    EXPECT_TRUE(Coluna("UT-1", "mat_unid_trib").isNull());
    EXPECT_TRUE(Coluna("UT-1", "mat_unid_trib_eq").isNull());
    Executa("update materiais set mat_unid_trib='CX', mat_unid_trib_eq=6 where mat_id='UT-1'");
    TfrmEstoque f;
    f.Mat_Consulta = "UT-1";
    f.cmdModificar1Click();
    ASSERT_EQ(f.acao, u'A');
    f.edtUT->clear();
    f.edtDe->setText("OUTRA DESCRIÇÃO");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(Coluna("UT-1", "mat_descricao").toString(), "OUTRA DESCRIÇÃO");
    EXPECT_EQ(Coluna("UT-1", "mat_unid_trib").toString(), "CX");
    EXPECT_NEAR(Coluna("UT-1", "mat_unid_trib_eq").toDouble(), 6, 1e-9);
    EXPECT_EQ(Coluna("UT-1", "usu_id_a").toInt(), 1);
}

TEST_F(Produtos, InativarComSaldoRecusadoSaldoSo999Permite) {
    const int pk = Cadastra("IN-1");
    Executa(
        QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values(1,1,%1,5)").arg(pk));
    Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values(2,999,%1,3)")
                .arg(pk));
    TfrmEstoque f;
    f.Mat_Consulta = "IN-1";
    f.cmdModificar1Click();
    f.cboA->setCurrentIndex(1);
    Roteiro().EsperaMensagem(
        "Esse ítem tem saldo em algum dos estoques e não pode ser colocado como inativo.");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'A');
    EXPECT_EQ(Coluna("IN-1", "mat_ativo").toString(), "S");

    Executa(QStringLiteral("delete from materiais_saldo where est_id=1"));
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(Coluna("IN-1", "mat_ativo").toString(), "N");
}

TEST_F(Produtos, GravacaoDeProdutoMudadoEmOutraEstacaoRecusada) {
    struct Caso {
        const char* outra;
        bool inativa;
        const char* mensagem;
    } casos[] = {
        {"delete from materiais where mat_id='OE-1'", false, "O registro foi apagado em outra estação."},
        {"update materiais set mat_atualizado=current_timestamp where mat_id='OE-1'", false,
         "Este cadastro é importado do Maker e não pode ser alterado no Zorb."},
        {"insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) select 77,1,mat_pk,5 from materiais "
         "where mat_id='OE-1'",
         true, "Esse ítem tem saldo em algum dos estoques e não pode ser colocado como inativo."},
    };
    for (const Caso& c : casos) {
        Executa("delete from materiais_saldo");
        Executa("delete from materiais where mat_id='OE-1'");
        Cadastra("OE-1");
        TfrmEstoque f;
        f.Mat_Consulta = "OE-1";
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        f.edtDe->setText("DESCRIÇÃO DE A");
        if (c.inativa) f.cboA->setCurrentIndex(1);
        // Read and checked here, changed on another workstation before this one writes.
        SegundaEstacao b;
        b.AntesDaEscrita([&c] { Bdfb->ExecSQL(QLatin1String(c.outra)); });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.cmdOk1Click();
        EXPECT_EQ(f.acao, u'A') << c.outra;
        EXPECT_EQ(
            Valor("select count(*) from materiais where mat_id='OE-1' and mat_descricao='DESCRIÇÃO DE A'")
                .toInt(),
            0)
            << c.outra;
        EXPECT_EQ(Valor("select count(*) from materiais where mat_id='OE-1' and mat_ativo='N'").toInt(), 0)
            << c.outra;
    }
    Executa("delete from materiais_saldo");
}

// Two workstations change one product: each keeps its own field (the later save used to put back the
// earlier NCM, writing every column); the same field changed on both is refused in words.
TEST_F(Produtos, ProdutoAlteradoEmDuasEstacoesGuardaCadaCampo) {
    Cadastra("DE-1");
    const auto outra = [](const char* comando) {
        SegundaEstacao b;
        b.Faz([comando] { Bdfb->ExecSQL(QString::fromUtf8(comando)); });
    };
    TfrmEstoque f;
    f.Mat_Consulta = "DE-1";
    f.cmdModificar1Click();
    ASSERT_EQ(f.acao, u'A');
    f.edtDe->setText("DESCRIÇÃO DE A");
    outra("update materiais set mat_ncm='9403.10.00',mat_obs='DE B' where mat_id='DE-1'");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(Coluna("DE-1", "mat_descricao").toString(), "DESCRIÇÃO DE A");
    EXPECT_EQ(Coluna("DE-1", "mat_ncm").toString(), "9403.10.00");
    EXPECT_EQ(Coluna("DE-1", "mat_obs").toString(), "DE B");
    // The screen shows the product as stored, the other's change included.
    EXPECT_EQ(f.edtNCM->text(), "9403.10.00");

    f.cmdModificar1Click();
    ASSERT_EQ(f.acao, u'A');
    f.edtDe->setText("DE A OUTRA VEZ");
    outra("update materiais set mat_descricao='DE B' where mat_id='DE-1'");
    Roteiro().EsperaMensagem("foi alterado em outra estação enquanto era editado");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'A');
    EXPECT_EQ(Coluna("DE-1", "mat_descricao").toString(), "DE B");
}

// A product stored without a unit gets "PC" from the checks of every save: that default is no field the
// user changed. Two workstations changing other fields each keep theirs; the one saving second was refused
// in words naming "Unidade", a field nobody touched.
TEST_F(Produtos, ProdutoSemUnidadeAlteradoEmOutraEstacaoGuardaCadaCampo) {
    Cadastra("SU-1");
    Executa("update materiais set mat_unid=null where mat_id='SU-1'");
    TfrmEstoque f;
    f.Mat_Consulta = "SU-1";
    f.cmdModificar1Click();
    ASSERT_EQ(f.acao, u'A');
    f.edtDe->setText("DE A");
    SegundaEstacao b;
    b.Faz([] {
        TfrmEstoque outra;
        outra.Mat_Consulta = "SU-1";
        outra.cmdModificar1Click();
        ASSERT_EQ(outra.acao, u'A');
        outra.edtObs->setText("DE B");
        outra.cmdOk1Click();
        EXPECT_EQ(outra.acao, u'C');
    });
    f.cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(Coluna("SU-1", "mat_descricao").toString(), "DE A");
    EXPECT_EQ(Coluna("SU-1", "mat_obs").toString(), "DE B");
    EXPECT_EQ(Coluna("SU-1", "mat_unid").toString(), "PC");
}

// A product stored without a unit (null or blanks) open on two workstations: A saves a change of its
// observation, the unit left as shown; B picks the unit "UN". Whichever saves first, B's unit stays and
// neither is refused: the "PC" A's checks filled in was typed by nobody.
TEST_F(Produtos, UnidadeEscolhidaEmOutraEstacaoNaoSobrescritaPeloPadrao) {
    const struct {
        const char* caso;
        const char* guardada;
        bool bPrimeiro;
    } casos[] = {
        {"B grava antes, unidade nula", "null", true},
        {"A grava antes, unidade nula", "null", false},
        {"B grava antes, unidade em branco", "''", true},
        {"A grava antes, unidade em branco", "''", false},
    };
    Cadastra("SU-2");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa(QStringLiteral("update materiais set mat_obs=null,mat_unid=%1 where mat_id='SU-2'")
                    .arg(QLatin1String(c.guardada)));
        TfrmEstoque a;
        a.Mat_Consulta = "SU-2";
        a.cmdModificar1Click();
        ASSERT_EQ(a.acao, u'A');
        a.edtObs->setText("OBS A");
        SegundaEstacao estacaoB;
        std::unique_ptr<TfrmEstoque> b;
        estacaoB.Faz([&] {
            b = std::make_unique<TfrmEstoque>();
            b->Mat_Consulta = "SU-2";
            b->cmdModificar1Click();
            // as the unit's picker fills it
            b->edtU->setText("UN");
        });
        ASSERT_EQ(b->acao, u'A');
        const auto gravaB = [&] { estacaoB.Faz([&] { b->cmdOk1Click(); }); };
        if (c.bPrimeiro) gravaB();
        a.cmdOk1Click();
        if (!c.bPrimeiro) gravaB();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(a.acao, u'C');
        EXPECT_EQ(b->acao, u'C');
        EXPECT_EQ(Coluna("SU-2", "mat_unid").toString().trimmed(), "UN");
        EXPECT_EQ(Coluna("SU-2", "mat_obs").toString(), "OBS A");
    }
}

// The claim of a changed field compares the value itself: another workstation's change to a text that the
// engine's digest takes for the one shown ("2A" and "31" hash alike) is refused all the same, never written
// over.
TEST_F(Produtos, CampoTrocadoEmOutraEstacaoPorTextoDeMesmoResumoRecusado) {
    const struct {
        const char* coluna;
        QLineEdit* TfrmEstoque::*campo;
        const char* lido;
        const char* outra;
    } casos[] = {
        {"mat_descricao", &TfrmEstoque::edtDe, "CABO 2A", "CABO 31"},
        {"mat_localizacao", &TfrmEstoque::edtL, "PRATELEIRA 1Q", "PRATELEIRA 2A"},
        {"mat_obs", &TfrmEstoque::edtObs, "LOTE AB", "LOTE B2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        Executa("delete from materiais where mat_id='HS-1'");
        Cadastra("HS-1");
        Executa(QStringLiteral("update materiais set %1='%2' where mat_id='HS-1'")
                    .arg(QLatin1String(c.coluna), QLatin1String(c.lido)));
        // The pair does hash alike, or the case shows nothing.
        ASSERT_EQ(Valor(QStringLiteral("select hash('%1')-hash('%2') from rdb$database")
                            .arg(QLatin1String(c.lido), QLatin1String(c.outra)))
                      .toLongLong(),
                  0);
        TfrmEstoque f;
        f.Mat_Consulta = "HS-1";
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        ASSERT_EQ((f.*c.campo)->text(), QLatin1String(c.lido));
        (f.*c.campo)->setText("DE A");
        SegundaEstacao b;
        b.Faz([&c] {
            Bdfb->ExecSQL(QStringLiteral("update materiais set %1='%2' where mat_id='HS-1'")
                              .arg(QLatin1String(c.coluna), QLatin1String(c.outra)));
        });
        Roteiro().EsperaMensagem("foi alterado em outra estação enquanto era editado");
        f.cmdOk1Click();
        EXPECT_EQ(f.acao, u'A');
        EXPECT_EQ(Coluna("HS-1", c.coluna).toString(), QLatin1String(c.outra));
    }
}

// Another workstation's save lands right after the product was read for the screen (the values the
// claim compares used to come from a second reading made afterwards, which took that save for what this
// user saw): the same field changed here is refused in words; another field changed here is saved and the
// other's change stays.
TEST_F(Produtos, SalvoEmOutraEstacaoLogoAposALeituraDuasEstacoes) {
    const struct {
        const char* nome;
        QLineEdit* TfrmEstoque::*campo;
        bool recusado;
        const char* ncm;       // the NCM stored at the end
        const char* descricao; // the description stored at the end
    } casos[] = {
        {"mesmo campo", &TfrmEstoque::edtNCM, true, "9403.10.00", "PRODUTO LA-1"},
        {"outro campo", &TfrmEstoque::edtDe, false, "9403.10.00", "DE A"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from materiais where mat_id='LA-1'");
        Cadastra("LA-1");
        Executa("update materiais set mat_ncm='8471.30.12' where mat_id='LA-1'");
        SegundaEstacao b;
        TfrmEstoque::AposLerProduto([&b] {
            b.Faz([] { Bdfb->ExecSQL("update materiais set mat_ncm='9403.10.00' where mat_id='LA-1'"); });
        });
        TfrmEstoque f;
        f.Mat_Consulta = "LA-1";
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        // The screen shows the reading made before the other's save.
        EXPECT_EQ(f.edtNCM->text(), "8471.30.12");
        (f.*c.campo)->setText(c.campo == &TfrmEstoque::edtNCM ? "8471.30.19" : "DE A");
        if (c.recusado) Roteiro().EsperaMensagem("foi alterado em outra estação enquanto era editado");
        f.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.acao, c.recusado ? u'A' : u'C');
        EXPECT_EQ(Coluna("LA-1", "mat_ncm").toString(), QLatin1String(c.ncm));
        EXPECT_EQ(Coluna("LA-1", "mat_descricao").toString(), QLatin1String(c.descricao));
        Roteiro().Limpa();
    }
}

// In Bahia a product of CST 20 gets its base from the rate of the day at every save: two workstations
// changing different fields of one product read under an older rate each write that base, and neither may
// take it for a field the user changed (the second save was refused, saying a field changed here had been
// changed elsewhere). The same field changed on both is refused naming it.
TEST_F(Produtos, BaseDoDiaNaoContaComoCampoDoUsuarioNaCorrida) {
    // a computer: its base is reduced in Bahia
    Executa("insert into ta_tipi(ncm,ipi,texto)values('84713012',0,'COMPUTADOR')");
    Executa("insert into ta_tipi(ncm,ipi,texto)values('94032000',0,'MOVEIS')");
    const struct {
        const char* caso;
        QLineEdit* TfrmEstoque::*campo; // the field this workstation changes
        const char* recusa;             // empty: saved
        const char* obs;                // MAT_OBS stored at the end
        const char* descricao;          // MAT_DESCRICAO stored at the end
    } casos[] = {
        {"outro campo", &TfrmEstoque::edtDe, "", "DE B", "DE A"},
        {"mesmo campo", &TfrmEstoque::edtObs,
         "O campo \"Observação\", alterado aqui, foi alterado em outra estação enquanto era editado.", "DE B",
         "PRODUTO BB-1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa("delete from materiais where mat_id='BB-1'");
        // registered as a computer under the 19 % rate: the base of the day (20,5 %) differs
        Empresa("PR");
        Cadastra("BB-1");
        Empresa("BA");
        Executa("update materiais set mat_ncm='8471.30.12',mat_cst_int='20',mat_bc_int=0.631578,"
                "mat_rbc_icms=36.8422,mat_st_cf='1200' where mat_id='BB-1'");
        TfrmEstoque f;
        f.Mat_Consulta = "BB-1";
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        (f.*c.campo)->setText("DE A");
        // the other workstation's save of its observation, with the base of the day it works out
        SegundaEstacao b;
        b.Faz([] {
            Bdfb->ExecSQL("update materiais set mat_obs='DE B',mat_bc_int=0.585366,mat_rbc_icms=41.4634 "
                          "where mat_id='BB-1'");
        });
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        f.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(f.acao, *c.recusa ? u'A' : u'C');
        EXPECT_EQ(Coluna("BB-1", "mat_obs").toString(), QLatin1String(c.obs));
        EXPECT_EQ(Coluna("BB-1", "mat_descricao").toString(), QLatin1String(c.descricao));
        EXPECT_NEAR(Coluna("BB-1", "mat_bc_int").toDouble(), 0.585366, 1e-6);
        Roteiro().Limpa();
    }
}

// Counts are whole numbers, read through the typed reader: "2,5" is refused, never stored as 0 or 2. The
// minimum stock was refused too, but it is a quantity of goods sold by weight (see below).
TEST_F(Produtos, QuantidadesInteirasRecusamFracao) {
    const struct {
        QLineEdit* TfrmEstoque::*campo;
        const char* mensagem;
    } casos[] = {{&TfrmEstoque::edtQT_CX, "Quantidade por Embalagem Inválida."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        auto f = NovaTela("QI-1");
        (f.get()->*c.campo)->setText("2,5");
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f->cmdOk1Click();
        EXPECT_EQ(f->acao, u'I');
        EXPECT_EQ(Contagem("select count(*) from materiais where mat_id='QI-1'"), 0);
    }
}

// The minimum stock keeps its fraction, and a product whose minimum is fractional or was never set is
// saved whatever field changed (every "Modificar" → "OK" of one was refused as "Estoque Mínimo Inválido.").
TEST_F(Produtos, EstoqueMinimoFracionadoOuVazioGravado) {
    auto f = NovaTela("MF-1");
    f->edtMin->setText("2,5");
    f->cmdOk1Click();
    ASSERT_EQ(f->acao, u'C');
    EXPECT_NEAR(Coluna("MF-1", "mat_minimo").toDouble(), 2.5, 1e-12);

    const struct {
        const char* nome;
        const char* guardado; // MAT_MINIMO as another routine left it
        const char* mostrado;
        const char* digitado;
        double gravado; // -1 for null
    } casos[] = {
        {"fracionado, outro campo mudado", "0.875", "0,875", nullptr, 0.875},
        {"nulo, outro campo mudado", "null", "", nullptr, -1},
        {"inteiro", "3", "3", nullptr, 3},
        {"fracionado digitado", "3", "3", "1,25", 1.25},
        {"apagado", "3", "3", "", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(QStringLiteral("update materiais set mat_minimo=%1 where mat_id='MF-1'").arg(c.guardado));
        TfrmEstoque t;
        t.Mat_Consulta = "MF-1";
        t.cmdModificar1Click();
        ASSERT_EQ(t.acao, u'A');
        EXPECT_EQ(t.edtMin->text(), QString::fromUtf8(c.mostrado));
        if (c.digitado) t.edtMin->setText(QString::fromUtf8(c.digitado));
        t.edtDe->setText(QStringLiteral("DESCRICAO %1").arg(c.nome));
        t.cmdOk1Click();
        EXPECT_EQ(t.acao, u'C');
        EXPECT_EQ(Coluna("MF-1", "mat_descricao").toString(), QStringLiteral("DESCRICAO %1").arg(c.nome));
        const QVariant minimo = Coluna("MF-1", "mat_minimo");
        if (c.gravado < 0)
            EXPECT_TRUE(minimo.isNull());
        else
            EXPECT_NEAR(minimo.toDouble(), c.gravado, 1e-12);
    }
    for (const char* recusado : {"-0,5", "1,5,5", "dois"}) {
        SCOPED_TRACE(recusado);
        TfrmEstoque t;
        t.Mat_Consulta = "MF-1";
        t.cmdModificar1Click();
        t.edtMin->setText(recusado);
        Roteiro().EsperaMensagem("Estoque Mínimo Inválido.");
        t.cmdOk1Click();
        EXPECT_EQ(t.acao, u'A');
    }
}

TEST_F(Produtos, CodigoCadastradoEmOutraEstacaoEnquantoPreenchiaRecusadoEmPalavras) {
    auto f = NovaTela("OE-2");
    // Checked free here, registered on another workstation before this one writes.
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        Bdfb->ExecSQL(
            "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,mat_cst_int,"
            "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora) "
            "values(gen_id(GEN_MATERIAIS_MAT_PK,1),'OE-2','DA OUTRA','S','0','00','00','41',1,1,1,0,0)");
    });
    Roteiro().EsperaMensagem(MsgCodigoOutraEstacao);
    f->cmdOk1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    for (const QString& m : Roteiro().Mensagens())
        EXPECT_FALSE(m.contains("insert", Qt::CaseInsensitive) ||
                     m.contains("materiais", Qt::CaseInsensitive))
            << m.toStdString();
    EXPECT_EQ(f->acao, u'I');
    EXPECT_EQ(Coluna("OE-2", "mat_descricao").toString(), "DA OUTRA");
}

TEST_F(Produtos, ImportadoDoMakerNaoAltera) {
    Cadastra("MK-1");
    Executa("update materiais set mat_atualizado=current_timestamp where mat_id='MK-1'");
    TfrmEstoque f;
    f.Mat_Consulta = "MK-1";
    Roteiro().EsperaMensagem("Este cadastro é importado do Maker e não pode ser alterado no Zorb.");
    f.cmdModificar1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_TRUE(f.edtDe->isReadOnly());
}

TEST_F(Produtos, SerieComNumerosGravadosNaoMuda) {
    auto n = NovaTela("NS-1");
    n->cboNS->setCurrentIndex(1);
    n->cmdOk1Click();
    const int pk = Contagem("select mat_pk from materiais where mat_id='NS-1'");
    TfrmEstoque f;
    f.Mat_Consulta = "NS-1";
    f.cmdModificar1Click();
    EXPECT_TRUE(f.panNS->isEnabled());
    f.cmdC1Click();
    Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk)values(1,%1)").arg(pk));
    f.Mat_Consulta = "NS-1";
    f.cmdModificar1Click();
    EXPECT_EQ(f.acao, u'A');
    EXPECT_FALSE(f.panNS->isEnabled());
}

TEST_F(Produtos, AnteriorEProximoPulamInativosQuandoOcultos) {
    for (const char* c : {"A1", "A2", "A3"})
        Cadastra(c);
    Executa("update materiais set mat_ativo='N' where mat_id='A2'");
    TfrmEstoque f;
    f.Mat_Consulta = "A1";
    f.cmdConsClick();
    f.cmdAClick();
    EXPECT_EQ(f.edtCodigo->text(), "A1"); // lowest: unchanged
    f.cmdPClick();
    EXPECT_EQ(f.edtCodigo->text(), "A3");
    f.cmdPClick();
    EXPECT_EQ(f.edtCodigo->text(), "A3"); // highest: unchanged
    f.frmTopo->chb->setChecked(false);
    f.cmdAClick();
    EXPECT_EQ(f.edtCodigo->text(), "A2");
    EXPECT_EQ(f.cboA->currentIndex(), 1);
}

TEST_F(Produtos, ProducaoAbreOsComponentesDoNovoProduto) {
    RegistraFormulario("TfrmPMontado", [] { return std::make_unique<TfrmPMontado>(); });
    QString codigo, descricao;
    int abertos = 0;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        auto& p = dynamic_cast<TfrmPMontado&>(d);
        codigo = p.edtCodigo->text();
        descricao = p.edtDe->text();
        ++abertos;
        return 0;
    });
    Cadastra("COMPRADO");
    EXPECT_EQ(abertos, 0);
    auto f = NovaTela("FEITO");
    f->cboTP->setCurrentIndex(3);
    f->cboTPClick();
    EXPECT_EQ(f->cboTI->currentIndex(), 1);
    f->cmdOk1Click();
    EXPECT_EQ(abertos, 1);
    EXPECT_EQ(codigo, "FEITO");
    EXPECT_EQ(descricao, "PRODUTO FEITO");
    EXPECT_EQ(Coluna("FEITO", "mat_pm").toString(), "S");
    f->LimpaCampos();
    f->Componentes1Click();
    EXPECT_EQ(abertos, 1); // no product on the screen
}

TEST_F(Produtos, CadastroNaHoraDevolveOCodigoOuVazio) {
    {
        auto f = NovaTela("NH-1");
        f->SoCadastrar = u'S';
        f->cboTI->setCurrentIndex(0);
        f->cmdOk1Click();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->edtCodigo->text(), "NH-1");
    }
    auto f = NovaTela("NH-2");
    f->SoCadastrar = u'S';
    f->cmdC1Click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->edtCodigo->text(), "");
    EXPECT_EQ(Contagem("select count(*) from materiais where mat_id='NH-2'"), 0);
}

// "Inserir" after a product was shown starts from the screen as opened: the coupon's tax code, the
// PIS/COFINS situation and the other choices of the product shown were kept into the new one until saved.
TEST_F(Produtos, NovoProdutoNaoHerdaAsEscolhasDoMostrado) {
    const auto combos = [](TfrmEstoque& f) {
        return QList<QComboBox*>{f.cboST, f.cboPisCofins, f.cboSoftware, f.cboPPB, f.cboLP, f.cboFundo};
    };
    QList<int> iniciais;
    {
        auto aberta = NovaTela("CUPOM-0");
        for (QComboBox* c : combos(*aberta))
            iniciais << c->currentIndex();
    }
    auto f = NovaTela("CUPOM-1");
    f->cboST->setCurrentIndex(5);
    f->cboPPB->setCurrentIndex(0);
    f->cmdOk1Click();
    ASSERT_EQ(f->acao, u'C');
    EXPECT_EQ(Coluna("CUPOM-1", "mat_st_cf").toString(), CodigoST_CF(5));
    f->cmdNovo1Click();
    ASSERT_EQ(f->acao, u'I');
    for (int i = 0; i < iniciais.size(); ++i)
        EXPECT_EQ(combos(*f)[i]->currentIndex(), iniciais[i]) << combos(*f)[i]->objectName().toStdString();
}

// "Descrição NCM" says what the NCM list knows of the code typed: the list loaded from the TIPI holds codes
// and rates only, and the field stood empty for every code.
TEST_F(Produtos, DescricaoDoNcmNuncaFicaVaziaComCodigoDigitado) {
    Executa("update or insert into ncm(ncm_id,ncm_descricao,ncm_descricaotipi)values(94036000,'MOVEIS DE "
            "MADEIRA',null)matching(ncm_id)");
    Executa(
        "update or insert into ncm(ncm_id,ncm_descricao,ncm_descricaotipi)values(94032000,null,'Moveis de "
        "metal')matching(ncm_id)");
    Executa("update or insert into ncm(ncm_id,ncm_descricao,ncm_descricaotipi)values(19059090,null,null)"
            "matching(ncm_id)");
    Executa("delete from ncm where ncm_id=99999999");
    const struct {
        const char* ncm;
        const char* descricao;
    } casos[] = {
        {"9403.60.00", "MOVEIS DE MADEIRA"},
        {"9403.20.00", "Moveis de metal"},
        {"1905.90.90", "(sem descrição cadastrada)"},
        {"9999.99.99", "(fora da lista da TIPI: confira o código)"},
        {"9403.6", ""},
    };
    TfrmEstoque f;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ncm);
        f.edtNCM->setText(QString::fromLatin1(c.ncm));
        EXPECT_EQ(f.edtDescNcm->text(), QString::fromUtf8(c.descricao));
    }
}

TEST_F(Produtos, SemDireitoNaoInsere) {
    Direitos.fill(u'N');
    TfrmEstoque f;
    Roteiro().EsperaMensagem();
    f.cmdNovo1Click();
    EXPECT_EQ(f.acao, u' ');
}

TEST_F(Produtos, TelaDoCadastroDesenhada) {
    // ZORB_TESTES_TELAS keeps the pictures to be looked at
    const auto Pasta = [] {
        const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS");
        return pasta.isEmpty() ? QDir::temp() : QDir(pasta);
    };
    Cadastra("TELA-1");
    TfrmEstoque f;
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(Pasta().filePath("frmestoque_aberta.png")));
    // opened, with no product shown, the title stays at the top (it stood mid-window, the room above it)
    EXPECT_EQ(f.frmTopo->y(), 0);
    f.Mat_Consulta = "TELA-1";
    f.cmdConsClick();
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(Pasta().filePath("frmestoque_consulta.png")));
    f.cmdModificar1Click();
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(Pasta().filePath("frmestoque_pag1.png")));
    f.pg->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(Pasta().filePath("frmestoque_pag2.png")));
    f.cmdC1Click();
}

TEST_F(Produtos, EstruturaMostraAUltimaVersao) {
    for (const char* c : {"KIT", "PECA1", "PECA2"})
        Cadastra(c);
    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao)values('KIT','PECA1',2,'1')");
    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao)values('KIT','PECA1',3,'2')");
    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao)values('KIT','PECA2',1,'2')");
    TfrmPMontado p;
    p.edtCodigo->setText("KIT");
    p.FormActivate();
    EXPECT_EQ(p.cboV->count(), 2);
    EXPECT_EQ(p.cboV->currentText(), "2");
    EXPECT_EQ(p.Linhas(), 2);
    p.cboV->setCurrentIndex(0);
    EXPECT_EQ(p.Linhas(), 1);
}

TEST_F(Produtos, TabelaAntigaMaterialAcompanhaInsercaoEAlteracao) {
    RecriaTabelaTeste("MATERIAL", "MAT_ID VARCHAR(20), MAT_DESCRICAO VARCHAR(130)");
    Cadastra("OLD-1");
    EXPECT_EQ(Valor("select mat_descricao from material where mat_id='OLD-1'").toString(), "PRODUTO OLD-1");
    TfrmEstoque f;
    f.Mat_Consulta = "OLD-1";
    f.cmdModificar1Click();
    f.edtDe->setText("NOVA");
    f.cmdOk1Click();
    EXPECT_EQ(Valor("select mat_descricao from material where mat_id='OLD-1'").toString(), "NOVA");
    ExecutaTeste("drop table material");
}

} // namespace
