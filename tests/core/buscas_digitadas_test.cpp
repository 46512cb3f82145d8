// What is typed into a search reaches the statement only as a searched literal: a text the database can't
// hold is refused in words that name it, % and _ are searched as themselves, and nothing a handler
// throws ends the program.
#include "core/aborta.h"
#include "core/aplicacao_protegida.h"
#include "core/frmlocalizacli.h"
#include "core/frmtopo.h"
#include "core/textobusca.h"
#include "core/textosql.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQueryModel>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class BuscaPessoaTeste : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BancoTeste();
        RecriaTabelaTeste("CLIENTE", "P_ID integer, P_NOME varchar(60), P_APELIDO varchar(60), "
                                     "P_CPF_CNPJ varchar(20), P_IE varchar(20), P_CIDADE varchar(40), "
                                     "P_UF char(2), P_ATIVO char(1)");
        const char* nomes[] = {"TECIDO 100% ALGODAO", "TECIDO 1000 ALGODAO", "LOJA_A", "LOJAXA", "BARRA\\B"};
        int id = 1;
        for (const char* nome : nomes)
            ExecutaTeste(QStringLiteral("insert into CLIENTE values(%1, '%2', '', '', '', 'X', 'SP', 'S')")
                             .arg(id++)
                             .arg(QString::fromLatin1(nome)));
    }
    void SetUp() override { Roteiro().Limpa(); }
    void TearDown() override { Roteiro().Limpa(); }

    static QStringList Filtra(TfrmLocalizaCli& f, const QString& texto) {
        f.edt->setText(texto);
        f.chkF->setChecked(false);
        f.chkF->click();
        QStringList nomes;
        for (int i = 0; i < f.Query1->rowCount(); ++i)
            nomes << f.Query1->data(f.Query1->index(i, 1)).toString();
        return nomes;
    }
};

} // namespace

// An emoji or a pasted NUL with "Filtrar" ended the program: the refusal left the click's handler.
TEST_F(BuscaPessoaTeste, TextoQueOBancoNaoGuardaERecusadoComoBuscaSemEncerrar) {
    const struct {
        QString digitado;
        QString mensagem;
    } casos[] = {
        {QString::fromUtf8("ANA \xF0\x9F\x98\x80"),
         QString::fromUtf8("Não é possível localizar \"ANA \xF0\x9F\x98\x80\": o texto contém o caractere "
                           "\"\xF0\x9F\x98\x80\" (U+1F600), que o banco de dados não aceita.")},
        {QStringLiteral("AN") + QChar(u'\0') + u'A',
         QStringLiteral("Não é possível localizar \"ANA\": o texto contém o caractere nulo, que o banco de "
                        "dados não aceita.")},
    };
    TfrmLocalizaCli f;
    f.frmTopo->chb->setChecked(false);
    for (const auto& c : casos) {
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_NO_THROW(Filtra(f, c.digitado));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{c.mensagem});
        Roteiro().Limpa();
    }
}

// A % or _ typed is a character of the name, not a wildcard; the escape character too.
TEST_F(BuscaPessoaTeste, PercentualESublinhadoDigitadosSaoProcuradosComoSao) {
    TfrmLocalizaCli f;
    f.frmTopo->chb->setChecked(false);
    EXPECT_EQ(Filtra(f, "100%"), QStringList{"TECIDO 100% ALGODAO"});
    EXPECT_EQ(Filtra(f, "A_A"), QStringList{"LOJA_A"});
    EXPECT_EQ(Filtra(f, "A\\B"), QStringList{"BARRA\\B"});
    EXPECT_EQ(Filtra(f, "ALGODAO").size(), 2);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST(BuscaTextoSQL, ContemEComecaComEscapamCuringas) {
    EXPECT_EQ(ContemTextoSQL("p_nome", "10%_a\\b'c"), "p_nome like '%10\\%\\_a\\\\bc%' escape '\\'");
    EXPECT_EQ(ComecaComTextoSQL("cc_cod", "1.2"), "cc_cod like '1.2%' escape '\\'");
    EXPECT_EQ(TextoBuscaSQL("ab'c"), "'abc'");
    Roteiro().Limpa();
    Roteiro().EsperaMensagem("Não é possível localizar \"x\"");
    EXPECT_THROW(TextoBuscaSQL(QStringLiteral("x") + QChar(u'\0')), AbortaSilencioso);
    Roteiro().Limpa();
}

// The last net: whatever a handler throws is shown and the event dropped; the program goes on.
TEST(AplicacaoProtegida, FalhaDeUmEventoEMostradaENaoEncerra) {
    Roteiro().Limpa();
    Roteiro().EsperaMensagem("disco cheio");
    Roteiro().EsperaMensagem("Ocorreu um erro inesperado. A operação foi abandonada.");
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw AbortaSilencioso{}; }));
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw std::runtime_error("disco cheio"); }));
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw 42; }));
    EXPECT_TRUE(EntregaProtegida([] { return true; }));
    EXPECT_FALSE(Roteiro().Pendentes());
    Roteiro().Limpa();
}
