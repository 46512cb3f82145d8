/*
 * Maintains the links between families and suppliers in the fmat_for table, seen from either side.
 * The radio buttons choose which side is fixed, a search puts its code in edtCodigo, and LeGrade
 * lists what is linked to it on the other side. Inserting and removing join the fixed code with
 * one from the other side, so both ask PorFornecedor() which code is the family and which the
 * supplier. Changing sides therefore clears the code and searches again. The same link queries
 * also feed a report of the whole table.
 */
#include "registries/frmfamilia_fornecedores.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/relatorioweb.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/telas_familias_apoio.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

const QString SqlFamilias = QStringLiteral("select fM_id,fm_nome from fmaterial");
const QString TituloFamilia = QStringLiteral("Selecione o Família");
const QString TituloFornecedor = QStringLiteral("o Fornecedor:");

// The two searches of the screen; 0 when nothing was chosen.
int EscolheFamilia() {
    int id = 0;
    // Any answer but 'L' counts as no choice, and id is then ignored even if the search has
    // written to it.
    if (Localiza2(id, Bdfb->FDCon, QStringLiteral("FM_ID"), QStringLiteral("FM_NOME"), SqlFamilias,
                  TituloFamilia, false) != u'L')
        return 0;
    return id;
}

// Keeps the same 0 for no choice as EscolheFamilia, so the callers test both alike.
int EscolheFornecedor() {
    int id = 0;
    if (LocalizaCliente(id, TituloFornecedor, QString(), false) != u'L') return 0;
    return id;
}

// Ends inside the where clause on purpose: LeGrade adds an order by, and the listing a group by
// with its order. The code must stay the first column, which Codigos and cmdRemoverClick read by
// position, and the aliases cod and nome are what LinhaListagem reads.
QString FornecedoresDaFamilia(const QString& familia) {
    return QStringLiteral("select a.p_id as cod,a.P_nome as nome from cliente a,fmat_for b where "
                          "a.p_id=b.p_id and b.fm_id=") +
           familia;
}

// The mirror of FornecedoresDaFamilia, with the same column order and aliases, so the grid and the
// listing treat both sides alike.
QString FamiliasDoFornecedor(const QString& fornecedor) {
    return QStringLiteral("select a.fm_id as cod,a.fm_nome as nome from fmaterial a,fmat_for b where "
                          "a.fm_id=b.fm_id and b.p_id=") +
           fornecedor;
}

// prefixo is empty for a heading line and an arrow for the lines below it.
QString LinhaListagem(const QString& prefixo, const TNQuery& q) {
    return prefixo + AlinhaDireita(q.FieldByName(QStringLiteral("cod")).AsString(), 6) +
           QStringLiteral(" - ") +
           DescricaoColuna(q.FieldByName(QStringLiteral("nome")).AsString().trimmed(), 40, u' ');
}

} // namespace

// Runs one query for the headings and one more for each heading. Three families with two suppliers
// each give 4 queries and 13 lines: the title, then for each family a rule, its own line and two
// suppliers. The join leaves out families or suppliers without a link.
QStringList LinhasListagemFamiliaFornecedor(bool porFornecedor) {
    QStringList linhas;
    QString externa;
    if (porFornecedor) {
        linhas << QStringLiteral("Listagem de Famílias de Produtos por Fornecedor");
        // The group by is needed because the join repeats a supplier for each of its families;
        // with five links it would head five sections.
        externa = QStringLiteral("select a.p_id as cod,a.P_nome as nome from cliente a,fmat_for b where "
                                 "a.p_id=b.p_id group by a.p_id,a.P_nome order by P_nome");
    } else {
        linhas << QStringLiteral("Listagem de Fornecedores por Família de Produtos");
        externa = QStringLiteral("select a.fm_id as cod,a.fm_nome as nome from fmaterial a,fmat_for b where "
                                 "a.fm_id=b.fm_id group by a.fm_id,a.fm_nome order by fm_nome");
    }
    for (TNQuery q(externa); !q.Eof(); q.Next()) {
        linhas << QStringLiteral("<hr>") << LinhaListagem({}, q);
        const QString codigo = QString::number(q.FieldByName(QStringLiteral("cod")).AsInteger());
        // The inner query fixes the code of the heading and lists the opposite side, hence the
        // crossed choice of builder.
        const QString interna =
            porFornecedor
                ? FamiliasDoFornecedor(codigo) +
                      QStringLiteral(" group by a.fm_id,a.fm_nome order by fm_nome")
                : FornecedoresDaFamilia(codigo) + QStringLiteral(" group by a.p_id,a.P_nome order by P_nome");
        for (TNQuery i(interna); !i.Eof(); i.Next())
            linhas << LinhaListagem(QStringLiteral("   ---->    "), i);
    }
    return linhas;
}

TfrmFor_Fm::TfrmFor_Fm(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFor_Fm"));
    resize(640, 480);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Famílias e Fornecedores"));

    auto* rdgVisualizar = new QGroupBox(QStringLiteral("Visualizar por:"), this);
    rdgVisualizar->setObjectName(QStringLiteral("rdgVisualizar"));
    rdbFamilia = new QRadioButton(QStringLiteral("Família"), rdgVisualizar);
    rdbFamilia->setObjectName(QStringLiteral("rdbFamilia"));
    rdbFornecedor = new QRadioButton(QStringLiteral("Fornecedor"), rdgVisualizar);
    rdbFornecedor->setObjectName(QStringLiteral("rdbFornecedor"));
    // Checked before the signals are connected, so building the dialog does not open a search.
    rdbFamilia->setChecked(true);
    auto* opcoes = new QHBoxLayout(rdgVisualizar);
    opcoes->addWidget(rdbFamilia);
    opcoes->addWidget(rdbFornecedor);
    opcoes->addStretch();

    cmdSelecionar = BotaoPapel(this, "cmdSelecionar", QStringLiteral("Selecionar Família"), FiguraBusca,
                               QStyle::SP_FileDialogContentsView);
    labCodigo = new QLabel(QStringLiteral("Família"), this);
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    // The boxes are filled by cmdSelecionarClick and not by typing, so a code in them comes from a
    // search. Without focus they are also skipped by the Tab key.
    for (QLineEdit* caixa : {edtCodigo, edtNome}) {
        caixa->setReadOnly(true);
        caixa->setFocusPolicy(Qt::NoFocus);
        caixa->setStyleSheet(QStringLiteral("background-color: silver;"));
    }
    edtCodigo->setMaximumWidth(80);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    cmdInserir = BotaoPapel(this, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdRemover =
        BotaoPapel(this, "cmdRemover", QStringLiteral("Remover"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdListagem = BotaoPapel(this, "cmdListagem", QStringLiteral("Listagem"), FiguraListagem,
                             QStyle::SP_FileDialogListView);
    cmdFechar =
        BotaoPapel(this, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    auto* escolha = new QHBoxLayout;
    escolha->addWidget(cmdSelecionar);
    escolha->addWidget(labCodigo);
    escolha->addWidget(edtCodigo);
    escolha->addWidget(edtNome, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdRemover);
    botoes->addWidget(cmdListagem);
    botoes->addStretch();
    botoes->addWidget(cmdFechar);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 4, 8, 8);
    corpo->addWidget(rdgVisualizar);
    corpo->addLayout(escolha);
    corpo->addWidget(grd, 1);
    corpo->addLayout(botoes);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);

    // One button of the pair is enough: they exclude each other, so each change of side toggles
    // this one exactly once. Connecting both would open the search twice.
    connect(rdbFornecedor, &QRadioButton::toggled, this,
            [this] { Protegido(&TfrmFor_Fm::rdgVisualizarClick); });
    connect(cmdSelecionar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmFor_Fm::cmdSelecionarClick); });
    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmFor_Fm::cmdInserirClick); });
    connect(cmdRemover, &QPushButton::clicked, this, [this] { Protegido(&TfrmFor_Fm::cmdRemoverClick); });
    connect(cmdListagem, &QPushButton::clicked, this, [this] { Protegido(&TfrmFor_Fm::cmdListagemClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFor_Fm::cmdFecharClick); });
}

TfrmFor_Fm::~TfrmFor_Fm() = default;

// Applied at the connections, so a handler called by another, as rdgVisualizarClick calls
// cmdSelecionarClick, is not wrapped a second time.
template <typename Metodo> void TfrmFor_Fm::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

// The button itself is the only record of the side, so there is no separate flag to keep in step.
bool TfrmFor_Fm::PorFornecedor() const {
    return rdbFornecedor->isChecked();
}

// Acts through the button, so a real change of side also runs rdgVisualizarClick and its search,
// while asking for the side already chosen does nothing.
void TfrmFor_Fm::DefinePorFornecedor(bool porFornecedor) {
    (porFornecedor ? rdbFornecedor : rdbFamilia)->setChecked(true);
}

// The old code belongs to the other side, so a change goes straight on to a new search. The texts
// change first because LeGrade takes a column title from labCodigo.
void TfrmFor_Fm::rdgVisualizarClick() {
    const bool fornecedor = PorFornecedor();
    cmdSelecionar->setText(fornecedor ? QStringLiteral("Selecionar Fornecedor")
                                      : QStringLiteral("Selecionar Família"));
    labCodigo->setText(fornecedor ? QStringLiteral("Fornecedor") : QStringLiteral("Família"));
    cmdSelecionarClick();
}

void TfrmFor_Fm::cmdSelecionarClick() {
    // The code and the grid are emptied before the search opens. If it is cancelled, the screen
    // shows no code and no links, instead of a code from the side or choice just left.
    edtCodigo->clear();
    edtNome->clear();
    LeGrade();
    if (PorFornecedor()) {
        const int fornecedor = EscolheFornecedor();
        if (fornecedor == 0) return;
        edtCodigo->setText(QString::number(fornecedor));
        edtNome->setText(TTab_CLIENTE::PNOME(fornecedor));
    } else {
        const int familia = EscolheFamilia();
        if (familia == 0) return;
        edtCodigo->setText(QString::number(familia));
        edtNome->setText(Bdfb->Select_Campo(QStringLiteral("fm_nome"), QStringLiteral("fmaterial"),
                                            QStringLiteral("fm_id"), familia));
    }
    // Second load, now with the chosen code in the box.
    LeGrade();
}

// Works from the code box and the radio buttons alone, so it has to be called after a change to
// the code, the side or the links.
void TfrmFor_Fm::LeGrade() {
    const QString codigo = edtCodigo->text().trimmed();
    // Without a code the grid is closed: an empty result of the right shape keeps its titles.
    const QString chave = codigo.isEmpty() ? QStringLiteral("-1") : QString::number(InteiroDigitado(codigo));
    const QString sql = PorFornecedor() ? FamiliasDoFornecedor(chave) + QStringLiteral(" order by a.fm_nome")
                                        : FornecedoresDaFamilia(chave) + QStringLiteral(" order by a.P_nome");
    AbreNaGrade(*grd, modelo_, sql, {labCodigo->text(), QStringLiteral("Nome")}, this);
    grd->setColumnWidth(0, 90);
    grd->horizontalHeader()->setStretchLastSection(true);
    // Gives Remover a current row straight away.
    if (Linhas() > 0) PosicionaLinha(0);
}

int TfrmFor_Fm::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

// In the order of the grid: supplier codes when a family is fixed, family codes when a supplier
// is. Empty before the first load.
QList<int> TfrmFor_Fm::Codigos() const {
    QList<int> codigos;
    for (int i = 0; i < Linhas(); ++i)
        codigos << modelo_->record(i).value(0).toInt();
    return codigos;
}

void TfrmFor_Fm::PosicionaLinha(int linha) {
    // A row out of range leaves the current one as it is. The test also covers the null model, for
    // which Linhas gives 0.
    if (linha >= 0 && linha < Linhas()) grd->setCurrentIndex(modelo_->index(linha, 0));
}

// The box supplies one half of the pair and a search the other. Leaving the search without a
// choice writes nothing.
void TfrmFor_Fm::cmdInserirClick() {
    const QString codigo = edtCodigo->text().trimmed();
    int familia = 0, fornecedor = 0;
    if (PorFornecedor()) {
        if (codigo.isEmpty()) {
            MostraMensagem(QStringLiteral("Escolha o Fornecedor."));
            return;
        }
        fornecedor = InteiroDigitado(codigo);
        familia = EscolheFamilia();
        if (familia == 0) return;
    } else {
        if (codigo.isEmpty()) {
            MostraMensagem(QStringLiteral("Escolha a Família."));
            return;
        }
        familia = InteiroDigitado(codigo);
        fornecedor = EscolheFornecedor();
        if (fornecedor == 0) return;
    }
    const QString f = QString::number(familia);
    const QString p = QString::number(fornecedor);
    // The family locked and its link looked for inside the write: two workstations linking the same pair
    // never both insert it (an existing link is left as it is, as before).
    EmTransacao([&](TransacaoBanco& t) {
        // Setting the name to itself changes no data; the update is there to hold the family's row
        // until the transaction ends. A count of 0 is taken as the family having been deleted.
        if (t.Trava(QStringLiteral("update fmaterial set fm_nome=fm_nome where fm_id=") + f) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        // Has to come after the lock. If two workstations link family 3 to supplier 8 and both
        // counted first, both could find 0 and insert. The return leaves only the lambda, so the
        // grid is still read again below.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from fmat_for where P_id=") + p +
                                QStringLiteral(" and fm_id=") + f)
                .toInt() != 0)
            return;
        // Both forms store the same pair; only the order of the columns differs.
        t.Executa(PorFornecedor()
                      ? QStringLiteral("INSERT INTO FMAT_FOR(P_ID,FM_ID)VALUES(") + p + u',' + f + u')'
                      : QStringLiteral("INSERT INTO FMAT_FOR(FM_ID,P_ID)VALUES(") + f + u',' + p + u')');
    });
    LeGrade();
}

void TfrmFor_Fm::cmdRemoverClick() {
    const QString codigo = edtCodigo->text().trimmed();
    const int linha = grd->currentIndex().row();
    // Needs both halves of the pair. Without a current row the index gives row -1.
    if (codigo.isEmpty() || Linhas() == 0 || linha < 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja desvincular essa família desse fornecedor?"),
                    FocoNao))
        return;
    // The row holds the side that is not fixed. By supplier, with 8 in the box and family 3 on the
    // row, outro is 3 and escolhido 8; by family the two swap. Either way the delete gets FM_ID=3
    // and P_ID=8.
    const QString outro = QString::number(modelo_->record(linha).value(0).toInt());
    const QString escolhido = QString::number(InteiroDigitado(codigo));
    const QString familia = PorFornecedor() ? outro : escolhido;
    const QString fornecedor = PorFornecedor() ? escolhido : outro;
    // Both keys are required in the where: with one alone, all the links of that family or
    // supplier would go.
    ReivindicaRegistro(QStringLiteral("delete from FMAT_FOR where FM_ID=") + familia +
                       QStringLiteral(" and P_ID=") + fornecedor);
    // Read again whatever the outcome of the claim, so the grid shows what the table now holds.
    LeGrade();
}

// Reports the links of every family or supplier for the side in view; the code in the box does not
// limit it. The company heading is put in the list first, so it comes before the lines.
void TfrmFor_Fm::cmdListagemClick() {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << LinhasListagemFamiliaFornecedor(PorFornecedor());
    TdmoB::TelaRelatorioWeb(stl);
}

// Links are written as they are made or removed, so closing has nothing to save.
void TfrmFor_Fm::cmdFecharClick() {
    reject();
}
