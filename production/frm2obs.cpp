#include "production/frm2obs.h"

#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int TamanhoObs = 100; // LOP_OBS and LOP_OBS2

} // namespace

Tfrm2Obs::Tfrm2Obs(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frm2Obs"));
    setFont(FonteSansSerif(12, false));
    lab = new QLabel(QStringLiteral("Digite a Observação:"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setFont(FonteSansSerif(14, true));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    for (QLineEdit* e : {edtSenha, edt2}) {
        e->setMaxLength(TamanhoObs);
        ForcaMaiusculas(e);
        e->setMinimumWidth(760);
    }
    connect(edtSenha, &QLineEdit::returnPressed, this, [this] {
        edt2->setFocus();
        edt2->setCursorPosition(edt2->text().size());
    });
    connect(edt2, &QLineEdit::returnPressed, this, &Tfrm2Obs::cmdOKClick);

    cmdOK = new QPushButton(QStringLiteral("Seguir"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(cmdOK, &QPushButton::clicked, this, &Tfrm2Obs::cmdOKClick);
    cmdEsc = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdEsc->setObjectName(QStringLiteral("cmdEsc"));
    cmdEsc->setAutoDefault(false);
    cmdEsc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdEsc, &QPushButton::clicked, this, &Tfrm2Obs::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOK);
    botoes->addSpacing(40);
    botoes->addWidget(cmdEsc);
    botoes->addStretch();
    auto* tela = new QGridLayout(this);
    tela->setContentsMargins(30, 24, 30, 24);
    tela->setVerticalSpacing(10);
    tela->addWidget(lab, 0, 0);
    tela->addWidget(edtSenha, 1, 0);
    tela->addWidget(edt2, 2, 0);
    tela->addLayout(botoes, 3, 0);
    setFixedSize(sizeHint());
}

void Tfrm2Obs::cmdOKClick() {
    op = u'O';
    accept();
}

void Tfrm2Obs::reject() {
    edtSenha->clear();
    op = u'C';
    QDialog::reject();
}

void Tfrm2Obs::setVisible(bool visivel) {
    QDialog::setVisible(visivel);
    if (!visivel) return;
    CentraNaTela(this);
    edtSenha->setFocus();
    edtSenha->deselect();
    edtSenha->setCursorPosition(edtSenha->text().size());
}

bool Pede2Obs(const QString& titulo, QString& texto1, QString& texto2) {
    bool seguiu = false;
    QString novo1, novo2;
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<Tfrm2Obs>();
        if (!titulo.trimmed().isEmpty()) f->lab->setText(titulo);
        f->edtSenha->setEchoMode(QLineEdit::Normal);
        f->edtSenha->setText(texto1.toUpper());
        f->edt2->setText(texto2.toUpper());
        f->op = u'B';
        // The answer is read when the form closes, whoever closes it.
        QObject::connect(f.get(), &QDialog::finished, f.get(), [&seguiu, &novo1, &novo2, d = f.get()] {
            seguiu = d->op == u'O';
            novo1 = d->edtSenha->text();
            novo2 = d->edt2->text();
        });
        return f;
    });
    if (!seguiu) return false;
    texto1 = novo1;
    texto2 = novo2;
    return true;
}
