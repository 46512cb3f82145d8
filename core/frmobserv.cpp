#include "core/frmobserv.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/errobanco.h"
#include "core/frmtopo.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    botao->setIcon(pai->style()->standardIcon(figura));
    botao->setAutoDefault(false);
    return botao;
}

} // namespace

TfrmObserv::TfrmObserv(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmObserv"));
    resize(640, 420);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Observações"));

    edtO = new QLineEdit(this);
    edtO->setObjectName(QStringLiteral("edtO"));
    edtO->setMaxLength(120);
    ForcaMaiusculas(edtO);

    cmdInserir = Botao(this, "cmdInserir", QStringLiteral("Inserir"), QStyle::SP_FileDialogNewFolder);
    cmdAlterar = Botao(this, "cmdAlterar", QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    cmdRemover = Botao(this, "cmdRemover", QStringLiteral("Remover"), QStyle::SP_TrashIcon);
    cmdFechar = Botao(this, "cmdFechar", QStringLiteral("Fechar"), QStyle::SP_DialogCloseButton);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->CorLinhaImpar = 0xFFEFB4; // RGB 180, 239, 255 as the system stores it
    grd->CorLinhaPar = 0xFFFFFF;
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* entrada = new QVBoxLayout;
    entrada->addWidget(new QLabel(QStringLiteral("Digite aqui a observação"), this));
    entrada->addWidget(edtO);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdAlterar);
    botoes->addWidget(cmdRemover);
    botoes->addStretch();
    botoes->addWidget(cmdFechar);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo);
    tudo->addLayout(entrada);
    tudo->addLayout(botoes);
    tudo->addWidget(grd, 1);

    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmObserv::cmdInserirClick); });
    connect(edtO, &QLineEdit::returnPressed, this, [this] {
        if (!alterando_) Protegido(&TfrmObserv::cmdInserirClick);
    });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmObserv::cmdAlterarClick); });
    connect(cmdRemover, &QPushButton::clicked, this, [this] { Protegido(&TfrmObserv::cmdRemoverClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmObserv::cmdFecharClick); });
}

TfrmObserv::~TfrmObserv() = default;

template <typename Metodo> void TfrmObserv::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmObserv::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmObserv::FormActivate);
}

void TfrmObserv::SomenteLeitura() {
    cmdInserir->hide();
    cmdAlterar->hide();
    cmdRemover->hide();
    edtO->hide();
}

void TfrmObserv::FormActivate() {
    aberto_ = true;
    Reabre();
}

void TfrmObserv::Reabre() {
    auto novo = TNQuery(QStringLiteral("select * from OBS where o_doc=") + QString::number(o_doc) +
                        QStringLiteral(" order by O_id"))
                    .CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    const QSqlRecord registro = novo->record();
    const int mensagem = registro.indexOf(QStringLiteral("O_OBS"));
    novo->setHeaderData(mensagem, Qt::Horizontal, QStringLiteral("Mensagem"));
    QItemSelectionModel* selecaoAntiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete selecaoAntiga;
    modelo_ = std::move(novo);
    for (int i = 0; i < registro.count(); ++i)
        grd->setColumnHidden(i, i != mensagem);
    grd->horizontalHeader()->setStretchLastSection(true);
    if (modelo_->rowCount() > 0) grd->setCurrentIndex(modelo_->index(0, mensagem));
}

int TfrmObserv::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmObserv::IdAtual() const {
    const QModelIndex atual = grd->currentIndex();
    if (!modelo_ || !atual.isValid()) return 0;
    return modelo_->record(atual.row()).value(QStringLiteral("O_ID")).toInt();
}

void TfrmObserv::cmdInserirClick() {
    const QString texto = edtO->text().trimmed();
    if (texto.isEmpty()) return;
    Bdfb->ExecSQL(QStringLiteral("INSERT INTO OBS(O_ID, O_TIPO, O_DOC, O_OBS)VALUES(") +
                  SQLProximoId(QStringLiteral("OBS"), QStringLiteral("O_ID")) + u',' +
                  TextoSQL(QString(o_tipo)) + u',' + QString::number(o_doc) + u',' + TextoSQL(texto) + u')');
    Reabre();
    edtO->clear();
}

void TfrmObserv::cmdAlterarClick() {
    if (!alterando_) {
        if (Linhas() == 0 || IdAtual() == 0) return;
        const QModelIndex atual = grd->currentIndex();
        obsLida_ = modelo_->record(atual.row()).value(QStringLiteral("O_OBS")).toString();
        edtO->setText(obsLida_.trimmed());
        edtO->setFocus();
        grd->setEnabled(false);
        cmdInserir->hide();
        cmdFechar->hide();
        cmdAlterar->setText(QStringLiteral("Confirmar"));
        cmdAlterar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        cmdRemover->setText(QStringLiteral("Cancelar"));
        cmdRemover->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
        alterando_ = true;
        return;
    }
    // Claims the text that was changed: another workstation's change or deletion meanwhile is told.
    const QString chave = QStringLiteral(" WHERE O_ID=") + QString::number(IdAtual());
    ReivindicaRegistroLido(QStringLiteral("UPDATE OBS SET O_OBS=") + TextoSQL(edtO->text().trimmed()) +
                               chave + QStringLiteral(" AND coalesce(O_OBS,\"\")=") + TextoSQL(obsLida_),
                           QStringLiteral("select count(*) from OBS") + chave);
    Reabre();
    VoltaANavegar();
}

void TfrmObserv::cmdRemoverClick() {
    if (alterando_) return VoltaANavegar();
    if (Linhas() == 0 || IdAtual() == 0) return;
    // The text as the list shows it: one changed on another workstation meanwhile is not removed unseen.
    const QString texto =
        modelo_->record(grd->currentIndex().row()).value(QStringLiteral("O_OBS")).toString();
    const QString chave = QStringLiteral(" WHERE O_ID=") + QString::number(IdAtual());
    ReivindicaRegistroLido(QStringLiteral("DELETE FROM OBS") + chave +
                               QStringLiteral(" AND coalesce(O_OBS,\"\")=") + TextoSQL(texto),
                           QStringLiteral("select count(*) from OBS") + chave);
    Reabre();
}

void TfrmObserv::VoltaANavegar() {
    alterando_ = false;
    edtO->clear();
    edtO->setFocus();
    grd->setEnabled(true);
    cmdInserir->show();
    cmdFechar->show();
    cmdAlterar->setText(QStringLiteral("Alterar"));
    cmdAlterar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdRemover->setText(QStringLiteral("Remover"));
    cmdRemover->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
}

void TfrmObserv::cmdFecharClick() {
    reject();
}
