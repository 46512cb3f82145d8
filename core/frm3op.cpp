#include "core/frm3op.h"

#include "core/dialogos_qt_apoio.h"
#include "core/frmmsgzorb.h"
#include "core/frmsn.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Espacador = 28;
constexpr int EsquerdaRotulo = 40;
constexpr int AlturaBotao = 34;

} // namespace

PosicaoBotoes3 CalculaBotoes3(int largura, int larguraBotao) {
    const double meio = largura / 2.0, w = larguraBotao;
    return {int(std::trunc(meio - w - 5 - w / 2)), int(std::trunc(meio - w / 2)),
            int(std::trunc(meio + 5 + w / 2))};
}

Tfrm3OP::Tfrm3OP(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frm3OP"));
    setFont(FonteSansSerif(16, true));

    bev = new PainelElevado(this, QColor(0, 128, 255));
    bev->setObjectName(QStringLiteral("bev"));

    labMSG = new QLabel(bev);
    labMSG->setObjectName(QStringLiteral("labMSG"));
    labMSG->setTextFormat(Qt::PlainText);
    labMSG->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette branco = labMSG->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    labMSG->setPalette(branco);

    int numero = 1;
    for (QPushButton** botao : {&cmd1, &cmd2, &cmd3}) {
        *botao = new QPushButton(bev);
        (*botao)->setObjectName(QStringLiteral("cmd%1").arg(numero));
        connect(*botao, &QPushButton::clicked, this, [this, numero] {
            op = numero;
            accept();
        });
        ++numero;
    }
}

void Tfrm3OP::Monta(const QString& texto, const QString& op1, const QString& op2, const QString& op3,
                    int padrao) {
    cmd1->setText(op1);
    cmd2->setText(op2);
    cmd3->setText(op3);
    (padrao == 0 ? cmd1 : padrao == 1 ? cmd2 : cmd3)->setFocus();

    // Long lines wrap within three quarters of the screen; a text taller than the screen leaves folds.
    const QRect tela = AreaTela(this);
    const QStringList linhas = QuebraLinhas(QuebrasParaRotulo(texto), labMSG->font(),
                                            LarguraQuebraMensagem(tela.width()) - EsquerdaRotulo - 80);
    labMSG->setText(linhas.join(u'\n'));
    const int alturaTexto = int(linhas.size()) * QFontMetrics(labMSG->font()).lineSpacing();
    const int alturaRotulo =
        std::min(alturaTexto, AlturaTextoNaTela(tela, Espacador + 30 + AlturaBotao + 30));
    // A caption wider than the button widens all three, so that none is cut.
    const QFontMetrics medida(cmd1->font());
    const int larguraBotao =
        std::max({int(LarguraBotao), medida.horizontalAdvance(op1) + 24, medida.horizontalAdvance(op2) + 24,
                  medida.horizontalAdvance(op3) + 24});
    // Three buttons must fit even under a one-word message.
    const int largura = std::max(EsquerdaRotulo + LarguraMaisLonga(linhas, labMSG->font()) + 80,
                                 3 * larguraBotao + 10 + 2 * 20);
    PoeTextoDobravel(labMSG, bev, QRect(0, Espacador, largura, alturaRotulo), alturaTexto);
    const int topoBotoes = Espacador + alturaRotulo + 30;
    const PosicaoBotoes3 p = CalculaBotoes3(largura, larguraBotao);
    cmd1->setGeometry(p.esquerda1, topoBotoes, larguraBotao, AlturaBotao);
    cmd2->setGeometry(p.esquerda2, topoBotoes, larguraBotao, AlturaBotao);
    cmd3->setGeometry(p.esquerda3, topoBotoes, larguraBotao, AlturaBotao);
    const int altura = topoBotoes + AlturaBotao + 30;
    bev->setGeometry(0, 0, largura, altura);
    setFixedSize(largura, altura);
    CentraNaTela(this);
}

void Tfrm3OP::reject() {
    cmd3->click();
}
