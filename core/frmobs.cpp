#include "core/frmobs.h"

#include "core/dialogos_qt_apoio.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int AlturaEntrada = 30;
constexpr int LarguraBotao = 130;
constexpr int AlturaBotao = 32;
constexpr int MargemDocumento = 4;

} // namespace

TfrmObs::TfrmObs(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmObs"));
    setFont(FonteSansSerif(14, false));

    lab = new QPlainTextEdit(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setFont(FonteSansSerif(16, true));
    lab->setReadOnly(true);
    lab->setFrameShape(QFrame::NoFrame);
    lab->setFocusPolicy(Qt::NoFocus);
    lab->setLineWrapMode(QPlainTextEdit::NoWrap); // the lines come wrapped already
    lab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lab->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lab->document()->setDocumentMargin(MargemDocumento);
    QPalette cores = lab->palette();
    cores.setColor(QPalette::Base, cores.color(QPalette::Window));
    lab->setPalette(cores);

    labT = new QLabel(this);
    labT->setObjectName(QStringLiteral("labT"));
    labT->setFont(FonteSansSerif(16, true));
    labT->hide();

    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setMaxLength(200);
    ForcaMaiusculas(edtSenha);
    connect(edtSenha, &QLineEdit::returnPressed, this, &TfrmObs::Confirma);

    cmdOK = new QPushButton(QStringLiteral("Seguir"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmObs::Confirma);

    cmdEsc = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdEsc->setObjectName(QStringLiteral("cmdEsc"));
    cmdEsc->setAutoDefault(false);
    cmdEsc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdEsc, &QPushButton::clicked, this, &TfrmObs::reject);
}

void TfrmObs::Monta(const QString& explicacao, const QString& texto) {
    const QStringList linhas =
        QuebraLinhas(NormalizaQuebras(explicacao), labT->font(), LarguraTexto - 2 * MargemDocumento);
    lab->setPlainText(linhas.join('\n'));
    const int esquerda = (Largura - LarguraTexto) / 2;
    lab->setGeometry(esquerda, 30, LarguraTexto,
                     int(linhas.size()) * QFontMetrics(labT->font()).lineSpacing() + 10);
    edtSenha->setGeometry(esquerda, lab->geometry().bottom() + 1 + 20, LarguraTexto, AlturaEntrada);
    const int topoBotoes = edtSenha->geometry().bottom() + 1 + 30;
    cmdOK->setGeometry(Largura / 2 - 20 - LarguraBotao, topoBotoes, LarguraBotao, AlturaBotao);
    cmdEsc->setGeometry(Largura / 2 + 20, topoBotoes, LarguraBotao, AlturaBotao);
    setFixedSize(Largura, topoBotoes + AlturaBotao + 30);
    CentraNaTela(this);

    edtSenha->setText(texto.toUpper().left(edtSenha->maxLength()));
    op = 'B';
}

void TfrmObs::Confirma() {
    op = 'O';
    accept();
}

void TfrmObs::reject() {
    edtSenha->clear();
    op = 'C';
    QDialog::reject();
}

void TfrmObs::setVisible(bool visivel) {
    QDialog::setVisible(visivel);
    if (!visivel) return;
    edtSenha->setFocus();
    edtSenha->deselect();
    edtSenha->setCursorPosition(0);
}
