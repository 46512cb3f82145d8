#include "registries/frmdescsec.h"

#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/registries/buscas_cadastros.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QLineEdit>

namespace {

class DescricoesSecundarias : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        Executa("delete from materiais_descricoes");
        Executa("delete from materiais where mat_pk between 9201 and 9299");
        InsereProduto(9201, "NB-01", "NOTEBOOK 14", "S");
        InsereProduto(9202, "MN-02", "MONITOR 24", "S");
        InsereProduto(9203, "VELHO-03", "PRODUTO INATIVO", "N");
    }
    // Other suites of the binary empty the products: nothing of ours may hold them back.
    void TearDown() override {
        Executa("delete from materiais_descricoes");
        Executa("delete from materiais where mat_pk between 9201 and 9299");
        BancoCadastros::TearDown();
    }

    static void InsereProduto(int pk, const QString& id, const QString& descricao, const QString& ativo) {
        Executa(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,"
                           "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,"
                           "mat_mva_int,mat_mva_fora) values(%1,'%2','%3','%4','0','00','00','41',1,1,1,0,0)")
                .arg(pk)
                .arg(id, descricao, ativo));
    }

    // The screen as the product registry opens it.
    static void Abre(TfrmDescSec& f, const QString& codigo, const QString& descricao) {
        f.edtCodigo->setText(codigo);
        f.edtDe->setText(descricao);
        f.grade();
    }

    static void Insere(TfrmDescSec& f, const QString& texto) {
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, texto, "Digite a Descrição:");
        f.cmdInserirClick();
    }

    static int DoProduto(int pk) {
        return Contagem(QStringLiteral("select count(*) from materiais_descricoes where mat_pk=%1").arg(pk));
    }
};

TEST_F(DescricoesSecundarias, InserirCortaRecusaRepetidaEOrdenaPeloTexto) {
    TfrmDescSec f;
    Abre(f, "NB-01", "NOTEBOOK 14");
    EXPECT_EQ(f.Linhas(), 0);

    Insere(f, "  PORTATIL  ");
    Insere(f, "LAPTOP D'AGUA");
    const QString longa = QString(" ") + QString(119, u'A') + QString(" BCDEFGHIJK");
    Insere(f, longa);
    EXPECT_EQ(f.Descricoes(), QStringList({QString(119, u'A'), "LAPTOP DAGUA", "PORTATIL"}));
    EXPECT_EQ(f.LinhaAtual(), 2); // on the last row

    // Blanks only, or a cancelled prompt: nothing stored, nothing said.
    Insere(f, "    ");
    Roteiro().Cancela(TipoDialogo::PedeTexto);
    f.cmdInserirClick();
    // The same text again for this product.
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "PORTATIL ");
    Roteiro().EsperaMensagem("Já cadastrada.");
    f.cmdInserirClick();
    EXPECT_EQ(DoProduto(9201), 3);

    // The same text for another product is fine.
    Abre(f, "MN-02", "MONITOR 24");
    Insere(f, "PORTATIL");
    EXPECT_EQ(DoProduto(9202), 1);
    EXPECT_EQ(f.Descricoes(), QStringList({"PORTATIL"}));
}

TEST_F(DescricoesSecundarias, RemoverPerguntaAntes) {
    TfrmDescSec f;
    Abre(f, "NB-01", "NOTEBOOK 14");
    f.cmdRemoverClick(); // empty list: nothing asked
    Insere(f, "B");
    Insere(f, "A");
    f.PosicionaLinha(0);
    Roteiro().RespondeSN(false, "Deseja apagar a descrição selecionada?");
    f.cmdRemoverClick();
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");
    EXPECT_EQ(f.Linhas(), 2);
    f.PosicionaLinha(0);
    Roteiro().RespondeSN(true);
    f.cmdRemoverClick();
    EXPECT_EQ(f.Descricoes(), QStringList({"B"}));
}

TEST_F(DescricoesSecundarias, SelecionarProdutoOfereceSoAtivos) {
    Executa("insert into materiais_descricoes(mde_id,mat_pk,mde_descricao) values(1,9202,'TELA')");
    BuscasRoteiro buscas;
    TfrmDescSec f;
    Roteiro().EsperaMensagem("Selecione o Produto.");
    f.cmdInserirClick(); // no product on the screen yet

    buscas.Escolhe("MN-02");
    f.cmdSelecionarClick();
    ASSERT_EQ(buscas.Vistas().size(), 1u);
    EXPECT_EQ(buscas.Vistas().back().classe, "TfrmLocalizaMat");
    EXPECT_FALSE(buscas.Vistas().back().cadastro);
    EXPECT_TRUE(buscas.Vistas().back().chaves.contains("NB-01"));
    EXPECT_FALSE(buscas.Vistas().back().chaves.contains("VELHO-03"));
    EXPECT_EQ(f.edtCodigo->text(), "MN-02");
    EXPECT_EQ(f.edtDe->text(), "MONITOR 24");
    EXPECT_EQ(f.Descricoes(), QStringList({"TELA"}));

    buscas.Cancela();
    f.cmdSelecionarClick();
    EXPECT_EQ(f.edtCodigo->text(), "MN-02");
}

TEST_F(DescricoesSecundarias, DescricaoApagadaEmOutraEstacaoDuranteAPerguntaAvisada) {
    TfrmDescSec f;
    Abre(f, "NB-01", "NOTEBOOK 14");
    Insere(f, "A");
    f.PosicionaLinha(0);
    SegundaEstacao outra;
    Roteiro().RespondeSN(true, "Deseja apagar a descrição selecionada?");
    Roteiro().Durante(
        [&outra] { outra.Faz([] { Bdfb->ExecSQL("delete from materiais_descricoes where mat_pk=9201"); }); });
    Roteiro().EsperaMensagem("O registro foi apagado em outra estação.");
    f.cmdRemoverClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(f.Linhas(), 0);
}

// The description changed on another workstation while the question was up: not deleted unseen.
TEST_F(DescricoesSecundarias, DuasEstacoesDescricaoAlteradaDuranteAPerguntaNaoEhApagada) {
    const struct {
        const char* daOutra;
        const char* fica;
    } casos[] = {
        {"update materiais_descricoes set mde_descricao='PORTATIL' where mat_pk=9201", "9201:PORTATIL"},
        {"update materiais_descricoes set mat_pk=9202 where mat_pk=9201", "9202:LAPTOP"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        Executa("delete from materiais_descricoes");
        TfrmDescSec f;
        Abre(f, "NB-01", "NOTEBOOK 14");
        Insere(f, "LAPTOP");
        f.PosicionaLinha(0);
        Roteiro().RespondeSN(true, "Deseja apagar a descrição selecionada?");
        Roteiro().Durante([&outra, sql = QString(c.daOutra)] { outra.Faz([&sql] { Bdfb->ExecSQL(sql); }); });
        Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
        f.cmdRemoverClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Valor("select mat_pk||':'||mde_descricao from materiais_descricoes").toString(), c.fica);
        Roteiro().Limpa();
    }
}

} // namespace
