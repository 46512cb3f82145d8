// The data grid on a query of the test database: colours, wheel and the export to a spreadsheet.
#include "core/consulta.h"
#include "core/zorbdbgrid.h"
#include "platform/caminhos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/planilha_lida.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSqlQueryModel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace {

const QString Branco = "#ffffff";
const QString Preto = "#000000";
const QString Azulado = "#c1ffff"; // the default even-row colour
const QString Marinho = "#000080";
const QString Vermelho = "#ff0000";
const QString Verde = "#00ff00";
const QString Azul = "#0000ff";

enum Coluna { ID, NOME, VALOR, QTD, N, DT, STATUS_XML, SIT };

class GradeTeste : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BancoTeste();
        RecriaTabelaTeste("TESTE_GRADE",
                          "ID integer, NOME varchar(30), VALOR numeric(18,4), QTD double precision, "
                          "N integer, DT date, STATUS_XML varchar(30), SIT char(5)");
        ExecutaTeste("insert into TESTE_GRADE values(1, 'Ana', 10.5, 2.5, 1, '2024-03-05', "
                     "'3 - NFe AUTORIZADA', 'S')");
        ExecutaTeste("insert into TESTE_GRADE values(2, 'Bia', -0.01, -0.00001, 2, '2024-03-06', "
                     "'1 - NFe CANCELADA', 'N')");
        ExecutaTeste("insert into TESTE_GRADE values(3, '-5', 0, -3, -4, null, '3 - nfe autorizada', 'S')");
        ExecutaTeste("insert into TESTE_GRADE values(4, 'Dan', null, 1, 0, '2024-03-08', "
                     "'3 - NFe AUTORIZADA', 'S')");
    }

    void Abre(const QString& sql = "select * from TESTE_GRADE order by ID") {
        modelo = TNQuery(sql).CriaModelo();
        grade.setModel(modelo.get());
    }
    // Colour names, for readable failures.
    struct Cor {
        QString fundo, fonte;
    };
    Cor Cores(int linha, int coluna) const {
        const auto cores = grade.CoresDaCelula(modelo->index(linha, coluna));
        return {cores.fundo.name(), cores.fonte.name()};
    }
    void Atual(int linha) { grade.setCurrentIndex(modelo->index(linha, 0)); }

    std::unique_ptr<QSqlQueryModel> modelo;
    TZorbDBGrid grade; // after the model, so it goes first
};

// The spreadsheet of an export, the only one in the work folder.
PlanilhaLida PlanilhaExportada() {
    const QDir pasta(plataforma::PastaTemp());
    const QStringList arquivos = pasta.entryList({"planilha_*.xlsx"}, QDir::Files);
    EXPECT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
    return arquivos.isEmpty() ? PlanilhaLida() : LePlanilha(pasta.filePath(arquivos.first()));
}

void LimpaPlanilhas() {
    QDir pasta(plataforma::PastaTemp());
    for (const QString& a : pasta.entryList({"planilha_*.xlsx"}, QDir::Files))
        pasta.remove(a);
}

bool Roda(TZorbDBGrid& grade, int angulo) {
    QWheelEvent evento(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angulo), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grade.viewport(), &evento);
    return evento.isAccepted();
}

} // namespace

TEST(TZorbDBGrid, CoresGuardadasComoBGR) {
    EXPECT_EQ(CorDoSistema(0xFFFFC1).name(), Azulado);
    EXPECT_EQ(CorDoSistema(16773300).name(), "#b4f0ff");
    EXPECT_EQ(CorDoSistema(255).name(), Vermelho);
}

TEST_F(GradeTeste, LinhasZebradasEALinhaAtualEmDestaque) {
    Abre();
    // An open query stands on its first row.
    ASSERT_EQ(grade.currentIndex().row(), 0);
    EXPECT_EQ(Cores(0, NOME).fundo, Marinho);
    EXPECT_EQ(Cores(0, NOME).fonte, Branco);
    EXPECT_EQ(Cores(1, NOME).fundo, Azulado);
    EXPECT_EQ(Cores(1, NOME).fonte, Preto);
    EXPECT_EQ(Cores(2, NOME).fundo, Branco);
    Atual(2);
    EXPECT_EQ(Cores(0, NOME).fundo, Branco);
    EXPECT_EQ(Cores(2, NOME).fundo, Marinho);

    grade.CorLinhaImpar = 16773300;
    grade.CorLinhaPar = 0xFFFFFF;
    EXPECT_EQ(Cores(0, ID).fundo, "#b4f0ff");
    EXPECT_EQ(Cores(1, ID).fundo, Branco);
}

TEST_F(GradeTeste, SoNumerosAbaixoDeZeroFicamVermelhos) {
    Abre();
    Atual(3);
    const struct {
        int linha, coluna;
        bool vermelho;
    } casos[] = {
        {1, VALOR, true}, {2, VALOR, false}, {3, VALOR, false},                   // -0,01; 0; NULL
        {1, QTD, false},                                                          // -0,00001 is 0 as money
        {2, QTD, true},   {2, N, true},      {3, N, false},     {2, NOME, false}, // the text "-5"
        {2, DT, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Cores(c.linha, c.coluna).fonte == Vermelho, c.vermelho) << c.linha << ',' << c.coluna;
    // The current row keeps red for a negative value.
    Atual(1);
    EXPECT_EQ(Cores(1, VALOR).fonte, Vermelho);
    EXPECT_EQ(Cores(1, NOME).fonte, Branco);
}

TEST_F(GradeTeste, RegrasDeCorPorValorIgnoramMaiusculas) {
    Abre();
    grade.CorCampos << "status_xml";
    grade.CorValores << "3 - nfe AUTORIZADA";
    grade.CorCores << "65280";
    grade.CorCampos << "SIT";
    grade.CorValores << "s";
    grade.CorCores << "$FF";
    // Rules colour the current row too, which keeps its text colour without CorFonte.
    EXPECT_EQ(Cores(0, STATUS_XML).fundo, Verde);
    EXPECT_EQ(Cores(0, STATUS_XML).fonte, Branco);
    EXPECT_EQ(Cores(2, STATUS_XML).fundo, Verde);
    EXPECT_EQ(Cores(2, STATUS_XML).fonte, Preto);
    EXPECT_EQ(Cores(1, STATUS_XML).fundo, Azulado);
    EXPECT_EQ(Cores(0, NOME).fundo, Marinho);
    EXPECT_EQ(Cores(2, NOME).fundo, Branco);
    // CHAR padding doesn't stop a rule.
    EXPECT_EQ(Cores(2, SIT).fundo, Vermelho);
    EXPECT_EQ(Cores(1, SIT).fundo, Azulado);

    // With text colours the later of two rules for the same value wins; a colour that isn't a number
    // changes nothing.
    grade.CorFonte << "0"
                   << "0";
    grade.CorCampos << "STATUS_XML"
                    << "STATUS_XML";
    grade.CorValores << "3 - NFe AUTORIZADA"
                     << "3 - NFe AUTORIZADA";
    grade.CorCores << "16711680"
                   << "azul";
    grade.CorFonte << "16777215"
                   << "x";
    EXPECT_EQ(Cores(3, STATUS_XML).fundo, Azul);
    EXPECT_EQ(Cores(3, STATUS_XML).fonte, Branco);
}

TEST_F(GradeTeste, RodaAndaUmRegistroPorPasso) {
    Abre();
    grade.resize(500, 200);
    grade.show();
    EXPECT_TRUE(Roda(grade, -120));
    EXPECT_EQ(grade.currentIndex().row(), 1);
    EXPECT_TRUE(Roda(grade, -240));
    EXPECT_EQ(grade.currentIndex().row(), 3);
    EXPECT_FALSE(Roda(grade, -120)) << "past the last row";
    EXPECT_EQ(grade.currentIndex().row(), 3);
    // Half notches add up.
    Roda(grade, 60);
    EXPECT_EQ(grade.currentIndex().row(), 3);
    Roda(grade, 60);
    EXPECT_EQ(grade.currentIndex().row(), 2);

    int chamadas = 0;
    grade.OnMouseWheelUp = [&](Qt::KeyboardModifiers, QPoint, bool& Handled) {
        ++chamadas;
        Handled = true;
    };
    EXPECT_TRUE(Roda(grade, 120));
    EXPECT_EQ(grade.currentIndex().row(), 2);
    grade.OnMouseWheelDown = [&](Qt::KeyboardModifiers, QPoint, bool&) { ++chamadas; };
    EXPECT_TRUE(Roda(grade, -120));
    EXPECT_EQ(grade.currentIndex().row(), 3);
    EXPECT_EQ(chamadas, 2);

    grade.OnMouseWheelUp = nullptr;
    grade.clearFocus();
    grade.setFocusPolicy(Qt::NoFocus);
    EXPECT_FALSE(Roda(grade, 120)) << "a grid that takes no focus leaves the wheel alone";
    EXPECT_EQ(grade.currentIndex().row(), 3);
}

TEST_F(GradeTeste, ExportaTodasAsColunasNaOrdemMostradaComOsTiposDaPrimeiraLinha) {
    LimpaPlanilhas();
    Abre();
    grade.setColumnHidden(SIT, true);
    grade.horizontalHeader()->moveSection(VALOR, 0);
    grade.ParaPlanilha("N");
    const PlanilhaLida f = PlanilhaExportada();
    const QStringList cabecario{"VALOR", "ID", "NOME", "QTD", "N", "DT", "STATUS_XML", "SIT"};
    for (int i = 0; i < cabecario.size(); ++i)
        EXPECT_EQ(f[QString("%1%2").arg(QChar('A' + i)).arg(1)].valor, cabecario[i]);
    EXPECT_TRUE(f["A1"].negrito);
    EXPECT_EQ(f.formatosColuna.at(1), R"(_-* #,##0.00_-;-* #,##0.00_-;_-* "-"??_-;_-@_-)");
    EXPECT_DOUBLE_EQ(f["A2"].Numero(), 10.5);
    EXPECT_DOUBLE_EQ(f["A3"].Numero(), -0.01);
    EXPECT_EQ(f["B2"].formato, "0");
    EXPECT_EQ(f["B5"].valor, "4");
    EXPECT_EQ(f["C4"].valor, "-5");
    EXPECT_TRUE(f["C4"].Texto());
    EXPECT_DOUBLE_EQ(f["D3"].Numero(), -0.00001);
    EXPECT_EQ(f["F2"].formato, "dd/mm/yyyy");
    EXPECT_DOUBLE_EQ(f["F2"].Numero(), 45356);
    EXPECT_FALSE(f.Tem("F4")); // NULL date
    EXPECT_EQ(f["H2"].valor, "S");
    EXPECT_FALSE(f.Tem("A6"));
    EXPECT_EQ(grade.currentIndex().row(), 3);
}

TEST_F(GradeTeste, DataVaziaNaPrimeiraLinhaFazAColunaTexto) {
    LimpaPlanilhas();
    Abre("select ID, DT from TESTE_GRADE where ID >= 3 order by ID");
    grade.ParaPlanilha("S");
    const PlanilhaLida f = PlanilhaExportada();
    EXPECT_EQ(f.formatosColuna.at(2), "@");
    EXPECT_TRUE(f["B3"].Texto());
    EXPECT_EQ(f["B3"].valor, "08/03/2024");
}

TEST_F(GradeTeste, DetalheExportadoSobALinhaAtualDoMestre) {
    LimpaPlanilhas();
    auto modeloMestre = TNQuery("select ID, NOME, DT from TESTE_GRADE order by ID").CriaModelo();
    TZorbDBGrid mestre;
    mestre.setModel(modeloMestre.get());
    mestre.setCurrentIndex(modeloMestre->index(1, 0));
    Abre("select NOME, VALOR from TESTE_GRADE where ID in (3, 4) order by ID");
    grade.ParaPlanilha("N", &mestre);
    const PlanilhaLida f = PlanilhaExportada();
    EXPECT_EQ(f["A1"].valor, "ID");
    EXPECT_EQ(f["C1"].valor, "DT");
    EXPECT_EQ(f["A2"].valor, "2");
    EXPECT_EQ(f["A2"].formato, "0");
    EXPECT_EQ(f["B2"].valor, "Bia");
    EXPECT_EQ(f["C2"].formato, "dd/mm/yyyy");
    EXPECT_FALSE(f.Tem("A3"));
    EXPECT_EQ(f["A4"].valor, "NOME");
    EXPECT_EQ(f["A5"].valor, "-5");
    EXPECT_EQ(f["B6"].valor, "");
    EXPECT_EQ(f["A6"].valor, "Dan");
}

TEST_F(GradeTeste, PintaAsCoresDasRegras) {
    Abre();
    grade.CorCampos << "STATUS_XML";
    grade.CorValores << "1 - NFe CANCELADA";
    grade.CorCores << "255";
    grade.CorFonte << "16777215";
    // The screen's own drawing comes first, so the grid's colours cover it.
    int desenhos = 0;
    grade.OnDrawColumnCell = [&](QPainter* painter, const QStyleOptionViewItem& opcao, const QModelIndex&) {
        ++desenhos;
        painter->fillRect(opcao.rect, Qt::green);
    };
    grade.resize(760, 150);
    grade.resizeColumnsToContents();
    grade.show();
    QApplication::processEvents();
    const QImage imagem = grade.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("ZORB_IMAGEM_GRADE"))
        imagem.save(qEnvironmentVariable("ZORB_IMAGEM_GRADE"));

    auto Fundo = [&](int linha, int coluna) {
        const QRect r = grade.visualRect(modelo->index(linha, coluna));
        return imagem.pixelColor(grade.viewport()->mapTo(&grade, r.topLeft() + QPoint(2, 2))).name();
    };
    auto TemTexto = [&](int linha, int coluna, const QColor& cor) {
        const QRect r = grade.visualRect(modelo->index(linha, coluna));
        const QRect naGrade(grade.viewport()->mapTo(&grade, r.topLeft()), r.size());
        for (int x = naGrade.left(); x <= naGrade.right(); ++x)
            for (int y = naGrade.top(); y <= naGrade.bottom(); ++y) {
                const QColor p = imagem.pixelColor(x, y);
                if (std::abs(p.red() - cor.red()) < 40 && std::abs(p.green() - cor.green()) < 40 &&
                    std::abs(p.blue() - cor.blue()) < 40)
                    return true;
            }
        return false;
    };
    EXPECT_GT(desenhos, 0);
    EXPECT_EQ(Fundo(0, NOME), Marinho);
    EXPECT_EQ(Fundo(1, NOME), Azulado);
    EXPECT_EQ(Fundo(2, NOME), Branco);
    EXPECT_EQ(Fundo(1, STATUS_XML), Vermelho);
    EXPECT_TRUE(TemTexto(1, VALOR, QColor(Vermelho)));
    EXPECT_FALSE(TemTexto(2, VALOR, QColor(Vermelho)));
}
