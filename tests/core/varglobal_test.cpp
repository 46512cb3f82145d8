// The rights test of the session globals.
#include "core/varglobal.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

// The rights of a user from a text of 'S' and 'N' (missing entries are 'S').
void DefineDireitos(const char* direitos) {
    const QString texto = Q(direitos);
    for (int k = 0; k < QuantidadeDireitos; ++k)
        Direitos[k] = k < texto.size() ? texto[k] : QChar('S');
}

class Direito : public ::testing::Test {
protected:
    void TearDown() override {
        Direitos.fill(QChar());
        MsgSemAcesso.clear();
    }
};

} // namespace

TEST_F(Direito, SoOsDoisEmNRecusam) {
    const struct {
        const char* direitos; // entries 0 (administrator) and 5
        int k;
        bool passa;
    } casos[] = {
        {"SNNNNN", 5, true},                       // administrator passes whatever the right holds
        {"NSSSSS", 5, true},                       // the right itself
        {"NNNNNN", 5, false},                      // 'N' and 'N'
        {"NSSSSN", 5, false}, {"NSSSSN", 4, true}, // only right k counts
        {"N", 0, false},                           // administrators only
        {"S", 0, true},
    };
    for (const auto& c : casos) {
        DefineDireitos(c.direitos);
        EXPECT_EQ(TemDireito(c.k), c.passa) << c.direitos << " k=" << c.k;
    }
}

TEST_F(Direito, AntesDoLogonTudoPassa) {
    Direitos.fill(QChar());
    for (int k = 0; k < QuantidadeDireitos; ++k)
        EXPECT_TRUE(TestaDireito(k)) << k;
}

TEST_F(Direito, RecusadoMostraAMensagemSemAcessoOuADaAcao) {
    MsgSemAcesso = Q("Você não tem acesso a esta opção do sistema.");
    DefineDireitos("NNN");
    Roteiro().EsperaMensagem();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(TestaDireito(2));
    EXPECT_FALSE(TestaDireito(2, Q("Só o gerente cancela notas.")));
    EXPECT_TRUE(TestaDireito(3));
    EXPECT_EQ(Roteiro().Mensagens(), (QStringList{MsgSemAcesso, Q("Só o gerente cancela notas.")}));
}

TEST(TabelaDireitos, ColunasERotulosDaTelaDeUsuarios) {
    EXPECT_STREQ(TabelaDireitos[0].Coluna, "USU_ADM");
    EXPECT_STREQ(TabelaDireitos[13].Rotulo, "Listagem Preço Venda ");
    EXPECT_STREQ(TabelaDireitos[20].Rotulo, "Confimar / Cancelar Lote de Produção");
    EXPECT_STREQ(TabelaDireitos[74].Coluna, "USU_VENDA_SEM_PED");
    for (const TDireito& d : TabelaDireitos)
        EXPECT_TRUE(QString::fromUtf8(d.Coluna).startsWith("USU_")) << d.Coluna;
}
