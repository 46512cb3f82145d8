#include "core/frmuf.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

const QStringList& LinhasEstados() {
    static const QStringList linhas = {
        QStringLiteral("Acre (AC)"),
        QStringLiteral("Alagoas (AL)"),
        QStringLiteral("Amapá (AP)"),
        QStringLiteral("Amazonas (AM)"),
        QStringLiteral("Bahia (BA)"),
        QStringLiteral("Ceará (CE)"),
        QStringLiteral("Distrito Federal (DF)"),
        QStringLiteral("Espírito Santo (ES)"),
        QStringLiteral("Goiás (GO)"),
        QStringLiteral("Maranhão (MA)"),
        QStringLiteral("Mato Grosso (MT)"),
        QStringLiteral("Mato Grosso do Sul (MS)"),
        QStringLiteral("Minas Gerais (MG)"),
        QStringLiteral("Pará (PA)"),
        QStringLiteral("Paraíba (PB)"),
        QStringLiteral("Paraná (PR)"),
        QStringLiteral("Pernambuco (PE)"),
        QStringLiteral("Piauí (PI)"),
        QStringLiteral("Rio de Janeiro (RJ)"),
        QStringLiteral("Rio Grande do Norte (RN)"),
        QStringLiteral("Rio Grande do Sul (RS)"),
        QStringLiteral("Rondônia (RO)"),
        QStringLiteral("Roraima (RR)"),
        QStringLiteral("Santa Catarina (SC)"),
        QStringLiteral("São Paulo (SP)"),
        QStringLiteral("Sergipe (SE)"),
        QStringLiteral("Tocantins (TO)"),
    };
    return linhas;
}

QString SiglaDaLinha(const QString& linha) {
    return linha.size() < 3 ? QString() : linha.mid(linha.size() - 3, 2);
}

TfrmUF::TfrmUF(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmUF"));
    setWindowTitle(QStringLiteral("Estado"));

    lab = new QLabel(QStringLiteral("Escolha o Estado"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(16, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    lst = new QListWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    lst->setFont(FonteSansSerif(14, false));
    lst->addItems(LinhasEstados());
    connect(lst, &QListWidget::itemDoubleClicked, this, &TfrmUF::Seleciona);

    cmdOk = new QPushButton(QStringLiteral("Selecionar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmUF::Seleciona);

    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    cmdC->setAutoDefault(false);
    cmdC->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdC, &QPushButton::clicked, this, &TfrmUF::Cancela);

    constexpr int largura = 360, alturaRotulo = 50, alturaLista = 380, alturaBotao = 34;
    lab->setGeometry(15, 10, largura - 30, alturaRotulo);
    lst->setGeometry(30, 10 + alturaRotulo + 10, largura - 60, alturaLista);
    const int topoBotoes = lst->geometry().bottom() + 1 + 20;
    cmdOk->setGeometry(largura / 2 - 10 - 130, topoBotoes, 130, alturaBotao);
    cmdC->setGeometry(largura / 2 + 10, topoBotoes, 130, alturaBotao);
    setFixedSize(largura, topoBotoes + alturaBotao + 20);
    CentraNaTela(this);
}

void TfrmUF::Monta(const QString& titulo) {
    lab->setText(titulo);
}

void TfrmUF::Seleciona() {
    const QList<QListWidgetItem*> escolhidos = lst->selectedItems();
    if (escolhidos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione um Estado Brasileiro."));
        return;
    }
    op = SiglaDaLinha(escolhidos.first()->text());
    accept();
}

void TfrmUF::Cancela() {
    op.clear();
    reject();
}
