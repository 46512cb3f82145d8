#include "core/frmtopo.h"
#include "core/mes_fechado.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The generators the tests record calls of, restored afterwards.
class FormularioGerador : public ::testing::Test {
protected:
    void SetUp() override {
        // the EFD's line on block K reads the company's registry
        PreparaBancoLivros();
        antigos_ = GeradoresFormAF();
        GeradoresFormAF() = {};
        Roteiro().Limpa();
    }
    void TearDown() override {
        GeradoresFormAF() = antigos_;
        relogio_.reset();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // The company's day (and the server's clock with it): the form proposes months by the company's.
    void Hoje(int dia, int mes, int ano) {
        relogio_.reset();
        const QDateTime instante(QDate(ano, mes, dia), QTime(13, 0), Qt::UTC);
        relogio_ = std::make_unique<RelogioFixo>(instante);
        DataHoraServidor = instante;
    }

    std::unique_ptr<RelogioFixo> relogio_;

private:
    GeradoresAF antigos_;
};

struct CasoPeriodo {
    const char* op;
    QDate hoje;
    int mes, ano;
};

TEST_F(FormularioGerador, PeriodoPropostoPorTarefa) {
    const CasoPeriodo casos[] = {
        {"7", QDate(2024, 1, 15), 12, 2023},  {"9", QDate(2024, 1, 15), 11, 2023},
        {"9", QDate(2024, 2, 10), 12, 2023},  {"9", QDate(2024, 3, 31), 1, 2024},
        {"20", QDate(2024, 2, 10), 12, 2023}, {"19", QDate(2024, 1, 5), 12, 2023},
        {"1", QDate(2024, 5, 20), 4, 2024},   {"8", QDate(2024, 3, 31), 2, 2024},
        {"S", QDate(2024, 12, 1), 11, 2024},
    };
    int geracoes = 0;
    GeradoresFormAF().GeraSpedContribuicoes = [&](TfrmAF&) { ++geracoes; };
    for (const CasoPeriodo& c : casos) {
        Hoje(c.hoje.day(), c.hoje.month(), c.hoje.year());
        TfrmAF form;
        form.op = QLatin1String(c.op);
        form.FormActivate();
        EXPECT_EQ(form.updM->Position(), c.mes) << c.op;
        EXPECT_EQ(form.updA->Position(), c.ano) << c.op;
        EXPECT_EQ(form.edtM->text(), QString::number(c.mes));
        EXPECT_EQ(form.edtA->text(), QString::number(c.ano));
        EXPECT_EQ(form.Inicio(), QDate(c.ano, c.mes, 1));
        EXPECT_EQ(form.edtDF->text(), QString::number(QDate(c.ano, c.mes, 1).daysInMonth())) << c.op;
    }
    EXPECT_EQ(geracoes, 2); // the two unattended jobs generate at activation
}

// On the company's last evening of a month the server, in another zone, is already in the next: the box
// proposes the month the clerk closes by the company's calendar, the one the inventory's box proposes too
// (it proposed a month ahead of it).
TEST_F(FormularioGerador, MesPropostoPeloCalendarioDaEmpresa) {
    relogio_.reset();
    const QDateTime instante(QDate(2027, 1, 1), QTime(1, 30), Qt::UTC); // 31/12 22:30 in Sergipe
    RelogioFixo relogio(instante, QStringLiteral("SE"));
    DataHoraServidor = instante;
    ASSERT_EQ(HojeEmpresa(), QDate(2026, 12, 31));
    ASSERT_EQ(MesQueSeFecha(), QDate(2026, 11, 1));
    const struct {
        const char* op;
        int mes, ano;
    } casos[] = {{"7", 11, 2026}, {"1", 11, 2026}, {"9", 10, 2026}};
    for (const auto& c : casos) {
        TfrmAF form;
        form.op = QLatin1String(c.op);
        form.FormActivate();
        EXPECT_EQ(form.updM->Position(), c.mes) << c.op;
        EXPECT_EQ(form.updA->Position(), c.ano) << c.op;
    }
}

TEST_F(FormularioGerador, CamposVisiveisETituloPorTarefa) {
    Hoje(20, 5, 2024);
    struct Caso {
        const char* op;
        const char* titulo;
        bool tipo, dias;
    };
    const Caso casos[] = {{"S", "Geração do Sintegra", true, false},
                          {"7", "Sped", true, false},
                          // a rectifying EFD-Contribuições is chosen as the EFD ICMS/IPI's is
                          {"9", "Sped Contribuições", true, false},
                          {"8", "Integração por XML", false, false},
                          {"1", "Integração Prosoft", false, true}};
    for (const Caso& c : casos) {
        TfrmAF form;
        form.op = QLatin1String(c.op);
        form.FormActivate();
        EXPECT_EQ(form.frmTopo1->labTopo->text(), QString::fromUtf8(c.titulo));
        EXPECT_TRUE(form.labT->isHidden()) << c.op;
        EXPECT_EQ(!form.cboT->isHidden(), c.tipo) << c.op;
        EXPECT_EQ(!form.edtDI->isHidden(), c.dias) << c.op;
        EXPECT_EQ(!form.edtDF->isHidden(), c.dias) << c.op;
        EXPECT_EQ(!form.edtDI->EditLabel->isHidden(), c.dias) << c.op;
    }
    TfrmAF prosoft;
    prosoft.op = QStringLiteral("1");
    prosoft.FormActivate();
    EXPECT_EQ(prosoft.edtDI->text(), u"1");
    EXPECT_EQ(prosoft.edtDF->text(), u"30");
}

// A month or year typed is the period the generator gets, file name included; one outside the limits is
// refused with a message and the period stays.
TEST_F(FormularioGerador, MesEAnoDigitadosSaoOPeriodoGerado) {
    Hoje(10, 2, 2024);
    TfrmAF form;
    form.op = QStringLiteral("9");
    form.FormActivate();
    ASSERT_EQ(form.updM->Position(), 12);
    const struct {
        QLineEdit* edit;
        const char* digitado;
        QDate inicio; // the period after it
        bool recusado;
    } casos[] = {
        {form.edtM, "5", QDate(2023, 5, 1), false},   {form.edtA, "2024", QDate(2024, 5, 1), false},
        {form.edtM, "13", QDate(2024, 5, 1), true},   {form.edtM, "-5", QDate(2024, 5, 1), true},
        {form.edtA, "3011", QDate(2024, 5, 1), true}, {form.edtM, "09", QDate(2024, 9, 1), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        if (c.recusado) Roteiro().EsperaMensagem(QStringLiteral("Valor inválido: ") + c.digitado);
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.digitado));
        emit c.edit->editingFinished(); // the edit left
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(form.Inicio(), c.inicio);
        EXPECT_EQ(form.TextoMes(), QStringLiteral("%1").arg(c.inicio.month(), 2, 10, QLatin1Char('0')));
        EXPECT_EQ(form.TextoAno(), QString::number(c.inicio.year()));
        EXPECT_EQ(c.edit->text(), QString::number(c.edit == form.edtM ? c.inicio.month() : c.inicio.year()));
    }
    EXPECT_EQ(form.edtDF->text(), u"30");
}

TEST_F(FormularioGerador, DiasSeguemMesEAnoDentroDosLimites) {
    TfrmAF form;
    form.updA->setPosition(2024);
    form.updM->setPosition(2);
    EXPECT_EQ(form.edtDI->text(), u"1");
    EXPECT_EQ(form.edtDF->text(), u"29");
    form.updA->setPosition(2023);
    EXPECT_EQ(form.edtDF->text(), u"28");
    form.updM->setPosition(4);
    EXPECT_EQ(form.edtDF->text(), u"30");

    // The up-down keeps to 2003..2100, the day fields follow only up to 2077.
    form.updM->setPosition(2);
    form.updA->setPosition(2078);
    EXPECT_EQ(form.edtDF->text(), u"28");
    form.updA->setPosition(2080);
    EXPECT_EQ(form.edtDF->text(), u"28");
    form.updA->setPosition(2076);
    EXPECT_EQ(form.edtDF->text(), u"29");
    form.updA->setPosition(1990);
    EXPECT_EQ(form.updA->Position(), 2003);
    EXPECT_EQ(form.edtA->text(), u"2003");
    form.updA->setPosition(2500);
    EXPECT_EQ(form.updA->Position(), 2100);
    form.updM->setPosition(13);
    EXPECT_EQ(form.updM->Position(), 12);
    EXPECT_EQ(form.edtDF->text(), u"31");
    EXPECT_EQ(form.TextoMes(), u"12");
    form.updM->setPosition(3);
    EXPECT_EQ(form.TextoMes(), u"03");
    EXPECT_EQ(form.TextoAno(), u"2100");
    EXPECT_EQ(form.Fim(), QDate(2100, 3, 31));
}

TEST_F(FormularioGerador, GerarDespachaPelaTarefa) {
    Hoje(15, 1, 2024);
    QStringList chamados;
    GeradoresAF& g = GeradoresFormAF();
    g.GeraProsoft = [&](TfrmAF& f) {
        chamados << QStringLiteral("prosoft ") + f.edtDI->text() + u'-' + f.edtDF->text();
    };
    g.GeraSpedCupom = [&](TfrmAF&) { chamados << QStringLiteral("cupom"); };
    g.GeraSpedFiscal = [&](TfrmAF& f) {
        chamados << QStringLiteral("fiscal ") + f.TextoAno() + u'_' + f.TextoMes() + u' ' + f.CodFin();
    };
    g.ExportaXmlPeriodo = [&](TfrmAF&) { chamados << QStringLiteral("xml"); };
    g.GeraSpedContribuicoes = [&](TfrmAF& f) { chamados << QStringLiteral("contrib ") + f.TextoMes(); };
    for (const char* op : {"S", "1", "7", "8", "9", "X"}) {
        TfrmAF form;
        form.op = QLatin1String(op);
        form.FormActivate();
        if (form.op == u"7") form.cboT->setCurrentIndex(1);
        form.cmdOkClick();
    }
    EXPECT_EQ(chamados, QStringList({QStringLiteral("prosoft 1-31"), QStringLiteral("cupom"),
                                     QStringLiteral("fiscal 2023_12 1"), QStringLiteral("xml"),
                                     QStringLiteral("contrib 11")}));
}

// The count of notes shown in the caption while a file is made does not stay as the screen's name.
TEST_F(FormularioGerador, ContagemDeNotasNaoFicaComoTitulo) {
    Hoje(15, 1, 2024);
    const auto conta = [](TfrmAF& f) {
        for (int feitas = 1; feitas <= 7; ++feitas)
            f.setWindowTitle(QString::number(feitas));
    };
    GeradoresAF& g = GeradoresFormAF();
    g.GeraSpedFiscal = conta;
    g.GeraSpedContribuicoes = conta;
    for (const char* op : {"7", "9"}) {
        TfrmAF form;
        form.op = QLatin1String(op);
        form.setWindowTitle(TituloAF(form.op)); // as the tree opens it
        form.FormActivate();
        form.cmdOkClick();
        EXPECT_EQ(form.windowTitle(), TituloAF(form.op)) << op;
    }
    // while it runs, the count is told with the task it counts for (a bare "7" stood as the title)
    EXPECT_EQ(TituloProgressoAF(QStringLiteral("7"), 7), "Sped - notas lidas: 7");
    EXPECT_EQ(TituloProgressoAF(QStringLiteral("9"), 12), "Sped Contribuições - notas lidas: 12");
}

TEST_F(FormularioGerador, TarefaSemGeradorAvisaEmVezDeFingirQueGerou) {
    Hoje(15, 1, 2024);
    TfrmAF form;
    form.op = QStringLiteral("7");
    form.FormActivate();
    Roteiro().EsperaMensagem(QStringLiteral("Geração não instalada neste programa: Sped."));
    form.cmdOkClick();
}

TEST_F(FormularioGerador, AutomaticoGeraUmaVezEFechaSozinho) {
    Hoje(10, 2, 2024);
    int geracoes = 0;
    GeradoresFormAF().GeraSpedContribuicoes = [&](TfrmAF& f) {
        ++geracoes;
        EXPECT_EQ(f.Inicio(), QDate(2023, 12, 1));
    };
    TfrmAF form;
    form.op = QStringLiteral("20");
    form.FormActivate();
    form.FormActivate(); // showing again after a dialog repeats nothing
    EXPECT_EQ(geracoes, 1);
    EXPECT_TRUE(form.timFechar->isActive());
    EXPECT_EQ(form.timFechar->interval(), 1000);
    form.timFecharTimer();
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    EXPECT_FALSE(form.timFechar->isActive());
}

TEST_F(FormularioGerador, AutomaticoQueParouNaoFicaAbertoParaSempre) {
    Hoje(10, 2, 2024);
    TfrmAF form;
    form.op = QStringLiteral("19");
    Roteiro().EsperaMensagem(QStringLiteral("Geração não instalada"));
    form.FormActivate();
    EXPECT_TRUE(form.timFechar->isActive());
}

TEST_F(FormularioGerador, F5EF6IniciamACadeiaMensalSemMexerNoFormulario) {
    Hoje(10, 3, 2024);
    QList<int> cadeias;
    GeradoresFormAF().CadeiaMensal = [&](int n) { cadeias << n; };
    TfrmAF form;
    form.op = QStringLiteral("7");
    form.FormActivate();
    form.FormKeyDown(116);
    form.FormKeyDown(117);
    form.FormKeyDown(115);
    EXPECT_EQ(cadeias, QList<int>({1, 2}));
    EXPECT_EQ(form.op, u"7");
    EXPECT_EQ(form.Inicio(), QDate(2024, 2, 1));
}

TEST_F(FormularioGerador, InformarIDsGuardaOFiltroEMostraOValor) {
    TfrmAF form;
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("12,15,22"),
                            QStringLiteral("Informe ids das notas para filtragem:"));
    Roteiro().EsperaMensagem(QStringLiteral("12,15,22"));
    form.InformarIDs1Click();
    EXPECT_EQ(form.ids_filtragem, u"12,15,22");

    Roteiro().Cancela(TipoDialogo::PedeTexto);
    Roteiro().EsperaMensagem(QStringLiteral("12,15,22"));
    form.InformarIDs1Click();
    EXPECT_EQ(form.ids_filtragem, u"12,15,22");

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString());
    Roteiro().EsperaMensagem();
    form.InformarIDs1Click();
    EXPECT_TRUE(form.ids_filtragem.isEmpty());
    EXPECT_TRUE(Roteiro().Mensagens().last().isEmpty());
}

TEST_F(FormularioGerador, PropriedadeOpDoMenuChegaAoCampo) {
    TfrmAF form;
    EXPECT_EQ(form.op, u"S");
    form.setProperty("op", QStringLiteral("9"));
    EXPECT_EQ(form.op, u"9");
}

TEST_F(FormularioGerador, TelaDesenhada) {
    Hoje(20, 5, 2024);
    TfrmAF form;
    form.op = QStringLiteral("1");
    form.FormActivate();
    EXPECT_FALSE(form.grab().isNull());
    form.grab().save(QDir::temp().filePath(QStringLiteral("frmaf.png")));
    TfrmAF automatico;
    automatico.op = QStringLiteral("19");
    automatico.frmTopo1->labTopo->setText(TituloAF(automatico.op));
    automatico.grab().save(QDir::temp().filePath(QStringLiteral("frmaf19.png")));
}

} // namespace

// The block K line follows the month chosen, by the file's own rule: an industrial establishment has it from
// January 2019, a company not registered as industrial never.
TEST_F(FormularioGerador, LinhaDoBlocoKPeloMesEscolhido) {
    Hoje(20, 5, 2024);
    PreparaEmpresaEfd(); // the company's row the line reads
    const QString antes =
        ValorTeste(QStringLiteral("select coalesce(pro_industrial,'') from config")).toString();
    for (const bool industrial : {true, false}) {
        SCOPED_TRACE(industrial);
        ExecutaTeste(QStringLiteral("update config set pro_industrial='%1'").arg(industrial ? 'S' : 'N'));
        TfrmAF form;
        form.op = QStringLiteral("7");
        form.FormActivate();
        EXPECT_FALSE(form.labK->isHidden());
        form.updA->setPosition(2018);
        form.updM->setPosition(12);
        EXPECT_TRUE(form.labK->text().startsWith(QStringLiteral("Bloco K sem movimento")))
            << form.labK->text().toStdString();
        form.updA->setPosition(2019);
        form.updM->setPosition(1);
        // the balances only, the book the law asks of an industrial company not named for the complete one
        EXPECT_EQ(
            form.labK->text().startsWith(QStringLiteral("Bloco K: saldos de estoque do mês, sem a produção")),
            industrial)
            << form.labK->text().toStdString();
    }
    ExecutaTeste(QStringLiteral("update config set pro_industrial=nullif('%1','')").arg(antes.trimmed()));
}
