#pragma once
// Driving the screen dialogs in tests: act on a modal dialog once it is open, and show the
// screen dialogs instead of the scripted ones for a while.
#include "core/provedor_dialogos_qt.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs `acao` on the modal dialog as soon as it opens. A dialog still open 5 s later fails the
// test and is closed, so that a forgotten key never hangs the run.
inline void AoAbrir(std::function<void(QDialog*)> acao, int tentativas = 500) {
    QTimer::singleShot(5, [acao, tentativas] {
        auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialogo) {
            if (tentativas > 0)
                AoAbrir(acao, tentativas - 1);
            else
                ADD_FAILURE() << "Nenhum diálogo abriu";
            return;
        }
        QPointer<QDialog> aberto(dialogo);
        acao(dialogo);
        QTimer::singleShot(5000, [aberto] {
            if (aberto && aberto->isVisible()) {
                ADD_FAILURE() << "O diálogo " << aberto->objectName().toStdString() << " não fechou";
                aberto->done(QDialog::Rejected);
            }
        });
    });
}

template <class Formulario> void AoAbrir(std::function<void(Formulario*)> acao) {
    AoAbrir([acao](QDialog* dialogo) {
        auto* formulario = qobject_cast<Formulario*>(dialogo);
        ASSERT_NE(formulario, nullptr) << "abriu " << dialogo->metaObject()->className();
        acao(formulario);
    });
}

// The screen dialogs while it lives; the scripted ones again afterwards.
class ComDialogosDaTela {
public:
    ComDialogosDaTela() : anterior_(InstalaProvedorDialogos(std::make_shared<ProvedorDialogosQt>())) {}
    ~ComDialogosDaTela() { InstalaProvedorDialogos(anterior_); }
    ComDialogosDaTela(const ComDialogosDaTela&) = delete;
    ComDialogosDaTela& operator=(const ComDialogosDaTela&) = delete;

private:
    std::shared_ptr<ProvedorDialogos> anterior_;
};
