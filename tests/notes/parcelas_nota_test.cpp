// The instalments of a note: plan of the note or of its condition, down payment, base date and the
// rounding remainder on the last instalment.
#include "core/moeda.h"
#include "notes/parcelas_nota.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"

#include <QRegularExpression>

#include <vector>

namespace {

struct Linha {
    int dias;
    double percentual;
};

struct Esperada {
    int dias;
    double valor;
};

class ParcelasDeNota : public BancoValores {
protected:
    static void Condicao(int fp_id, const std::vector<Linha>& linhas) {
        ExecutaTeste(
            QStringLiteral("insert into fp(fp_id,fp_descricao,fp_ativo)values(%1,'COND %1','S')").arg(fp_id));
        int i = 0;
        for (const Linha& l : linhas)
            ExecutaTeste(
                QStringLiteral("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(%1,%2,%3,%4)")
                    .arg(fp_id * 100 + ++i)
                    .arg(fp_id)
                    .arg(l.dias)
                    .arg(l.percentual));
    }
    static void PlanoDaNota(int not_id, const std::vector<Linha>& linhas) {
        for (const Linha& l : linhas)
            ExecutaTeste(QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values("
                                        "(select coalesce(max(pn_id),0)+1 from parcelanota),%1,%2,%3)")
                             .arg(not_id)
                             .arg(l.dias)
                             .arg(l.percentual));
    }
};

TEST_F(ParcelasDeNota, ValoresEVencimentosPorPlanoEntradaEData) {
    const QDate emissao(2024, 3, 10);
    const QDate lancamento(2024, 2, 20);
    const struct {
        const char* caso;
        const char* total;
        const char* entrada;
        std::vector<Linha> condicao;
        std::vector<Linha> plano;
        bool lancada;
        std::vector<Esperada> esperadas;
    } casos[] = {
        {"sobra na última",
         "100",
         "null",
         {{30, 33.33}, {60, 33.33}, {90, 33.33}},
         {},
         false,
         {{30, 33.33}, {60, 33.33}, {90, 33.34}}},
        {"arredondamento de cada parcela",
         "10",
         "0",
         {{30, 33.33}, {60, 33.33}, {90, 33.33}},
         {},
         false,
         {{30, 3.33}, {60, 3.33}, {90, 3.34}}},
        {"entrada e uma parcela", "100", "10", {{45, 100}}, {}, false, {{0, 10}, {45, 90}}},
        {"entrada igual ao total", "100", "100", {{30, 100}}, {}, false, {{0, 100}}},
        {"entrada maior que o total", "100", "120", {{30, 100}}, {}, false, {{0, 120}}},
        {"condição sem parcelas", "100", "10", {}, {}, false, {{0, 100}}},
        {"plano da nota vale sobre a condição",
         "200",
         "0",
         {{30, 100}},
         {{40, 50}, {10, 50}},
         false,
         {{10, 100}, {40, 100}}},
        {"nota lançada conta da emissão",
         "100",
         "null",
         {{30, 50}, {60, 50}},
         {},
         true,
         {{30, 50}, {60, 50}}},
        {"plano que não soma cem", "100", "0", {{30, 40}, {60, 40}}, {}, false, {{30, 40}, {60, 60}}},
        {"plano acima de cem repartido, nenhuma parcela negativa",
         "100",
         "0",
         {},
         {{30, 100}, {60, 100}, {90, 50}},
         false,
         {{30, 40}, {60, 40}, {90, 20}}},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++id;
        Condicao(id, c.condicao);
        Nota(id, QDateTime(emissao, QTime(14, 30)), "BA",
             QStringLiteral("not_vtotal=%1,not_entrada=%2,fp_id=%3,not_dh_emi='2024-02-20',not_lan_emi='%4'")
                 .arg(c.total, c.entrada)
                 .arg(id)
                 .arg(c.lancada ? "L" : "E"));
        PlanoDaNota(id, c.plano);
        const QDate base = c.lancada ? lancamento : emissao;
        const std::vector<ParcelaNota> parcelas = ParcelasDaNota(id);
        ASSERT_EQ(parcelas.size(), c.esperadas.size());
        for (size_t i = 0; i < parcelas.size(); ++i) {
            EXPECT_EQ(parcelas[i].vencimento, base.addDays(c.esperadas[i].dias)) << i;
            EXPECT_EQ(parcelas[i].valor, Moeda::DeDouble(c.esperadas[i].valor)) << i;
        }
    }
}

// A supplier's document's own instalments stand alone: a payment term's row written beside them adds
// no second plan (which turned the last instalment negative).
TEST_F(ParcelasDeNota, DuplicatasDoDocumentoValemSozinhas) {
    Nota(1, QDateTime(QDate(2024, 3, 10), QTime(8, 0)), "BA",
         "not_vtotal=140,not_entrada=0,not_lan_emi='L',not_dh_emi='2024-03-01'");
    ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual,pn_vencimento,pn_valor)values("
                 "(select coalesce(max(pn_id),0)+1 from parcelanota),1,30,42.857142,'2024-03-31',60)");
    ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual,pn_vencimento,pn_valor)values("
                 "(select coalesce(max(pn_id),0)+1 from parcelanota),1,60,57.142857,'2024-04-30',80)");
    PlanoDaNota(1, {{30, 100}});
    const std::vector<ParcelaNota> parcelas = ParcelasDaNota(1);
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[0].vencimento, QDate(2024, 3, 31));
    EXPECT_EQ(parcelas[0].valor, Moeda(60));
    EXPECT_EQ(parcelas[1].vencimento, QDate(2024, 4, 30));
    EXPECT_EQ(parcelas[1].valor, Moeda(80));
    // a due date changed by hand: the document's plan by its shares, the term's row still left out
    ExecutaTeste("update parcelanota set pn_vencimento=null where not_id=1 and pn_dias=60");
    for (const ParcelaNota& p : ParcelasDaNota(1))
        EXPECT_GT(p.valor, Moeda()) << p.vencimento.toString().toStdString();
    EXPECT_EQ(ParcelasDaNota(1).size(), 2u);
}

// The note's own plan is one reading of its rows, whichever use it ends in: the document's stated
// instalments or the plan's shares.
TEST_F(ParcelasDeNota, PlanoDaNotaLidoUmaVez) {
    Nota(1, QDateTime(QDate(2024, 3, 10), QTime(8, 0)), "BA", "not_vtotal=100,not_entrada=0");
    PlanoDaNota(1, {{30, 40}, {60, 60}});
    IniciaLogSQLTeste(BancoTeste());
    const std::vector<ParcelaNota> parcelas = ParcelasDaNota(1);
    const QStringList log = LinhasLogSQLTeste();
    EncerraLogSQLTeste(BancoTeste());
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[1].vencimento, QDate(2024, 5, 9));
    EXPECT_EQ(parcelas[1].valor, Moeda(60));
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^\\s*select pn_"))).size(), 1)
        << log.join(u'\n').toStdString();
}

TEST_F(ParcelasDeNota, TextosDasListas) {
    Nota(1, QDateTime(QDate(2024, 3, 10), QTime(8, 0)), "BA", "not_vtotal=100,not_entrada=10,fp_id=1");
    Condicao(1, {{30, 100}});
    QStringList datas{"já estava"}, valores{"já estava"};
    ParcelasNota(1, datas, valores);
    EXPECT_EQ(datas, (QStringList{"já estava", "10/03/2024", "09/04/2024"}));
    EXPECT_EQ(valores, (QStringList{"já estava", "10", "90"}));
    QStringList nenhuma, nenhum;
    ParcelasNota(999, nenhuma, nenhum);
    EXPECT_TRUE(nenhuma.isEmpty());
}

} // namespace
