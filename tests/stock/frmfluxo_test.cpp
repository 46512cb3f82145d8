// The stock-flow screen: its filters over the ledger, the running balances and computed columns it
// shows, the cost columns behind their right, the note behind a note movement, the back-fill of old note
// movements and the period statement read back from its page.
#include "core/frmlocalizamat.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/frmfluxo.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TelaFluxo : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        for (int est : {-1, 1, 2, 999})
            InsereEstoque(est, QStringLiteral("LOCAL %1").arg(est));
        InsereMaterial(1, "P1", "PARAFUSO");
        InsereMaterial(2, "P2", "PORCA");
        InserePessoa({.id = 31, .nome = "JOSE DA SILVA", .apelido = "ZE"});
        InserePessoa({.id = 32, .nome = "MARIA SOUZA", .apelido = " "});
        // id, date, type, document, product, person, quantity, value, place, balances, total value
        Fluxo(1, "2024-03-01 10:00", 1, 10, 1, 31, 5, 50, 1, 5, 5, 50);
        Fluxo(2, "2024-03-02 11:00", 11, 0, 1, -1, -2, 20, 1, 3, 3, 30);
        Fluxo(3, "2024-03-02 11:00", 11, 0, 1, -1, 2, 20, 2, 2, 5, 50);
        Fluxo(4, "2024-03-05 09:00", 7, 12, 2, -1, 0, 0, 1, 0, 0, 0);
        Fluxo(5, "2024-03-06 16:30", 1, 15, 2, 32, 1234.5, 1234.5, -1, 1234.5, 1234.5, 1234.5);
        Fluxo(6, "2024-03-07 08:00", 3, 20, 1, -1, 1, 0, 999, 1, 6, 60);
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Direitos = direitosAntes_;
    }

    static void Fluxo(int id, const char* data, int tipo, int doc, int mat_pk, int pessoa, double quant,
                      double custo, int est, double saldoEst, double saldoTot, double custoTot) {
        Executa(
            QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,p_id,flu_quant,"
                           "flu_custo,est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot) values("
                           "%1,'%2',%3,%4,%5,%6,%7,%8,%9,%10,%11,%12)")
                .arg(id)
                .arg(QLatin1String(data))
                .arg(tipo)
                .arg(doc)
                .arg(mat_pk)
                .arg(pessoa < 0 ? QStringLiteral("null") : QString::number(pessoa))
                .arg(quant)
                .arg(custo)
                .arg(est)
                .arg(saldoEst)
                .arg(saldoTot)
                .arg(custoTot));
    }

    // A screen over the whole test ledger (from 01/01/2024), all products.
    static void Prepara(TfrmFluxoNovo& f) {
        f.edtD->setDate(QDate(2024, 1, 1));
        f.FiltraProduto({});
    }
    static int ColunaDe(TfrmFluxoNovo& f, const QString& campo) {
        for (int c = 0; c < f.grd->model()->columnCount(); ++c)
            if (f.grd->NomeCampo(c).compare(campo, Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
    static QStringList Coluna(TfrmFluxoNovo& f, const QString& campo) {
        QStringList textos;
        const int c = ColunaDe(f, campo);
        for (int r = 0; r < f.grd->model()->rowCount(); ++r)
            textos << f.grd->TextoCelula(f.grd->model()->index(r, c));
        return textos;
    }
    static bool Visivel(TfrmFluxoNovo& f, const QString& campo) {
        return !f.grd->isColumnHidden(ColunaDe(f, campo));
    }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
};

TEST_F(TelaFluxo, AbrirEAbandonarABuscaListaTodosOsProdutosDeHoje) {
    Executa("update fluxo_novo set flu_data=current_timestamp where flu_id=4");
    AoAbrir<TfrmLocalizaMat>([](TfrmLocalizaMat* b) { static_cast<QDialog*>(b)->reject(); });
    TfrmFluxoNovo f;
    f.show();
    EXPECT_EQ(f.edtD->date(), HojeEmpresa());
    EXPECT_TRUE(f.edtCodigo->text().isEmpty());
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"4"}));
    EXPECT_TRUE(Visivel(f, "MAT_DESCRICAO"));
    EXPECT_EQ(f.cboEst->count(), 5);
    EXPECT_EQ(f.cboEst->itemText(0), "Todos os Estoques");
    EXPECT_EQ(f.cboEst->itemText(1), "-1. LOCAL -1");
    EXPECT_EQ(f.clb->count(), 17);
    EXPECT_EQ(f.clb->item(16)->text(), "17. Transf. Remessa Estoque Próprio");
    f.grab().save(QDir::temp().filePath("frmfluxo_hoje.png"));
}

TEST_F(TelaFluxo, FiltrosDeProdutoDirecaoEstoqueETipo) {
    TfrmFluxoNovo f;
    Prepara(f);
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(f.grd->currentIndex().row(), 5); // opened on its last row

    f.FiltraProduto("P1");
    EXPECT_EQ(f.edtDe->text(), "PARAFUSO");
    EXPECT_FALSE(Visivel(f, "MAT_DESCRICAO"));
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "2", "3", "6"}));
    f.cboES->setCurrentIndex(TfrmFluxoNovo::SoSaidas);
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"2"}));
    f.cboES->setCurrentIndex(TfrmFluxoNovo::SoEntradas);
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "3", "6"}));
    f.cmdTPClick();
    EXPECT_TRUE(Visivel(f, "MAT_DESCRICAO"));
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "3", "5", "6"}));
    f.cboES->setCurrentIndex(TfrmFluxoNovo::EntradasSaidas);

    // Stock -1 is its own place, not stock 1 read from the entry's digits.
    f.cboEst->setCurrentIndex(1);
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"5"}));
    f.cboEst->setCurrentIndex(2);
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "2", "4"}));
    f.cboEst->setCurrentIndex(0);

    f.clb->item(10)->setCheckState(Qt::Unchecked); // "11. Transf. Interna"
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "4", "5", "6"}));
    f.SpeedButton2Click();
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList());
    f.cmdMTClick();
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "2", "3", "4", "5", "6"}));

    f.edtD->setDate(QDate(2024, 3, 6));
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"5", "6"}));
}

TEST_F(TelaFluxo, SaldosECamposCalculadosDaGrade) {
    Direitos.fill(u'S');
    TfrmFluxoNovo f;
    Prepara(f);
    f.cmdEClick();
    EXPECT_EQ(Coluna(f, "FLU_SALDO_EST"), QStringList({"5", "3", "2", "0", "1234,5", "1"}));
    EXPECT_EQ(Coluna(f, "FLU_SALDO_TOT"), QStringList({"5", "3", "5", "0", "1234,5", "6"}));
    EXPECT_EQ(Coluna(f, "ESTOQUE"), QStringList({"1. LOCAL 1", "1. LOCAL 1", "2. LOCAL 2", "1. LOCAL 1",
                                                 "-1. LOCAL -1", "999. LOCAL 999"}));
    EXPECT_EQ(Coluna(f, "CUSTO_UNI"), QStringList({"10", "10", "10", "0", "1", "0"}));
    EXPECT_EQ(Coluna(f, "CUSTO_UNI_EST"), QStringList({"10", "10", "10", "0", "1", "10"}));
    EXPECT_EQ(Coluna(f, "FLU_CUSTO"), QStringList({"50,00", "20,00", "20,00", "0,00", "1.234,50", "0,00"}));
    // The nickname, or the name when it is blank.
    EXPECT_EQ(Coluna(f, "NOME_PESSOA"), QStringList({"ZE", "", "", "", "MARIA SOUZA", ""}));
    const int titulo = ColunaDe(f, "FLU_DOC_NUM");
    EXPECT_EQ(f.grd->model()->headerData(titulo, Qt::Horizontal).toString(), "N° Doc.");
    f.resize(1300, 600);
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmfluxo.png")));
}

TEST_F(TelaFluxo, FiltroPorDocumento) {
    TfrmFluxoNovo f;
    Prepara(f);
    struct Caso {
        const char *de, *ate, *mensagem;
    };
    const Caso recusas[] = {
        {"", "", "N° Documento inicial inválido."},    {"0", "", "N° Documento inicial inválido."},
        {"abc", "", "N° Documento inicial inválido."}, {"10", "x", "N° Documento final inválido."},
        {"10", "-3", "N° Documento final inválido."},  {"10", "5", "N° Documento final menor que o inicial."},
        {"2,5", "", "N° Documento inicial inválido."},
    };
    for (const Caso& c : recusas) {
        f.edtDocI->setText(c.de);
        f.edtDocF->setText(c.ate);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.cmdFDClick();
        EXPECT_FALSE(f.DocumentoFiltrado()) << c.de << " " << c.ate;
    }
    f.edtDocI->setText("10");
    f.edtDocF->clear();
    f.cmdFDClick();
    EXPECT_TRUE(f.DocumentoFiltrado());
    EXPECT_EQ(f.edtDocF->text(), "10");
    EXPECT_TRUE(f.edtDocI->isReadOnly());
    EXPECT_EQ(f.cmdFD->text(), "Limpar Filtragem");
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1"}));
    f.edtDocI->setText("12"); // read-only while active: the filter stays as it was
    f.cmdFDClick();
    EXPECT_FALSE(f.DocumentoFiltrado());
    EXPECT_TRUE(f.edtDocI->text().isEmpty());
    EXPECT_FALSE(f.edtDocF->isReadOnly());
    EXPECT_EQ(f.cmdFD->text(), "Filtragem pelo N° Doc.");
    EXPECT_EQ(Coluna(f, "FLU_ID").size(), 6);
    f.edtDocI->setText("10");
    f.edtDocF->setText("15");
    f.cmdFDClick();
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "4", "5"}));
    // Read as every typed whole number is: zero decimals are no fault.
    f.cmdFDClick();
    f.edtDocI->setText("10,0");
    f.edtDocF->setText("15");
    f.cmdFDClick();
    EXPECT_EQ(Coluna(f, "FLU_ID"), QStringList({"1", "4", "5"}));
}

TEST_F(TelaFluxo, CustosPedemODireitoEAlternam) {
    TfrmFluxoNovo f;
    Prepara(f);
    EXPECT_FALSE(Visivel(f, "FLU_CUSTO"));
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.cmdEClick();
    EXPECT_FALSE(f.CustosVisiveis());
    EXPECT_EQ(f.cmdE->text(), "Exibir\rCustos");

    Direitos[7] = u'S'; // "Visualizar Custos no Fluxo"
    f.cmdEClick();
    for (const char* campo : {"CUSTO_UNI", "FLU_CUSTO", "CUSTO_UNI_EST", "FLU_CUSTO_TOT"})
        EXPECT_TRUE(Visivel(f, campo)) << campo;
    EXPECT_EQ(f.cmdE->text(), "Ocultar\rCustos");
    f.FiltraProduto("P2"); // a reload keeps them
    EXPECT_TRUE(Visivel(f, "FLU_CUSTO_TOT"));
    Direitos[7] = u'N'; // hiding asks nothing
    f.cmdEClick();
    EXPECT_FALSE(Visivel(f, "CUSTO_UNI"));
    EXPECT_EQ(f.cmdE->text(), "Exibir\rCustos");
}

TEST_F(TelaFluxo, ConsultarAbreSoANotaDeMovimentoDeNota) {
    QList<QPair<int, QDate>> abertas;
    const auto anterior = InstalaConsultaNotaFluxo([&](int nota, QDate inicio) {
        abertas.append({nota, inicio});
    });
    TfrmFluxoNovo f;
    Prepara(f);
    f.grd->setCurrentIndex(f.grd->model()->index(3, 0)); // type 7
    f.Consultar1Click();
    EXPECT_TRUE(abertas.isEmpty());
    f.grd->setCurrentIndex(f.grd->model()->index(4, 0)); // the note 15
    f.Consultar1Click();
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(abertas[0].first, 15);
    EXPECT_EQ(abertas[0].second, QDate(2024, 3, 1));
    InstalaConsultaNotaFluxo(anterior);
}

TEST_F(TelaFluxo, F5PreencheNumeroEPessoaDasNotasAntigas) {
    Executa("insert into notas(not_id,not_tipo,not_situacao,not_es,est_id,not_num,p_id,not_uf) "
            "values(10,'V','N','S',1,4321,32,'SP')");
    TfrmFluxoNovo f;
    Prepara(f);
    f.PreencheDocumentosNotas();
    EXPECT_EQ(Coluna(f, "FLU_DOC_NUM"), QStringList({"4321", "", "", "", "0", ""}));
    EXPECT_EQ(Coluna(f, "P_ID"), QStringList({"32", "", "", "", "0", ""}));
}

TEST_F(TelaFluxo, ExtratoDoPeriodoLidoDaPagina) {
    TfrmFluxoNovo f;
    Prepara(f);
    f.cboEst->setCurrentIndex(4); // 999
    RespostaDialogo periodo;
    periodo.confirmado = true;
    periodo.data1 = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    periodo.data2 = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "Determine o período:");
    f.ExtratodoPerodo1Click();
    EXPECT_EQ(f.edtD->date(), QDate(2024, 3, 7));
    ASSERT_FALSE(f.UltimaListagem.isEmpty());
    QFile pagina(f.UltimaListagem);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(pagina.readAll());
    for (const QString& linha :
         {QStringLiteral("Relatorio de Fluxo de Estoque           Periodo: de 07/03/24 a 07/03/24"),
          QStringLiteral("Todos os Ítens"), QStringLiteral("          17. Transf. Remessa Estoque Próprio"),
          QStringLiteral("Atencao: apenas o seguinte estoque faz parte desse relatorio: 999. LOCAL 999"),
          QStringLiteral(
              "Item                 Data     Tipo Doc   Num Doc     Quant  Estoque          Saldo Est  "
              "Saldo Total"),
          // The end day counts whole: the movement at 08:00 of it is listed.
          QStringLiteral(
              "P1                   07/03/24        3        20         1  999. LOCAL 999           1"
              "            6")})
        EXPECT_TRUE(texto.contains(linha)) << linha.toStdString();

    // A period before the first movement from its start.
    f.cboEst->setCurrentIndex(0);
    Roteiro().EsperaMensagem("Nenhuma movimentação no período.");
    EXPECT_TRUE(f.LinhasExtrato(QDate(2024, 3, 3), QDate(2024, 3, 4)).isEmpty());
    Roteiro().EsperaMensagem("Nenhuma movimentação no período.");
    EXPECT_TRUE(f.LinhasExtrato(QDate(2024, 4, 1), QDate(2024, 4, 30)).isEmpty());
    const QStringList l = f.LinhasExtrato(QDate(2024, 3, 1), QDate(2024, 3, 2));
    EXPECT_EQ(l.filter("P1                   0").size(), 3);
}

} // namespace
