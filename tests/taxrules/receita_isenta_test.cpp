// Exempt revenue of a note by revenue nature, and the kit searches behind natures 401, 403 and 404.
#include "taxrules/receita_isenta.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/taxrules/notas_apoio.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

class ReceitaIsenta : public BancoNotas {
protected:
    void SetUp() override {
        BancoNotas::SetUp();
        Material("TXCPU", "8471.50.10", "GABINETE MONTADO");
        Material("TXAIO", "8471.49.00", "TUDO EM UM");
        Material("TXTEC", "8471.60.52", "teclado usb");
        Material("TXMOU", "8471.60.53", "mouse optico");
        Material("TXKIT", "8471.60.52", "TECLADO E MOUSE");
        Material("TXMON", "8528.52.00", "MONITOR 21");
        Material("TXNOTE", "8471.30.19", "NOTEBOOK");
        Material("TXTAB", "8471.41.90", "TABLET", "S");
        Material("TXROT", "8517.62.55", "ROTEADOR");
        Material("TXCEL", "8517.13.00", "Smartphone X", "S");
        Material("TXCELN", "8517.13.00", "SMARTPHONE Y", "N");
        Material("TXOUT", "8473.30.49", "PLACA");
    }

    static void Nota(int id, QDate data, const QString& documento, const QString& es = "S",
                     const QString& tipo = {}) {
        InsereNota(id, 5102, data, es, tipo);
        ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf)values(%1,'%2')")
                         .arg(id)
                         .arg(documento));
    }

    // The note's rows as "nature=value", in key order.
    static QStringList Linhas(int not_id) {
        QStringList linhas;
        const int n =
            ValorTeste(QStringLiteral("select count(*) from notas_rec_isenta where not_id=%1").arg(not_id))
                .toInt();
        for (int i = 0; i < n; ++i) {
            const QString onde =
                QStringLiteral(" from notas_rec_isenta where not_id=%1 order by nri_id rows %2 to %2")
                    .arg(not_id)
                    .arg(i + 1);
            linhas << ValorTeste("select nri_natureza" + onde).toString() + '=' +
                          QString::number(ValorTeste("select nri_valor" + onde).toDouble(), 'f', 2);
        }
        return linhas;
    }
};

const QString Empresa = QStringLiteral("11222333000181");
const QString Pessoa = QStringLiteral("12345678909");

struct CasoReceita {
    const char* nome;
    QDate data;
    QString documento;
    std::vector<ItemTeste> itens;
    QStringList linhas;
    QStringList mensagens; // %1 is the note's id
};

TEST_F(ReceitaIsenta, NaturezasDaNota) {
    const QDate antes2018(2018, 3, 10);
    const CasoReceita casos[] = {
        {"simuladas de abril a maio de 2018",
         QDate(2018, 5, 15),
         Pessoa,
         {{.mat = "TXCPU", .prven = 100, .ipc = 1, .ipcSimulado = 2}, {.mat = "TXOUT", .prven = 5, .ipc = 1}},
         {"999=200.00"},
         {}},
        {"reais a partir de junho de 2018",
         QDate(2018, 6, 1),
         Pessoa,
         {{.mat = "TXCPU", .prven = 100, .ipc = 1, .ipcSimulado = 2}, {.mat = "TXOUT", .prven = 5, .ipc = 1}},
         {"999=105.00"},
         {}},
        // Quantities keep their fractions: 2,5 exempt of 5 kg at 100,00.
        {"fracao da quantidade isenta",
         QDate(2019, 3, 4),
         Pessoa,
         {{.mat = "TXOUT", .quant = 5, .prven = 100, .ipc = 2.5}},
         {"999=250.00"},
         {}},
        {"fracao da quantidade simulada",
         QDate(2018, 4, 20),
         Pessoa,
         {{.mat = "TXOUT", .quant = 5, .prven = 100, .ipc = 0, .ipcSimulado = 2.5}},
         {"999=250.00"},
         {}},
        {"fracao detalhada",
         QDate(2014, 1, 10),
         Pessoa,
         {{.mat = "TXNOTE", .quant = 3, .prven = 1000, .ipc = 1.5},
          {.mat = "TXOUT", .quant = 3, .prven = 10, .ipc = 0.5}},
         {"402=1500.00"},
         {"Receita isenta não identificada: \r%1  8473.30.49  0,5  10", "nota %1    1505    1500"}},
        {"empresa antes de abril de 2018",
         antes2018,
         Empresa,
         {{.mat = "TXCPU", .prven = 1500, .ipc = 1}, {.mat = "TXCPU", .prven = 7, .ipc = 0}},
         {"411=1500.00"},
         {}},
        {"sem receita isenta", QDate(2019, 1, 2), Pessoa, {{.mat = "TXCPU", .prven = 100}}, {}, {}},
        {"kit de unidade mouse e teclado",
         antes2018,
         Pessoa,
         {{.mat = "TXCPU", .prven = 1500, .ipc = 1},
          {.mat = "TXMOU", .prven = 30, .ipc = 1},
          {.mat = "TXTEC", .prven = 50, .ipc = 1}},
         {"404=1580.00"},
         {}},
        {"unidade sozinha",
         antes2018,
         Pessoa,
         {{.mat = "TXCPU", .prven = 1500, .ipc = 1}},
         {"401=1500.00"},
         {}},
        {"unidade acima do teto",
         antes2018,
         Pessoa,
         {{.mat = "TXCPU", .prven = 2050, .ipc = 1}},
         {},
         {"nota %1    2050    0"}},
        {"kit de quatro e a segunda unidade sozinha",
         antes2018,
         Pessoa,
         {{.mat = "TXCPU", .quant = 2, .prven = 1800, .ipc = 2},
          {.mat = "TXMON", .prven = 600, .ipc = 1},
          {.mat = "TXTEC", .prven = 40, .ipc = 1},
          {.mat = "TXMOU", .prven = 20, .ipc = 1}},
         {"401=1800.00", "403=2460.00"},
         {}},
        {"kit de teclado e mouse juntos no teto exato",
         antes2018,
         Pessoa,
         {{.mat = "TXCPU", .prven = 1900, .ipc = 1},
          {.mat = "TXKIT", .prven = 150, .ipc = 1},
          {.mat = "TXMON", .prven = 1950, .ipc = 1},
          {.mat = "TXCPU", .prven = 1950, .ipc = 1},
          {.mat = "TXKIT", .prven = 140, .ipc = 1}},
         {"403=4000.00", "404=2090.00"},
         {}},
        {"tudo em um ate 4000",
         antes2018,
         Pessoa,
         {{.mat = "TXAIO", .prven = 3999.99, .ipc = 1}, {.mat = "TXAIO", .prven = 4000.01, .ipc = 1}},
         {"403=3999.99"},
         {"nota %1    8000    3999,99"}},
        {"notebook tablet roteador e smartphone",
         QDate(2014, 1, 10),
         Pessoa,
         {{.mat = "TXNOTE", .prven = 3000, .ipc = 1},
          {.mat = "TXTAB", .prven = 2500, .ipc = 2},
          {.mat = "TXROT", .prven = 180, .ipc = 1},
          {.mat = "TXCEL", .prven = 1200, .ipc = 1}},
         {"402=3000.00", "407=5000.00", "408=180.00", "409=1200.00"},
         {}},
        {"antes dos novos tetos de 2013",
         QDate(2013, 4, 8),
         Pessoa,
         {{.mat = "TXROT", .prven = 180, .ipc = 1},
          {.mat = "TXROT", .prven = 150, .ipc = 1},
          {.mat = "TXCEL", .prven = 1200, .ipc = 1}},
         {"408=150.00"},
         {"nota %1    1530    150"}},
        {"smartphone sem processo produtivo basico",
         QDate(2014, 1, 10),
         Pessoa,
         {{.mat = "TXCELN", .prven = 1200, .ipc = 1}},
         {},
         {"nota %1    1200    0"}},
        {"ncm sem natureza",
         antes2018,
         Pessoa,
         {{.mat = "TXOUT", .prven = 10.5, .ipc = 2}, {.mat = "TXCPU", .prven = 1000, .ipc = 1}},
         {"401=1000.00"},
         {"Receita isenta não identificada: \r%1  8473.30.49  2  10,5", "nota %1    1021    1000"}},
    };
    int nota = 300;
    for (const CasoReceita& c : casos) {
        ++nota;
        Nota(nota, c.data, c.documento);
        for (const ItemTeste& i : c.itens)
            Item(nota, i);
        for (const QString& m : c.mensagens)
            Roteiro().EsperaMensagem(m.arg(nota));
        TdmoB::preenche_receita_isenta(nota);
        EXPECT_EQ(Linhas(nota), c.linhas) << c.nome;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
        Roteiro().Limpa();
    }
}

// A month before April 2018 keeps what was stored for it: a product whose registry changed since (another
// NCM) doesn't rewrite the month's natures. This rebuilt them from today's registry on every run where
// the rows didn't add up to the exempt revenue (here a part without a nature).
TEST_F(ReceitaIsenta, MesAntigoFicaComOQueFoiGuardado) {
    Nota(500, QDate(2014, 1, 10), Pessoa);
    Item(500, {.mat = "TXNOTE", .prven = 3000, .ipc = 1});
    Item(500, {.mat = "TXOUT", .prven = 10.5, .ipc = 2});
    Roteiro().EsperaMensagem("Receita isenta não identificada: \r500  8473.30.49  2  10,5");
    Roteiro().EsperaMensagem("nota 500    3021    3000");
    ASSERT_TRUE(TdmoB::preenche_receita_isenta(500));
    ASSERT_EQ(Linhas(500), QStringList({"402=3000.00"}));
    ExecutaTeste("update materiais set mat_ncm='8473.30.49' where mat_id='TXNOTE'");
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(500));
    EXPECT_EQ(Linhas(500), QStringList({"402=3000.00"}));
    EXPECT_FALSE(Roteiro().Pendentes());
    ExecutaTeste("update materiais set mat_ncm='8471.30.19' where mat_id='TXNOTE'");
}

TEST_F(ReceitaIsenta, EntradaDevolucaoECanceladaFicamSemLinhas) {
    const struct {
        QString es, tipo;
        bool cancelada;
    } casos[] = {{"E", {}, false}, {"S", "DC", false}, {"S", {}, true}};
    int nota = 400;
    for (const auto& c : casos) {
        ++nota;
        Nota(nota, QDate(2019, 2, 1), Pessoa, c.es, c.tipo);
        Item(nota, {.mat = "TXCPU", .prven = 100, .ipc = 1});
        if (c.cancelada) AlteraNota(nota, "not_dh_c='2019-02-02 10:00:00'");
        ExecutaTeste(
            QStringLiteral("insert into notas_rec_isenta(nri_id,not_id,nri_natureza,nri_valor)values("
                           "(select coalesce(max(nri_id),0)+1 from notas_rec_isenta),%1,999,100)")
                .arg(nota));
        TdmoB::preenche_receita_isenta(nota);
        EXPECT_TRUE(Linhas(nota).isEmpty()) << nota;
    }
}

// The rebuild answers whether it deleted or wrote rows: the contributions file reads the month again then.
TEST_F(ReceitaIsenta, LinhasCertasFicamComoEstao) {
    Nota(1, QDate(2018, 3, 10), Pessoa);
    Item(1, {.mat = "TXCPU", .prven = 1500, .ipc = 1});
    Item(1, {.mat = "TXNOTE", .prven = 2000, .ipc = 1});
    EXPECT_TRUE(TdmoB::preenche_receita_isenta(1));
    const QString ids = "select list(nri_id) from notas_rec_isenta where not_id=1";
    const QString antes = ValorTeste(ids).toString();
    EXPECT_EQ(Linhas(1), QStringList({"402=2000.00", "401=1500.00"}));
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(1));
    EXPECT_EQ(ValorTeste(ids).toString(), antes);

    // Under one nature: rows of another nature are replaced, a right row stays.
    Nota(2, QDate(2018, 7, 1), Empresa);
    Item(2, {.mat = "TXCPU", .prven = 1500, .ipc = 1});
    ExecutaTeste("insert into notas_rec_isenta(nri_id,not_id,nri_natureza,nri_valor)values(900,2,411,1500)");
    EXPECT_TRUE(TdmoB::preenche_receita_isenta(2));
    EXPECT_EQ(Linhas(2), QStringList({"999=1500.00"}));
    const QString chave = ValorTeste("select nri_id from notas_rec_isenta where not_id=2").toString();
    EXPECT_NE(chave, "900");
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(2));
    EXPECT_EQ(ValorTeste("select nri_id from notas_rec_isenta where not_id=2").toString(), chave);

    // The exempt quantity going to zero removes the rows; with none left there is nothing to remove.
    ExecutaTeste("update itemns set itn_ipc_quant=0 where not_id=2");
    EXPECT_TRUE(TdmoB::preenche_receita_isenta(2));
    EXPECT_TRUE(Linhas(2).isEmpty());
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(2));

    // An entry note: its rows deleted, then nothing to do.
    Nota(3, QDate(2019, 2, 1), Pessoa, "E");
    Item(3, {.mat = "TXCPU", .prven = 100, .ipc = 1});
    ExecutaTeste("insert into notas_rec_isenta(nri_id,not_id,nri_natureza,nri_valor)values(901,3,999,100)");
    EXPECT_TRUE(TdmoB::preenche_receita_isenta(3));
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(3));

    // A unit above every cap: the revenue differs from the (no) rows, yet none is written.
    Nota(4, QDate(2018, 3, 10), Pessoa);
    Item(4, {.mat = "TXCPU", .prven = 2050, .ipc = 1});
    Roteiro().EsperaMensagem("nota 4    2050    0");
    EXPECT_FALSE(TdmoB::preenche_receita_isenta(4));
    EXPECT_TRUE(Linhas(4).isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());

    EXPECT_FALSE(TdmoB::preenche_receita_isenta(999)); // no such note
}

// A failure in the middle of the rebuild leaves the note's rows as they were: the delete and the
// inserts are one operation.
TEST_F(ReceitaIsenta, FalhaNoMeioDaReconstrucaoMantemAsLinhas) {
    Nota(1, QDate(2018, 3, 10), Pessoa);
    Item(1, {.mat = "TXCPU", .prven = 1500, .ipc = 1});
    Item(1, {.mat = "TXNOTE", .prven = 2000, .ipc = 1});
    // A month before April 2018 is derived only while it has no rows (its stored rows stand): the
    // failed second row leaves none, not the first alone.
    {
        FalhaNaLinha falha(QStringLiteral("NOTAS_REC_ISENTA"), 2, QStringLiteral("insert"));
        Roteiro().EsperaMensagem();
        TdmoB::preenche_receita_isenta(1);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_TRUE(Linhas(1).isEmpty());
    TdmoB::preenche_receita_isenta(1);
    EXPECT_EQ(Linhas(1), QStringList({"402=2000.00", "401=1500.00"}));
}

TEST_F(ReceitaIsenta, BuscasDeKit) {
    const struct {
        const char* nome;
        bool (*busca)(QStringList&, QStringList&);
        QStringList tipos, precos;
        bool achou;
        QStringList depois;
    } casos[] = {
        {"3 no teto",
         TdmoB::ClassificaKitReceita3,
         {"CPU", "KIT", "MON"},
         {"2000", "100", "1900"},
         true,
         {"403", "403", "403"}},
        {"3 acima do teto",
         TdmoB::ClassificaKitReceita3,
         {"CPU", "KIT", "MON"},
         {"2000", "100,01", "1900"},
         false,
         {"CPU", "KIT", "MON"}},
        // The dearest processing unit first, with the dearest monitor that still fits.
        {"3 mais caros primeiro",
         TdmoB::ClassificaKitReceita3,
         {"CPU", "CPU", "KIT", "MON", "MON"},
         {"1000", "2000", "100", "1500", "2500"},
         true,
         {"CPU", "403", "403", "403", "MON"}},
        {"4 tudo em um",
         TdmoB::ClassificaKitReceita4,
         {"AIO", "AIO"},
         {"4000", "4000,5"},
         false,
         {"403", "AIO"}},
        {"4 quatro unidades",
         TdmoB::ClassificaKitReceita4,
         {"TEC", "MOU", "CPU", "MON"},
         {"10", "10", "3000", "980"},
         true,
         {"403", "403", "403", "403"}},
        {"2b", TdmoB::ClassificaKitReceita2b, {"CPU", "KIT"}, {"2000", "100"}, true, {"404", "404"}},
        {"2",
         TdmoB::ClassificaKitReceita2,
         {"CPU", "MOU", "TEC"},
         {"2000", "50", "50,01"},
         false,
         {"CPU", "MOU", "TEC"}},
        {"1", TdmoB::ClassificaKitReceita1, {"CPU", "CPU"}, {"2000", "2000,01"}, true, {"401", "CPU"}},
    };
    for (const auto& c : casos) {
        QStringList tipos = c.tipos, precos = c.precos;
        EXPECT_EQ(c.busca(tipos, precos), c.achou) << c.nome;
        EXPECT_EQ(tipos, c.depois) << c.nome;
        EXPECT_EQ(precos, c.precos) << c.nome;
    }
}

} // namespace

namespace {

// "<not_id>": the note's exempt revenue rebuilt, as the EFD-Contribuições run does for each note.
const bool reconstroi = RegistraAcaoEstacao("receita_isenta", [](int, const QString& pedido) {
    DialogosEstacao().Mensagens();
    TdmoB::preenche_receita_isenta(pedido.toInt());
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return mensagens.isEmpty() ? QStringLiteral("ok") : mensagens.join(u'|');
});

} // namespace

// Two workstations generating the file of the same month rebuild the same notes at the same instant: every
// nature is there once.
TEST_F(ReceitaIsenta, DuasEstacoesReconstroemSemDobrar) {
    CorridaEstacoes corrida(QStringLiteral("receita_isenta"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    Nota(700, QDate(2018, 3, 10), Pessoa);
    Item(700, {.mat = "TXCPU", .prven = 1500, .ipc = 1});
    Item(700, {.mat = "TXNOTE", .prven = 2000, .ipc = 1});
    Nota(701, QDate(2019, 7, 1), Empresa);
    Item(701, {.mat = "TXCPU", .prven = 1500, .ipc = 2});
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const int nota = 700 + r % 2;
        ExecutaTeste(QStringLiteral("delete from notas_rec_isenta where not_id=%1").arg(nota));
        const QStringList respostas = corrida.Rodada({QString::number(nota), QString::number(nota)});
        SCOPED_TRACE("rodada " + std::to_string(r) + ": " + respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas, QStringList({"ok", "ok"}));
        EXPECT_EQ(Linhas(nota),
                  nota == 700 ? QStringList({"402=2000.00", "401=1500.00"}) : QStringList({"999=3000.00"}));
    }
    ConfereRodadas(rodadas, 50, "corrida da receita isenta");
}
