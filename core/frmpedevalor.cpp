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

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

QString SemMilharDigitado(const QString& texto) {
    static const QRegularExpression agrupado(QStringLiteral(R"(^[+-]?[1-9]\d{0,2}(?:\.\d{3})+(?:,\d*)?$)"));
    const QString t = texto.trimmed();
    return agrupado.match(t).hasMatch() ? QString(t).remove(u'.') : t;
}

bool LeValorDigitado(const QString& texto, Moeda& valor) {
    return LeValorDigitado(texto, valor, 4);
}

int CasasDigitadas(const QString& texto) {
    const QString t = SemMilharDigitado(texto);
    const qsizetype virgula = t.indexOf(u',');
    if (virgula < 0) return 0;
    QString decimais = t.mid(virgula + 1);
    while (decimais.endsWith(u'0'))
        decimais.chop(1);
    return static_cast<int>(decimais.size());
}

bool LeValorDigitado(const QString& texto, Moeda& valor, int casas) {
    const QString t = SemMilharDigitado(texto);
    if (t.contains(u'.')) return false;
    // What the value can't keep is refused, never rounded away.
    if (CasasDigitadas(t) > std::min(casas, 4)) return false;
    return Moeda::DeTexto(t, valor);
}

bool LeCentavosDigitados(const QString& texto, Moeda& valor) {
    return LeValorDigitado(texto, valor, Centavos);
}

bool LeDecimalDigitado(const QString& texto, int casas, QString& decimal) {
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]*)(?:,([0-9]*))?$"));
    const QRegularExpressionMatch m = forma.match(SemMilharDigitado(texto));
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
    QString inteira = m.captured(2);
    while (inteira.size() > 1 && inteira.startsWith(u'0'))
        inteira.remove(0, 1);
    if (inteira.size() > 15) return false;
    QString fracao = m.captured(3);
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    if (fracao.size() > casas) return false;
    if (inteira.isEmpty()) inteira = QStringLiteral("0");
    const bool zero = inteira == QStringLiteral("0") && fracao.isEmpty();
    decimal = (m.captured(1) == QStringLiteral("-") && !zero ? QStringLiteral("-") : QString()) + inteira +
              (fracao.isEmpty() ? QString() : u'.' + fracao);
    return true;
}

// A double keeps about 15 significant digits: what it can't give back as typed is refused, not rounded.
bool DoubleComoDigitado(const QString& texto, double lido, int casas) {
    QString decimal;
    if (!LeDecimalDigitado(texto, casas, decimal)) return false;
    std::array<char, 400> buffer;
    const auto fim = std::to_chars(buffer.data(), buffer.data() + buffer.size(), lido == 0 ? 0.0 : lido,
                                   std::chars_format::fixed)
                         .ptr;
    return QString::fromLatin1(buffer.data(), fim - buffer.data()) == decimal;
}

bool LeValorDigitado(const QString& texto, double& valor, int casas) {
    double lido = 0;
    if (casas > 4) {
        // Beyond a Moeda's four: the decimal text, exact to the digits it holds (a VUCV's seven).
        QString decimal;
        if (!LeDecimalDigitado(texto, casas, decimal)) return false;
        bool ok = false;
        lido = decimal.toDouble(&ok);
        if (!ok || std::abs(lido) > 922337203685477.5807) return false;
    } else {
        Moeda m;
        if (!LeValorDigitado(texto, m, casas)) return false;
        lido = m.ParaDouble();
    }
    if (!DoubleComoDigitado(texto, lido, casas)) return false;
    valor = lido;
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

bool LeAlgarismosDigitados(const QString& texto, qint64& valor) {
    static const QRegularExpression algarismos(QStringLiteral("^0*([0-9]{1,18})$"));
    const QRegularExpressionMatch m = algarismos.match(texto.trimmed());
    if (!m.hasMatch()) return false;
    valor = m.captured(1).toLongLong();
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

QString TextoValorInicial(double valor, QChar tipo, int casas) {
    if (tipo == 'I') return QString::number(valor, 'g', 15).replace('.', ',');
    QString texto = casas > 4 ? QString::number(valor, 'f', casas) : Moeda::DeDouble(valor).Texto(casas);
    while (texto.endsWith('0'))
        texto.chop(1);
    if (texto.endsWith('.')) texto.chop(1);
    return texto.replace('.', ',');
}

namespace {

QString Motivo(const QString& texto, int casas, const QString& invalido, const QString& casasDemais) {
    double qualquer = 0;
    // Read whole, the value itself was refused (negative, zero): the field's own words.
    if (LeValorDigitado(texto, qualquer, casas)) return invalido;
    if (ValorForaDoLimite(texto)) return MensagemValorForaDoLimite;
    if (LeValorDigitado(texto, qualquer, 15) && CasasDigitadas(texto) > casas) return casasDemais;
    if (QString decimal; LeDecimalDigitado(texto, casas, decimal)) return MensagemAlgarismosDemais;
    return invalido;
}

} // namespace

QString MotivoValorRecusado(const QString& texto, int casas, const QString& invalido) {
    return Motivo(texto, casas, invalido, MensagemCasasDemais(casas));
}

QString MotivoCentavosRecusados(const QString& texto, const QString& invalido) {
    return Motivo(texto, Centavos, invalido, MensagemCentavos);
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

QString MensagemCasasDemais(int casas) {
    return casas == 0 ? QStringLiteral("O valor deve ser um número inteiro, sem casas decimais.")
                      : QStringLiteral("O valor aceita no máximo %1 casa%2 decima%3.")
                            .arg(casas)
                            .arg(casas == 1 ? QString() : QStringLiteral("s"))
                            .arg(casas == 1 ? QStringLiteral("l") : QStringLiteral("is"));
}

void TfrmPedeValor::Monta(const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                          double inicial, int casasDoCampo) {
    constexpr int largura = 400, alturaBotao = 32;
    setWindowTitle(QString());
    msg->setText(mensagem);
    str1 = mensagemInvalido;
    ir = tipo;
    casas = ir == u'I' ? 0 : casasDoCampo;
    centavos = false;
    edtCot->setText(TextoValorInicial(inicial, tipo, casas));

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
    double valor = 0;
    // A whole number takes no fraction ("2,5" is refused, not cut to 2); zeros after the comma are none.
    // A decimal takes as many as its field keeps, and more are refused in words, not rounded away.
    if (!LeValorDigitado(edtCot->text(), valor, casas)) {
        const QString texto = edtCot->text();
        // A whole number with a fraction is told with the prompt's own words.
        const bool fracao = ir == u'I' && !ValorForaDoLimite(texto) && CasasDigitadas(texto) > 0;
        MostraMensagem(fracao     ? str1
                       : centavos ? MotivoCentavosRecusados(texto, str1)
                                  : MotivoValorRecusado(texto, casas, str1));
        edtCot->setFocus();
        edtCot->selectAll();
        return;
    }
    if (ir == u'I') edtCot->setText(TextoParteInteira(valor));
    accept();
}

void TfrmPedeValor::reject() {
    edtCot->clear();
    QDialog::reject();
}

bool TfrmPedeValor::Valor(double& valor) const {
    return !edtCot->text().isEmpty() && LeValorDigitado(edtCot->text(), valor, casas);
}

void TfrmPedeValor::setVisible(bool visivel) {
    QDialog::setVisible(visivel);
    if (!visivel) return;
    edtCot->setFocus();
    edtCot->selectAll();
}
