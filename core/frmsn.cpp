#include "core/frmsn.h"

#include "core/dialogos_qt_apoio.h"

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
    labMSG->setText(QuebrasParaRotulo(texto));
    cmdSim->setText(sim);
    cmdNao->setText(nao);
    (padrao == FocoNao ? cmdNao : cmdSim)->setFocus();

    const QFontMetrics medida(cmdSim->font());
    const int larguraBotao =
        std::max({100, medida.horizontalAdvance(sim) + 30, medida.horizontalAdvance(nao) + 30});
    const int alturaBotao = 34;
    const int larguraRotulo = labMSG->sizeHint().width();
    const GeometriaSN g = CalculaGeometriaSN(larguraRotulo, larguraBotao, alturaBotao);

    labMSG->setGeometry(g.esquerdaRotulo, TopoRotulo, larguraRotulo, AlturaRotulo);
    cmdSim->setGeometry(g.esquerdaSim, TopoBotoes, larguraBotao, alturaBotao);
    cmdNao->setGeometry(g.esquerdaNao, TopoBotoes, larguraBotao, alturaBotao);
    bev->setGeometry(0, 0, g.larguraPainel, g.alturaPainel);
    setFixedSize(g.larguraPainel, g.alturaPainel);
    if (esquerda == -1)
        CentraNaTela(this);
    else
        move(esquerda, topo);
}
