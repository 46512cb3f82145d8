#include "shell/frmmudasenha.h"

#include "shell/senhas_usuario.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "shell/entrada_senha.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TfrmMudaSenha::TfrmMudaSenha(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TfrmMudaSenha"));
    setFont(FonteSansSerif(14, false));
    constexpr int largura = 380;

    Label1 = new QLabel(QStringLiteral("Mudança de Senha"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FonteSansSerif(16, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(20, 14, largura - 40, 26);

    int topo = 52;
    const auto campo = [this, &topo](const char* nomeRotulo, const char* nome, const QString& texto,
                                     QLabel*& rotulo, QLineEdit*& entrada) {
        rotulo = new QLabel(texto, this);
        rotulo->setObjectName(QLatin1String(nomeRotulo));
        rotulo->setGeometry(40, topo, largura - 80, 20);
        entrada = new QLineEdit(this);
        entrada->setObjectName(QLatin1String(nome));
        PreparaEntradaSenha(entrada);
        entrada->setGeometry(40, topo + 22, largura - 80, 28);
        topo += 60;
    };
    campo("Label2", "edtSA", QStringLiteral("Digite a Senha Atual:"), Label2, edtSA);
    campo("Label3", "edtNS", QStringLiteral("Digite a Nova Senha:"), Label3, edtNS);
    campo("Label4", "edtCNS", QStringLiteral("Confirme a Nova Senha:"), Label4, edtCNS);

    cmdOK = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* botao : {cmdOK, Button2})
        botao->setAutoDefault(false);
    cmdOK->setGeometry(largura / 2 - 130, topo + 10, 120, 32);
    Button2->setGeometry(largura / 2 + 10, topo + 10, 120, 32);
    setFixedSize(largura, topo + 62);
    CentraNaTela(this);

    connect(edtSA, &QLineEdit::returnPressed, edtNS, qOverload<>(&QWidget::setFocus));
    connect(edtNS, &QLineEdit::returnPressed, edtCNS, qOverload<>(&QWidget::setFocus));
    connect(edtCNS, &QLineEdit::returnPressed, this, &TfrmMudaSenha::cmdOKClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmMudaSenha::cmdOKClick);
    connect(Button2, &QPushButton::clicked, this, &TfrmMudaSenha::Button2Click);
}

void TfrmMudaSenha::PrimeiraSenha() {
    semSenhaAtual = true;
    Label1->setText(QStringLiteral("Definição da Senha"));
    Label2->hide();
    edtSA->hide();
    // The other fields and the buttons take the place of the hidden one.
    const int passo = edtNS->y() - edtSA->y();
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, edtNS, Label4, edtCNS, cmdOK, Button2})
        w->move(w->x(), w->y() - passo);
    setFixedSize(width(), height() - passo);
    CentraNaTela(this);
    edtNS->setFocus();
}

void TfrmMudaSenha::cmdOKClick() {
    if (!semSenhaAtual && !ConfereSenhaUsuario(edtSA->text(), SA)) {
        MostraMensagem(QStringLiteral("A Senha Atual não Confere."));
        edtSA->setFocus();
        return;
    }
    const QString nova = edtNS->text().trimmed();
    if (nova != edtCNS->text().trimmed()) {
        MostraMensagem(QStringLiteral("A Confirmação da Nova Senha não Confere."));
        edtNS->setFocus();
        return;
    }
    if (nova.isEmpty()) {
        MostraMensagem(QStringLiteral("Digite a Nova Senha:"));
        edtNS->setFocus();
        return;
    }
    accept();
}

void TfrmMudaSenha::Button2Click() {
    for (QLineEdit* entrada : {edtSA, edtNS, edtCNS})
        entrada->clear();
    QDialog::reject();
}

void TfrmMudaSenha::reject() {
    Button2Click();
}

namespace {

QString PedeNovaSenha(const QString& senhaAtual, int tamanho, bool primeira) {
    if (tamanho <= 0 || tamanho > 20) return {};
    QString nova;
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto formulario = std::make_unique<TfrmMudaSenha>();
        for (QLineEdit* entrada : {formulario->edtSA, formulario->edtNS, formulario->edtCNS})
            entrada->setMaxLength(tamanho);
        formulario->SA = senhaAtual.trimmed();
        if (primeira) formulario->PrimeiraSenha();
        // The form is freed before the opener returns.
        QObject::connect(formulario->edtNS, &QLineEdit::textChanged, [&nova](const QString& t) { nova = t; });
        return formulario;
    });
    return nova.trimmed();
}

} // namespace

QString MudaSenha(const QString& senhaAtual, int tamanho) {
    return PedeNovaSenha(senhaAtual, tamanho, false);
}

QString DefinePrimeiraSenha(int tamanho) {
    return PedeNovaSenha({}, tamanho, true);
}
