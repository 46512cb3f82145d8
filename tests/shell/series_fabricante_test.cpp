// Manufacturer serials of an older database brought up to date by the structure upkeep: the history's
// document wide enough for any product serial, and the units built into a product serial given their own
// kind, apart from the lots.
#include "core/bdfb.h"
#include "shell/estrutura_bd.h"
#include "shell/estrutura_tabelas.h"
#include "shell/series_fabricante.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

#include <gtest/gtest.h>

namespace {

// The history as an older version made it, NS_DOC a 32-bit INTEGER, with a row: the upkeep widens it
// keeping the row, and a product serial above 32 bits then fits.
TEST(SeriesFabricante, HistoricoAntigoPassaAGuardarQualquerSerieDeProduto) {
    TBdfb& bd = BancoTeste();
    const ModoDaExecucao comum(QString{});
    TEstruturaTabela definida;
    for (const TabelaDefinida& t : TodasTabelasDefinidas())
        if (QLatin1String(t.tabela) == QLatin1String("NS_FAB_MOV")) definida = ParaEstrutura(t);
    ASSERT_EQ(definida.TABELA, "NS_FAB_MOV");
    TEstruturaTabela antiga = definida;
    antiga.TABELA = definida.TABELA = QStringLiteral("TESTE_S_NS_FAB_MOV");
    antiga.TIPOS[antiga.CAMPOS.indexOf(QStringLiteral("NS_DOC"))] = QStringLiteral("INTEGER");
    antiga.NOTNULL.clear();
    definida.NOTNULL.clear();
    ApagaTabelaTeste(antiga.TABELA);
    bd.CriarTabela(antiga);
    ExecutaTeste("insert into TESTE_S_NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) values(1,'E','3',700,"
                 "'2024-01-01')");

    EstruturaBD(1, [&](int, int& i) { EstruturaTabelas[++i] = definida; });

    EXPECT_EQ(ValorTeste("select cast(NS_DOC as bigint) from TESTE_S_NS_FAB_MOV").toLongLong(), 700);
    ExecutaTeste("update TESTE_S_NS_FAB_MOV set NS_DOC=99999999999999");
    EXPECT_EQ(ValorTeste("select cast(NS_DOC as bigint) from TESTE_S_NS_FAB_MOV").toLongLong(),
              99999999999999LL);
    ApagaTabelaTeste(antiga.TABELA);
}

// Kind "3" meant a lot for an entry and a product serial for an exit: the exits, pending or settled,
// become kind "5"; the entries stay the lot's. Once done, a second start only reads.
TEST(SeriesFabricante, SaidasParaProdutoGanhamSeuTipoUmaVez) {
    TBdfb& bd = BancoTeste();
    ExecutaTeste("delete from NS_FAB_MOV");
    ExecutaTeste("delete from NS_FAB");
    ExecutaTeste("delete from MATERIAIS where MAT_PK=9301");
    ExecutaTeste(
        "insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ATIVO,MAT_ORIGEM,MAT_CST_INT,MAT_CST_FORA,"
        "MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA) values(9301,'HD-SF','DISCO',"
        "'S','0','00','00','00',1,1,1,0,0)");
    struct Linha {
        int pk;
        const char* situacao;
        const char* tip; // "" for null
        int doc;
        const char* esperado; // tip afterwards
    };
    const Linha linhas[] = {
        {1, "ES", "3", 5001, "5"}, {2, "0S", "3", 5002, "5"}, {3, "0E", "3", 700, "3"},
        {4, "SE", "3", 700, "3"},  {5, "ES", "1", 300, "1"},  {6, "S", "", 0, ""},
    };
    for (const Linha& l : linhas)
        ExecutaTeste(
            QStringLiteral("insert into NS_FAB(NS_PK,MAT_PK,NS_ID,NS_SITUACAO,NS_TIP,NS_DOC,NS_DEFEITO) "
                           "values(%1,9301,'SF%1','%2',%3,%4,'N')")
                .arg(l.pk)
                .arg(QLatin1String(l.situacao))
                .arg(*l.tip ? QStringLiteral("'%1'").arg(QLatin1String(l.tip)) : QStringLiteral("null"))
                .arg(*l.tip ? QString::number(l.doc) : QStringLiteral("null")));
    ExecutaTeste(
        "insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) values(6,'E','3',700,'2024-01-01')");
    ExecutaTeste(
        "insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) values(6,'S','3',5003,'2024-01-02')");
    ExecutaTeste(
        "insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) values(6,'E','4',5003,'2024-01-03')");

    EXPECT_EQ(SeparaMontagensFabricante(), 3);

    for (const Linha& l : linhas)
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select trim(coalesce(NS_TIP,'')) from NS_FAB where NS_PK=%1").arg(l.pk))
                .toString(),
            QLatin1String(l.esperado))
            << l.pk;
    EXPECT_EQ(ValorTeste("select list(NS_ES||NS_TIP,' ') from (select NS_ES,NS_TIP from NS_FAB_MOV where "
                         "NS_PK=6 order by NS_DH)")
                  .toString(),
              "E3 S5 E4");
    const QStringList log = LogSQLDe(bd, [] { EXPECT_EQ(SeparaMontagensFabricante(), 0); });
    EXPECT_EQ(ComandosExecutados(log), QStringList());
    ExecutaTeste("delete from NS_FAB_MOV");
    ExecutaTeste("delete from NS_FAB");
    ExecutaTeste("delete from MATERIAIS where MAT_PK=9301");
}

} // namespace
