#include "registries/frmcst.h"

#include "tests/support/dialogos_roteiro.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class SeletorCST : public ::testing::Test {
protected:
    void SetUp() override { Roteiro().Limpa(); }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes()) << "dialogs expected but not shown";
        Roteiro().Limpa();
    }

    static void RespondeValor(double valor, const QString& contem) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
    }

    static int LinhaDoCodigo(const QListWidget& lista, const QString& codigo) {
        for (int i = 0; i < lista.count(); ++i)
            if (lista.item(i)->text().startsWith(codigo + " - ")) return i;
        return -1;
    }

    // Opens the screen with the caller's fields and selects origin and taxation code.
    static void Escolhe(TfrmCST& f, int origem, const QString& codigo) {
        f.FormShow();
        f.lbxA->setCurrentRow(origem);
        f.lbxB->setCurrentRow(LinhaDoCodigo(*f.lbxB, codigo));
    }
};

const QString PerguntaBase = QStringLiteral("Digite o percentual de Base de Calculo de ICMS:");
const QString PerguntaMVA = QStringLiteral("Digite o percentual de MVA:");

TEST_F(SeletorCST, AberturaSelecionaOrigemETributacaoDoCodigo) {
    struct Caso {
        QString cst;
        bool simples;
        int origem;
        QString tributacao; // empty: none
    };
    const Caso casos[] = {
        {"020", false, 0, "20"}, {"160", false, 1, "60"},  {"0", false, -1, ""},   {"9 00", false, -1, "00"},
        {"2x1", false, 2, ""},   {"0101", true, 0, "101"}, {"0101", false, 0, ""}, {"", false, -1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst.toStdString());
        TfrmCST f;
        f.CST = c.cst;
        f.Simples = c.simples;
        f.FormShow();
        EXPECT_EQ(f.lbxB->count(), c.simples ? 10 : 11);
        EXPECT_EQ(f.lbxA->currentRow(), c.origem);
        EXPECT_EQ(f.lbxB->currentRow(), c.tributacao.isEmpty() ? -1 : LinhaDoCodigo(*f.lbxB, c.tributacao));
    }
    TfrmCST f;
    f.CST = "020";
    f.FormShow();
    EXPECT_EQ(f.lbxB->currentItem()->text(), "20 - Com redução da base de calculo do ICMS");
}

TEST_F(SeletorCST, BaseEMvaPedidosConformeATributacao) {
    struct Caso {
        int origem;
        QString codigo;
        double bc, mva;                          // on entry
        std::optional<double> baseDita, mvaDita; // answers to the prompts that must come
        QString cst;
        double bcFinal, mvaFinal;
    };
    const Caso casos[] = {
        {0, "20", 0, 0, 50, {}, "020", 50, 0},
        {1, "10", 0, 35, {}, 40, "110", 100, 40},
        {0, "70", 10, 5, 60, 30, "070", 60, 30},
        {0, "00", 0, 0, {}, {}, "000", 100, 0},
        {2, "40", 80, 20, {}, {}, "240", 0, 0},
        {0, "90", 0, 0, 0, {}, "090", 0, 0},      // a base of 0 is accepted
        {0, "90", 50, 0, 100, {}, "090", 100, 0}, // and one of the whole value
        {0, "30", 0, 10, {}, 12.5, "030", 0, 12.5},
        // Negative on entry: nothing asked.
        {0, "20", -1, -1, {}, {}, "020", 0, 0},
        {0, "10", -1, -1, {}, {}, "010", 100, 0},
        {0, "70", -1, -1, {}, {}, "070", 0, 0},
        {8, "60", -1, -1, {}, {}, "860", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.cst + " " + QString::number(c.bc)).toStdString());
        if (c.baseDita) RespondeValor(*c.baseDita, PerguntaBase);
        if (c.mvaDita) RespondeValor(*c.mvaDita, PerguntaMVA);
        TfrmCST f;
        f.BC = Moeda::DeDouble(c.bc);
        f.MVA = Moeda::DeDouble(c.mva);
        Escolhe(f, c.origem, c.codigo);
        f.cmdSelecionarClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.CST, c.cst);
        EXPECT_EQ(f.BC, Moeda::DeDouble(c.bcFinal));
        EXPECT_EQ(f.MVA, Moeda::DeDouble(c.mvaFinal));
        EXPECT_FALSE(Roteiro().Pendentes());
        for (const PedidoDialogo& p : Roteiro().Mostrados()) {
            const double inicial = p.texto == PerguntaBase ? c.bc : c.mva;
            EXPECT_EQ(p.valorInicial, inicial) << p.texto.toStdString();
        }
        Roteiro().Limpa();
    }
}

TEST_F(SeletorCST, CfopDeCompraComSubstituicaoRecusaTributacaoIntegral) {
    struct Caso {
        int cfop;
        QString codigo;
        bool simples;
        QString recusa; // empty: accepted
    };
    const Caso casos[] = {
        {2403, "00", false, "CST \"000\" incompatível com o CFOP \"2403\"."},
        {1403, "20", false, "CST \"020\" incompatível com o CFOP \"1403\"."},
        {2403, "10", false, ""},
        {1403, "60", false, ""},
        {5102, "00", false, ""},
        {1403, "101", true, "CST \"0101\" incompatível com o CFOP \"1403\"."},
        {1403, "201", true, ""},
        {1403, "500", true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((QString::number(c.cfop) + " " + c.codigo).toStdString());
        if (!c.recusa.isEmpty()) Roteiro().EsperaMensagem(c.recusa);
        TfrmCST f;
        f.BC = -1;
        f.MVA = -1;
        f.CFOP = c.cfop;
        f.Simples = c.simples;
        Escolhe(f, 0, c.codigo);
        f.cmdSelecionarClick();
        EXPECT_EQ(f.result(), c.recusa.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{c.recusa});
        }
        EXPECT_EQ(f.CFOP, c.cfop);
        Roteiro().Limpa();
    }
}

TEST_F(SeletorCST, RecusasDeixamATelaAberta) {
    TfrmCST f;
    f.BC = 30;
    f.MVA = 35;
    f.FormShow();
    Roteiro().EsperaMensagem("Selecione uma opção da Tabela A");
    f.cmdSelecionarClick();
    f.lbxA->setCurrentRow(0);
    Roteiro().EsperaMensagem("Selecione uma opção da Tabela B");
    f.cmdSelecionarClick();

    // A negative base, or one above the whole value: refused, the base kept, asked again next time.
    f.lbxB->setCurrentRow(LinhaDoCodigo(*f.lbxB, "70"));
    const struct {
        double base;
        QString mensagem;
    } recusadas[] = {
        {-5, QStringLiteral("Percentual inválido.")},
        {100.01, MensagemBaseAcimaDeCem},
        {150, MensagemBaseAcimaDeCem},
    };
    for (const auto& r : recusadas) {
        SCOPED_TRACE(r.base);
        RespondeValor(r.base, PerguntaBase);
        Roteiro().EsperaMensagem(r.mensagem);
        f.cmdSelecionarClick();
        EXPECT_EQ(f.BC, Moeda(30));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // A cancelled base prompt.
    Roteiro().Cancela(TipoDialogo::PedeValor, PerguntaBase);
    f.cmdSelecionarClick();
    // MVA 0 refused, MVA kept; then a cancelled MVA prompt.
    RespondeValor(45, PerguntaBase);
    RespondeValor(0, PerguntaMVA);
    Roteiro().EsperaMensagem("Percentual de MVA inválido.");
    f.cmdSelecionarClick();
    EXPECT_EQ(f.MVA, Moeda(35));
    RespondeValor(45, PerguntaBase);
    Roteiro().Cancela(TipoDialogo::PedeValor, PerguntaMVA);
    f.cmdSelecionarClick();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.CST, "070"); // composed already; "Cancelar" empties it
    EXPECT_FALSE(Roteiro().Pendentes());

    f.cmdCancelarClick();
    EXPECT_EQ(f.CST, "");
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(SeletorCST, EscapeCancelaENaoPerguntaDeNovoAposTentativaInterrompida) {
    // Negative entries stay "not asked" even after a stopped attempt changed BC.
    TfrmCST f;
    f.BC = -1;
    f.MVA = 10;
    Escolhe(f, 0, "10");
    Roteiro().Cancela(TipoDialogo::PedeValor, PerguntaMVA);
    f.cmdSelecionarClick();
    EXPECT_EQ(f.BC, Moeda(100));
    f.lbxB->setCurrentRow(LinhaDoCodigo(*f.lbxB, "20"));
    f.cmdSelecionarClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.BC, Moeda());

    TfrmCST g;
    g.CST = "000";
    g.FormShow();
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_EQ(g.CST, "");
}

TEST_F(SeletorCST, SimplesNacionalGuardaOsTresDigitosDoCsosn) {
    struct Caso {
        QString csosn;
        std::optional<double> baseDita, mvaDita;
        double bcFinal, mvaFinal;
    };
    const Caso casos[] = {
        {"101", {}, {}, 100, 0}, {"102", {}, {}, 100, 0}, {"103", {}, {}, 0, 0}, {"201", {}, 40, 100, 40},
        {"203", {}, 30, 0, 30},  {"300", {}, {}, 0, 0},   {"500", {}, {}, 0, 0}, {"900", 70, {}, 70, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.csosn.toStdString());
        if (c.baseDita) RespondeValor(*c.baseDita, PerguntaBase);
        if (c.mvaDita) RespondeValor(*c.mvaDita, PerguntaMVA);
        TfrmCST f;
        f.Simples = true;
        Escolhe(f, 5, c.csosn);
        f.cmdSelecionarClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.CST, "5" + c.csosn);
        EXPECT_EQ(f.BC, Moeda::DeDouble(c.bcFinal));
        EXPECT_EQ(f.MVA, Moeda::DeDouble(c.mvaFinal));
        Roteiro().Limpa();
    }
}

} // namespace
