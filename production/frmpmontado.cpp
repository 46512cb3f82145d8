#include "production/frmpmontado.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/frmtopo.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

TfrmPMontado::TfrmPMontado(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmPMontado"));
    resize(700, 480);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Componentes de Produção"));
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtDe = new QLineEdit(this);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setReadOnly(true);
    cboVersao = new QComboBox(this);
    cboVersao->setObjectName(QStringLiteral("cboVersao"));
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdF = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdF->setObjectName(QStringLiteral("cmdF"));
    cmdF->setAutoDefault(false);

    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    dados->addWidget(edtCodigo, 1, 0);
    dados->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1);
    dados->addWidget(edtDe, 1, 1);
    dados->addWidget(new QLabel(QStringLiteral("Versão"), this), 0, 2);
    dados->addWidget(cboVersao, 1, 2);
    dados->setColumnStretch(1, 1);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 4);
    tudo->addWidget(frmTopo);
    tudo->addLayout(dados);
    tudo->addWidget(grd, 1);
    tudo->addWidget(cmdF, 0, Qt::AlignRight);

    connect(cboVersao, &QComboBox::currentIndexChanged, this,
            [this] { ExecutaProtegido([this] { cboVersaoChange(); }); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmPMontado::~TfrmPMontado() = default;

void TfrmPMontado::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmPMontado::FormActivate() {
    QStringList versoes;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select distinct ipm_versao from itempm where mat_id_p=") +
                                     TextoSQL(edtCodigo->text().trimmed()) + QStringLiteral(" order by 1"),
                                 &versoes);
    const QSignalBlocker bloqueio(cboVersao);
    cboVersao->clear();
    cboVersao->addItems(versoes);
    cboVersao->setCurrentIndex(versoes.size() - 1);
    cboVersaoChange();
}

void TfrmPMontado::cboVersaoChange() {
    auto novo =
        TNQuery(QStringLiteral("select a.mat_id_c,b.mat_descricao,a.ipm_quant from itempm a left join "
                               "materiais b on b.mat_id=a.mat_id_c where a.mat_id_p=") +
                TextoSQL(edtCodigo->text().trimmed()) + QStringLiteral(" and a.ipm_versao=") +
                TextoSQL(cboVersao->currentText()) + QStringLiteral(" order by a.mat_id_c"))
            .CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    novo->setHeaderData(0, Qt::Horizontal, QStringLiteral("Componente"));
    novo->setHeaderData(1, Qt::Horizontal, QStringLiteral("Descrição"));
    novo->setHeaderData(2, Qt::Horizontal, QStringLiteral("Quantidade"));
    QItemSelectionModel* antiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete antiga;
    modelo_ = std::move(novo);
    grd->horizontalHeader()->setStretchLastSection(true);
}

int TfrmPMontado::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}
