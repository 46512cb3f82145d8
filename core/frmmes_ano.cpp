#include "core/frmmes_ano.h"

#include "core/dialogos_qt_apoio.h"
#include "core/relogio_empresa.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

TfrmMes_Ano::TfrmMes_Ano(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmMes_Ano"));
    setFont(FonteSansSerif(14, false));
    constexpr int largura = 400, alturaBotao = 32;

    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(15, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);
    lab->setGeometry(20, 12, largura - 40, 44);

    lbxM = new QListWidget(this);
    lbxM->setObjectName(QStringLiteral("lbxM"));
    lbxM->addItems({QStringLiteral("01 - Janeiro"), QStringLiteral("02 - Fevereiro"),
                    QStringLiteral("03 - Março"), QStringLiteral("04 - Abril"), QStringLiteral("05 - Maio"),
                    QStringLiteral("06 - Junho"), QStringLiteral("07 - Julho"), QStringLiteral("08 - Agosto"),
                    QStringLiteral("09 - Setembro"), QStringLiteral("10 - Outubro"),
                    QStringLiteral("11 - Novembro"), QStringLiteral("12 - Dezembro")});
    lbxM->setGeometry(40, 64, 180, 260);

    lbxA = new QListWidget(this);
    lbxA->setObjectName(QStringLiteral("lbxA"));
    for (int ano = PrimeiroAno; ano <= UltimoAno; ++ano)
        lbxA->addItem(QString::number(ano));
    lbxA->setGeometry(240, 64, 120, 260);

    cmdOk = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        op = true;
        accept();
    });

    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    cmdC->setAutoDefault(false);
    cmdC->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdC, &QPushButton::clicked, this, &TfrmMes_Ano::reject);

    const int topoBotoes = 64 + 260 + 20;
    cmdOk->setGeometry(largura / 2 - 10 - 130, topoBotoes, 130, alturaBotao);
    cmdC->setGeometry(largura / 2 + 10, topoBotoes, 130, alturaBotao);
    setFixedSize(largura, topoBotoes + alturaBotao + 20);
    CentraNaTela(this);
}

void TfrmMes_Ano::Monta(const QString& titulo, const QDate& data) {
    const QDate mostrada = data.isValid() ? data : HojeEmpresa();
    lab->setText(titulo);
    lbxM->setCurrentRow(mostrada.month() - 1);
    lbxA->setCurrentRow(std::clamp(mostrada.year(), PrimeiroAno, UltimoAno) - PrimeiroAno);
    MostraAnoComFolga();
}

QDate TfrmMes_Ano::Data() const {
    return QDate(PrimeiroAno + std::max(lbxA->currentRow(), 0), std::max(lbxM->currentRow(), 0) + 1, 1);
}

void TfrmMes_Ano::reject() {
    op = false;
    QDialog::reject();
}

void TfrmMes_Ano::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    MostraAnoComFolga();
}

void TfrmMes_Ano::MostraAnoComFolga() {
    // Six rows past the year first, so that it shows with the following years below it.
    const int linha = lbxA->currentRow();
    lbxA->scrollToItem(lbxA->item(std::min(linha + 6, lbxA->count() - 1)));
    lbxA->scrollToItem(lbxA->item(linha));
}
