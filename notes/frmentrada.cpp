#include "notes/frmentrada.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "finance/dmob_financeiro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Campo(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    return e;
}

} // namespace

TfrmLCredito::TfrmLCredito(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("TfrmLCredito"));
    setWindowTitle(QStringLiteral("Entrada"));
    edtP = Campo(this, "edtP", true);
    edtNP = Campo(this, "edtNP", true);
    edtLC = Campo(this, "edtLC", true);
    edtCR = Campo(this, "edtCR", true);
    edtLD = Campo(this, "edtLD", true);
    edtE = Campo(this, "edtE", false);
    labCV = new QLabel(QStringLiteral("Crédito"), this);
    labCV->setObjectName(QStringLiteral("labCV"));
    cmdConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdConfirmar->setObjectName(QStringLiteral("cmdConfirmar"));
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    grade->addWidget(edtP, 0, 1);
    grade->addWidget(edtNP, 0, 2);
    grade->addWidget(labCV, 1, 0);
    grade->addWidget(edtLC, 1, 1);
    grade->addWidget(edtCR, 1, 2);
    grade->addWidget(edtLD, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Entrada:"), this), 2, 0);
    grade->addWidget(edtE, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdConfirmar);
    botoes->addWidget(cmdCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);

    connect(cmdConfirmar, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Confirmar(); }); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Cancelar(); }); });
}

TfrmLCredito::~TfrmLCredito() {
    if (retornoEntrada) *retornoEntrada = edtE->text();
}

void TfrmLCredito::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmLCredito::FormActivate() {
    ativado_ = true;
    const int p_id = edtP->text().trimmed().toInt();
    edtNP->setText(TTab_CLIENTE::PNOME(p_id));
    Moeda limite;
    {
        TNQuery q(QStringLiteral("select p_limite from cliente where p_id=") + NumeroSQL(p_id));
        if (!q.Eof()) limite = q.Fields(0).AsMoeda();
    }
    const Moeda aberto = TdmoB::Total_CR_Cliente(p_id);
    edtLC->setText(FormataValorVirgula(limite));
    edtCR->setText(FormataValorVirgula(aberto));
    edtLD->setText(FormataValorVirgula(limite - aberto));
    edtE->setFocus();
    edtE->selectAll();
}

void TfrmLCredito::Confirmar() {
    Moeda valor;
    if (!Moeda::DeTexto(edtE->text().trimmed(), valor)) {
        MostraMensagem(QStringLiteral("Entrada Inválida."));
        return;
    }
    accept();
}

void TfrmLCredito::Cancelar() {
    edtE->setText(QStringLiteral("-1"));
    reject();
}

Moeda EntradaDoDialogo(const QString& texto, Moeda entrada) {
    Moeda valor;
    if (!Moeda::DeTexto(texto.trimmed(), valor) || valor < Moeda()) return entrada;
    return valor;
}

namespace NotaS {

Moeda AbreLimiteCredito(int p_id, QChar es, Moeda entrada) {
    auto digitado = std::make_shared<QString>(QStringLiteral("-1"));
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TfrmLCredito>();
        f->retornoEntrada = digitado;
        f->edtP->setText(QString::number(p_id));
        f->edtE->setText(FormataValorVirgula(entrada));
        if (es == u'E') {
            for (QWidget* w : {static_cast<QWidget*>(f->edtLC), static_cast<QWidget*>(f->edtCR),
                               static_cast<QWidget*>(f->edtLD), static_cast<QWidget*>(f->labCV)})
                w->hide();
        }
        return f;
    });
    return EntradaDoDialogo(*digitado, entrada);
}

} // namespace NotaS
