// The movement reports on a month of their own (September 2031): notes in transit, excluded CFOPs,
// coupons, a batch and a dismantling that cancel out, a quantity wider than its column, one product's
// production and notes against batches.
#include "reports/rel_movimentacao.h"

#include "core/textosql.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2031, 9, 1);
const QDate Fim(2031, 9, 30);

class Movimentacao : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(8120, 8139);
        ExecutaTeste("delete from item_ecf where cf_id between 8120 and 8139");
        ExecutaTeste("delete from ecf where cf_id between 8120 and 8139");
        ExecutaTeste("delete from itemlp where lop_id between 8120 and 8139");
        ExecutaTeste("delete from lotep where lop_id between 8120 and 8139");
        ExecutaTeste(
            "update or insert into fmaterial(fm_id,fm_nome)values(8120,'FAMILIA MOV')matching(fm_id)");
        for (const char* m : {"RMVA", "RMVB", "RMVC", "RMVD"}) {
            Material(m, "8471.50.10", QStringLiteral("DESC ") + m);
            ExecutaTeste(QStringLiteral("update materiais set fm_id=8120 where mat_id=%1").arg(Aspas(m)));
        }
        // Entries: counted, in transit, and an excluded CFOP.
        Nota(8121, "E", {}, {{"RMVA", 10, 1102}, {"RMVC", 123456789, 1102}, {"RMVA", 7, 1552}});
        Nota(8122, "E", "T", {{"RMVA", 5, 1102}});
        // Exits: in transit counts; an excluded CFOP does not.
        Nota(8123, "S", "T", {{"RMVA", 3, 5102}, {"RMVA", 2, 5922}});
        // Linked to another note: out.
        Nota(8124, "S", {}, {{"RMVA", 50, 5102}});
        ExecutaTeste("update notas set not_vinculada='S' where not_id=8124");
        ExecutaTeste(
            "update or insert into ecf_equip(num_equip,num_ns)values(8121,'BE8121')matching(num_equip)");
        ExecutaTeste("insert into ecf(cf_id,cf_dh,num_equip)values(8121,'2031-09-10 10:00:00',8121)");
        ExecutaTeste("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant)values(8121,8121,'RMVA',1.5)");
        ExecutaTeste("insert into "
                     "item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_cancelado)values(8122,8121,'RMVA',9,'S')");
        // Four RMVB from 2.5 RMVC each; an RMVD made and dismantled; a batch in the customer's hands.
        LoteNoDia(8121, "2031-09-15", "RMVB", 4);
        ComponenteLote(8121, 8121, "RMVC", 2.5);
        LoteNoDia(8122, "2031-09-16", "RMVD", 3);
        LoteNoDia(8123, "2031-09-17", "RMVD", -3);
        LoteNoDia(8124, "2031-09-18", "RMVB", 100);
        ExecutaTeste("update lotep set lop_posse='S' where lop_id=8124");
        ComponenteLote(8124, 8124, "RMVC", 1);
        LoteNoDia(8125, "2031-09-19", "RMVB", 2);
        ComponenteLote(8125, 8125, "RMVC", 1.5);
    }
    void TearDown() override {
        PedidoAbandonoRelatorio = nullptr;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    struct ItemMov {
        const char* mat;
        double quant;
        int cfop;
    };
    static void Nota(int id, const QString& es, const QString& posicao,
                     std::initializer_list<ItemMov> itens) {
        BancoRelatorios::Nota({.id = id,
                               .num = double(id),
                               .dh = QDateTime(QDate(2031, 9, 5), QTime(9, 0)),
                               .es = es,
                               .posicao = posicao});
        for (const ItemMov& i : itens)
            Item(id, {.mat = i.mat, .quant = i.quant, .cfop = i.cfop});
    }
    static QString Linha(const QString& mat, std::initializer_list<const char*> q) {
        QString l = QString("FAMILIA MOV").leftJustified(15) + ' ' + mat.leftJustified(20) + ' ' +
                    ("DESC " + mat).leftJustified(50) + ' ' + QString("8471.50.10") + ' ';
        for (const char* v : q)
            l += QString(v).rightJustified(8) + "  ";
        l.chop(2);
        return l + "   ";
    }
};

TEST_F(Movimentacao, FiscalSomaPorProdutoEDeixaForaOsZerados) {
    QStringList l;
    ASSERT_TRUE(MontaMovimentacaoFiscal(Inicio, Fim, l));
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l[0], "Relatorio de Movimentacao Fiscal no Intervalo de 01/09/2031 a 30/09/2031");
    const QStringList corpo = l.mid(4);
    const QStringList esperado = {
        Linha("RMVA", {"10", "0", "0", "3", "1,5", "5,5"}),
        Linha("RMVB", {"0", "0", "6", "0", "0", "6"}),
        // Wider than the column of 8: written whole.
        Linha("RMVC", {"123456789", "13", "0", "0", "0", "123456776"}),
    };
    EXPECT_EQ(corpo.join('\n').toStdString(), esperado.join('\n').toStdString());
}

TEST_F(Movimentacao, FiscalAbandonadaNaoMostraNada) {
    RespondePeriodo(Inicio, Fim);
    PedidoAbandonoRelatorio = [](int feitos) { return feitos == 3; };
    RelMovimentacaoFiscal();
    EXPECT_EQ(mostradas, 0);

    PedidoAbandonoRelatorio = nullptr;
    RespondePeriodo(Inicio, Fim);
    RelMovimentacaoFiscal();
    EXPECT_EQ(mostradas, 1);
}

TEST_F(Movimentacao, ProducaoDeUmItemComConsumoNegativo) {
    QStringList c;
    MontaMovimentacaoFiscalProducao(Inicio, Fim, "RMVC", c);
    const QStringList consumo = {
        "",
        "Família: FAMILIA MOV     Ítem: RMVC - DESC RMVC     NCM: 8471.50.10",
        "",
        "           8121 15/09/2031 08:00:00              -10",
        "           8125 19/09/2031 08:00:00               -3",
        "",
        "",
        "Total Saída: -13      Total Entrada: 0      Total: -13",
    };
    EXPECT_EQ(c.join('\n').toStdString(), consumo.join('\n').toStdString());

    QStringList d;
    MontaMovimentacaoFiscalProducao(Inicio, Fim, "RMVD", d);
    ASSERT_EQ(d.size(), 8);
    EXPECT_EQ(d[3], "");
    EXPECT_TRUE(d[4].endsWith("                3")) << d[4].toStdString();
    EXPECT_TRUE(d[5].endsWith("               -3")) << d[5].toStdString();
    EXPECT_EQ(d[7], "Total Saída: 0      Total Entrada: 0      Total: 0");
}

TEST_F(Movimentacao, NotasXLotesFechaOsComponentes) {
    // The entry note brought 10 RMVA and 123456789 RMVC; the batches took 10 and 3 RMVC.
    QStringList l;
    MontaNotasXLotes("8121, 8123", "8121,8125", l);
    const QStringList esperado = {
        "Consolidação Notas X Lotes",
        "IDs Notas: 8121, 8123",
        "Números Lotes: 8121,8125",
        "<hr>",
        "Codigo                    Notas      Lotes      Saldo",
        "RMVA                         12          0         12",
        "RMVC                  123456789        -13  123456776",
        "<hr>",
    };
    EXPECT_EQ(l.join('\n').toStdString(), esperado.join('\n').toStdString());

    // An empty or malformed list is refused by the database, told, and counts nothing; the batches
    // still do.
    for (const char* notas : {"", "8121) or (1=1", "8121;8123"}) {
        Roteiro().EsperaMensagem();
        QStringList s;
        MontaNotasXLotes(notas, "8125", s);
        ASSERT_EQ(s.size(), 7) << notas;
        EXPECT_EQ(s[5], "RMVC                          0         -3         -3");
    }
}

// Goods sold by weight: 0,6 and 0,4 kg in, 0,125 kg out and 2,5 units of 0,4 kg used. Every quantity
// was once rounded up to the next unit (2 in, 1 out, 1 used: a balance of 0 showed as 0 or −1).
TEST_F(Movimentacao, NotasXLotesComAsFracoes) {
    Nota(8126, "E", {}, {{"RMVD", 0.6, 1102}, {"RMVD", 0.4, 1102}});
    Nota(8127, "S", {}, {{"RMVD", 0.125, 5102}});
    LoteNoDia(8126, "2031-09-20", "RMVB", 2);
    ExecutaTeste("update lotep set lop_quant=2.5 where lop_id=8126");
    ComponenteLote(8126, 8126, "RMVD", 0.4);
    QStringList l;
    MontaNotasXLotes("8126", "8126", l);
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(l[5].toStdString(), "RMVD                          1         -1          0");
    QStringList s;
    MontaNotasXLotes("8126,8127", "8126", s);
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[5].toStdString(), "RMVD                      0,875         -1     -0,125");
}

// A code with quote characters goes into the statements as a literal: no database error comes up.
TEST_F(Movimentacao, ProducaoDeCodigoComAspasNaoQuebraAsConsultas) {
    for (const char* codigo : {"RMV\"X", "RMV'X"}) {
        SCOPED_TRACE(codigo);
        Roteiro().Limpa();
        QStringList l;
        MontaMovimentacaoFiscalProducao(Inicio, Fim, QString::fromLatin1(codigo), l);
        EXPECT_TRUE(Roteiro().Mostrados().empty()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(l.last(), "Total Saída: 0      Total Entrada: 0      Total: 0");
    }
}

} // namespace
