// The CFOPs of a note and the CFOP picker.
#include "taxrules/cfop_nota.h"

#include "core/formularios.h"
#include "taxrules/cfop_escolhe.h"
#include "tests/support/banco_teste.h"
#include "tests/taxrules/cfop_apoio.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <functional>

namespace {

class CfopsDaNota : public BancoCfop {};

TEST_F(CfopsDaNota, ListaTextoPrimeiroESegundo) {
    struct Caso {
        int cabecalho;
        std::initializer_list<int> itens;
        QStringList lista;
        const char* texto;
        int primeiro, segundo;
    };
    const Caso casos[] = {
        {5100, {5102, 5101, 5102}, {"5101", "5102"}, "5.101/5.102", 5101, 5102},
        {5100, {5102, 5405, 6102}, {"5102", "5405", "6102"}, "5.102/5.405", 5102, 5405},
        {5100, {}, {"5100"}, "5.100", 5100, 5100},
        {1000, {1949}, {"1949"}, "1.949", 1949, 1949},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        InsereNota(++id, c.cabecalho);
        for (int cfop : c.itens)
            InsereItem(id, cfop);
        QStringList lista{"resto"};
        TdmoB::CFOPs_NF(id, lista);
        EXPECT_EQ(lista, c.lista);
        EXPECT_EQ(TdmoB::acha_texto_cfop_NF(id), c.texto);
        EXPECT_EQ(TdmoB::Primeiro_CFOP_NF(id), c.primeiro);
        EXPECT_EQ(TdmoB::Segundo_CFOP_NF(id), c.segundo);
    }
}

TEST_F(CfopsDaNota, NotaInexistenteNaoQuebra) {
    QStringList lista;
    TdmoB::CFOPs_NF(404, lista);
    EXPECT_EQ(lista, QStringList{QString()});
    EXPECT_EQ(TdmoB::acha_texto_cfop_NF(404), QString());
    EXPECT_EQ(TdmoB::Primeiro_CFOP_NF(404), 0);
    EXPECT_EQ(TdmoB::Segundo_CFOP_NF(404), 0);
}

// The picker as the user works it: the interceptor plays the user on the real form.
class SeletorCfop : public BancoCfop {
protected:
    void SetUp() override {
        BancoCfop::SetUp();
        anterior_ = InstalaInterceptadorFormularios({});
    }
    void TearDown() override {
        InstalaInterceptadorFormularios(anterior_);
        BancoCfop::TearDown();
    }

    // Opens the picker for March 2024; `usuario` works the activated form and gives the dialog's result.
    QString Escolhe(const std::function<int(TfrmEscolheCfop&)>& usuario) {
        InstalaInterceptadorFormularios([&](QDialog& f, const QString&) {
            auto* form = dynamic_cast<TfrmEscolheCfop*>(&f);
            EXPECT_NE(form, nullptr);
            if (!form) return int(QDialog::Rejected);
            EXPECT_EQ(form->edtD1->text(), "01/03/2024");
            EXPECT_EQ(form->edtD2->text(), "31/03/2024");
            form->FormActivate();
            return usuario(*form);
        });
        return TdmoB::EscolheCfops(QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                                   QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    }

    static QStringList Linhas(const TfrmEscolheCfop& f) {
        QStringList linhas;
        for (int k = 0; k < f.chk->count(); ++k) {
            linhas << f.chk->item(k)->text();
            EXPECT_EQ(f.chk->item(k)->checkState(), Qt::Checked) << k;
        }
        return linhas;
    }

    static void Direcao(TfrmEscolheCfop& f, int item) {
        f.radES->button(item)->setChecked(true);
        f.MontaLista();
    }

    static void Marca(TfrmEscolheCfop& f, QCheckBox* caixa, bool marcada) {
        caixa->setChecked(marcada);
        f.MontaLista();
    }

private:
    InterceptadorFormularios anterior_;
};

TEST_F(SeletorCfop, SaidasInterestaduaisComDescricao) {
    InsereNota(1, 5102, QDate(2024, 3, 5));
    InsereItem(1, 5102);
    InsereNota(2, 6102, QDate(2024, 3, 6));
    InsereItem(2, 6102);
    const QString escolhidos = Escolhe([](TfrmEscolheCfop& f) {
        EXPECT_EQ(f.radES->checkedId(), TfrmEscolheCfop::Saidas);
        EXPECT_TRUE(f.chbOi->isChecked() && f.chbOf->isChecked() && f.chbOe->isChecked());
        Marca(f, f.chbOi, false);
        Marca(f, f.chbOe, false);
        EXPECT_EQ(Linhas(f), QStringList{"6102 - Venda de mercadoria adquirida ou recebida de terceiros"});
        f.cmdOkClick();
        return f.result();
    });
    EXPECT_EQ(escolhidos, "6102 ");
}

TEST_F(SeletorCfop, ListaPorDirecaoLugarEPeriodo) {
    // Exits of the period: items 5102 and 6108, headers 5100 (no items), 7100 and 6000.
    InsereNota(1, 5100, QDate(2024, 3, 1));
    InsereItem(1, 5102);
    InsereItem(1, 6108);
    InsereNota(2, 5100, QDate(2024, 3, 31));
    InsereNota(3, 7100, QDate(2024, 3, 15));
    InsereNota(4, 6000, QDate(2024, 3, 15));
    // Entries of the period.
    InsereNota(5, 1000, QDate(2024, 3, 20), "E");
    InsereItem(5, 2102);
    InsereItem(5, 1949);
    InsereNota(6, 3102, QDate(2024, 3, 20), "E");
    // Outside the period.
    InsereNota(7, 5100, QDate(2024, 4, 1));
    InsereItem(7, 5405);
    InsereNota(8, 1100, QDate(2024, 2, 29), "E");
    InsereItem(8, 1556);

    const QString escolhidos = Escolhe([](TfrmEscolheCfop& f) {
        EXPECT_EQ(Linhas(f),
                  QStringList({"5100 - ", "5102 - Venda de mercadoria adquirida ou recebida de terceiros",
                               "6108 - Venda de mercadoria adquirida ou recebida de terceiros, a não "
                               "contribuinte",
                               "7100 - "}));
        Direcao(f, TfrmEscolheCfop::Entradas);
        EXPECT_EQ(Linhas(f),
                  QStringList({"1000 - ", "1949 - Outras entradas não especificadas",
                               "2102 - Compra para comercialização", "3102 - Compra para comercialização"}));
        Marca(f, f.chbOf, false);
        EXPECT_EQ(Linhas(f).size(), 3);
        Marca(f, f.chbOf, true);
        Direcao(f, TfrmEscolheCfop::EntradasESaidas);
        EXPECT_EQ(f.chk->count(), 8);
        Marca(f, f.chbOi, false);
        EXPECT_EQ(Linhas(f),
                  QStringList({"2102 - Compra para comercialização", "3102 - Compra para comercialização",
                               "6108 - Venda de mercadoria adquirida ou recebida de terceiros, a não "
                               "contribuinte",
                               "7100 - "}));
        f.SpeedButton2Click();
        f.chk->item(1)->setCheckState(Qt::Checked);
        f.chk->item(3)->setCheckState(Qt::Checked);
        f.cmdOkClick();
        return f.result();
    });
    EXPECT_EQ(escolhidos, "3102,7100 ");
}

TEST_F(SeletorCfop, NadaMarcadoOuCancelado) {
    InsereNota(1, 5101, QDate(2024, 3, 5));
    InsereItem(1, 5102);
    InsereItem(1, 5101);
    EXPECT_EQ(Escolhe([](TfrmEscolheCfop& f) {
                  EXPECT_EQ(f.chk->count(), 2);
                  f.SpeedButton2Click();
                  f.cmdOkClick();
                  return f.result();
              }),
              QString());
    EXPECT_EQ(Escolhe([](TfrmEscolheCfop& f) {
                  f.cmdCClick();
                  return f.result();
              }),
              QString());
    EXPECT_EQ(Escolhe([](TfrmEscolheCfop& f) {
                  f.SpeedButton2Click();
                  f.SpeedButton1Click();
                  f.cmdOkClick();
                  return f.result();
              }),
              "5101,5102 ");
    // Closing the window is a cancel, whatever was ticked.
    EXPECT_EQ(Escolhe([](TfrmEscolheCfop& f) {
                  f.reject();
                  return f.result();
              }),
              QString());
}

TEST_F(SeletorCfop, SemCfopNoPeriodoListaVazia) {
    // A header without CFOP would give a line without code and a stray comma in the caller's IN clause.
    ExecutaTeste("insert into notas(not_id,not_dh,not_es,not_uf)values(1,'2024-03-10 10:00:00','S','SP')");
    EXPECT_EQ(Escolhe([](TfrmEscolheCfop& f) {
                  EXPECT_EQ(f.chk->count(), 0);
                  f.cmdOkClick();
                  return f.result();
              }),
              QString());
}

} // namespace
