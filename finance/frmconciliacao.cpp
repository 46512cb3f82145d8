#include "finance/frmconciliacao.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/zorbdbgrid.h"
#include "finance/conciliacao.h"
#include "shell/botoes_figura.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QStringList TitulosConciliacoes{QStringLiteral("Código"), QStringLiteral("Data"),
                                      QStringLiteral("Usuário")};
const QStringList TitulosSaldos{QStringLiteral("Caixa/Banco"),    QStringLiteral("Saldo Anterior"),
                                QStringLiteral("Total Entradas"), QStringLiteral("Total Saídas"),
                                QStringLiteral("Saldo Final"),    QStringLiteral("Conferência")};

QLineEdit* Total(QWidget* pai, const char* nome) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::ClickFocus);
    campo->setAlignment(Qt::AlignRight);
    return campo;
}

QStandardItem* Celula(const QString& texto, bool numero = false) {
    auto* item = new QStandardItem(texto);
    item->setEditable(false);
    if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Red for a negative total, the normal text colour otherwise.
void MostraTotal(QLineEdit* campo, Moeda valor) {
    campo->setText(FormataValorMilhar(valor));
    campo->setStyleSheet(valor < Moeda() ? QStringLiteral("color: red;") : QString());
}

} // namespace

TfrmCaixaCons::TfrmCaixaCons(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCaixaCons"));
    setWindowTitle(QStringLiteral("Conciliação de Caixas"));
    resize(820, 560);

    auto grade = [this](const char* nome) {
        auto* g = new TZorbDBGrid(this);
        g->setObjectName(QLatin1String(nome));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    grdCon = grade("grdCon");
    grdSaldos = grade("grdSaldos");

    auto* grupoCon = new QGroupBox(QStringLiteral("Conciliações"), this);
    (new QVBoxLayout(grupoCon))->addWidget(grdCon);
    auto* grupoSaldos = new QGroupBox(QStringLiteral("Saldos do Fechamento Selecionado"), this);
    auto* saldos = new QVBoxLayout(grupoSaldos);
    saldos->addWidget(grdSaldos, 1);
    edtTotalAnterior = Total(grupoSaldos, "edtTotalAnterior");
    edtTotalEntradas = Total(grupoSaldos, "edtTotalEntradas");
    edtTotalSaidas = Total(grupoSaldos, "edtTotalSaidas");
    edtTotalFinal = Total(grupoSaldos, "edtTotalFinal");
    auto* totais = new QGridLayout;
    const std::pair<const char*, QLineEdit*> campos[] = {{"Total Anterior", edtTotalAnterior},
                                                         {"Total Entradas", edtTotalEntradas},
                                                         {"Total Saídas", edtTotalSaidas},
                                                         {"Total Final", edtTotalFinal}};
    int coluna = 0;
    for (const auto& [titulo, campo] : campos) {
        totais->addWidget(new QLabel(QString::fromUtf8(titulo), grupoSaldos), 0, coluna);
        totais->addWidget(campo, 1, coluna++);
    }
    saldos->addLayout(totais);

    cmdFazer = BotaoPapel(this, "cmdFazer", QStringLiteral("Fazer Conciliação"), FiguraConfirma,
                          QStyle::SP_DialogApplyButton);
    cmdDesfazer = BotaoPapel(this, "cmdDesfazer", QStringLiteral("Desfazer Conciliação"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    cmdFechar =
        BotaoPapel(this, "cmdFechar", QStringLiteral("&Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdFazer);
    botoes->addWidget(cmdDesfazer);
    botoes->addWidget(cmdFechar);
    botoes->addStretch();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grupoCon, 2);
    tudo->addWidget(grupoSaldos, 3);
    tudo->addLayout(botoes);

    conciliacoes_ = std::make_unique<QStandardItemModel>();
    conciliacoes_->setHorizontalHeaderLabels(TitulosConciliacoes);
    grdCon->setModel(conciliacoes_.get());
    saldos_ = std::make_unique<QStandardItemModel>();
    saldos_->setHorizontalHeaderLabels(TitulosSaldos);
    grdSaldos->setModel(saldos_.get());
    grdSaldos->setColumnWidth(0, 200);
    for (int i = 1; i < TitulosSaldos.size(); ++i)
        grdSaldos->setColumnWidth(i, 110);

    connect(grdCon->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!carregando_) Protegido(&TfrmCaixaCons::CarregaSaldos);
    });
    connect(cmdFazer, &QPushButton::clicked, this, [this] { Protegido(&TfrmCaixaCons::cmdFazerClick); });
    connect(cmdDesfazer, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCaixaCons::cmdDesfazerClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCaixaCons::~TfrmCaixaCons() {
    grdCon->setModel(nullptr);
    grdSaldos->setModel(nullptr);
}

template <typename Metodo> void TfrmCaixaCons::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCaixaCons::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmCaixaCons::FormActivate);
}

void TfrmCaixaCons::FormActivate() {
    Atualiza();
}

// The list again on its last row, without reacting to the move, then that reconciliation's totals.
void TfrmCaixaCons::Atualiza() {
    carregando_ = true;
    conciliacoes_->removeRows(0, conciliacoes_->rowCount());
    {
        TNQuery q(Conciliacao::SQLLista());
        for (; !q.Eof(); q.Next())
            conciliacoes_->appendRow({Celula(QString::number(q.Fields(0).AsInteger()), true),
                                      Celula(q.Fields(1).AsDate().toString(QStringLiteral("dd/MM/yyyy"))),
                                      Celula(QString::number(q.Fields(2).AsInteger()), true)});
    }
    if (Linhas() > 0) Seleciona(Linhas() - 1);
    carregando_ = false;
    CarregaSaldos();
}

void TfrmCaixaCons::CarregaSaldos() {
    saldos_->removeRows(0, saldos_->rowCount());
    const int linha = LinhaAtual();
    const std::vector<Conciliacao::LinhaSaldo> linhas =
        linha >= 0 ? Conciliacao::Saldos(Codigo(linha)) : std::vector<Conciliacao::LinhaSaldo>{};
    for (const Conciliacao::LinhaSaldo& l : linhas) {
        auto* conferencia = Celula(l.Conferencia());
        conferencia->setTextAlignment(Qt::AlignCenter);
        if (l.Conferencia() != QLatin1String("OK")) conferencia->setForeground(Qt::red);
        saldos_->appendRow({Celula(l.nome), Celula(FormataValorMilhar(l.anterior), true),
                            Celula(FormataValorMilhar(l.entradas), true),
                            Celula(FormataValorMilhar(l.saidas), true),
                            Celula(FormataValorMilhar(l.final), true), conferencia});
    }
    const Conciliacao::Totais t = Conciliacao::Soma(linhas);
    MostraTotal(edtTotalAnterior, t.anterior);
    edtTotalEntradas->setText(FormataValorMilhar(t.entradas));
    edtTotalSaidas->setText(FormataValorMilhar(t.saidas));
    MostraTotal(edtTotalFinal, t.final);
    if (LinhasSaldos() > 0) PosicionaLinha(*grdSaldos, 0);
}

void TfrmCaixaCons::cmdFazerClick() {
    if (Conciliacao::Faz() > 0) Atualiza();
}

void TfrmCaixaCons::cmdDesfazerClick() {
    // Whatever row is selected, the newest is the one undone.
    if (Conciliacao::Desfaz()) Atualiza();
}

int TfrmCaixaCons::Linhas() const {
    return conciliacoes_->rowCount();
}

int TfrmCaixaCons::Codigo(int linha) const {
    // The key the list was filled with, not anything typed.
    return conciliacoes_->index(linha, 0).data().toInt();
}

void TfrmCaixaCons::Seleciona(int linha) {
    PosicionaLinha(*grdCon, linha);
}

int TfrmCaixaCons::LinhaAtual() const {
    return ::LinhaAtual(*grdCon);
}

int TfrmCaixaCons::LinhasSaldos() const {
    return saldos_->rowCount();
}

QString TfrmCaixaCons::TextoSaldo(int linha, const QString& titulo) const {
    const int coluna = TitulosSaldos.indexOf(titulo);
    if (linha < 0 || linha >= LinhasSaldos() || coluna < 0) return {};
    return saldos_->item(linha, coluna)->text();
}
