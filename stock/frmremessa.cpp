#include "stock/frmremessa.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/instalacao.h"
#include "stock/grade_estoque.h"
#include "stock/remessas.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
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

const QString SqlEstoques =
    QStringLiteral("select est_id,est_id||\" - \"||est_nome as est_nome from estoques");

// A stock place chosen from the list, `proposto` shown first; false when abandoned.
bool EscolheEstoque(int proposto, const QString& titulo, int& est_id) {
    est_id = proposto;
    return Localiza2(est_id, Bdfb->FDCon, QStringLiteral("est_id"), QStringLiteral("est_nome"), SqlEstoques,
                     titulo, false) == u'L';
}

// An active material of the NCM of `mat_id`, `mat_id` shown first.
bool EscolheMesmoNCM(const QString& mat_id, const QString& titulo, QString& escolhido) {
    const QString ncm =
        Bdfb->SelectUmValor(QStringLiteral("select mat_ncm from materiais where mat_id=\"") + mat_id + u'"');
    return LocalizaMaterial(escolhido, QStringLiteral("mat_ativo=\"S\" and mat_ncm=\"") + ncm + u'"', titulo,
                            false, mat_id, 0) == u'L';
}

} // namespace

TfrmRemessa::TfrmRemessa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmRemessa"));
    setWindowTitle(QStringLiteral("Remessas Pendentes"));
    resize(1000, 700);
    auto* principal = new QVBoxLayout(this);
    auto* topo = Nomeado(new QLabel(QStringLiteral("Remessas Pendentes"), this), "frmTopo1");
    topo->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;padding:4px"));
    principal->addWidget(topo);

    auto* filtros = new QHBoxLayout;
    auto* form = new QFormLayout;
    cboT = Nomeado(new QComboBox(this), "cboT");
    for (const Remessas::TipoRemessa& t : Remessas::Tipos())
        cboT->addItem(t.texto);
    cboT->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("Filtrar processos pelo TIPO"), cboT);
    cboS = Nomeado(new QComboBox(this), "cboS");
    cboS->addItems({QStringLiteral("Todos"), QStringLiteral("Abertos"), QStringLiteral("Fechados")});
    cboS->setCurrentIndex(1);
    form->addRow(QStringLiteral("Filtrar processos pela SITUAÇÃO"), cboS);
    filtros->addLayout(form);
    auto* radO = Nomeado(new QGroupBox(QStringLiteral("Ordenar Processos"), this), "radO");
    auto* lo = new QVBoxLayout(radO);
    radNumero = new QRadioButton(QStringLiteral("por Número"), radO);
    radPessoa = new QRadioButton(QStringLiteral("por Pessoa"), radO);
    radNumero->setChecked(true);
    lo->addWidget(radNumero);
    lo->addWidget(radPessoa);
    filtros->addWidget(radO);
    cmdConsultar = Nomeado(new QPushButton(QStringLiteral("Filtrar uma Pessoa"), this), "cmdConsultar");
    cmdFil = Nomeado(new QPushButton(QStringLiteral("Filtrar Nota"), this), "cmdFil");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Listagens"), this), "BitBtn1");
    for (auto* b : {cmdConsultar, cmdFil, BitBtn1})
        filtros->addWidget(b);
    filtros->addStretch();
    principal->addLayout(filtros);

    grd = Grade(this, "grd");
    principal->addWidget(grd, 2);
    principal->addWidget(new QLabel(QStringLiteral("Materiais do Processo"), this));
    grdE = Grade(this, "grdE");
    grdE->setMinimumHeight(220);
    principal->addWidget(grdE, 2);
    labS = new QLabel(QStringLiteral("Materiais do Processo Transferidos para Estoque Próprio"), this);
    principal->addWidget(labS);
    grdS = Grade(this, "grdS");
    principal->addWidget(grdS, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    cmdF = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "cmdF");
    rodape->addWidget(cmdF);
    principal->addLayout(rodape);

    const auto item = [this](QMenu* menu, const QString& texto, void (TfrmRemessa::*metodo)()) {
        connect(menu->addAction(texto), &QAction::triggered, this, [this, metodo] { Protegido(metodo); });
    };
    PopupMenu1 = Nomeado(new QMenu(this), "PopupMenu1");
    item(PopupMenu1, QStringLiteral("Cadastrar Substituição"), &TfrmRemessa::CadastrarSubstituicaoClick);
    item(PopupMenu1, QStringLiteral("Transferir para estoque próprio"), &TfrmRemessa::TransferirProprioClick);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("Adicionar material"), &TfrmRemessa::AdicionarMaterialClick);
    item(PopupMenu1, QStringLiteral("Remover material selecionado"), &TfrmRemessa::RemoverMaterialClick);
    item(PopupMenu1, QStringLiteral("Transferir material selecionado para outro processo"),
         &TfrmRemessa::TransferirMaterialClick);
    item(PopupMenu1, QStringLiteral("Transferir todos os materiais para outro processo"),
         &TfrmRemessa::TransferirTodosClick);
    item(PopupMenu1, QStringLiteral("Criar Processo Avulso"), &TfrmRemessa::CriarAvulsoClick);
    item(PopupMenu1, QStringLiteral("Fechar Processo Selecionado"), &TfrmRemessa::FecharProcessoClick);
    item(PopupMenu1, QStringLiteral("Fechar todos os processos vazios"), &TfrmRemessa::FecharVaziosClick);
    grdE->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdE, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(grdE->viewport()->mapToGlobal(p)); });
    mnuS = Nomeado(new QMenu(this), "mnuS");
    item(mnuS, QStringLiteral("Devolver Transferência para estoque próprio"),
         &TfrmRemessa::DevolverTransferenciaClick);
    grdS->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdS, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuS->popup(grdS->viewport()->mapToGlobal(p)); });
    PopupMenu2 = Nomeado(new QMenu(this), "PopupMenu2");
    item(PopupMenu2, QStringLiteral("Estoque do processo selecionado"), &TfrmRemessa::EstoqueProcessoClick);
    item(PopupMenu2, QStringLiteral("Estoque dos processos abertos um a um"),
         &TfrmRemessa::EstoqueUmAUmClick);
    item(PopupMenu2, QStringLiteral("Estoque total dos processos abertos"), &TfrmRemessa::EstoqueTotalClick);
    mnuFil = Nomeado(new QMenu(this), "mnuFil");
    item(mnuFil, QStringLiteral("Filtrar pelo Número"), &TfrmRemessa::FiltrarpeloNumeroClick);
    item(mnuFil, QStringLiteral("Filtrar pelo ID"), &TfrmRemessa::FiltrarpeloIDClick);

    connect(cboT, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(cboS, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(radNumero, &QRadioButton::toggled, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(cmdConsultar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmRemessa::cmdConsultarClick); });
    connect(cmdFil, &QPushButton::clicked, this, [this] { Protegido(&TfrmRemessa::cmdFilClick); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PopupMenu2->popup(QCursor::pos()); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
}

template <typename Metodo> void TfrmRemessa::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmRemessa::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmRemessa::Recarrega);
}

void TfrmRemessa::Recarrega() {
    AtualizaProcessos(true);
}

QString TfrmRemessa::SqlProcessos() const {
    return Remessas::SqlProcessos(cboT->currentIndex(), cboS->currentIndex(), p_id, not_id_fil, not_num_fil,
                                  radPessoa->isChecked());
}

void TfrmRemessa::AtualizaProcessos(bool ultimo) {
    if (!Bdfb) return;
    const QString sql =
        QStringLiteral("select x.*,case when x.ind_situacao='A' then 'Aberto' else 'Fechado' end "
                       "as situacao from (") +
        SqlProcessos() + QStringLiteral(") x");
    AbreGradeEstoque(grd, sql,
                     {{"IND_PROCESSO", QStringLiteral("N° Processo")},
                      {"IND_CFOP", QStringLiteral("Cfop")},
                      {"P_ID", QStringLiteral("Pessoa")},
                      {"P_NOME", QStringLiteral("Nome da Pessoa")},
                      {"NOTA_ID", QStringLiteral("Id Nota")},
                      {"NOT_NUM", QStringLiteral("Num. Nota")},
                      {"NOT_DH", QStringLiteral("Data Nota")},
                      {"SITUACAO", QStringLiteral("Situação")}});
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmRemessa::AtualizaMateriais); });
    const int linhas = LinhasEstoque(grd);
    if (linhas > 0) grd->setCurrentIndex(grd->model()->index(ultimo ? linhas - 1 : 0, 0));
    AtualizaMateriais();
}

void TfrmRemessa::AtualizaMateriais() {
    const int processo = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO")).toInt();
    AbreGradeEstoque(grdE, Remessas::SqlMateriais(processo),
                     {{"MAT_ID", QStringLiteral("Ítem")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
                      {"IND_QUANT", QStringLiteral("Quantidade")},
                      {"IND_CUSTO", QStringLiteral("Custo Unitário")},
                      {"VALOR_TOTAL", QStringLiteral("Valor Total")}});
    if (LinhasEstoque(grdE) > 0) grdE->setCurrentIndex(grdE->model()->index(0, 0));
    AbreGradeEstoque(grdS, Remessas::SqlTransferidos(processo),
                     {{"MAT_ID", QStringLiteral("Ítem")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
                      {"RS_QUANT_PEN", QStringLiteral("Quantidade")},
                      {"RS_CUSTO", QStringLiteral("Custo Unitário")},
                      {"VALOR_TOTAL", QStringLiteral("Valor Total")},
                      {"USU_LOGIN", QStringLiteral("Usuário")}});
    const bool mostra = LinhasEstoque(grdS) > 0;
    if (mostra) grdS->setCurrentIndex(grdS->model()->index(0, 0));
    grdS->setVisible(mostra);
    labS->setVisible(mostra);
    grdE->setMinimumHeight(mostra ? 220 : 330);
}

std::optional<Processos::Processo> TfrmRemessa::ProcessoAtual() const {
    const QString numero = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO"));
    if (numero.isEmpty()) return std::nullopt;
    return Processos::LeProcesso(numero.toInt());
}

QString TfrmRemessa::MaterialAtual() const {
    return CelulaEstoque(grdE, QStringLiteral("MAT_ID"));
}

QList<int> TfrmRemessa::ProcessosListados() const {
    QList<int> lista;
    for (int i = 0; i < LinhasEstoque(grd); ++i)
        lista << CelulaLinhaEstoque(grd, i, QStringLiteral("IND_PROCESSO")).toInt();
    return lista;
}

void TfrmRemessa::cmdConsultarClick() {
    if (p_id != 0) {
        p_id = 0;
        cmdConsultar->setText(QStringLiteral("Filtrar uma Pessoa"));
        AtualizaProcessos(true);
        return;
    }
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), QString(), false) != u'L' || id == 0) return;
    p_id = id;
    cmdConsultar->setText(QStringLiteral("Limpar Filtragem da Pessoa"));
    AtualizaProcessos(true);
}

void TfrmRemessa::cmdFilClick() {
    if (not_id_fil != 0 || not_num_fil != 0) {
        not_id_fil = 0;
        not_num_fil = 0;
        cmdFil->setText(QStringLiteral("Filtrar Nota"));
        AtualizaProcessos(true);
        return;
    }
    mnuFil->popup(cmdFil->mapToGlobal(QPoint(0, cmdFil->height())));
}

namespace {
// A positive whole number typed, or the refusal shown.
bool NumeroPositivo(const QString& titulo, const QString& invalido, int& numero) {
    Moeda valor;
    if (!PedeValor(valor, titulo, invalido, u'I', 0)) return false;
    if (valor <= Moeda(0)) {
        MostraMensagem(invalido);
        return false;
    }
    numero = static_cast<int>(valor.Bruto() / Moeda::Escala);
    return true;
}
} // namespace

void TfrmRemessa::FiltrarpeloNumeroClick() {
    if (!NumeroPositivo(QStringLiteral("Digite o Número da Nota Procurada:"),
                        QStringLiteral("Número Inválido."), not_num_fil))
        return;
    cmdFil->setText(QStringLiteral("Limpar Filtragem Nota"));
    AtualizaProcessos(true);
}

void TfrmRemessa::FiltrarpeloIDClick() {
    if (!NumeroPositivo(QStringLiteral("Digite o ID da Nota Procurada:"), QStringLiteral("ID Inválido."),
                        not_id_fil))
        return;
    cmdFil->setText(QStringLiteral("Limpar Filtragem Nota"));
    AtualizaProcessos(true);
}

void TfrmRemessa::CadastrarSubstituicaoClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty()) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (!linha) return;
    const bool terceiros = Remessas::DeTerceiros(*p);
    int destino = 0, origem = 0, quant = 0;
    if (terceiros &&
        !EscolheEstoque(2, QStringLiteral("Defina o estoque de DESTINO\rpara o ítem a ser substituido:"),
                        destino))
        return;
    if (!Remessas::PedeQuantidade(linha->quant, quant)) return;
    if (terceiros &&
        !EscolheEstoque(InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa) ? 3 : 1,
                        QStringLiteral("Defina o estoque de ORIGEM\rdo ítem substituto:"), origem))
        return;
    QString substituto;
    if (!EscolheMesmoNCM(mat, QStringLiteral("Escolha o ítem substituto:"), substituto)) return;
    Remessas::CadastraSubstituicao(*p, *linha, quant, destino, origem, substituto);
    AtualizaMateriais();
}

void TfrmRemessa::TransferirProprioClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Remessas::DeTerceiros(*p)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    int destino = 0, quant = 0;
    if (!linha || !EscolheEstoque(2, QStringLiteral("Defina o estoque de DESTINO:"), destino)) return;
    if (!Remessas::PedeQuantidade(linha->quant, quant)) return;
    if (Remessas::TransfereParaProprio(*p, *linha, quant, destino) > 0) AtualizaMateriais();
}

void TfrmRemessa::DevolverTransferenciaClick() {
    const auto p = ProcessoAtual();
    const int rs_id = CelulaEstoque(grdS, QStringLiteral("RS_ID")).toInt();
    if (!p || rs_id == 0 || !Remessas::DeTerceiros(*p)) return;
    int origem = 0;
    if (!EscolheEstoque(CelulaEstoque(grdS, QStringLiteral("EST_ID")).toInt(),
                        QStringLiteral("Defina o estoque de ORIGEM:"), origem))
        return;
    QString mat;
    if (!EscolheMesmoNCM(CelulaEstoque(grdS, QStringLiteral("MAT_ID")), QStringLiteral("Escolha o ítem:"),
                         mat))
        return;
    Moeda pendente;
    Moeda::DeTexto(CelulaEstoque(grdS, QStringLiteral("RS_QUANT_PEN")), pendente);
    int quant = 0;
    if (!Remessas::PedeQuantidade(pendente, quant)) return;
    if (Remessas::DevolveTransferencia(*p, rs_id, origem, mat, quant)) AtualizaMateriais();
}

void TfrmRemessa::AdicionarMaterialClick() {
    const auto p = ProcessoAtual();
    if (!p || !Processos::ConfereSenha(senha)) return;
    QString mat;
    if (LocalizaMaterial(mat, QStringLiteral("mat_ativo=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    if (Processos::AdicionaMaterial(Remessas::MovimentoRemessa(*p), mat)) AtualizaMateriais();
}

void TfrmRemessa::RemoverMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::ConfereSenha(senha)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (linha && Processos::RemoveMaterial(Remessas::MovimentoRemessa(*p), mat, linha->quant, false))
        AtualizaMateriais();
}

void TfrmRemessa::TransferirMaterialClick() {
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Processos::ConfereSenha(senha)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (linha && Processos::TransfereMaterial(Remessas::MovimentoRemessa(*p), mat, linha->quant, linha->custo,
                                              {}, senha))
        AtualizaMateriais();
}

void TfrmRemessa::TransferirTodosClick() {
    const auto p = ProcessoAtual();
    if (!p || MaterialAtual().isEmpty() || !Processos::ConfereSenha(senha)) return;
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja transferir todos os materiais para outro processo?"), FocoNao))
        return;
    Moeda numero;
    if (!PedeValor(numero, QStringLiteral("Digite o Número do Processo de Destino:"),
                   QStringLiteral("Processo Inválido"), u'I', 0))
        return;
    Remessas::TransfereTodos(*p, static_cast<int>(numero.Bruto() / Moeda::Escala), senha);
    AtualizaMateriais();
}

void TfrmRemessa::CriarAvulsoClick() {
    if (cboT->currentIndex() < 3) {
        MostraMensagem(QStringLiteral("É necessário filtrar um tipo de pocesso."));
        return;
    }
    int pessoa = 0;
    if (LocalizaCliente(pessoa, QStringLiteral("a Pessoa:"), QString(), false) != u'L' || pessoa == 0) return;
    if (Remessas::CriaProcessoAvulso(cboT->currentIndex(), pessoa) == 0) return;
    {
        const QSignalBlocker bloqueio(cboS);
        cboS->setCurrentIndex(1);
    }
    AtualizaProcessos(true);
}

void TfrmRemessa::FecharProcessoClick() {
    const auto p = ProcessoAtual();
    if (p && Processos::FechaProcesso(p->numero)) AtualizaProcessos(true);
}

void TfrmRemessa::FecharVaziosClick() {
    Processos::FechaProcessosVazios();
    AtualizaProcessos(true);
}

void TfrmRemessa::EstoqueProcessoClick() {
    const auto p = ProcessoAtual();
    if (p) Processos::ListaEstoqueProcesso(p->numero);
}

void TfrmRemessa::EstoqueUmAUmClick() {
    {
        const QSignalBlocker bloqueio(cboS);
        cboS->setCurrentIndex(1);
    }
    AtualizaProcessos(false);
    const QStringList stl = Remessas::LinhasProcessosUmAUm(ProcessosListados());
    if (!stl.isEmpty()) TdmoB::TelaRelatorioWeb(stl);
}

void TfrmRemessa::EstoqueTotalClick() {
    if (cboT->currentIndex() == 0) {
        {
            const QSignalBlocker bloqueio(cboT);
            cboT->setCurrentIndex(1);
        }
        AtualizaProcessos(true);
    }
    TdmoB::TelaRelatorioWeb(Remessas::LinhasEstoqueTotal(cboT->currentIndex(), cboT->currentText(), p_id));
}
