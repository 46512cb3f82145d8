// The audit of a note against the ledger rows that name it.
#include "stock/auditoria_fluxo.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

constexpr int Nota = 9100;

class AuditoriaFluxoNota : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereMaterial(1, "P1", "PARAFUSO");
        InsereMaterial(2, "P2", "PORCA");
        Roteiro().Limpa();
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    static void InsereNota(int cfop, bool cancelada = false, int estoque = 1) {
        Executa(QStringLiteral(
                    "insert into notas(not_id,not_tipo,not_situacao,not_es,est_id,not_ct,fis_cfop,"
                    "not_dh,not_dh_c,not_uf) values(%1,'V','N','S',%2,1,%3,'2024-03-10 14:00',%4,'SP')")
                    .arg(Nota)
                    .arg(estoque)
                    .arg(cfop)
                    .arg(cancelada ? QStringLiteral("'2024-03-12 09:00'") : QStringLiteral("null")));
    }
    static void Item(int id, const QString& material, double quant) {
        Executa(
            QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_pm,itn_cfop,itn_bc_icms,"
                           "itn_icms_st) values(%1,%2,%3,%4,'N',5102,0,0)")
                .arg(id)
                .arg(Nota)
                .arg(material.isEmpty() ? QStringLiteral("null") : u'\'' + material + u'\'')
                .arg(quant));
    }
    // A ledger row of the note; `tipo` 1 unless told.
    static void Fluxo(int id, int mat_pk, double quant, const QString& data = "2024-03-10 14:05",
                      int tipo = 1) {
        Executa(QStringLiteral(
                    "insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,flu_custo,"
                    "est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot) values(%1,'%2',%3,%4,%5,%6,0,1,0,0,0)")
                    .arg(id)
                    .arg(data)
                    .arg(tipo)
                    .arg(Nota)
                    .arg(mat_pk)
                    .arg(quant));
    }
    static QStringList Audita() {
        QStringList stl{"antes"};
        TdmoB::AuditoriaFluxo(Nota, stl);
        return stl.mid(1);
    }
};

QString Ok(const QString& material, const QString& nota, const QString& fluxo) {
    return material.leftJustified(15) + nota.rightJustified(12) + "     " + fluxo.rightJustified(12) +
           "    OK";
}
QString SemFluxo(const QString& material, const QString& quant) {
    return material.leftJustified(15) + quant.rightJustified(12) + "                     Ítem sem Fluxo";
}
QString SemItem(const QString& material, const QString& quant) {
    return material.leftJustified(15) + QString(17, ' ') + quant.rightJustified(12) + "    Fluxo sem Ítem";
}
const QString Cabecalho = "Nota ID: 9100       cfop: 5102     Data da Nota: 10/03/2024";
const QString Titulos = "Material        Quant. Nota     Quant. Fluxo";

TEST_F(AuditoriaFluxoNota, NotaQueConfereNaoEscreveNada) {
    struct Caso {
        const char* nome;
        int cfop;
        bool cancelada;
        QList<double> fluxo;
    };
    const Caso casos[] = {
        {"venda movida uma vez", 5102, false, {-3}},
        {"venda cancelada com o estorno", 5102, true, {-3, 3}},
        {"compensada no fluxo", 5102, false, {-3, -3, 3}},
        {"entrada soma quantidades", 1102, false, {3}},
        {"cfop sem estoque e sem fluxo", 5922, false, {}},
    };
    for (const Caso& c : casos) {
        SetUp();
        InsereNota(c.cfop, c.cancelada);
        Item(1, "P1", 3);
        int id = 1;
        for (double q : c.fluxo)
            Fluxo(id++, 1, q);
        EXPECT_EQ(Audita(), QStringList()) << c.nome;
    }
}

TEST_F(AuditoriaFluxoNota, CanceladaSemEstornoMostraOItemSemFluxo) {
    InsereNota(5102, true);
    Item(1, "P1", 3);
    Fluxo(1, 1, -3);
    EXPECT_EQ(Audita(), QStringList({Cabecalho + "    Nota Cancelada", Titulos, Ok("P1", "-3", "-3"), "", "",
                                     SemFluxo("P1", "3"), "", "<hr>"}));
}

TEST_F(AuditoriaFluxoNota, FluxoFeitoDuasVezesMostraOFluxoSemItem) {
    InsereNota(5102);
    Item(1, "P1", 3);
    Fluxo(1, 1, -3);
    Fluxo(2, 1, -3);
    EXPECT_EQ(Audita(), QStringList({Cabecalho, Titulos, Ok("P1", "-3", "-3"), "", "", "",
                                     SemItem("P1", "-3"), "<hr>"}));
}

TEST_F(AuditoriaFluxoNota, FaltaSobraEQuantidadeErradaAparecemComSeusTextos) {
    InsereNota(5102);
    Item(1, "P1", 3);
    Item(2, "P2", 5);
    Fluxo(1, 2, -4);   // wrong quantity of P2
    Fluxo(2, 1, 7);    // an entry that pairs with nothing
    Fluxo(3, 1, -7);   // ... but cancels this one
    Fluxo(4, 1, -2.5); // a movement without item
    const QStringList l = Audita();
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l.first(), Cabecalho);
    EXPECT_TRUE(l.contains("P1" + QString(28, ' ') + QString("-7").rightJustified(12) +
                           QString("7").rightJustified(12) + "  Fluxo compenssado"))
        << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains(SemFluxo("P1", "-3")));
    EXPECT_TRUE(l.contains(SemFluxo("P2", "-5")));
    EXPECT_TRUE(l.contains(SemItem("P2", "-4")));
    EXPECT_TRUE(l.contains(SemItem("P1", "-2,5")));
    EXPECT_EQ(l.filter("OK").size(), 0);
    EXPECT_EQ(l.last(), "<hr>");
}

TEST_F(AuditoriaFluxoNota, MovimentoDeMaisDe30DiasAntesEhIgnorado) {
    InsereNota(5102);
    Item(1, "P1", 3);
    Fluxo(1, 1, -3, "2024-02-05 10:00");
    Fluxo(2, 1, -3, "2024-01-01 10:00", 2);
    EXPECT_EQ(Audita(), QStringList({Cabecalho, Titulos, "", "", SemFluxo("P1", "-3"), "", "<hr>"}));
}

TEST_F(AuditoriaFluxoNota, EntradaCompararaQuantidadesPositivas) {
    InsereNota(1102);
    Item(1, "P1", 3);
    Fluxo(1, 1, -3);
    const QStringList l = Audita();
    EXPECT_TRUE(l.contains(SemFluxo("P1", "3"))) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains(SemItem("P1", "-3")));
}

// Lines without a product never move stock, and a note kept out of stock (place 0) expects no movement.
TEST_F(AuditoriaFluxoNota, ServicoENotaSemEstoqueNaoSaoFaltas) {
    InsereNota(5102);
    Item(1, "P1", 3);
    Item(2, "", 1);
    Fluxo(1, 1, -3);
    EXPECT_EQ(Audita(), QStringList());

    SetUp();
    InsereNota(5102, false, 0);
    Item(1, "P1", 3);
    EXPECT_EQ(Audita(), QStringList());
    // Rows that do name it are still checked.
    Fluxo(1, 1, -2);
    EXPECT_TRUE(Audita().contains(SemItem("P1", "-2")));
}

TEST_F(AuditoriaFluxoNota, NotaInexistenteNaoEscreveNada) {
    EXPECT_EQ(Audita(), QStringList());
}

} // namespace
