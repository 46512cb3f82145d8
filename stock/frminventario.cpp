#include "stock/frminventario.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/mes_fechado.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/dmob_estoque.h"
#include "stock/grade_estoque.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

template <typename T> T* Nomeado(T* w, const char* nome) {
    w->setObjectName(QLatin1String(nome));
    return w;
}

const QStringList Propriedades = {QStringLiteral("0 - Estoque Próprio"),
                                  QStringLiteral("1 - Próprio em Poder de Terceiros"),
                                  QStringLiteral("2 - De Terceiros em Poder do Estabelecimento")};

int ColunaGrade(const TZorbDBGrid* g, const char* campo) {
    const auto* m = qobject_cast<const QSqlQueryModel*>(g->model());
    return m ? m->record().indexOf(QLatin1String(campo)) : -1;
}

} // namespace

TfrmInventario::TfrmInventario(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmInventario"));
    setWindowTitle(QStringLiteral("Inventários"));
    resize(1000, 640);
    auto* principal = new QVBoxLayout(this);
    auto* topo = Nomeado(new QLabel(QStringLiteral("Livro Registro de Inventários"), this), "frmTopo1");
    topo->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;padding:4px"));
    principal->addWidget(topo);

    auto* filtros = new QHBoxLayout;
    auto* esquerda = new QFormLayout;
    cbo = Nomeado(new QComboBox(this), "cbo");
    cbo->setMinimumWidth(120);
    esquerda->addRow(QStringLiteral("Mês"), cbo);
    cboP = Nomeado(new QComboBox(this), "cboP");
    cboP->addItems(Propriedades);
    esquerda->addRow(QStringLiteral("(PL) Propriedade / Localização"), cboP);
    cboT = Nomeado(new QComboBox(this), "cboT");
    cboT->addItems({QStringLiteral("Todos"), QStringLiteral("0 - Matéria-Prima"),
                    QStringLiteral("1 - Material Revenda"), QStringLiteral("2 - Prod. Intermediário"),
                    QStringLiteral("3 - Produto Acabado"), QStringLiteral("4 - Material Consumo"),
                    QStringLiteral("5 - Embalagem"), QStringLiteral("6 - Ativo Imobilizado")});
    esquerda->addRow(QStringLiteral("(T) Tipo"), cboT);
    auto* pessoa = new QHBoxLayout;
    labP = Nomeado(new QLabel(QStringLiteral("Pessoa"), this), "labP");
    edtP = Nomeado(new QLineEdit(this), "edtP");
    edtP->setReadOnly(true);
    edtP->setMaximumWidth(70);
    edtPN = Nomeado(new QLineEdit(this), "edtPN");
    edtPN->setReadOnly(true);
    cmdP = Nomeado(new QPushButton(QStringLiteral("Selecionar Pessoa"), this), "cmdP");
    pessoa->addWidget(labP);
    pessoa->addWidget(edtP);
    pessoa->addWidget(edtPN);
    pessoa->addWidget(cmdP);
    esquerda->addRow(pessoa);
    filtros->addLayout(esquerda, 2);

    auto* grupoO = Nomeado(new QGroupBox(QStringLiteral("Ordenação por"), this), "radO");
    auto* layO = new QVBoxLayout(grupoO);
    auto* botoesO = new QButtonGroup(this);
    int n = 0;
    for (const QString& t : {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Saldo"),
                             QStringLiteral("Custo Uni."), QStringLiteral("Custo Tot.")}) {
        auto* r = new QRadioButton(t, grupoO);
        botoesO->addButton(r, n++);
        layO->addWidget(r);
        radO << r;
    }
    radO.first()->setChecked(true);
    filtros->addWidget(grupoO);
    principal->addLayout(filtros);

    grd = Nomeado(new TZorbDBGrid(this), "grd");
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(grd, 1);

    auto* rodape = new QHBoxLayout;
    chkZero = Nomeado(new QCheckBox(QStringLiteral("Filtrar ítens com custo zero"), this), "chkZero");
    rodape->addWidget(chkZero);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Custo Total Estoque: "), this));
    edtT = Nomeado(new QLineEdit(this), "edtT");
    edtT->setReadOnly(true);
    edtT->setAlignment(Qt::AlignRight);
    edtT->setMaximumWidth(140);
    rodape->addWidget(edtT);
    principal->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    cmdI = Nomeado(new QPushButton(QStringLiteral("Inserir"), this), "cmdI");
    BitBtn3 = Nomeado(new QPushButton(QStringLiteral("Alterar"), this), "BitBtn3");
    BitBtn4 = Nomeado(new QPushButton(QStringLiteral("Apagar"), this), "BitBtn4");
    cmdIm = Nomeado(new QPushButton(QStringLiteral("Gerar Impressão"), this), "cmdIm");
    cmdF = Nomeado(new QPushButton(QStringLiteral("Fechar"), this), "cmdF");
    for (auto* b : {cmdI, BitBtn3, BitBtn4, cmdIm})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    principal->addLayout(botoes);

    PopupMenu2 = Nomeado(new QMenu(this), "PopupMenu2");
    QAction* listagem = PopupMenu2->addAction(QStringLiteral("Listágem"));
    QAction* listagemPlanilha = PopupMenu2->addAction(QStringLiteral("Listágem em Planilha"));
    QAction* livro = PopupMenu2->addAction(QStringLiteral("Livro Registro"));
    QAction* livroPlanilha = PopupMenu2->addAction(QStringLiteral("Livro Registro em Planilha"));
    QAction* livroVazio = PopupMenu2->addAction(QStringLiteral("Livro Registro Vazio"));

    PopupMenu1 = Nomeado(new QMenu(this), "PopupMenu1");
    QAction* importar = PopupMenu1->addAction(QStringLiteral("Importar"));
    QAction* buscarCustos = PopupMenu1->addAction(QStringLiteral("Buscar Custos"));
    QAction* custoLote = PopupMenu1->addAction(QStringLiteral("Achar Custo Ultimo Lote"));
    QAction* ajustar = PopupMenu1->addAction(QStringLiteral("Ajustar Inventário a um Valor"));
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(grd->viewport()->mapToGlobal(p)); });

    // Import memo: one "code;quantity;cost" a line, over the list until confirmed or cancelled.
    areaImportacao = new QWidget(this);
    auto* li = new QVBoxLayout(areaImportacao);
    m = Nomeado(new QPlainTextEdit(areaImportacao), "m");
    li->addWidget(m);
    auto* bi = new QHBoxLayout;
    cmdOKImp = Nomeado(new QPushButton(QStringLiteral("Ok"), areaImportacao), "cmdOKImp");
    cmdCIMP = Nomeado(new QPushButton(QStringLiteral("Cancela"), areaImportacao), "cmdCIMP");
    bi->addWidget(cmdOKImp);
    bi->addWidget(cmdCIMP);
    bi->addStretch();
    li->addLayout(bi);
    areaImportacao->setAutoFillBackground(true);
    areaImportacao->setGeometry(10, 200, 600, 320);
    areaImportacao->hide();

    // Edit panel, over the top left of the form while it is open.
    pan = Nomeado(new QGroupBox(this), "pan");
    pan->setAutoFillBackground(true);
    auto* fp = new QFormLayout(pan);
    auto* mesAno = new QHBoxLayout;
    updM = Nomeado(new QSpinBox(pan), "updM");
    updM->setRange(1, 12);
    updA = Nomeado(new QSpinBox(pan), "updA");
    updA->setRange(2001, 2100);
    mesAno->addWidget(updM);
    mesAno->addWidget(new QLabel(QStringLiteral("Ano"), pan));
    mesAno->addWidget(updA);
    fp->addRow(QStringLiteral("Mês"), mesAno);
    cboP1 = Nomeado(new QLineEdit(pan), "cboP1");
    cboP1->setReadOnly(true);
    fp->addRow(QStringLiteral("(PL) Propriedade / Localização"), cboP1);
    auto* pessoa1 = new QHBoxLayout;
    edtP1 = Nomeado(new QLineEdit(pan), "edtP1");
    edtP1->setReadOnly(true);
    edtP1->setMaximumWidth(70);
    edtPN1 = Nomeado(new QLineEdit(pan), "edtPN1");
    edtPN1->setReadOnly(true);
    pessoa1->addWidget(edtP1);
    pessoa1->addWidget(edtPN1);
    labP1 = Nomeado(new QLabel(QStringLiteral("Pessoa"), pan), "labP1");
    fp->addRow(labP1, pessoa1);
    auto* produto = new QHBoxLayout;
    edtCodigo = Nomeado(new QLineEdit(pan), "edtCodigo");
    edtCodigo->setReadOnly(true);
    edtCodigo->setMaximumWidth(140);
    edtDe = Nomeado(new QLineEdit(pan), "edtDe");
    edtDe->setReadOnly(true);
    produto->addWidget(edtCodigo);
    produto->addWidget(edtDe);
    fp->addRow(QStringLiteral("Produto"), produto);
    edtS = Nomeado(new QLineEdit(pan), "edtS");
    edtS->setMaxLength(10);
    fp->addRow(QStringLiteral("Saldo"), edtS);
    edtC = Nomeado(new QLineEdit(pan), "edtC");
    edtC->setMaxLength(15);
    fp->addRow(QStringLiteral("Custo"), edtC);
    auto* bp = new QHBoxLayout;
    cmdOk = Nomeado(new QPushButton(QStringLiteral("Confirmar"), pan), "cmdOk");
    cmdOk->setDefault(true);
    cmdC = Nomeado(new QPushButton(QStringLiteral("Cancelar"), pan), "cmdC");
    bp->addWidget(cmdOk);
    bp->addWidget(cmdC);
    fp->addRow(bp);
    pan->setGeometry(0, 0, 520, 260);
    pan->hide();

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmInventario::*metodo)()) {
        connect(emissor, sinal, this,
                [this, metodo] { ExecutaProtegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(cbo, &QComboBox::activated, &TfrmInventario::cboClick);
    liga(cboP, &QComboBox::activated, &TfrmInventario::cboClick);
    liga(cboT, &QComboBox::activated, &TfrmInventario::cboClick);
    liga(botoesO, &QButtonGroup::idClicked, &TfrmInventario::AtualizaLista);
    liga(chkZero, &QCheckBox::clicked, &TfrmInventario::AtualizaLista);
    liga(cmdP, &QPushButton::clicked, &TfrmInventario::cmdPClick);
    liga(cmdI, &QPushButton::clicked, &TfrmInventario::cmdIClick);
    liga(BitBtn3, &QPushButton::clicked, &TfrmInventario::BitBtn3Click);
    liga(BitBtn4, &QPushButton::clicked, &TfrmInventario::BitBtn4Click);
    liga(cmdOk, &QPushButton::clicked, &TfrmInventario::cmdOkClick);
    liga(listagem, &QAction::triggered, &TfrmInventario::ListagemClick);
    liga(livro, &QAction::triggered, &TfrmInventario::LivroRegistroClick);
    liga(importar, &QAction::triggered, &TfrmInventario::ImportarClick);
    liga(buscarCustos, &QAction::triggered, &TfrmInventario::BuscarCustosClick);
    liga(custoLote, &QAction::triggered, &TfrmInventario::AcharCustoUltimoLoteClick);
    liga(ajustar, &QAction::triggered, &TfrmInventario::AjustarValorClick);
    liga(listagemPlanilha, &QAction::triggered, &TfrmInventario::ListagemPlanilhaClick);
    liga(livroPlanilha, &QAction::triggered, &TfrmInventario::LivroRegistroPlanilhaClick);
    liga(livroVazio, &QAction::triggered, &TfrmInventario::LivroRegistroVazioClick);
    liga(cmdOKImp, &QPushButton::clicked, &TfrmInventario::cmdOKImpClick);
    connect(cmdCIMP, &QPushButton::clicked, areaImportacao, &QWidget::hide);
    connect(cmdC, &QPushButton::clicked, pan, &QWidget::hide);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdIm, &QPushButton::clicked, this,
            [this] { PopupMenu2->popup(cmdIm->mapToGlobal(QPoint(0, cmdIm->height()))); });

    LayoutPessoa();
    if (Bdfb) ExecutaProtegido([this] { CarregaMeses(); });
}

void TfrmInventario::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The month proposed for new lines is the one being closed, as in the fiscal files' boxes.
    if (!Bdfb) return;
    const QDate anterior = MesQueSeFecha();
    updM->setValue(anterior.month());
    updA->setValue(anterior.year());
}

bool TfrmInventario::MesSelecionado(InventarioTela::MesAno& m) const {
    const int i = cbo->currentIndex();
    if (i < 0 || i >= static_cast<int>(meses_.size())) return false;
    m = meses_[static_cast<size_t>(i)];
    return true;
}

InventarioTela::Filtro TfrmInventario::FiltroAtual() const {
    InventarioTela::Filtro f;
    MesSelecionado(f.mes);
    f.propriedade = cboP->currentIndex();
    f.p_id = InteiroDigitado(edtP->text());
    f.tipo = cboT->currentIndex();
    f.soCustoZero = chkZero->isChecked();
    for (int i = 0; i < radO.size(); ++i)
        if (radO[i]->isChecked()) f.ordem = i;
    return f;
}

void TfrmInventario::CarregaMeses() {
    cbo->clear();
    meses_ = InventarioTela::Meses();
    for (const auto& m : meses_)
        cbo->addItem(InventarioTela::TextoMes(m));
    if (!meses_.empty()) cbo->setCurrentIndex(cbo->count() - 1);
    AtualizaLista();
}

void TfrmInventario::AtualizaLista() {
    InventarioTela::Filtro f;
    if (!MesSelecionado(f.mes)) {
        grd->setModel(nullptr);
        return;
    }
    f = FiltroAtual();
    AbreGradeEstoque(grd, InventarioTela::SqlLista(f),
                     {{"INV_PROPRIEDADE", QStringLiteral("(PL)")},
                      {"NOME", QStringLiteral("Pessoa")},
                      {"MAT_TIPOP", QStringLiteral("(T)")},
                      {"MAT_ID", QStringLiteral("Código")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição")},
                      {"INV_SALDO", QStringLiteral("Saldo")},
                      {"INV_CUSTO", QStringLiteral("Custo Uni.")},
                      {"VTOTAL", QStringLiteral("Valor Total")}});
    edtT->setText(FormataValorMilhar(InventarioTela::Total(f)));
    LayoutPessoa();
}

void TfrmInventario::LayoutPessoa() {
    const bool terceiros = cboP->currentIndex() != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{edtP, edtPN, labP, edtP1, edtPN1, labP1, cmdP})
        w->setVisible(terceiros);
    const int pessoa = ColunaGrade(grd, "NOME");
    const int descricao = ColunaGrade(grd, "MAT_DESCRICAO");
    const bool mostraPessoa = terceiros && edtP->text().isEmpty();
    if (pessoa >= 0) {
        grd->setColumnHidden(pessoa, !mostraPessoa);
        if (mostraPessoa) grd->setColumnWidth(pessoa, 170);
    }
    if (descricao >= 0) grd->setColumnWidth(descricao, mostraPessoa ? 190 : 360);
}

void TfrmInventario::cboClick() {
    LayoutPessoa();
    AtualizaLista();
}

void TfrmInventario::cmdPClick() {
    if (!edtP->text().isEmpty()) {
        edtP->clear();
        edtPN->clear();
        cmdP->setText(QStringLiteral("Selecionar Pessoa"));
    } else {
        int p_id = 0;
        LocalizaCliente(p_id, QStringLiteral("a Pessoa:"), QString(), false);
        if (p_id <= 0) return;
        edtP->setText(QString::number(p_id));
        edtPN->setText(TTab_CLIENTE::PNOME(p_id));
        cmdP->setText(QStringLiteral("Mostrar Todas"));
    }
    AtualizaLista();
}

void TfrmInventario::cmdIClick() {
    if (cboP->currentIndex() != 0 && edtP->text().isEmpty()) {
        cmdPClick();
        if (edtP->text().isEmpty()) return;
    }
    QString mat_id;
    LocalizaMaterial(mat_id, QStringLiteral("mat_ativo=\"S\""), QStringLiteral("o Produto:"), false,
                     QString(), 0);
    if (mat_id.isEmpty() || mat_id == QStringLiteral("0")) {
        edtCodigo->clear();
        edtDe->clear();
        return;
    }
    AbrePainelInsercao(mat_id);
}

void TfrmInventario::AbrePainelInsercao(const QString& mat_id) {
    updM->setEnabled(true);
    updA->setEnabled(true);
    edtS->clear();
    edtC->clear();
    cboP1->setText(cboP->currentText());
    edtCodigo->setText(mat_id.trimmed());
    edtDe->setText(TdmoB::MATDESCRICAO(mat_id.trimmed()));
    edtP1->setText(cboP->currentIndex() != 0 ? edtP->text() : QString());
    edtPN1->setText(cboP->currentIndex() != 0 ? edtPN->text() : QString());
    op = 'I';
    pan->show();
    pan->raise();
    edtS->setFocus();
}

void TfrmInventario::BitBtn3Click() {
    if (LinhasEstoque(grd) == 0 || CelulaEstoque(grd, QStringLiteral("INV_ID")).isEmpty()) return;
    const int prop = CelulaEstoque(grd, QStringLiteral("INV_PROPRIEDADE")).toInt();
    cboP1->setText(Propriedades.value(prop));
    const bool terceiros = prop != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{edtP1, edtPN1, labP1})
        w->setVisible(terceiros);
    edtP1->setText(terceiros ? CelulaEstoque(grd, QStringLiteral("P_ID")) : QString());
    edtPN1->setText(terceiros ? CelulaEstoque(grd, QStringLiteral("P_NOME")) : QString());
    updM->setValue(CelulaEstoque(grd, QStringLiteral("INV_MES")).toInt());
    updA->setValue(CelulaEstoque(grd, QStringLiteral("INV_ANO")).toInt());
    updM->setEnabled(false);
    updA->setEnabled(false);
    edtCodigo->setText(CelulaEstoque(grd, QStringLiteral("MAT_ID")));
    edtDe->setText(CelulaEstoque(grd, QStringLiteral("MAT_DESCRICAO")));
    edtS->setText(CelulaEstoque(grd, QStringLiteral("INV_SALDO")));
    edtC->setText(CelulaEstoque(grd, QStringLiteral("INV_CUSTO")));
    inv_id_ = CelulaEstoque(grd, QStringLiteral("INV_ID")).toInt();
    lida_ = InventarioTela::LinhaLida(inv_id_);
    op = 'A';
    pan->show();
    pan->raise();
}

void TfrmInventario::cmdOkClick() {
    InventarioTela::Linha l;
    l.op = op;
    l.inv_id = inv_id_;
    l.lida = lida_;
    l.mes = {updA->value(), updM->value()};
    l.propriedade = Propriedades.indexOf(cboP1->text());
    if (l.propriedade < 0) l.propriedade = 0;
    l.p_id = InteiroDigitado(edtP1->text());
    l.mat_id = edtCodigo->text();
    l.descricao = edtDe->text();
    l.saldo = edtS->text();
    l.custo = edtC->text();
    const auto r = InventarioTela::Confirma(l);
    if (r == InventarioTela::Confirmacao::FaltaCusto) {
        edtC->setFocus();
        return;
    }
    if (r != InventarioTela::Confirmacao::Gravada) return;
    edtC->setText(l.custo);
    pan->hide();
    bool novoMes = true;
    for (const auto& m : meses_)
        if (m.ano == l.mes.ano && m.mes == l.mes.mes) novoMes = false;
    if (novoMes)
        CarregaMeses();
    else
        AtualizaLista();
    cmdI->setFocus();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("MAT_ID"), l.mat_id, u'A');
}

void TfrmInventario::BitBtn4Click() {
    InventarioTela::MesAno mes;
    if (LinhasEstoque(grd) == 0 || !MesSelecionado(mes)) return;
    if (!InventarioTela::InventarioAberto(mes, false)) return;
    if (PerguntaSNTextos(
            QStringLiteral("Deseja apagar todo o inventário desse mês\rou só o produto selecionado?"),
            QStringLiteral("Todo"), QStringLiteral("Selecionado"), FocoNao)) {
        // Removed here, or found removed by another workstation: the months as they are now.
        InventarioTela::ApagaMes(mes, meses_.back());
        CarregaMeses();
        return;
    }
    if (!InventarioTela::ApagaLinha(CelulaEstoque(grd, QStringLiteral("INV_ID")).toInt())) return;
    AtualizaLista();
    if (LinhasEstoque(grd) == 0) CarregaMeses();
}

void TfrmInventario::LivroRegistroClick() {
    InventarioTela::MesAno mes;
    if (!MesSelecionado(mes)) return;
    cboP->setCurrentIndex(0);
    ultimoRelatorio_ = InventarioTela::LivroRegistro(mes, chkZero->isChecked());
    TdmoB::TelaRelatorioWeb(ultimoRelatorio_);
    cboT->setCurrentIndex(0);
    cboClick();
}

void TfrmInventario::ImportarClick() {
    areaImportacao->show();
    areaImportacao->raise();
    m->setFocus();
}

void TfrmInventario::cmdOKImpClick() {
    if (m->toPlainText().trimmed().isEmpty()) return;
    if (InventarioTela::Importa(m->toPlainText().split(u'\n')) > 0 &&
        static_cast<int>(meses_.size()) != static_cast<int>(InventarioTela::Meses().size()))
        CarregaMeses();
    areaImportacao->hide();
}

void TfrmInventario::ListagemClick() {
    InventarioTela::MesAno mes;
    if (!MesSelecionado(mes)) return;
    const int largura =
        PerguntaSN(QStringLiteral("Dividir descrição para melhor vizualização?"), FocoSim) ? 60 : 100;
    ultimoRelatorio_ =
        InventarioTela::Listagem(FiltroAtual(), cboP->currentText(), cboT->currentText(), largura);
    TdmoB::TelaRelatorioWeb(ultimoRelatorio_);
}

void TfrmInventario::BuscarCustosClick() {
    InventarioTela::MesAno mes;
    if (MesSelecionado(mes)) InventarioTela::BuscaCustos(FiltroAtual());
}

void TfrmInventario::AcharCustoUltimoLoteClick() {
    const QString codigo = CelulaEstoque(grd, QStringLiteral("MAT_ID"));
    Moeda custo;
    if (!codigo.isEmpty() && InventarioTela::CustoUltimoLote(codigo, custo))
        MostraMensagem(FormataMoedaCurta(custo));
}

void TfrmInventario::AjustarValorClick() {
    InventarioTela::MesAno mes;
    if (LinhasEstoque(grd) == 0 || cboP->currentIndex() != 0 || cboT->currentIndex() != 0 ||
        !MesSelecionado(mes))
        return;
    if (InventarioTela::AjustaValor(mes)) AtualizaLista();
}

void TfrmInventario::ListagemPlanilhaClick() {
    InventarioTela::MesAno mes;
    if (!MesSelecionado(mes)) return;
    TPlanilha p(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
    if (!p.Excel_ou_Calc_Instalado()) return;
    InventarioTela::ListagemPlanilha(FiltroAtual(), cboP->currentText(), cboT->currentText(), p);
    p.Mostrar();
}

void TfrmInventario::LivroRegistroPlanilhaClick() {
    InventarioTela::MesAno mes;
    if (!MesSelecionado(mes)) return;
    TPlanilha p(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
    if (!p.Excel_ou_Calc_Instalado()) return;
    cboP->setCurrentIndex(0);
    InventarioTela::LivroRegistroPlanilha(mes, chkZero->isChecked(), p);
    cboT->setCurrentIndex(0);
    cboClick();
    p.Mostrar();
}

void TfrmInventario::LivroRegistroVazioClick() {
    cboP->setCurrentIndex(0);
    QDateTime data(HojeEmpresa(), QTime(0, 0));
    if (!PedeMesAno(QStringLiteral("Defina o mês:"), data)) return;
    ultimoRelatorio_ = InventarioTela::LivroRegistroVazio(data.date());
    TdmoB::TelaRelatorioWeb(ultimoRelatorio_);
    cboT->setCurrentIndex(0);
    cboClick();
}
