#include "core/frmsenha.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>

namespace {

// Qt masks with its own character; the callers choose theirs ("*").
class EstiloMascara : public QProxyStyle {
public:
    void DefineMascara(QChar mascara) { mascara_ = mascara; }
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (dica == SH_LineEdit_PasswordCharacter) return mascara_.unicode();
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }

private:
    QChar mascara_ = '*';
};

} // namespace

TfrmSenha::TfrmSenha(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmSenha"));
    setFont(FonteSansSerif(14, false));
    constexpr int largura = 420, alturaBotao = 32;

    lab = new QLabel(QStringLiteral("Digite a Senha:"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(14, true));
    lab->setWordWrap(true);

    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setMaxLength(200);
    maiusculas_ = ForcaMaiusculas(edtSenha);
    // Created after the entry, so it outlives it.
    estiloMascara_ = new EstiloMascara;
    estiloMascara_->setParent(this);
    connect(edtSenha, &QLineEdit::returnPressed, this, &TfrmSenha::Confirma);

    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmSenha::Confirma);

    cmdEsc = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdEsc->setObjectName(QStringLiteral("cmdEsc"));
    cmdEsc->setAutoDefault(false);
    cmdEsc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdEsc, &QPushButton::clicked, this, &TfrmSenha::reject);

    const int alturaRotulo = lab->heightForWidth(largura - 40);
    lab->setGeometry(20, 16, largura - 40, alturaRotulo);
    edtSenha->setGeometry(20, lab->geometry().bottom() + 9, largura - 40, 30);
    const int topoBotoes = edtSenha->geometry().bottom() + 21;
    cmdOK->setGeometry(largura / 2 - 10 - 120, topoBotoes, 120, alturaBotao);
    cmdEsc->setGeometry(largura / 2 + 10, topoBotoes, 120, alturaBotao);
    setFixedSize(largura, topoBotoes + alturaBotao + 20);
    MontaSenha({}, '*');
}

void TfrmSenha::MontaSenha(const QString& titulo, QChar mascara, bool maiusculas) {
    if (!maiusculas) QObject::disconnect(maiusculas_);
    if (!titulo.trimmed().isEmpty()) {
        lab->setText(titulo);
        // The title may wrap to more lines than the default caption.
        const int antes = lab->height();
        lab->setFixedHeight(lab->heightForWidth(lab->width()));
        const int aumento = lab->height() - antes;
        for (QWidget* abaixo :
             {static_cast<QWidget*>(edtSenha), static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdEsc)})
            abaixo->move(abaixo->x(), abaixo->y() + aumento);
        setFixedSize(width(), height() + aumento);
    }
    static_cast<EstiloMascara*>(estiloMascara_)->DefineMascara(mascara);
    // The entry reads the mask character when its style is set.
    edtSenha->setStyle(estiloMascara_);
    edtSenha->setEchoMode(mascara.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    CentraNaTela(this);
}

void TfrmSenha::MontaTexto(const QString& titulo, const QString& texto) {
    MontaSenha(titulo, QChar());
    edtSenha->setText(texto.toUpper().left(edtSenha->maxLength()));
    op = 'B';
}

void TfrmSenha::Confirma() {
    if (op != 'B' && edtSenha->text().isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo é obrigatório ."));
        edtSenha->setFocus();
        return;
    }
    op = 'O';
    accept();
}

void TfrmSenha::reject() {
    edtSenha->clear();
    op = 'C';
    QDialog::reject();
}

void TfrmSenha::setVisible(bool visivel) {
    QDialog::setVisible(visivel);
    if (!visivel) return;
    edtSenha->setFocus();
    edtSenha->deselect();
    edtSenha->setCursorPosition(0);
}
