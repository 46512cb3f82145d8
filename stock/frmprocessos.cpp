#include "stock/frmprocessos.h"

#include "core/aborta.h"
#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/localiza.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/grade_estoque.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

void TfrmProcessos::Executa(const std::function<void()>& acao) {
    ExecutaProtegido(acao);
}

void TfrmProcessos::Liga(QMenu* menu, const QString& texto, const std::function<void()>& acao) {
    connect(menu->addAction(texto), &QAction::triggered, this, acao);
}

TZorbDBGrid* TfrmProcessos::Grade(const char* nome) {
    auto* g = Nomeado(new TZorbDBGrid(this), nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

QVBoxLayout* TfrmProcessos::MontaTopo(const char* nome, const QString& titulo, int largura, int altura) {
    setObjectName(QLatin1String(nome));
    setWindowTitle(titulo);
    resize(largura, altura);
    auto* principal = new QVBoxLayout(this);
    auto* topo = Nomeado(new QLabel(titulo, this), "frmTopo1");
    topo->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;padding:4px"));
    principal->addWidget(topo);
    return principal;
}

QComboBox* TfrmProcessos::MontaSituacao() {
    cboS = Nomeado(new QComboBox(this), "cboS");
    cboS->addItems({QStringLiteral("Todos"), QStringLiteral("Abertos"), QStringLiteral("Fechados")});
    cboS->setCurrentIndex(1);
    return cboS;
}

void TfrmProcessos::MontaRodape(QVBoxLayout* principal) {
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    cmdF = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "cmdF");
    rodape->addWidget(cmdF);
    principal->addLayout(rodape);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmProcessos::LigaMenu(TZorbDBGrid* grade, QMenu* menu) {
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this,
            [grade, menu](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
}

void TfrmProcessos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmProcessos::Recarrega);
}

void TfrmProcessos::AbreProcessos(const QString& sql, const QList<QPair<QString, QString>>& titulos,
                                  bool ultimo) {
    AbreGradeEstoque(grd, sql, titulos);
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmProcessos::AtualizaMateriais); });
    const int linhas = LinhasEstoque(grd);
    if (linhas > 0) grd->setCurrentIndex(grd->model()->index(ultimo ? linhas - 1 : 0, 0));
    AtualizaMateriais();
}

std::optional<Processos::Processo> TfrmProcessos::ProcessoAtual() const {
    const QString numero = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO"));
    if (numero.isEmpty()) return std::nullopt;
    return Processos::LeProcesso(numero.toInt());
}

QString TfrmProcessos::MaterialAtual() const {
    return CelulaEstoque(gradeMateriais, QStringLiteral("MAT_ID"));
}

void TfrmProcessos::cmdConsultarClick() {
    if (p_id != 0) {
        p_id = 0;
        cmdConsultar->setText(QStringLiteral("Filtrar uma Pessoa"));
        Recarrega();
        return;
    }
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), QString(), false) != u'L' || id == 0) return;
    p_id = id;
    cmdConsultar->setText(QStringLiteral("Limpar Filtragem da Pessoa"));
    Recarrega();
}

void TfrmProcessos::AdicionarMaterialClick() {
    const auto p = ProcessoAtual();
    if (!p || !Processos::Autoriza(autorizado)) return;
    QString mat;
    if (LocalizaMaterial(mat, QStringLiteral("mat_ativo=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    if (Processos::AdicionaMaterial(MovimentoDe(*p), mat)) AtualizaMateriais();
}

void TfrmProcessos::RemoverMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::Autoriza(autorizado)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (linha && Processos::RemoveMaterial(MovimentoDe(*p), mat, linha->quant)) AtualizaMateriais();
}

void TfrmProcessos::TransferirMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::Autoriza(autorizado)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (linha &&
        Processos::TransfereMaterial(MovimentoDe(*p), mat, linha->quant, linha->custo, regrasDestino))
        AtualizaMateriais();
}

void TfrmProcessos::FecharProcessoClick() {
    // No manual change: the screen's authorization waits for one (EscritaForaDaOperacao).
    const EscritaForaDaOperacao fora(*Bdfb);
    const auto p = ProcessoAtual();
    if (p && Processos::FechaProcesso(p->numero)) Recarrega();
}

void TfrmProcessos::FecharVaziosClick() {
    const EscritaForaDaOperacao fora(*Bdfb);
    Processos::FechaProcessosVazios();
    Recarrega();
}

void TfrmProcessos::EstoqueProcessoClick() {
    const auto p = ProcessoAtual();
    if (p) Processos::ListaEstoqueProcesso(p->numero);
}
