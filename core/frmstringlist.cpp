#include "core/frmstringlist.h"

#include "core/dialogos_qt_apoio.h"
#include "core/textos.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

TfrmStringList::TfrmStringList(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmStringList"));
    setFont(FonteSansSerif(14, false));

    lab = new QLabel(QStringLiteral("Digite o Texto"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(14, true));

    m = new QPlainTextEdit(this);
    m->setObjectName(QStringLiteral("m"));
    m->setTabChangesFocus(true);

    cmdOK = new QPushButton(QStringLiteral("Seguir"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        op = 'O';
        accept();
    });

    cmdEsc = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdEsc->setObjectName(QStringLiteral("cmdEsc"));
    cmdEsc->setAutoDefault(false);
    cmdEsc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdEsc, &QPushButton::clicked, this, &TfrmStringList::reject);

    constexpr int largura = 748, alturaBotao = 32;
    lab->setGeometry(20, 12, largura - 40, 22);
    m->setGeometry(20, 40, 708, 309);
    const int topoBotoes = m->geometry().bottom() + 17;
    cmdOK->setGeometry(largura / 2 - 10 - 120, topoBotoes, 120, alturaBotao);
    cmdEsc->setGeometry(largura / 2 + 10, topoBotoes, 120, alturaBotao);
    setFixedSize(largura, topoBotoes + alturaBotao + 16);
    CentraNaTela(this);
}

void TfrmStringList::Monta(const QString& titulo, const QStringList& linhas) {
    if (!titulo.trimmed().isEmpty()) lab->setText(titulo);
    m->setPlainText(linhas.join('\n'));
    op = 'B';
}

QStringList TfrmStringList::Linhas() const {
    return LinhasDoTexto(m->toPlainText());
}

void TfrmStringList::reject() {
    op = 'C';
    QDialog::reject();
}

void TfrmStringList::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    m->setFocus();
    m->moveCursor(QTextCursor::Start);
}
