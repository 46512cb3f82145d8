// The items report: one row per item (or per note without items) with its values and the tax
// recomputations the fiscal team checks, the listing with the one-product totals and product summary,
// and the spreadsheet read back.
#include "reports/rel_itens.h"

#include "reports/quadro_relatorios.h"
#include "reports/rel_itens_form.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/efd_contribuicoes.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr int Primeira = 82001, Ultima = 82020;

QDateTime Dia(int dia) {
    return QDateTime(QDate(2018, 5, dia), QTime(10, 0));
}

QString D(const QString& texto, int largura) {
    return QString(largura - texto.size(), u' ') + texto;
}

QString E(const QString& texto, int largura) {
    return texto + QString(largura - texto.size(), u' ');
}

void Atualiza(const QString& tabela, const QString& valores, const QString& onde) {
    ExecutaTeste(QStringLiteral("update %1 set %2 where %3").arg(tabela, valores, onde));
}

void Destino(int id, const QString& nome) {
    ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_xnome,dest_cnpj_cpf)values(%1,'%2',"
                                "'11444777000161')")
                     .arg(id)
                     .arg(nome));
}

class RelItens : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from notas_dest where not_id between %1 and %2")
                         .arg(Primeira)
                         .arg(Ultima));
        ApagaNotas(Primeira, Ultima);
        Material(QStringLiteral("RI-A"), QStringLiteral("8471.30.12"), QStringLiteral("PRODUTO A"));
        Material(QStringLiteral("RI-B"), QStringLiteral("8471.30.19"), QStringLiteral("PRODUTO B"));
        Atualiza("materiais", "mat_bc_fora=0.5", "mat_id='RI-B'");
        ExecutaTeste("delete from ta_tipi where ncm='84713019'");
        ExecutaTeste("insert into ta_tipi(ncm,ipi)values('84713019',15)");

        // A sale with freight 100 over products of 1000: each item takes its share.
        Nota({.id = 82001,
              .num = 6001,
              .dh = Dia(2),
              .vp = 1000,
              .frete = 100,
              .vicms = 180,
              .fis_cfop = 5102});
        Atualiza("notas", "not_serie=1,not_desconto=0,not_vipidevol=0,not_pedido=77,not_vtotal=1110",
                 "not_id=82001");
        Destino(82001, "CLIENTE ITENS");
        Item(82001, {.mat = "RI-A", .quant = 2, .prven = 125, .cfop = 5102, .icms = 18, .vipi = 10});
        Item(82001, {.mat = "RI-B", .quant = 3, .prven = 250, .cfop = 5102, .icms = 18});
        Atualiza("itemns",
                 "mat_ipi=4,itn_bc_icms=itn_quant*itn_prven,itn_vicms=itn_quant*itn_prven*0.18,pis_cst='01',"
                 "pis_bc=itn_quant*itn_prven,pis_aliq=1.65,cof_aliq=7.6,pis_valor=itn_quant*itn_prven*0.0165,"
                 "cof_valor=itn_quant*itn_prven*0.076,itn_idx=1",
                 "not_id=82001");
        // A note without items to another state.
        Nota({.id = 82002,
              .num = 6002,
              .dh = Dia(3),
              .uf = "RJ",
              .vp = 500,
              .vicms = 60,
              .vipi = 50,
              .fis_cfop = 6108});
        Atualiza("notas", "not_serie=1,not_bc_icms=500,not_vtotal=550,not_vpis=8.25,not_vcofins=38",
                 "not_id=82002");
        Destino(82002, "SEM ITENS");
        // No discount recorded: the database gives no freight share, only the item's expenses.
        Nota({.id = 82003, .num = 6003, .dh = Dia(4), .vp = 100, .frete = 30, .fis_cfop = 5949});
        Atualiza("notas", "not_serie=1,not_vtotal=137", "not_id=82003");
        Destino(82003, "OUTRA SAIDA");
        Item(82003, {.mat = "RI-A", .quant = 1, .prven = 100, .cfop = 5949});
        Atualiza("itemns", "itn_despesa=7", "not_id=82003");
        // A purchase from Amazonas without IPI.
        Nota({.id = 82004, .num = 7004, .dh = Dia(5), .es = "E", .uf = "AM", .vp = 200, .fis_cfop = 2101});
        Atualiza("notas", "not_serie=1,not_desconto=0,not_vipidevol=0,not_vtotal=200,not_ct=101",
                 "not_id=82004");
        Destino(82004, "FORNECEDOR AM");
        Item(82004, {.mat = "RI-B", .quant = 4, .prven = 50, .cfop = 2101});
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static OpcoesRelItens Opcoes() {
        OpcoesRelItens o;
        o.notas.d1 = QDate(2018, 5, 1);
        o.notas.d2 = QDate(2018, 5, 31);
        o.notas.entradas = o.notas.saidas = true;
        for (const QString& t : TiposNotaEntrada() + TiposNotaSaida())
            o.notas.tipos.append({t, true});
        return o;
    }
    // The data lines' note numbers and products.
    static QStringList Linhas(const QStringList& linhas) {
        QStringList n;
        for (const QString& l : linhas)
            if (l.mid(12, 6) == QLatin1String("/05/18"))
                n << l.left(9).trimmed() + u' ' + l.mid(62, 20).trimmed();
        return n;
    }
    // The spreadsheet written to a temporary file and read back; `linhasNota` rows of notes follow the
    // data rows.
    static PlanilhaLida Planilha(const OpcoesRelItens& o, QTemporaryDir& pasta, int linhasNota = 0) {
        TPlanilha p(QStringLiteral("N"));
        p.Cabecario(CabecalhoPlanilhaItens(o));
        p.Tipos(TiposPlanilhaItens(o));
        QStringList buffer;
        int contados = 0;
        MontaRelatorioItens(o, buffer, &p, [&contados](int n) { contados = n; });
        EXPECT_EQ(contados, p.NumeroLinhas() - 1 - linhasNota);
        return LePlanilha(p.Gerar(pasta.filePath(QStringLiteral("itens")), false));
    }
};

TEST_F(RelItens, ListagemLinhaDoItemComRateioDoFreteENotaSemItens) {
    QStringList linhas;
    MontaRelatorioItens(Opcoes(), linhas, nullptr);
    // By direction, date and note: the purchase first.
    ASSERT_EQ(Linhas(linhas),
              QStringList({"7004 RI-B", "6001 RI-A", "6001 RI-B", "6002 SEM_ITEM", "6003 RI-A"}))
        << linhas.join(u'\n').toStdString();
    const QString esperada =
        QStringLiteral("     6001 02/05/18 5.102 11444777000161 SP ") + E("CLIENTE ITENS", 17) + "   " +
        E("RI-A", 20) + ' ' + E("PRODUTO A", 30) + " 84713012 " + D("2", 6) + ' ' + D("125,00", 10) + ' ' +
        D("18", 4) + ' ' + D("4,0", 5) + " 000 NAC  " + D("250,00", 10) + ' ' + D("45,00", 10) + ' ' +
        D("10,00", 10) + ' ' + D("0,00", 10) + ' ' + D("0,00", 10) + ' ' + D("25,00", 10) + ' ' +
        D("285,00", 12) + ' ' + D("01", 7) + ' ' + D("250,00", 12) + ' ' + D("1,65", 8) + ' ' +
        D("4,13", 10) + ' ' + D("7,60", 11) + ' ' + D("19,00", 10) + "       " + D("77", 7) + ' ';
    EXPECT_TRUE(linhas.contains(esperada)) << linhas.join(u'\n').toStdString();
    // The note without items: one row with the note's values.
    QString semItem;
    for (const QString& l : linhas)
        if (l.startsWith(QLatin1String("     6002"))) semItem = l;
    EXPECT_TRUE(semItem.contains(E("SEM_ITEM", 20) + ' ' + E("SEM_ITEM", 30) + " 00000000 " + D("1", 6) +
                                 ' ' + D("500,00", 10) + ' ' + D("12", 4) + ' ' + D("10,0", 5) +
                                 " 000 NAC  "))
        << semItem.toStdString();
    // Its PIS/COFINS base is the EFD-Contribuições file's: the total less the IPI.
    EXPECT_TRUE(semItem.contains(D("550,00", 12) + ' ' + D("01", 7) + ' ' + D("500,00", 12) + ' ' +
                                 D("1,65", 8) + ' ' + D("8,25", 10) + ' ' + D("7,60", 11)))
        << semItem.toStdString();
}

// A note without items of a company in the cumulative regime shows that regime's rates (it showed 1,65
// and 7,6 whatever the regime).
TEST_F(RelItens, NotaSemItensNasAliquotasDoRegimeCumulativo) {
    const RegimeContribuicoesTeste cumulativa(true);
    QStringList linhas;
    MontaRelatorioItens(Opcoes(), linhas, nullptr);
    QString semItem;
    for (const QString& l : linhas)
        if (l.startsWith(QLatin1String("     6002"))) semItem = l;
    EXPECT_TRUE(semItem.contains(D("550,00", 12) + ' ' + D("01", 7) + ' ' + D("500,00", 12) + ' ' +
                                 D("0,65", 8) + ' ' + D("8,25", 10) + ' ' + D("3,00", 11)))
        << semItem.toStdString();
}

// A note without items shows the PIS/COFINS base the EFD-Contribuições file states for it: a sale's total
// less its IPI and ST and, from 18/05/2021, its ICMS. The listing showed the whole total.
TEST_F(RelItens, NotaSemItensComABaseDoLivro) {
    const struct {
        QDate dia;
        const char* base;
    } casos[] = {{{2018, 5, 20}, "500,00"}, {{2022, 5, 20}, "440,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString());
        ApagaNotas(82005, 82005);
        Nota({.id = 82005,
              .num = 7005,
              .dh = QDateTime(c.dia, QTime(10, 0)),
              .vp = 500,
              .vicms = 60,
              .vipi = 50,
              .fis_cfop = 5102});
        Atualiza("notas",
                 "not_serie=1,not_sem_item='S',not_bc_icms=500,not_vtotal=570,not_v_icms_s=20,"
                 "not_vpis=9.41,not_vcofins=43.32",
                 "not_id=82005");
        OpcoesRelItens o = Opcoes();
        o.notas.d1 = c.dia;
        o.notas.d2 = c.dia.addDays(1);
        QStringList linhas;
        MontaRelatorioItens(o, linhas, nullptr);
        QString semItem;
        for (const QString& l : linhas)
            if (l.startsWith(QLatin1String("     7005"))) semItem = l;
        EXPECT_TRUE(semItem.contains(D("570,00", 12) + ' ' + D("01", 7) + ' ' + D(c.base, 12) + ' ' +
                                     D("1,65", 8) + ' ' + D("9,41", 10) + ' ' + D("7,60", 11)))
            << semItem.toStdString();
    }
}

// Rates keep their decimals in the listing: 20,5 % of ICMS and 3,25 % of IPI, on an item and on a note
// without items whose rates come from its values.
TEST_F(RelItens, ListagemComAliquotasFracionadas) {
    Nota({.id = 82010, .num = 6010, .dh = Dia(6), .vp = 100, .vicms = 20.5, .fis_cfop = 5102});
    Atualiza("notas", "not_serie=1,not_desconto=0,not_vipidevol=0,not_vtotal=103.25", "not_id=82010");
    Item(82010, {.mat = "RI-A", .quant = 1, .prven = 100, .cfop = 5102, .icms = 20.5, .vipi = 3.25});
    Atualiza("itemns", "mat_ipi=3.25,itn_bc_icms=100,itn_vicms=20.5,itn_idx=1", "not_id=82010");
    Nota({.id = 82011, .num = 6011, .dh = Dia(6), .vp = 100, .vicms = 18.45, .vipi = 3.25, .fis_cfop = 5102});
    Atualiza("notas", "not_serie=1,not_bc_icms=90,not_vtotal=103.25", "not_id=82011");
    QStringList linhas;
    MontaRelatorioItens(Opcoes(), linhas, nullptr);
    for (const char* nota : {"     6010", "     6011"}) {
        QString linha;
        for (const QString& l : linhas)
            if (l.startsWith(QLatin1String(nota))) linha = l;
        EXPECT_TRUE(linha.contains(D("100,00", 10) + ' ' + D("20,5", 4) + ' ' + D("3,25", 5) + " 000 "))
            << linha.toStdString();
    }
}

TEST_F(RelItens, PlanilhaLidaDeVoltaComValoresExatos) {
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(Opcoes(), pasta);
    EXPECT_EQ(l[QStringLiteral("A1")].valor, QStringLiteral("Id Nota"));
    EXPECT_EQ(l[QStringLiteral("Y1")].valor, QStringLiteral("F+S+D"));
    EXPECT_EQ(l[QStringLiteral("AG1")].valor, QStringLiteral("Pedido/Req"));
    // Row 3: item A of the sale. Share of freight 100 × 250 / 1000; TOTAL 250 + IPI 10 + 25.
    EXPECT_EQ(l[QStringLiteral("A3")].Numero(), 82001);
    EXPECT_EQ(l[QStringLiteral("C3")].valor, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(l[QStringLiteral("G3")].valor, QStringLiteral("5.102"));
    EXPECT_EQ(l[QStringLiteral("H3")].valor, QStringLiteral("11.444.777/0001-61"));
    EXPECT_EQ(l[QStringLiteral("K3")].valor, QStringLiteral("RI-A"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("N3")].Numero(), 2);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Y3")].Numero(), 25);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Z3")].Numero(), 285);
    EXPECT_EQ(l[QStringLiteral("AA3")].valor, QStringLiteral("01"));
    EXPECT_EQ(l[QStringLiteral("AG3")].valor, QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AK3")].Numero(), 1);
    // Row 4: item B, 750 of products, no IPI: share 75, TOTAL 825.
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Y4")].Numero(), 75);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Z4")].Numero(), 825);
    // Row 6: no freight share without a discount value; only the item's expenses.
    EXPECT_EQ(l[QStringLiteral("E6")].Numero(), 6003);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Y6")].Numero(), 7);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("Z6")].Numero(), 107);
    EXPECT_FALSE(l.Tem(QStringLiteral("A7")));
}

TEST_F(RelItens, SoFaturamentoTiraDaPlanilhaMasNaoDaListagem) {
    OpcoesRelItens o = Opcoes();
    o.soFaturamento = true;
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(o, pasta);
    // The 5.949 item and the 2.101 purchase are no billing.
    QStringList notas;
    for (int r = 2; l.Tem(QStringLiteral("E%1").arg(r)); ++r)
        notas << l[QStringLiteral("E%1").arg(r)].valor;
    EXPECT_EQ(notas, QStringList({"6001", "6001", "6002"}));
    QStringList linhas;
    MontaRelatorioItens(o, linhas, nullptr);
    EXPECT_TRUE(Linhas(linhas).contains(QStringLiteral("6003 RI-A")));
}

TEST_F(RelItens, RevendaDesmarcadaTiraAsLinhasPeloCfopDoItem) {
    OpcoesRelItens o = Opcoes();
    for (auto& t : o.notas.tipos)
        if (t.first == TipoRevenda) t.second = false;
    QStringList linhas;
    MontaRelatorioItens(o, linhas, nullptr);
    EXPECT_EQ(Linhas(linhas), QStringList({"7004 RI-B", "6003 RI-A"}));
}

TEST_F(RelItens, UmProdutoTotalDoItemEResumoDeProdutos) {
    OpcoesRelItens o = Opcoes();
    o.produto = QStringLiteral("RI-A");
    o.ordemProduto = true;
    QStringList linhas;
    MontaRelatorioItens(o, linhas, nullptr);
    ASSERT_EQ(Linhas(linhas), QStringList({"6001 RI-A", "6003 RI-A"}));
    // Quantity 3; value 2 × 125 + IPI 10 + 1 × 100.
    EXPECT_EQ(linhas.last(), D("Total do Ítem:", 89) + D("3", 6) + ' ' + QString(64, u' ') + D("360,00", 10));
    const QStringList resumo = ResumoProdutosItens(Opcoes().notas, {});
    ASSERT_GE(resumo.size(), 3);
    // RI-B: 3 × 250 and 4 × 50 over 7 units.
    EXPECT_EQ(resumo[2], E("RI-B", 30) + ' ' + E("PRODUTO B", 60) + ' ' + D("7", 12) + QString(11, u' ') +
                             D("135,71", 9));
    EXPECT_EQ(ResumoProdutosItens(Opcoes().notas, QStringLiteral("RI-A")).size(), 2);
}

TEST_F(RelItens, RecalculoPisCofinsSemIcms) {
    // Item A recorded the exempt quantity 0 and no simulated one; item B is billing for future delivery to
    // another state with CST 100: 4% over the product's base factor outside the state (0,5).
    Atualiza("itemns", "itn_ipc_quant=0", "not_id=82001 and mat_id='RI-A'");
    Atualiza("itemns", "itn_cfop=6922,cst_id='100'", "not_id=82001 and mat_id='RI-B'");
    Atualiza("notas", "not_uf='RJ'", "not_id=82001");
    OpcoesRelItens o = Opcoes();
    o.recPC = true;
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(o, pasta);
    EXPECT_EQ(l[QStringLiteral("AG1")].valor, QStringLiteral("V. ICMS Virtual"));
    EXPECT_EQ(l[QStringLiteral("AM1")].valor, QStringLiteral("Isenção PIS/COF"));
    EXPECT_EQ(l[QStringLiteral("AM3")].valor, QStringLiteral("S - 0 - "));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AH3")].Numero(), 250);
    // 3 × 250 × 0,5 × 4% = 15 virtual; base 75 + 750 − 135 − 15 = 675.
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AG4")].Numero(), 15);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AH4")].Numero(), 675);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AI4")].Numero(), 11.1375);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AJ4")].Numero(), 51.3);
    // Recorded 12,375 and 57 against the recomputed ones.
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AK4")].Numero(), 1.2375);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AL4")].Numero(), 5.7);
    EXPECT_EQ(l[QStringLiteral("AM4")].valor, QStringLiteral("N -  - "));
}

// The exempt quantities keep their fractions (goods sold by weight): 2,5 is shown as recorded, not as 2.
TEST_F(RelItens, QuantidadeIsentaFracionadaComoGravada) {
    Atualiza("itemns", "itn_ipc_quant=2.5,itn_ipc_quant_simulado=1.25", "not_id=82001 and mat_id='RI-A'");
    OpcoesRelItens o = Opcoes();
    o.recPC = true;
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(o, pasta);
    EXPECT_EQ(l[QStringLiteral("AM3")].valor, QStringLiteral("S - 2,5 - 1,25"));
}

TEST_F(RelItens, RecalculoPisCofinsCasos) {
    struct Caso {
        const char* nome;
        const char* cfop;
        const char* uf;
        const char* cst;
        const char* ie;
        double base, quant, preco, icms, fsd, aliqIpi;
        double virtual_, recalculada;
        const char* empresa = "SP";
        QDate data = QDate(2025, 1, 10);
        const char* uso = "";
    };
    // Company in SP; RI-B has MAT_BC_INT 1 and MAT_BC_FORA 0,5.
    const Caso casos[] = {
        {"sem base", "5.102", "SP", "000", "", 0, 1, 100, 18, 0, 0, 0, 0},
        {"comum", "5.102", "SP", "000", "", 100, 1, 100, 18, 5, 0, 0, 87},
        {"entrega futura interna", "5.922", "SP", "000", "", 100, 1, 100, 0, 0, 0, 18, 82},
        {"interestadual pela tabela", "6.922", "RJ", "000", "", 100, 2, 100, 0, 0, 0, 12, 188},
        // The IPI enters the base when the buyer is its final consumer: no registration (blank or
        // "isento" in any case), or a contributor buying for its own use.
        {"isento soma o IPI", "6.922", "RJ", "000", "ISENTO", 100, 2, 100, 0, 0, 10, 13.2, 186.8},
        {"isento minúsculo soma o IPI", "6.922", "RJ", "000", "isento", 100, 2, 100, 0, 0, 10, 13.2, 186.8},
        {"sem inscrição soma o IPI", "6.922", "RJ", "000", "", 100, 2, 100, 0, 0, 10, 13.2, 186.8},
        {"contribuinte para revenda sem IPI", "6.922", "RJ", "000", "123456789", 100, 2, 100, 0, 0, 10, 12,
         188},
        {"contribuinte para uso soma o IPI", "6.922", "RJ", "000", "123456789", 100, 2, 100, 0, 0, 10, 13.2,
         186.8, "SP", QDate(2025, 1, 10), "C"},
        // Inside Bahia, the internal rate of the note's date: 18 in 2022, not today's 20,5.
        {"entrega futura interna de 2022", "5.922", "BA", "000", "", 100, 1, 100, 0, 0, 0, 18, 82, "BA",
         QDate(2022, 6, 1)},
        {"entrega futura interna de 2024", "5.922", "BA", "000", "", 100, 1, 100, 0, 0, 0, 20.5, 79.5, "BA",
         QDate(2024, 3, 1)},
    };
    const QString empresa = UFEmpresa;
    for (const Caso& c : casos) {
        UFEmpresa = QString::fromLatin1(c.empresa);
        LinhaRelItens l;
        l.dh = QDateTime(c.data, QTime(10, 0));
        l.produto = QStringLiteral("RI-B");
        l.cfop = QString::fromLatin1(c.cfop);
        l.uf = QString::fromLatin1(c.uf);
        l.cst = QString::fromLatin1(c.cst);
        l.cfIe = QString::fromLatin1(c.ie);
        l.usoDest = QString::fromLatin1(c.uso);
        l.basePC = Moeda::DeDouble(c.base);
        l.quant = Moeda::DeDouble(c.quant);
        l.preco = Moeda::DeDouble(c.preco);
        l.valor = l.quant * l.preco;
        l.icms = Moeda::DeDouble(c.icms);
        l.fsd = Moeda::DeDouble(c.fsd);
        l.aliqIpi = Moeda::DeDouble(c.aliqIpi);
        l.aliqPis = Moeda::DeDouble(1.65);
        const RecalculoPC r = RecalculaPisCofins(l);
        EXPECT_EQ(r.icmsVirtual, Moeda::DeDouble(c.virtual_)) << c.nome;
        EXPECT_EQ(r.base, Moeda::DeDouble(c.recalculada)) << c.nome;
        EXPECT_EQ(r.pis, Moeda::DeDouble(c.recalculada) * Moeda::DeDouble(1.65) / Moeda(100)) << c.nome;
    }
    UFEmpresa = empresa;
}

TEST_F(RelItens, IpiPresumidoDaFilialNaCompraDoAmazonas) {
    InterruptorTeste filial(QStringLiteral("IpiPresumido"), QStringLiteral("11222333000181"));
    // A second item of the purchase whose NCM has no TIPI row.
    ExecutaTeste("delete from ta_tipi where ncm='84713012'");
    Item(82004, {.mat = "RI-A", .quant = 1, .prven = 100, .cfop = 2101});
    Atualiza("itemns", "itn_idx=2", "not_id=82004 and mat_id='RI-A'");
    OpcoesRelItens o = Opcoes();
    QTemporaryDir pasta;
    // A blank row, the title and the item.
    const PlanilhaLida l = Planilha(o, pasta, 3);
    EXPECT_EQ(l[QStringLiteral("AM1")].valor, QStringLiteral("Percentual IPI Presumido"));
    const struct {
        const char* linha;
        const char* produto;
        double percentual, aliquota, valor;
    } casos[] = {
        // The 2.101 purchase, 4 × 50 at TIPI 15%, all of it from AM.
        {"2", "RI-B", 100, 15, 30},
        // No TIPI row: no presumed IPI, never a negative one.
        {"3", "RI-A", 0, 0, 0},
        // A sale row gets zeros.
        {"4", "RI-A", 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        const QString n = QString::fromLatin1(c.linha);
        EXPECT_EQ(l["K" + n].valor, QString::fromLatin1(c.produto));
        EXPECT_DOUBLE_EQ(l["AM" + n].Numero(), c.percentual);
        EXPECT_DOUBLE_EQ(l["AN" + n].Numero(), c.aliquota);
        EXPECT_DOUBLE_EQ(l["AO" + n].Numero(), c.valor);
    }
    // The item left out is named under the sheet.
    QStringList nota;
    for (int linha = 8; linha <= 20; ++linha)
        if (l.Tem("A" + QString::number(linha))) nota << l["A" + QString::number(linha)].valor;
    EXPECT_EQ(nota, QStringList({"Sem IPI presumido, o NCM não tem alíquota na tabela TIPI:",
                                 "Nota 7004, ítem 2, produto RI-A, NCM 8471.30.12"}));

    LinhaRelItens sem;
    sem.cfop = QStringLiteral("1.101");
    sem.ncm = QStringLiteral("00000001");
    sem.quant = 1;
    sem.preco = sem.valor = 100;
    const IpiPresumido p = CalculaIpiPresumido(sem);
    EXPECT_TRUE(p.semTipi);
    EXPECT_EQ(p.aliquota, Moeda(0));
    EXPECT_EQ(p.valor, Moeda(0));
}

TEST_F(RelItens, RecalculoSTSoParaVendaDaBahiaParaSergipe) {
    ExecutaTeste("delete from ta_mva_se where mva_id=82901");
    ExecutaTeste(
        "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(82901,'22021000',40,'v0017')");
    UFEmpresa = QStringLiteral("BA");
    auto venda = [] {
        LinhaRelItens l;
        l.cst = QStringLiteral("010");
        l.cfIe = QStringLiteral("271234567");
        l.itn_cfop = 6102;
        l.uf = QStringLiteral("SE");
        l.ncm = QStringLiteral("2202.10.00");
        l.dh = Dia(10);
        l.total = 1000;
        l.bcIcms = 1000;
        return l;
    };
    {
        // Not one of the branches that see the option.
        EXPECT_EQ(RecalculaSTSergipe(venda()).mva, Moeda(0));
    }
    InterruptorTeste filial(QStringLiteral("RecalculoST"), QStringLiteral("11222333000181"));
    const RecalculoST r = RecalculaSTSergipe(venda());
    // Sergipe's 40% adjusted to the 12% operation against its internal 18%.
    EXPECT_EQ(r.mva, Moeda::DeDouble(50.24));
    EXPECT_EQ(r.base, Moeda::DeDouble(1502.4));
    EXPECT_EQ(r.st, Moeda::DeDouble(1502.4 * 0.18 - 120));
    EXPECT_FALSE(r.semMva);
    {
        // The whole own ICMS is deducted, and a deduction above the ST leaves none (it read -89,57).
        LinhaRelItens l = venda();
        l.bcIcms = 3000;
        EXPECT_EQ(RecalculaSTSergipe(l).st, Moeda(0));
    }
    {
        // Under ST in Sergipe but without a margin row: nothing recomputed and said so (the -1 of "no
        // margin" was taken as a margin: base 990).
        LinhaRelItens l = venda();
        l.ncm = QStringLiteral("1905.90.90");
        const RecalculoST n = RecalculaSTSergipe(l);
        EXPECT_TRUE(n.semMva);
        EXPECT_EQ(n.mva, Moeda(0));
        EXPECT_EQ(n.base, Moeda(0));
        EXPECT_EQ(n.st, Moeda(0));
    }
    struct Caso {
        const char* nome;
        std::function<void(LinhaRelItens&)> muda;
    };
    const Caso casos[] = {
        {"situação 20", [](LinhaRelItens& l) { l.cst = QStringLiteral("020"); }},
        {"entrada", [](LinhaRelItens& l) { l.itn_cfop = 2102; }},
        {"outro estado", [](LinhaRelItens& l) { l.uf = QStringLiteral("AL"); }},
        {"não contribuinte", [](LinhaRelItens& l) { l.cfIe = QStringLiteral("ISENTO"); }},
        {"isento minúsculo", [](LinhaRelItens& l) { l.cfIe = QStringLiteral("isento"); }},
        {"sem inscrição", [](LinhaRelItens& l) { l.cfIe.clear(); }},
        {"fora da lista", [](LinhaRelItens& l) { l.ncm = QStringLiteral("84713012"); }},
    };
    for (const Caso& c : casos) {
        LinhaRelItens l = venda();
        c.muda(l);
        const RecalculoST n = RecalculaSTSergipe(l);
        EXPECT_EQ(n.base, Moeda(0)) << c.nome;
        EXPECT_EQ(n.st, Moeda(0)) << c.nome;
    }
}

// The recomputed ST base is the note's own: the item's operation with its share of the note's freight as the
// note splits it. The report took its own share: none on a note without a discount recorded (1.502,40 and
// 138,43 for the first), a third of the freight where the note gives the first item the cent left over.
TEST_F(RelItens, RecalculoSTComOFreteComoANotaORateia) {
    ExecutaTeste("delete from ta_mva_se where mva_id=82901");
    ExecutaTeste(
        "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(82901,'22021000',40,'v0017')");
    UFEmpresa = QStringLiteral("BA");
    InterruptorTeste filial(QStringLiteral("RecalculoST"), QStringLiteral("11222333000181"));
    Material(QStringLiteral("RI-S"), QStringLiteral("2202.10.00"), QStringLiteral("REFRIGERANTE"));
    Nota({.id = 82015, .num = 6015, .dh = Dia(6), .uf = "SE", .vp = 1000, .frete = 100, .fis_cfop = 6102});
    Item(82015, {.mat = "RI-S", .prven = 1000, .cst = "010", .cfop = 6102, .icms = 12, .bcIcms = 1100});
    Nota({.id = 82016, .num = 6016, .dh = Dia(7), .uf = "SE", .vp = 300, .frete = 100, .fis_cfop = 6102});
    Atualiza("notas", "not_desconto=0,not_vipidevol=0", "not_id=82016");
    for (double bc : {133.34, 133.33, 133.33})
        Item(82016, {.mat = "RI-S", .prven = 100, .cst = "010", .cfop = 6102, .icms = 12, .bcIcms = bc});
    OpcoesRelItens o = Opcoes();
    o.recST = true;
    const QStringList cabecalho = CabecalhoPlanilhaItens(o);
    const auto coluna = [&cabecalho](const QString& titulo) {
        int n = int(cabecalho.indexOf(titulo)) + 1;
        QString letras;
        for (; n > 0; n = (n - 1) / 26)
            letras.prepend(QChar(u'A' + (n - 1) % 26));
        return letras;
    };
    const QString base = coluna(QStringLiteral("Recalculo BC ST")),
                  st = coluna(QStringLiteral("Recalculo ST"));
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(o, pasta);
    QList<int> linhas;
    for (int r = 2; l.Tem(QStringLiteral("A%1").arg(r)); ++r)
        if (l[QStringLiteral("A%1").arg(r)].Numero() >= 82015) linhas << r;
    ASSERT_EQ(linhas.size(), 4);
    // Sergipe's 40 % adjusted to the 12 % operation against its internal 18 %: 50,24; the own ICMS, 12 % of
    // the item's base, deducted.
    const struct {
        double base, st;
    } casos[] = {
        {1652.64, 165.48}, // 1.100 x 1,5024; 297,4752 - 132
        {200.33, 20.06},   // 133,34 x 1,5024 = 200,330016
        {200.32, 20.06},   // 133,33 x 1,5024 = 200,315 in the note's four decimals
        {200.32, 20.06},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QString r = QString::number(linhas[k]);
        EXPECT_NEAR(l[base + r].Numero(), casos[k].base, 1e-9);
        EXPECT_NEAR(l[st + r].Numero(), casos[k].st, 1e-9);
    }
}

TEST_F(RelItens, FormularioListaTodosPorDataComResumoDeProdutos) {
    // The form starts with the items report installed, and the monthly chain runs it for last month.
    EXPECT_TRUE(static_cast<bool>(TfrmRES::Itens().Monta));
    EXPECT_TRUE(static_cast<bool>(EtapasMensalSpedc().RelatorioNotas));
    QStringList listagem;
    const auto anterior = MostraListagem;
    MostraListagem = [&listagem](const QStringList& l) { listagem = l; };
    {
        TfrmRES f;
        f.chkSaidas->setChecked(true);
        f.setTipo(1);
        f.cbxEx->setChecked(false);
        f.edtD1->setText(QStringLiteral("01/05/2018"));
        f.edtD2->setText(QStringLiteral("31/05/2018"));
        Roteiro().RespondeSN(true, QStringLiteral("Deseja exibir também o preço de custo?"));
        Roteiro().RespondeSN(false, QStringLiteral("Escolha a Opção:"));
        Roteiro().RespondeSN(true, QStringLiteral("Escolha a Ordenação:"));
        Roteiro().RespondeSN(false, QStringLiteral("resumo por CFOP"));
        f.cmdLClick();
    }
    MostraListagem = anterior;
    EXPECT_TRUE(listagem.contains(CabecalhoListagemItens({.custo = true})));
    // Exits only, by date: the purchase is left out.
    EXPECT_EQ(Linhas(listagem), QStringList({"6001 RI-A", "6001 RI-B", "6002 SEM_ITEM", "6003 RI-A"}));
    EXPECT_TRUE(listagem.contains(QStringLiteral("Produto                        Descrição       "
                                                 "                                               Quantidade"
                                                 "         Valor Medio")));
}

TEST_F(RelItens, UltimaEntradaDasLinhasDeSaida) {
    Nota({.id = 82005, .num = 7005, .dh = Dia(1), .es = "E", .vp = 400, .fis_cfop = 1102});
    Atualiza("notas", "not_serie=1,not_vtotal=400,not_ct=102", "not_id=82005");
    Destino(82005, "FORNECEDOR SP");
    Item(82005, {.mat = "RI-A", .quant = 10, .prven = 40, .cfop = 1102, .icms = 18, .vipi = 20});
    Atualiza("itemns", "itn_vicms=72", "not_id=82005");
    OpcoesRelItens o = Opcoes();
    o.ultimaEntrada = true;
    QTemporaryDir pasta;
    const PlanilhaLida l = Planilha(o, pasta);
    EXPECT_EQ(l[QStringLiteral("AM1")].valor, QStringLiteral("Nota ENTRADA"));
    EXPECT_EQ(l[QStringLiteral("AU1")].valor, QStringLiteral("ST UNIT ENTRADA "));
    // Row 2 is the purchase itself: an entry row leaves the cells empty.
    EXPECT_EQ(l[QStringLiteral("E2")].Numero(), 7005);
    EXPECT_FALSE(l.Tem(QStringLiteral("AM2")));
    // Row 4: the sale of RI-A after that purchase.
    EXPECT_EQ(l[QStringLiteral("K4")].valor, QStringLiteral("RI-A"));
    EXPECT_EQ(l[QStringLiteral("AM4")].Numero(), 7005);
    EXPECT_EQ(l[QStringLiteral("AO4")].valor, QStringLiteral("1102"));
    EXPECT_EQ(l[QStringLiteral("AP4")].valor, QStringLiteral("FORNECEDOR SP"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AQ4")].Numero(), 40);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AS4")].Numero(), 18);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AT4")].Numero(), 7.2);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AV4")].Numero(), 2);
    // Row 5: RI-B was bought only after the sale: number 0 and zeros.
    EXPECT_EQ(l[QStringLiteral("K5")].valor, QStringLiteral("RI-B"));
    EXPECT_EQ(l[QStringLiteral("AM5")].Numero(), 0);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("AQ5")].Numero(), 0);
}

TEST_F(RelItens, ExecucaoAutomaticaGravaAsLinhasDoMesPassado) {
    DataHoraServidor = QDateTime(QDate(2018, 6, 10), QTime(8, 0));
    const auto envioAnterior = TfrmRES::EnviaArquivoAutomatico();
    TfrmRES::EnviaArquivoAutomatico() = [](const QString&) { return true; };
    QString arquivo;
    {
        TfrmRES f;
        f.automatico = 1;
        f.FormActivate();
        arquivo = f.ArquivoAutomatico();
    }
    TfrmRES::EnviaArquivoAutomatico() = envioAnterior;
    ASSERT_FALSE(arquivo.isEmpty());
    const PlanilhaLida l = LePlanilha(arquivo);
    int cabecalho = 0;
    for (int r = 1; r < 20 && cabecalho == 0; ++r)
        if (l[QStringLiteral("A%1").arg(r)].valor == u"Id Nota") cabecalho = r;
    ASSERT_GT(cabecalho, 0);
    // No cost column in an automatic run; every item of May, entries first.
    EXPECT_EQ(l[QStringLiteral("O%1").arg(cabecalho)].valor, QStringLiteral("Valor"));
    QStringList notas;
    for (int r = cabecalho + 1; l.Tem(QStringLiteral("E%1").arg(r)); ++r)
        notas << l[QStringLiteral("E%1").arg(r)].valor;
    EXPECT_EQ(notas, QStringList({"7004", "6001", "6001", "6002", "6003"}));
    QFile::remove(arquivo);
}

TEST_F(RelItens, UmItemEscolhidoOuBuscaCancelada) {
    QString escolhido, titulo;
    const auto interceptadorAnterior =
        InstalaInterceptadorFormularios([&](QDialog& d, const QString&) -> int {
            auto* b = qobject_cast<TfrmLocaliza2*>(&d);
            EXPECT_TRUE(b) << d.metaObject()->className();
            if (!b) return int(QDialog::Rejected);
            titulo = b->lab->text();
            QAbstractItemModel* m = b->grd->model();
            while (m->canFetchMore(QModelIndex()))
                m->fetchMore(QModelIndex());
            int coluna = 0;
            if (auto* consulta = qobject_cast<QSqlQueryModel*>(m))
                coluna = qMax(0, consulta->record().indexOf(b->campo));
            for (int linha = 0; !escolhido.isEmpty() && linha < m->rowCount(); ++linha)
                if (b->grd->TextoCelula(m->index(linha, coluna)).trimmed() == escolhido) {
                    b->grd->setCurrentIndex(m->index(linha, 0));
                    b->Seguir();
                    return int(QDialog::Accepted);
                }
            b->cmdCancelar->click();
            return int(QDialog::Rejected);
        });
    QStringList listagem;
    const auto anterior = MostraListagem;
    MostraListagem = [&listagem](const QStringList& l) { listagem = l; };
    auto roda = [&](const QString& produto) {
        escolhido = produto;
        listagem.clear();
        TfrmRES f;
        f.chkSaidas->setChecked(true);
        f.setTipo(1);
        f.cbxEx->setChecked(false);
        f.edtD1->setText(QStringLiteral("01/05/2018"));
        f.edtD2->setText(QStringLiteral("31/05/2018"));
        Roteiro().RespondeSN(false, QStringLiteral("preço de custo"));
        Roteiro().RespondeSN(true, QStringLiteral("Escolha a Opção:"));
        Roteiro().RespondeSN(false, QStringLiteral("resumo por CFOP"));
        f.cmdLClick();
    };
    auto resumo = [&listagem] {
        QStringList produtos;
        for (const QString& l : listagem)
            if (l.startsWith(QLatin1String("RI-"))) produtos << l.left(30).trimmed();
        return produtos;
    };
    roda(QStringLiteral("RI-A"));
    EXPECT_EQ(titulo, QStringLiteral("Escolha o ítem:"));
    EXPECT_EQ(Linhas(listagem), QStringList({"6001 RI-A", "6003 RI-A"}));
    EXPECT_TRUE(std::any_of(listagem.begin(), listagem.end(), [](const QString& l) {
        return l.trimmed().startsWith(QStringLiteral("Total do Ítem:"));
    }));
    EXPECT_EQ(resumo(), QStringList({"RI-A"}));
    // Cancelled: no item rows, the summary of every product still follows.
    roda({});
    EXPECT_TRUE(Linhas(listagem).isEmpty());
    EXPECT_EQ(resumo(), QStringList({"RI-A", "RI-B"}));
    MostraListagem = anterior;
    InstalaInterceptadorFormularios(interceptadorAnterior);
}

} // namespace
