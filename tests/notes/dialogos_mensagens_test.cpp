#include "notes/frmmensagens.h"

#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class DialogoMensagens : public BancoDialogos {
protected:
    void SetUp() override {
        BancoDialogos::SetUp();
        Nota(7640);
    }
    static std::unique_ptr<TfrmLMN> Abre(bool consulta = false) {
        auto f = std::make_unique<TfrmLMN>();
        f->NOT_ID = 7640;
        if (consulta) f->ModoConsulta();
        f->FormActivate();
        return f;
    }
    static void Digita(TfrmLMN& f, const QString& texto) {
        f.cmdIClick();
        ASSERT_TRUE(f.EditandoTexto());
        f.edtN->setText(texto);
        f.cmdOkClick();
    }
    static int DaNota() { return Conta("select count(*) from lmsg_notas where not_id=7640"); }
};

TEST_F(DialogoMensagens, TextoGravadoSemAcentosNemAspasECortado) {
    auto f = Abre();
    Digita(*f, "AÇÃO \"ESPECIAL\" D'ÁGUA " + QString(200, u'X'));
    const QString gravado = Texto("select lmn_msg from lmsg_notas where not_id=7640");
    EXPECT_TRUE(gravado.startsWith("ACAO ")) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("ESPECIAL") && gravado.contains("AGUA X"));
    EXPECT_FALSE(gravado.contains('"') || gravado.contains('\'') || gravado.contains(QChar(0xC7)));
    EXPECT_LE(gravado.size(), 150);
    EXPECT_FALSE(f->EditandoTexto());
    EXPECT_EQ(f->Linhas(), 1);

    // Changing the selected message.
    f->cmdAClick();
    ASSERT_TRUE(f->EditandoTexto());
    EXPECT_EQ(f->edtN->text(), gravado.trimmed());
    f->edtN->setText("OUTRA");
    f->cmdOkClick();
    EXPECT_EQ(Texto("select lmn_msg from lmsg_notas where not_id=7640"), "OUTRA");

    // An empty entry is refused and keeps the panel open.
    f->cmdIClick();
    Roteiro().EsperaMensagem("Preenchimento obrigatório.");
    f->edtN->setText("   ");
    f->cmdOkClick();
    EXPECT_TRUE(f->EditandoTexto());
    f->cmdCClick();
    EXPECT_FALSE(f->EditandoTexto());

    f->cmdRClick();
    EXPECT_EQ(DaNota(), 0);
    // Nothing to change or remove on an empty list.
    f->cmdAClick();
    EXPECT_FALSE(f->EditandoTexto());
    f->cmdRClick();
}

TEST_F(DialogoMensagens, SextaMensagemRecusadaTambemDoCatalogo) {
    auto f = Abre();
    for (int i = 1; i <= 5; ++i)
        Digita(*f, QStringLiteral("MENSAGEM %1").arg(i));
    EXPECT_EQ(DaNota(), 5);
    Roteiro().EsperaMensagem("O número máximo de mensagens por nota já foi atingido.");
    f->cmdIClick();
    EXPECT_FALSE(f->EditandoTexto());

    f->pgc->setCurrentWidget(f->tasP);
    Digita(*f, "PADRAO");
    Roteiro().EsperaMensagem("O número máximo de mensagens por nota já foi atingido.");
    f->cmdAdClick();
    EXPECT_TRUE(f->NaAbaNota());
    EXPECT_FALSE(f->EditandoTexto());
    EXPECT_EQ(DaNota(), 5);
}

TEST_F(DialogoMensagens, CatalogoAdicionaERemoveTodasAsCopias) {
    auto f = Abre();
    f->pgc->setCurrentWidget(f->tasP);
    EXPECT_FALSE(f->NaAbaNota());
    EXPECT_TRUE(f->cmdA->isHidden());
    EXPECT_FALSE(f->cmdI->isHidden());
    Digita(*f, "GARANTIA DE 90 DIAS");
    Digita(*f, "GARANTIA DE 90 DIAS");
    Digita(*f, "ENTREGA");
    EXPECT_EQ(f->Linhas(), 3);
    // Ordered by text: ENTREGA first.
    f->SelecionaLinha(1);
    f->cmdRClick();
    EXPECT_EQ(Conta("select count(*) from cmsg"), 1);

    f->SelecionaLinha(0);
    f->cmdAdClick();
    EXPECT_TRUE(f->NaAbaNota());
    ASSERT_TRUE(f->EditandoTexto());
    EXPECT_EQ(f->edtN->text(), "ENTREGA");
    f->cmdOkClick();
    EXPECT_EQ(Texto("select lmn_msg from lmsg_notas where not_id=7640"), "ENTREGA");
}

TEST_F(DialogoMensagens, NotaEmConsultaSoFechaMasCatalogoSegueEditavel) {
    auto f = Abre(true);
    EXPECT_TRUE(f->NaAbaNota());
    EXPECT_TRUE(f->cmdI->isHidden());
    EXPECT_TRUE(f->cmdA->isHidden());
    EXPECT_TRUE(f->cmdR->isHidden());
    EXPECT_FALSE(f->cmdF->isHidden());
    f->pgc->setCurrentWidget(f->tasP);
    EXPECT_FALSE(f->cmdI->isHidden());
    EXPECT_FALSE(f->cmdR->isHidden());
    EXPECT_TRUE(f->cmdAd->isHidden());
    f->pgc->setCurrentWidget(f->tasNF);
    EXPECT_TRUE(f->cmdI->isHidden());
}

} // namespace
