/*
 * Builds the internal transfers window and reloads its two grids from SQL, leaving the changes to
 * the data to the TransferenciaInterna routines. The selected view and the product code in
 * edtCodigo shape the queries, so handlers set those widgets first and reload afterwards. Control
 * runs from radClick through CarregaTIs, which selects the last transfer, to CarregaItens, which
 * lists the items of the current row. Handlers get the transfer and item numbers from the grids'
 * current rows, where 0 means nothing is selected. After a change of situation, MostraTI switches
 * to the matching view and finds the transfer again.
 */
#include "stock/frmtilote.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/dmob_estoque.h"
#include "stock/grade_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/transferencias.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace TI = TransferenciaInterna;

namespace {

// Limits the three product searches of this window to active materials. The b prefix has to match
// the alias of the materials table in the query that LocalizaMaterial runs.
const QString FiltroAtivos = QStringLiteral("b.mat_ativo=\"S\"");

// The object name is set separately from the caption, so the widget can be found by name whatever
// text it shows; cmdFA, for one, changes its caption with the view.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// Read-only because the balance is filled in by FiltraProduto and emptied by cmdL_CPClick, not
// typed by the user.
QLineEdit* Saldo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setMaximumWidth(70);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The grid text of a location as an SQL expression, so the list shows it as a column of its own.
QString ExpressaoLocal(const QString& coluna) {
    // For a.ti_origem the result reads "case a.ti_origem when 0 then cast(... as varchar(60)) when
    // 1 then ... end". There is no else branch, so a code outside 0 to QuantidadeLocais - 1 gives
    // null. The cast gives the branches one common type, although the texts differ in length.
    QString sql = QStringLiteral("case ") + coluna;
    for (int local = 0; local < TI::QuantidadeLocais; ++local)
        sql += QStringLiteral(" when ") + QString::number(local) + QStringLiteral(" then cast(") +
               TextoSQL(TI::TextoGradeLocal(local)) + QStringLiteral(" as varchar(60))");
    return sql + QStringLiteral(" end");
}

// Reads a field of the current row as trimmed text. A grid not opened yet or without a current row
// gives an empty string, which toInt turns into the 0 that TIAtual and ItemAtual return for
// "none". The field name may be in either case, since QSqlRecord ignores case when it looks names
// up.
QString Celula(const TZorbDBGrid* grade, const QString& campo) {
    const auto* modelo = qobject_cast<const QSqlQueryModel*>(grade->model());
    if (!modelo || !grade->currentIndex().isValid()) return {};
    return TextoDoValor(modelo->record(grade->currentIndex().row()).value(campo)).trimmed();
}

} // namespace

// Creates the widgets, then connects them, then calls FormCreate. The order matters: FormCreate
// fills labels, lists and panels that must already exist. No query for the grids runs here; the
// first one waits for showEvent.
TfrmTILote::TfrmTILote(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmTILote"));
    setWindowTitle(QStringLiteral("Transferências Internas"));
    resize(1000, 680);
    auto* principal = new QVBoxLayout(this);

    // View and filter date.
    auto* topo = new QHBoxLayout;
    rad = new QGroupBox(QStringLiteral("Visualizar"), this);
    rad->setObjectName(QStringLiteral("rad"));
    auto* radLayout = new QHBoxLayout(rad);
    grpRad = new QButtonGroup(this);
    radAberto = new QRadioButton(QStringLiteral("Em Aberto"), rad);
    radFechada = new QRadioButton(QStringLiteral("Fechada"), rad);
    radConfirmadas = new QRadioButton(QStringLiteral("Confirmadas"), rad);
    for (auto* r : {radAberto, radFechada, radConfirmadas}) {
        // The id is the group's size before the button is added, so the buttons get 0, 1 and 2 in
        // this order. Those ids are the Visao values and also index the situacoes table in
        // CarregaTIs, so the three orders must change together.
        grpRad->addButton(r, static_cast<int>(grpRad->buttons().size()));
        radLayout->addWidget(r);
    }
    radAberto->setChecked(true);
    topo->addWidget(rad);
    auto* filtro = new QVBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Filtrar TIs Apartir de:"), this));
    cboF = new QDateEdit(this);
    cboF->setObjectName(QStringLiteral("cboF"));
    cboF->setCalendarPopup(true);
    cboF->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    filtro->addWidget(cboF);
    topo->addLayout(filtro);

    // Product filter.
    panP = new QGroupBox(QStringLiteral("Produto"), this);
    panP->setObjectName(QStringLiteral("panP"));
    auto* gp = new QGridLayout(panP);
    cmdCons = Botao(panP, "cmdCons", QStringLiteral("Selecionar Produto"));
    cmdL_CP = Botao(panP, "cmdL_CP", QStringLiteral("Limpar"));
    edtCodigo = new QLineEdit(panP);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtDe = new QLineEdit(panP);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setReadOnly(true);
    gp->addWidget(cmdCons, 0, 0);
    gp->addWidget(cmdL_CP, 0, 1);
    gp->addWidget(edtCodigo, 0, 2);
    gp->addWidget(edtDe, 0, 3, 1, 6);
    edtN = Saldo(panP, "edtN");
    edtNC = Saldo(panP, "edtNC");
    edtAS = Saldo(panP, "edtAS");
    edtES = Saldo(panP, "edtES");
    edtAI = Saldo(panP, "edtAI");
    edtX = Saldo(panP, "edtX");
    edtY = Saldo(panP, "edtY");
    edtZ = Saldo(panP, "edtZ");
    edtEM = Saldo(panP, "edtEM");
    labAS = new QLabel(panP);
    labES = new QLabel(panP);
    labX = new QLabel(panP);
    labY = new QLabel(panP);
    labZ = new QLabel(panP);
    // The labels without text here get theirs in FormCreate, from the stock names.
    const QList<QPair<QLabel*, QLineEdit*>> saldos = {
        {new QLabel(QStringLiteral("Normal"), panP), edtN},
        {new QLabel(QStringLiteral("Não Conf."), panP), edtNC},
        {labAS, edtAS},
        {labES, edtES},
        {new QLabel(QStringLiteral("Ativo"), panP), edtAI},
        {labX, edtX},
        {labY, edtY},
        {labZ, edtZ},
        {new QLabel(QStringLiteral("Emp"), panP), edtEM},
    };
    // Entry i takes column i, with the label on row 1 and the balance on row 2. The nine pairs
    // fill columns 0 to 8, and the description on row 0 spans columns 3 to 8 to end level with
    // them.
    for (int i = 0; i < saldos.size(); ++i) {
        gp->addWidget(saldos[i].first, 1, i);
        gp->addWidget(saldos[i].second, 2, i);
    }
    topo->addWidget(panP, 1);
    principal->addLayout(topo);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    pp = new QMenu(this);
    pp->setObjectName(QStringLiteral("pp"));
    AlterarObservao1 = pp->addAction(QStringLiteral("Alterar Observação"));
    AlterarObservao1->setObjectName(QStringLiteral("AlterarObservao1"));
    principal->addWidget(grd, 3);

    grdI = new TZorbDBGrid(this);
    grdI->setObjectName(QStringLiteral("grdI"));
    grdI->setContextMenuPolicy(Qt::CustomContextMenu);
    ii = new QMenu(this);
    ii->setObjectName(QStringLiteral("ii"));
    Adicionarquantidadeaotemselecionado1 =
        ii->addAction(QStringLiteral("Adicionar quantidade ao ítem selecionado"));
    CarregartensdeOutraTI1 = ii->addAction(QStringLiteral("Carregar Ítens de Outra TI"));
    CarregartensapartirdeumaNota1 = ii->addAction(QStringLiteral("Carregar Ítens a partir de uma Nota"));
    principal->addWidget(grdI, 2);

    // New transfer and periodic report panels, shown on demand.
    auto* paineis = new QHBoxLayout;
    panI = new QGroupBox(QStringLiteral("Nova Transferência Interna"), this);
    panI->setObjectName(QStringLiteral("panI"));
    auto* gi = new QGridLayout(panI);
    cboO = new QComboBox(panI);
    cboO->setObjectName(QStringLiteral("cboO"));
    cboD = new QComboBox(panI);
    cboD->setObjectName(QStringLiteral("cboD"));
    edtO = new QLineEdit(panI);
    edtO->setObjectName(QStringLiteral("edtO"));
    edtO->setMaxLength(100);
    cmdOk = Botao(panI, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = Botao(panI, "cmdC", QStringLiteral("Cancelar"));
    gi->addWidget(new QLabel(QStringLiteral("Estoque Origem"), panI), 0, 0);
    gi->addWidget(new QLabel(QStringLiteral("Estoque Destino"), panI), 0, 1);
    gi->addWidget(cboO, 1, 0);
    gi->addWidget(cboD, 1, 1);
    gi->addWidget(new QLabel(QStringLiteral("Observações"), panI), 2, 0);
    gi->addWidget(edtO, 3, 0, 1, 2);
    gi->addWidget(cmdOk, 4, 0);
    gi->addWidget(cmdC, 4, 1);
    paineis->addWidget(panI);

    panR = new QGroupBox(QStringLiteral("Relatório Periódico"), this);
    panR->setObjectName(QStringLiteral("panR"));
    auto* gr = new QGridLayout(panR);
    chkO = new QListWidget(panR);
    chkO->setObjectName(QStringLiteral("chkO"));
    chkD = new QListWidget(panR);
    chkD->setObjectName(QStringLiteral("chkD"));
    radO = new QGroupBox(QStringLiteral("Ordenação"), panR);
    radO->setObjectName(QStringLiteral("radO"));
    grpOrdem = new QButtonGroup(this);
    auto* lo = new QVBoxLayout(radO);
    const QStringList ordens = {QStringLiteral("Data e Hora"),           QStringLiteral("Código do Material"),
                                QStringLiteral("Descrição do Material"), QStringLiteral("Estoque de Origem"),
                                QStringLiteral("Estoque de Destino"),    QStringLiteral("Observações")};
    // The button id is the position in ordens and goes unchanged into filtro.ordem in cmdOKRClick.
    // Reordering these texts changes which sort order each number asks for.
    for (int i = 0; i < ordens.size(); ++i) {
        auto* r = new QRadioButton(ordens[i], radO);
        grpOrdem->addButton(r, i);
        lo->addWidget(r);
    }
    grpOrdem->button(0)->setChecked(true);
    cmdOKR = Botao(panR, "cmdOKR", QStringLiteral("Confirmar"));
    cmdCR = Botao(panR, "cmdCR", QStringLiteral("Cancelar"));
    gr->addWidget(new QLabel(QStringLiteral("Origem"), panR), 0, 0);
    gr->addWidget(new QLabel(QStringLiteral("Destino"), panR), 0, 1);
    gr->addWidget(chkO, 1, 0);
    gr->addWidget(chkD, 1, 1);
    gr->addWidget(radO, 1, 2);
    gr->addWidget(cmdOKR, 2, 0);
    gr->addWidget(cmdCR, 2, 1);
    paineis->addWidget(panR);
    principal->addLayout(paineis);

    // Buttons.
    auto* baixo = new QHBoxLayout;
    panBT = new QWidget(this);
    panBT->setObjectName(QStringLiteral("panBT"));
    auto* lbt = new QHBoxLayout(panBT);
    lbt->setContentsMargins(0, 0, 0, 0);
    cmdFA = Botao(panBT, "cmdFA", QStringLiteral("Fechar TI"));
    cmdCT = Botao(panBT, "cmdCT", QStringLiteral("Confirmar TI"));
    cmdAt = Botao(panBT, "cmdAt", QStringLiteral("Apagar TI"));
    cmdRI = Botao(panBT, "cmdRI", QStringLiteral("Remover Ítem"));
    cmdII = Botao(panBT, "cmdII", QStringLiteral("Inserir Ítem"));
    for (auto* b : {cmdFA, cmdCT, cmdAt, cmdRI, cmdII})
        lbt->addWidget(b);
    baixo->addWidget(panBT);
    baixo->addStretch();
    panB = new QWidget(this);
    panB->setObjectName(QStringLiteral("panB"));
    auto* lb = new QHBoxLayout(panB);
    lb->setContentsMargins(0, 0, 0, 0);
    cmdNovo = Botao(panB, "cmdNovo", QStringLiteral("Inserir TI"));
    cmdGR = Botao(panB, "cmdGR", QStringLiteral("Gerar Relatório"));
    cmdF = Botao(panB, "cmdF", QStringLiteral("&Fechar"));
    rr = new QMenu(this);
    rr->setObjectName(QStringLiteral("rr"));
    ImpressoparaAssinatura1 = rr->addAction(QStringLiteral("Impressão para Assinatura"));
    RelatrioPeridico1 = rr->addAction(QStringLiteral("Relatório Periódico"));
    for (auto* b : {cmdNovo, cmdGR, cmdF})
        lb->addWidget(b);
    baixo->addWidget(panB);
    principal->addLayout(baixo);

    // The lambda takes no parameters, so Qt drops the arguments of signals such as clicked(bool)
    // or dateChanged(QDate), and one helper serves them all. The handler reads what it needs from
    // the widgets instead.
    const auto liga = [this](auto* emissor, auto sinal, void (TfrmTILote::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    // idClicked reports clicks by the user but not setChecked calls, so code that changes the view
    // itself, as MostraTI and cmdOkClick do, must call radClick afterwards.
    liga(grpRad, &QButtonGroup::idClicked, &TfrmTILote::radClick);
    liga(cboF, &QDateEdit::dateChanged, &TfrmTILote::cboFChange);
    liga(cmdCons, &QPushButton::clicked, &TfrmTILote::cmdConsClick);
    liga(cmdL_CP, &QPushButton::clicked, &TfrmTILote::cmdL_CPClick);
    liga(grdI, &QAbstractItemView::doubleClicked, &TfrmTILote::grdIDblClick);
    liga(cmdNovo, &QPushButton::clicked, &TfrmTILote::cmdNovoClick);
    liga(cmdOk, &QPushButton::clicked, &TfrmTILote::cmdOkClick);
    liga(cmdC, &QPushButton::clicked, &TfrmTILote::cmdCClick);
    liga(cmdII, &QPushButton::clicked, &TfrmTILote::cmdIIClick);
    liga(Adicionarquantidadeaotemselecionado1, &QAction::triggered,
         &TfrmTILote::Adicionarquantidadeaotemselecionado1Click);
    liga(cmdRI, &QPushButton::clicked, &TfrmTILote::cmdRIClick);
    liga(CarregartensapartirdeumaNota1, &QAction::triggered, &TfrmTILote::CarregartensapartirdeumaNota1Click);
    liga(CarregartensdeOutraTI1, &QAction::triggered, &TfrmTILote::CarregartensdeOutraTI1Click);
    liga(AlterarObservao1, &QAction::triggered, &TfrmTILote::AlterarObservao1Click);
    liga(cmdFA, &QPushButton::clicked, &TfrmTILote::cmdFAClick);
    liga(cmdCT, &QPushButton::clicked, &TfrmTILote::cmdCTClick);
    liga(cmdAt, &QPushButton::clicked, &TfrmTILote::cmdAtClick);
    liga(cmdGR, &QPushButton::clicked, &TfrmTILote::cmdGRClick);
    liga(ImpressoparaAssinatura1, &QAction::triggered, &TfrmTILote::ImpressoparaAssinatura1Click);
    liga(RelatrioPeridico1, &QAction::triggered, &TfrmTILote::RelatrioPeridico1Click);
    liga(cmdOKR, &QPushButton::clicked, &TfrmTILote::cmdOKRClick);
    liga(cmdCR, &QPushButton::clicked, &TfrmTILote::cmdCRClick);
    liga(cmdF, &QPushButton::clicked, &TfrmTILote::cmdFClick);
    // The position arrives in viewport coordinates, hence the mapping through the viewport and not
    // the grid. Testing the action's visibility keeps the menu from opening outside the open view,
    // since radClick hides the action there.
    connect(grd, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        if (AlterarObservao1->isVisible()) pp->popup(grd->viewport()->mapToGlobal(p));
    });
    connect(grdI, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        if (Adicionarquantidadeaotemselecionado1->isVisible()) ii->popup(grdI->viewport()->mapToGlobal(p));
    });

    FormCreate();
}

// Common path for the handlers wired by liga, the first activation and the row change. Handlers
// that call one another do so directly and stay within the same ExecutaProtegido call.
template <typename Metodo> void TfrmTILote::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmTILote::FormCreate() {
    // Uses the server's date when there is one, otherwise the company's. It is read once per
    // window; the dates proposed by radClick and cmdOKRClick are counted from it.
    hoje_ = DataHoraServidor.isValid() ? DataHoraServidor.date() : HojeEmpresa();
    // These stock numbers must agree with the ones FiltraProduto uses for the edits beside the
    // labels; for example, labX and edtX both use 5.
    const QList<QPair<QLabel*, int>> rotulos = {{labAS, 3}, {labES, 4}, {labX, 5}, {labY, 6}, {labZ, 7}};
    for (const auto& [rotulo, estoque] : rotulos)
        rotulo->setText(TdmoB::NomeEstoque(estoque));
    // The combos store just the text, so a position in them has meaning only through LocaisNovaTI.
    // LocalDaPosicao turns it back into a code and relies on this same order.
    for (const int local : TI::LocaisNovaTI()) {
        cboO->addItem(TI::TextoListaLocal(local));
        cboD->addItem(TI::TextoListaLocal(local));
    }
    // Unlike the combos, these lists hold every code from 0 up, so the row number is the location
    // code. cmdOKRClick depends on that when it reads item(local).
    for (int local = 0; local < TI::QuantidadeLocais; ++local)
        for (QListWidget* lista : {chkO, chkD}) {
            // Passing the list to the constructor appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(TI::TextoListaLocal(local), lista);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    panI->hide();
    panR->hide();
}

void TfrmTILote::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A window that is hidden and shown again keeps its view, filter and rows. The flag is set
    // before the load, so another show event arriving meanwhile does not start a second one.
    if (ativado_) return;
    ativado_ = true;
    Protegido(&TfrmTILote::FormActivate);
}

void TfrmTILote::FormActivate() {
    radClick();
}

int TfrmTILote::VisaoAtual() const {
    // checkedId is -1 when no button is checked; treating that as the open view keeps the index
    // into situacoes valid.
    return grpRad->checkedId() < 0 ? EmAberto : grpRad->checkedId();
}

// Adjusts the window to the selected view and reloads the list. Open transfers can be edited,
// closed or deleted; closed ones can be reopened, confirmed or deleted; confirmed ones offer none
// of these buttons.
void TfrmTILote::radClick() {
    const int visao = VisaoAtual();
    {
        // setDate would emit dateChanged and make cboFChange load the list before the view is
        // fully set. With the signal blocked, the single load is the one at the end.
        const QSignalBlocker bloqueio(cboF);
        // The open view goes back 365 days and the others 10, counted from hoje_. CarregaTIs puts
        // the date in the query just for the confirmed view; in the other two it is display only.
        cboF->setDate(hoje_.addDays(visao == EmAberto ? -365 : -10));
    }
    const bool aberta = visao == EmAberto;
    cmdII->setVisible(aberta);
    cmdRI->setVisible(aberta);
    cmdFA->setVisible(visao != Confirmadas);
    cmdFA->setText(aberta ? QStringLiteral("Fechar TI") : QStringLiteral("Abrir TI"));
    cmdAt->setVisible(visao != Confirmadas);
    cmdCT->setVisible(visao == Fechada);
    AlterarObservao1->setVisible(aberta);
    for (QAction* a : ii->actions())
        a->setVisible(aberta);
    // Transfers still waiting are shown in red.
    const int fonte = visao == Confirmadas ? 0 : 0x0000FF;
    grd->CorFonteLinhaImpar = fonte;
    grd->CorFonteLinhaPar = fonte;
    CarregaTIs();
}

void TfrmTILote::cboFChange() {
    CarregaTIs();
}

void TfrmTILote::CarregaTIs() {
    // Indexed by VisaoAtual, so the order must follow the Visao enum.
    static const QChar situacoes[] = {TI::SituacaoAberta, TI::SituacaoFechada, TI::SituacaoConfirmada};
    const QString produto = edtCodigo->text().trimmed();
    // The left joins keep a transfer in the list when one of its user ids matches no user; its
    // login column is then empty.
    QString sql =
        QStringLiteral("select a.ti_id,a.ti_dh,") + ExpressaoLocal(QStringLiteral("a.ti_origem")) +
        QStringLiteral(" as origem,") + ExpressaoLocal(QStringLiteral("a.ti_destino")) +
        QStringLiteral(" as destino,a.ti_obs,b.usu_login as usu_login_o,c.usu_login as usu_login_d,"
                       "a.ti_situacao,a.ti_origem,a.ti_destino,a.usu_id_o,a.usu_id_d from ti_lote a left "
                       "join usuario b on a.usu_id_o=b.usu_id left join usuario c on a.usu_id_d=c.usu_id ");
    // The item table is joined just when a product is filtered; otherwise a transfer with three
    // items would appear three times. The condition on e.mat_id below drops transfers without that
    // product, despite the left join.
    if (!produto.isEmpty()) sql += QStringLiteral(" left join ti_lote_item e on a.ti_id=e.ti_id ");
    sql += QStringLiteral(" where ti_situacao=") + TextoSQL(QString(situacoes[VisaoAtual()]));
    if (VisaoAtual() == Confirmadas) sql += QStringLiteral(" and TI_DH>=") + DataSQL(cboF->date());
    if (!produto.isEmpty()) sql += QStringLiteral(" and e.mat_id=") + TextoSQL(produto);
    // The number settles ties between equal dates, which keeps the order stable and makes the last
    // row the most recent transfer.
    sql += QStringLiteral(" order by ti_dh,a.ti_id");
    AbreGradeEstoque(grd, sql,
                     {{"TI_ID", QStringLiteral("Número")},
                      {"TI_DH", QStringLiteral("Data Hora")},
                      {"ORIGEM", QStringLiteral("Est. Origem")},
                      {"DESTINO", QStringLiteral("Est. Destino")},
                      {"TI_OBS", QStringLiteral("Observação")},
                      {"USU_LOGIN_O", QStringLiteral("Usu. Origem")},
                      {"USU_LOGIN_D", QStringLiteral("Usu. Destino")}});
    // The connection belongs to the selection model the grid has at this moment, so it is made
    // after the grid is opened and before the row is selected below.
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmTILote::qAfterScroll); });
    if (grd->model()->rowCount() > 0)
        grd->setCurrentIndex(grd->model()->index(grd->model()->rowCount() - 1, 0));
    // An empty list signals no row change, so without this call the items of the previously
    // selected transfer would stay on screen.
    CarregaItens();
}

void TfrmTILote::qAfterScroll() {
    CarregaItens();
}

// Lists the items of the current transfer, reduced to the filtered product if there is one.
// Without a current transfer TIAtual gives 0 and the query asks for ti_id=0, so the grid still has
// its columns.
void TfrmTILote::CarregaItens() {
    QString sql =
        QStringLiteral("select a.iti_id,a.ti_id,a.mat_id,b.mat_descricao,a.iti_quant from ti_lote_item a,"
                       "materiais b where a.mat_id=B.mat_id ");
    if (!edtCodigo->text().trimmed().isEmpty())
        sql += QStringLiteral(" and a.mat_id=") + TextoSQL(edtCodigo->text().trimmed());
    sql += QStringLiteral(" and ti_id=") + QString::number(TIAtual()) + QStringLiteral(" order by a.mat_id");
    AbreGradeEstoque(grdI, sql,
                     {{"MAT_ID", QStringLiteral("Material")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição")},
                      {"ITI_QUANT", QStringLiteral("Quantidade")}});
}

int TfrmTILote::TIAtual() const {
    return Celula(grd, QStringLiteral("TI_ID")).toInt();
}

int TfrmTILote::ItemAtual() const {
    return Celula(grdI, QStringLiteral("ITI_ID")).toInt();
}

QString TfrmTILote::ItemAtualMaterial() const {
    return Celula(grdI, QStringLiteral("MAT_ID"));
}

// Reads the transfer's situation from the database, not from the grid, because the callers have
// just changed it. If transfer 120 was closed from the open view, LeTI reports it closed,
// radFechada is checked, radClick reloads and the list moves to 120. If the transfer no longer
// exists, the view is kept and just reloaded.
void TfrmTILote::MostraTI(int ti_id) {
    const TI::DadosTI ti = TI::LeTI(ti_id);
    if (ti.existe) {
        QRadioButton* botao = ti.situacao == TI::SituacaoConfirmada ? radConfirmadas
                              : ti.situacao == TI::SituacaoFechada  ? radFechada
                                                                    : radAberto;
        botao->setChecked(true);
    }
    radClick();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("TI_ID"), QString::number(ti_id), u'A');
    // Positioning signals nothing if the row was already current, so the items are loaded
    // explicitly for the row the search ended on.
    CarregaItens();
}

// Fills the product panel, then reloads both grids for that product. edtCodigo is the filter
// itself, as the two queries read it, so it must be set before CarregaTIs.
void TfrmTILote::FiltraProduto(const QString& mat_id) {
    const int pk = TdmoB::mat_pk(mat_id);
    edtCodigo->setText(mat_id.trimmed());
    edtDe->setText(TdmoB::MATDESCRICAO(mat_id));
    const QList<QPair<QLineEdit*, int>> saldos = {{edtN, 1}, {edtNC, 2}, {edtAS, 3}, {edtES, 4}, {edtAI, 999},
                                                  {edtX, 5}, {edtY, 6},  {edtZ, 7},  {edtEM, 9}};
    for (const auto& [campo, estoque] : saldos)
        campo->setText(FormataMoedaCurta(TdmoB::SaldoEstoque(pk, estoque)));
    // With a filter the item grid shows part of a transfer, so the buttons that act on transfers
    // and items are hidden until cmdL_CPClick brings them back.
    panBT->hide();
    CarregaTIs();
}

void TfrmTILote::cmdConsClick() {
    QString id;
    // Any result other than L, such as leaving the search without a choice, removes the current
    // filter instead of keeping it.
    if (LocalizaMaterial(id, FiltroAtivos, QStringLiteral("Selecione o Produto:"), false, edtCodigo->text(),
                         0) != u'L') {
        cmdL_CPClick();
        return;
    }
    FiltraProduto(id);
}

void TfrmTILote::cmdL_CPClick() {
    // The fields are emptied before the reload because a code left in edtCodigo would still filter
    // both queries.
    for (QLineEdit* e : {edtCodigo, edtDe, edtN, edtNC, edtAS, edtES, edtAI, edtX, edtY, edtZ, edtEM})
        e->clear();
    panBT->show();
    CarregaTIs();
}

void TfrmTILote::grdIDblClick() {
    const QString material = ItemAtualMaterial();
    if (!material.isEmpty()) FiltraProduto(material);
}

int TfrmTILote::LocalDaPosicao(int posicao) {
    // A combo with nothing chosen has index -1, which comes back as -1 and reaches CriaTI as "no
    // location". The size is cast to int to keep the comparison signed.
    if (posicao < 0 || posicao >= static_cast<int>(TI::LocaisNovaTI().size())) return -1;
    return TI::LocaisNovaTI()[static_cast<std::size_t>(posicao)];
}

void TfrmTILote::cmdNovoClick() {
    if (!TestaDireito(TI::DireitoInserirTI)) return;
    // Both combos start with no selection, so a location left over from the previous transfer is
    // not reused by accident.
    cboO->setCurrentIndex(-1);
    cboD->setCurrentIndex(-1);
    edtO->clear();
    panR->hide();
    panI->show();
}

void TfrmTILote::cmdOkClick() {
    const int ti_id =
        TI::CriaTI(LocalDaPosicao(cboO->currentIndex()), LocalDaPosicao(cboD->currentIndex()), edtO->text());
    // On 0 nothing was created; the panel stays open with what was typed, so the user can correct
    // it and confirm again.
    if (ti_id == 0) return;
    panI->hide();
    radAberto->setChecked(true);
    // setChecked does not trigger the handler, so the view is refreshed by hand. The reload
    // selects the last row by date and number.
    radClick();
}

void TfrmTILote::cmdCClick() {
    panI->hide();
}

void TfrmTILote::cmdIIClick() {
    // The number is taken before the search dialog opens, so the item goes to the transfer that
    // was current when the button was pressed.
    const int ti_id = TIAtual();
    if (ti_id == 0) return;
    QString id;
    if (LocalizaMaterial(id, FiltroAtivos, QStringLiteral("Selecione o Produto:"), false, QString(), 0) !=
        u'L')
        return;
    TI::InsereItem(ti_id, id);
    CarregaItens();
    // The reload loses the current row; looking for the product's code puts the cursor on the item
    // just handled.
    Bdfb->Posiciona_Registro(*grdI, QStringLiteral("MAT_ID"), id.trimmed(), u'P');
}

void TfrmTILote::Adicionarquantidadeaotemselecionado1Click() {
    if (TIAtual() == 0 || ItemAtual() == 0) return;
    // Read before CarregaItens, which reopens the grid and with it loses the row this value comes
    // from.
    const QString material = ItemAtualMaterial();
    if (TI::AdicionaQuantidade(TIAtual(), ItemAtual())) {
        CarregaItens();
        Bdfb->Posiciona_Registro(*grdI, QStringLiteral("MAT_ID"), material, u'P');
    }
}

void TfrmTILote::cmdRIClick() {
    if (TIAtual() == 0 || ItemAtual() == 0) return;
    if (TI::RemoveItem(TIAtual(), ItemAtual())) CarregaItens();
}

void TfrmTILote::CarregartensapartirdeumaNota1Click() {
    if (TIAtual() == 0) return;
    TI::CarregaDaNota(TIAtual());
    // Reloads whatever the outcome, so the grid shows what is stored even if nothing was loaded or
    // just part of it.
    CarregaItens();
}

void TfrmTILote::CarregartensdeOutraTI1Click() {
    if (TIAtual() == 0) return;
    TI::CarregaDeOutraTI(TIAtual());
    CarregaItens();
}

void TfrmTILote::AlterarObservao1Click() {
    const int ti_id = TIAtual();
    if (ti_id != 0 && TI::AlteraObservacao(ti_id)) MostraTI(ti_id);
}

void TfrmTILote::cmdFAClick() {
    const int ti_id = TIAtual();
    if (ti_id == 0) return;
    // One button does both jobs: it closes in the open view and reopens in the closed one.
    // radClick sets the caption by the same test and hides the button for confirmed transfers.
    const bool feito = VisaoAtual() == EmAberto ? TI::FechaTI(ti_id) : TI::AbreTI(ti_id);
    if (feito) MostraTI(ti_id);
}

void TfrmTILote::cmdCTClick() {
    const int ti_id = TIAtual();
    // A transfer with no items is not confirmed. The model is tested first because the grid may
    // not have one before its first load.
    if (ti_id == 0 || !grdI->model() || grdI->model()->rowCount() == 0) return;
    if (TI::ConfirmaTI(ti_id)) MostraTI(ti_id);
}

void TfrmTILote::cmdAtClick() {
    const int ti_id = TIAtual();
    // The deleted number can no longer be found, so the list is reloaded without MostraTI and its
    // last row becomes current.
    if (ti_id != 0 && TI::ApagaTI(ti_id)) CarregaTIs();
}

void TfrmTILote::cmdGRClick() {
    rr->popup(cmdGR->mapToGlobal(QPoint(0, cmdGR->height())));
}

void TfrmTILote::MostraRelatorio(const QStringList& linhas) {
    TdmoB::TelaRelatorioWeb(linhas);
}

void TfrmTILote::ImpressoparaAssinatura1Click() {
    // Kept before the filter is cleared, since cmdL_CPClick reloads the list and moves to the last
    // row. The lines below return to this transfer, so the window and the printout show the same
    // one.
    const int ti_id = TIAtual();
    if (ti_id == 0) return;
    // Every item of the transfer, whatever product was filtered.
    if (!edtCodigo->text().isEmpty()) cmdL_CPClick();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("TI_ID"), QString::number(ti_id), u'A');
    CarregaItens();
    MostraRelatorio(TI::LinhasImpressaoAssinatura(ti_id));
}

void TfrmTILote::RelatrioPeridico1Click() {
    if (!TestaDireito(TI::DireitoRelatorioTI)) return;
    // The location checks start again from "all" at each opening, while the sort order keeps its
    // last choice.
    for (QListWidget* lista : {chkO, chkD})
        for (int i = 0; i < lista->count(); ++i)
            lista->item(i)->setCheckState(Qt::Checked);
    panI->hide();
    panR->show();
}

void TfrmTILote::cmdOKRClick() {
    // Proposes the last 30 days: with hoje_ on 31 March, from 1 to 31 March. Just the dates of the
    // answer go into the filter, not the times.
    QDateTime inicio(hoje_.addDays(-30), QTime(0, 0)), fim(hoje_, QTime(0, 0));
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o intervalo de datas para a \rseleção das TIs:"),
                            inicio, fim))
        return;
    TI::FiltroRelatorioTI filtro;
    filtro.inicio = inicio.date();
    filtro.fim = fim.date();
    if (PerguntaSNTextos(QStringLiteral("Escolha a Opção para a Seleção das TIs:"), QStringLiteral("Um Ítem"),
                         QStringLiteral("Todos"), FocoNao)) {
        // Leaving this search without a product abandons the report instead of widening it to all
        // products. panR is still open then, with its checks unchanged.
        QString id;
        if (LocalizaMaterial(id, FiltroAtivos, QStringLiteral("Selecione o Produto:"), false, QString(), 0) !=
            u'L')
            return;
        filtro.produto = id;
    }
    for (int local = 0; local < TI::QuantidadeLocais; ++local) {
        // Row and location code are the same number because FormCreate filled the lists in code
        // order, so the same index serves the filter arrays.
        filtro.origens[static_cast<std::size_t>(local)] = chkO->item(local)->checkState() == Qt::Checked;
        filtro.destinos[static_cast<std::size_t>(local)] = chkD->item(local)->checkState() == Qt::Checked;
    }
    filtro.ordem = grpOrdem->checkedId() < 0 ? 0 : grpOrdem->checkedId();
    panR->hide();
    MostraRelatorio(TI::LinhasRelatorioPeriodico(filtro));
}

void TfrmTILote::cmdCRClick() {
    panR->hide();
}

void TfrmTILote::cmdFClick() {
    close();
}
