#include "core/frmsn.h"

#include "core/dialogos_qt_apoio.h"
#include "core/frmmsgzorb.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const QColor Azul(0, 128, 255);

} // namespace

QString QuebrasParaRotulo(const QString& texto) {
    QString resultado = texto;
    resultado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    resultado.replace('\r', '\n');
    return resultado;
}

GeometriaSN CalculaGeometriaSN(int larguraRotulo, int larguraBotao, int alturaBotao) {
    GeometriaSN g;
    g.larguraPainel = std::max(larguraRotulo + 100, 500);
    g.esquerdaRotulo = g.larguraPainel / 2 - larguraRotulo / 2;
    g.alturaPainel = TfrmSN::TopoBotoes + alturaBotao + 40;
    g.esquerdaSim = int(std::trunc(g.larguraPainel / 4.0 - larguraBotao / 2.0 + 20));
    g.esquerdaNao = int(std::trunc(3.0 * g.larguraPainel / 4.0 - larguraBotao / 2.0 - 20));
    return g;
}

TfrmSN::TfrmSN(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSN"));
    setFont(FonteSansSerif(16, true));

    bev = new PainelElevado(this, Azul);
    bev->setObjectName(QStringLiteral("bev"));

    labMSG = new QLabel(bev);
    labMSG->setObjectName(QStringLiteral("labMSG"));
    labMSG->setTextFormat(Qt::PlainText);
    labMSG->setAlignment(Qt::AlignCenter);
    QPalette branco = labMSG->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    labMSG->setPalette(branco);

    cmdSim = new QPushButton(QStringLiteral("Sim"), bev);
    cmdSim->setObjectName(QStringLiteral("cmdSim"));
    cmdNao = new QPushButton(QStringLiteral("Não"), bev);
    cmdNao->setObjectName(QStringLiteral("cmdNao"));
    connect(cmdSim, &QPushButton::clicked, this, [this] {
        SN = true;
        accept();
    });
    connect(cmdNao, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSN::Monta(const QString& texto, const QString& sim, const QString& nao, FocoSN padrao, int esquerda,
                   int topo) {
    cmdSim->setText(sim);
    cmdNao->setText(nao);
    (padrao == FocoNao ? cmdNao : cmdSim)->setFocus();

    const QFontMetrics medida(cmdSim->font());
    const int larguraBotao =
        std::max({100, medida.horizontalAdvance(sim) + 30, medida.horizontalAdvance(nao) + 30});
    const int alturaBotao = 34;
    // Long lines wrap so that the panel (the text and 100 px) stays within three quarters of the screen.
    const QRect tela = AreaTela(this);
    const QStringList linhas =
        QuebraLinhas(QuebrasParaRotulo(texto), labMSG->font(), LarguraQuebraMensagem(tela.width()) - 100);
    labMSG->setText(linhas.join(u'\n'));
    const int larguraRotulo = std::max(LarguraMaisLonga(linhas, labMSG->font()), 1);
    const int alturaTexto = int(linhas.size()) * QFontMetrics(labMSG->font()).lineSpacing() + 10;
    // A few lines keep the panel's height; more lines push the buttons down, up to the screen's height.
    const int alturaRotulo = std::min(std::max(alturaTexto, int(AlturaRotulo)),
                                      AlturaTextoNaTela(tela, TopoRotulo + 15 + alturaBotao + 40));
    const int topoBotoes = alturaRotulo > AlturaRotulo ? TopoRotulo + alturaRotulo + 15 : int(TopoBotoes);
    GeometriaSN g = CalculaGeometriaSN(larguraRotulo, larguraBotao, alturaBotao);
    g.alturaPainel += topoBotoes - TopoBotoes;

    // folded, the scroll bar takes some of the 50 px each side
    const int folga = alturaTexto > alturaRotulo ? 25 : 0;
    PoeTextoDobravel(labMSG, bev,
                     QRect(g.esquerdaRotulo - folga, TopoRotulo, larguraRotulo + 2 * folga, alturaRotulo),
                     alturaTexto);
    cmdSim->setGeometry(g.esquerdaSim, topoBotoes, larguraBotao, alturaBotao);
    cmdNao->setGeometry(g.esquerdaNao, topoBotoes, larguraBotao, alturaBotao);
    bev->setGeometry(0, 0, g.larguraPainel, g.alturaPainel);
    setFixedSize(g.larguraPainel, g.alturaPainel);
    if (esquerda == -1)
        CentraNaTela(this);
    else
        move(esquerda, topo);
}
