// The serial entry screen of a note or a lot: which materials it walks, the counts beside them, typed
// ranges, single serials, the memo, removal and the lists handed over by the caller.
#include "core/formularios.h"
#include "core/rotina_em_curso.h"
#include "production/frmproducao1.h"
#include "production/frmserie1.h"
#include "tests/production/serie_entrada_apoio.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class TelaSerie : public SerieEntradaBase {
protected:
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        SerieEntradaBase::TearDown();
    }
    // Runs `acao` on the screen in place of showing it; counts the openings.
    void NaTela(std::function<void(TfrmNSerie1&)> acao) {
        InstalaInterceptadorFormularios([this, acao](QDialog& d, const QString&) {
            ++aberturas;
            auto* f = dynamic_cast<TfrmNSerie1*>(&d);
            EXPECT_NE(f, nullptr);
            if (!f) return 0;
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Números de Série"));
            f->MostraMaterial();
            acao(*f);
            return 0;
        });
    }
    static void Intervalo(TfrmNSerie1& f, const QString& inicial, const QString& final = {}) {
        f.edtI->setText(inicial);
        f.edtIEnter();
        f.edtF->setText(final);
        f.edtFEnter();
    }
    int aberturas = 0;
};

TEST_F(TelaSerie, NotaEntradaIntervaloESeriesUnicasCompletamAsQuantidades) {
    Nota(7120);
    Item(71201, 7120, "PROD1", "2");
    Item(71202, 7120, "PLACA", "3");
    Item(71203, 7120, "CABO", "7");
    NaTela([](TfrmNSerie1& f) {
        EXPECT_EQ(f.labES->text(), QStringLiteral("Entrada Via Nota"));
        EXPECT_EQ(f.edtM->text(), QStringLiteral("PLACA"));
        EXPECT_EQ(f.edtDM->text(), QStringLiteral("DESCR PLACA"));
        EXPECT_EQ(f.labM->text(), QStringLiteral("Ítem da Série de Componentes"));
        EXPECT_EQ(f.edtQT->text(), QStringLiteral("3"));
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("3"));
        Intervalo(f, QStringLiteral("50"));
        // Complete: on to the next material by itself.
        EXPECT_EQ(f.edtM->text(), QStringLiteral("PROD1"));
        EXPECT_EQ(f.labM->text(), QStringLiteral("Ítem da Série de Produtos"));
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("2"));
        Intervalo(f, QStringLiteral("7"), QStringLiteral("7"));
        EXPECT_EQ(f.edtQI->text(), QStringLiteral("1"));
        EXPECT_TRUE(f.edtI->text().isEmpty());
        f.m->setPlainText(QStringLiteral("8"));
        f.cmdCClick();
        EXPECT_TRUE(f.m->toPlainText().isEmpty());
        EXPECT_EQ(f.edtQI->text(), QStringLiteral("2"));
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("0"));
        EXPECT_EQ(f.lbxM->count(), 2);
        f.radTodos->click();
        EXPECT_EQ(f.lbxM->count(), 5);
        EXPECT_EQ(f.edtQI->text(), QStringLiteral("2"));
        EXPECT_EQ(f.lbxM->item(0)->text(), LinhaSerie("PLACA", u'C', "50"));
        f.resize(900, 600);
        f.grab().save(QDir::temp().filePath(QStringLiteral("frmserie1.png")));
    });
    TdmoB::DefineNS1(7120, 0, u' ', u'0', u'E', false);
    EXPECT_EQ(aberturas, 1);
    for (qint64 n : {50, 51, 52})
        EXPECT_EQ(Comp(n), QStringLiteral("2|N|7120|0||"));
    EXPECT_EQ(Prod(7), QStringLiteral("1|N|7120|0||"));
    EXPECT_EQ(Prod(8), QStringLiteral("1|N|7120|0||"));
    // The counts match the item quantities.
    EXPECT_EQ(Contagem("select count(*) from ns_comp where nsc_e='N' and ln_id_e=7120"), 3);
    EXPECT_EQ(Contagem("select count(*) from ns_prod where nsp_e='N' and ln_id_e=7120"), 2);
}

TEST_F(TelaSerie, SemMaterialComSerieNaoAbre) {
    Nota(7121);
    Item(71211, 7121, "CABO", "3");
    Item(71212, 7121, "PLACA", "0");
    NaTela([](TfrmNSerie1&) {});
    TdmoB::DefineNS1(7121, 0, u' ', u'0', u'E', false);
    TdmoB::DefineNS1(0, 0, u' ', u'0', u'E', false);
    EXPECT_EQ(aberturas, 0);
}

TEST_F(TelaSerie, QuantidadeReduzidaMostraFaltaNegativaERecusaIntervalos) {
    Nota(7122);
    Item(71221, 7122, "PLACA", "1");
    Componente(60, 2, "N", 7122, "0");
    Componente(61, 2, "N", 7122, "0");
    NaTela([](TfrmNSerie1& f) {
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("-1"));
        EXPECT_TRUE(f.edtQF->styleSheet().contains(QStringLiteral("red")));
        Roteiro().EsperaMensagem(MsgSerie::IntervaloGrande);
        Intervalo(f, QStringLiteral("62"), QStringLiteral("62"));
        Roteiro().EsperaMensagem(MsgSerie::IntervaloInvalido);
        Intervalo(f, QStringLiteral("62"));
    });
    TdmoB::DefineNS1(7122, 0, u' ', u'0', u'E', false);
    EXPECT_EQ(Comp(62), QStringLiteral("-"));
}

TEST_F(TelaSerie, RemoverSelecionadoETodos) {
    Nota(7123);
    Item(71231, 7123, "PLACA", "4");
    for (qint64 n : {70, 71, 72})
        Componente(n, 2, "N", 7123, "0");
    NaTela([](TfrmNSerie1& f) {
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("1"));
        f.lbxM->setCurrentRow(1);
        Roteiro().RespondeSN(false,
                             QStringLiteral("Tem certeza que deseja remover a definição do NS selecionado?"));
        f.cmdASClick();
        EXPECT_EQ(f.lbxM->count(), 3);
        Roteiro().RespondeSN(true);
        f.cmdASClick();
        EXPECT_EQ(Comp(71), QStringLiteral("-"));
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("2"));
        Roteiro().RespondeSN(true, QStringLiteral("remover a definição de todos os Numeros de Série?"));
        f.cmdATClick();
        EXPECT_EQ(f.lbxM->count(), 0);
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("4"));
    });
    TdmoB::DefineNS1(7123, 0, u' ', u'0', u'E', false);
    EXPECT_EQ(Contagem("select count(*) from ns_comp"), 0);
}

TEST_F(TelaSerie, ConsultaNaoAltera) {
    Nota(7124);
    Item(71241, 7124, "PLACA", "2");
    NaTela([](TfrmNSerie1& f) {
        EXPECT_FALSE(f.cmdAS->isEnabled());
        EXPECT_FALSE(f.cmdAT->isEnabled());
        EXPECT_TRUE(f.edtI->isReadOnly());
        Intervalo(f, QStringLiteral("80"));
    });
    TdmoB::DefineNS1(7124, 0, u' ', u'0', u'E', true);
    EXPECT_EQ(Comp(80), QStringLiteral("-"));
}

TEST_F(TelaSerie, ListaDeComponentesMarcaOsDosMateriaisDaNota) {
    Material(6, "PLACA2", 'C');
    Nota(7125);
    Item(71251, 7125, "PLACA", "2");
    Item(71252, 7125, "PLACA2", "1");
    Componente(600, 2, "N", 50, "E");
    Componente(601, 2, "N", 50, "E");
    Componente(602, 2, "N", 50, "E");
    Componente(603, 6, "N", 50, "E");
    Componente(604, 5, "N", 50, "E");
    NaTela([](TfrmNSerie1& f) { f.Timer1Timer(); });
    TdmoB::DefineNS1(7125, 0, u'E', u'N', u'S', false,
                     {QStringLiteral("C"), QStringLiteral("600"), QStringLiteral("601"),
                      QStringLiteral("602"), QStringLiteral("603"), QStringLiteral("604")});
    // Taken from the last line up, as many as each material asks for.
    EXPECT_EQ(Comp(602), QStringLiteral("2|N|50|EN|N|7125"));
    EXPECT_EQ(Comp(601), QStringLiteral("2|N|50|EN|N|7125"));
    EXPECT_EQ(Comp(600), QStringLiteral("2|N|50|E||"));
    EXPECT_EQ(Comp(603), QStringLiteral("6|N|50|EN|N|7125"));
    EXPECT_EQ(Comp(604), QStringLiteral("5|N|50|E||"));
}

TEST_F(TelaSerie, ListaColadaDoLoteCriaAsSeries) {
    InsereLote({.id = 71, .situacao = "A", .quant = 3});
    NaTela([](TfrmNSerie1& f) {
        EXPECT_EQ(f.labES->text(), QStringLiteral("Entrada Via Lote"));
        Roteiro().EsperaMensagem(MsgSerie::Invalido);
        f.Timer1Timer();
    });
    TdmoB::DefineNS1(
        0, 71, u' ', u'0', u'E', false,
        {QStringLiteral("R"), QStringLiteral("700"), QStringLiteral(" 701 "), QStringLiteral("xyz")});
    EXPECT_EQ(Prod(700), QStringLiteral("1|L|71|0||"));
    EXPECT_EQ(Prod(701), QStringLiteral("1|L|71|0||"));
    EXPECT_EQ(Contagem("select count(*) from ns_prod"), 2);
}

// The pasted list's tick inside another routine (its wait letting the events run, its transaction open)
// leaves the batch for the next tick: its writes would join that routine's transaction.
TEST_F(TelaSerie, ListaColadaEsperaARotinaEmCurso) {
    InsereLote({.id = 72, .situacao = "A", .quant = 2});
    NaTela([](TfrmNSerie1& f) {
        f.Timer1->start(); // as the shown screen has it
        {
            const EventosDentroDeRotina espera;
            f.Timer1Timer();
        }
        EXPECT_EQ(Contagem("select count(*) from ns_prod"), 0);
        EXPECT_TRUE(f.Timer1->isActive());
        f.Timer1Timer();
    });
    TdmoB::DefineNS1(0, 72, u' ', u'0', u'E', false,
                     {QStringLiteral("R"), QStringLiteral("720"), QStringLiteral("721")});
    EXPECT_EQ(Prod(720), QStringLiteral("1|L|72|0||"));
    EXPECT_EQ(Contagem("select count(*) from ns_prod"), 2);
}

TEST_F(TelaSerie, MenuDoLoteAbreParaLoteAbertoComDireito) {
    InsereLote({.id = 72, .situacao = "A", .quant = 2, .atribuicoes = "lop_posse='V'"});
    InsereLote({.id = 73, .situacao = "C", .quant = 2});
    InsereLote({.id = 74, .situacao = "A", .quant = 0});
    NaTela([](TfrmNSerie1& f) { Intervalo(f, QStringLiteral("800")); });
    Roteiro().EsperaMensagem();
    TdmoB::DefineNSLote(72);
    EXPECT_EQ(aberturas, 0);
    Direitos[57] = u'S';
    TdmoB::DefineNSLote(72);
    TdmoB::DefineNSLote(73);
    TdmoB::DefineNSLote(74);
    EXPECT_EQ(aberturas, 1);
    // Virtual possession: in stock at once.
    EXPECT_EQ(Prod(800), QStringLiteral("1|L|72|E||"));
    EXPECT_EQ(Prod(801), QStringLiteral("1|L|72|E||"));
}

TEST_F(TelaSerie, MenuDaTelaDeLotesAbreAEntrada) {
    InsereLote({.id = 75, .situacao = "A", .quant = 1});
    Direitos[0] = u'S';
    NaTela([](TfrmNSerie1& f) { Intervalo(f, QStringLiteral("810")); });
    TfrmProducao1 lotes;
    ASSERT_TRUE(lotes.LocalizaLote(75));
    lotes.Item(QStringLiteral("Definição de Números de Série dos Produtos"))->trigger();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(Prod(810), QStringLiteral("1|L|75|0||"));
}

TEST_F(TelaSerie, AbertaPeloNomeComAsPropriedades) {
    Nota(7126);
    Item(71261, 7126, "HD", "1");
    RegistraFormulario(QStringLiteral("TfrmNSerie1"), [] { return std::make_unique<TfrmNSerie1>(); });
    InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
        auto& f = dynamic_cast<TfrmNSerie1&>(d);
        f.FormActivate();
        f.Timer1->stop();
        EXPECT_EQ(f.labES->text(), QStringLiteral("Saida Via Nota"));
        EXPECT_EQ(f.labM->text(), QStringLiteral("Ítem da Série de Fabricantes"));
        EXPECT_TRUE(f.edtF->isHidden());
        Roteiro().RespondeSN(true, QStringLiteral("não existe. Deseja criá-lo e fazer a saída?"));
        f.edtI->setText(QStringLiteral("sn-1"));
        f.edtIEnter();
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("0"));
        return 0;
    });
    AbreFormModal(QStringLiteral("TfrmNSerie1"), {}, [](QDialog& d) {
        d.setProperty("not_id", 7126);
        d.setProperty("ns_sit_i", QStringLiteral("E"));
        d.setProperty("ns_sit_f", QStringLiteral("N"));
        d.setProperty("ent_sai", QStringLiteral("S"));
    });
    EXPECT_EQ(Fab(QStringLiteral("SN-1")), QStringLiteral("0S|1|7126"));
}

TEST_F(TelaSerie, CamposNumericosSoAceitamAlgarismosEEnterEntra) {
    Nota(7127);
    Item(71271, 7127, "PLACA", "2");
    NaTela([](TfrmNSerie1& f) {
        QTest::keyClicks(f.edtI, QStringLiteral("9a-1"));
        EXPECT_EQ(f.edtI->text(), QStringLiteral("91"));
        QTest::keyClick(f.edtI, Qt::Key_Return);
        QTest::keyClicks(f.edtF, QStringLiteral("x92"));
        EXPECT_EQ(f.edtF->text(), QStringLiteral("92"));
        QTest::keyClick(f.edtF, Qt::Key_Return);
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("0"));
    });
    TdmoB::DefineNS1(7127, 0, u' ', u'0', u'E', false);
    EXPECT_EQ(Comp(91), QStringLiteral("2|N|7127|0||"));
    EXPECT_EQ(Comp(92), QStringLiteral("2|N|7127|0||"));
}

// The user types "NS Inicial", clicks into "NS Final", types it and presses "Ok": the click keeps what
// was typed and "Ok" enters that range (the memo is empty). A blank line in the memo is no serial.
TEST_F(TelaSerie, OkComMemoVazioEntraOIntervaloDigitado) {
    Nota(7128);
    Item(71281, 7128, "PLACA", "4");
    NaTela([](TfrmNSerie1& f) {
        f.show();
        QTest::mouseClick(f.edtI, Qt::LeftButton);
        QTest::keyClicks(f.edtI, QStringLiteral("70"));
        QTest::mouseClick(f.edtF, Qt::LeftButton);
        EXPECT_EQ(f.edtI->text(), QStringLiteral("70")) << "o clique no NS Final não apaga o NS Inicial";
        QTest::keyClicks(f.edtF, QStringLiteral("72"));
        QTest::mouseClick(f.cmdC, Qt::LeftButton);
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("1"));
        EXPECT_TRUE(f.edtI->text().isEmpty());
        EXPECT_TRUE(f.edtF->text().isEmpty());
        f.m->setPlainText(QStringLiteral("\n80\n\n"));
        QTest::mouseClick(f.cmdC, Qt::LeftButton);
        EXPECT_EQ(f.edtQF->text(), QStringLiteral("0"));
        // Nothing typed and nothing in the memo: "Ok" does nothing and says nothing.
        QTest::mouseClick(f.cmdC, Qt::LeftButton);
        f.hide();
    });
    TdmoB::DefineNS1(7128, 0, u' ', u'0', u'E', false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    for (qint64 n : {70, 71, 72, 80})
        EXPECT_EQ(Comp(n), QStringLiteral("2|N|7128|0||")) << n;
}

// Another workstation moves the serial to another note while the removal is asked: it stays with that
// note, and the user is told.
TEST_F(TelaSerie, RemocaoDeSerieQueOutraEstacaoMudouDeNotaRecusada) {
    const struct {
        const char* material;
        const char* daOutra;
        const char* serie;
        const char* comp; // the rows afterwards
        const char* fab;
    } casos[] = {
        {"PLACA", "update ns_comp set ln_id_e=7999 where nsc_id=70", "70", "2|N|7999|0||", "0E|1|7124"},
        {"HD", "update ns_fab set ns_doc=7999 where ns_id='F1'", "F1", "2|N|7124|0||", "0E|1|7999"},
        {"HD", "delete from ns_fab where ns_id='F1'", "F1", "2|N|7124|0||", ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        Executa("delete from ns_comp");
        Executa("delete from ns_fab");
        Limpa();
        Nota(7124);
        Item(71241, 7124, c.material, "1");
        Componente(70, 2, "N", 7124, "0");
        Fabricante(1, "F1", "0E");
        Executa("update ns_fab set ns_tip='1',ns_doc=7124 where ns_id='F1'");
        NaTela([&](TfrmNSerie1& f) {
            ASSERT_EQ(f.lbxM->count(), 1);
            f.lbxM->setCurrentRow(0);
            Roteiro().RespondeSN(true, QStringLiteral("remover a definição do NS selecionado?"));
            Roteiro().Durante(
                [&outra, sql = QString(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
            Roteiro().EsperaMensagem(QStringLiteral("O número de série  \"") + c.serie +
                                     QStringLiteral("\"  foi alterado ou removido em outra estação."));
            f.cmdASClick();
            EXPECT_FALSE(Roteiro().Pendentes());
        });
        TdmoB::DefineNS1(7124, 0, u' ', u'0', u'E', false);
        EXPECT_EQ(Comp(70), QString::fromLatin1(c.comp));
        EXPECT_EQ(Fab("F1"), QString::fromLatin1(c.fab));
    }
}

// "Remover Todos" is one operation: when another workstation moved one of the listed serials to another
// note while the question was up, or a statement fails half-way, no serial is removed, and the list and
// counts show what the note still holds.
TEST_F(TelaSerie, RemoverTodosComSerieQueOutraEstacaoMudouNadaRemove) {
    const struct {
        const char* caso;
        const char* daOutra; // run while the question is up; empty for none
        int falhaNaLinha;    // the NS_COMP row whose removal fails, 0 for none
        const char* mensagem;
        int fica; // lines the list shows afterwards
    } casos[] = {
        {"série movida para outra nota", "update ns_comp set ln_id_e=7999 where nsc_id=71", 0,
         "O número de série  \"71\"  foi alterado ou removido em outra estação.", 2},
        {"série apagada", "delete from ns_comp where nsc_id=71", 0,
         "O número de série  \"71\"  foi alterado ou removido em outra estação.", 2},
        {"falha na segunda remoção", "", 2, "Comando SQL não executado", 3},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa("delete from ns_comp");
        Limpa();
        Nota(7123);
        Item(71231, 7123, "PLACA", "4");
        for (qint64 n : {70, 71, 72})
            Componente(n, 2, "N", 7123, "0");
        NaTela([&](TfrmNSerie1& f) {
            ASSERT_EQ(f.lbxM->count(), 3);
            Roteiro().RespondeSN(true, QStringLiteral("remover a definição de todos os Numeros de Série?"));
            if (*c.daOutra)
                Roteiro().Durante(
                    [&outra, sql = QString(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
            Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
            std::unique_ptr<FalhaNaLinha> falha;
            if (c.falhaNaLinha) falha = std::make_unique<FalhaNaLinha>("NS_COMP", c.falhaNaLinha, "delete");
            f.cmdATClick();
            falha.reset();
            EXPECT_FALSE(Roteiro().Pendentes());
            EXPECT_EQ(f.lbxM->count(), c.fica);
            EXPECT_EQ(f.edtQI->text(), QString::number(c.fica));
        });
        TdmoB::DefineNS1(7123, 0, u' ', u'0', u'E', false);
        EXPECT_EQ(Comp(70), QStringLiteral("2|N|7123|0||"));
        EXPECT_EQ(Comp(72), QStringLiteral("2|N|7123|0||"));
        EXPECT_EQ(Contagem("select count(*) from ns_comp where ln_id_e=7123"), c.fica);
    }
}

} // namespace
