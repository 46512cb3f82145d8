#include "core/frmlocaliza.h"

#include "core/dialogos_qt_apoio.h"
#include "core/localiza_apoio.h"
#include "core/zorbdbgrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyle>

namespace {
constexpr int Margem = 12;
constexpr int AlturaTitulo = 40;
constexpr int AlturaGrade = 320;
constexpr int LarguraBotao = 120;
constexpr int AlturaBotao = 32;
} // namespace

TfrmLocaliza::TfrmLocaliza(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmLocaliza"));
    setWindowTitle(QStringLiteral("Localizar"));

    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(16, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    Query1 = new QSqlQueryModel(this);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->horizontalHeader()->hide();
    grd->setModel(Query1);
    connect(grd, &QAbstractItemView::doubleClicked, this, &TfrmLocaliza::Seguir);

    cmdSeguir = new QPushButton(QStringLiteral("Seguir"), this);
    cmdSeguir->setObjectName(QStringLiteral("cmdSeguir"));
    cmdSeguir->setDefault(true);
    cmdSeguir->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdSeguir, &QPushButton::clicked, this, &TfrmLocaliza::Seguir);

    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setAutoDefault(false);
    cmdCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmLocaliza::reject);

    const int larguraGrade =
        LarguraColuna + 2 * grd->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int largura = larguraGrade + 2 * Margem;
    lab->setGeometry(Margem, Margem / 2, larguraGrade, AlturaTitulo);
    grd->setGeometry(Margem, lab->geometry().bottom() + 1 + Margem / 2, larguraGrade, AlturaGrade);
    const int topoBotoes = grd->geometry().bottom() + 1 + Margem;
    cmdSeguir->setGeometry(largura / 2 - 5 - LarguraBotao, topoBotoes, LarguraBotao, AlturaBotao);
    cmdCancelar->setGeometry(largura / 2 + 5, topoBotoes, LarguraBotao, AlturaBotao);
    setFixedSize(largura, topoBotoes + AlturaBotao + Margem);
    CentraNaTela(this);
}

bool TfrmLocaliza::Abre(const QSqlDatabase& conexao, const QString& campo, const QString& campoMostrado,
                        const QString& con, const QString& titulo) {
    lab->setText(titulo);
    this->campo = campo;
    if (!AbreConsultaLocaliza(*Query1, conexao, con)) return false;
    const int mostrada = ColunaDoCampo(*Query1, campoMostrado);
    for (int coluna = 0; coluna < Query1->columnCount(); ++coluna)
        grd->setColumnHidden(coluna, coluna != mostrada);
    if (mostrada >= 0) grd->setColumnWidth(mostrada, LarguraColuna);
    PosicionaLinha(*grd, 0);
    grd->setFocus();
    return true;
}

bool TfrmLocaliza::Vazia() {
    return !LinhaExiste(*Query1, 0);
}

void TfrmLocaliza::Seguir() {
    const int linha = LinhaAtual(*grd);
    const int chave = ColunaDoCampo(*Query1, campo);
    if (linha < 0 || chave < 0) return;
    id = TextoCelulaLocaliza(*Query1, linha, chave).trimmed();
    accept();
}

void TfrmLocaliza::reject() {
    id = QStringLiteral("0");
    QDialog::reject();
}
