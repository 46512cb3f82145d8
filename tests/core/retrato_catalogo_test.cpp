// The structure look-ups answered from catalogue snapshots while a RetratoCatalogo lives.
#include "core/bdfb.h"
#include "core/retrato_catalogo.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

#include <gtest/gtest.h>

namespace {

// Look-ups without the snapshot, straight from the database, for comparison.
struct Respostas {
    bool existe, existeNova, naoNula, primaria, estrangeira;
    bool operator==(const Respostas&) const = default;
};

Respostas Consulta(TBdfb& bd) {
    return {bd.checa_campo_existe("TESTE_RETRATO", "NOME"), bd.checa_campo_existe("TESTE_RETRATO", "NOVA"),
            bd.Checa_Not_Null("TESTE_RETRATO", "NOME"), bd.Checa_Primary_Key("TESTE_RETRATO", "ID"),
            bd.Checa_Foreign_Key("TESTE_RETRATO", "PAI")};
}

TEST(RetratoCatalogo, RespondeComoOBancoLendoUmaVezERelendoDepoisDeUmComando) {
    TBdfb& bd = BancoTeste();
    ApagaTabelaTeste("TESTE_RETRATO");
    ApagaTabelaTeste("TESTE_RETRATO_PAI");
    RecriaTabelaTeste("TESTE_RETRATO_PAI", "ID integer not null primary key");
    RecriaTabelaTeste("TESTE_RETRATO", "ID integer not null primary key, NOME varchar(10), PAI integer");
    const Respostas antes = Consulta(bd);

    {
        const RetratoCatalogo retrato(bd);
        QStringList log = LogSQLDe(bd, [&] { EXPECT_EQ(Consulta(bd), antes); });
        const qsizetype leituras = RotulosDoLog(log).size();
        // Asked again: nothing more is read.
        log = LogSQLDe(bd, [&] {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Consulta(bd), antes);
        });
        EXPECT_TRUE(RotulosDoLog(log).isEmpty());
        EXPECT_GT(leituras, 0);

        bd.ExecSQL("alter table TESTE_RETRATO add NOVA integer");
        bd.ExecSQL("alter table TESTE_RETRATO alter NOME set not null");
        bd.ExecSQL("alter table TESTE_RETRATO add constraint FK_TESTE_RETRATO_PAI foreign key(PAI) "
                   "references TESTE_RETRATO_PAI(ID)");
        const Respostas depois = Consulta(bd);
        EXPECT_TRUE(depois.existeNova);
        EXPECT_TRUE(depois.naoNula);
        EXPECT_TRUE(depois.estrangeira);
        EXPECT_EQ(bd.checa_campo_existe("TESTE_RETRATO", "NADA"), false);
    }
    ASSERT_EQ(RetratoCatalogo::De(&bd), nullptr);
    EXPECT_EQ(Consulta(bd), (Respostas{true, true, true, true, true}));
    ApagaTabelaTeste("TESTE_RETRATO");
    ApagaTabelaTeste("TESTE_RETRATO_PAI");
}

} // namespace
