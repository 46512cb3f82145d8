#include "registries/frmncm.h"

#include "core/formularios.h"
#include "core/zorbdbgrid.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace {

class ListaNCM : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        EsvaziaTabelas({"ncm"});
        Insere(84713012, "MAQUINAS PORTATEIS", 2, 0);
        Insere(84714900, "OUTRAS MAQUINAS DIGITAIS", 16, 15);
        Insere(1012100, "CAVALOS REPRODUTORES", 0, 0);
        Insere(85171231, "TELEFONES CELULARES", 16, 12.5);
    }

    static void Insere(int id, const QString& descricao, double ii, double ipi) {
        Executa(QStringLiteral("insert into ncm(ncm_id,ncm_descricao,ncm_descricaotipi,ncm_ii,ncm_ipi) "
                               "values(%1,'%2','TIPI %2',%3,%4)")
                    .arg(id)
                    .arg(descricao)
                    .arg(ii)
                    .arg(ipi));
    }

    static QList<int> Codigos(const TfrmNCM& f) {
        QList<int> codigos;
        for (int i = 0; i < f.Linhas(); ++i)
            codigos << f.NCMDaLinha(i);
        return codigos;
    }

    // Runs the picker with `acao` on the list screen (return without closing it = the close box).
    static bool Escolhe(const std::function<void(TfrmNCM&)>& acao, int& ncm, Moeda& ii, Moeda& ipi) {
        InstalaInterceptadorFormularios([&](QDialog& f, const QString&) {
            auto* lista = qobject_cast<TfrmNCM*>(&f);
            EXPECT_NE(lista, nullptr);
            if (lista) acao(*lista);
            return f.result();
        });
        const bool escolheu = EscolheNCM_II_IPI(ncm, ii, ipi);
        InstalaInterceptadorFormularios({});
        return escolheu;
    }

    static void RespondeNCM(double valor) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Digite o NCM:");
    }
};

TEST_F(ListaNCM, FiltroPorCodigoAchaOsDigitosEmQualquerPosicaoInclusiveComZeroAEsquerda) {
    TfrmNCM f;
    EXPECT_EQ(f.windowTitle(), QString());
    EXPECT_EQ(Codigos(f), QList<int>({1012100, 84713012, 84714900, 85171231}));
    f.edtL->setText("8471");
    EXPECT_EQ(Codigos(f), QList<int>({84713012, 84714900}));
    f.edtL->setText("12");
    EXPECT_EQ(Codigos(f), QList<int>({1012100, 84713012, 85171231}));
    // The chapter 01 code is found by its eight digits.
    f.edtL->setText("0101");
    EXPECT_EQ(Codigos(f), QList<int>({1012100}));
    EXPECT_EQ(f.grd->TextoCelula(f.grd->model()->index(0, 1)), "01012100");
    f.edtL->setText("'; delete from ncm");
    EXPECT_EQ(f.Linhas(), 0);
    EXPECT_EQ(Contagem("select count(*) from ncm"), 4);
}

TEST_F(ListaNCM, TrocarAOrdemLimpaOFiltroEOrdenaPelaDescricao) {
    TfrmNCM f;
    f.edtL->setText("8471");
    f.cboO->setCurrentIndex(1);
    EXPECT_EQ(f.labL->text(), "Digite a descrição do NCM:");
    EXPECT_EQ(f.edtL->text(), "");
    EXPECT_EQ(Codigos(f), QList<int>({1012100, 84713012, 84714900, 85171231}));
    f.edtL->setText("MAQUINAS");
    EXPECT_EQ(Codigos(f), QList<int>({84713012, 84714900}));
    f.cboO->setCurrentIndex(0);
    EXPECT_EQ(f.labL->text(), "Digite o NCM:");
    EXPECT_EQ(f.Linhas(), 4);
}

TEST_F(ListaNCM, SelecionarDevolveCodigoEAliquotasDaLinha) {
    int ncm = 0;
    Moeda ii, ipi;
    EXPECT_TRUE(Escolhe(
        [](TfrmNCM& f) {
            f.edtL->setText("8517");
            f.cmdSelecionarClick();
        },
        ncm, ii, ipi));
    EXPECT_EQ(ncm, 85171231);
    EXPECT_EQ(ii, Moeda(16));
    EXPECT_EQ(ipi, Moeda::DeDouble(12.5));

    // EscolheNCM takes the row the same way; chapter 01 keeps its leading zero in text.
    InstalaInterceptadorFormularios([](QDialog& f, const QString&) {
        auto& lista = static_cast<TfrmNCM&>(f);
        lista.PosicionaLinha(0);
        lista.cmdSelecionarClick();
        return f.result();
    });
    int escolhido = 5;
    EXPECT_TRUE(EscolheNCM(escolhido));
    EXPECT_EQ(escolhido, 1012100);
    EXPECT_EQ(TextoNCM(escolhido), "01012100");
}

TEST_F(ListaNCM, CancelarNaoPedeCodigoESelecionarEmListaVaziaNaoFazNada) {
    int ncm = 7;
    Moeda ii = 3, ipi = 4;
    EXPECT_FALSE(Escolhe([](TfrmNCM& f) { f.cmdCancelarClick(); }, ncm, ii, ipi));
    EXPECT_EQ(ncm, 7);
    EXPECT_EQ(ii, Moeda(3));

    // An empty list: "Selecionar" leaves the screen open, then the close box leads to the prompt.
    RespondeNCM(84713012);
    EXPECT_TRUE(Escolhe(
        [](TfrmNCM& f) {
            f.edtL->setText("99999");
            f.cmdSelecionarClick();
            EXPECT_TRUE(f.op.isNull());
        },
        ncm, ii, ipi));
    EXPECT_EQ(ncm, 84713012);
    EXPECT_EQ(ii, Moeda());
    EXPECT_EQ(ipi, Moeda());
}

TEST_F(ListaNCM, CodigoDigitadoForaDaLista) {
    struct Caso {
        double digitado;
        bool aceito;
    };
    const Caso casos[] = {
        {10000000, true}, {99999999, true}, {1012100, true},    {9999999, true}, // chapters 01-09 as numbers
        {1000000, true},  {999999, false},  {100000000, false}, {-84713012, false}, {0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        for (const bool outro : {true, false}) {
            Roteiro().Limpa();
            if (outro) Roteiro().EsperaMensagem("Solicite a inclusão deste NCM à lista fixa pelo email \"");
            RespondeNCM(c.digitado);
            if (!c.aceito) Roteiro().EsperaMensagem("NCM Inválido.");
            int ncm = 5;
            Moeda ii = 1, ipi = 1;
            const bool escolheu = Escolhe(
                [outro](TfrmNCM& f) {
                    if (outro) f.cmdOutroClick();
                },
                ncm, ii, ipi);
            EXPECT_EQ(escolheu, c.aceito);
            EXPECT_EQ(ncm, c.aceito ? int(c.digitado) : 5);
            EXPECT_EQ(ii, c.aceito ? Moeda() : Moeda(1));
            EXPECT_FALSE(Roteiro().Pendentes());
        }
    }
    // A cancelled prompt gives nothing.
    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o NCM:");
    int ncm = 5;
    Moeda ii, ipi;
    EXPECT_FALSE(Escolhe([](TfrmNCM&) {}, ncm, ii, ipi));
    EXPECT_EQ(ncm, 5);
}

} // namespace
