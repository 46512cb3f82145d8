#include "core/varglobal.h"
#include "notes/declaracao_exportacao.h"
#include "platform/codepage.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"
#include "tests/taxbooks/exportacao_apoio.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>

#include "tests/taxbooks/impressao_qt.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

// One INVENTARIO row; `p_id` 0 leaves the owner null.
// One INVENTARIO row; `p_id` 0 leaves the owner null. The balance as SQL writes it ("2.5").
void InsereInventario(int id, int mes, int ano, const QString& prop, const QString& mat_id,
                      const QString& saldo, const QString& custo, int p_id = 0) {
    ExecutaTeste(QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,"
                                "inv_saldo,inv_custo,p_id) values (%1,%2,%3,'%4','%5',%6,%7,%8)")
                     .arg(id)
                     .arg(ano)
                     .arg(mes)
                     .arg(prop, mat_id, saldo)
                     .arg(custo, p_id ? QString::number(p_id) : QStringLiteral("null")));
}

void InsereInventario(int id, int mes, int ano, const QString& prop, const QString& mat_id, int saldo,
                      const QString& custo, int p_id = 0) {
    InsereInventario(id, mes, ano, prop, mat_id, QString::number(saldo), custo, p_id);
}

ExecucaoSpedFiscal Periodo(QDate ini) {
    ExecucaoSpedFiscal e;
    e.ini = ini;
    e.fim = ini.addMonths(1).addDays(-1);
    return e;
}

class BlocosFinaisSpedFiscal : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override {
        PreparaArquivo(QDateTime(QDate(2042, 8, 10), QTime(9, 0)));
        InsereUnidade(QStringLiteral("EF5"), QStringLiteral("Unidade Blocos"));
        InsereMaterialSped(540001, QStringLiteral("H1A"), QStringLiteral("Chapa"), QStringLiteral("ef5"),
                           QStringLiteral("7208.10.00"), QStringLiteral("0"));
        InsereMaterialSped(540002, QStringLiteral("H1B"), QStringLiteral("Bobina"), QStringLiteral("EF5"),
                           QStringLiteral("7208.25.00"), QStringLiteral("0"));
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("delete from inventario where inv_id between 540000 and 540999"));
        ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in (540001,540002)"));
        ExecutaTeste(QStringLiteral("delete from unidade_m where un_id='EF5'"));
        ArquivoSpedFiscalTeste::TearDown();
    }
};

// Every 9900 count matches the lines of its register, and 9990 and 9999 close the file.
void ConfereBloco9(const QStringList& linhas) {
    QHash<QString, int> contagem;
    for (const QString& l : linhas)
        ++contagem[RegistroDaLinha(l)];
    int distintos = 0;
    for (const QString& l : linhas) {
        if (RegistroDaLinha(l) != u"9900") continue;
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[3].toInt(), contagem.value(c[2])) << l.toStdString();
        ++distintos;
    }
    EXPECT_EQ(distintos, contagem.size());
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
}

// The lines from the first of `inicio` up to the first 9001 line.
QStringList DesdeAte9(const QStringList& linhas, const QString& inicio) {
    const qsizetype a = linhas.indexOf(inicio);
    const qsizetype b = linhas.indexOf(QStringLiteral("|9001|0|"));
    if (a < 0 || b < a) return {};
    return linhas.mid(a, b - a);
}

TEST_F(BlocosFinaisSpedFiscal, FevereiroComInventarioDeDezembroEBlocosEmOrdem) {
    InsereParticipante({.id = 540001, .nome = QStringLiteral("Dono Do Estoque")});
    // An own line that carries a person anyway names no party (COD_PART only for holders 1 and 2).
    InsereInventario(540001, 12, 2040, QStringLiteral("0"), QStringLiteral("H1A"), 3,
                     QStringLiteral("10.1234567"), 540001);
    InsereInventario(540002, 12, 2040, QStringLiteral("2"), QStringLiteral("H1B"), 2, QStringLiteral("5.5"),
                     540001);
    InsereInventario(540003, 11, 2040, QStringLiteral("0"), QStringLiteral("H1B"), 9, QStringLiteral("1"));
    InsereApuracaoEfd(2, 2041);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(2, 2041));
    const QStringList linhas = Linhas();
    const qsizetype b = linhas.indexOf(QStringLiteral("|B001|1|"));
    ASSERT_GT(b, 0);
    EXPECT_EQ(RegistroDaLinha(linhas[b - 1]), QStringLiteral("0990"));
    EXPECT_EQ(linhas[b + 1], QStringLiteral("|B990|2|"));
    EXPECT_EQ(RegistroDaLinha(linhas[b + 2]), QStringLiteral("C001"));
    EXPECT_EQ(DesdeAte9(linhas, QStringLiteral("|G001|1|")),
              QStringList({"|G001|1|", "|G990|2|", "|H001|0|", "|H005|31122040|41,37|01|",
                           // VL_UNIT keeps the cost's six decimals (was cut to four: 10,1235)
                           "|H010|H1A|EF5|3|10,123457|30,37|0|||00001|30,37|",
                           "|H010|H1B|EF5|2|5,5|11|2|540001||00001|11|", "|H990|5|", "|K001|1|", "|K990|2|",
                           "|1001|0|", "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|", "|1990|3|"}));
    // The owner of others' stock and both products reach block 0.
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("|0150|540001|Dono Do Estoque|"));
    }));
    for (const char* item : {"|0200|H1A|", "|0200|H1B|"})
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [item](const QString& l) {
            return l.startsWith(QLatin1String(item));
        })) << item;
    ConfereBloco9(linhas);
}

// VL_UNIT with the six decimals of the cost: QTD × VL_UNIT agrees with VL_ITEM to the cent, where four
// decimals missed it by up to half a real.
TEST_F(BlocosFinaisSpedFiscal, ValorUnitarioComSeisDecimaisFechaComOValorDoItem) {
    struct Caso {
        int saldo;
        const char* custo;
        const char* unitario;
        const char* item;
    };
    const Caso casos[] = {{1000, "1.234567", "1,234567", "1234,57"},
                          {9999, "0.123449", "0,123449", "1234,37"},
                          {250, "12.5", "12,5", "3125"},
                          {7, "3.3333333", "3,333333", "23,33"},
                          {100000, "0.000049", "0,000049", "4,9"}};
    int id = 540040, ano = 2030;
    for (const Caso& c : casos) {
        // Each its own December: a product has one inventory row a month.
        InsereInventario(++id, 12, ++ano, QStringLiteral("0"), QStringLiteral("H1A"), c.saldo,
                         QLatin1String(c.custo));
        ExecucaoSpedFiscal e = Periodo(QDate(ano + 1, 2, 1));
        InventarioSpedFiscal(e);
        ASSERT_EQ(e.inventario.size(), 1);
        const QStringList campos = e.inventario[0].split(u'|');
        SCOPED_TRACE(e.inventario[0].toStdString());
        EXPECT_EQ(campos.value(5), QLatin1String(c.unitario));
        EXPECT_EQ(campos.value(6), QLatin1String(c.item));
        // What the validation program multiplies, worked in millionths.
        const qint64 unitario = qRound64(QString(campos.value(5)).replace(u',', u'.').toDouble() * 1e6);
        const qint64 item = qRound64(QString(campos.value(6)).replace(u',', u'.').toDouble() * 100);
        EXPECT_LE(std::llabs(qint64(c.saldo) * unitario / 10000 - item), 1);
    }
}

// A valid export note of the month with no declaration typed can't have its 1100, so its month is refused
// naming it by model, series and number, before anything is written (a file without it would deny the
// export in 1010's IND_EXP). A cancelled export exports nothing and asks for none. An indirect export is
// refused as well: its 1110 can't be made.
TEST_F(BlocosFinaisSpedFiscal, ExportacaoSemDeclaracaoRecusadaPeloNumero) {
    const auto exportacao = [](int id, QDate dia, double numero, const QString& extra) {
        InsereNotaEfd({.id = id,
                       .data = dia,
                       .uf = QStringLiteral("EX"),
                       .cfop = 7101,
                       .numero = numero,
                       .vtotal = 100,
                       .vp = 100,
                       .extra = extra});
        InsereItemEfd(id, {.matId = QStringLiteral("H1A"),
                           .cfop = 7101,
                           .cst = QStringLiteral("041"),
                           .quant = 1,
                           .prven = 100});
    };
    exportacao(540091, QDate(2041, 5, 12), 4711, {});
    exportacao(540092, QDate(2041, 5, 14), 4712, QStringLiteral("not_dh_c='2041-05-15 10:00:00'"));
    InsereApuracaoEfd(5, 2041);
    Roteiro().EsperaMensagem(QStringLiteral("O arquivo de 05/2041 não foi gerado: as notas de exportação "
                                            "sem a declaração de exportação são modelo 55, série 1, número "
                                            "4711.\rO registro 1100 pede"));
    EXPECT_FALSE(Gera(5, 2041));

    // A trading company's export of goods bought for it (7501) is indirect: its 1110 names the notes received
    // with the specific end of export, which the system does not register; the month is refused naming it.
    InsereNotaEfd({.id = 540094,
                   .data = QDate(2041, 7, 3),
                   .uf = QStringLiteral("EX"),
                   .cfop = 7501,
                   .numero = 4720,
                   .vtotal = 100,
                   .vp = 100});
    InsereItemEfd(540094, {.matId = QStringLiteral("H1A"),
                           .cfop = 7501,
                           .cst = QStringLiteral("041"),
                           .quant = 1,
                           .prven = 100});
    InsereApuracaoEfd(7, 2041);
    Roteiro().EsperaMensagem(
        QStringLiteral("as notas de exportação indireta (CFOP 7.501) modelo 55, série 1, "
                       "número 4720 pedem o registro 1110"));
    EXPECT_FALSE(Gera(7, 2041));
    RemoveApuracoesEfd();
    ExecutaTeste("delete from itemns where not_id in(540091,540092,540094)");
    ExecutaTeste("delete from notas where not_id in(540091,540092,540094)");
}

// The export's declaration, typed on its note, goes in the file of the month its clearance (averbação)
// concludes the export (Guia Prático EFD ICMS/IPI 3.1, 1100: "deve ser preenchido no mês em que se
// concluir a exportação"; 1010 IND_EXP: "Ocorreu averbação (conclusão) de exportação no período"): a note
// of May cleared on 2 June is in June's 1100, with its items in 1105 and 0200; May's file has none. Once
// June is closed the declaration stays as filed.
TEST_F(BlocosFinaisSpedFiscal, ExportacaoNoMesDaAverbacao) {
    const QString chave = QStringLiteral("35430512345678000195550010000047121000047120");
    InsereNotaEfd({.id = 540093,
                   .data = QDate(2043, 5, 20),
                   .uf = QStringLiteral("EX"),
                   .cfop = 7102,
                   .numero = 4712,
                   .vtotal = 300,
                   .vp = 300,
                   .extra = QStringLiteral("not_chave_nfe='") + chave + u'\''});
    for (const char* item : {"H1A", "H1B", "H1A"})
        InsereItemEfd(540093, {.matId = QLatin1String(item),
                               .cfop = 7102,
                               .cst = QStringLiteral("041"),
                               .quant = 1,
                               .prven = 100});
    InsereDestino(540093, {.documento = {},
                           .nome = QStringLiteral("IMPORTER INC"),
                           .municipio = QStringLiteral("EXTERIOR"),
                           .uf = QStringLiteral("EX"),
                           .cep = {},
                           .cmun = 9999999,
                           .pais = 2496});
    const DeclaracaoExportacao d{.tipo = QStringLiteral("2"),
                                 .numero = QStringLiteral("43BR0000012345"),
                                 .data = QDate(2043, 5, 21),
                                 .conhecimento = QStringLiteral("MSCU1234567"),
                                 .dataConhecimento = QDate(2043, 5, 28),
                                 .tipoConhecimento = QStringLiteral("10"),
                                 .averbacao = QDate(2043, 6, 2)};
    ASSERT_EQ(FalhaDeclaracaoExportacao(d, QDate(2043, 5, 20)), QString());
    ASSERT_TRUE(GravaDeclaracaoExportacao(540093, d, std::nullopt))
        << Roteiro().Mensagens().join(u'|').toStdString();
    InsereApuracaoEfd(5, 2043);
    InsereApuracaoEfd(6, 2043);

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2043));
    EXPECT_EQ(DesdeAte9(Linhas(), QStringLiteral("|1001|0|")),
              QStringList({"|1001|0|", "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|", "|1990|3|"}));

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2043));
    const QStringList linhas = Linhas();
    // 1100: IND_DOC 2 DU-E, NRO_DE, DT_DE, NAT_EXP 0 direct, NRO_RE and DT_RE only for a DE, CHC_EMB, DT_CHC,
    // DT_AVB, TP_CHC 10 BL, PAIS 249 (Siscomex's United States, the Central Bank's 2496 without its check
    // digit); 1105 per item exported: COD_MOD, SERIE (the key's three digits, as C100 states it), NUM_DOC,
    // CHV_NFE, DT_DOC, COD_ITEM
    EXPECT_EQ(DesdeAte9(linhas, QStringLiteral("|1001|0|")),
              QStringList({"|1001|0|", "|1010|S|N|N|N|N|N|N|N|N|N|N|N|N|",
                           "|1100|2|43BR0000012345|21052043|0|||MSCU1234567|28052043|02062043|10|249|",
                           "|1105|55|001|4712|" + chave + "|20052043|H1A|",
                           "|1105|55|001|4712|" + chave + "|20052043|H1B|", "|1990|6|"}));
    for (const char* item : {"|0200|H1A|", "|0200|H1B|"})
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [item](const QString& l) {
            return l.startsWith(QLatin1String(item));
        })) << item;
    ConfereBloco9(linhas);

    // filed: the closed month keeps it
    DeclaracaoExportacao outra = d;
    outra.averbacao = QDate(2043, 6, 3);
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(GravaDeclaracaoExportacao(540093, outra, d));
    EXPECT_EQ(LeDeclaracaoExportacao(540093).value_or(DeclaracaoExportacao{}).averbacao, QDate(2043, 6, 2));
    RemoveApuracoesEfd();
    ExecutaTeste("delete from notas_exportacao where not_id=540093");
    ExecutaTeste("delete from notas_dest where not_id=540093");
    ExecutaTeste("delete from itemns where not_id=540093");
    ExecutaTeste("delete from notas where not_id=540093");
}

TEST_F(BlocosFinaisSpedFiscal, MesComumSoAberturasSemDados) {
    InsereInventario(540011, 12, 2040, QStringLiteral("0"), QStringLiteral("H1A"), 3, QStringLiteral("1"));
    InsereApuracaoEfd(3, 2041);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(3, 2041));
    const QStringList linhas = Linhas();
    EXPECT_EQ(DesdeAte9(linhas, QStringLiteral("|G001|1|")),
              QStringList({"|G001|1|", "|G990|2|", "|H001|1|", "|H990|2|", "|K001|1|", "|K990|2|", "|1001|0|",
                           "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|", "|1990|3|"}));
    EXPECT_FALSE(std::any_of(linhas.begin(), linhas.end(),
                             [](const QString& l) { return l.startsWith(QStringLiteral("|0200|H1A|")); }));
    ConfereBloco9(linhas);
}

TEST_F(BlocosFinaisSpedFiscal, FevereiroSemInventarioTotalZero) {
    ExecucaoSpedFiscal e = Periodo(QDate(2039, 2, 1));
    InventarioSpedFiscal(e);
    GeraBlocosGHK1SpedFiscal(e);
    EXPECT_EQ(e.arquivo.mid(2, 3), QStringList({"|H001|0|", "|H005|31122038|0|01|", "|H990|3|"}));
}

TEST_F(BlocosFinaisSpedFiscal, ValorDoItemParaIrDesde2015) {
    InsereInventario(540021, 12, 2013, QStringLiteral("0"), QStringLiteral("H1A"), 4, QStringLiteral("2.5"));
    InsereInventario(540022, 12, 2014, QStringLiteral("0"), QStringLiteral("H1A"), 4, QStringLiteral("2.5"));
    ExecucaoSpedFiscal e2014 = Periodo(QDate(2014, 2, 1));
    InventarioSpedFiscal(e2014);
    EXPECT_EQ(e2014.inventario, QStringList({"|H010|H1A|EF5|4|2,5|10|0|||00001|"}));
    ExecucaoSpedFiscal e2015 = Periodo(QDate(2015, 2, 1));
    InventarioSpedFiscal(e2015);
    EXPECT_EQ(e2015.inventario, QStringList({"|H010|H1A|EF5|4|2,5|10|0|||00001|10|"}));
    EXPECT_EQ(e2015.colecoes.itens, QStringList({"H1A"}));
}

// A product counted by weight: H010 and K200 state the balance's fractions (QTD has three decimals) and
// VL_ITEM is that balance times the cost, where the whole-number column had rounded 2,5 kg to 3.
TEST_F(BlocosFinaisSpedFiscal, SaldoPorPesoComSuasFracoes) {
    InsereInventario(540051, 12, 2025, QStringLiteral("0"), QStringLiteral("H1A"), QStringLiteral("2.5"),
                     QStringLiteral("12.34"));
    InsereInventario(540052, 12, 2025, QStringLiteral("0"), QStringLiteral("H1B"), QStringLiteral("1250.125"),
                     QStringLiteral("0.8"));
    ExecucaoSpedFiscal e = Periodo(QDate(2026, 2, 1));
    InventarioSpedFiscal(e);
    EXPECT_EQ(e.inventario, QStringList({"|H010|H1A|EF5|2,5|12,34|30,85|0|||00001|30,85|",
                                         "|H010|H1B|EF5|1250,125|0,8|1000,1|0|||00001|1000,1|"}));
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    ExecucaoSpedFiscal dez = Periodo(QDate(2025, 12, 1));
    GeraBlocoKSpedFiscal(dez);
    EXPECT_EQ(dez.blocoK.mid(3, 2),
              QStringList({"|K200|31122025|H1A|2,5|0||", "|K200|31122025|H1B|1250,125|0||"}));
}

// H010 and K200 take each inventory row by its item's type (0200 TIPO_ITEM, from MAT_TIPOP): K200 only
// 00 to 06 and 10, the validator refusing 07, 08 and 99 (Guia Prático EFD ICMS/IPI, K200 field 03); H010
// the printed book's goods, without fixed assets (08), which are no stock, and without a row holding
// nothing (Guia, H010; the book, Convênio SINIEF s/nº 1970, art. 63).
TEST_F(BlocosFinaisSpedFiscal, InventarioPeloTipoDoItem) {
    const struct {
        int pk;
        const char *id, *tipop, *saldo;
        bool h010, k200;
    } casos[] = {
        {540061, "H2A", "0", "4", true, true},   // raw material, 01
        {540062, "H2B", "7", "3", true, true},   // by-product, 05
        {540063, "H2C", "4", "2", true, false},  // use and consumption, 07
        {540064, "H2D", "6", "1", false, false}, // fixed asset, 08
        {540065, "H2E", "9", "5", true, false},  // other, 99
        {540066, "H2F", "0", "0", false, true},  // nothing counted
    };
    int id = 540060;
    QStringList h010, k200;
    for (const auto& c : casos) {
        InsereMaterialSped(c.pk, QLatin1String(c.id), QStringLiteral("Item"), QStringLiteral("EF5"),
                           QStringLiteral("7208.10.00"), QLatin1String(c.tipop));
        InsereInventario(++id, 12, 2043, QStringLiteral("0"), QLatin1String(c.id), QLatin1String(c.saldo),
                         QStringLiteral("2"));
        if (c.h010) h010 << QLatin1String(c.id);
        if (c.k200) k200 << QLatin1String(c.id);
    }
    const auto itens = [](const QStringList& linhas, const QString& registro, int campo) {
        QStringList r;
        for (const QString& l : linhas)
            if (RegistroDaLinha(l) == registro) r << l.section(u'|', campo, campo);
        return r;
    };
    ExecucaoSpedFiscal fev = Periodo(QDate(2044, 2, 1));
    InventarioSpedFiscal(fev);
    EXPECT_EQ(itens(fev.inventario, QStringLiteral("H010"), 2), h010);
    ExecucaoSpedFiscal dez = Periodo(QDate(2043, 12, 1));
    dez.indAtiv = QStringLiteral("0");
    GeraBlocoKSpedFiscal(dez);
    EXPECT_EQ(itens(dez.blocoK, QStringLiteral("K200"), 3), k200);
    ExecutaTeste(QStringLiteral("delete from inventario where inv_id between 540061 and 540069"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk between 540061 and 540066"));
}

// Which blocks each period writes: B from 2019, G from 2011, K from 2016, 1010 growing in 2019 and 2020.
TEST_F(BlocosFinaisSpedFiscal, BlocosPorPeriodo) {
    struct Caso {
        QDate ini;
        bool b, g, k;
        int respostas;
    };
    for (const Caso& c :
         {Caso{QDate(2010, 12, 1), false, false, false, 9}, Caso{QDate(2011, 1, 1), false, true, false, 9},
          Caso{QDate(2015, 12, 1), false, true, false, 9}, Caso{QDate(2016, 1, 1), false, true, true, 9},
          Caso{QDate(2018, 12, 1), false, true, true, 9}, Caso{QDate(2019, 1, 1), true, true, true, 12},
          Caso{QDate(2019, 12, 1), true, true, true, 12}, Caso{QDate(2020, 1, 1), true, true, true, 13}}) {
        SCOPED_TRACE(c.ini.toString(Qt::ISODate).toStdString());
        ExecucaoSpedFiscal e = Periodo(c.ini);
        GeraBlocoBSpedFiscal(e);
        EXPECT_EQ(e.arquivo.contains(QStringLiteral("|B001|1|")), c.b);
        GeraBlocoKSpedFiscal(e);
        EXPECT_EQ(e.blocoK, c.k ? QStringList({"|K001|1|", "|K990|2|"}) : QStringList());
        e.arquivo.clear();
        GeraBlocosGHK1SpedFiscal(e);
        EXPECT_EQ(e.arquivo.contains(QStringLiteral("|G001|1|")), c.g);
        EXPECT_EQ(e.arquivo.contains(QStringLiteral("|H001|1|")), true);
        ASSERT_GE(e.arquivo.size(), 3);
        EXPECT_EQ(e.arquivo.last(), QStringLiteral("|1990|3|"));
        EXPECT_EQ(e.arquivo[e.arquivo.size() - 2].count(u'N'), c.respostas);
    }
}

// Block K carries the stock and production when the law requires it of the company: an industrial
// establishment (or one equal to it) and a wholesaler of CNAE groups 462 to 469 (named in [BlocoK], not
// industrial) from January 2019 on; the switch's branch from 2018; another company's block has no data,
// where the wholesaler's had none either.
TEST_F(BlocosFinaisSpedFiscal, BlocoKDoEstabelecimentoIndustrialDesde2019) {
    struct Caso {
        QDate ini;
        const char* indAtiv;
        bool interruptor, movimento;
        const char* leiaute = ""; // [BlocoK] of the installation file
    };
    const Caso casos[] = {
        {QDate(2018, 12, 1), "0", false, false},
        {QDate(2019, 1, 1), "0", false, true},
        {QDate(2026, 11, 1), "0", false, true},
        {QDate(2026, 11, 1), "1", false, false},
        {QDate(2018, 1, 1), "1", true, true},
        {QDate(2017, 12, 1), "0", true, false},
        {QDate(2019, 1, 1), "1", false, true, "restrito"},
        {QDate(2018, 12, 1), "1", false, false, "restrito"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.ini.toString(Qt::ISODate), QLatin1String(c.indAtiv))
                         .arg(c.interruptor)
                         .arg(QLatin1String(c.leiaute))
                         .toStdString());
        std::optional<InterruptorTeste> filial;
        if (c.interruptor) filial.emplace(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
        std::optional<ValorEmpresaTeste> leiaute;
        if (*c.leiaute) leiaute.emplace(QStringLiteral("BlocoK"), CNPJEmpresa, QLatin1String(c.leiaute));
        EXPECT_EQ(BlocoKComMovimento(c.ini, QLatin1String(c.indAtiv), CNPJEmpresa), c.movimento);
        ExecucaoSpedFiscal e = Periodo(c.ini);
        e.indAtiv = QLatin1String(c.indAtiv);
        GeraBlocoKSpedFiscal(e);
        ASSERT_FALSE(e.blocoK.isEmpty());
        EXPECT_EQ(e.blocoK.first(), c.movimento ? QStringLiteral("|K001|0|") : QStringLiteral("|K001|1|"));
        EXPECT_EQ(e.blocoK.contains(LinhaSped(QStringLiteral("K100"), {SpedData(e.ini), SpedData(e.fim)})),
                  c.movimento);
    }
}

// The month's production, in the book the company keeps (Ajuste SINIEF 2/2009, cl. 3ª § 7º; Guia
// Prático EFD ICMS/IPI, K010): an own lot confirmed in the month and not cancelled by its end gives K230 and
// one K235 per input its production movements took out, fractions as the ledger holds them (2,5 kg made of
// 2,55 kg); a lot made here to another party's order gives K230 and K235 of the inputs it took from that
// party's process (Guia Prático 3.1.x, K235: the inputs received from the ordering party); a lot a
// contracted processor made of the company's goods gives K250 and K255 (Guia Prático 3.1.x, K250/K255); a
// dismantling lot (-0,5 kg) gives K210 and one K215 per component it put back (0,51 kg); lots of other
// months, cancelled within the month or still open give none; an item of use and consumption (07) or a
// production auxiliary (06) is no input of K235 or K255, and a lot whose product is registered as raw
// material is no K230 (Guia Prático 3.1.x, K230 field 05: 03 or 04; K235 field 03: 00 to 05 or 10).
// The complete book has them all; the simplified layout of 2023 relieved only K235, K255, K292 and K302
// (Guia Prático EFD ICMS/IPI 3.0.9, K010), so it has the production without its consumption and keeps the
// dismantling; before 2023 it did not exist; the book of the balances only (every company the law does not
// name) has no production at all, where every industrial company's file wrote it under "simplified".
TEST_F(BlocosFinaisSpedFiscal, ProducaoDoMesNoLeiauteDaEmpresa) {
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    // the sheet is made here (PRODUTO INDUSTRIALIZADO); a sandpaper of use and consumption and an
    // auxiliary oil go into the lots too
    ExecutaTeste(QStringLiteral("update materiais set mat_tipop='3' where mat_pk=540001"));
    InsereMaterialSped(540004, QStringLiteral("H1D"), QStringLiteral("Lixa"), QStringLiteral("EF5"),
                       QStringLiteral("6805.10.00"), QStringLiteral("4"));
    InsereMaterialSped(540005, QStringLiteral("H1E"), QStringLiteral("Óleo de corte"), QStringLiteral("EF5"),
                       QStringLiteral("2710.19.99"), QStringLiteral("7"));
    const auto limpa = [] {
        for (const char* fluxo : {"fluxo_novo", "fluxo_remessa"})
            ExecutaTeste(
                QStringLiteral("delete from %1 where flu_tipo=3 and flu_doc between 540061 and 540069")
                    .arg(QLatin1String(fluxo)));
        ExecutaTeste(QStringLiteral("delete from lotep where lop_id between 540061 and 540069"));
    };
    ExecutaTeste(
        QStringLiteral("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)"));
    const QStringList desmontagem{"|K210|23012018|23012018|540064|H1A|0,5|", "|K215|H1B|0,51|"};
    const QStringList producao{"|K230|20012018|20012018|540061|H1A|2,5|", "|K235|20012018|H1B|2,55||",
                               "|K230|22012018|22012018|540063|H1A|4|",   "|K235|22012018|H1B|4,08||",
                               "|K230|25012018|25012018|540068|H1A|2|",   "|K235|25012018|H1B|2,04||"};
    const QStringList emTerceiros{"|K250|24012018|H1A|5|", "|K255|24012018|H1B|5,1||"};
    const struct {
        int ano;
        const char* leiaute; // [BlocoK] of the installation file
        const char* k010;
        bool desmonta, produz;
        bool consome = produz; // K235 and K255: relieved by the simplified layout
    } casos[] = {
        {2018, "", nullptr, false, false},
        {2018, "completo", nullptr, true, true},
        // before 2023 the simplified layout didn't exist: the complete book
        {2018, "simplificado", nullptr, true, true},
        {2024, "", "|K010|2|", false, false},
        {2024, "completo", "|K010|1|", true, true},
        {2024, "simplificado", "|K010|0|", true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.ano).arg(QLatin1String(c.leiaute)).toStdString());
        const QString ano = QString::number(c.ano);
        std::optional<ValorEmpresaTeste> leiaute;
        if (*c.leiaute) leiaute.emplace(QStringLiteral("BlocoK"), CNPJEmpresa, QLatin1String(c.leiaute));
        limpa();
        struct Lote {
            int id;
            const char* data;
            const char* quant;
            const char* extra;
            const char* produto = "H1A";
        };
        for (const Lote& l :
             {Lote{540061, "2018-01-20", "2.5", ""},
              Lote{540062, "2018-01-21", "3", ",lop_data_c='2018-01-31'"},
              Lote{540063, "2018-01-22", "4", ",lop_data_c='2018-02-05'"},
              Lote{540064, "2018-01-23", "-0.5", ""}, Lote{540065, "2018-01-24", "5", ",lop_posse='C'"},
              Lote{540066, "2017-12-30", "6", ""}, Lote{540067, "2018-01-26", "7", ",lop_situacao='E'"},
              Lote{540068, "2018-01-25", "2", ",lop_posse='P'"},
              Lote{540069, "2018-01-27", "1", "", "H1B"}}) {
            const QString data = QString::number(QLatin1String(l.data).left(4).toInt() - 2018 + c.ano) +
                                 QLatin1String(l.data).mid(4);
            ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_situacao,lop_data,mat_id,lop_quant) "
                                        "values(%1,'C','%2','%3',%4)")
                             .arg(l.id)
                             .arg(data, QLatin1String(l.produto), QLatin1String(l.quant)));
            ExecutaTeste(
                QStringLiteral("update lotep set lop_obs='K'%1 where lop_id=%2")
                    .arg(QString(QLatin1String(l.extra)).replace(QStringLiteral("2018-"), ano + u'-'))
                    .arg(l.id));
            // The bobbin out at 1,02 per unit, the sandpaper and the oil at 0,1, the product in: in the
            // company's stock for its own lots, in the process's for another party's possession.
            const bool posse = QLatin1String(l.extra).contains(QLatin1String("lop_posse"));
            const int produto = QLatin1String(l.produto) == QLatin1String("H1A") ? 540001 : 540002;
            for (const auto& [pk, fator] : {std::pair{540002, "-1.02"}, std::pair{540004, "-0.1"},
                                            std::pair{540005, "-0.1"}, std::pair{produto, "1"}}) {
                if (pk == produto && QLatin1String(fator) != QLatin1String("1")) continue;
                const QString insere =
                    posse
                        ? QStringLiteral("insert into fluxo_remessa(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,"
                                         "flu_quant,flu_custo,flu_saldo,flu_custo_tot) values("
                                         "gen_id(gen_fluxo_remessa_flu_id,1),'%1',3,%2,%3,%4*%5,0,0,0)")
                        : QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,"
                                         "flu_quant,est_id,flu_custo,flu_saldo_est,flu_saldo_tot,"
                                         "flu_custo_tot) values(gen_id(gen_fluxo_novo_flu_id,1),'%1',3,"
                                         "%2,%3,%4*%5,1,0,0,0,0)");
                ExecutaTeste(
                    insere.arg(data).arg(l.id).arg(pk).arg(QLatin1String(fator), QLatin1String(l.quant)));
            }
        }
        ExecucaoSpedFiscal e = Periodo(QDate(c.ano, 1, 1));
        GeraBlocoKSpedFiscal(e);
        QStringList esperado{QStringLiteral("|K001|0|")};
        if (c.k010) esperado << QLatin1String(c.k010);
        esperado << QStringLiteral("|K100|01012018|31012018|");
        if (c.desmonta) esperado << desmontagem;
        if (c.produz)
            for (const QStringList* linhas : {&producao, &emTerceiros})
                for (const QString& linha : *linhas)
                    if (c.consome || !(linha.startsWith(QStringLiteral("|K235|")) ||
                                       linha.startsWith(QStringLiteral("|K255|"))))
                        esperado << linha;
        esperado << QStringLiteral("|K990|%1|").arg(esperado.size() + 1);
        esperado.replaceInStrings(QStringLiteral("2018|"), ano + u'|');
        EXPECT_EQ(e.blocoK, esperado);
        EXPECT_EQ(e.colecoes.itens, c.produz ? QStringList({"H1A", "H1B"}) : QStringList());
        // the raw material's lot is told, not written
        EXPECT_EQ(e.avisos.filter(QStringLiteral("540069")).size(), c.produz ? 1 : 0)
            << e.avisos.join(u'\n').toStdString();
    }
    limpa();
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in(540004,540005)"));
}

// A reclassification is a move between goods (K220) in the books that keep the production, both codes in
// 0200; an item of use and consumption on either side is no move between goods, and another month's stays
// out; the book of the balances has none.
TEST_F(BlocosFinaisSpedFiscal, ReclassificacaoDoMesEmK220) {
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    InsereMaterialSped(540003, QStringLiteral("H1C"), QStringLiteral("Lixa"), QStringLiteral("EF5"),
                       QStringLiteral("6805.10.00"), QStringLiteral("4"));
    const auto reclassifica = [](int id, const char* data, const char* origem, const char* destino,
                                 const char* quant) {
        ExecutaTeste(
            QStringLiteral("insert into reclass_mat(rm_id,rm_data,mat_id_o,mat_id_d,rm_quant,rm_custo,"
                           "rm_obs,est_id,usu_id)values(%1,'%2','%3','%4',%5,10,'K',1,1)")
                .arg(id)
                .arg(QLatin1String(data), QLatin1String(origem), QLatin1String(destino),
                     QLatin1String(quant)));
    };
    const struct {
        int ano;
        const char* leiaute;
        QStringList k220;
    } casos[] = {
        {2024, "completo", {"|K220|15032024|H1A|H1B|2,5|2,5|"}},
        {2024, "simplificado", {"|K220|15032024|H1A|H1B|2,5|2,5|"}},
        {2024, "", {}},
        {2018, "completo", {"|K220|15032018|H1A|H1B|2,5|2,5|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.ano).arg(QLatin1String(c.leiaute)).toStdString());
        ExecutaTeste(QStringLiteral("delete from reclass_mat where rm_id between 540071 and 540074"));
        const QString ano = QString::number(c.ano);
        reclassifica(540071, qPrintable(ano + QStringLiteral("-03-15 10:00")), "H1A", "H1B", "2.5");
        reclassifica(540072, qPrintable(ano + QStringLiteral("-03-16 10:00")), "H1A", "H1C", "1");
        reclassifica(540073, qPrintable(ano + QStringLiteral("-03-17 10:00")), "H1C", "H1B", "1");
        reclassifica(540074, qPrintable(ano + QStringLiteral("-04-01 00:00")), "H1A", "H1B", "3");
        std::optional<ValorEmpresaTeste> leiaute;
        if (*c.leiaute) leiaute.emplace(QStringLiteral("BlocoK"), CNPJEmpresa, QLatin1String(c.leiaute));
        ExecucaoSpedFiscal e = Periodo(QDate(c.ano, 3, 1));
        GeraBlocoKSpedFiscal(e);
        QStringList k220;
        for (const QString& l : std::as_const(e.blocoK))
            if (l.startsWith(QStringLiteral("|K220|"))) k220 << l;
        EXPECT_EQ(k220, c.k220);
        EXPECT_EQ(e.colecoes.itens, c.k220.isEmpty() ? QStringList() : QStringList({"H1A", "H1B"}));
    }
    ExecutaTeste(QStringLiteral("delete from reclass_mat where rm_id between 540071 and 540074"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=540003"));
}

TEST_F(BlocosFinaisSpedFiscal, FilialDoBlocoKEscreveEstoqueDoMesDesde2018) {
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    InsereParticipante({.id = 540031, .nome = QStringLiteral("Industrializador")});
    InsereInventario(540031, 1, 2018, QStringLiteral("0"), QStringLiteral("H1A"), 7, QStringLiteral("1"));
    InsereInventario(540032, 1, 2018, QStringLiteral("1"), QStringLiteral("H1B"), 2, QStringLiteral("1"),
                     540031);
    InsereInventario(540033, 12, 2017, QStringLiteral("0"), QStringLiteral("H1A"), 5, QStringLiteral("1"));
    ExecucaoSpedFiscal e = Periodo(QDate(2018, 1, 1));
    GeraBlocoKSpedFiscal(e);
    // No K010 before the 2023 layout, which brought it (it was written from 2018 and refused).
    EXPECT_EQ(e.blocoK, QStringList({"|K001|0|", "|K100|01012018|31012018|", "|K200|31012018|H1A|7|0||",
                                     "|K200|31012018|H1B|2|1|540031|", "|K990|5|"}));
    EXPECT_EQ(e.colecoes.participantes, QStringList({"540031"}));
    EXPECT_EQ(e.colecoes.itens, QStringList({"H1A", "H1B"}));
    ExecucaoSpedFiscal dez = Periodo(QDate(2017, 12, 1));
    GeraBlocoKSpedFiscal(dez);
    EXPECT_EQ(dez.blocoK, QStringList({"|K001|1|", "|K990|2|"}));
    // From 2023 K010 names the book kept: the balances only ("2") unless the company keeps the complete one
    // ("1") or its simplified layout ("0"); every file said "0", simplified, of a book of balances.
    for (const auto& [leiaute, k010] : {std::pair{"", "|K010|2|"}, std::pair{"completo", "|K010|1|"},
                                        std::pair{"simplificado", "|K010|0|"}}) {
        SCOPED_TRACE(leiaute);
        std::optional<ValorEmpresaTeste> valor;
        if (*leiaute) valor.emplace(QStringLiteral("BlocoK"), CNPJEmpresa, QLatin1String(leiaute));
        ExecucaoSpedFiscal jan2023 = Periodo(QDate(2023, 1, 1));
        GeraBlocoKSpedFiscal(jan2023);
        EXPECT_EQ(jan2023.blocoK,
                  QStringList({"|K001|0|", QLatin1String(k010), "|K100|01012023|31012023|", "|K990|4|"}));
    }
}

} // namespace
