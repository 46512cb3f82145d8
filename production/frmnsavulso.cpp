#include "production/frmnsavulso.h"
#include "production/telas_serie_apoio.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/lotes_alteracoes.h"
#include "production/movimentos_avulsos.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

TfrmNSAvulso::TfrmNSAvulso(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNSAvulso"));
    setWindowTitle(QStringLiteral("Movimentação Avulsa de NS"));
    resize(760, 480);
    auto* banner = new QLabel(QStringLiteral("Movimentação Avulsa de NS"), this);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->CorLinhaImpar = 0xFFF0B4;
    grd->CorLinhaPar = 0xFFFFFF;

    panB = new QWidget(this);
    cmdNovo = BotaoNomeado(panB, "cmdNovo", QStringLiteral("Inserir"));
    cmdNovo->setToolTip(QStringLiteral("Cadastrar Novo Ítem"));
    cmdModificar = BotaoNomeado(panB, "cmdModificar", QStringLiteral("Alterar"));
    cmdModificar->setToolTip(QStringLiteral("Modificar Ítem Atual"));
    cmdF = BotaoNomeado(panB, "cmdF", QStringLiteral("Fechar"));
    auto* barra = new QHBoxLayout(panB);
    barra->addWidget(cmdNovo);
    barra->addWidget(cmdModificar);
    barra->addStretch();
    barra->addWidget(cmdF);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtC = CaixaNomeada(pan, "edtC", true);
    cboD = new QDateEdit(pan);
    cboD->setObjectName(QStringLiteral("cboD"));
    cboD->setCalendarPopup(true);
    cboD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmdCF = BotaoNomeado(pan, "cmdCF", QStringLiteral("Selecionar Pessoa"));
    edtCF = CaixaNomeada(pan, "edtCF", true);
    edtNCF = CaixaNomeada(pan, "edtNCF", true);
    edtO = new QLineEdit(pan);
    edtO->setObjectName(QStringLiteral("edtO"));
    edtO->setMaxLength(50);
    ForcaMaiusculas(edtO);
    cmdOk = BotaoNomeado(pan, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = BotaoNomeado(pan, "cmdC", QStringLiteral("Cancelar"));
    auto* pessoa = new QHBoxLayout;
    pessoa->addWidget(cmdCF);
    pessoa->addWidget(edtCF);
    pessoa->addWidget(edtNCF, 1);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), edtC);
    campos->addRow(QStringLiteral("Data"), cboD);
    campos->addRow(QStringLiteral("Pessoa"), pessoa);
    campos->addRow(QStringLiteral("Observações"), edtO);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(campos);
    painel->addLayout(botoes);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(banner);
    tudo->addWidget(pan);
    tudo->addWidget(grd, 1);
    tudo->addWidget(panB);

    auto liga = [this](QPushButton* b, void (TfrmNSAvulso::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); });
    };
    liga(cmdNovo, &TfrmNSAvulso::cmdNovoClick);
    liga(cmdModificar, &TfrmNSAvulso::cmdModificarClick);
    liga(cmdCF, &TfrmNSAvulso::cmdCFClick);
    liga(cmdOk, &TfrmNSAvulso::cmdOkClick);
    liga(cmdC, &TfrmNSAvulso::cmdCClick);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNSAvulso::~TfrmNSAvulso() = default;

void TfrmNSAvulso::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmNSAvulso::FormActivate() {
    Abre(0);
}

// Reopens the list on document `nsa_id`, or on the last row.
void TfrmNSAvulso::Abre(int nsa_id) {
    AbreNaGrade(
        *grd, modelo_,
        QStringLiteral(
            "select a.NSA_ID,a.NSA_DATA,a.P_ID,c.P_NOME,a.NSA_OBS from NSAVULSO a left join CLIENTE c "
            "on c.P_ID=a.P_ID order by a.NSA_DATA,a.NSA_ID"),
        {QStringLiteral("Código"), QStringLiteral("Data"), QStringLiteral("Pessoa"), QStringLiteral("Nome"),
         QStringLiteral("Observações")},
        this);
    int linha = Linhas() - 1;
    for (int i = 0; nsa_id > 0 && i < Linhas(); ++i)
        if (modelo_->record(i).value(0).toInt() == nsa_id) linha = i;
    if (linha >= 0) PosicionaLinha(*grd, linha);
}

int TfrmNSAvulso::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmNSAvulso::IdAtual() const {
    const int linha = LinhaAtual(*grd);
    if (!modelo_ || linha < 0 || linha >= Linhas()) return 0;
    return modelo_->record(linha).value(0).toInt();
}

void TfrmNSAvulso::cmdNovoClick() {
    if (!MovimentosAvulsos::PodeAlterar()) return;
    panB->hide();
    cboD->setDate(HojeEmpresa());
    // Shown, not drawn: the document gets its number when it is written.
    edtC->setText(QString::number(Bdfb->ChavePrevista(QStringLiteral("NSAVULSO"), QStringLiteral("NSA_ID"))));
    edtCF->clear();
    edtNCF->clear();
    edtO->clear();
    pan->show();
    edtO->setFocus();
    op = u'I';
}

void TfrmNSAvulso::cmdModificarClick() {
    if (!MovimentosAvulsos::PodeAlterar()) return;
    if (Linhas() == 0) return;
    const QSqlRecord r = modelo_->record(LinhaAtual(*grd) < 0 ? 0 : LinhaAtual(*grd));
    panB->hide();
    pan->show();
    edtO->setFocus();
    op = u'A';
    lido_ = RegistroLido(QStringLiteral("NSAVULSO"), QStringLiteral("NSA_ID"), r.value(0).toString());
    edtC->setText(r.value(0).toString());
    cboD->setDate(r.value(1).toDate());
    const int p_id = r.value(2).isNull() ? 0 : r.value(2).toInt();
    edtCF->setText(p_id > 0 ? QString::number(p_id) : QString());
    edtNCF->setText(p_id > 0 ? TTab_CLIENTE::PNOME(p_id) : QString());
    edtO->setText(r.value(4).toString().trimmed());
}

void TfrmNSAvulso::cmdCFClick() {
    edtCF->clear();
    edtNCF->clear();
    int p_id = 0;
    if (LocalizaCliente(p_id, {}, {}, false) != u'L' || p_id <= 0) return;
    if (!ChecaInativoLotes(p_id)) return;
    edtCF->setText(QString::number(p_id));
    edtNCF->setText(TTab_CLIENTE::PNOME(p_id));
}

void TfrmNSAvulso::cmdOkClick() {
    const int id = MovimentosAvulsos::Grava(op, InteiroDigitado(edtC->text()), cboD->date(),
                                            InteiroDigitado(edtCF->text()), edtO->text(), lido_);
    if (id == 0) return;
    Abre(id);
    pan->hide();
    panB->show();
    grd->setFocus();
}

void TfrmNSAvulso::cmdCClick() {
    pan->hide();
    panB->show();
}
