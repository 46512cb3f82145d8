// The EFD-Contribuições' C170 tells which items move physically: a processor's return brings the goods back
// and the processing charged beside them is no goods that enter.
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "tests/support/banco_teste.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <gtest/gtest.h>

namespace {

// EFD-Contribuições guide, C170 field 09 (IND_MOV): 0 the item moves physically, 1 it doesn't. On the
// processor's return the goods come back under CFOP 1.902 (0); the processing charged under 1.124 (1).
TEST(MovimentacaoContribuicoes, SoAMercadoriaQueEntraSeMovimenta) {
    PreparaBancoLivros();
    PreparaEmpresaEfd();
    ContasContribuicoesTeste({1902, 1124});
    InsereMaterialSped(4748601, QStringLiteral("M4786"), QStringLiteral("Peca"), QStringLiteral("UN"),
                       QStringLiteral("94032000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 474860,
                   .data = QDate(2026, 7, 10),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("T"),
                   .cfop = 1902,
                   .vtotal = 130,
                   .vp = 130});
    const struct {
        int cfop;
        double prven;
        const char* indMov;
    } itens[] = {{1902, 50, "0"}, {1124, 15, "1"}};
    for (const auto& i : itens)
        InsereItemEfd(474860,
                      {.matId = QStringLiteral("M4786"), .cfop = i.cfop, .quant = 2, .prven = i.prven});
    ExecucaoSpedContribuicoes e;
    e.ini = QDate(2026, 7, 1);
    e.fim = QDate(2026, 7, 31);
    e.ano = QStringLiteral("2026");
    e.mes = QStringLiteral("7");
    e.matriz = true;
    e.cstCredito = QStringLiteral("50");
    CarregaContasCfop(e);
    GeraC100Contribuicoes(474860, e);
    const QStringList c170 = LinhasDoRegistro(e.blocoC, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 2) << e.blocoC.join(u'\n').toStdString();
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(itens[n].cfop);
        const QStringList campos = CamposDaLinha(c170[n]);
        EXPECT_EQ(campos.value(9), QString::number(itens[n].cfop));
        EXPECT_EQ(campos.value(7), QLatin1String(itens[n].indMov));
    }
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=474860"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=474860"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4748601"));
}

} // namespace
