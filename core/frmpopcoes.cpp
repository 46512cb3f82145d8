#include "core/frmpopcoes.h"

#include "core/dialogos_qt_apoio.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int Margem = 15;
constexpr int LarguraBotao = 120;
constexpr int AlturaBotao = 34;

} // namespace

QStringList LinhasOpcoes(const QStringList& opcoes, bool numerar) {
    QStringList linhas;
    for (qsizetype i = 0; i < opcoes.size(); ++i)
        linhas << (numerar ? QStringLiteral("%1. %2").arg(i + 1).arg(opcoes[i]) : opcoes[i]);
    return linhas;
}

TfrmPOpcoes::TfrmPOpcoes(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPOpcoes"));

    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteTahoma(21, false));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    lbx = new QListWidget(this);
    lbx->setObjectName(QStringLiteral("lbx"));
    lbx->setFont(FonteTahoma(16, true));
    QPalette verde = lbx->palette();
    verde.setColor(QPalette::Base, QColor(0, 128, 0));
    verde.setColor(QPalette::Text, Qt::white);
    lbx->setPalette(verde);
    connect(lbx, &QListWidget::itemDoubleClicked, this, &TfrmPOpcoes::Confirma);

    cmdOK = new QPushButton(QStringLiteral("Confirma"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPOpcoes::Confirma);

    cmdCan = new QPushButton(QStringLiteral("Cancela"), this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    cmdCan->setAutoDefault(false);
    cmdCan->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdCan, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPOpcoes::Monta(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada,
                        int alturaPorOpcao) {
    lab->setText(titulo);
    const int larguraRotulo = Largura - 2 * Margem;
    const int alturaRotulo = lab->heightForWidth(larguraRotulo);
    lab->setGeometry(Margem, Margem, larguraRotulo, alturaRotulo);

    lbx->clear();
    for (const QString& linha : LinhasOpcoes(opcoes, numerar)) {
        auto* item = new QListWidgetItem(linha, lbx);
        item->setSizeHint(QSize(0, AlturaLinha));
    }
    if (preSelecionada >= 1 && preSelecionada <= lbx->count()) lbx->setCurrentRow(preSelecionada - 1);

    int alturaLista = int(opcoes.size()) * alturaPorOpcao + 20;
    // A list longer than the screen scrolls instead of pushing the buttons off it.
    alturaLista = std::min(alturaLista, std::max(100, AreaTela().height() - alturaRotulo - 145 - 40));
    lbx->setGeometry(2 * Margem, alturaRotulo + 50, Largura - 4 * Margem, alturaLista);

    const int topoBotoes = alturaRotulo + alturaLista + 75;
    cmdOK->setGeometry(Largura / 2 - 20 - LarguraBotao, topoBotoes, LarguraBotao, AlturaBotao);
    cmdCan->setGeometry(Largura / 2 + 20, topoBotoes, LarguraBotao, AlturaBotao);
    setFixedSize(Largura, alturaRotulo + alturaLista + 145);
    CentraNaTela(this);
}

void TfrmPOpcoes::Confirma() {
    const QList<QListWidgetItem*> escolhidos = lbx->selectedItems();
    op = escolhidos.isEmpty() ? 0 : lbx->row(escolhidos.first()) + 1;
    accept();
}
