// The money domain on a fresh database.
#include "core/bdfb.h"
#include "shell/dominio_moeda.h"
#include "tests/support/banco_teste.h"

#include <gtest/gtest.h>

TEST(DominioMoeda, CriadoUmaVezEUsadoComZeroPorPadrao) {
    BancoTeste();
    CriaDominioMoeda();
    CriaDominioMoeda(); // an attempt to create it again would fail with a message

    EXPECT_EQ(ValorTeste("select count(*) from rdb$fields where rdb$field_name='MOEDA'").toInt(), 1);
    RecriaTabelaTeste("DOMINIO_T", "ID integer, VALOR MOEDA");
    ExecutaTeste("insert into DOMINIO_T(ID) values(1)");
    EXPECT_EQ(ValorTeste("select VALOR from DOMINIO_T").toDouble(), 0.0);
}

TEST(DominioMoeda, SegundaVezSoConsulta) {
    TBdfb& bd = BancoTeste();
    CriaDominioMoeda();
    IniciaLogSQLTeste(bd);
    CriaDominioMoeda();
    const QStringList linhas = LinhasLogSQLTeste();
    EncerraLogSQLTeste(bd);
    EXPECT_EQ(linhas, (QStringList{"", "SelectUmValor",
                                   R"(select count(*)from RDB$FIELDS where rdb$field_name="MOEDA")", ""}));
}
