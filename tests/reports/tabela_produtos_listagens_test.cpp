// The product table's listings that explain and value the normal stock: the reservation detail of one
// product, the sale-price and average-cost listings (optionally less what is committed) and the
// conference listing of a single column with its cost and totals.
#include "core/textos.h"
#include "reports/tabela_produtos.h"
#include "tests/reports/tabela_produtos_apoio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ListagensTabela : public TabelaProdutos {
protected:
    void TearDown() override {
        ApagaCompromissos();
        TabelaProdutos::TearDown();
    }
    static void ApagaCompromissos() {
        ExecutaTeste("delete from itemlp where lop_id=7951");
        ExecutaTeste("delete from lotep where lop_id=7951");
        ApagaNotas(7952, 7952);
        ExecutaTeste("delete from itemre where res_id=7953");
        ExecutaTeste("delete from reserva where res_id=7953");
        ExecutaTeste("delete from ti_lote_item where ti_id=7954");
        ExecutaTeste("delete from ti_lote where ti_id=7954");
    }
    // A direct reservation of `quant` units of the product.
    static void ReservaDireta(int mat_pk, double quant, int ire_id) {
        ExecutaTeste("update or insert into reserva(res_id,res_data)values(7953,'2024-05-02 09:00:00')"
                     "matching(res_id)");
        ExecutaTeste(
            QStringLiteral("insert into itemre(ire_id,res_id,mat_pk,ire_quant,ire_sep)values(%1,7953,"
                           "%2,%3,'N')")
                .arg(ire_id)
                .arg(mat_pk)
                .arg(quant));
    }
    // A number as the listings print it (regional, perhaps with thousands dots).
    static double Numero(QString texto) {
        return texto.trimmed().remove(u'.').replace(u',', u'.').toDouble();
    }
    // The lines between the column head (the line starting with "Codigo") and the next "<hr>".
    QStringList Corpo() const {
        QStringList r;
        bool dentro = false;
        for (const QString& l : listagem) {
            if (dentro && l == "<hr>") break;
            if (dentro) r << l;
            if (l.startsWith("Codigo")) dentro = true;
        }
        return r;
    }
};

TEST_F(ListagensTabela, DetalheDeReservaMostraCadaOrigemDoCompromisso) {
    const int a = Produto("TPH-A");
    Saldo(a, 1, 20);
    Produto("TPH-B"); // nothing committed
    // An open batch with 2 separated and 3 reserved, a quote partly reserved, a direct reservation and an
    // open transfer out of the normal stock.
    ExecutaTeste("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(7951,"
                 "'2024-05-02 08:00:00','TPH-B',1,'A')");
    ComponenteLote(879511, 7951, "TPH-A", 5);
    ExecutaTeste("update itemlp set ilp_quant_s=2,ilp_quant_r=3 where ilp_id=879511");
    Nota({.id = 7952, .num = 7952, .dh = QDateTime(QDate(2024, 5, 2), QTime(9, 0)), .situacao = "O"});
    ExecutaTeste("update notas set est_id=1,not_ct=1 where not_id=7952");
    Item(7952, {.mat = "TPH-A", .quant = 2});
    Item(7952, {.mat = "TPH-A", .quant = 1});
    ExecutaTeste("update itemns set itn_reservado='N' where not_id=7952");
    ExecutaTeste("update itemns set itn_reservado='S' where not_id=7952 and itn_quant=2");
    ReservaDireta(a, 4, 879531);
    ExecutaTeste("insert into ti_lote(ti_id,ti_dh,ti_origem,ti_destino,ti_situacao)values(7954,"
                 "'2024-05-02 10:00:00',0,2,'0')");
    ExecutaTeste("insert into ti_lote_item(iti_id,ti_id,mat_id,iti_quant)values(879541,7954,'TPH-A',6)");

    TfrmTP tp;
    SoTipo8(tp);
    ASSERT_EQ(tp.Linhas(), 2);
    tp.Seleciona(0);
    tp.DetalharReserva1Click();
    const qsizetype inicio = listagem.indexOf("Detalhamento de Reserva");
    ASSERT_GE(inicio, 0);
    const QStringList corpo = listagem.mid(inicio + 2);
    ASSERT_EQ(corpo.size(), 16) << corpo.join('\n').toStdString();
    EXPECT_EQ(corpo.mid(0, 8),
              QStringList({"TPH-A - DESC TPH-A", "2   Produção/Separação", "   Lote 7951: 2", "",
                           "3   Reserva Lote", "   Lote 7951: 3", "", "2   Notas Saida"}));
    // One line per quote and reservation state; the unreserved part is marked.
    QStringList notas = corpo.mid(8, 2);
    notas.sort();
    EXPECT_EQ(notas, QStringList({"   Id Nota 7952: 1  ***NÃO RESERVADA***", "   Id Nota 7952: 2"}));
    EXPECT_EQ(corpo.mid(10), QStringList({"", "4   Reserva Direta", "   Reserva 7953: 4", "",
                                          "6   Transferências Internas", "   Ti 7954: 6"}));

    // A product with nothing committed: the heading lines with 0 and nothing else.
    listagem.clear();
    tp.Seleciona(1);
    tp.DetalharReserva1Click();
    EXPECT_EQ(listagem.mid(listagem.indexOf("Detalhamento de Reserva") + 2),
              QStringList({"TPH-B - DESC TPH-B", "0   Produção/Separação", "", "0   Reserva Lote", "",
                           "0   Notas Saida", "", "0   Reserva Direta", "", "0   Transferências Internas"}));
}

// Goods sold by weight: each origin shows its exact quantity. (A direct reservation of 2,5 kg showed 0,
// and 1,5 kg separated in a lot showed 1 and 2.)
TEST_F(ListagensTabela, DetalheDeReservaComQuantidadesFracionadas) {
    const int a = Produto("TPH-C");
    Produto("TPH-D");
    ExecutaTeste("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(7951,"
                 "'2024-05-02 08:00:00','TPH-D',1,'A')");
    ComponenteLote(879512, 7951, "TPH-C", 5);
    ExecutaTeste("update itemlp set ilp_quant_s=1.5,ilp_quant_r=0.75 where ilp_id=879512");
    ReservaDireta(a, 2.5, 879535);
    ExecutaTeste("insert into ti_lote(ti_id,ti_dh,ti_origem,ti_destino,ti_situacao)values(7954,"
                 "'2024-05-02 10:00:00',0,2,'0')");
    ExecutaTeste("insert into ti_lote_item(iti_id,ti_id,mat_id,iti_quant)values(879542,7954,'TPH-C',1.25)");

    TfrmTP tp;
    SoTipo8(tp);
    ASSERT_EQ(tp.Linhas(), 2);
    tp.Seleciona(0);
    tp.DetalharReserva1Click();
    const qsizetype inicio = listagem.indexOf("Detalhamento de Reserva");
    ASSERT_GE(inicio, 0);
    EXPECT_EQ(listagem.mid(inicio + 2),
              QStringList({"TPH-C - DESC TPH-C", "1,5   Produção/Separação", "   Lote 7951: 1,5", "",
                           "0,75   Reserva Lote", "   Lote 7951: 0,75", "", "0   Notas Saida", "",
                           "2,5   Reserva Direta", "   Reserva 7953: 2,5", "",
                           "1,25   Transferências Internas", "   Ti 7954: 1,25"}));
}

TEST_F(ListagensTabela, PrecoDeVendaECustoMedioComESemOCompromissado) {
    const int a = Produto("TPS-A", 4, 12.5);
    Saldo(a, 1, 5);
    const int b = Produto("TPS-B", 1.25, 3);
    Saldo(b, 1, 2.5);
    ExecutaTeste("update materiais set mat_ativo='N' where mat_id='TPS-B'"); // inactive ones are listed too
    const int c = Produto("TPS-C", 7, 9);
    Saldo(c, 2, 8); // nothing in the normal stock: left out
    // A direct reservation makes the committed question appear.
    ReservaDireta(a, 2, 879532);

    const struct {
        bool preco;
        bool fazemParte;
        const char* titulo;
        const char* cabecalho;
        const char* linhaA;
        const char* linhaB;
    } casos[] = {
        {true, false, "Listagem de Produtos: Preço de Venda \"SEM\" IPI Embutido",
         "Codigo               Descricao                                           Saldo    Valor(R$)",
         "     3        12,50", "   2,5         3,00"},
        {true, true, nullptr, nullptr, "     5        12,50", "   2,5         3,00"},
        {false, false, "Listagem de Produtos: Custo Médio",
         "Codigo               Descricao                                           Saldo  Custo Medio",
         "     3         4,00", "   2,5         1,25"},
        {false, true, nullptr, nullptr, "     5         4,00", "   2,5         1,25"},
    };
    TfrmTP tp;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.preco ? "preço " : "custo ") + (c.fazemParte ? "sim" : "não"));
        listagem.clear();
        Roteiro().RespondeSN(true, "Escolha a Ordenação:");
        Roteiro().RespondeSN(c.fazemParte, "devem fazer parte do saldo");
        if (c.preco)
            tp.SaldoEstoqueNormalPreodeVenda1Click();
        else
            tp.SaldoEstoqueNormalCustoMdio1Click();
        EXPECT_EQ(Roteiro().FocoDaPergunta("devem fazer parte do saldo"), "Não");
        if (c.titulo) {
            EXPECT_TRUE(listagem.contains(QString::fromUtf8(c.titulo)));
            EXPECT_TRUE(listagem.contains(QString::fromUtf8(c.cabecalho)));
        }
        const QStringList linhas = Comecando(listagem, "TPS-");
        ASSERT_EQ(linhas.size(), 2) << listagem.join('\n').toStdString();
        EXPECT_EQ(linhas[0], PreencheDireita("TPS-A", 20, u' ') + ' ' +
                                 PreencheDireita("DESC TPS-A", 50, u' ') + ' ' +
                                 QString::fromLatin1(c.linhaA));
        EXPECT_TRUE(linhas[1].startsWith("TPS-B ")) << linhas[1].toStdString();
        EXPECT_TRUE(linhas[1].endsWith(QString::fromLatin1(c.linhaB))) << linhas[1].toStdString();
        // No totals after the lines.
        EXPECT_FALSE(listagem.join('\n').contains("Total"));
    }

    // Without the right the listing shows nothing.
    listagem.clear();
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    tp.SaldoEstoqueNormalPreodeVenda1Click();
    Direitos.fill(u'S');
    EXPECT_TRUE(listagem.isEmpty());
}

TEST_F(ListagensTabela, ConferenciaDeUmaColunaComCustoETotais) {
    // A resale product and a raw material, each with part of the normal stock committed.
    const int a = Produto("TPJ-A", 2.5);
    Saldo(a, 1, 10);
    Saldo(a, 2, 0.5);
    const int b = Produto("TPJ-B", 2);
    Saldo(b, 1, 3.5);
    ExecutaTeste("update materiais set mat_tipop='1' where mat_id='TPJ-A'");
    ExecutaTeste("update materiais set mat_tipop='0' where mat_id='TPJ-B'");
    ReservaDireta(a, 4, 879533);
    ReservaDireta(b, 1, 879534);

    const struct {
        int opcao;
        const char* linhaA; // null: not listed
        const char* linhaB;
    } casos[] = {
        // Est 1, the raw material's free stock: 2,5, valued at 2,00.
        {1, nullptr, "     2,5        2,0000          5,00"},
        // Est 2, the committed quantities of both.
        {2, "       4        2,5000         10,00", "       1        2,0000          2,00"},
        // Est 3, the resale product's free stock.
        {3, "       6        2,5000         15,00", nullptr},
        // Est 4, the non-conforming 0,5 as it is (it was rounded up to 1 and valued so).
        {4, "     0,5        2,5000          1,25", nullptr},
    };
    TfrmTP tp;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcao);
        listagem.clear();
        Roteiro().RespondeSN(true, "Escolha a Ordenação:");
        Roteiro().RespondeSN(true, "saldo zero");
        if (ValorTeste("select count(*) from grupo_material").toInt() > 0)
            Roteiro().RespondeSN(false, "grupo");
        RespostaDialogo opcao;
        opcao.confirmado = true;
        opcao.opcao = c.opcao;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, opcao);
        tp.SaldoConferncia1Click();
        EXPECT_TRUE(listagem.contains(QStringLiteral("Codigo       Descricao                           Est %1"
                                                     "   Custo Medio   Valor Total")
                                          .arg(c.opcao)));
        const QStringList corpo = Corpo();
        for (const auto& [codigo, esperada] : {std::pair{"TPJ-A", c.linhaA}, std::pair{"TPJ-B", c.linhaB}}) {
            const QStringList l = Comecando(corpo, codigo);
            if (!esperada) {
                // Listed with a zero figure (the product has other figures), or not at all.
                for (const QString& x : l)
                    EXPECT_EQ(x.mid(46, 8).trimmed(), "0") << x.toStdString();
                continue;
            }
            ASSERT_EQ(l.size(), 1) << codigo;
            EXPECT_EQ(l[0].mid(46), QString::fromLatin1(esperada)) << l[0].toStdString();
        }
        // The totals run over every printed line, fractions kept.
        double quantidade = 0, valor = 0;
        for (const QString& l : corpo) {
            const QStringList campos = l.mid(46).split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(campos.size(), 3) << l.toStdString();
            quantidade += Numero(campos[0]);
            valor += Numero(campos[2]);
        }
        ASSERT_FALSE(listagem.isEmpty());
        const QString total = listagem.last();
        ASSERT_TRUE(total.startsWith("Estoque Total ")) << total.toStdString();
        EXPECT_EQ(total.size(), 14 + 40 + 15 + 13);
        EXPECT_EQ(Numero(total.mid(14, 40)), quantidade);
        EXPECT_NEAR(Numero(total.mid(69)), valor, 0.01 * static_cast<double>(corpo.size() + 1));
    }

    // Cancelling the column choice lists nothing.
    listagem.clear();
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "saldo zero");
    if (ValorTeste("select count(*) from grupo_material").toInt() > 0) Roteiro().RespondeSN(false, "grupo");
    RespostaDialogo cancela;
    cancela.confirmado = false;
    cancela.opcao = 0;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, cancela);
    tp.SaldoConferncia1Click();
    EXPECT_TRUE(listagem.isEmpty());
}

} // namespace
