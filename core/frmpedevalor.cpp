#include "core/frmpedevalor.h"
#include "core/valor_digitado.h"

#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/moeda.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include <cmath>
#include <limits>

QString SemMilharDigitado(const QString& texto) {
    static const QRegularExpression agrupado(QStringLiteral(R"(^[+-]?\d{1,3}(?:\.\d{3})+(?:,\d*)?$)"));
    const QString t = texto.trimmed();
    return agrupado.match(t).hasMatch() ? QString(t).remove(u'.') : t;
}

bool LeValorDigitado(const QString& texto, Moeda& valor) {
    return LeValorDigitado(texto, valor, 4);
}

bool LeValorDigitado(const QString& texto, Moeda& valor, int casas) {
    const QString t = SemMilharDigitado(texto);
    if (t.contains(u'.')) return false;
    const qsizetype virgula = t.indexOf(u',');
    if (virgula >= 0 && casas < 4) {
        QString decimais = t.mid(virgula + 1);
        while (decimais.endsWith(u'0'))
            decimais.chop(1);
        if (decimais.size() > casas) return false;
    }
    return Moeda::DeTexto(t, valor);
}

bool LeDecimalDigitado(const QString& texto, int casas, QString& decimal) {
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]*)(?:,([0-9]*))?$"));
    const QRegularExpressionMatch m = forma.match(SemMilharDigitado(texto));
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
    QString inteira = m.captured(2);
    while (inteira.size() > 1 && inteira.startsWith(u'0'))
        inteira.remove(0, 1);
    if (inteira.size() > 15) return false;
    QString fracao = m.captured(3).left(casas);
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    if (inteira.isEmpty()) inteira = QStringLiteral("0");
    const bool zero = inteira == QStringLiteral("0") && fracao.isEmpty();
    decimal = (m.captured(1) == QStringLiteral("-") && !zero ? QStringLiteral("-") : QString()) + inteira +
              (fracao.isEmpty() ? QString() : u'.' + fracao);
    return true;
}

bool LeValorDigitado(const QString& texto, double& valor, int casas) {
    Moeda lido;
    if (!LeValorDigitado(texto, lido, casas)) return false;
    valor = lido.ParaDouble();
    return true;
}

bool LeInteiroDigitado(const QString& texto, qint64& valor) {
    Moeda m;
    if (!LeValorDigitado(texto, m, 0)) return false;
    valor = m.Bruto() / Moeda::Escala;
    return true;
}

bool LeInteiroDigitado(const QString& texto, int& valor) {
    qint64 inteiro = 0;
    if (!LeInteiroDigitado(texto, inteiro)) return false;
    if (inteiro < std::numeric_limits<int>::min() || inteiro > std::numeric_limits<int>::max()) return false;
    valor = static_cast<int>(inteiro);
    return true;
}

int InteiroDigitado(const QString& texto) {
    int valor = 0;
    return LeInteiroDigitado(texto, valor) ? valor : 0;
}

bool ValorForaDoLimite(const QString& texto) {
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?([0-9]+,?[0-9]*|,[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString limpo = SemMilharDigitado(texto);
    if (!numero.match(limpo).hasMatch()) return false;
    // 1E999 reads as infinity: out of range as well.
    const double lido = QString(limpo).replace(u',', u'.').toDouble();
    return std::abs(lido) > 922337203685477.5807;
}

bool LeNumeroDigitado(const QString& texto, double& valor) {
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"));
    const QString limpo = SemMilharDigitado(texto);
    if (!numero.match(limpo).hasMatch()) return false;
    bool ok = false;
    const double lido = QString(limpo).replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(lido)) return false;
    valor = lido;
    return true;
}

QString TextoValorInicial(double valor, QChar tipo) {
    if (tipo == 'I') return QString::number(valor, 'g', 15).replace('.', ',');
    QString texto = Moeda::DeDouble(valor).Texto(4);
    while (texto.endsWith('0'))
        texto.chop(1);
    if (texto.endsWith('.')) texto.chop(1);
    return texto.replace('.', ',');
}

QString TextoParteInteira(double valor) {
    const double inteiro = std::trunc(valor);
    return QString::number(inteiro == 0 ? 0.0 : inteiro, 'f', 0);
}

TfrmPedeValor::TfrmPedeValor(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmPedeValor"));
    setFont(FonteSansSerif(14, false));

    msg = new QLabel(this);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setTextFormat(Qt::PlainText);
    msg->setFont(FonteSansSerif(13, true));
    msg->setWordWrap(true);

    edtCot = new QLineEdit(this);
    edtCot->setObjectName(QStringLiteral("edtCot"));
    edtCot->setAlignment(Qt::AlignRight);
    connect(edtCot, &QLineEdit::returnPressed, this, &TfrmPedeValor::Confirma);

    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPedeValor::Confirma);

    cmdEsc = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdEsc->setObjectName(QStringLiteral("cmdEsc"));
    cmdEsc->setAutoDefault(false);
    cmdEsc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdEsc, &QPushButton::clicked, this, &TfrmPedeValor::reject);
    Monta({}, {}, 'R', 0);
}

void TfrmPedeValor::Monta(const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                          double inicial) {
    constexpr int largura = 400, alturaBotao = 32;
    setWindowTitle(QString());
    msg->setText(mensagem);
    str1 = mensagemInvalido;
    ir = tipo;
    edtCot->setText(TextoValorInicial(inicial, tipo));

    const int alturaMensagem = std::max(msg->heightForWidth(largura - 40), 18);
    msg->setGeometry(20, 16, largura - 40, alturaMensagem);
    edtCot->setGeometry(20, msg->geometry().bottom() + 11, largura - 40, 30);
    const int topoBotoes = edtCot->geometry().bottom() + 21;
    cmdOK->setGeometry(largura / 2 - 10 - 120, topoBotoes, 120, alturaBotao);
    cmdEsc->setGeometry(largura / 2 + 10, topoBotoes, 120, alturaBotao);
    setFixedSize(largura, topoBotoes + alturaBotao + 20);
    CentraNaTela(this);
}

void TfrmPedeValor::Confirma() {
    Moeda valor;
    // A whole number takes no fraction ("2,5" is refused, not cut to 2); zeros after the comma are none.
    if (!LeValorDigitado(edtCot->text(), valor, ir == u'I' ? 0 : 4)) {
        MostraMensagem(ValorForaDoLimite(edtCot->text()) ? MensagemValorForaDoLimite : str1);
        edtCot->setFocus();
        edtCot->selectAll();
        return;
    }
    if (ir == u'I') edtCot->setText(QString::number(valor.Bruto() / Moeda::Escala));
    accept();
}

void TfrmPedeValor::reject() {
    edtCot->clear();
    QDialog::reject();
}

bool TfrmPedeValor::Valor(double& valor) const {
    Moeda lido;
    if (edtCot->text().isEmpty() || !LeValorDigitado(edtCot->text(), lido)) return false;
    valor = lido.ParaDouble();
    return true;
}

void TfrmPedeValor::setVisible(bool visivel) {
    QDialog::setVisible(visivel);
    if (!visivel) return;
    edtCot->setFocus();
    edtCot->selectAll();
}
