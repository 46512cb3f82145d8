#include "finance/contas_por_data_painel.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/frmcontapr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

QLineEdit* CampoLeitura(QWidget* pai, const char* nome, int largura) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->setReadOnly(true);
    if (largura > 0) campo->setFixedWidth(largura);
    return campo;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto) {
    auto* caixa = new QCheckBox(texto, pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    return caixa;
}

// The day in the box, or the date that stands for no period.
QDate DataDoCampo(const QLineEdit* campo) {
    const QDate dia = QDate::fromString(campo->text().trimmed(), FormatoData);
    return dia.isValid() ? dia : ContasPorData::SemPeriodo;
}

} // namespace

TpanContasPorData::TpanContasPorData(QWidget* pai) : QWidget(pai) {
    setObjectName(QStringLiteral("panF"));
    auto* titulo = new QLabel(QStringLiteral("Filtragem de Contas"), this);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));

    chbP = Caixa(this, "chbP", QStringLiteral("Filtrar uma Pessoa"));
    edtPf = CampoLeitura(this, "edtPf", 70);
    edtPnf = CampoLeitura(this, "edtPnf", 0);

    chbCC = Caixa(this, "chbCC", QStringLiteral("Filtrar um Centro de Custo"));
    memCCf = new QPlainTextEdit(this);
    memCCf->setObjectName(QStringLiteral("memCCf"));
    memCCf->setReadOnly(true);
    memCCf->setFixedWidth(110);
    memCCdf = new QPlainTextEdit(this);
    memCCdf->setObjectName(QStringLiteral("memCCdf"));
    memCCdf->setReadOnly(true);
    for (QPlainTextEdit* m : {memCCf, memCCdf})
        m->setFixedHeight(80);
    PopupCC = new QMenu(this);
    QAction* incluir = PopupCC->addAction(QStringLiteral("Incluir Centro de Custo"));
    incluir->setObjectName(QStringLiteral("IncluirCentrodeCusto1"));
    memCCf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memCCf, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupCC->popup(memCCf->viewport()->mapToGlobal(ponto)); });

    chbFdl = Caixa(this, "chbFdl", QStringLiteral("Filtrar por Data de Lançamento"));
    chbFdv = Caixa(this, "chbFdv", QStringLiteral("Filtrar por Data de Vencimento"));
    chbFdb = Caixa(this, "chbFdb", QStringLiteral("Filtrar por Data de Baixa"));
    edtDLI = CampoLeitura(this, "edtDLI", 90);
    edtDLF = CampoLeitura(this, "edtDLF", 90);
    edtDVI = CampoLeitura(this, "edtDVI", 90);
    edtDvF = CampoLeitura(this, "edtDvF", 90);
    edtDBI = CampoLeitura(this, "edtDBI", 90);
    edtDbF = CampoLeitura(this, "edtDbF", 90);

    cboDref = new QComboBox(this);
    cboDref->setObjectName(QStringLiteral("cboDref"));
    cboDref->addItems({QStringLiteral("Lançamento"), QStringLiteral("Vencimento"), QStringLiteral("Baixa")});
    cboDref->setCurrentIndex(1);
    chbExcel = Caixa(this, "chbExcel", QStringLiteral("Em Excel"));
    chbExcel->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("Confirmar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn5 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));

    auto* grade = new QGridLayout;
    grade->addWidget(chbP, 0, 0);
    grade->addWidget(edtPf, 0, 1);
    grade->addWidget(edtPnf, 0, 2, 1, 2);
    grade->addWidget(chbCC, 1, 0, Qt::AlignTop);
    grade->addWidget(memCCf, 1, 1);
    grade->addWidget(memCCdf, 1, 2, 1, 2);
    const std::tuple<QCheckBox*, QLineEdit*, QLineEdit*> periodos[] = {
        {chbFdl, edtDLI, edtDLF}, {chbFdv, edtDVI, edtDvF}, {chbFdb, edtDBI, edtDbF}};
    int linha = 2;
    for (const auto& [caixa, inicio, fim] : periodos) {
        grade->addWidget(caixa, linha, 0);
        grade->addWidget(inicio, linha, 1);
        grade->addWidget(new QLabel(QStringLiteral("a"), this), linha, 2, Qt::AlignRight);
        grade->addWidget(fim, linha, 3, Qt::AlignLeft);
        ++linha;
        QCheckBox* c = caixa;
        QLineEdit *i = inicio, *f = fim;
        connect(caixa, &QCheckBox::clicked, this,
                [this, c, i, f] { ExecutaProtegido([&] { PeriodoClick(c, i, f); }); });
    }
    grade->addWidget(new QLabel(QStringLiteral("Agrupar por Data de"), this), linha, 0);
    grade->addWidget(cboDref, linha, 1);
    grade->addWidget(chbExcel, linha, 2);
    grade->setColumnStretch(4, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn5);
    botoes->addStretch();
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(8, 8, 8, 8);
    tudo->addWidget(titulo);
    tudo->addLayout(grade);
    tudo->addStretch();
    tudo->addLayout(botoes);

    connect(chbP, &QCheckBox::clicked, this, [this] { ExecutaProtegido([this] { chbPClick(); }); });
    connect(chbCC, &QCheckBox::clicked, this, [this] { ExecutaProtegido([this] { chbCCClick(); }); });
    connect(incluir, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { IncluirCentrodeCusto1Click(); }); });
}

void TpanContasPorData::PeriodoClick(QCheckBox* caixa, QLineEdit* inicio, QLineEdit* fim) {
    if (!caixa->isChecked()) {
        inicio->clear();
        fim->clear();
        return;
    }
    QDateTime di(HojeEmpresa(), QTime(0, 0)), df = di;
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), di, df)) {
        caixa->setChecked(false);
        return;
    }
    inicio->setText(di.date().toString(FormatoData));
    fim->setText(df.date().toString(FormatoData));
}

void TpanContasPorData::chbPClick() {
    if (!chbP->isChecked()) {
        edtPf->clear();
        edtPnf->clear();
        return;
    }
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), {}, false) != u'L' || id == 0) {
        chbP->setChecked(false);
        return;
    }
    edtPf->setText(QString::number(id));
    edtPnf->setText(TTab_CLIENTE::PNOME(id));
}

bool TpanContasPorData::PedeCentro(QString& codigo, QString& nome) const {
    codigo.clear();
    if (Localiza2Texto(codigo, Bdfb->FDCon, QStringLiteral("CC_COD"), QStringLiteral("CC_NOME"),
                       QStringLiteral("select CC_cod,CC_nome from centro_custo"),
                       QStringLiteral("Selecione o Centro de Custo"), false) != u'L' ||
        codigo.isEmpty() || codigo == QLatin1String("0"))
        return false;
    nome = Bdfb->SelectUmValor(QStringLiteral("select cc_nome from centro_custo where ") +
                               CampoIgualTexto(QStringLiteral("cc_cod"), codigo))
               .trimmed();
    return true;
}

void TpanContasPorData::chbCCClick() {
    if (!chbCC->isChecked()) {
        memCCf->clear();
        memCCdf->clear();
        return;
    }
    QString codigo, nome;
    if (!PedeCentro(codigo, nome)) {
        chbCC->setChecked(false);
        return;
    }
    memCCf->setPlainText(codigo);
    memCCdf->setPlainText(nome);
}

void TpanContasPorData::IncluirCentrodeCusto1Click() {
    if (!chbCC->isChecked()) {
        chbCC->setChecked(true);
        chbCCClick();
        return;
    }
    QString codigo, nome;
    if (!PedeCentro(codigo, nome)) return;
    memCCf->appendPlainText(codigo);
    memCCdf->appendPlainText(nome);
}

ContasPorData::FiltroPorData TpanContasPorData::Filtro(QChar pr, QChar cav_rel) const {
    ContasPorData::FiltroPorData f;
    f.pr = pr;
    f.listagem = cav_rel;
    f.agrupa = QStringLiteral("LVB").at(qBound(0, cboDref->currentIndex(), 2));
    f.pessoa = chbP->isChecked() ? InteiroDigitado(edtPf->text()) : 0;
    if (chbCC->isChecked())
        for (const QString& linha : memCCf->toPlainText().split(u'\n'))
            if (!linha.trimmed().isEmpty()) f.centros << linha.trimmed();
    if (chbFdl->isChecked()) f.lancIni = DataDoCampo(edtDLI), f.lancFim = DataDoCampo(edtDLF);
    if (chbFdv->isChecked()) f.vencIni = DataDoCampo(edtDVI), f.vencFim = DataDoCampo(edtDvF);
    if (chbFdb->isChecked()) f.baixaIni = DataDoCampo(edtDBI), f.baixaFim = DataDoCampo(edtDbF);
    return f;
}

// The accounts screen's side: the two menu items and the panel's buttons.

void TfrmContaPR::CriaRelatoriosPorData() {
    panF = new TpanContasPorData(this);
    panF->hide();
    layout()->addWidget(panF);
    const std::pair<const char*, void (TfrmContaPR::*)()> relatorios[] = {
        {"Contas em Aberto  e Parciais por Data", &TfrmContaPR::ContasemAbertoeParciaisporData1Click},
        {"Contas Baixadas e Descontadas por Data", &TfrmContaPR::ContasBaixadaseDescontadasporData1Click},
    };
    for (QAction* acao : mnuRelatorios->actions())
        for (const auto& [texto, metodo] : relatorios)
            if (acao->text() == QString::fromUtf8(texto)) {
                acao->setEnabled(true);
                connect(acao, &QAction::triggered, this,
                        [this, m = metodo] { ExecutaProtegido([&] { (this->*m)(); }); });
            }
    connect(panF->BitBtn1, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { BitBtn1Click(); }); });
    connect(panF->BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
}

void TfrmContaPR::ContasemAbertoeParciaisporData1Click() {
    cav_rel = u'A';
    panL->hide();
    panF->show();
}

void TfrmContaPR::ContasBaixadaseDescontadasporData1Click() {
    cav_rel = u'P';
    panL->hide();
    panF->show();
}

void TfrmContaPR::BitBtn5Click() {
    panF->hide();
    panL->show();
}

void TfrmContaPR::BitBtn1Click() {
    panF->hide();
    panL->show();
    const ContasPorData::FiltroPorData filtro = panF->Filtro(pr, cav_rel);
    if (panF->chbExcel->isChecked())
        ContasPorData::RelatorioPorDataHtml(filtro);
    else
        ContasPorData::RelatorioPorData(filtro);
}
