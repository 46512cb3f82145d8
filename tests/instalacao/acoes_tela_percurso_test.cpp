// The walk of a screen's menus and buttons itself, on a small dialog of known faults: an item without a
// handler and one that ends in the notice are listed, the sound ones and the skipped one are not, and a
// modal window opened outside the opener is closed instead of waiting for a click.
#include "core/dialogos.h"
#include "core/formularios.h"
#include "tests/support/acoes_tela.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TelaDeProva : public QDialog {
public:
    TelaDeProva() {
        menu = new QMenu(this);
        menu->setObjectName("mnuProva");
        QMenu* sub = menu->addMenu("Grupo");
        connect(sub->addAction("Pergunta"), &QAction::triggered, this,
                [] { PerguntaSN("Tem certeza?", FocoNao); });
        sub->addAction("Solta");
        connect(menu->addAction("Falta"), &QAction::triggered, this,
                [] { MostraMensagem("Falta ainda não disponível nesta versão."); });
        auto* desligada = menu->addAction("Desligada");
        desligada->setEnabled(false);
        connect(desligada, &QAction::triggered, this, [] { AbreFormModal("TfrmInexistenteProva"); });
        menu->addSeparator();
        auto* abre = new QPushButton("Abrir", this);
        abre->setObjectName("cmdAbre");
        connect(abre, &QPushButton::clicked, this, [this] {
            QDialog outra(this);
            outra.setWindowTitle("Janela própria");
            outra.exec();
        });
        auto* web = new QPushButton("Web", this);
        web->setObjectName("cmdWeb");
        connect(web, &QPushButton::clicked, this, [] { MostraMensagem("Web não disponível nesta versão."); });
        auto* morto = new QPushButton("Morto", this);
        morto->setObjectName("cmdMorto");
        new QCheckBox("Estado", this);
    }
    QMenu* menu;
};

TEST(PercursoDasAcoes, ListaAsSemDestinoEAsQueAvisamEFechaJanelasProprias) {
    TelaDeProva tela;
    QStringList nomes;
    for (const AcaoTela& a : AcoesDaTela(tela))
        nomes << a.nome;
    EXPECT_EQ(nomes, QStringList({"mnuProva / Grupo / Pergunta", "mnuProva / Grupo / Solta",
                                  "mnuProva / Falta", "mnuProva / Desligada", "cmdAbre \"Abrir\"",
                                  "cmdWeb \"Web\"", "cmdMorto \"Morto\""}));

    QStringList efeitos;
    const QStringList mortas = AcoesMortasDaTela(tela, {"cmdWeb"}, {}, &efeitos);
    EXPECT_EQ(mortas,
              QStringList({"mnuProva / Grupo / Solta: sem destino",
                           "mnuProva / Falta: Falta ainda não disponível nesta versão.",
                           "mnuProva / Desligada: A tela TfrmInexistenteProva não está disponível nesta "
                           "versão do programa.",
                           "cmdMorto \"Morto\": sem destino"}));
    EXPECT_TRUE(efeitos.contains("mnuProva / Grupo / Pergunta -> Tem certeza?"))
        << efeitos.join('\n').toStdString();
    EXPECT_TRUE(efeitos.contains("cmdAbre \"Abrir\" -> QDialog \"Janela própria\""))
        << efeitos.join('\n').toStdString();
    EXPECT_FALSE(tela.menu->actions()[2]->isEnabled()) << "the disabled item is put back as it was";
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << "the walk answers its own dialogs";
}

} // namespace
