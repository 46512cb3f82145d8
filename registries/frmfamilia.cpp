/*
 * Maintains the fmaterial table through one dialog with two panels that take turns on screen: the
 * list and the edit boxes. Inserting opens the boxes empty, while altering first reads the row
 * again from the database. Confirming checks the boxes, writes the row, refills the list and
 * returns to it. The member op carries the choice between insert and update from the opening click
 * to the confirm, and lido_ carries what the edit read, so that an update can be refused when the
 * row has changed meanwhile.
 */
#include "registries/frmfamilia.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "core/frmpedevalor.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/localiza_apoio.h"
#include "core/moeda.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/frmfamilia_fornecedores.h"
#include "registries/telas_familias_apoio.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// These are column positions in the select of Reabre. A column moved there must move here and in
// the list of titles too, or ColId would read something other than the key.
enum ColunaFamilia { ColId, ColNome, ColSigla, ColNCM, ColII, ColOcultar };

// A family as it is now, with what a save of it claims, read together.
struct FamiliaLida {
    RegistroLido lido;
    QString nome, ncm, ii, sigla;
    bool ocultar = false;
};

FamiliaLida LeFamilia(const QString& id) {
    // Stays in scope until the return, so it covers both the read for the claim and the select of
    // the fields shown.
    LeiturasJuntas juntas;
    FamiliaLida f{RegistroLido(QStringLiteral("fmaterial"), QStringLiteral("fm_id"), id), {}, {}, {}, {}};
    // The id is joined to the SQL as it stands, so the caller must pass plain digits;
    // cmdAlterarClick makes them from an int.
    const TNQuery q(QStringLiteral("select fm_nome,fm_ncm,fm_ii,fm_sigla,fm_rel_estrutura from fmaterial "
                                   "where fm_id=") +
                    id);
    // With no row, f is dropped whole and an empty result goes back; the caller detects it through
    // lido.Existe().
    if (q.Eof()) return {};
    const auto texto = [&q](const char* coluna) {
        return q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
    };
    f.nome = texto("FM_NOME");
    f.ncm = texto("FM_NCM");
    f.ii = TextoDoValor(q.FieldByName(QStringLiteral("FM_II")).Valor());
    f.sigla = texto("FM_SIGLA");
    // Anything but "S" after trimming counts as not hidden, the same reading as the CASE in
    // Reabre.
    f.ocultar = texto("FM_REL_ESTRUTURA") == QLatin1String("S");
    return f;
}

QLineEdit* Entrada(QWidget* pai, const char* nome, int tamanho) {
    auto* entrada = new QLineEdit(pai);
    entrada->setObjectName(QLatin1String(nome));
    // The limit also cuts text set by the program, so it has to be at least as long as the values
    // the column stores.
    entrada->setMaxLength(tamanho);
    return entrada;
}

// Compares with the plain digits instead of asking QChar, so digits of other scripts fail.
// "12345678" passes; "1234567" fails on its size and "1234.567", also eight characters, on the
// point.
bool SoOitoDigitos(const QString& ncm) {
    if (ncm.size() != 8) return false;
    for (const QChar c : ncm)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

double ImpostoImportacaoDigitado(const QString& texto) {
    Moeda valor;
    if (!LeValorDigitado(texto, valor)) return -1;
    // Both ends are accepted: 0 and 100 pass, 101 gives -1. As no accepted rate is negative,
    // Confere can test for an error with "< 0".
    if (valor < Moeda() || valor > Moeda(100)) return -1;
    return valor.ParaDouble();
}

// Lowercase letters, accents and spaces fail: "AB-1" passes, "AB 1" does not. The edit box is set
// to uppercase, so typed letters fit this range.
bool SiglaValida(const QString& sigla) {
    for (const QChar c : sigla) {
        const bool valido =
            (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/' || c == u'.' || c == u'-';
        if (!valido) return false;
    }
    return true;
}

// Builds both panels without touching the database; the list is loaded by the first show event.
TfrmFMat::TfrmFMat(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFMat"));
    resize(720, 480);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Famílias de Material"));

    // List panel.
    pan1 = new QWidget(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    grd = new TZorbDBGrid(pan1);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MenuExportaPlanilha(*grd);
    cmdInserir = BotaoPapel(pan1, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdAlterar = BotaoPapel(pan1, "cmdAlterar", QStringLiteral("Alterar"), FiguraAltera,
                            QStyle::SP_FileDialogDetailedView);
    cmdFornecedores = BotaoPapel(pan1, "cmdFornecedores", QStringLiteral("Fornecedores"), FiguraListagem,
                                 QStyle::SP_FileDialogListView);
    cmdFechar =
        BotaoPapel(pan1, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    auto* botoes1 = new QHBoxLayout;
    botoes1->addWidget(cmdInserir);
    botoes1->addWidget(cmdAlterar);
    botoes1->addWidget(cmdFornecedores);
    botoes1->addStretch();
    botoes1->addWidget(cmdFechar);
    auto* lista = new QVBoxLayout(pan1);
    lista->addWidget(grd, 1);
    lista->addLayout(botoes1);

    // Data panel.
    pan2 = new QWidget(this);
    pan2->setObjectName(QStringLiteral("pan2"));
    edtNome = Entrada(pan2, "edtNome", 20);
    ForcaMaiusculas(edtNome);
    edtNCM = Entrada(pan2, "edtNCM", 8);
    // The pattern starts at zero digits so that a half-typed code is allowed. A validator does not
    // check text set by the program, and a short code also passes it, so Confere still demands all
    // eight digits.
    edtNCM->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edtNCM));
    edtII = Entrada(pan2, "edtII", 5);
    edtSigla = Entrada(pan2, "edtSigla", 5);
    ForcaMaiusculas(edtSigla);
    cboOcultar = new TLabeledComboBox(pan2);
    cboOcultar->setObjectName(QStringLiteral("cboOcultar"));
    cboOcultar->setCaption(QStringLiteral("Ocultar Conferência Saldo"));
    // The order matters: cmdAlterarClick picks index 0 for hidden and 1 for shown, and
    // cmdConfirmarClick stores the first letter, "S" or "N".
    cboOcultar->setItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cboOcultar->setItemIndex(1);
    // The control places itself and gives the layout no size of its own.
    cboOcultar->setMinimumSize(TLabeledComboBox::LarguraInicial + 40, cboOcultar->AlturaDesejada());
    cmdConfirmar = BotaoPapel(pan2, "cmdConfirmar", QStringLiteral("Confirmar"), FiguraConfirma,
                              QStyle::SP_DialogApplyButton);
    cmdCancelar = BotaoPapel(pan2, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);
    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Nome da Família de Produtos"), pan2), 0, 0);
    dados->addWidget(edtNome, 1, 0);
    dados->addWidget(new QLabel(QStringLiteral("NCM"), pan2), 0, 1);
    dados->addWidget(edtNCM, 1, 1);
    dados->addWidget(new QLabel(QStringLiteral("I.I."), pan2), 0, 2);
    dados->addWidget(edtII, 1, 2);
    dados->addWidget(new QLabel(QStringLiteral("Sigla"), pan2), 0, 3);
    dados->addWidget(edtSigla, 1, 3);
    // Spans the label row and the box row because the control has its own caption; the bottom
    // alignment keeps it level with the boxes.
    dados->addWidget(cboOcultar, 0, 4, 2, 1, Qt::AlignBottom);
    dados->setColumnStretch(0, 3);
    auto* botoes2 = new QHBoxLayout;
    botoes2->addStretch();
    botoes2->addWidget(cmdConfirmar);
    botoes2->addWidget(cmdCancelar);
    auto* edicao = new QVBoxLayout(pan2);
    edicao->addLayout(dados);
    edicao->addStretch();
    edicao->addLayout(botoes2);
    pan2->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    // Both panels get the same stretch. A hidden widget takes no room in a layout, so the visible
    // one fills the dialog.
    tudo->addWidget(pan1, 1);
    tudo->addWidget(pan2, 1);

    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmFMat::cmdInserirClick); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFMat::cmdAlterarClick); });
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] { Protegido(&TfrmFMat::cmdAlterarClick); });
    connect(cmdFornecedores, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmFMat::cmdFornecedoresClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFMat::cmdFecharClick); });
    connect(cmdConfirmar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFMat::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFMat::cmdCancelarClick); });
}

TfrmFMat::~TfrmFMat() = default;

// Wrapping happens at the connections, so a handler is written as a plain method and can also be
// called directly. The template can be defined in this file because its calls are all here.
template <typename Metodo> void TfrmFMat::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmFMat::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A show event comes again each time the dialog is shown after being hidden; the flag limits
    // the loading to the first.
    if (!aberto_) Protegido(&TfrmFMat::FormActivate);
}

void TfrmFMat::FormActivate() {
    // Set before the load, so a show event arriving during it does not start a second one.
    aberto_ = true;
    Reabre();
    if (Linhas() > 0) grd->setCurrentIndex(modelo_->index(0, ColNome));
}

void TfrmFMat::Reabre() {
    AbreNaGrade(*grd, modelo_,
                QStringLiteral("select FM_ID,FM_NOME,FM_SIGLA,FM_NCM,FM_II,"
                               "case when FM_REL_ESTRUTURA=\"S\" then \"Sim\" else \"Não\" end as OCULTAR "
                               "from fmaterial order by fm_nome"),
                {QStringLiteral("Código"), QStringLiteral("Nome Família"), QStringLiteral("Sigla"),
                 QStringLiteral("NCM"), QStringLiteral("II"), QStringLiteral("Ocultar Conferência")},
                this);
    // Done after the load because a column must exist in the header before its width can be set.
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setColumnWidth(ColNome, 200);
}

int TfrmFMat::Linhas() const {
    // The model is null until the first load, which counts as an empty list.
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmFMat::FamiliaAtual() const {
    const QModelIndex atual = grd->currentIndex();
    // The row count guards against the null model, and the index check covers a filled list
    // without a current row.
    if (Linhas() == 0 || !atual.isValid()) return 0;
    return modelo_->record(atual.row()).value(ColId).toInt();
}

void TfrmFMat::PosicionaFamilia(int id) {
    // An empty list is loaded first, so the search also works when nothing has been read yet.
    if (Linhas() == 0) Reabre();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("FM_ID"), QString::number(id), u'S');
}

bool TfrmFMat::Editando() const {
    // Asks isHidden and not isVisible, which would also be false whenever the dialog itself is off
    // screen.
    return !pan2->isHidden();
}

// The focus moves along with the panels, since the widget that had it may just have been hidden.
void TfrmFMat::MostraEdicao(bool mostra) {
    pan1->setVisible(!mostra);
    pan2->setVisible(mostra);
    if (mostra)
        edtNome->setFocus();
    else
        grd->setFocus();
}

void TfrmFMat::cmdInserirClick() {
    op = u'I';
    // No key exists yet: the INSERT works it out when saving. lido_ is left alone because an
    // insert has no row to claim.
    fm_id = 0;
    edtNome->clear();
    edtNCM->clear();
    edtII->clear();
    edtSigla->clear();
    cboOcultar->setItemIndex(1);
    MostraEdicao(true);
}

void TfrmFMat::cmdAlterarClick() {
    const QModelIndex atual = grd->currentIndex();
    if (Linhas() == 0 || !atual.isValid()) return;
    const QString id = QString::number(modelo_->record(atual.row()).value(ColId).toInt());
    // The boxes are filled from a new read and not from the grid, whose rows date from the last
    // Reabre.
    const FamiliaLida lida = LeFamilia(id);
    if (!lida.lido.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        Reabre();
        return;
    }
    // Must stay as read until the confirm. Reading it again in between would hide a change made by
    // another workstation.
    lido_ = lida.lido;
    op = u'A';
    fm_id = id.toInt();
    edtNome->setText(lida.nome);
    edtNCM->setText(lida.ncm);
    edtII->setText(lida.ii);
    edtSigla->setText(lida.sigla);
    cboOcultar->setItemIndex(lida.ocultar ? 0 : 1);
    MostraEdicao(true);
}

// The first failure is the one told: with a seven-digit NCM and a rate of 120, the message is
// about the rate. The abbreviation is optional; only spaces count as none, but a space after the
// letters is refused because the untrimmed text is tested.
ErroFamilia TfrmFMat::Confere() const {
    if (!edtSigla->text().trimmed().isEmpty() && !SiglaValida(edtSigla->text()))
        return {
            QStringLiteral("A Sigla dessa família só pode ser composta por \"letras\", \"números\", \"/\", "
                           "\".\" e \"-\"."),
            edtSigla};
    if (edtNome->text().trimmed().isEmpty() || edtNCM->text().trimmed().isEmpty())
        return {QStringLiteral("O preenchimento de todos os campos é obrigatório."), edtNome};
    if (ImpostoImportacaoDigitado(edtII->text()) < 0)
        return {QStringLiteral("Imposto de Importação Inválido."), edtII};
    if (!SoOitoDigitos(edtNCM->text())) return {QStringLiteral("NCM Inválido."), edtNCM};
    return {};
}

// A return before the end leaves op, lido_ and the boxes untouched, so the user can correct the
// data and confirm again.
void TfrmFMat::cmdConfirmarClick() {
    const ErroFamilia erro = Confere();
    if (!erro.mensagem.isEmpty()) {
        MostraMensagem(erro.mensagem);
        erro.campo->setFocus();
        return;
    }
    const QString nome = edtNome->text().trimmed();
    const QString sigla = edtSigla->text().trimmed();
    const QString ncm = edtNCM->text().trimmed();
    // Cannot be -1 here, as Confere has already refused that for the same text.
    const double ii = ImpostoImportacaoDigitado(edtII->text());
    const QString ocultar = cboOcultar->Text().left(1);
    if (op == u'I') {
        Bdfb->ExecSQL(QStringLiteral("INSERT INTO fmaterial(fm_ID, fm_nome, fm_sigla, fm_ncm, fm_ii, "
                                     "fm_rel_estrutura)VALUES(") +
                      SQLProximoId(QStringLiteral("fmaterial"), QStringLiteral("fm_ID")) + u',' +
                      TextoSQL(nome) + u',' + TextoSQL(sigla) + u',' + TextoSQL(ncm) + u',' + NumeroSQL(ii) +
                      u',' + TextoSQL(ocultar) + u')');
        Reabre();
        // fm_id is still 0 after an insert, because the key was worked out inside the statement,
        // so PosicionaFamilia cannot be used here.
        Bdfb->Posiciona_Ultimo(*grd);
    } else if (op == u'A') {
        // Changed or deleted on another workstation since the edit read it: told, the edit stays open.
        if (!ReivindicaRegistroLido(lido_, QStringLiteral("UPDATE fmaterial SET ") +
                                               CampoIgualTexto(QStringLiteral("fm_nome"), nome) + u',' +
                                               CampoIgualTexto(QStringLiteral("fm_sigla"), sigla) + u',' +
                                               CampoIgualTexto(QStringLiteral("fm_ncm"), ncm) + u',' +
                                               CampoIgualNumero(QStringLiteral("fm_ii"), ii) + u',' +
                                               CampoIgualTexto(QStringLiteral("fm_rel_estrutura"), ocultar)))
            return;
        Reabre();
        // Found by key and not by row number: the list is sorted by name, so a renamed family may
        // have moved.
        PosicionaFamilia(fm_id);
    }
    op = QChar();
    MostraEdicao(false);
}

// Nothing was written, and the text left in the boxes does not matter because both ways into the
// edit replace it.
void TfrmFMat::cmdCancelarClick() {
    op = QChar();
    MostraEdicao(false);
}

void TfrmFMat::cmdFecharClick() {
    reject();
}

void TfrmFMat::cmdFornecedoresClick() {
    // The supplier screen opens over this one and takes the same caption.
    AbreFormModal([]() -> std::unique_ptr<QDialog> { return std::make_unique<TfrmFor_Fm>(); }, windowTitle());
}

void CadastroFamilias(const QString& titulo) {
    // Passes a factory instead of a dialog; the unique_ptr it returns hands the ownership to the
    // caller.
    AbreFormModal([]() -> std::unique_ptr<QDialog> { return std::make_unique<TfrmFMat>(); }, titulo);
}
