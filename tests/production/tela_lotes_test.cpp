// The lot screen: lot numbers, the four views, the columns of a row, the lines of the selected lot, the
// filters and the locating of a lot.
#include "core/frmlocalizacli.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmproducao1.h"
#include "production/lotes.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TelaLotes : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaProducao();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        InserePessoa(8001, "ANA TESTE");
        InserePessoa(8002, "BRUNO TESTE");
        InsereUsuario(9001, "MARIA");
        hojeAntes_ = DataHoraServidor;
        DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 0));
        Roteiro().Limpa();
    }
    void TearDown() override {
        DataHoraServidor = hojeAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }

    static QList<int> Ids(const TfrmProducao1& f) {
        QList<int> ids;
        for (int i = 0; i < f.Linhas(); ++i)
            ids << f.queItem->record(i).value("LOP_ID").toInt();
        return ids;
    }
    static QStringList Materiais(const TfrmProducao1& f) {
        QStringList m;
        for (int i = 0; i < f.LinhasItens(); ++i)
            m << f.qR->record(i).value("MAT_ID").toString();
        return m;
    }
    static QString Celula(const TfrmProducao1& f, int lote, const QString& campo) {
        for (int i = 0; i < f.Linhas(); ++i)
            if (f.queItem->record(i).value("LOP_ID").toInt() == lote) return f.queItem->Texto(i, campo);
        return QStringLiteral("<sem lote>");
    }
    static bool Oculta(const TfrmProducao1& f, const char* campo) {
        return f.grd->isColumnHidden(f.queItem->record().indexOf(campo));
    }
    static void Escolhe(TfrmProducao1& f, VisaoLotes visao) {
        f.DefineVisao(visao);
        f.radVisualizar_LotesClick();
    }

private:
    QDateTime hojeAntes_;
};

TEST_F(TelaLotes, NumeroDoNovoLoteMultiploDeCem) {
    const struct {
        qint64 maior, proximo;
    } casos[] = {{0, 100}, {1, 100}, {99, 100}, {100, 200}, {250, 300}, {299, 300}, {300, 400}, {1234, 1300}};
    for (const auto& c : casos)
        EXPECT_EQ(NumeroLoteApos(c.maior), c.proximo) << c.maior;
    // Drawn from the generator: past the newest lot and the last number drawn, never the same hundred
    // twice (it was MAX+1 rounded up, so a deleted newest lot's number came back).
    const int primeiro = ProximoNumeroLote();
    EXPECT_EQ(primeiro % 100, 0);
    EXPECT_GE(primeiro, 100);
    InsereLote({primeiro + 150});
    InsereLote({120});
    const int segundo = ProximoNumeroLote();
    EXPECT_EQ(segundo % 100, 0);
    EXPECT_GE(segundo, primeiro + 200);
    Executa(QStringLiteral("delete from lotep where lop_id=%1").arg(primeiro + 150));
    const int terceiro = ProximoNumeroLote();
    EXPECT_EQ(terceiro % 100, 0);
    EXPECT_GT(terceiro, segundo);
}

TEST_F(TelaLotes, SemLotesAbreNosConfirmadosENenhumaAcaoFazNada) {
    TfrmProducao1 f;
    f.FormActivate();
    EXPECT_EQ(f.Visao(), VisaoLotes::Confirmados);
    EXPECT_EQ(f.Linhas(), 0);
    EXPECT_EQ(f.LoteSelecionado(), 0);
    for (const char* item : {"Redefinir Cliente", "Desconfirmar Lote de Produção", "Controle de Qualidade",
                             "Definição de Números de Série dos Produtos", "Exportar para Excel"})
        f.Item(QString::fromUtf8(item))->trigger();
    f.cmdConfirmar->click();
    f.cmdCancelar_Apagar->click();
    f.cmdApagar->click();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(TelaLotes, AbreNaPrimeiraVisaoComLotes) {
    InsereLote({100, "E"});
    {
        TfrmProducao1 f;
        f.FormActivate();
        EXPECT_EQ(f.Visao(), VisaoLotes::ComPendencia);
        EXPECT_EQ(Ids(f), QList<int>{100});
    }
    InsereLote({200, "A"});
    TfrmProducao1 f;
    f.FormActivate();
    EXPECT_EQ(f.Visao(), VisaoLotes::Reservados);
    EXPECT_EQ(f.LoteSelecionado(), 200);
}

TEST_F(TelaLotes, QuatroVisoesComSeusControles) {
    InsereLote({100, "E"});
    InsereLote({110, "E"});
    InsereLote({200, "A"});
    InsereLote({300, "C", "2024-05-15 08:00:00"});
    InsereLote({400, "C", "2024-04-01 08:00:00"});
    InsereLote({500, "C", "2024-05-19 08:00:00", "PROD1", 5, "lop_data_c='2024-05-19 09:00:00'"});
    TfrmProducao1 f;
    f.FormActivate();
    // Deleting an open lot and cancelling a confirmed one are two buttons in two places: one button that
    // changed its caption with the view put "Apagar" where "Cancelar" had been.
    const struct {
        VisaoLotes visao;
        QList<int> ids;
        int cor;
        bool confirmar, reserva, definicaoNS, apagar, cancelar;
        bool datas, auditoria, dataCancelamento, desconfirmar, quantidades;
    } casos[] = {
        {VisaoLotes::ComPendencia,
         {100, 110},
         0x000080,
         true,
         true,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         true},
        {VisaoLotes::Reservados,
         {200},
         0x000080,
         true,
         true,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         true},
        {VisaoLotes::Confirmados,
         {300},
         0x008000,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false,
         true,
         false},
        {VisaoLotes::Cancelados,
         {500},
         0x0000FF,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         false},
    };
    for (const auto& c : casos) {
        const int k = int(c.visao);
        Escolhe(f, c.visao);
        EXPECT_EQ(Ids(f), c.ids) << k;
        EXPECT_EQ(f.LoteSelecionado(), c.ids.last()) << "o lote mais novo " << k;
        EXPECT_EQ(f.CorVisao(), c.cor) << k;
        EXPECT_EQ(!f.cmdConfirmar->isHidden(), c.confirmar) << k;
        EXPECT_EQ(!f.cmdReserva->isHidden(), c.reserva) << k;
        EXPECT_EQ(!f.cmdSeparacao->isHidden(), c.reserva) << k;
        EXPECT_EQ(!f.cmdDefinicaoNS->isHidden(), c.definicaoNS) << k;
        EXPECT_EQ(!f.cmdApagar->isHidden(), c.apagar) << k;
        EXPECT_EQ(!f.cmdCancelar_Apagar->isHidden(), c.cancelar) << k;
        EXPECT_EQ(f.cmdApagar->text(), "Apagar") << k;
        EXPECT_EQ(f.cmdCancelar_Apagar->text(), "Cancelar") << k;
        EXPECT_EQ(!f.cboV->isHidden(), c.datas) << k;
        EXPECT_EQ(!f.labV->isHidden(), c.datas) << k;
        EXPECT_EQ(!Oculta(f, "AUDITORIA"), c.auditoria) << k;
        EXPECT_EQ(!Oculta(f, "LOP_DATA_C"), c.dataCancelamento) << k;
        EXPECT_TRUE(Oculta(f, "LOP_PRVEN")) << k;
        EXPECT_EQ(f.Item("Desconfirmar Lote de Produção")->isVisible(), c.desconfirmar) << k;
        EXPECT_EQ(f.Item("Substituir Número de Série Ítem (mesmo material)")->isVisible(), c.desconfirmar)
            << k;
        EXPECT_EQ(f.Item("Mudar Quantidade")->isVisible(), c.confirmar) << k;
        EXPECT_EQ(f.Item("Mudar Produto do Lote")->isVisible(), c.confirmar) << k;
        f.CarregaItens();
        InsereItemLote(9000 + k, f.LoteSelecionado(), "C1", 1);
        f.CarregaItens();
        EXPECT_EQ(!f.grdI->isColumnHidden(f.qR->record().indexOf("ILP_QUANT_R")), c.quantidades) << k;
        EXPECT_EQ(!f.grdI->isColumnHidden(f.qR->record().indexOf("ILP_QUANT_S")), c.quantidades) << k;
    }
}

// One toolbar layout for the four views: every button shown keeps its place from view to view, "Apagar"
// and "Cancelar" never share one, and Escape leaves the lot screen open.
TEST_F(TelaLotes, BarraComUmSoLayoutEEscapeNaoFechaATela) {
    InsereLote({100, "E"});
    InsereLote({300, "C", "2024-05-15 08:00:00"});
    TfrmProducao1 f;
    f.resize(1280, 1024);
    f.show();
    QCoreApplication::processEvents();
    QHash<QString, QRect> lugares;
    QRect apagar, cancelar;
    for (const VisaoLotes visao : {VisaoLotes::ComPendencia, VisaoLotes::Reservados, VisaoLotes::Confirmados,
                                   VisaoLotes::Cancelados}) {
        Escolhe(f, visao);
        f.MouseSobreLotes();
        f.layout()->activate();
        QCoreApplication::processEvents();
        // to be looked at: ZORB_TESTES_TELAS=<folder>
        if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
            f.grab().save(pasta + QStringLiteral("/lotes_visao_%1.png").arg(int(visao)));
        for (QPushButton* b : f.pan1->findChildren<QPushButton*>()) {
            if (b->isHidden()) continue;
            const QRect lugar(b->mapTo(&f, QPoint()), b->size());
            if (b == f.cmdApagar) apagar = lugar;
            if (b == f.cmdCancelar_Apagar) cancelar = lugar;
            // the same place in every view where it shows
            if (lugares.contains(b->objectName())) {
                EXPECT_EQ(lugares.value(b->objectName()), lugar)
                    << b->objectName().toStdString() << " " << int(visao);
            } else {
                lugares.insert(b->objectName(), lugar);
            }
            for (auto outro = lugares.cbegin(); outro != lugares.cend(); ++outro) {
                if (outro.key() == b->objectName()) continue;
                EXPECT_FALSE(outro.value().intersects(lugar))
                    << outro.key().toStdString() << " / " << b->objectName().toStdString();
            }
        }
    }
    ASSERT_TRUE(apagar.isValid());
    ASSERT_TRUE(cancelar.isValid());
    EXPECT_FALSE(apagar.intersects(cancelar));
    QTest::keyClick(f.grd, Qt::Key_Escape);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), 0);
    f.cmdFechar->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(TelaLotes, ConfirmadoAntigoSoApareceComADataRecuada) {
    InsereLote({300, "C", "2024-05-15 08:00:00"});
    InsereLote({400, "C", "2024-04-01 08:00:00"});
    TfrmProducao1 f;
    f.FormActivate();
    ASSERT_EQ(f.Visao(), VisaoLotes::Confirmados);
    EXPECT_EQ(f.cboV->date(), QDate(2024, 5, 10));
    EXPECT_EQ(Ids(f), QList<int>{300});
    f.cboV->setDate(QDate(2024, 3, 1)); // as the user types it
    EXPECT_EQ(f.cboV->date(), QDate(2024, 3, 1));
    EXPECT_EQ(Ids(f), (QList<int>{300, 400}));
}

TEST_F(TelaLotes, ColunasCalculadasFormatosECores) {
    const auto confirmado = [](int id, const QString& mais) {
        InsereLote({id, "C", "2024-05-20 08:00:00", "PROD1", 3, mais});
    };
    confirmado(300, "p_id=8001,usu_id=9001,lop_custo_serv_unit=1234.5");
    confirmado(301, "lop_posse='C'");
    confirmado(302, "lop_auditoria='S'");
    confirmado(303, "lop_posse='P'");
    confirmado(304, "lop_posse='V'");
    confirmado(305, "lop_posse='X'");
    TfrmProducao1 f;
    f.FormActivate();
    const struct {
        int lote;
        const char* posse;
        const char* auditoria;
    } casos[] = {{300, "Próprio", "??"},   {301, "Contratação", "OK"},       {302, "Próprio", "OK"},
                 {303, "Prestação", "OK"}, {304, "Prestação Virtual", "OK"}, {305, "Próprio", "OK"}};
    for (const auto& c : casos) {
        EXPECT_EQ(Celula(f, c.lote, "POSSE"), QString::fromUtf8(c.posse)) << c.lote;
        EXPECT_EQ(Celula(f, c.lote, "AUDITORIA"), c.auditoria) << c.lote;
    }
    EXPECT_EQ(Celula(f, 300, "LOP_DATA"), "20/05/24");
    EXPECT_EQ(Celula(f, 300, "LOP_CUSTO_SERV_UNIT"), "1.234,50");
    EXPECT_EQ(Celula(f, 300, "P_NOME"), "ANA TESTE");
    EXPECT_EQ(Celula(f, 300, "USU_LOGIN"), "MARIA");
    EXPECT_EQ(Celula(f, 301, "MAT_DESCRICAO"), "PRODUTO MONTADO");

    const int auditoria = f.queItem->record().indexOf("AUDITORIA");
    const TZorbDBGrid::CoresCelula vermelha = f.grd->CoresDaCelula(f.queItem->index(0, auditoria));
    EXPECT_EQ(vermelha.fundo, QColor(255, 0, 0));
    EXPECT_EQ(vermelha.fonte, QColor(255, 255, 255));
    EXPECT_NE(f.grd->CoresDaCelula(f.queItem->index(1, auditoria)).fundo, QColor(255, 0, 0));

    const auto titulo = [&f](const char* campo, int papel) {
        return f.queItem->headerData(f.queItem->record().indexOf(campo), Qt::Horizontal, papel);
    };
    EXPECT_EQ(titulo("LOP_ID", Qt::DisplayRole).toString(), "Lote");
    EXPECT_EQ(titulo("IND_PROCESSO", Qt::DisplayRole).toString(), "N° PROCESSO");
    EXPECT_EQ(titulo("MAT_DESCRICAO", Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 128));
    EXPECT_EQ(titulo("P_NOME", Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));

    QHeaderView* cab = f.grd->horizontalHeader();
    EXPECT_EQ(cab->logicalIndex(0), f.queItem->record().indexOf("LOP_ID"));
    EXPECT_EQ(cab->logicalIndex(15), f.queItem->record().indexOf("USU_LOGIN"));
    EXPECT_FALSE(Oculta(f, "MAT_DESCRICAO"));
    EXPECT_TRUE(Oculta(f, "P_NOME"));
    f.radC->setChecked(true);
    EXPECT_TRUE(Oculta(f, "MAT_DESCRICAO"));
    EXPECT_FALSE(Oculta(f, "P_ID"));
    EXPECT_FALSE(Oculta(f, "P_NOME"));
    Escolhe(f, VisaoLotes::Confirmados);
    EXPECT_FALSE(Oculta(f, "P_NOME")) << "a escolha de colunas vale para a lista recarregada";
}

TEST_F(TelaLotes, LinhasENotasDoLoteSelecionado) {
    InsereLote({200, "A", "2024-05-20 08:00:00", "PROD1", 2,
                "lop_obs='  PRIMEIRA  ',lop_obs2='SEGUNDA',lop_doc=55,lop_versao='V2'"});
    InsereLote({210, "A"});
    InsereItemLote(1, 200, "C2", 1, 2, 0);
    InsereItemLote(2, 200, "C1", 2, 1, 3);
    Executa("update itemlp set ilp_custo=2500.5 where ilp_id=2");
    InsereItemLote(3, 210, "C2", 4);
    TfrmProducao1 f;
    f.FormActivate();
    ASSERT_EQ(f.LoteSelecionado(), 210);
    EXPECT_EQ(Materiais(f), QStringList{"C2"});
    EXPECT_TRUE(f.edtObs->text().isEmpty());
    EXPECT_TRUE(f.edtDoc->text().isEmpty()) << "sem documento";

    f.grd->setCurrentIndex(f.queItem->index(0, 0)); // the user moves to the older lot
    EXPECT_EQ(Materiais(f), (QStringList{"C1", "C2"}));
    EXPECT_EQ(f.edtObs->text(), "PRIMEIRA");
    EXPECT_EQ(f.edtObs2->text(), "SEGUNDA");
    EXPECT_EQ(f.edtDoc->text(), "55");
    EXPECT_EQ(f.edtV->text(), "V2");
    EXPECT_EQ(f.qR->data(f.qR->index(0, f.qR->record().indexOf("ILP_CUSTO"))).toString(), "2.500,50");
    EXPECT_EQ(f.qR->headerData(f.qR->record().indexOf("ILP_QUANT_S"), Qt::Horizontal).toString(), "Separado");
    EXPECT_TRUE(f.grdI->isColumnHidden(f.qR->record().indexOf("ILP_ID")));

    // A view change without the group's focus leaves the lines to the mouse.
    Escolhe(f, VisaoLotes::Reservados);
    EXPECT_FALSE(f.ItensCarregados());
    EXPECT_TRUE(f.edtDoc->text().isEmpty());
    f.MouseSobreItens();
    EXPECT_TRUE(f.ItensCarregados());
    EXPECT_EQ(Materiais(f), QStringList{"C2"});
}

// The buttons don't follow the pointer: the lot buttons vanished while it was over the lines, and the line
// buttons until a line was reached. Both show from the opening; the line buttons only where lines change.
TEST_F(TelaLotes, PaineisFicamOndeOMouseEstiver) {
    InsereLote({300, "C", "2024-05-19 08:00:00"});
    InsereLote({200, "A"});
    TfrmProducao1 f;
    f.FormActivate();
    EXPECT_FALSE(f.pan1->isHidden());
    EXPECT_FALSE(f.pan->isHidden()) << "lotes abertos: os botões das linhas desde a abertura";
    f.MouseSobreItens();
    EXPECT_FALSE(f.pan1->isHidden());
    EXPECT_FALSE(f.pan->isHidden());
    f.MouseSobreLotes();
    EXPECT_FALSE(f.pan1->isHidden());
    EXPECT_FALSE(f.pan->isHidden());

    Escolhe(f, VisaoLotes::Confirmados);
    EXPECT_TRUE(f.pan->isHidden()) << "lotes confirmados não mudam de linhas";
    f.MouseSobreItens();
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_FALSE(f.pan1->isHidden());
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    {
        const InterruptorTeste empresa(QStringLiteral("ItensLoteConfirmado"), QStringLiteral("11222333"));
        f.MouseSobreItens();
        EXPECT_FALSE(f.pan->isHidden());
    }
    CNPJEmpresa = cnpjAntes;
}

// The pointer over the lines and back into the lot grid moves nothing: a top panel hidden over the lines
// once came back under the pointer as it reached the lot grid, and the click meant for a lot fell on
// "Apagar".
TEST_F(TelaLotes, PainelNaoVoltaSobOPonteiro) {
    InsereLote({200, "A"});
    TfrmProducao1 f;
    f.show(); // its first showing reads the lots
    // the maximised window and its grids' heights settle over a few rounds of events
    const auto assenta = [&f] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            f.layout()->activate();
        }
    };
    assenta();
    const QRect grade = f.grd->geometry(), itens = f.pgc->geometry();
    f.MouseSobreItens();
    assenta();
    ASSERT_FALSE(f.pan1->isHidden());
    EXPECT_EQ(f.grd->geometry(), grade);
    EXPECT_EQ(f.pgc->geometry(), itens);
    // The pointer comes up into the lot grid, just below its top edge.
    const QPoint ponteiro = f.grd->mapTo(&f, QPoint(f.grd->width() / 2, 3));
    f.MouseSobreLotes();
    assenta();
    ASSERT_FALSE(f.pan1->isHidden());
    QWidget* sob = f.childAt(ponteiro);
    ASSERT_NE(sob, nullptr);
    EXPECT_TRUE(sob == f.grd || f.grd->isAncestorOf(sob)) << sob->objectName().toStdString();
    EXPECT_FALSE(QRect(f.cmdApagar->mapTo(&f, QPoint()), f.cmdApagar->size()).contains(ponteiro));
    EXPECT_EQ(f.grd->geometry(), grade);
    EXPECT_EQ(f.pgc->geometry(), itens);
}

TEST_F(TelaLotes, FiltrosDeClienteSemClienteEVisualizarTodos) {
    InsereLote({100, "A", "2024-05-20 08:00:00", "PROD1", 1, "p_id=8001"});
    InsereLote({200, "A"});
    InsereLote({300, "A", "2024-05-20 08:00:00", "PROD1", 1, "p_id=8002"});
    TfrmProducao1 f;
    f.FormActivate();
    ASSERT_EQ(Ids(f), (QList<int>{100, 200, 300}));

    AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) { l->cmdCancelar->click(); });
    f.Item("Selecionar um Cliente")->trigger();
    EXPECT_TRUE(f.clifil.isEmpty()) << "desistir da busca não filtra";
    EXPECT_EQ(Ids(f), (QList<int>{100, 200, 300}));

    AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) {
        QTest::keyClicks(l->edt, "ANA TESTE");
        l->cmdSeguir->click();
    });
    f.Item("Selecionar um Cliente")->trigger();
    EXPECT_EQ(Ids(f), QList<int>{100});
    EXPECT_TRUE(f.ItensCarregados());

    f.Item("Selecionar Lotes Sem Definição de Cliente")->trigger();
    EXPECT_EQ(Ids(f), QList<int>{200});

    f.Item("Visualizar Todos")->trigger();
    EXPECT_TRUE(f.clifil.isEmpty());
    EXPECT_TRUE(f.rad_selecionado);
    EXPECT_EQ(Ids(f), (QList<int>{100, 200, 300}));
}

TEST_F(TelaLotes, FiltrosNosConfirmadosRecuamAData) {
    InsereLote({100, "C", "2002-01-10 08:00:00", "PROD1", 1, "lop_doc=77"});
    InsereLote({200, "C", "2024-05-19 08:00:00", "PROD1", 1, "lop_doc=77"});
    InsereLote({300, "C", "2024-05-19 08:00:00", "PROD1", 1, "lop_doc=78"});
    InsereLote({400, "C", "2024-04-01 08:00:00"});
    TfrmProducao1 f;
    f.FormActivate();
    ASSERT_EQ(Ids(f), (QList<int>{200, 300}));

    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Número do Documento:");
    f.Item("Selecionar Lotes pelo Número do Documento")->trigger();
    EXPECT_TRUE(f.clifil.isEmpty());

    RespondeValor(77);
    f.Item("Selecionar Lotes pelo Número do Documento")->trigger();
    EXPECT_EQ(f.cboV->date(), QDate(2001, 1, 1));
    EXPECT_EQ(Ids(f), (QList<int>{100, 200}));

    f.Item("Selecionar Lotes Sem Definição de Cliente")->trigger();
    EXPECT_EQ(f.cboV->date(), QDate(2024, 3, 21));
    EXPECT_EQ(Ids(f), (QList<int>{200, 300, 400}));
}

TEST_F(TelaLotes, LocalizaLoteMudaVisaoEData) {
    InsereLote({100, "E"});
    InsereLote({200, "A"});
    InsereLote({210, "A"});
    InsereLote({220, "A"});
    InsereLote({300, "C", "2024-05-19 08:00:00"});
    InsereLote({400, "C", "2024-02-03 08:00:00"});
    InsereLote({500, "C", "2024-05-19 08:00:00", "PROD1", 5, "lop_data_c='2024-05-19 09:00:00'"});
    InsereItemLote(1, 210, "C1", 1);
    TfrmProducao1 f;
    f.FormActivate();
    ASSERT_EQ(f.Visao(), VisaoLotes::Reservados);

    EXPECT_TRUE(f.LocalizaLote(210));
    EXPECT_EQ(f.LoteSelecionado(), 210);
    EXPECT_EQ(Materiais(f), QStringList{"C1"});

    EXPECT_TRUE(f.LocalizaLote(100));
    EXPECT_EQ(f.Visao(), VisaoLotes::ComPendencia);
    EXPECT_EQ(f.LoteSelecionado(), 100);

    EXPECT_TRUE(f.LocalizaLote(500));
    EXPECT_EQ(f.Visao(), VisaoLotes::Cancelados);
    EXPECT_EQ(f.LoteSelecionado(), 500);

    EXPECT_TRUE(f.LocalizaLote(400));
    EXPECT_EQ(f.Visao(), VisaoLotes::Confirmados);
    EXPECT_EQ(f.cboV->date(), QDate(2024, 2, 3));
    EXPECT_EQ(Ids(f), (QList<int>{300, 400}));
    EXPECT_EQ(f.LoteSelecionado(), 400);

    // A lot deleted meanwhile: not found, and the list stays as it was.
    f.clifil = FiltroSemClienteLotes();
    EXPECT_FALSE(f.LocalizaLote(999));
    EXPECT_EQ(f.Visao(), VisaoLotes::Confirmados);
    EXPECT_EQ(f.clifil, FiltroSemClienteLotes());
    f.clifil.clear();

    RespondeValor(999);
    Roteiro().EsperaMensagem("Lote não encontrado.");
    f.Item("Localizar Lote pelo Número")->trigger();

    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Número do Lote Procurado:");
    f.Item("Localizar Lote pelo Número")->trigger();

    RespondeValor(200);
    f.Item("Localizar Lote pelo Número")->trigger();
    EXPECT_EQ(f.Visao(), VisaoLotes::Reservados);
    EXPECT_EQ(f.LoteSelecionado(), 200);
}

TEST_F(TelaLotes, TelaDesenhada) {
    InsereLote({200, "A", "2024-05-20 08:00:00", "PROD1", 2, "p_id=8001,usu_id=9001,lop_obs='MONTAGEM'"});
    InsereItemLote(1, 200, "C1", 2, 4, 0);
    InsereItemLote(2, 200, "C2", 1, 0, 2);
    TfrmProducao1 f;
    f.resize(1280, 800);
    f.FormActivate();
    const QString arquivo = QDir::temp().filePath("lotes_producao.png");
    ASSERT_TRUE(f.grab().save(arquivo));
    EXPECT_EQ(f.frmTopo->labTopo->text(), "Controle de Lotes de Produção");
}

} // namespace
