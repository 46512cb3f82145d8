#include "shell/frmlogon.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "shell/entrada_senha.h"
#include "shell/marcainstancia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, bool negrito) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QLatin1String(nome));
    rotulo->setFont(FonteSansSerif(14, negrito));
    return rotulo;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap icone) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    // Enter belongs to the entries, not to a default button.
    botao->setAutoDefault(false);
    botao->setIcon(pai->style()->standardIcon(icone));
    return botao;
}

} // namespace

TfrmLogon::TfrmLogon(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TfrmLogon"));
    setWindowTitle(QStringLiteral("Logon"));
    setFont(FonteSansSerif(14, false));
    constexpr int largura = 360;

    Label1 = Rotulo(this, "Label1", QStringLiteral("Identificação do Usuário"), true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(FonteSansSerif(16, true));
    Label2 = Rotulo(this, "Label2", QStringLiteral("Digite o Login:"), false);
    Label3 = Rotulo(this, "Label3", QStringLiteral("Digite a Senha:"), false);

    edtL = new QLineEdit(this);
    edtL->setObjectName(QStringLiteral("edtL"));
    edtL->setMaxLength(8);
    ForcaMaiusculas(edtL);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    PreparaEntradaSenha(edtSenha);

    cmdOK = Botao(this, "cmdOK", QStringLiteral("Seguir"), QStyle::SP_DialogApplyButton);
    Button2 = Botao(this, "Button2", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);

    Label1->setGeometry(20, 14, largura - 40, 26);
    Label2->setGeometry(40, 54, largura - 80, 20);
    edtL->setGeometry(40, 76, largura - 80, 28);
    Label3->setGeometry(40, 114, largura - 80, 20);
    edtSenha->setGeometry(40, 136, largura - 80, 28);
    cmdOK->setGeometry(largura / 2 - 130, 184, 120, 32);
    Button2->setGeometry(largura / 2 + 10, 184, 120, 32);
    setFixedSize(largura, 236);
    CentraNaTela(this);

    connect(edtL, &QLineEdit::returnPressed, edtSenha, qOverload<>(&QWidget::setFocus));
    connect(edtSenha, &QLineEdit::returnPressed, this, &TfrmLogon::cmdOKClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmLogon::cmdOKClick);
    connect(Button2, &QPushButton::clicked, this, &TfrmLogon::Button2Click);
}

void TfrmLogon::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormActivate();
}

void TfrmLogon::FormActivate() {
    edtSenha->clear();
    (edtL->text().isEmpty() ? edtL : edtSenha)->setFocus();
}

void TfrmLogon::cmdOKClick() {
    if (edtL->text().isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Login é obrigatório ."));
        edtL->setFocus();
        return;
    }
    if (edtSenha->text().isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Senha é obrigatório ."));
        edtSenha->setFocus();
        return;
    }
    accept();
}

void TfrmLogon::Button2Click() {
    ApagaMarcaInstancia();
    edtSenha->clear();
    QDialog::reject();
}

void TfrmLogon::reject() {
    Button2Click();
}

DadosLogon PedeLogon(const QString& login) {
    DadosLogon dados{login, {}};
    AbreFormModal([&dados, &login]() -> std::unique_ptr<QDialog> {
        auto formulario = std::make_unique<TfrmLogon>();
        formulario->edtL->setText(login);
        // The form is freed before the opener returns, so its fields are followed as they change.
        QObject::connect(formulario->edtL, &QLineEdit::textChanged,
                         [&dados](const QString& t) { dados.login = t; });
        QObject::connect(formulario->edtSenha, &QLineEdit::textChanged,
                         [&dados](const QString& t) { dados.senha = t; });
        return formulario;
    });
    return dados;
}
