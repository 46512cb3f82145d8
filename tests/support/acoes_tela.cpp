#include "tests/support/acoes_tela.h"

#include "core/dialogos.h"
#include "core/formularios.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// QObject::receivers is protected; a pointer to it taken through a derived class reads any object's.
struct Receptores : QObject {
    static int De(const QObject* objeto, const char* sinal) {
        return (objeto->*(&Receptores::receivers))(sinal);
    }
};

bool Ligado(const QObject* objeto, std::initializer_list<const char*> sinais) {
    for (const char* sinal : sinais)
        if (Receptores::De(objeto, sinal) > 0) return true;
    return false;
}

QString SemAtalho(QString texto) {
    return texto.remove(u'&');
}

QString NomeMenu(const QMenu* menu) {
    if (!menu->title().isEmpty()) return SemAtalho(menu->title());
    return menu->objectName().isEmpty() ? QStringLiteral("menu") : menu->objectName();
}

// The first menu holding the action, then the menus above it.
QString CaminhoMenus(const QAction* acao) {
    QStringList partes;
    const QAction* atual = acao;
    for (int nivel = 0; nivel < 8 && atual; ++nivel) {
        const QMenu* menu = nullptr;
        for (QObject* o : atual->associatedObjects())
            if ((menu = qobject_cast<QMenu*>(o))) break;
        if (!menu) break;
        partes.prepend(NomeMenu(menu));
        atual = menu->menuAction();
    }
    return partes.join(QStringLiteral(" / "));
}

// Menus, menu bars and action groups connect to the triggered signal of each action they hold, only to
// pass it on: those connections are not a handler.
bool AcaoLigada(const QAction* a) {
    int repasses = a->actionGroup() ? 1 : 0;
    for (const QObject* o : a->associatedObjects())
        if (qobject_cast<const QMenu*>(o) || qobject_cast<const QMenuBar*>(o)) ++repasses;
    // A ticked item holds a state the handlers read.
    return a->isCheckable() || Receptores::De(a, SIGNAL(triggered(bool))) > repasses ||
           Receptores::De(a, SIGNAL(toggled(bool))) > 0;
}

bool BotaoLigado(const QAbstractButton* b) {
    // A button box connects to its buttons' clicks only to pass them on as its own signals.
    const auto* caixa = qobject_cast<const QDialogButtonBox*>(b->parent());
    if (Receptores::De(b, SIGNAL(clicked(bool))) > (caixa ? 1 : 0) ||
        Ligado(b, {SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))}))
        return true;
    if (const auto* p = qobject_cast<const QPushButton*>(b); p && p->menu()) return true;
    if (const auto* t = qobject_cast<const QToolButton*>(b); t && (t->menu() || t->defaultAction()))
        return true;
    if (const QButtonGroup* g = b->group())
        if (Ligado(g, {SIGNAL(buttonClicked(QAbstractButton*)), SIGNAL(idClicked(int)),
                       SIGNAL(buttonPressed(QAbstractButton*)), SIGNAL(idPressed(int))}))
            return true;
    return caixa &&
           Ligado(caixa, {SIGNAL(clicked(QAbstractButton*)), SIGNAL(accepted()), SIGNAL(rejected())});
}

// Every dialog gets the empty answer: not confirmed, no option, no text.
class RecusaTudo : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        textos << pedido.texto;
        return {};
    }
    QStringList textos;
};

void FechaPopups() {
    for (int i = 0; i < 10; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        popup->close();
    }
}

} // namespace

bool EhAvisoIndisponivel(const QString& texto) {
    return texto.contains(QStringLiteral("não disponível nesta versão")) ||
           texto.contains(QStringLiteral("não está disponível nesta versão")) ||
           texto.contains(QStringLiteral("não instalada neste programa"));
}

std::vector<AcaoTela> AcoesDaTela(QWidget& tela) {
    std::vector<AcaoTela> acoes;
    QList<QAction*> vistas;
    QList<QAction*> todas = tela.findChildren<QAction*>();
    for (QWidget* w : tela.findChildren<QWidget*>())
        todas += w->actions();
    todas += tela.actions();
    for (QAction* a : todas) {
        if (vistas.contains(a) || a->isSeparator() || a->menu()) continue;
        vistas << a;
        const QString caminho = CaminhoMenus(a);
        const QString texto = SemAtalho(a->text());
        acoes.push_back(
            {caminho.isEmpty() ? texto : caminho + QStringLiteral(" / ") + texto, a, AcaoLigada(a)});
    }
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
        const QString texto = SemAtalho(b->text());
        QString nome = b->objectName();
        if (nome.isEmpty()) nome = QString::fromLatin1(b->metaObject()->className());
        if (!texto.isEmpty()) nome += QStringLiteral(" \"") + texto + u'"';
        acoes.push_back({nome, b, BotaoLigado(b)});
    }
    return acoes;
}

EfeitoAcao ExecutaRecusando(const std::function<void()>& acao) {
    EfeitoAcao efeito;
    auto recusa = std::make_shared<RecusaTudo>();
    const std::shared_ptr<ProvedorDialogos> provedorAntes = InstalaProvedorDialogos(recusa);
    const InterceptadorFormularios interceptadorAntes =
        InstalaInterceptadorFormularios([&efeito](QDialog&, const QString& nome) {
            efeito.telas << nome;
            return int(QDialog::Rejected);
        });
    // A modal window not opened through the opener (a file dialog, a form's own exec) would wait for a
    // click: it is closed as soon as its event loop runs.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&efeito] {
        FechaPopups();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        efeito.janelas << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"") +
                              modal->windowTitle() + u'"';
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    });
    vigia.start();
    QStringList erros;
    try {
        acao();
    } catch (const std::exception& erro) {
        erros << QStringLiteral("exceção: ") + QString::fromUtf8(erro.what());
    }
    vigia.stop();
    FechaPopups();
    InstalaInterceptadorFormularios(interceptadorAntes);
    InstalaProvedorDialogos(provedorAntes);
    efeito.dialogos = recusa->textos + erros;
    return efeito;
}

EfeitoAcao DisparaRecusando(const AcaoTela& acao) {
    const QPointer<QObject> objeto = acao.objeto;
    return ExecutaRecusando([objeto] {
        if (auto* a = qobject_cast<QAction*>(objeto.data())) {
            const bool habilitada = a->isEnabled();
            a->setEnabled(true);
            a->trigger();
            if (objeto) a->setEnabled(habilitada);
        } else if (auto* b = qobject_cast<QAbstractButton*>(objeto.data())) {
            if (b->isEnabled())
                b->click();
            else
                QMetaObject::invokeMethod(b, "clicked", Q_ARG(bool, false));
        }
    });
}

QStringList AcoesMortasDaTela(QWidget& tela, const QStringList& naoDisparar,
                              const std::function<void()>& antesDeCada, QStringList* efeitos) {
    QStringList mortas;
    const std::vector<AcaoTela> acoes = AcoesDaTela(tela);
    QList<QPointer<QObject>> vivas;
    for (const AcaoTela& a : acoes)
        vivas << a.objeto;
    for (qsizetype i = 0; i < qsizetype(acoes.size()); ++i) {
        const AcaoTela& acao = acoes[std::size_t(i)];
        if (!acao.ligada) {
            mortas << acao.nome + QStringLiteral(": sem destino");
            continue;
        }
        if (!vivas[i]) continue; // an earlier action rebuilt the menu it was in
        const QStringList partes = acao.nome.split(QStringLiteral(" / "));
        const bool pula = std::any_of(naoDisparar.begin(), naoDisparar.end(), [&](const QString& n) {
            return partes.contains(n) || acao.nome.startsWith(n + u' ');
        });
        if (pula) continue;
        if (antesDeCada) ExecutaRecusando(antesDeCada);
        const EfeitoAcao efeito = DisparaRecusando(acao);
        for (const QString& texto : efeito.dialogos)
            if (EhAvisoIndisponivel(texto)) mortas << acao.nome + QStringLiteral(": ") + texto;
        if (efeitos)
            *efeitos << acao.nome + QStringLiteral(" -> ") +
                            (efeito.dialogos + efeito.telas + efeito.janelas).join(QStringLiteral(" | "));
    }
    return mortas;
}
