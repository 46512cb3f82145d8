#include "finance/frmpedidocompra.h"

#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/pedidos_compra_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

class TelaOrdensCompraTeste : public BancoPedidos {
protected:
    void SetUp() override {
        BancoPedidos::SetUp();
        DataHoraServidor = QDateTime(QDate(2024, 6, 10), QTime(9, 0));
    }
};

} // namespace

TEST_F(TelaOrdensCompraTeste, VistasMostramOsBotoesDoEstado) {
    TfrmORCompra f;
    f.show();
    struct Caso {
        QChar vista;
        bool alterar, apagar, itens, recebimento;
        const char* legenda;
    };
    const Caso casos[] = {
        {u'0', true, true, true, false, "Apagar"},    {u'A', true, true, false, false, "Apagar"},
        {u'F', false, true, false, true, "Cancelar"}, {u'P', false, false, false, true, ""},
        {u'R', false, false, false, true, ""},        {u'C', false, false, false, false, ""},
    };
    for (const Caso& c : casos) {
        f.SelecionaVista(c.vista);
        EXPECT_EQ(f.cmdAlterar->isVisible(), c.alterar) << c.vista.toLatin1();
        EXPECT_EQ(f.cmdApagar->isVisible(), c.apagar) << c.vista.toLatin1();
        EXPECT_EQ(f.cmdInserirItem->isVisible(), c.itens) << c.vista.toLatin1();
        EXPECT_EQ(f.cmdRemoverItem->isVisible(), c.itens) << c.vista.toLatin1();
        EXPECT_EQ(f.cmdRecebimento->isVisible(), c.recebimento) << c.vista.toLatin1();
        if (c.apagar) EXPECT_EQ(f.cmdApagar->text(), QString::fromLatin1(c.legenda));
    }
}

TEST_F(TelaOrdensCompraTeste, InserirPeloPainelGravaEMostraAOrdem) {
    TfrmORCompra f;
    f.resize(1100, 760);
    f.show();
    f.PreparaInsercao(Fornecedor);
    EXPECT_EQ(f.edtNomeFornecedor->text(), "FORNECEDOR DAS ORDENS");
    EXPECT_FALSE(f.edtTaxa->isVisible());
    f.cboMoeda->setCurrentIndex(1);
    f.cboMoedaChange();
    EXPECT_TRUE(f.edtTaxa->isVisible());
    EXPECT_TRUE(f.edtTaxa->text().isEmpty());
    f.edtTaxa->setText(QStringLiteral("5,20"));
    f.cboFrete->setCurrentIndex(1);
    f.cboFreteChange();
    f.edtPrazo->setText(QStringLiteral("15"));
    f.edtLocal->setText(QStringLiteral("Galpão 3"));
    // An emptied FOB freight is refused and the panel stays.
    Roteiro().EsperaMensagem(QStringLiteral("Frete Inválido."));
    f.cmdConfirmarClick();
    EXPECT_TRUE(f.panEdicao->isVisible());
    f.edtFrete->setText(QStringLiteral("35,00"));
    DigitaData(QDate(2024, 7, 10), QStringLiteral("Digite a data:"));
    DigitaNumero(104, QStringLiteral("Digite o valor:"));
    f.cmdInserirParcelaClick();
    ASSERT_EQ(f.lstParcelas->count(), 1);
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmorcompra_painel.png")));
    f.cmdConfirmarClick();
    EXPECT_FALSE(f.panEdicao->isVisible());
    ASSERT_EQ(f.Linhas(), 1);
    const int id = f.IdAtual();
    EXPECT_GT(id, 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select oc_moeda from ordcompra where oc_id=%1").arg(id))
                  .toString()
                  .trimmed(),
              "D");
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select oc_frete from ordcompra where oc_id=%1").arg(id)).toDouble(), 35);
    EXPECT_DOUBLE_EQ(
        ValorTeste(QStringLiteral("select occ_valor from ordcompra_cp where oc_id=%1").arg(id)).toDouble(),
        104);
    ASSERT_TRUE(PedidosCompra::GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 10, 2));
    f.LocalizaOrdem(id);
    EXPECT_EQ(f.LinhasItens(), 1);
    EXPECT_EQ(f.grdItens->TextoCelula(f.grdItens->model()->index(0, f.grdItens->model()->columnCount() - 2)),
              "$");
    f.grab().save(QDir::temp().filePath(QStringLiteral("frmorcompra_lista.png")));
}

TEST_F(TelaOrdensCompraTeste, AlterarAprovadaTravaMoedaEParcelasEMostraRecebimentos) {
    PedidosCompra::Cabecalho c = CabecalhoPadrao();
    c.moeda = u'E';
    c.taxa = QStringLiteral("6,00");
    const int id = CriaOrdem(c, {{QDate(2024, 7, 1), Moeda(60)}});
    ASSERT_TRUE(PedidosCompra::GravaItem(id, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"), 5, 2));
    ForcaSituacao(id, 'A');
    TfrmORCompra f;
    f.show();
    f.SelecionaVista(u'A');
    ASSERT_EQ(f.IdAtual(), id);
    f.cmdAlterarClick();
    EXPECT_EQ(f.op, QChar(u'A'));
    EXPECT_EQ(f.cboMoeda->currentText(), "Euro");
    EXPECT_FALSE(f.cboMoeda->isEnabled());
    EXPECT_TRUE(f.edtTaxa->isReadOnly());
    EXPECT_FALSE(f.cmdInserirParcela->isVisible());
    EXPECT_EQ(f.lstParcelas->count(), 1);
    f.edtContato->setText(QStringLiteral("OUTRO"));
    f.cmdConfirmarClick();
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select oc_contato from ordcompra where oc_id=%1").arg(id)).toString(),
        "OUTRO");
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ordcompra_cp where oc_id=%1").arg(id)), 1);

    ExecutaTeste(QStringLiteral("update ordcompra set oc_situacao='P' where oc_id=%1").arg(id));
    ExecutaTeste(
        QStringLiteral("insert into ordcompra_rec(ocr_id,oc_id,not_num,ocr_data,mat_id,ioc_quant,usu_id) "
                       "values(1,%1,10,'2024-06-12','OC-A',2,%2)")
            .arg(id)
            .arg(UsuarioFinanceiro));
    f.SelecionaVista(u'P');
    EXPECT_EQ(f.LinhasRecebimentos(), 1);
    EXPECT_TRUE(f.cmdRecebimento->isVisible());
}
