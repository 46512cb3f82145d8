#include "taxbooks/frmaudittransf.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/rotina_em_curso.h"
#include "taxbooks/auditoria_transferencias.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

std::function<QString()>& TfrmAuditTransf::EscolheArquivo() {
    static std::function<QString()> escolhe = [] {
        QString arquivo;
        return ::EscolheArquivo(QString(), arquivo) ? arquivo : QString();
    };
    return escolhe;
}

TfrmAuditTransf::TfrmAuditTransf(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmAuditTransf"));
    setWindowTitle(QStringLiteral("Auditoria de Transferências - Versão 13/02/2019"));
    resize(640, 480);
    lbx = new QListWidget(this);
    lbx->setObjectName(QStringLiteral("lbx"));
    Button2 = new QPushButton(QStringLiteral("Carregar Arquivo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lbx, 1);
    tudo->addWidget(Button2);
    connect(Button2, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button2Click(); }); });
}

void TfrmAuditTransf::Button2Click() {
    const QString arquivo = EscolheArquivo()();
    if (arquivo.isEmpty()) return;
    const QString pasta = QFileInfo(arquivo).absolutePath();
    const bool ocultaOk = PerguntaSN(QStringLiteral("Deseja ocultar as notas que estão OK?"), FocoSim);
    const QStringList estabelecimentos = EstabelecimentosAuditoria();
    lbx->clear();
    lbx->addItems(ArquivosAuditoria(pasta, estabelecimentos));
    const QString titulo = windowTitle();
    // The pairing is quadratic: after each note taken the window shows where it is and stays responsive.
    AuditaTransferencias(pasta, estabelecimentos, ocultaOk, [this](int tomada, int procurada) {
        if (procurada != tomada - 1) return;
        setWindowTitle(QString::number(tomada) + QStringLiteral("   ") + QString::number(procurada));
        ProcessaEventosDaRotina();
    });
    setWindowTitle(titulo);
}
