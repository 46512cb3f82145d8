// The stock routines other folders call: product look-ups, balances and the table of reserved quantities.
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class EstoqueConsultas : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL   ");
        InsereEstoque(2, "ASSISTENCIA");
        InsereEstoque(999, "TERCEIROS");
        InsereMaterial(1, "A1", "PARAFUSO");
        InsereMaterial(2, "B 2", "  ARRUELA LISA  ");
        InsereMaterial(3, "C3", "PORCA");
        InsereMaterial(4, "D4", "MOLA");
        InsereSaldo(1, 1, 10);
        InsereSaldo(2, 1, 2.5);
        InsereSaldo(999, 1, 100);
        InsereSaldo(1, 3, -3);
        InsereSaldo(2, 3, 1);
    }
};

TEST_F(EstoqueConsultas, ProdutoPeloCodigo) {
    const struct {
        const char* codigo;
        int chave;
        const char* descricao;
    } casos[] = {
        {"A1", 1, "PARAFUSO"},
        {"B 2", 2, "ARRUELA LISA"},
        {" A1 ", -1, "PARAFUSO"}, // the description's look-up trims the code
        {"ZZ", -1, ""},
        // Quote characters are dropped, as every writer drops them, and never break the statement.
        {"A'1", 1, "PARAFUSO"},
        {"A\"1", 1, "PARAFUSO"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TdmoB::mat_pk(caso.codigo), caso.chave) << caso.codigo;
        EXPECT_EQ(TdmoB::MATDESCRICAO(caso.codigo), QString::fromUtf8(caso.descricao)) << caso.codigo;
    }
}

TEST_F(EstoqueConsultas, NomeDoEstoqueAparadoOuVazio) {
    EXPECT_EQ(TdmoB::NomeEstoque(1), "NORMAL");
    EXPECT_EQ(TdmoB::NomeEstoque(999), "TERCEIROS");
    EXPECT_EQ(TdmoB::NomeEstoque(77), "");
}

TEST_F(EstoqueConsultas, SaldoSomaTodosOsEstoquesMenosO999) {
    EXPECT_EQ(TdmoB::SaldoEstoque(1), Moeda::DeDouble(12.5));
    EXPECT_EQ(TdmoB::SaldoEstoque(3), Moeda(-2));
    EXPECT_EQ(TdmoB::SaldoEstoque(4), Moeda()); // no balance row
    EXPECT_EQ(TdmoB::SaldoEstoque(99), Moeda());
}

// The rows of the commitments.
void Lote(int id, const QString& produto, int quantidade, const QString& situacao) {
    Executa(QStringLiteral("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(%1,'%2',%3,'%4')")
                .arg(id)
                .arg(produto)
                .arg(quantidade)
                .arg(situacao));
}
void ItemLote(int id, int lote, const QString& material, double porUnidade, double reservado,
              double separado) {
    Executa(QStringLiteral("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
                           "values(%1,%2,'%3',%4,%5,%6)")
                .arg(id)
                .arg(lote)
                .arg(material)
                .arg(porUnidade)
                .arg(reservado)
                .arg(separado));
}
void Nota(int id, const QString& tipo, const QString& situacao, const QString& es, int estoque, int operacao,
          const QString& posicao = "", bool cancelada = false) {
    Executa(QStringLiteral("insert into notas(not_id,not_tipo,not_situacao,not_es,est_id,not_ct,not_posicao,"
                           "not_dh_c,not_uf) values(%1,'%2','%3','%4',%5,%6,'%7',%8,'SP')")
                .arg(id)
                .arg(tipo, situacao, es)
                .arg(estoque)
                .arg(operacao)
                .arg(posicao, cancelada ? QStringLiteral("current_timestamp") : QStringLiteral("null")));
}
void ItemNota(int id, int nota, const QString& material, double quantidade, const QString& reservado) {
    Executa(QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_reservado,itn_pm,itn_cfop,"
                           "itn_bc_icms,itn_icms_st) values(%1,%2,'%3',%4,%5,'N',5102,0,0)")
                .arg(id)
                .arg(nota)
                .arg(material)
                .arg(quantidade)
                .arg(reservado.isEmpty() ? QStringLiteral("null") : u'\'' + reservado + u'\''));
}
void ItemReserva(int id, int reserva, int mat_pk, double quantidade, const QString& separado) {
    Executa(QStringLiteral("update or insert into reserva(res_id) values(%1)").arg(reserva));
    Executa(
        QStringLiteral("insert into itemre(ire_id,res_id,mat_pk,ire_quant,ire_sep) values(%1,%2,%3,%4,%5)")
            .arg(id)
            .arg(reserva)
            .arg(mat_pk)
            .arg(quantidade)
            .arg(separado.isEmpty() ? QStringLiteral("null") : u'\'' + separado + u'\''));
}
void Transferencia(int id, const QString& situacao, int origem, const QString& material, double quantidade) {
    Executa(QStringLiteral("update or insert into ti_lote(ti_id,ti_situacao,ti_origem,ti_destino) "
                           "values(%1,'%2',%3,1)")
                .arg(id)
                .arg(situacao)
                .arg(origem));
    Executa(QStringLiteral("insert into ti_lote_item(iti_id,ti_id,mat_id,iti_quant) values("
                           "(select coalesce(max(iti_id),0)+1 from ti_lote_item),%1,'%2',%3)")
                .arg(id)
                .arg(material)
                .arg(quantidade));
}

std::map<QString, TReservado> ReservadoPorCodigo() {
    std::map<QString, TReservado> porCodigo;
    for (int i = 0; i < QtdReservado; ++i)
        porCodigo[Reservado[i].MAT_ID] = Reservado[i];
    return porCodigo;
}

class CarregaReservado : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        const char* codigos[] = {"PROD", "C1", "P1", "V1", "K1", "R1", "T1", "F1", "F2", "F3"};
        int pk = 0;
        for (const char* codigo : codigos)
            InsereMaterial(++pk, codigo, QStringLiteral("MATERIAL ") + codigo);
    }
};

TEST_F(CarregaReservado, SemCompromissoContaZeroComUmRegistroVazio) {
    Reservado = {TReservado{"VELHO", 9}, TReservado{"OUTRO", 1}};
    QtdReservado = 2;

    TdmoB::CarregaReservado();

    EXPECT_EQ(QtdReservado, 0);
    ASSERT_EQ(Reservado.size(), 1u);
    EXPECT_EQ(Reservado[0].MAT_ID, "");
    EXPECT_EQ(Reservado[0].MAT_QUANT, 0);
}

TEST_F(CarregaReservado, CadaCompromissoContaNaSuaColuna) {
    // Production: 2 units of PROD need 5 C1 each; 3 reserved and 2 separated, 5 still to commit.
    Lote(1, "PROD", 2, "A");
    ItemLote(1, 1, "C1", 5, 3, 2);
    Lote(2, "PROD", 1, "F"); // closed
    ItemLote(2, 2, "C1", 50, 50, 0);
    // Dismantling 4 units of P1; a closed one doesn't count.
    Lote(3, "P1", -4, "E");
    Lote(4, "P1", -9, "F");
    // Sales quotes of the normal stock: reserved items committed, the others still to commit.
    Nota(1, "V", "O", "S", 1, 201);
    ItemNota(1, 1, "V1", 3, "S");
    ItemNota(2, 1, "V1", 2, "");
    Nota(2, "V", "O", "S", 1, 207); // repair remittance commits nothing
    ItemNota(3, 2, "V1", 40, "S");
    Nota(3, "V", "O", "S", 2, 201); // another stock place
    ItemNota(4, 3, "V1", 40, "S");
    Nota(4, "V", "O", "S", 1, 201, "", true); // cancelled
    ItemNota(5, 4, "V1", 40, "S");
    // Purchases: an open quote and a confirmed note in transit; one already received doesn't count.
    Nota(5, "C", "O", "E", 1, 101);
    ItemNota(6, 5, "K1", 7, "");
    Nota(6, "C", "N", "E", 1, 101, "T");
    ItemNota(7, 6, "K1", 1, "");
    Nota(7, "C", "N", "E", 1, 101, "E");
    ItemNota(8, 7, "K1", 40, "");
    // Reservations, one item separated; C1 is also reserved apart from its batch.
    ItemReserva(1, 1, 6, 4, "S");
    ItemReserva(2, 1, 6, 1, "");
    ItemReserva(3, 2, 2, 2, "");
    // Transfers out of the normal stock while open ("0" or "A").
    Transferencia(1, "A", 0, "T1", 6);
    Transferencia(2, "0", 0, "T1", 1);
    Transferencia(3, "F", 0, "T1", 40);
    Transferencia(4, "0", 1, "T1", 40);

    TdmoB::CarregaReservado();

    struct Esperado {
        int quant, c, s, a, r;
    };
    const std::map<QString, Esperado> esperados = {
        {"C1", {5 + 2, 0, 2, 5, 2}}, {"P1", {4, 0, 0, 0, 0}}, {"V1", {3, 0, 0, 2, 0}},
        {"K1", {0, 8, 0, 0, 0}},     {"R1", {5, 0, 4, 0, 5}}, {"T1", {7, 0, 0, 0, 0}},
    };
    const auto reservado = ReservadoPorCodigo();
    EXPECT_EQ(QtdReservado, int(esperados.size()));
    EXPECT_EQ(Reservado.size(), esperados.size());
    for (const auto& [codigo, e] : esperados) {
        ASSERT_TRUE(reservado.count(codigo)) << codigo.toStdString();
        const TReservado& r = reservado.at(codigo);
        EXPECT_EQ(r.MAT_QUANT, e.quant) << codigo.toStdString();
        EXPECT_EQ(r.MAT_QUANT_C, e.c) << codigo.toStdString();
        EXPECT_EQ(r.MAT_QUANT_S, e.s) << codigo.toStdString();
        EXPECT_EQ(r.MAT_QUANT_A, e.a) << codigo.toStdString();
        EXPECT_EQ(r.MAT_QUANT_R, e.r) << codigo.toStdString();
    }
}

// Each product's exact sum, fractions kept. (The table used to round each product's sum up to whole
// units, 2 for 1,25 and 3 for 2,5 kg reserved, and every screen and listing reading it showed a company
// selling by weight more committed and less free than it had; before that each result row was rounded up
// by itself, so two half units counted 2.)
TEST_F(CarregaReservado, FracoesSomadasExatasPorProduto) {
    Transferencia(1, "A", 0, "F1", 1.25);
    // 0.1 × 30 is 3.0000000000000004 in floating point: still 3.
    Lote(1, "PROD", 30, "A");
    ItemLote(1, 1, "F2", 0.1, 0, 0);
    // Half a unit reserved in each of two batch situations: one unit together.
    Lote(2, "PROD", 1, "E");
    ItemLote(2, 1, "F3", 1, 0.5, 0);
    ItemLote(3, 2, "F3", 1, 0.5, 0);
    // 2,5 kg reserved and separated.
    ItemReserva(1, 1, 6, 2.5, "S");

    TdmoB::CarregaReservado();

    const auto reservado = ReservadoPorCodigo();
    EXPECT_EQ(reservado.at("F1").MAT_QUANT, Moeda::DeDouble(1.25));
    EXPECT_EQ(reservado.at("F2").MAT_QUANT_A, Moeda(3));
    EXPECT_EQ(reservado.at("F3").MAT_QUANT, Moeda(1));
    const TReservado& r1 = reservado.at("R1");
    for (const Moeda m : {r1.MAT_QUANT, r1.MAT_QUANT_S, r1.MAT_QUANT_R})
        EXPECT_EQ(m, Moeda::DeDouble(2.5));
}

// Goods sold by weight: what one product has committed, read for a check, is exact (2,5 kg reserved,
// 1,25 kg in an open transfer and two half kilos in lots make 4,75), never rounded up line by line (7).
TEST_F(CarregaReservado, ReservadoDoProdutoExato) {
    Executa("update or insert into reserva(res_id) values(1)");
    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(1,1,8,2.5)");
    Transferencia(1, "A", 0, "F1", 1.25);
    Lote(2, "PROD", 1, "E");
    ItemLote(2, 2, "F1", 1, 0.5, 0);
    Lote(3, "PROD", 1, "A");
    ItemLote(3, 3, "F1", 1, 0.5, 0);
    EXPECT_EQ(TdmoB::ReservadoDoProduto("F1"), Moeda::DeDouble(4.75));
}

// The per-product readers, the exit pre-check and the structure version.
class Compromissos : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereEstoque(2, "NAO CONFORME");
        const char* codigos[] = {"PROD", "C1", "V1", "R1", "T1", "T2", "OK1"};
        int pk = 0;
        for (const char* codigo : codigos)
            InsereMaterial(++pk, codigo, QStringLiteral("MATERIAL ") + codigo);
    }
};

TEST_F(Compromissos, LeitoresPorProduto) {
    // Lots: 2.5 reserved in one open lot, 1 reserved and 1.5 separated in another; a closed one
    // doesn't count.
    Lote(1, "PROD", 2, "A");
    ItemLote(1, 1, "C1", 1, 2.5, 0);
    Lote(2, "PROD", 1, "E");
    ItemLote(2, 2, "C1", 1, 1, 1.5);
    Lote(3, "PROD", 1, "C");
    ItemLote(3, 3, "C1", 1, 10, 10);
    // Sales quotes of place 1: only reserved items of committing operations; 219 is future delivery,
    // which only the stored procedure counts.
    Nota(1, "V", "O", "S", 1, 201);
    ItemNota(1, 1, "V1", 3, "S");
    ItemNota(2, 1, "V1", 4, "");
    Nota(2, "V", "O", "S", 1, 219);
    ItemNota(3, 2, "V1", 5, "S");
    Nota(3, "V", "O", "S", 1, 201, "", true);
    ItemNota(4, 3, "V1", 40, "S");
    ItemReserva(1, 1, 4, 2, "S");
    ItemReserva(2, 2, 4, 3, "");
    Transferencia(1, "A", 0, "T1", 4);
    // A fraction is kept (it used to read as nothing, so the reservation detail showed 0 for 2,5 kg).
    Transferencia(2, "0", 0, "T2", 2.5);

    EXPECT_EQ(TdmoB::separado("C1"), 5);
    // The separated and reserved quantities of the lots keep their fractions: 1,5 and 3,5 (they were
    // cut to 1 and 3, and the reservation detail showed those).
    EXPECT_EQ(TdmoB::SO_separado("C1"), Moeda::DeDouble(1.5));
    EXPECT_EQ(TdmoB::reservaLote("C1"), Moeda::DeDouble(3.5));
    EXPECT_EQ(TdmoB::Vendido(" V1 "), Moeda(3));
    EXPECT_EQ(TdmoB::Reserva("R1"), 5);
    EXPECT_EQ(TdmoB::ReservaTI("T1"), 4);
    EXPECT_EQ(TdmoB::ReservaTI("T2"), Moeda::DeDouble(2.5));
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("V1"), 8);
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("R1"), 5);
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("C1"), 5); // the open lots: 2.5 + 1 + 1.5
    for (const char* nada : {"OK1", "X'Y", "ZZ"}) {
        EXPECT_EQ(TdmoB::separado(nada), 0) << nada;
        EXPECT_EQ(TdmoB::Vendido(nada), Moeda()) << nada;
        EXPECT_EQ(TdmoB::Reserva(nada), 0) << nada;
        EXPECT_EQ(TdmoB::SaldoLinhaMontagem(nada), 0) << nada;
    }
}

TEST_F(Compromissos, SaidaConfereSaldoEOsLotesDoEstoqueNormal) {
    InsereSaldo(1, 2, 6); // C1
    InsereSaldo(2, 2, 6);
    InsereSaldo(1, 7, 10); // OK1
    Lote(1, "PROD", 1, "A");
    ItemLote(1, 1, "C1", 1, 2, 0);

    const struct {
        int estoque;
        QStringList materiais, quantidades;
        const char* faltas; // the shortage lines, empty when the exit fits
    } casos[] = {
        {1, {"C1", "OK1"}, {"5", "10"}, "     C1-MATERIAL C1 -> Faltam 1\r"},
        {2, {"C1"}, {"5"}, ""},
        {1, {"C1"}, {"3,5"}, ""},
        {1, {"ZZ", "OK1"}, {"1", "10,5"}, "     ZZ- -> Faltam 1\r     OK1-MATERIAL OK1 -> Faltam 1\r"},
        {1, {"C1"}, {"4"}, ""},
    };
    for (const auto& c : casos) {
        const QString faltas = QString::fromUtf8(c.faltas);
        if (!faltas.isEmpty())
            Roteiro().EsperaMensagem(QStringLiteral("Não existe saldo disponível no estoque ") +
                                     TdmoB::NomeEstoque(c.estoque) +
                                     QStringLiteral(" para o(s) seguinte(s) ítem(ns):\r\r") + faltas +
                                     QStringLiteral("\rSaída não confirmada."));
        EXPECT_EQ(TdmoB::Checa_Saldo_Saida(c.estoque, c.materiais, c.quantidades), faltas.isEmpty())
            << c.materiais.join(',').toStdString();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(TdmoB::SaldoEstoque(2, 1), Moeda(6)); // nothing moved

    // Goods sold by weight: 2,5 kg held by the lot leave 3,5 free, so 4 don't fit (the lots' sum was cut
    // to 2 and let the committed half kilo go); half a kilo is short, not 1.
    const QChar antes = QuantFracionada;
    QuantFracionada = u'S';
    Executa("update itemlp set ilp_quant_r=2.5 where ilp_id=1");
    EXPECT_EQ(TdmoB::separado("C1"), Moeda::DeDouble(2.5));
    EXPECT_TRUE(TdmoB::Checa_Saldo_Saida(1, {"C1"}, {"3,5"}));
    Roteiro().EsperaMensagem(
        QStringLiteral("Não existe saldo disponível no estoque ") + TdmoB::NomeEstoque(1) +
        QStringLiteral(" para o(s) seguinte(s) ítem(ns):\r\r     C1-MATERIAL C1 -> Faltam 0,5\r"
                       "\rSaída não confirmada."));
    EXPECT_FALSE(TdmoB::Checa_Saldo_Saida(1, {"C1"}, {"4"}));
    QuantFracionada = antes;
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(Compromissos, VersaoDaEstrutura) {
    Roteiro().EsperaMensagem("Não existe estrutura cadastrada nesse ítem.");
    EXPECT_EQ(TdmoB::EscolheVersaoEstruturaPM("PROD"), "");

    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('PROD','C1',1,'V1')");
    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('PROD','R1',1,'V1')");
    EXPECT_EQ(TdmoB::EscolheVersaoEstruturaPM("PROD"), "V1"); // no dialog

    Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('PROD','C1',2,'V2')");
    RespostaDialogo segunda;
    segunda.confirmado = true;
    segunda.opcao = 2;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, segunda, "Escolha a versão:");
    EXPECT_EQ(TdmoB::EscolheVersaoEstruturaPM("PROD"), "V2");
    ASSERT_FALSE(Roteiro().Mostrados().empty());
    EXPECT_EQ(Roteiro().Mostrados().back().opcoes, QStringList({"V1", "V2"}));
    EXPECT_EQ(Roteiro().Mostrados().back().padrao, 1);

    Roteiro().Cancela(TipoDialogo::EscolheOpcao);
    EXPECT_EQ(TdmoB::EscolheVersaoEstruturaPM("PROD"), "");
}

} // namespace
