#include "finance/pedidos_compra_rel.h"

#include "tests/finance/pedidos_compra_apoio.h"
#include "tests/support/banco_teste.h"

using namespace PedidosCompra;

namespace {

class ImpressosOCTeste : public BancoPedidos {};

int Indice(const QStringList& linhas, const QString& comeco) {
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(comeco)) return i;
    return -1;
}

} // namespace

TEST_F(ImpressosOCTeste, OrdemAtualNumeradaComTransportadoraParcelasEProdutos) {
    ExecutaTeste(QStringLiteral(
                     "insert into ordcompra(oc_id,p_id,oc_valor,oc_data,oc_situacao,oc_frete_conta,oc_frete,"
                     "oc_data_fatur,oc_prazo_ent,oc_moeda,oc_tx_cambio,usu_id,oc_modalidade,oc_obs) "
                     "values(57,%1,30,'2024-06-01','0','1',0,'2024-06-10',15,'R',1,%2,'A','OBS')")
                     .arg(Fornecedor)
                     .arg(UsuarioFinanceiro));
    ExecutaTeste(QStringLiteral(
        "insert into ordcompra_cp(occ_id,oc_id,occ_data,occ_valor) values(1,57,'2024-07-10',30)"));
    EXPECT_TRUE(GravaItem(57, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 2, 10));
    EXPECT_TRUE(GravaItem(57, QString(), QStringLiteral("MESA"), 1, 10));
    // Items are written while the order is open; then it is invoiced.
    ExecutaTeste(QStringLiteral("update ordcompra set oc_situacao='F' where oc_id=57"));
    ExecutaTeste(
        QStringLiteral(
            "insert into ordcompra_rec(ocr_id,oc_id,not_num,ocr_data,mat_id,ioc_quant,ocr_obs,usu_id) "
            "values(1,57,1234567,'2024-06-12','OC-A',2,'PARCIAL',%1)")
            .arg(UsuarioFinanceiro));
    const QStringList l = LinhasOrdemCompra(57);
    ASSERT_GT(l.size(), 3);
    EXPECT_EQ(l[3], QStringLiteral("ORDEM DE COMPRA            Numero 000057  de   01/06/2024"));
    EXPECT_EQ(l[5], QStringLiteral("Situacao: FATURADA"));
    EXPECT_EQ(l[6], QStringLiteral("Criada por: FINAN     Alterada por:      Aprovada por: "));
    EXPECT_GE(Indice(l, QStringLiteral("| Transport.: Indefinida")), 0);
    EXPECT_GE(Indice(l, QStringLiteral("| Prazo Entrega: 15 dia(s)   |    Previsão Receb.: 25/06/2024")), 0);
    EXPECT_GE(Indice(l, QStringLiteral("| Local Entrega:     |   Moeda:  Real")), 0);
    EXPECT_GE(
        Indice(l, QStringLiteral("Condicoes de Pagamento:       30 dias       10/07/2024            30,00")),
        0);
    const int titulo = Indice(l, QStringLiteral("Produtos:"));
    ASSERT_GE(titulo, 0);
    // Items in code order: the one without a code first, with an empty code, and in the total.
    EXPECT_EQ(l[titulo + 1], QStringLiteral("     ") + QString(20, u' ') + u' ' +
                                 QStringLiteral("MESA").leftJustified(30) +
                                 QStringLiteral("        1     10,00000       10,00        0"));
    EXPECT_TRUE(l[titulo + 2].startsWith(QStringLiteral("     OC-A                 PARAFUSO")));
    EXPECT_EQ(l[titulo + 4], QStringLiteral("Total:   30,00").rightJustified(90));
    EXPECT_EQ(l[titulo + 5], QStringLiteral("Total em Real:   30,00").rightJustified(90));
    const int rec = Indice(l, QStringLiteral("Recebimento:"));
    ASSERT_GE(rec, 0);
    // A note number beyond six digits is printed whole (it lost its leading digit): the line grows.
    EXPECT_EQ(l[rec + 1], QStringLiteral("     OC-A                        2  1234567  12/06/2024  ") +
                              QStringLiteral("PARCIAL").leftJustified(30) + QStringLiteral(" FINAN"));
    EXPECT_EQ(l.last(), QStringLiteral("<hr>"));

    ExecutaTeste(QStringLiteral("update ordcompra set p_id_trans=0 where oc_id=57"));
    EXPECT_GE(Indice(LinhasOrdemCompra(57), QStringLiteral("| Transport.: O mesmo")), 0);
    ExecutaTeste(QStringLiteral("update ordcompra set p_id_trans=%1 where oc_id=57").arg(Transportadora));
    EXPECT_GE(Indice(LinhasOrdemCompra(57),
                     QStringLiteral("| Transport.: %1-TRANSPORTES LIGEIROS").arg(Transportadora)),
              0);
    EXPECT_TRUE(LinhasOrdemCompra(999).isEmpty());
}

// A unit price with more than four decimals is printed and valued as the item grid shows it: 10.000 x
// 0,00456 is 45,60 (it was valued at 0,0046, 46,00, and printed as 0,00).
TEST_F(ImpressosOCTeste, PrecoComCincoCasasImpressoComoNaTela) {
    ExecutaTeste(QStringLiteral("insert into ordcompra(oc_id,p_id,oc_valor,oc_data,oc_situacao,oc_moeda,"
                                "oc_tx_cambio) values(59,%1,0,'2024-06-01','0','R',1)")
                     .arg(Fornecedor));
    EXPECT_TRUE(GravaItem(59, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 10000, 0.00456));
    const QStringList l = LinhasOrdemCompra(59);
    const int titulo = Indice(l, QStringLiteral("Produtos:"));
    ASSERT_GE(titulo, 0);
    EXPECT_TRUE(l[titulo + 1].endsWith(QStringLiteral("10000      0,00456       45,60        0")))
        << l[titulo + 1].toStdString();
    EXPECT_EQ(l[titulo + 3], QStringLiteral("Total:   45,60").rightJustified(90));
    EXPECT_EQ(l[titulo + 4], QStringLiteral("Total em Real:   45,60").rightJustified(90));
    EXPECT_EQ(PedidosCompra::ValorItem(10000, 0.00456), Moeda::DeDouble(45.6));
}

// A receipt of 2,5 kg and its reversal are printed as they are (2,5 read 3 once, -2,5 read -3).
TEST_F(ImpressosOCTeste, RecebimentoFracionadoImpressoComoERecebido) {
    ExecutaTeste(
        QStringLiteral("insert into ordcompra(oc_id,p_id,oc_valor,oc_data,oc_situacao,oc_moeda,oc_tx_cambio,"
                       "usu_id) values(58,%1,25,'2024-06-01','F','R',1,%2)")
            .arg(Fornecedor)
            .arg(UsuarioFinanceiro));
    for (const auto& [id, quant] : {std::pair{2, "2.5"}, std::pair{3, "-2.5"}})
        ExecutaTeste(
            QStringLiteral("insert into ordcompra_rec(ocr_id,oc_id,ocr_data,mat_id,ioc_quant,usu_id) "
                           "values(%1,58,'2024-06-12','OC-A',%2,%3)")
                .arg(id)
                .arg(QLatin1String(quant))
                .arg(UsuarioFinanceiro));
    const QStringList l = LinhasOrdemCompra(58);
    const int rec = Indice(l, QStringLiteral("Recebimento:"));
    ASSERT_GE(rec, 0);
    EXPECT_TRUE(l[rec + 1].startsWith(QStringLiteral("     OC-A                      2,5  ")))
        << l[rec + 1].toStdString();
    EXPECT_TRUE(l[rec + 2].startsWith(QStringLiteral("     OC-A                     -2,5  ")))
        << l[rec + 2].toStdString();
}

TEST_F(ImpressosOCTeste, FaturadasSoDoPeriodoSemItensSemCadastro) {
    for (const auto& [id, situacao, dia] :
         {std::tuple{61, 'F', "2024-06-10"}, std::tuple{62, 'A', "2024-06-10"},
          std::tuple{63, 'C', "2024-06-10"}, std::tuple{64, 'R', "2024-06-12"},
          std::tuple{65, 'P', "2024-06-13"}}) {
        ExecutaTeste(QStringLiteral(
                         "insert into ordcompra(oc_id,p_id,oc_valor,oc_data,oc_situacao,oc_data_fatur,"
                         "oc_prazo_ent,oc_moeda,oc_tx_cambio) values(%1,%2,0,'2024-06-01','0','%3',5,'R',1)")
                         .arg(id)
                         .arg(Fornecedor)
                         .arg(QLatin1String(dia)));
        EXPECT_TRUE(GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 1, 10));
        if (id == 61) EXPECT_TRUE(GravaItem(61, QString(), QStringLiteral("MESA"), 1, 5));
        // Items are written while the order is open; then it takes its state.
        ExecutaTeste(QStringLiteral("update ordcompra set oc_situacao='%1' where oc_id=%2")
                         .arg(QChar(situacao))
                         .arg(id));
    }
    const QStringList l = LinhasFaturadas(QDate(2024, 6, 10), QDate(2024, 6, 12));
    const QString todas = l.join(u'\n');
    EXPECT_TRUE(todas.contains(QStringLiteral("| Número: 61 |  Dt. Faturamento: 10/06/2024")));
    EXPECT_TRUE(todas.contains(QStringLiteral("| Número: 64 |")));
    for (const char* fora : {"| Número: 62 ", "| Número: 63 ", "| Número: 65 "})
        EXPECT_FALSE(todas.contains(QString::fromUtf8(fora))) << fora;
    EXPECT_TRUE(todas.contains(QStringLiteral("| Prazo Entega: 5 dia(s)  |  Previsão Receb.: 15/06/2024")));
    EXPECT_FALSE(todas.contains(QStringLiteral("MESA")));
    // The listing's total leaves out the item without registration; the value in reais keeps it.
    const int i = Indice(l, QStringLiteral("| Número: 61"));
    ASSERT_GE(i, 0);
    const int total = Indice(l.mid(i), QStringLiteral("                ")) + i;
    EXPECT_EQ(l[total], QStringLiteral("Total:   10,00").rightJustified(90));
    EXPECT_EQ(l[total + 1], QStringLiteral("Total em Real:   15,00").rightJustified(90));
}
