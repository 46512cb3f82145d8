#include "shell/sobre.h"

#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

QString EmailSuporte() {
    return AbreArquivoInstalacao()->value(QStringLiteral("Suporte/Email")).toString().trimmed();
}

namespace {

QLabel* Texto(QWidget* pai, const char* nome, const QString& texto, int pontos, bool negrito = false) {
    auto* lab = new QLabel(texto, pai);
    lab->setObjectName(QLatin1String(nome));
    QFont fonte = lab->font();
    fonte.setPointSize(pontos);
    fonte.setBold(negrito);
    lab->setFont(fonte);
    lab->setAlignment(Qt::AlignCenter);
    return lab;
}

QLabel* Figura(QWidget* pai, const char* nome, QStyle::StandardPixmap figura) {
    auto* lab = new QLabel(pai);
    lab->setObjectName(QLatin1String(nome));
    lab->setPixmap(pai->style()->standardIcon(figura).pixmap(64, 64));
    return lab;
}

} // namespace

TfrmSobre::TfrmSobre(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre este Programa"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TfrmSobre{background:#0A1F5C;} QLabel{color:white;}"));
    setAttribute(Qt::WA_StyledBackground);

    auto* imgEsquerda = Figura(this, "imgLogo", QStyle::SP_ComputerIcon);
    auto* imgDireita = Figura(this, "imgZorb", QStyle::SP_DriveNetIcon);
    auto* labTitulo =
        Texto(this, "labTitulo", QStringLiteral("ZORB - Sistema de Gestão Empresarial"), 16, true);
    auto* labFabricante = Texto(this, "labFabricante", QStringLiteral("Zorb Sistemas"), 11);
    auto* labSite = Texto(this, "labSite", QStringLiteral("www.zorb.com.br"), 10);
    labVersao = Texto(this, "labVersao", QStringLiteral("Versão: ") + FormataData(DataVersao), 11, true);
    labEmail = Texto(this, "labEmail", EmailSuporte(), 10);
    labTelefone = Texto(this, "labTelefone", TelefoneSuporte, 10);

    cmdFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdFechar->setObjectName(QStringLiteral("cmdFechar"));
    cmdFechar->setDefault(true);
    cmdFechar->setMinimumSize(110, 30);
    cmdFechar->setStyleSheet(QStringLiteral("color:black;"));
    // Enter presses the default button and Escape rejects: both close.
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::accept);

    auto* topo = new QHBoxLayout;
    topo->addWidget(imgEsquerda);
    topo->addWidget(labTitulo, 1);
    topo->addWidget(imgDireita);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(cmdFechar);
    rodape->addStretch();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(24, 20, 24, 16);
    tudo->setSpacing(8);
    tudo->addLayout(topo);
    tudo->addSpacing(8);
    for (QLabel* l : {labVersao, labFabricante, labSite, labEmail, labTelefone})
        tudo->addWidget(l);
    tudo->addSpacing(8);
    tudo->addLayout(rodape);
    setFixedSize(520, sizeHint().height());
}
