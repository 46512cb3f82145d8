#include "core/frmid.h"

#include "core/campodata.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/relogio_empresa.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int Largura = 440;
constexpr int LarguraData = 150;

QDate OuHoje(const QDate& data) {
    return data.isValid() ? data : HojeEmpresa();
}

} // namespace

TfrmID::TfrmID(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmID"));
    setFont(FonteSansSerif(14, false));

    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(15, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    lab1 = new QLabel(QStringLiteral("Data Inicial"), this);
    lab2 = new QLabel(QStringLiteral("Data Final"), this);

    edt1 = new TCampoData(this);
    edt1->setObjectName(QStringLiteral("edt1"));

    edt2 = new TCampoData(this);
    edt2->setObjectName(QStringLiteral("edt2"));

    edtHora = new QTimeEdit(this);
    edtHora->setObjectName(QStringLiteral("edtHora"));
    edtHora->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtHora->hide();

    cmdOk = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmID::Confirma);

    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    cmdC->setAutoDefault(false);
    cmdC->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(cmdC, &QPushButton::clicked, this, &TfrmID::reject);
}

void TfrmID::MontaIntervalo(const QString& titulo, const QDate& inicio, const QDate& fim) {
    op1_2 = '2';
    lab->setText(titulo);
    const int alturaRotulo = std::max(lab->heightForWidth(Largura - 40), 20);
    lab->setGeometry(20, 16, Largura - 40, alturaRotulo);
    const int topoRotulos = lab->geometry().bottom() + 17;
    const int esquerda1 = Largura / 2 - 20 - LarguraData, esquerda2 = Largura / 2 + 20;
    lab1->setGeometry(esquerda1, topoRotulos, LarguraData, 20);
    lab2->setGeometry(esquerda2, topoRotulos, LarguraData, 20);
    edt1->setGeometry(esquerda1, topoRotulos + 22, LarguraData, 30);
    edt2->setGeometry(esquerda2, topoRotulos + 22, LarguraData, 30);
    dada1_ = OuHoje(inicio);
    dada2_ = OuHoje(fim);
    edt1->setDate(dada1_);
    edt2->setDate(dada2_);

    const int topoBotoes = edt1->geometry().bottom() + 25;
    cmdOk->setGeometry(Largura / 2 - 10 - 130, topoBotoes, 130, 32);
    cmdC->setGeometry(Largura / 2 + 10, topoBotoes, 130, 32);
    setFixedSize(Largura, topoBotoes + 32 + 20);
    CentraNaTela(this);
}

void TfrmID::MontaData(const QString& titulo, const QDate& data) {
    MontaIntervalo(titulo, data, data);
    op1_2 = '1';
    edt2->hide();
    lab1->hide();
    lab2->hide();
    edt1->move(width() / 2 - edt1->width() / 2, edt1->y());
}

void TfrmID::MontaDataHora(const QString& titulo, const QDateTime& dataHora) {
    MontaIntervalo(titulo, dataHora.date(), dataHora.date());
    op1_2 = '1';
    lab1->hide();
    lab2->hide();
    edt2->hide();
    edtHora->setGeometry(edt2->geometry());
    edtHora->setTime(dataHora.isValid() ? dataHora.time() : QTime(0, 0));
    edtHora->show();
}

void TfrmID::Confirma() {
    for (TCampoData* campo : {edt1, edt2}) {
        if (campo->isHidden() || campo->date().isValid()) continue;
        MostraMensagem(TCampoData::MensagemDataInvalida(campo->text()));
        campo->setFocus();
        campo->selectAll();
        return;
    }
    if (op1_2 == '2' && Data2() < Data1()) {
        MostraMensagem(QStringLiteral("Intervalo inválido."));
        return;
    }
    op = true;
    accept();
}

void TfrmID::reject() {
    op = false;
    QDialog::reject();
}

QDate TfrmID::Data1() const {
    const QDate data = edt1->date();
    return data.isValid() ? data : dada1_;
}

QDate TfrmID::Data2() const {
    const QDate data = edt2->date();
    return data.isValid() ? data : dada2_;
}

QDateTime TfrmID::DataHora() const {
    return QDateTime(Data1(), edtHora->time());
}
