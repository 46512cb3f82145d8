// The whole navigation tree as the program registers it: every item reaches a screen or a routine of this
// version, and every screen is created and opened through the form opener.
#include "app/registro_telas.h"
#include "core/formularios.h"
#include "shell/estrutura_bd.h"
#include "shell/instalacao.h"
#include "shell/menuprincipal.h"
#include "shell/menuprincipal_itens.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

const QStringList AindaNaoConstruidos;

bool Registrado(const QString& alvo) {
    return FormularioRegistrado(alvo) || RotinaMenuRegistrada(alvo);
}

class ArvoreCompleta : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        RegistraTelas();
    }
};

TEST_F(ArvoreCompleta, TodoItemChegaAUmaTelaOuRotinaRegistrada) {
    QStringList faltam;
    int alvos = 0;
    for (const ItemMenu& item : TabelaItensMenu(LeDadosInstalacao())) {
        for (const QString& alvo : {item.Alvo, item.Alvo2}) {
            if (alvo.isEmpty()) continue;
            ++alvos;
            if (!Registrado(alvo) && !AindaNaoConstruidos.contains(alvo))
                faltam << item.Rotulo + QStringLiteral(" -> ") + alvo;
        }
    }
    EXPECT_GT(alvos, 80);
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join(u'\n').toStdString();
}

// Each screen of the tree is made and handed to the opener, as a click on its item does; the opener's
// own refusal ("could not be created") or a failure in a constructor shows here.
TEST_F(ArvoreCompleta, TodaTelaDaArvoreEhCriadaPeloAbridor) {
    QStringList abertas, falharam;
    const InterceptadorFormularios anterior =
        InstalaInterceptadorFormularios([&abertas](QDialog&, const QString& nome) {
            abertas << nome;
            return int(QDialog::Rejected);
        });
    for (const ItemMenu& item : TabelaItensMenu(LeDadosInstalacao())) {
        if (item.Tipo != TipoItem::Tela) continue;
        const qsizetype antes = abertas.size();
        AbreFormModal(item.Alvo, item.Rotulo, item.Prepara);
        if (abertas.size() == antes) falharam << item.Rotulo + QStringLiteral(" -> ") + item.Alvo;
    }
    InstalaInterceptadorFormularios(anterior);
    EXPECT_TRUE(falharam.isEmpty()) << falharam.join(u'\n').toStdString();
    EXPECT_FALSE(abertas.isEmpty());
    Roteiro().Limpa();
}

} // namespace
