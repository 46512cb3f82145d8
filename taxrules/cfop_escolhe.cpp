#include "taxrules/cfop_escolhe.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The place boxes a CFOP answers to; family codes of a whole direction (2000, 3000, 4000-5000, 6000,
// 7000) answer to none.
bool FaixaMarcada(int cfop, bool interno, bool interestadual, bool exterior) {
    if (cfop < 2000 || (cfop >= 5001 && cfop <= 5999)) return interno;
    if ((cfop >= 2001 && cfop <= 2999) || (cfop >= 6001 && cfop <= 6999)) return interestadual;
    if ((cfop >= 3001 && cfop <= 3999) || cfop >= 7001) return exterior;
    return false;
}

QDate DataDoCampo(const QLineEdit* edt) {
    return QDate::fromString(edt->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TfrmEscolheCfop::TfrmEscolheCfop(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmEscolheCfop"));
    setWindowTitle(QStringLiteral("CFOPs"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);

    const auto data = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background-color: silver;"));
        return e;
    };
    edtD1 = data("edtD1");
    edtD2 = data("edtD2");

    auto* grupoES = new QGroupBox(this);
    grupoES->setObjectName(QStringLiteral("radES"));
    radES = new QButtonGroup(this);
    auto* linhasES = new QVBoxLayout(grupoES);
    const QString rotulosES[] = {QStringLiteral("Entradas"), QStringLiteral("Saídas"),
                                 QStringLiteral("Entradas e Saídas")};
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(rotulosES[k], grupoES);
        radES->addButton(r, k);
        linhasES->addWidget(r);
    }
    radES->button(Saidas)->setChecked(true);

    const auto caixa = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        c->setChecked(true);
        return c;
    };
    chbOi = caixa("chbOi", QStringLiteral("Operações Internas"));
    chbOf = caixa("chbOf", QStringLiteral("Operações Interestaduais"));
    chbOe = caixa("chbOe", QStringLiteral("Operações Exterior"));

    chk = new QListWidget(this);
    chk->setObjectName(QStringLiteral("chk"));
    chk->setStyleSheet(QStringLiteral("QListWidget { background-color: teal; color: white; }"));
    chk->setMinimumSize(460, 260);

    const auto pequeno = [this](const char* nome, const QString& dica, QStyle::StandardPixmap figura) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        b->setIcon(style()->standardIcon(figura));
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton1 = pequeno("SpeedButton1", QStringLiteral("Marcar todos"), QStyle::SP_DialogYesButton);
    SpeedButton2 = pequeno("SpeedButton2", QStringLiteral("Desmarcar todos"), QStyle::SP_DialogNoButton);

    cmdOk = new QPushButton(QStringLiteral("Seguir"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    cmdC->setAutoDefault(false);

    auto* datas = new QGridLayout;
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 0, 0);
    datas->addWidget(new QLabel(QStringLiteral("Data Final"), this), 0, 1);
    datas->addWidget(edtD1, 1, 0);
    datas->addWidget(edtD2, 1, 1);
    auto* caixas = new QVBoxLayout;
    caixas->addWidget(chbOi);
    caixas->addWidget(chbOf);
    caixas->addWidget(chbOe);
    caixas->addStretch();
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(grupoES);
    filtros->addLayout(caixas);
    auto* marcas = new QVBoxLayout;
    marcas->addWidget(SpeedButton1);
    marcas->addWidget(SpeedButton2);
    marcas->addStretch();
    auto* lista = new QHBoxLayout;
    lista->addWidget(chk, 1);
    lista->addLayout(marcas);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(datas);
    tudo->addLayout(filtros);
    tudo->addLayout(lista, 1);
    tudo->addLayout(botoes);
    tudo->setSizeConstraint(QLayout::SetFixedSize);

    connect(radES, &QButtonGroup::idClicked, this, [this] { Protegido(&TfrmEscolheCfop::MontaLista); });
    for (QCheckBox* c : {chbOi, chbOf, chbOe})
        connect(c, &QCheckBox::clicked, this, [this] { Protegido(&TfrmEscolheCfop::MontaLista); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Protegido(&TfrmEscolheCfop::SpeedButton1Click); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { Protegido(&TfrmEscolheCfop::SpeedButton2Click); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Protegido(&TfrmEscolheCfop::cmdOkClick); });
    connect(cmdC, &QPushButton::clicked, this, [this] { Protegido(&TfrmEscolheCfop::cmdCClick); });
}

TfrmEscolheCfop::~TfrmEscolheCfop() = default;

template <typename Metodo> void TfrmEscolheCfop::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmEscolheCfop::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmEscolheCfop::FormActivate);
}

void TfrmEscolheCfop::FormActivate() {
    aberto_ = true;
    MontaLista();
}

void TfrmEscolheCfop::MontaLista() {
    chk->clear();
    const QDate d1 = DataDoCampo(edtD1);
    const QDate d2 = DataDoCampo(edtD2);
    QString es;
    if (radES->checkedId() == Entradas) es = QStringLiteral("E");
    if (radES->checkedId() == Saidas) es = QStringLiteral("S");

    QStringList cfops;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select distinct b.itn_cfop from notas a,itemns b where a.not_id=b.not_id ") +
            (es.isEmpty() ? QString() : QStringLiteral("and a.not_es=\"%1\" ").arg(es)) +
            QStringLiteral("and ") + PeriodoSQL(QStringLiteral("a.not_dh"), d1, d2) +
            QStringLiteral(" order by 1"),
        &cfops);
    QStringList cabecalhos;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select distinct fis_cfop from notas where ") +
            PeriodoSQL(QStringLiteral("not_dh"), d1, d2) +
            (es.isEmpty() ? QString() : QStringLiteral(" and not_es=\"%1\"").arg(es)) +
            QStringLiteral(" order by 1"),
        &cabecalhos);
    for (const QString& c : cabecalhos)
        if (!cfops.contains(c)) cfops.append(c);

    QStringList mantidos;
    for (const QString& c : cfops) {
        // A header without CFOP is no CFOP to choose.
        if (c.isEmpty()) continue;
        if (FaixaMarcada(c.toInt(), chbOi->isChecked(), chbOf->isChecked(), chbOe->isChecked()))
            mantidos.append(c);
    }
    mantidos.sort();
    for (const QString& c : mantidos) {
        auto* linha =
            new QListWidgetItem(c + QStringLiteral(" - ") + TCfopClass::descricaoCfop(c.toInt()), chk);
        linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
        linha->setCheckState(Qt::Checked);
    }
}

void TfrmEscolheCfop::MarcaTodos(bool marcado) {
    for (int k = 0; k < chk->count(); ++k)
        chk->item(k)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TfrmEscolheCfop::SpeedButton1Click() {
    MarcaTodos(true);
}

void TfrmEscolheCfop::SpeedButton2Click() {
    MarcaTodos(false);
}

void TfrmEscolheCfop::cmdOkClick() {
    QString escolhidos;
    for (int k = 0; k < chk->count(); ++k)
        if (chk->item(k)->checkState() == Qt::Checked) escolhidos += chk->item(k)->text().left(4) + u',';
    if (!escolhidos.isEmpty()) escolhidos[escolhidos.size() - 1] = u' ';
    resultado = escolhidos;
    accept();
}

void TfrmEscolheCfop::cmdCClick() {
    resultado.clear();
    reject();
}

QString TdmoB::EscolheCfops(const QDateTime& d1, const QDateTime& d2) {
    QString escolhidos;
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TfrmEscolheCfop>();
        form->edtD1->setText(FormataData(d1.date()));
        form->edtD2->setText(FormataData(d2.date()));
        // The form is freed before the opener returns.
        QObject::connect(form.get(), &QDialog::finished, [&escolhidos, f = form.get()](int resposta) {
            escolhidos = resposta == QDialog::Accepted ? f->resultado : QString();
        });
        return form;
    });
    return escolhidos;
}
