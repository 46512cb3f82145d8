// The product search on the test database, with the stock routines behind its balance.
#include "core/frmlocalizamat.h"
#include "core/localiza.h"
#include "stock/dmob_estoque.h"
#include "tests/stock/banco_estoque.h"
#include "tests/stock/localiza_teste.h"
#include "tests/support/banco_teste.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BuscaProduto : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereEstoque(2, "ASSISTENCIA");
        InsereEstoque(999, "TERCEIROS");
        InsereMaterial(1, "A100", "PARAFUSO");
        InsereMaterial(2, "A200", "ARRUELA");
        InsereMaterial(3, "B100", "PORCA");
        InsereMaterial(4, "C100", "ZINCO", "N");
        InsereMaterial(5, "B200", "MOLA");
        InsereSaldo(1, 1, 10);
        InsereSaldo(2, 1, 50); // other places don't count
        InsereSaldo(1, 2, 5);
        InsereSaldo(1, 4, 3);
        InsereSaldo(1, 5, 0);
        // 3 of A100 reserved; 2 of A200 reserved for a production batch.
        Executa("insert into reserva(res_id) values(1)");
        Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(1,1,1,3)");
        Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(1,'B100',2,'A')");
        Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
                "values(1,1,'A200',1,2,0)");
    }

    static RetornoLocaliza Busca(QString& id, const std::function<void(TfrmLocalizaMat*)>& acao,
                                 const QString& filtro = {}, int processo = 0, const QString& inicial = {},
                                 const QString& titulo = {}) {
        AoAbrir<TfrmLocalizaMat>([&](TfrmLocalizaMat* f) { acao(f); });
        return LocalizaMaterial(id, filtro, titulo, true, inicial, processo);
    }
    static QStringList Codigos(TfrmLocalizaMat* f) { return ColunaDaGrade(*f->grd, "MAT_ID"); }
    static QStringList Saldos(TfrmLocalizaMat* f) { return ColunaDaGrade(*f->grd, "MS_SALDO"); }
};

TEST_F(BuscaProduto, SaldoEhODoEstoque1MenosOReservadoLidoACadaBusca) {
    const ComCarregaReservado anterior(nullptr);
    InstalaServicosEstoque();
    QString id;
    Busca(id, [](TfrmLocalizaMat* f) {
        EXPECT_EQ(Codigos(f), QStringList({"A100", "A200", "B100", "B200", "C100"}));
        EXPECT_EQ(Saldos(f), QStringList({"7", "3", "0", "0", "3"}));
        f->cmdCancelar->click();
    });

    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(2,1,4,5)");
    Busca(id, [](TfrmLocalizaMat* f) {
        EXPECT_EQ(Saldos(f), QStringList({"7", "3", "0", "0", "-2"}));
        f->cmdCancelar->click();
    });

    // Goods sold by weight: 2,5 more of A100 reserved leave 4,5 of it, not 4.
    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(3,1,1,2.5)");
    Busca(id, [](TfrmLocalizaMat* f) {
        EXPECT_EQ(Saldos(f), QStringList({"4,5", "3", "0", "0", "-2"}));
        f->cmdCancelar->click();
    });
}

TEST_F(BuscaProduto, OcultarZeradosEscondeQuemNaoTemSaldoNoEstoque1) {
    const struct {
        const char* filtro;
        QStringList codigos; // in description order, which the click also switches to
    } casos[] = {
        {"", {"A200", "A100", "C100"}},
        {"mat_ativo=\"S\"", {"A200", "A100"}},
        {"mat_ativo=\"S\" or mat_pm=\"S\"", {"A200", "A100"}},
    };
    for (const auto& caso : casos) {
        QString id;
        Busca(
            id,
            [&](TfrmLocalizaMat* f) {
                f->chb->click();
                EXPECT_EQ(f->order, u'2');
                EXPECT_EQ(Codigos(f), caso.codigos) << caso.filtro;
                f->chb->click();
                EXPECT_EQ(f->order, u'1');
                EXPECT_EQ(Codigos(f).size(), QString(caso.filtro).isEmpty() ? 5 : 4) << caso.filtro;
                f->cmdCancelar->click();
            },
            caso.filtro);
    }
}

TEST_F(BuscaProduto, ComProcessoMostraAQuantidadeNeleSemDescontarReservas) {
    InserePessoa({1, "INDUSTRIA"});
    Executa("insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao) values(7,'E',1,'A')");
    Executa("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,ind_custo) "
            "values(1,7,1,4,0,0)");
    Executa("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,ind_custo) "
            "values(2,7,2,0,0,0)");
    int carregamentos = 0;
    const ComCarregaReservado contador([&] {
        ++carregamentos;
        TdmoB::CarregaReservado();
    });

    QString id;
    Busca(
        id,
        [](TfrmLocalizaMat* f) {
            EXPECT_EQ(Codigos(f), QStringList({"A100", "A200"}));
            EXPECT_EQ(Saldos(f), QStringList({"4", "0"}));
            f->chb->click();
            EXPECT_EQ(Codigos(f), QStringList({"A100"}));
            f->cmdCancelar->click();
        },
        "mat_ativo=\"N\"", 7);
    EXPECT_EQ(carregamentos, 0);

    Busca(id, [](TfrmLocalizaMat* f) { f->cmdCancelar->click(); });
    EXPECT_EQ(carregamentos, 1);
}

TEST_F(BuscaProduto, CodigoInicialPosicionaEDigitarTrocaAOrdem) {
    const ComFimEmergencia fim;
    QString id;
    EXPECT_EQ(Busca(
                  id,
                  [](TfrmLocalizaMat* f) {
                      EXPECT_EQ(f->lab->text(), "Produtos acabados:");
                      EXPECT_EQ(f->order, u'1');
                      EXPECT_EQ(CelulaAtual(*f->grd, "MAT_ID"), "B100");
                      QTest::keyClicks(f->edt2, "mo");
                      EXPECT_EQ(f->order, u'2');
                      EXPECT_EQ(CelulaAtual(*f->grd, "MAT_ID"), "B200");
                      QTest::keyClick(f->edt2, Qt::Key_Down);
                      EXPECT_EQ(CelulaAtual(*f->grd, "MAT_DESCRICAO"), "PARAFUSO");
                      f->edt1->end(false); // the caret after the initial code, not replacing it
                      QTest::keyClicks(f->edt1, "2");
                      EXPECT_EQ(f->edt1->text(), "B2");
                      EXPECT_EQ(f->order, u'1');
                      EXPECT_EQ(CelulaAtual(*f->grd, "MAT_ID"), "B200");
                      QTest::keyClick(f->edt1, Qt::Key_Right);
                      EXPECT_EQ(f->order, u'2');
                      EXPECT_EQ(f->focusWidget(), f->edt2);
                      QTest::keyClick(f->edt2, Qt::Key_F12); // no emergency exit here
                      QTest::keyClick(f->edt2, Qt::Key_Home);
                      EXPECT_TRUE(f->isVisible());
                      QTest::keyClick(f->edt2, Qt::Key_Up);
                      EXPECT_EQ(CelulaAtual(*f->grd, "MAT_ID"), "A200");
                      QTest::keyClick(f->edt2, Qt::Key_Return);
                  },
                  {}, 0, "B", "Produtos acabados:"),
              u'L');
    EXPECT_EQ(id, "A200");
    EXPECT_EQ(fim.vezes, 0);
}

TEST_F(BuscaProduto, CadaSaidaDaSuaResposta) {
    const struct {
        const char* caso;
        std::function<void(TfrmLocalizaMat*)> acao;
        QChar resposta;
        const char* codigo;
    } casos[] = {
        {"Seguir",
         [](TfrmLocalizaMat* f) {
             QTest::keyClicks(f->edt1, "c");
             f->cmdSeguir->click();
         },
         u'L', "C100"},
        {"clique duplo", [](TfrmLocalizaMat* f) { ClicaDuasVezes(*f->grd, 3); }, u'L', "B200"},
        {"Cadastro", [](TfrmLocalizaMat* f) { f->cmdCadastro->click(); }, u'C', "0"},
        {"Cancelar", [](TfrmLocalizaMat* f) { f->cmdCancelar->click(); }, u'A', "0"},
        {"Esc", [](TfrmLocalizaMat* f) { QTest::keyClick(f->edt1, Qt::Key_Escape); }, u'A', "0"},
    };
    for (const auto& caso : casos) {
        QString id = "A100";
        EXPECT_EQ(Busca(id, caso.acao), caso.resposta) << caso.caso;
        EXPECT_EQ(id, caso.codigo) << caso.caso;
    }
}

} // namespace
