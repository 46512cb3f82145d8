#include "notes/frmentrada.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "finance/dmob_financeiro.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The grey of the read-only figures; the free limit turns red when nothing is left.
const QColor CinzaCampo(192, 192, 192);
const QColor VermelhoCampo(Qt::red);

QLineEdit* Campo(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) {
        QPalette cores = e->palette();
        cores.setColor(QPalette::Base, CinzaCampo);
        e->setPalette(cores);
    }
    return e;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, QWidget* campo) {
    auto* l = new QLabel(texto, pai);
    l->setBuddy(campo);
    return l;
}

} // namespace

TfrmLCredito::TfrmLCredito(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("TfrmLCredito"));
    setWindowTitle(QStringLiteral("Checagem de Limite e Entrada"));
    edtP = Campo(this, "edtP", true);
    edtNP = Campo(this, "edtNP", true);
    edtLC = Campo(this, "edtLC", true);
    edtCR = Campo(this, "edtCR", true);
    edtLD = Campo(this, "edtLD", true);
    edtE = Campo(this, "edtE", false);
    edtE->setText(QStringLiteral("0,00"));
    labCV = new QLabel(this);
    labCV->setObjectName(QStringLiteral("labCV"));
    labCV->setAlignment(Qt::AlignCenter);
    labCV->setWordWrap(true);
    cmdOk = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true); // Enter confirms
    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));

    auto* grade = new QGridLayout;
    grade->addWidget(Rotulo(this, QStringLiteral("Cliente"), edtP), 0, 0);
    grade->addWidget(edtP, 0, 1);
    grade->addWidget(edtNP, 0, 2, 1, 2);
    const struct {
        const char* rotulo;
        QLineEdit* campo;
    } figuras[] = {{"Limite de Crédito", edtLC}, {"Contas a Receber", edtCR}, {"Limite Disponível", edtLD}};
    int linha = 1;
    for (const auto& f : figuras) {
        QLabel* l = Rotulo(this, QString::fromUtf8(f.rotulo), f.campo);
        grade->addWidget(l, linha, 0);
        grade->addWidget(f.campo, linha++, 1);
        rotulosCredito_.push_back(l); // hidden with its field in the down-payment-only use
    }
    grade->addWidget(labCV, linha++, 0, 1, 4);
    grade->addWidget(Rotulo(this, QStringLiteral("Entrada"), edtE), linha, 0);
    grade->addWidget(edtE, linha, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);

    connect(cmdOk, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Confirmar(); }); });
    connect(cmdC, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Cancelar(); }); });
}

TfrmLCredito::~TfrmLCredito() {
    if (retornoEntrada) *retornoEntrada = edtE->text();
}

void TfrmLCredito::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmLCredito::SoEntrada() {
    for (QWidget* w : {static_cast<QWidget*>(edtLC), static_cast<QWidget*>(edtCR),
                       static_cast<QWidget*>(edtLD), static_cast<QWidget*>(labCV)})
        w->hide();
    for (QLabel* l : rotulosCredito_)
        l->hide();
}

void TfrmLCredito::FormActivate() {
    ativado_ = true;
    const int p_id = InteiroDigitado(edtP->text());
    edtNP->setText(TTab_CLIENTE::PNOME(p_id));
    // A person without a limit (null) has none to spend: 0.
    Moeda limite;
    {
        TNQuery q(QStringLiteral("select p_limite from cliente where p_id=") + NumeroSQL(p_id));
        if (!q.Eof() && !q.Fields(0).IsNull()) limite = q.Fields(0).AsMoeda();
    }
    const Moeda aberto = TdmoB::Total_CR_Cliente(p_id);
    const Moeda disponivel = limite - aberto;
    edtLC->setText(FormataValorVirgula(limite));
    edtCR->setText(FormataValorVirgula(aberto));
    edtLD->setText(FormataValorVirgula(disponivel));
    QPalette cores = edtLD->palette();
    cores.setColor(QPalette::Base, disponivel > Moeda(0) ? CinzaCampo : VermelhoCampo);
    edtLD->setPalette(cores);
    labCV->clear();
    if (disponivel <= Moeda(0))
        labCV->setText(QStringLiteral(
            "O Limite de Credito desse cliente foi atingido.\nEssa venda só podera ser a vista."));
    edtE->setFocus();
    edtE->selectAll();
}

void TfrmLCredito::Confirmar() {
    // Not a number counts as -1: refused like a negative entry.
    // A down payment is money: reais and centavos; a fraction of a cent is told in words.
    const QString invalida = QStringLiteral("Entrada Inválida.");
    Moeda valor;
    if (!LeCentavosDigitados(edtE->text(), valor)) {
        MostraMensagem(MotivoCentavosRecusados(edtE->text(), invalida));
        return;
    }
    if (valor < Moeda(0)) {
        MostraMensagem(invalida);
        return;
    }
    accept();
}

void TfrmLCredito::Cancelar() {
    reject();
}

void TfrmLCredito::reject() {
    // Escape too answers "-1".
    edtE->setText(QStringLiteral("-1"));
    QDialog::reject();
}

Moeda EntradaDoDialogo(const QString& texto, Moeda entrada) {
    Moeda valor;
    if (!LeCentavosDigitados(texto, valor) || valor < Moeda()) return entrada;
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
        if (es == u'E') f->SoEntrada();
        return f;
    });
    return EntradaDoDialogo(*digitado, entrada);
}

} // namespace NotaS
