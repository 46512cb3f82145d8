// The month's note walk reads the notes a batch at a time and writes from what it read; a note it must
// correct first is read again on its own. Its lines must be those of each note compared and written one
// by one.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/transacao_banco.h"
#include "notes/nota_vs_itens.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_c100.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString Filtro = QStringLiteral("n.not_id between 561001 and 561099");

class NotasDoMes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    // Every note of the filter compared and written on its own, in the walk's order, and undone.
    static ExecucaoSpedFiscal UmaAUma() {
        ExecucaoSpedFiscal e;
        TransacaoBanco t;
        QList<int> ids;
        for (TNQuery q(QStringLiteral("select n.not_id from notas n where ") + Filtro +
                       QStringLiteral(" order by n.not_dh,n.not_id"));
             !q.Eof(); q.Next())
            ids << q.Fields(0).AsInteger();
        for (const int id : ids) {
            TdmoB::Nota_VS_Itens(id, e.avisos);
            GeraC100Fiscal(id, e);
        }
        return e;
    }
};

// All on one day at the same second, so every batch of two reads its neighbours' rows too: an own
// note, a bought one with an item of no product, one whose ICMS base must be zeroed on its
// items, a cancelled one with a PIS fraction, a note without items, a sale to an unregistered
// consumer in another state without its sharing row and one left with a sharing row it no longer
// qualifies for.
TEST_F(NotasDoMes, LotesDaoAsLinhasDeCadaNotaComCorrecoesEPartilha) {
    InsereParticipante({.id = 561001, .nome = QStringLiteral("Fornecedor Lote")});
    InsereMaterialSped(561001, QStringLiteral("LT1"), QStringLiteral("Produto Lote"), QStringLiteral("UN"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNatureza(5611, QStringLiteral("Compra em lote"));
    const QDate dia(2043, 5, 12);
    const ItemEfd vendido{
        .matId = QStringLiteral("LT1"), .prven = 100, .bcIcms = 100, .aliq = 18, .vIcms = 18};

    InsereNotaEfd({.id = 561001,
                   .data = dia,
                   .pId = 561001,
                   .numero = 11,
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 18,
                   .extra = QStringLiteral("not_status_xml=1")});
    InsereItemEfd(561001, vendido);

    InsereNotaEfd({.id = 561002,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .modelo = QStringLiteral("01"),
                   .cfop = 1102,
                   .pId = 561001,
                   .numero = 12,
                   .vtotal = 150,
                   .vp = 150,
                   .bcIcms = 100,
                   .vIcms = 18,
                   .extra = QStringLiteral("nat_op_id=5611,not_ic='Texto da compra'")});
    InsereItemEfd(
        561002,
        {.matId = QStringLiteral("LT1"), .cfop = 1102, .prven = 100, .bcIcms = 100, .aliq = 18, .vIcms = 18});
    InsereItemEfd(561002, {.matId = QStringLiteral("LT1"), .cfop = 1102, .prven = 50});
    ExecutaTeste(QStringLiteral("update itemns set mat_id=null where not_id=561002 and itn_prven=50"));
    // Stored before the first item but numbered after it: the lines follow the numbers.
    InsereItemEfd(561002, {.matId = QStringLiteral("LT1"), .cfop = 1102, .prven = 30});
    const auto item = [](int preco) {
        return ValorTeste(QStringLiteral("select itn_id from itemns where not_id=561002 and itn_prven=%1")
                              .arg(preco))
            .toInt();
    };
    const int primeiro = item(100), ultimo = item(30);
    ExecutaTeste(QStringLiteral("update itemns set itn_id=-1 where itn_id=%1").arg(primeiro));
    ExecutaTeste(QStringLiteral("update itemns set itn_id=%1 where itn_id=%2").arg(primeiro).arg(ultimo));
    ExecutaTeste(QStringLiteral("update itemns set itn_id=%1 where itn_id=-1").arg(ultimo));

    InsereNotaEfd({.id = 561003,
                   .data = dia,
                   .numero = 13,
                   .vtotal = 100,
                   .vp = 100,
                   .extra = QStringLiteral("not_status_xml=1")});
    InsereItemEfd(561003, vendido);

    InsereNotaEfd({.id = 561004,
                   .data = dia,
                   .numero = 14,
                   .vtotal = 100,
                   .vp = 100,
                   .extra = QStringLiteral("not_status_xml=1,not_dh_c='2043-05-12 11:00:00'")});
    InsereItemEfd(561004, {.matId = QStringLiteral("LT1"), .prven = 100, .pis = 0.6543});

    InsereNotaEfd(
        {.id = 561005, .data = dia, .modelo = QStringLiteral("01"), .numero = 15, .vtotal = 40, .vp = 40});

    InsereNotaEfd({.id = 561006,
                   .data = dia,
                   .modelo = QStringLiteral("01"),
                   .uf = QStringLiteral("RJ"),
                   .cfop = 6108,
                   .numero = 16,
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 12,
                   .extra = QStringLiteral("cf_ie='ISENTO'")});
    InsereItemEfd(
        561006,
        {.matId = QStringLiteral("LT1"), .cfop = 6108, .prven = 100, .bcIcms = 100, .aliq = 12, .vIcms = 12});

    InsereNotaEfd({.id = 561007,
                   .data = dia,
                   .modelo = QStringLiteral("01"),
                   .uf = QStringLiteral("RJ"),
                   .numero = 17,
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 18});
    InsereItemEfd(561007, vendido);
    ExecutaTeste(QStringLiteral("insert into notas_c101(not_id,not_vl_fpc_uf_dest,not_vl_icms_uf_dest,"
                                "not_vl_icms_uf_rem)values(561007,1,2,3)"));

    // Of the same second but outside the filter: read with the batch, written by no one.
    InsereNotaEfd(
        {.id = 561200, .data = dia, .modelo = QStringLiteral("01"), .numero = 20, .vtotal = 9, .vp = 9});
    InsereItemEfd(561200, {.matId = QStringLiteral("LT1"), .prven = 9});

    const ExecucaoSpedFiscal esperado = UmaAUma();
    ASSERT_EQ(ValorTeste(QStringLiteral("select itn_bc_icms from itemns where not_id=561003")).toDouble(),
              100);

    for (const std::size_t lote : {std::size_t(2), std::size_t(1000)}) {
        SCOPED_TRACE(lote);
        ExecucaoSpedFiscal e;
        int feitas = 0;
        GeraC100Notas(
            Filtro, e, true, [&feitas](int n) { feitas = n; }, lote);
        EXPECT_EQ(feitas, 7);
        EXPECT_EQ(e.blocoC, esperado.blocoC);
        EXPECT_EQ(e.colecoes.participantes, esperado.colecoes.participantes);
        EXPECT_EQ(e.colecoes.itens, esperado.colecoes.itens);
        EXPECT_EQ(e.colecoes.naturezas, esperado.colecoes.naturezas);
        EXPECT_EQ(e.colecoes.textos, esperado.colecoes.textos);
        EXPECT_EQ(e.ufs, esperado.ufs);
        EXPECT_EQ(e.difal, esperado.difal);
        EXPECT_EQ(e.fcp, esperado.fcp);
        EXPECT_EQ(e.st, esperado.st);
        // The corrections were written by the first walk; the second finds nothing to report of them.
        if (lote == 2) EXPECT_EQ(e.avisos, esperado.avisos);
    }
    EXPECT_FALSE(esperado.avisos.isEmpty());
    EXPECT_TRUE(esperado.blocoC.contains(QStringLiteral("|C110|1||")));
    // The bought note's items by their numbers, not as stored.
    const auto c170 = [&esperado](const char* numeroValor) {
        return esperado.blocoC.indexOf(
            QRegularExpression(QStringLiteral("\\|C170\\|%1\\|.*")
                                   .arg(QString::fromLatin1(numeroValor)
                                            .replace(u' ', QStringLiteral("\\|LT1\\|[^|]*\\|1\\|UN\\|")))));
    };
    EXPECT_GE(c170("1 30"), 0);
    EXPECT_GT(c170("2 100"), c170("1 30"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select itn_bc_icms from itemns where not_id=561003")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select pis_valor from itemns where not_id=561004")).toDouble(), 0.65);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select not_sem_item from notas where not_id=561005")).toString().trimmed(),
        "S");
    // The sharing rows are the notes' own: the run tells the stale one and the missing one and writes
    // neither (it used to delete the first and insert the second).
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas_c101 where not_id=561007")).toInt(), 1);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas_c101 where not_id=561006")).toInt(), 0);
    for (const char* id : {"561006", "561007"})
        EXPECT_TRUE(
            esperado.avisos.indexOf(QRegularExpression(
                QStringLiteral("Nota ID: %1 com partilha do ICMS \\(C101\\).*").arg(QLatin1String(id)))) >= 0)
            << id;
    EXPECT_EQ(esperado.ufs, QStringList({"SP", "RJ"}));
}

} // namespace
