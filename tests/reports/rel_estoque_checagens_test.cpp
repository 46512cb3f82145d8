// The stock checks: the flow audit of a period's notes, balance against the ledger, the ledger chain at a
// date and the critical stock; each finds its planted fault and passes the clean products.
#include "reports/rel_estoque_checagens.h"

#include "core/formularios.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

class ChecagensEstoque : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        for (int est : {1, 6})
            ExecutaTeste(
                QStringLiteral("update or insert into estoques(est_id,est_nome)values(%1,'ESTOQUE %1')"
                               "matching(est_id)")
                    .arg(est));
        direitos_ = Direitos;
    }
    void TearDown() override {
        Direitos = direitos_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    // A product of the test with no balance, no ledger row and no minimum.
    static int Produto(const QString& id, double minimo = 0) {
        Material(id, "8471.50.10", "DESC " + id);
        const int pk = ValorTeste("select mat_pk from materiais where mat_id=" + Aspas(id)).toInt();
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where mat_pk=%1").arg(pk));
        ExecutaTeste(QStringLiteral("delete from materiais_saldo where mat_pk=%1").arg(pk));
        ExecutaTeste(QStringLiteral("update materiais set mat_minimo=%1 where mat_pk=%2")
                         .arg(NumeroSQL(minimo))
                         .arg(pk));
        return pk;
    }
    // A ledger row of place 1 with the running balance it recorded.
    static void Fluxo(int id, int pk, const QString& data, double quant, double saldo, int doc = 0) {
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_id=%1").arg(id));
        ExecutaTeste(
            QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,"
                           "flu_custo,est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot)values("
                           "%1,'%2',1,%3,%4,%5,0,1,%6,0,0)")
                .arg(id)
                .arg(data)
                .arg(doc)
                .arg(pk)
                .arg(NumeroSQL(quant), NumeroSQL(saldo)));
    }
    // The listing's lines of the product codes starting with `prefixo`.
    static std::string DoTeste(const QStringList& linhas, const QString& prefixo) {
        QStringList r;
        for (const QString& l : linhas)
            if (l.startsWith(prefixo)) r << l;
        return r.join('\n').toStdString();
    }
    static QString Codigo(const QString& id) {
        return (id.leftJustified(20) + ' ' + ("DESC " + id).leftJustified(62));
    }

private:
    decltype(Direitos) direitos_{};
};

TEST_F(ChecagensEstoque, AuditoriaFluxoNotasMostraSoNotasQueNaoFecham) {
    ApagaNotas(7300, 7309);
    Produto("RCAUD1");
    const int pk2 = Produto("RCAUD2");
    // Sold and moved out: it pairs up.
    Nota({.id = 7301, .num = 7301, .dh = QDateTime(QDate(2019, 6, 10), QTime(10, 0))});
    Item(7301, {.mat = "RCAUD2", .quant = 2});
    Fluxo(873011, pk2, "2019-06-10 10:05", -2, 0, 7301);
    EXPECT_EQ(([] {
                  QStringList l;
                  MontaAuditoriaFluxoNotas(QDate(2019, 6, 1), QDate(2019, 6, 30), l);
                  return l.size();
              }()),
              2); // only the two clock lines

    // A movement left without item.
    Nota({.id = 7302, .num = 7302, .dh = QDateTime(QDate(2019, 6, 30), QTime(23, 0))});
    Fluxo(873021, pk2, "2019-06-30 23:05", -3, 0, 7302);
    // Not confirmed: out of the audit.
    Nota({.id = 7303, .num = 7303, .dh = QDateTime(QDate(2019, 6, 12), QTime(10, 0)), .situacao = "P"});
    Fluxo(873031, pk2, "2019-06-12 10:05", -3, 0, 7303);

    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2019, 6, 1), QTime(0, 0));
    r.data2 = QDateTime(QDate(2019, 6, 30), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, QStringLiteral("\rDetermine o período:"));
    RelAuditoriaFluxoNotas();
    ASSERT_EQ(mostradas, 1);
    const QString texto = listagem.join('\n');
    EXPECT_TRUE(texto.contains("Nota ID: 7302")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Fluxo sem Ítem"));
    EXPECT_FALSE(texto.contains("Nota ID: 7301"));
    EXPECT_FALSE(texto.contains("Nota ID: 7303"));

    mostradas = 0;
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    RelAuditoriaFluxoNotas();
    EXPECT_EQ(mostradas, 0);
    ApagaNotas(7300, 7309);
}

TEST_F(ChecagensEstoque, SaldoXFluxoListaSoSaldosDiferentes) {
    const int ok = Produto("RCSXF1");
    Saldo(ok, 1, 5);
    Fluxo(874011, ok, "2024-03-01 10:00", 5, 5);
    const int errado = Produto("RCSXF2");
    Saldo(errado, 1, 5.5);
    Fluxo(874021, errado, "2024-03-01 10:00", 3, 3);
    Fluxo(874022, errado, "2024-02-01 10:00", 1, 4); // newest by key, not by date: the ledger's last is 3
    Produto("RCSXF3");                               // neither: 0 and 0
    const int outroLocal = Produto("RCSXF4");
    Saldo(outroLocal, 6, 2); // only place 1 counts

    RelSaldoXFluxo();
    ASSERT_EQ(mostradas, 1);
    EXPECT_TRUE(listagem.contains("Codigo               Descricao                                            "
                                  "            Saldo   Fluxo"));
    EXPECT_EQ(DoTeste(listagem, "RCSXF"), (Codigo("RCSXF2") + "     5,5       3").toStdString());
}

TEST_F(ChecagensEstoque, ConsistenciaFluxoAcusaCadeiaQuebradaNaData) {
    struct Caso {
        QString id;
        std::vector<std::tuple<QString, double, double>> fluxos; // date, quantity, recorded balance
        double saldo;
    };
    const std::vector<Caso> casos = {
        {"RCCON1", {{"2024-05-01 08:00", 10, 10}, {"2024-05-12 08:00", 2, 12}}, 12}, // chain holds
        {"RCCON2", {{"2024-05-01 08:00", 10, 10}, {"2024-05-10 08:00", 3, 15}}, 15}, // opens at 12
        {"RCCON3", {{"2024-05-01 08:00", 10, 10}}, 10},                              // agrees with balance
        {"RCCON4", {{"2024-05-01 08:00", 10, 10}}, 7},                               // balance moved
        {"RCCON5", {}, 9},                                                           // 0 before, 0 after
    };
    int id = 875000;
    for (const Caso& c : casos) {
        const int pk = Produto(c.id);
        if (c.saldo != 0) Saldo(pk, 1, c.saldo);
        for (const auto& [data, quant, saldo] : c.fluxos)
            Fluxo(++id, pk, data, quant, saldo);
    }
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2024, 5, 10), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, r, QStringLiteral("Informe a data de referência:"));
    RelConsistenciaFluxo();
    ASSERT_EQ(mostradas, 1);
    EXPECT_EQ(DoTeste(listagem, "RCCON"),
              (QStringList{
                  Codigo("RCCON2") + "        10        12           Com Fluxo Depois - Comparação com fluxo",
                  Codigo("RCCON4") + "        10         0         7 Sem Fluxo Depois - Comparação com saldo"}
                   .join('\n')
                   .toStdString()));
}

// The available figure is exact: 4,7 kg less 0,5 kg reserved is 4,2. (The balance's fraction used to be
// cut and the commitments rounded up, so it showed 4 - 1 = 3, and 4,7 kg against a minimum of 4,5 was
// listed as critical at 4.)
TEST_F(ChecagensEstoque, EstoqueCriticoExatoComparaComMinimo) {
    const int baixo = Produto("RCCRI1", 5);
    Saldo(baixo, 1, 3.7);
    Saldo(baixo, 6, 1); // 4,7 in the two places
    ExecutaTeste("update or insert into reserva(res_id,res_data)values(7705,'2024-05-02 09:00:00')"
                 "matching(res_id)");
    ExecutaTeste(QStringLiteral("insert into itemre(ire_id,res_id,mat_pk,ire_quant,ire_sep)values(877051,"
                                "7705,%1,0.5,'N')")
                     .arg(baixo));
    const int folgado = Produto("RCCRI2", 2);
    Saldo(folgado, 1, 10);
    const int semMinimo = Produto("RCCRI3", 0);
    Saldo(semMinimo, 1, -5);
    Produto("RCCRI4", 2); // nothing at all: 0 < 2
    const int acima = Produto("RCCRI5", 4.5);
    Saldo(acima, 1, 4.7); // above its minimum by a fraction

    Roteiro().RespondeSN(true, QStringLiteral("Escolha a Ordenação:"));
    RelEstoqueCritico(false);
    ExecutaTeste("delete from itemre where res_id=7705");
    ExecutaTeste("delete from reserva where res_id=7705");
    ASSERT_EQ(mostradas, 1);
    const QString desc1 = QString("DESC RCCRI1").leftJustified(32);
    const QString desc4 = QString("DESC RCCRI4").leftJustified(32);
    EXPECT_EQ(DoTeste(listagem, "RCCRI"), (QStringList{QString("RCCRI1").leftJustified(20) + ' ' + desc1 +
                                                           ' ' + "     4,2       0     0,5       0       5",
                                                       QString("RCCRI4").leftJustified(20) + ' ' + desc4 +
                                                           ' ' + "       0       0       0       0       2"}
                                               .join('\n')
                                               .toStdString()));
}

TEST_F(ChecagensEstoque, EstoqueCriticoSilenciosoSoAbreComProdutoCritico) {
    ExecutaTeste("update materiais set mat_minimo=0");
    Produto("RCSIL1", 0);
    RelEstoqueCritico(true);
    EXPECT_EQ(mostradas, 0);
    Produto("RCSIL1", 3);
    RelEstoqueCritico(true);
    EXPECT_EQ(mostradas, 1);
    ExecutaTeste("update materiais set mat_minimo=0");
}

TEST_F(ChecagensEstoque, DireitoRecusado) {
    Direitos.fill(QChar('S'));
    Direitos[0] = 'N';
    Direitos[11] = 'N';
    Roteiro().EsperaMensagem();
    RelSaldoXFluxo();
    Roteiro().EsperaMensagem();
    RelConsistenciaFluxo();
    ExecutaTeste("update materiais set mat_minimo=0");
    Produto("RCDIR1", 3);
    RelEstoqueCritico(true); // silent: not a word
    EXPECT_EQ(mostradas, 0);
    ExecutaTeste("update materiais set mat_minimo=0");
}

TEST_F(ChecagensEstoque, AbertasPeloNomeNoAbridorDeFormularios) {
    RegistraFormulario("RelSaldoXFluxo", FabricaRotinaRelatorio(RelSaldoXFluxo));
    EXPECT_EQ(AbreFormModal("RelSaldoXFluxo"), 1);
    EXPECT_EQ(mostradas, 1);
}

} // namespace
