// Item entry of the note editor: what a product prepares for the line, the checks of the line and the
// row written with its taxes, the stock question and the totals that follow.
#include "core/aborta.h"
#include "core/formularios.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmpagamentos.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
#include "notes/notas_itens_entrada.h"
#include "stock/compromissos.h"
#include "tests/notes/editor_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

struct ProdutoTeste {
    const char* id;
    const char* ncm = "9403.20.00";
    char origem = '0';
    const char* cstInt = "00";
    const char* cstFora = "00";
    double prven = 0;
    double mvaInt = 0;
    const char* pm = "N";
    const char* ativo = "S";
    double mvaFora = 0;
    double rbc = 0; // the product's ICMS base reduction
};

class EditorEntrada : public BancoEditor {
protected:
    void SetUp() override {
        BancoTeste();
        ExecutaTeste("delete from materiais_saldo where mat_pk in (select mat_pk from materiais where mat_id "
                     "starting with 'TNE')");
        BancoEditor::SetUp();
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
        fracionadaAntes_ = std::exchange(QuantFracionada, u'N');
        MsgSemEstoque = QStringLiteral("Não há estoque suficiente para");
        ExecutaTeste("delete from ta_tipi where ncm in ('94032000','99887766')");
        ExecutaTeste("delete from texto where txt_texto starting with 'TN MSG'");
        // Keys from the generator must not meet the rows other tests write with max()+1.
        const int maior = ValorTeste("select coalesce(max(itn_id),0) from itemns").toInt();
        ExecutaTeste(QStringLiteral("alter sequence gen_itemns_itn_id restart with %1").arg(maior + 1000));
    }
    void TearDown() override {
        UFEmpresa = ufAntes_;
        // Its cases turn fractions on: the suites after it keep the company they set up.
        QuantFracionada = fracionadaAntes_;
        // the balances its cases gave their products would hold those products for the suites after it
        ExecutaTeste("delete from materiais_saldo where mat_pk in (select mat_pk from materiais where mat_id "
                     "starting with 'TNE')");
        BancoEditor::TearDown();
    }

    // A purchase from São Paulo typed by hand, its goods for resale ("Comercialização"), the editor open.
    static std::unique_ptr<TfrmNotaS_Itens> CompraParaRevenda(int nota) {
        Nota(nota,
             "not_uf='SP',not_ct=101,fis_cfop=2102,not_lan_emi='L',not_es='E',not_tipo='C',cf_ie='123456'");
        RespostaDialogo comercializacao;
        comercializacao.confirmado = true;
        comercializacao.opcao = 2;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, comercializacao, "finalidade principal");
        auto compra = Editor(nota);
        compra->cboF->setCurrentIndex(1);
        return compra;
    }
    static void Produto(const ProdutoTeste& p) {
        ExecutaTeste(QStringLiteral(
                         "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,"
                         "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,"
                         "mat_prven,mat_pm,mat_ativo,mat_rbc_icms)values(gen_id(gen_materiais_mat_pk,1),'%1',"
                         "'DESC %1','%2','%3','%4','%5','41',1,1,1,%6,%10,%7,'%8','%9',%11)")
                         .arg(QLatin1String(p.id), QLatin1String(p.ncm), QString(QLatin1Char(p.origem)),
                              QLatin1String(p.cstInt), QLatin1String(p.cstFora), NumeroSQL(p.mvaInt),
                              NumeroSQL(p.prven), QLatin1String(p.pm), QLatin1String(p.ativo))
                         .arg(NumeroSQL(p.mvaFora), NumeroSQL(p.rbc)));
    }

    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        f->PreparaDaNota(nota);
        f->FormActivate();
        f->not_carregada_arq = true; // no stock question unless a test wants it
        return f;
    }

    // Code + Enter, quantity, IPI and price + Enter, as the loaders drive the line.
    static void Entra(TfrmNotaS_Itens& f, const QString& mat, const QString& quant, const QString& preco,
                      const QString& ipi = {}) {
        f.edtM->setText(mat);
        f.ProcuraProduto();
        f.edtQ->setText(quant);
        if (!ipi.isEmpty()) f.edtAliqIPI->setText(ipi);
        f.edtP->setText(preco);
        f.InsereItem();
    }

    static int ItemDe(int nota, const char* mat) {
        return ValorTeste(QStringLiteral("select itn_id from itemns where not_id=%1 and mat_id='%2'")
                              .arg(nota)
                              .arg(QLatin1String(mat)))
            .toInt();
    }
    static int Itens(int nota) {
        return ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(nota)).toInt();
    }

    QString ufAntes_;
    QChar fracionadaAntes_;
};

TEST_F(EditorEntrada, VendaNoEstadoEInterestadualGravamIcmsETotais) {
    const RegimeEmpresaTeste lucroReal("R");
    Produto({"TNE1"});
    const struct {
        int nota;
        const char* uf;
        int cfop;
        const char* cst;
        double aliq;
        double icms;
        double pis, cofins;
    } casos[] = {
        {7880, "BA", 5102, "000", 20.5, 41.00, 2.62, 12.08},
        {7881, "SP", 6102, "000", 12, 24.00, 2.90, 13.38},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        Nota(c.nota,
             QStringLiteral("not_uf='%1',fis_cfop=%2,cf_ie='123456'").arg(QLatin1String(c.uf)).arg(c.cfop));
        auto f = Editor(c.nota);
        Entra(*f, "TNE1", "2", "100,00");
        const int item = ItemDe(c.nota, "TNE1");
        ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), c.cst);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 2);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 100);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms"), c.aliq);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), 200);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms"), c.icms);
        // PIS and COFINS on the value less the item's ICMS.
        EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_bc"), 200 - c.icms);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_valor"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "cof_valor"), c.cofins);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vpis"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vcofins"), c.cofins);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vp"), 200);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_v_icms"), c.icms);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vtotal"), 200);
        EXPECT_EQ(f->edtVN->text(), "200,00");
        EXPECT_TRUE(f->edtM->text().isEmpty()); // the line is cleared for the next item
    }
}

TEST_F(EditorEntrada, SubstituicaoComMvaDoProdutoCalculaBaseEValorSt) {
    Produto({.id = "TNE2", .cstInt = "10", .mvaInt = 0.4});
    Nota(7882, "cf_ie='123456'");
    auto f = Editor(7882);
    Entra(*f, "TNE2", "2", "100");
    const int item = ItemDe(7882, "TNE2");
    ASSERT_GT(item, 0);
    EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), "010");
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_mva"), 40);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_st"), 280);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms_st"), 20.5);
    // ST of the base less the item's own ICMS: 57,40 - 41,00.
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms"), 41);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms_st"), 16.4);
    EXPECT_DOUBLE_EQ(ColunaNota(7882, "not_v_icms_s"), 16.4);
    EXPECT_DOUBLE_EQ(ColunaNota(7882, "not_bc_icms_s"), 280);
}

// The product saved with interstate CST 10 and MVA 40 (as its screen now keeps them) sold to another
// state: 2 × 100,00 at 12 %, ST base 200 × 1,40 = 280,00, ST 280 × 18 % - 24,00 = 26,40 — what the XML's
// pMVAST, vBCST and vICMSST state. Saved as 00, the note once carried no ST at all.
TEST_F(EditorEntrada, SubstituicaoInterestadualDoProdutoChegaAoItem) {
    Produto({.id = "TNE9", .cstFora = "10", .mvaFora = 0.4});
    Nota(7889, "not_uf='SP',fis_cfop=6102,cf_ie='123456'");
    auto f = Editor(7889);
    Entra(*f, "TNE9", "2", "100");
    const int item = ItemDe(7889, "TNE9");
    ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), "010");
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms"), 12);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms"), 24);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_mva"), 40);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_st"), 280);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms_st"), 18);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms_st"), 26.4);
    EXPECT_DOUBLE_EQ(ColunaNota(7889, "not_v_icms_s"), 26.4);
}

// The ST base reduction is that of the operations that follow, not of the item's own ICMS. 1 × 1.000,00 at
// MVA 40 %: a sale return from SP of a product whose interstate CST is 70 (own base reduced 41,67 %) and
// whose Bahia operations are not reduced has ST base 1.400,00, not 1.400 × 58,33 % = 816,62; a product
// whose operations in Bahia are reduced (internal CST 70) keeps the reduction in the ST base, on a return
// as on a sale, whose totals recompute it from the item's ST reduction.
TEST_F(EditorEntrada, BaseStReduzSoQuandoAsOperacoesSeguintesSaoReduzidas) {
    Produto({.id = "TNS1", .cstInt = "00", .cstFora = "70", .mvaFora = 0.4, .rbc = 41.67});
    Produto({.id = "TNS2", .cstInt = "70", .mvaInt = 0.4, .rbc = 41.67});
    const struct {
        const char* caso;
        int nota;
        const char* atribuicoes;
        const char* mat;
        double rbcSt, baseSt;
    } casos[] = {
        {"devolução interestadual", 7870,
         "not_uf='SP',not_es='E',not_tipo='DV',not_ct=108,fis_cfop=2202,cf_ie='123456'", "TNS1", 0, 1400},
        {"devolução no estado", 7871, "not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,cf_ie='123456'",
         "TNS2", 41.67, 816.62},
        {"venda no estado", 7872, "cf_ie='123456'", "TNS2", 41.67, 816.62},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Nota(c.nota, QString::fromLatin1(c.atribuicoes));
        auto f = Editor(c.nota);
        Entra(*f, c.mat, "1", "1000");
        const int item = ItemDe(c.nota, c.mat);
        ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), "070");
        EXPECT_DOUBLE_EQ(ColunaItem(item, "mat_rbc_icms"), 41.67);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "mat_rbc_st"), c.rbcSt);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_st"), c.baseSt);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_bc_icms_s"), c.baseSt);
    }
}

TEST_F(EditorEntrada, IpiDaSaidaNoItemEDaCompraComoDespesa) {
    Produto({.id = "TNE3", .origem = '1'});
    ExecutaTeste("insert into ta_tipi(ncm,ipi)values('94032000',10)");
    Nota(7883, "cf_ie='123456'");
    auto saida = Editor(7883);
    ASSERT_TRUE(saida->chbTiraIPI->isChecked()); // an exit: the price typed holds the IPI
    Entra(*saida, "TNE3", "2", "110");
    EXPECT_EQ(saida->edtAliqIPI->text(), "0"); // the line cleared
    int item = ItemDe(7883, "TNE3");
    ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "mat_ipi"), 10);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 100);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_ipi"), 200);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi"), 20);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi_custo"), 0); // the exit's IPI stays IPI
    EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(item)), "50");
    EXPECT_DOUBLE_EQ(ColunaNota(7883, "not_vipi"), 20);
    EXPECT_DOUBLE_EQ(ColunaNota(7883, "not_vtotal"), 220);

    // A purchase from another state: the IPI becomes the item's expense, the rate the state's.
    Produto({"TNE4"});
    auto compra = CompraParaRevenda(7884);
    Entra(*compra, "TNE4", "2", "100", "10");
    item = ItemDe(7884, "TNE4");
    ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "mat_ipi"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_despesa"), 20);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi_custo"), 20); // 2 × 100,00 × 10 %, all of the expense
    // IN RFB 1.009/2010, CST do IPI: 49 outras entradas; the supplier taxed it, no exempt entry (02)
    EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(item)), "49");
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms"), 7);
    EXPECT_DOUBLE_EQ(ColunaNota(7884, "not_vp"), 200);
}

// A purchase for resale typed by hand, 1 × 100,00 from São Paulo with IPI of 10 % that the reseller can't
// credit: the IPI goes to the item's cost (10,00 of expense), but it is no charge of the supplier's
// operation between contributors (LC 87/1996 art. 13 §2º): the ICMS base stays 100,00 and the credit
// 100,00 × 7 % = 7,00 (Resolução do Senado 22/1989, São Paulo to Bahia; LC 87/1996 art. 20), the same as the
// imported document's path gives; it was 110,00 and 7,70.
TEST_F(EditorEntrada, IpiComoCustoDaRevendaDigitadaFicaForaDaBaseDoCredito) {
    Produto({"TNEC"});
    auto compra = CompraParaRevenda(7877);
    Entra(*compra, "TNEC", "1", "100", "10");
    const int item = ItemDe(7877, "TNEC");
    ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_despesa"), 10);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vipi_custo"), 10); // 100,00 × 10 %, the IPI kept as cost
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms"), 7);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), 100);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms"), 7);

    // 20,00 of freight charged by the supplier on the note is part of its operation (LC 87/1996 art. 13 §1º
    // II b): the base 120,00 and the credit 120,00 × 7 % = 8,40, the IPI still out
    RespostaDialogo frete;
    frete.confirmado = true;
    frete.valor = 20;
    Roteiro().Responde(TipoDialogo::PedeValor, frete, "Informe o Valor:");
    compra->cmdFre->click();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), 120);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_vicms"), 8.4);
}

// A bought item's IPI rate goes as high as the TIPI's (300 % for cigarettes); 60 was refused before.
TEST_F(EditorEntrada, IpiDaTipiAteTrezentosPorCento) {
    Produto({"TNEI"});
    auto compra = CompraParaRevenda(7878);
    Entra(*compra, "TNEI", "2", "100", "300");
    const int item = ItemDe(7878, "TNEI");
    ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_despesa"), 600);
}

// The rates offered and proposed are the law's on the entry's date: 2,1 and 9,65 (10,65 with the extra
// point) since May 2015, 1,65 and 7,6 (8,6) before.
TEST_F(EditorEntrada, ImportacaoPedePisCofinsEGravaBases) {
    Produto({.id = "TNE5", .origem = '1'});
    const QDateTime dataAntes = DataHoraServidor;
    const struct {
        QDate dia;
        int nota;
        double cofins, pis; // typed COFINS; the PIS proposed from it
        const char *aliq1, *aliq2;
        double cofAliq;
    } casos[] = {
        {{2024, 5, 20}, 7885, 965, 210, "9,65%", "10,65%", 9.65},
        {{2015, 4, 30}, 7898, 760, 165, "7,6%", "8,6%", 7.6},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        const size_t vistos = Roteiro().Mostrados().size();
        DataHoraServidor = QDateTime(c.dia, QTime(9, 0));
        // The entry's rates are those of the note's own date.
        Nota(c.nota, "not_uf='EX',not_ct=101,fis_cfop=3102,not_lan_emi='E',not_es='E',not_tipo='I',not_dh='" +
                         c.dia.toString(Qt::ISODate) + " 09:00'");
        Roteiro().RespondeSN(false, "ICMS diferido?");
        Roteiro().RespondeSN(false, "conversão de DI?");
        auto f = Editor(c.nota);
        Roteiro().RespondeSN(true, "Defina a alíquota da COFINS:");
        RespostaDialogo cofins;
        cofins.confirmado = true;
        cofins.valor = c.cofins;
        Roteiro().Responde(TipoDialogo::PedeValor, cofins, "Digite o Valor do COFINS do Ítem:");
        RespostaDialogo pis;
        pis.confirmado = true;
        pis.valor = c.pis;
        Roteiro().Responde(TipoDialogo::PedeValor, pis, "Digite o Valor do PIS do Ítem:");
        Entra(*f, "TNE5", "10", "1000");
        EXPECT_FALSE(Roteiro().Pendentes());
        const int item = ItemDe(c.nota, "TNE5");
        ASSERT_GT(item, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        // The PIS proposed from the COFINS: the typed COFINS x the PIS rate / the COFINS rate.
        bool propostaVista = false, aliquotasVistas = false;
        for (size_t i = vistos; i < Roteiro().Mostrados().size(); ++i) {
            const PedidoDialogo& p = Roteiro().Mostrados().at(i);
            if (p.texto.contains("PIS do Ítem")) propostaVista = p.valorInicial == c.pis;
            if (p.texto.contains("alíquota da COFINS"))
                aliquotasVistas = p.opcoes.contains(QString::fromUtf8(c.aliq1)) &&
                                  p.opcoes.contains(QString::fromUtf8(c.aliq2));
        }
        EXPECT_TRUE(propostaVista);
        EXPECT_TRUE(aliquotasVistas);
        EXPECT_EQ(TextoChar(QStringLiteral("select pis_cst from itemns where itn_id=%1").arg(item)), "56");
        EXPECT_EQ(TextoChar(QStringLiteral("select cof_cst from itemns where itn_id=%1").arg(item)), "56");
        EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_bc"), 10000);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "cof_bc"), 10000);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_valor"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "cof_valor"), c.cofins);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "cof_aliq"), c.cofAliq);
    }
    DataHoraServidor = dataAntes;
}

TEST_F(EditorEntrada, EstoqueInsuficientePerguntaENaoInsere) {
    Produto({"TNE6"});
    Nota(7886, "cf_ie='123456'");
    auto f = Editor(7886);
    f->not_carregada_arq = false;
    Roteiro().RespondeSN(false, "Deseja mesmo assim inseri-lo?");
    Entra(*f, "TNE6", "1", "50");
    EXPECT_EQ(Itens(7886), 0);
    EXPECT_TRUE(f->edtM->text().isEmpty());

    Roteiro().RespondeSN(true, "Não há estoque suficiente para este ítem.");
    Entra(*f, "TNE6", "1", "50");
    const int item = ItemDe(7886, "TNE6");
    ASSERT_GT(item, 0);
    EXPECT_TRUE(Nulo(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(item)));
    EXPECT_FALSE(Roteiro().Pendentes());

    // Exactly the balance: no question, the item holds its stock.
    Produto({"TNEC"});
    ExecutaTeste("update or insert into estoques(est_id,est_nome)values(1,'ESTOQUE 1')matching(est_id)");
    ExecutaTeste(
        "insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values((select coalesce(max(ms_id),0)+1 "
        "from materiais_saldo),1,(select mat_pk from materiais where mat_id='TNEC'),3)");
    Entra(*f, "TNEC", "3", "50");
    const int reservado = ItemDe(7886, "TNEC");
    ASSERT_GT(reservado, 0);
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(reservado)),
              "S");
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Altering a reserved item: its own reservation is not counted against it, so the stock is not short
// and the item stays reserved.
TEST_F(EditorEntrada, AlterarItemReservadoNaoConcorreComAPropriaReserva) {
    Produto({"TNEF"});
    ExecutaTeste("update or insert into estoques(est_id,est_nome)values(1,'ESTOQUE 1')matching(est_id)");
    ExecutaTeste(
        "insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values((select coalesce(max(ms_id),0)+1 "
        "from materiais_saldo),1,(select mat_pk from materiais where mat_id='TNEF'),3)");
    Nota(7891, "cf_ie='123456',est_id=1");
    auto f = Editor(7891);
    f->not_carregada_arq = false;
    Entra(*f, "TNEF", "3", "50");
    const int item = ItemDe(7891, "TNEF");
    ASSERT_GT(item, 0);
    ASSERT_EQ(TextoChar(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(item)), "S");

    f->grd->setCurrentIndex(f->grd->model()->index(0, 0));
    AlteraItemSelecionado(*f);
    ASSERT_EQ(f->ITN_ID_ALTERACAO_ITEM, item);
    f->edtP->setText("60");
    f->InsereItem();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 60);
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(item)), "S");

    // More than the stock still asks.
    f->grd->setCurrentIndex(f->grd->model()->index(0, 0));
    AlteraItemSelecionado(*f);
    f->edtQ->setText("4");
    Roteiro().RespondeSN(false, "Não há estoque suficiente para este ítem.");
    f->InsereItem();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
}

// A fractional reservation is committed exactly, so the item's own 2,5 units given back leave the
// whole stock of 2,5 for the change.
TEST_F(EditorEntrada, AlterarItemFracionadoReservadoContaAReservaExata) {
    Produto({"TNEG"});
    QuantFracionada = u'S';
    ExecutaTeste("update or insert into estoques(est_id,est_nome)values(1,'ESTOQUE 1')matching(est_id)");
    ExecutaTeste(
        "insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values((select coalesce(max(ms_id),0)+1 "
        "from materiais_saldo),1,(select mat_pk from materiais where mat_id='TNEG'),2.5)");
    Nota(7893, "cf_ie='123456',est_id=1");
    auto f = Editor(7893);
    f->not_carregada_arq = false;
    Entra(*f, "TNEG", "2,5", "50");
    const int item = ItemDe(7893, "TNEG");
    ASSERT_GT(item, 0);
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("TNEG"), Moeda::DeDouble(2.5));

    f->grd->setCurrentIndex(f->grd->model()->index(0, 0));
    AlteraItemSelecionado(*f);
    ASSERT_EQ(f->ITN_ID_ALTERACAO_ITEM, item);
    f->edtP->setText("60");
    f->InsereItem();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 60);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 2.5);
}

TEST_F(EditorEntrada, FalhaNosTotaisDesfazOItem) {
    Produto({"TNED"});
    Nota(7894);
    ItemInserido it;
    it.mat_id = "TNED";
    it.descricao = "DESC";
    it.cst = "000";
    it.cfop = 5102;
    it.quant = Moeda(1);
    it.preco = Moeda(10);
    it.etiquetas = "ET1";
    EXPECT_THROW(InsereItemNota(7894, 5102, it, [] { throw AbortaSilencioso{}; }), AbortaSilencioso);
    EXPECT_EQ(Itens(7894), 0);
    EXPECT_EQ(
        ValorTeste("select count(*) from itemns_etiqueta e where not exists(select 1 from itemns i where "
                   "i.itn_id=e.itn_id)")
            .toInt(),
        0);
    const int chave = InsereItemNota(7894, 5102, it, {});
    EXPECT_EQ(Itens(7894), 1);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select ite_etiqueta from itemns_etiqueta where itn_id=%1").arg(chave))
            .toString(),
        "ET1");
}

TEST_F(EditorEntrada, NumeroDeSerieDeComponenteEntraComoSeuProduto) {
    Produto({"TNEF"});
    ExecutaTeste("delete from ns_comp where nsc_id=987650001");
    ExecutaTeste(
        "insert into ns_comp(nsc_id,mat_pk,nsc_e)values(987650001,(select mat_pk from materiais where "
        "mat_id='TNEF'),'E')");
    Nota(7896, "cf_ie='123456'");
    auto f = Editor(7896);
    f->edtM->setText("987650001");
    f->ProcuraProduto();
    EXPECT_EQ(f->edtM->text(), "TNEF");
    EXPECT_EQ(f->edtDm->currentText(), "DESC TNEF");
    EXPECT_EQ(f->campo_inserindo_item_icms_cst, "000");
    ExecutaTeste("delete from ns_comp where nsc_id=987650001");
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorEntrada, TeclasDaLinhaProcuramFormatamEInserem) {
    Produto({"TNEE"});
    Nota(7895, "cf_ie='123456'");
    auto f = Editor(7895);
    auto tecla = [&](QWidget* w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier,
                    k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(w, &e);
    };
    f->edtM->setText(" TNEE ");
    tecla(f->edtM, Qt::Key_Return);
    EXPECT_EQ(f->edtM->text(), "TNEE");
    EXPECT_EQ(f->edtDm->currentText(), "DESC TNEE");
    f->edtQ->setText("2,5");
    tecla(f->edtQ, Qt::Key_Return);
    EXPECT_EQ(f->edtQ->text(), "2"); // fractions off
    f->edtP->setText("12,5");
    EXPECT_EQ(f->edtVT->text(), "25");
    tecla(f->edtP, Qt::Key_Return);
    EXPECT_EQ(Itens(7895), 1);
    EXPECT_DOUBLE_EQ(ColunaNota(7895, "not_vp"), 25);
    // Any key in the code forgets the product looked up.
    f->edtM->setText("TNEE");
    tecla(f->edtM, Qt::Key_Return);
    tecla(f->edtM, Qt::Key_X);
    EXPECT_TRUE(f->edtDm->currentText().isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A thousand typed with its thousands point is a thousand, on Enter and on insertion; a point that
// groups nothing is refused, never read as a smaller quantity.
TEST_F(EditorEntrada, QuantidadeComPontoDeMilhar) {
    Produto({"TNEM"});
    Nota(7889, "cf_ie='123456'");
    auto f = Editor(7889);
    f->edtM->setText("TNEM");
    f->ProcuraProduto();
    f->edtQ->setText("1.000");
    f->QuantidadeEnter();
    EXPECT_EQ(f->edtQ->text(), "1000");
    f->edtQ->setText("1.000");
    f->edtP->setText("0,5");
    f->InsereItem();
    EXPECT_EQ(ValorTeste("select itn_quant from itemns where not_id=7889").toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(ColunaNota(7889, "not_vp"), 500);

    f->edtM->setText("TNEM");
    f->ProcuraProduto();
    f->edtQ->setText("1.5");
    Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida.\r\r1.5"));
    f->QuantidadeEnter();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Itens(7889), 1);
}

// Price and quantity read a typed value the same way: a decimal comma, thousands points; a point that
// groups nothing ("10.5", "12.50") is refused naming the field, and nothing is written.
TEST_F(EditorEntrada, ValoresDigitadosNoPrecoENaQuantidade) {
    Produto({"TNEV"});
    Nota(7886, "cf_ie='123456'");
    QuantFracionada = u'S';
    auto f = Editor(7886);
    const struct {
        const char* quant;
        const char* preco;
        double quantGravada, precoGravado; // 0: refused
        const char* mensagem;
    } casos[] = {
        {"1", "10,5", 1, 10.5, nullptr},
        {"1", "1.234,56", 1, 1234.56, nullptr},
        {"10,5", "2", 10.5, 2, nullptr},
        {"1.234,56", "1", 1234.56, 1, nullptr},
        // The ten decimals of a supplier's price (once stored as 0,0123).
        {"5000", "0,0123456", 5000, 0.0123456, nullptr},
        {"1", "10.5", 0, 0, "Preço inválido."},
        {"1", "12.50", 0, 0, "Preço inválido."},
        {"10.5", "1", 0, 0, "Quantidade inválida."},
        {"12.50", "1", 0, 0, "Quantidade inválida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.quant) + " x " + c.preco);
        ExecutaTeste("delete from itemns where not_id=7886");
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        Entra(*f, "TNEV", c.quant, c.preco);
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.mensagem) {
            EXPECT_EQ(Itens(7886), 0);
            // the refused text stays in the field for the operator to mend
            EXPECT_EQ(f->edtQ->text(), c.quant);
            EXPECT_EQ(f->edtP->text(), c.preco);
            continue;
        }
        EXPECT_DOUBLE_EQ(ValorTeste("select itn_quant from itemns where not_id=7886").toDouble(),
                         c.quantGravada);
        EXPECT_DOUBLE_EQ(ValorTeste("select itn_prven from itemns where not_id=7886").toDouble(),
                         c.precoGravado);
    }
}

// The T key's price keeps ten decimals, so the item's value, the note's products and the ICMS base are
// the total typed: 12.345,67 over 10.000 units was kept as 12.346,00 from a price cut to 1,2346.
TEST_F(EditorEntrada, TeclaTGuardaOTotalDigitado) {
    Produto({"TNET"});
    const struct {
        int nota;
        const char* quant;
        double total;
        const char* preco; // as the key leaves it in the field
        double precoGravado;
    } casos[] = {
        {7843, "10000", 12345.67, "1,234567", 1.234567},
        {7844, "3", 100, "33,3333333333", 33.3333333333},
        {7845, "7", 10, "1,4285714286", 1.4285714286},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        Nota(c.nota, "cf_ie='123456'");
        auto f = Editor(c.nota);
        f->edtM->setText("TNET");
        f->ProcuraProduto();
        f->edtQ->setText(c.quant);
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = c.total},
                           "Digite o Valor dos Total do Produto:");
        QString precoNoCampo;
        QObject::connect(f->edtP, &QLineEdit::textChanged, [&](const QString& t) {
            if (!t.isEmpty()) precoNoCampo = t;
        });
        f->TeclaTotalProduto();
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(precoNoCampo, c.preco);
        const int item = ItemDe(c.nota, "TNET");
        ASSERT_GT(item, 0);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), c.precoGravado);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vp"), c.total);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), c.total);
    }
}

TEST_F(EditorEntrada, LinhaRecusadaNaoGravaNada) {
    Produto({"TNE7"});
    Produto({.id = "TNE8", .ativo = "N"});
    Nota(7887, "cf_ie='123456'");
    auto f = Editor(7887);
    const struct {
        const char* quant;
        const char* preco;
        const char* ipi;
        const char* mensagem;
    } casos[] = {
        {"0", "10", "0", "Quantidade inválida."},
        {"2,5", "10", "0", "Quantidade inválida."}, // fractions off
        {"1", "0", "0", "Preço inválido."},
        {"1", "abc", "0", "Preço inválido."},
        {"1", "10", "300,01", "IPI Inválido."},
        {"1", "10", "", "IPI Inválido."},
        // Beyond what the NF-e and the stock hold: said before anything reaches the database.
        {"1000000000", "1", "0", "Quantidade acima do limite de 999.999.999."},
        {"1", "100000000000", "0", "Preço acima do limite de 99.999.999.999,00."},
        {"9999999", "99999999999", "0", "Valor total do ítem acima do limite de 9.999.999.999.999,00."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->edtM->setText("TNE7");
        f->ProcuraProduto();
        f->edtQ->setText(c.quant);
        f->edtP->setText(c.preco);
        f->edtAliqIPI->setText(c.ipi);
        Roteiro().EsperaMensagem(c.mensagem);
        f->InsereItem();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    Roteiro().EsperaMensagem("Produto inativo.");
    f->edtM->setText("TNE8");
    f->ProcuraProduto();
    EXPECT_TRUE(f->edtM->text().isEmpty());
    Roteiro().EsperaMensagem("Escolha o ítem.");
    f->InsereItem();
    EXPECT_EQ(Itens(7887), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A made product names its production lot: only a confirmed, standing lot of that product is taken, as
// the note's confirmation will ask; an open one (a lot the product could not be made by) is refused at once,
// typed on the line or chosen with Ctrl+L.
TEST_F(EditorEntrada, LoteDeProducaoSoConfirmadoEDoProduto) {
    Produto({.id = "TNEL", .pm = "S"});
    Produto({.id = "TNEM", .pm = "S"});
    ExecutaTeste("delete from lotep where lop_id between 78960 and 78964");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao,lop_quant)values(78960,'TNEL','C',2)");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao,lop_quant)values(78961,'TNEL','E',2)");
    ExecutaTeste(
        "insert into lotep(lop_id,mat_id,lop_situacao,lop_quant,lop_data_c)values(78962,'TNEL','C',2,"
        "current_date)");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao,lop_quant)values(78963,'TNEM','C',2)");
    ExecutaTeste("insert into ta_tipi(ncm,ipi)values('94032000',0)");
    Nota(7818, "cf_ie='123456'");
    auto f = Editor(7818);
    const struct {
        const char* caso;
        const char* lote;
        const char* recusa; // empty: taken
    } casos[] = {
        {"aberto", "78961", "Lote não está confirmado, está cancelado ou não existe."},
        {"cancelado", "78962", "Lote não está confirmado, está cancelado ou não existe."},
        {"de outro produto", "78963", "Código do Lote de Produção Inválido."},
        {"inexistente", "78999", "Código do Lote de Produção Inválido."},
        {"texto", "7a", "Código do Lote de Produção Inválido."},
        {"confirmado", "78960", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        f->edtM->setText("TNEL");
        f->ProcuraProduto();
        ASSERT_FALSE(f->edtLote->isHidden());
        f->edtQ->setText("1");
        f->edtP->setText("10");
        f->edtAliqIPI->setText("0");
        f->edtLote->setText(QString::fromLatin1(c.lote));
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        f->InsereItem();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Itens(7818), *c.recusa ? 0 : 1);
    }
    EXPECT_EQ(ValorTeste("select lop_id from itemns where not_id=7818").toInt(), 78960);

    // Ctrl+L: the lot brings its product only when it can be sold.
    f->edtM->clear();
    for (const auto& [lote, recusa] :
         {std::pair{78961, "Lote não está confirmado, está cancelado ou não existe."},
          std::pair{78999, "Código do Lote de Produção Inválido."}}) {
        SCOPED_TRACE(lote);
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = lote;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o código do Lote de Produção:");
        Roteiro().EsperaMensagem(QString::fromUtf8(recusa));
        f->LoteProducao();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(f->edtM->text().isEmpty());
        EXPECT_TRUE(f->edtLote->text().isEmpty());
    }
    ExecutaTeste("update itemns set lop_id=null where not_id=7818");
    ExecutaTeste("delete from lotep where lop_id between 78960 and 78964");
}

TEST_F(EditorEntrada, ValorAltoPedeConfirmacao) {
    Produto({"TNE9"});
    Nota(7888, "cf_ie='123456'");
    auto f = Editor(7888);
    Roteiro().EsperaMensagem("superior a R$ 50.000,00");
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, "nao", "CONFIRMAR");
    Entra(*f, "TNE9", "1", "50.000,01");
    EXPECT_EQ(Itens(7888), 0);
    Roteiro().EsperaMensagem("superior a R$ 50.000,00");
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, "confirmar", "CONFIRMAR");
    Entra(*f, "TNE9", "1", "50.000,01");
    EXPECT_EQ(Itens(7888), 1);
    Entra(*f, "TNE9", "5", "10.000,00"); // exactly the limits asks nothing
    EXPECT_EQ(Itens(7888), 2);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7888, "not_vp"), 100000.01);
}

TEST_F(EditorEntrada, FinalizarItensAbreOsDialogosQueFaltam) {
    RegistraFormulario("TfrmNotasPag", [] { return std::make_unique<TfrmNotasPag>(); });
    RegistraFormulario("TfrmTransporte", [] { return std::make_unique<TfrmTransporte>(); });
    RegistraFormulario("TfrmNotasDocRef", [] { return std::make_unique<TfrmNotasDocRef>(); });
    QStringList abertos;
    const auto anterior = InstalaInterceptadorFormularios([&](QDialog&, const QString& nome) {
        abertos << nome;
        return 0;
    });
    Produto({"TNEA"});
    const struct {
        const char* caso;
        int nota;
        const char* atribuicoes;
        bool comItem;
        QStringList esperados;
    } casos[] = {
        {"NFC-e sem pagamento", 7890, "not_modelo='65',not_vtotal=100", false, {"TfrmNotasPag"}},
        {"NF-e emitida com ítem", 7891, "cf_ie='123456'", true, {"TfrmTransporte"}},
        {"devolução sem referência",
         7892,
         "fis_cfop=5202,not_tipo='DV',cf_ie='123456'",
         true,
         {"TfrmNotasDocRef"}},
        // a return of a sale is born with its operation's heading (x.200); its items' CFOP comes later
        {"devolução de venda ainda com o código geral da operação",
         7874,
         "fis_cfop=2200,not_ct=111,not_tipo='DV',not_uf='SE'",
         true,
         {"TfrmNotasDocRef"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Nota(c.nota, QLatin1String(c.atribuicoes));
        if (c.comItem) ItemEditorNota(c.nota, {.prven = 10, .mat = "TNEA"});
        auto f = Editor(c.nota);
        abertos.clear();
        f->cmdFI->click();
        EXPECT_TRUE(f->panItens->isHidden());
        EXPECT_FALSE(f->pan1->isHidden());
        EXPECT_EQ(abertos, c.esperados);
    }
    InstalaInterceptadorFormularios(anterior);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorEntrada, FreteGravaNaNotaERecalculaOTotal) {
    Produto({"TNEB"});
    Nota(7893, "cf_ie='123456'");
    auto f = Editor(7893);
    Entra(*f, "TNEB", "2", "100");
    ASSERT_DOUBLE_EQ(ColunaNota(7893, "not_vtotal"), 200);
    RespostaDialogo negativo;
    negativo.confirmado = true;
    negativo.valor = -1;
    Roteiro().Responde(TipoDialogo::PedeValor, negativo, "Informe o Valor:");
    Roteiro().EsperaMensagem("Valor Inválido.");
    f->cmdFre->click();
    EXPECT_DOUBLE_EQ(ColunaNota(7893, "not_frete"), 0);
    RespostaDialogo frete;
    frete.confirmado = true;
    frete.valor = 30;
    Roteiro().Responde(TipoDialogo::PedeValor, frete, "Informe o Valor:");
    f->cmdFre->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(f->edtF->text(), "30,00");
    EXPECT_DOUBLE_EQ(ColunaNota(7893, "not_frete"), 30);
    EXPECT_DOUBLE_EQ(ColunaNota(7893, "not_vtotal"), 230);
    EXPECT_EQ(f->edtVN->text(), "230,00");
}

TEST_F(EditorEntrada, FreteEmConsultaSoComAdministradorESenha) {
    Nota(7897, "not_frete=5");
    auto f = std::make_unique<TfrmNotaS_Itens>();
    f->ModoConsulta();
    f->PreparaDaNota(7897);
    f->FormActivate();
    Direitos[0] = u'N';
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f->cmdFre->click();
    Direitos[0] = u'S';
    AutorizaAdministrador(false);
    f->cmdFre->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7897, "not_frete"), 5);
}

TEST_F(EditorEntrada, RecusasDaProcuraDoProduto) {
    ExecutaTeste("insert into ta_tipi(ncm,ipi)values('94032000',10)");
    ProdutoEntrada p;
    p.id = "TNX";
    p.descricao = "MESA";
    p.cstInt = "00";
    p.cstFora = "00";
    const struct {
        const char* caso;
        int cfop;
        int modelo;
        char origem;
        const char* ncm;
        const char* contem; // empty: accepted
        bool limpaCodigo;
    } casos[] = {
        {"nacional em nota de importação", 3102, 55, '0', "9403.20.00", "não está cadastrado como importado",
         false},
        {"importado em compra nacional", 1102, 55, '1', "9403.20.00", "está cadastrado como importado",
         false},
        {"NCM fora da TIPI", 5102, 55, '1', "9988.77.66", "O NCM \"9988.77.66\" não foi encontrado", true},
        {"IPI em NFC-e", 5102, 65, '1', "9403.20.00", "numa NFCe pois tem incidência de IPI", true},
        {"importado em venda com IPI", 5102, 55, '1', "9403.20.00", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ContextoEntrada ctx;
        ctx.ufEmpresa = "SE"; // no Bahia reduced-load check
        ctx.ufParceiro = "SE";
        ctx.cfop = c.cfop;
        ctx.CT = 203;
        ctx.modelo = c.modelo;
        ctx.data = DataHoraServidor;
        p.origem = QLatin1Char(c.origem);
        p.ncm = c.ncm;
        const PreparoItem r = PreparaItem(ctx, p);
        if (*c.contem == 0) {
            EXPECT_TRUE(r.recusa.isEmpty()) << r.recusa.toStdString();
            EXPECT_EQ(r.ipi, Moeda(10));
        } else {
            EXPECT_TRUE(r.recusa.contains(QString::fromUtf8(c.contem))) << r.recusa.toStdString();
            EXPECT_EQ(r.limpaCodigo, c.limpaCodigo);
        }
    }
}

// A sale to the final consumer inside the state carries no substitution: no later operation's tax to
// anticipate (LC 87/1996 art. 6º and art. 8º, II). The counter's NFC-e of a cake the maker registered under
// CST 10 charged the consumer ICMS-ST (vBCST 72,80, vICMSST 3,19) under 5.403, which an NFC-e can't take
// (NT 2015.002, rejection 725). A contributor who resells, or a buyer in another state, keeps the product's.
TEST(EntradaRegras, VendaAoConsumidorFinalNoEstadoSemSubstituicao) {
    ProdutoEntrada p;
    p.id = "BOLO";
    p.ncm = "1905.90.90";
    p.origem = u'0';
    const struct {
        const char* caso;
        const char* cstInt;
        int modelo;
        const char* uf;
        const char* ie;
        const char* esperado;
    } casos[] = {
        {"NFC-e de produto com ST", "10", 65, "SE", "", "000"},
        {"NFC-e com ST e base reduzida", "70", 65, "SE", "", "020"},
        {"NFC-e isenta com ST", "30", 65, "SE", "", "040"},
        {"NF-e a não contribuinte do estado", "10", 55, "SE", "ISENTO", "000"},
        {"NF-e a contribuinte que revende", "10", 55, "SE", "271234563", "010"},
        {"NFC-e de mercadoria com ST já retida", "60", 65, "SE", "", "060"},
        {"NFC-e sem ST", "00", 65, "SE", "", "000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ContextoEntrada ctx;
        ctx.ufEmpresa = "SE";
        ctx.ufParceiro = c.uf;
        ctx.ie = c.ie;
        ctx.cfop = 5102;
        ctx.CT = 203;
        ctx.tipo = "V";
        ctx.modelo = c.modelo;
        ctx.data = QDateTime(QDate(2024, 12, 17), QTime(10, 0));
        p.cstInt = c.cstInt;
        p.cstFora = c.cstInt;
        PreparoItem r;
        SituacaoIcmsItem(ctx, p, r);
        EXPECT_EQ(r.cst, QString::fromLatin1(c.esperado));
    }
}

TEST(EntradaRegras, LimitesDeValorAlto) {
    const struct {
        int ct;
        double quant, preco;
        const char* contem; // empty: nothing asked
    } casos[] = {
        {203, 5, 10000, ""},  {203, 1, 50000.01, "50.000,00"},   {203, 4, 10000.01, "10.000,00"},
        {101, 15, 10000, ""}, {101, 1, 150000.01, "150.000,00"}, {101, 10, 10000.01, "10.000,00"},
    };
    for (const auto& c : casos) {
        const QString aviso = AvisoValorAlto(c.ct, Moeda::DeDouble(c.quant), Moeda::DeDouble(c.preco));
        if (*c.contem == 0)
            EXPECT_TRUE(aviso.isEmpty()) << c.ct << ' ' << c.preco;
        else
            EXPECT_TRUE(aviso.contains(QLatin1String(c.contem))) << aviso.toStdString();
    }
}

TEST(EntradaRegras, QuantidadePrecoIpiEBaseSt) {
    EXPECT_EQ(QuantidadeDigitada("2,5", false), "2");
    EXPECT_EQ(QuantidadeDigitada("2,5", true), "2,5");
    EXPECT_EQ(QuantidadeInsercao("2,5", false), Moeda(0));
    EXPECT_EQ(PrecoDigitado("1.234,56"), Moeda::DeDouble(1234.56));
    EXPECT_EQ(PrecoDigitado("10.5"), Moeda(0));
    // What the item keeps: the price's decimals to ten (PrecoDigitado rounds them to four).
    EXPECT_EQ(PrecoDigitadoExato("0,0123456"), "0.0123456");
    EXPECT_EQ(PrecoDigitadoExato("1.234,56"), "1234.56");
    EXPECT_EQ(PrecoDigitadoExato("10.5"), "");

    ContextoEntrada compra;
    compra.cfop = 1102;
    IpiItem i = CalculaIpiItem(compra, u'C', Moeda(2), 100.0, Moeda(10), Moeda(0), false);
    EXPECT_TRUE(i.despesaDoIpi);
    EXPECT_EQ(i.despesa, Moeda(20));
    EXPECT_EQ(i.aliq, Moeda(0));
    compra.tipo = "DV";
    i = CalculaIpiItem(compra, u'C', Moeda(2), 100.0, Moeda(10), Moeda(0), false);
    EXPECT_FALSE(i.despesaDoIpi);
    EXPECT_EQ(i.base, Moeda(200));
    EXPECT_EQ(i.cst, "00");

    EXPECT_EQ(BaseStItem(Moeda(0), Moeda(2), Moeda(100), Moeda(10), Moeda(40), Moeda(0)), Moeda(308));
    EXPECT_EQ(PisPropostoImportacao(Moeda(965), Moeda::DeDouble(2.1), Moeda::DeDouble(9.65)), Moeda(210));
    EXPECT_EQ(BasePisCofinsImportacao(Moeda(965), Moeda::DeDouble(9.65)), Moeda(10000));
    EXPECT_EQ(BasePisCofinsImportacao(Moeda(965), Moeda(0)), Moeda(0));
}

// An NCM the TIPI taxes at rate 0 is a zero rate (CST 01 in, 51 out), not an exemption (02 and 52 were
// written); with no IPI on an item whose NCM the TIPI taxes, the line stays as it was (02/52).
TEST_F(EditorEntrada, IpiAliquotaZeroDaTipiNaoEIsencao) {
    ExecutaTeste("delete from ta_tipi where ncm in ('73181500','73181600')");
    ExecutaTeste("insert into ta_tipi(ncm,ipi)values('73181500',0)");
    ExecutaTeste("insert into ta_tipi(ncm,ipi)values('73181600',5)");
    Produto({.id = "TNZ1", .ncm = "7318.15.00"});
    Produto({.id = "TNZ2", .ncm = "7318.16.00"});
    const struct {
        int nota;
        const char* atribuicoes;
        const char* zero;   // CST of the zero-rate NCM
        const char* taxado; // CST of the NCM taxed in the TIPI, no IPI typed
    } casos[] = {
        {7897, "not_uf='SP',not_ct=101,fis_cfop=2102,not_lan_emi='L',not_es='E',not_tipo='C',cf_ie='123456'",
         "01", "02"},
        {7898, "cf_ie='123456'", "51", "52"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        Nota(c.nota, QString::fromLatin1(c.atribuicoes));
        if (c.nota == 7897) {
            RespostaDialogo comercializacao;
            comercializacao.confirmado = true;
            comercializacao.opcao = 2;
            Roteiro().Responde(TipoDialogo::EscolheOpcao, comercializacao, "finalidade principal");
        }
        auto f = Editor(c.nota);
        if (c.nota == 7897) f->cboF->setCurrentIndex(1);
        Entra(*f, "TNZ1", "2", "100");
        Entra(*f, "TNZ2", "2", "100");
        const int zero = ItemDe(c.nota, "TNZ1"), taxado = ItemDe(c.nota, "TNZ2");
        ASSERT_GT(zero, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        ASSERT_GT(taxado, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(zero)), c.zero);
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(taxado)),
                  c.taxado);
    }
}

TEST_F(EditorEntrada, SituacaoIcmsPorCfopEstadoEProduto) {
    ProdutoEntrada p;
    p.id = "TNX";
    p.origem = u'0';
    p.cstInt = "10";
    p.cstFora = "00";
    p.ncm = "9403.20.00";
    const struct {
        const char* caso;
        const char* empresa;
        const char* uf;
        int cfop;
        const char* tipo;
        const char* ncm;
        const char* cst;
        double mva;
        bool amostraIsenta = false; // the user stated the sample meets its exemption's conditions
        const char* dia = nullptr;  // the note's day, when the case turns on it
    } casos[] = {
        {"5929 sempre 41", "BA", "BA", 5929, "V", "9403.20.00", "041", -1},
        {"bonificação interna tributada como a venda", "BA", "BA", 5910, "SBB", "9403.20.00", "010", -1},
        {"bonificação interestadual tributada", "BA", "SE", 6910, "SBB", "9403.20.00", "000", -1},
        {"bonificação recebida com ST vira 60", "BA", "BA", 1910, "EBB", "9403.20.00", "060", -1},
        {"amostra grátis nas condições da isenção", "BA", "BA", 5911, "", "9403.20.00", "040", -1, true},
        {"amostra grátis fora delas, tributada", "BA", "BA", 5911, "", "9403.20.00", "010", -1, false},
        {"amostra interestadual fora delas", "BA", "SE", 6911, "", "9403.20.00", "000", -1, false},
        {"transferência interna de 2023 tributada", "BA", "BA", 5152, "T", "9403.20.00", "010", -1, false,
         "2023-12-29"},
        {"transferência interna sem fato gerador desde 2024", "BA", "BA", 5152, "T", "9403.20.00", "041", -1,
         false, "2024-01-02"},
        {"a nota guarda o par 5151/5152 como 5150", "BA", "BA", 5150, "T", "9403.20.00", "041", -1, false,
         "2024-01-02"},
        {"transferência interestadual leva o crédito", "BA", "SE", 6152, "T", "9403.20.00", "000", -1, false,
         "2024-01-02"},
        {"compra com ST vira 60", "BA", "BA", 1102, "C", "9403.20.00", "060", -1},
        {"devolução mantém 10", "BA", "BA", 1202, "DV", "9403.20.00", "010", -1},
        {"exterior 41", "BA", "EX", 5102, "V", "9403.20.00", "041", -1},
        {"telefone interestadual", "PE", "AP", 6102, "V", "8517.13.00", "010", 16.9756},
        {"telefone para SP", "PE", "SP", 6102, "V", "8517.13.00", "000", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ContextoEntrada ctx;
        ctx.ufEmpresa = c.empresa;
        ctx.ufParceiro = c.uf;
        ctx.cfop = c.cfop;
        ctx.tipo = c.tipo;
        ctx.ie = "123456";
        ctx.data = c.dia ? QDateTime(QDate::fromString(QLatin1String(c.dia), Qt::ISODate), QTime(10, 0))
                         : DataHoraServidor;
        ctx.amostraIsenta = c.amostraIsenta;
        p.ncm = c.ncm;
        PreparoItem r;
        SituacaoIcmsItem(ctx, p, r);
        EXPECT_EQ(r.cst, c.cst);
        EXPECT_EQ(r.mva, Moeda::DeDouble(c.mva));
    }
}

} // namespace
