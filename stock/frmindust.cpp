#include "stock/frmindust.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/localiza.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/grade_estoque.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename W> W* Nomeado(W* w, const char* nome) {
    w->setObjectName(QLatin1String(nome));
    return w;
}

TZorbDBGrid* Grade(QWidget* pai, const char* nome) {
    auto* g = Nomeado(new TZorbDBGrid(pai), nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

} // namespace

TfrmIndust::TfrmIndust(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmIndust"));
    setWindowTitle(QStringLiteral("Industrialização por Encomenda"));
    resize(900, 620);
    auto* principal = new QVBoxLayout(this);
    auto* topo = Nomeado(new QLabel(QStringLiteral("Industrialização por Encomenda"), this), "frmTopo1");
    topo->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;padding:4px"));
    principal->addWidget(topo);

    auto* filtros = new QHBoxLayout;
    auto* form = new QFormLayout;
    cboT = Nomeado(new QComboBox(this), "cboT");
    cboT->addItems({QStringLiteral("Todos"), QStringLiteral("Contratação de Serviço"),
                    QStringLiteral("Prestação de Serviço")});
    form->addRow(QStringLiteral("Filtrar processos pelo TIPO"), cboT);
    cboS = Nomeado(new QComboBox(this), "cboS");
    cboS->addItems({QStringLiteral("Todos"), QStringLiteral("Abertos"), QStringLiteral("Fechados")});
    cboS->setCurrentIndex(1);
    form->addRow(QStringLiteral("Filtrar processos pela SITUAÇÃO"), cboS);
    filtros->addLayout(form);
    cmdConsultar = Nomeado(new QPushButton(QStringLiteral("Filtrar uma Pessoa"), this), "cmdConsultar");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Listagens"), this), "BitBtn1");
    filtros->addWidget(cmdConsultar);
    filtros->addWidget(BitBtn1);
    filtros->addStretch();
    principal->addLayout(filtros);

    grd = Grade(this, "grd");
    principal->addWidget(grd, 1);
    ZorbDBGrid1 = Grade(this, "ZorbDBGrid1");
    principal->addWidget(ZorbDBGrid1, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    cmdF = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "cmdF");
    rodape->addWidget(cmdF);
    principal->addLayout(rodape);

    PopupMenu1 = Nomeado(new QMenu(this), "PopupMenu1");
    const auto item = [this](QMenu* menu, const QString& texto, void (TfrmIndust::*metodo)()) {
        connect(menu->addAction(texto), &QAction::triggered, this, [this, metodo] { Protegido(metodo); });
    };
    item(PopupMenu1, QStringLiteral("Adicionar material"), &TfrmIndust::AdicionarMaterialClick);
    item(PopupMenu1, QStringLiteral("Remover material selecionado"), &TfrmIndust::RemoverMaterialClick);
    item(PopupMenu1, QStringLiteral("Transferir material para outro processo"),
         &TfrmIndust::TransferirMaterialClick);
    item(PopupMenu1, QStringLiteral("Fechar Processo"), &TfrmIndust::FecharProcessoClick);
    item(PopupMenu1, QStringLiteral("Fechar todos os processos vazios"), &TfrmIndust::FecharVaziosClick);
    ZorbDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ZorbDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ZorbDBGrid1->viewport()->mapToGlobal(p)); });
    PopupMenu2 = Nomeado(new QMenu(this), "PopupMenu2");
    item(PopupMenu2, QStringLiteral("Estoque do processo selecionado"), &TfrmIndust::EstoqueProcessoClick);

    connect(cboT, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmIndust::AtualizaProcessos); });
    connect(cboS, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmIndust::AtualizaProcessos); });
    connect(cmdConsultar, &QPushButton::clicked, this, [this] { Protegido(&TfrmIndust::cmdConsultarClick); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PopupMenu2->popup(QCursor::pos()); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
}

template <typename Metodo> void TfrmIndust::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmIndust::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmIndust::AtualizaProcessos);
}

QString TfrmIndust::SqlProcessos() const {
    QString filtro;
    if (cboT->currentIndex() == 1) filtro += QStringLiteral(" and ind_tipo='C'");
    if (cboT->currentIndex() == 2) filtro += QStringLiteral(" and ind_tipo='P'");
    if (cboS->currentIndex() == 1) filtro += QStringLiteral(" and ind_situacao='A'");
    if (cboS->currentIndex() == 2) filtro += QStringLiteral(" and ind_situacao='F'");
    if (p_id != 0) filtro += QStringLiteral(" and a.p_id=") + QString::number(p_id);
    return QStringLiteral(
               "select a.*,b.p_nome,case when a.ind_tipo='P' then 'Prestação' else 'Contratação' end "
               "as tipo,case when a.ind_situacao='A' then 'Aberto' else 'Fechado' end as situacao "
               "from industrializacao_pro a,cliente b where a.p_id=b.p_id and ind_cfop "
               "in(1901,5901,2901,6901)") +
           filtro + QStringLiteral(" order by ind_processo");
}

void TfrmIndust::AtualizaProcessos() {
    if (!Bdfb) return;
    AbreGradeEstoque(grd, SqlProcessos(),
                     {{"IND_PROCESSO", QStringLiteral("N° Processo")},
                      {"TIPO", QStringLiteral("Tipo")},
                      {"P_ID", QStringLiteral("Pessoa")},
                      {"P_NOME", QStringLiteral("Nome da Pessoa")},
                      {"SITUACAO", QStringLiteral("Situação")}});
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmIndust::AtualizaMateriais); });
    // The newest process selected.
    if (LinhasEstoque(grd) > 0) grd->setCurrentIndex(grd->model()->index(LinhasEstoque(grd) - 1, 0));
    AtualizaMateriais();
}

void TfrmIndust::AtualizaMateriais() {
    const int processo = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO")).toInt();
    AbreGradeEstoque(
        ZorbDBGrid1,
        QStringLiteral("select a.*,b.mat_id,b.mat_descricao,cast(a.ind_custo as numeric(18,6)) as "
                       "custo6 from industrializacao a,materiais b where a.mat_pk=b.mat_pk and "
                       "ind_processo=") +
            QString::number(processo) + QStringLiteral(" order by b.mat_id"),
        {{"MAT_ID", QStringLiteral("Ítem")},
         {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
         {"IND_QUANT", QStringLiteral("Quantidade")},
         {"IND_QUANT_R", QStringLiteral("Reservado")},
         {"CUSTO6", QStringLiteral("Custo Unitário")}});
    if (LinhasEstoque(ZorbDBGrid1) > 0) ZorbDBGrid1->setCurrentIndex(ZorbDBGrid1->model()->index(0, 0));
}

std::optional<Processos::Processo> TfrmIndust::ProcessoAtual() const {
    const QString numero = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO"));
    if (numero.isEmpty()) return std::nullopt;
    return Processos::LeProcesso(numero.toInt());
}

QString TfrmIndust::MaterialAtual() const {
    return CelulaEstoque(ZorbDBGrid1, QStringLiteral("MAT_ID"));
}

void TfrmIndust::cmdConsultarClick() {
    if (p_id != 0) {
        p_id = 0;
        cmdConsultar->setText(QStringLiteral("Filtrar uma Pessoa"));
        AtualizaProcessos();
        return;
    }
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), QString(), false) != u'L' || id == 0) return;
    p_id = id;
    cmdConsultar->setText(QStringLiteral("Limpar Filtragem da Pessoa"));
    AtualizaProcessos();
}

namespace {
Processos::Movimento MovimentoIndust(const Processos::Processo& p) {
    return {p, p.tipo.isEmpty() ? QChar(u'C') : p.tipo.at(0)};
}
} // namespace

void TfrmIndust::AdicionarMaterialClick() {
    const auto p = ProcessoAtual();
    if (!p || !Processos::ConfereSenha(senha)) return;
    QString mat;
    if (LocalizaMaterial(mat, QStringLiteral("mat_ativo=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    if (Processos::AdicionaMaterial(MovimentoIndust(*p), mat)) AtualizaMateriais();
}

void TfrmIndust::RemoverMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::ConfereSenha(senha)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (linha && Processos::RemoveMaterial(MovimentoIndust(*p), mat, linha->quant, true)) AtualizaMateriais();
}

void TfrmIndust::TransferirMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::ConfereSenha(senha)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (!linha) return;
    Processos::RegrasDestino regras;
    regras.mesmoTipo = true;
    if (Processos::TransfereMaterial(MovimentoIndust(*p), mat, linha->quant, linha->custo, regras, senha))
        AtualizaMateriais();
}

void TfrmIndust::FecharProcessoClick() {
    const auto p = ProcessoAtual();
    if (p && Processos::FechaProcesso(p->numero)) AtualizaProcessos();
}

void TfrmIndust::FecharVaziosClick() {
    Processos::FechaProcessosVazios();
    AtualizaProcessos();
}

void TfrmIndust::EstoqueProcessoClick() {
    const auto p = ProcessoAtual();
    if (p) Processos::ListaEstoqueProcesso(p->numero);
}
