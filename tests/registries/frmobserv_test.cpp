#include "core/frmobserv.h"

#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class Observacoes : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        EsvaziaTabelas({"obs"});
    }

    static void Abre(TfrmObserv& f, int doc) {
        f.o_tipo = u'1';
        f.o_doc = doc;
        f.FormActivate();
    }

    static void Insere(TfrmObserv& f, const QString& texto) {
        f.edtO->setText(texto);
        f.cmdInserirClick();
    }

    static QStringList Textos(int doc) {
        QStringList textos;
        const int n = Contagem(QStringLiteral("select count(*) from obs where o_doc=%1").arg(doc));
        for (int i = 0; i < n; ++i)
            textos << Valor(QStringLiteral("select o_obs from obs where o_doc=%1 order by o_id rows %2 to %2")
                                .arg(doc)
                                .arg(i + 1))
                          .toString();
        return textos;
    }

    static bool Navegando(const TfrmObserv& f) {
        return !f.Alterando() && !f.cmdInserir->isHidden() && !f.cmdFechar->isHidden() &&
               f.cmdAlterar->text() == "Alterar" && f.cmdRemover->text() == "Remover" && f.grd->isEnabled();
    }
};

TEST_F(Observacoes, InseridasNaOrdemELidasPeloNumeroDoDocumento) {
    TfrmObserv f;
    Abre(f, 5);
    Insere(f, "  PRIMEIRA  ");
    Insere(f, "SEGUNDA");
    Insere(f, "   "); // blank: nothing
    EXPECT_EQ(Textos(5), QStringList({"PRIMEIRA", "SEGUNDA"}));
    EXPECT_EQ(Valor("select o_tipo from obs where o_obs='PRIMEIRA'").toString().trimmed(), "1");
    // Another document's, and one of another kind for the same number.
    Executa("insert into obs(o_id,o_tipo,o_doc,o_obs) values(100,'1',6,'OUTRO LOTE')");
    Executa("insert into obs(o_id,o_tipo,o_doc,o_obs) values(101,'2',5,'OUTRO TIPO')");
    TfrmObserv g;
    Abre(g, 5);
    EXPECT_EQ(g.Linhas(), 3);
    // The next key is the greatest + 1.
    Insere(g, "TERCEIRA");
    EXPECT_EQ(Valor("select o_id from obs where o_obs='TERCEIRA'").toInt(), 102);
}

TEST_F(Observacoes, AspasNaoAlcancamOComando) {
    TfrmObserv f;
    Abre(f, 7);
    Insere(f, "CAIXA D'AGUA\"");
    EXPECT_EQ(Textos(7), QStringList({"CAIXA DAGUA"}));
}

TEST_F(Observacoes, AlterarEmDoisPassos) {
    TfrmObserv f;
    Abre(f, 8);
    Insere(f, "ANTIGA");
    f.cmdAlterarClick();
    EXPECT_TRUE(f.Alterando());
    EXPECT_EQ(f.edtO->text(), "ANTIGA");
    EXPECT_FALSE(f.grd->isEnabled());
    EXPECT_TRUE(f.cmdInserir->isHidden());
    EXPECT_TRUE(f.cmdFechar->isHidden());
    EXPECT_EQ(f.cmdAlterar->text(), "Confirmar");
    EXPECT_EQ(f.cmdRemover->text(), "Cancelar");
    f.edtO->setText(" NOVA O'K ");
    f.cmdAlterarClick();
    EXPECT_TRUE(Navegando(f));
    EXPECT_TRUE(f.edtO->text().isEmpty());
    EXPECT_EQ(Textos(8), QStringList({"NOVA OK"}));
}

TEST_F(Observacoes, CancelarDevolveOsBotoesSemGravar) {
    TfrmObserv f;
    Abre(f, 9);
    Insere(f, "FICA");
    f.cmdAlterarClick();
    f.edtO->setText("NAO GRAVA");
    f.cmdRemoverClick();
    EXPECT_TRUE(Navegando(f));
    EXPECT_TRUE(f.edtO->text().isEmpty());
    EXPECT_EQ(Textos(9), QStringList({"FICA"}));
}

TEST_F(Observacoes, RemoverApagaALinhaAtualSemPerguntar) {
    TfrmObserv f;
    Abre(f, 10);
    Insere(f, "UM");
    Insere(f, "DOIS");
    f.grd->setCurrentIndex(f.grd->model()->index(1, f.grd->currentIndex().column()));
    f.cmdRemoverClick();
    EXPECT_EQ(Textos(10), QStringList({"UM"}));
    f.cmdRemoverClick();
    EXPECT_TRUE(Textos(10).isEmpty());
    // Nothing to change or remove in an empty list.
    f.cmdRemoverClick();
    f.cmdAlterarClick();
    EXPECT_TRUE(Navegando(f));
}

TEST_F(Observacoes, SomenteLeituraDeixaSoFechar) {
    TfrmObserv f;
    f.SomenteLeitura();
    EXPECT_TRUE(f.cmdInserir->isHidden());
    EXPECT_TRUE(f.cmdAlterar->isHidden());
    EXPECT_TRUE(f.cmdRemover->isHidden());
    EXPECT_TRUE(f.edtO->isHidden());
    EXPECT_FALSE(f.cmdFechar->isHidden());
}

// Another workstation changes or deletes the note while this one edits it, or changes or deletes it before
// the removal: nothing of this one is written over it, and the user is told.
TEST_F(Observacoes, AlteracaoOuRemocaoDepoisDeOutraEstacaoAvisada) {
    const struct {
        const char* daOutra;
        bool remove;
        const char* mensagem;
        QStringList fica;
    } casos[] = {
        {"update obs set o_obs='DA OUTRA' where o_doc=11",
         false,
         "O registro foi alterado em outra estação.",
         {"DA OUTRA"}},
        {"delete from obs where o_doc=11", false, "O registro foi apagado em outra estação.", {}},
        {"delete from obs where o_doc=11", true, "O registro foi apagado em outra estação.", {}},
        // Changed after the list showed it: the removal would take away a text nobody here saw.
        {"update obs set o_obs='DA OUTRA' where o_doc=11",
         true,
         "O registro foi alterado em outra estação.",
         {"DA OUTRA"}},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        EsvaziaTabelas({"obs"});
        TfrmObserv f;
        Abre(f, 11);
        Insere(f, "ANTIGA");
        if (!c.remove) {
            f.cmdAlterarClick();
            f.edtO->setText("DESTA");
        }
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        c.remove ? f.cmdRemoverClick() : f.cmdAlterarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(Navegando(f));
        EXPECT_EQ(Textos(11), c.fica);
        Roteiro().Limpa();
    }
}

} // namespace
