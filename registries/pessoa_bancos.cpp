#include "registries/pessoa_bancos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "registries/frmpessoa.h"
#include "shell/botoes_figura.h"
#include "shell/mdmo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int DireitoInserirAlterar = 2;

QLineEdit* Pessoa(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

TZorbDBGrid* Grade(QWidget* pai) {
    auto* g = new TZorbDBGrid(pai);
    g->setObjectName(QStringLiteral("grd"));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Puts the model's rows into the grid, every one fetched, and frees the model it replaces.
void TrocaModelo(TZorbDBGrid* grade, std::unique_ptr<QSqlQueryModel>& atual,
                 std::unique_ptr<QSqlQueryModel> novo) {
    while (novo->canFetchMore())
        novo->fetchMore();
    QItemSelectionModel* selecaoAntiga = grade->selectionModel();
    grade->setModel(novo.get());
    delete selecaoAntiga;
    atual = std::move(novo);
}

void EscondeColuna(TZorbDBGrid* grade, const QSqlQueryModel& modelo, const char* coluna) {
    const int i = modelo.record().indexOf(QLatin1String(coluna));
    if (i >= 0) grade->setColumnHidden(i, true);
}

void Titulo(QSqlQueryModel& modelo, const char* coluna, const QString& titulo) {
    const int i = modelo.record().indexOf(QLatin1String(coluna));
    if (i >= 0) modelo.setHeaderData(i, Qt::Horizontal, titulo);
}

int LinhaAtual(const TZorbDBGrid* grade, const QSqlQueryModel* modelo) {
    if (!modelo || modelo->rowCount() == 0 || !grade->currentIndex().isValid()) return -1;
    return grade->currentIndex().row();
}

// A person picked in the search, into the screen's code and name boxes; false when abandoned.
bool SelecionaPessoa(QLineEdit* codigo, QLineEdit* nome) {
    int id = 0;
    if (LocalizaCliente(id, QString(), QString(), false) != u'L' || id == 0) return false;
    codigo->setText(QString::number(id));
    nome->setText(TTab_CLIENTE::PNOME(id));
    return true;
}

} // namespace

// ---------------------------------------------------------------- bank accounts

TfrmIBancaria::TfrmIBancaria(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmIBancaria"));
    resize(640, 420);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Informações Bancárias"));

    edtP = Pessoa(this, "edtP");
    edtP->setMaximumWidth(80);
    edtNP = Pessoa(this, "edtNP");
    cmdP =
        BotaoPapel(this, "cmdP", QStringLiteral("Selecionar Pessoa"), 0, QStyle::SP_FileDialogContentsView);
    grd = Grade(this);

    panB = new QWidget(this);
    panB->setObjectName(QStringLiteral("panB"));
    cmdNovo = BotaoPapel(panB, "cmdNovo", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdModificar =
        BotaoPapel(panB, "cmdModificar", QStringLiteral("Alterar"), 2, QStyle::SP_FileDialogDetailedView);
    cmdA = BotaoPapel(panB, "cmdA", QStringLiteral("Apagar"), 3, QStyle::SP_TrashIcon);
    cmdF = BotaoPapel(panB, "cmdF", QStringLiteral("Fechar"), 4, QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout(panB);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(cmdNovo);
    botoes->addWidget(cmdModificar);
    botoes->addWidget(cmdA);
    botoes->addStretch();
    botoes->addWidget(cmdF);

    pan = new QFrame(this);
    pan->setObjectName(QStringLiteral("pan"));
    static_cast<QFrame*>(pan)->setFrameShape(QFrame::Panel);
    pan->setAutoFillBackground(true);
    edtN = new QComboBox(pan);
    edtN->setObjectName(QStringLiteral("edtN"));
    edtN->setEditable(true);
    edtN->setInsertPolicy(QComboBox::NoInsert);
    edtN->addItems({QStringLiteral("BANCO DO BRASIL"), QStringLiteral("BBV"), QStringLiteral("BRADESCO"),
                    QStringLiteral("CAIXA ECONOMICA"), QStringLiteral("CITYBANK"), QStringLiteral("HSBC"),
                    QStringLiteral("ITAU"), QStringLiteral("REAL")});
    edtN->lineEdit()->setMaxLength(20);
    ForcaMaiusculas(edtN->lineEdit());
    edtA = new QLineEdit(pan);
    edtA->setObjectName(QStringLiteral("edtA"));
    edtA->setMaxLength(20);
    ForcaMaiusculas(edtA);
    edtNC = new QLineEdit(pan);
    edtNC->setObjectName(QStringLiteral("edtNC"));
    edtNC->setMaxLength(20);
    ForcaMaiusculas(edtNC);
    cmdOk = BotaoPapel(pan, "cmdOk", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC = BotaoPapel(pan, "cmdC", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);
    auto* edicao = new QGridLayout(pan);
    edicao->addWidget(new QLabel(QStringLiteral("Nome do Banco"), pan), 0, 0);
    edicao->addWidget(new QLabel(QStringLiteral("Agência"), pan), 0, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Nº Conta"), pan), 0, 2);
    edicao->addWidget(edtN, 1, 0);
    edicao->addWidget(edtA, 1, 1);
    edicao->addWidget(edtNC, 1, 2);
    auto* confirma = new QHBoxLayout;
    confirma->addStretch();
    confirma->addWidget(cmdOk);
    confirma->addWidget(cmdC);
    edicao->addLayout(confirma, 2, 0, 1, 3);
    pan->hide();

    auto* pessoa = new QHBoxLayout;
    pessoa->addWidget(new QLabel(QStringLiteral("Pessoa"), this));
    pessoa->addWidget(edtP);
    pessoa->addWidget(edtNP, 1);
    pessoa->addWidget(cmdP);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addLayout(pessoa);
    corpo->addWidget(grd, 1);
    corpo->addWidget(pan);
    corpo->addWidget(panB);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);

    connect(cmdP, &QPushButton::clicked, this, [this] { Protegido(&TfrmIBancaria::cmdPClick); });
    connect(cmdNovo, &QPushButton::clicked, this, [this] { Protegido(&TfrmIBancaria::cmdNovoClick); });
    connect(cmdModificar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmIBancaria::cmdModificarClick); });
    connect(cmdA, &QPushButton::clicked, this, [this] { Protegido(&TfrmIBancaria::cmdAClick); });
    connect(cmdF, &QPushButton::clicked, this, [this] { Protegido(&TfrmIBancaria::cmdFClick); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdOkClick(); }); });
    connect(cmdC, &QPushButton::clicked, this, [this] { Protegido(&TfrmIBancaria::cmdCClick); });
}

TfrmIBancaria::~TfrmIBancaria() = default;

template <typename Metodo> void TfrmIBancaria::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmIBancaria::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormActivate();
}

void TfrmIBancaria::FormActivate() {
    // The edit panel lies in the layout; nothing to place by hand.
}

void TfrmIBancaria::Titulos() {
    if (!q_) return;
    Titulo(*q_, "C_BANCO", QStringLiteral("Nome Banco"));
    Titulo(*q_, "C_AG", QStringLiteral("Agência"));
    Titulo(*q_, "C_CONTA", QStringLiteral("Conta"));
    EscondeColuna(grd, *q_, "C_ID");
    EscondeColuna(grd, *q_, "P_ID");
}

void TfrmIBancaria::grade() {
    const QString pessoa = edtP->text().trimmed();
    if (pessoa.isEmpty()) return;
    TrocaModelo(grd, q_,
                TNQuery(QStringLiteral("select * from conta_for where p_id=") +
                        QString::number(InteiroDigitado(pessoa)) +
                        QStringLiteral(" order by C_BANCO,C_AG,C_CONTA"))
                    .CriaModelo(this));
    Titulos();
    if (q_->rowCount() > 0)
        grd->setCurrentIndex(q_->index(0, q_->record().indexOf(QStringLiteral("C_BANCO"))));
}

int TfrmIBancaria::ContaSelecionada() const {
    const int linha = LinhaAtual(grd, q_.get());
    return linha < 0 ? 0 : q_->record(linha).value(QStringLiteral("C_ID")).toInt();
}

int TfrmIBancaria::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

void TfrmIBancaria::cmdPClick() {
    if (SelecionaPessoa(edtP, edtNP)) grade();
}

void TfrmIBancaria::MostraEdicao(bool mostra) {
    panB->setVisible(!mostra);
    pan->setVisible(mostra);
}

void TfrmIBancaria::cmdNovoClick() {
    if (!TestaDireito(DireitoInserirAlterar)) return;
    MostraEdicao(true);
    edtN->setEditText(QString());
    edtA->clear();
    edtNC->clear();
    edtN->setFocus();
    op = u'I';
}

void TfrmIBancaria::cmdModificarClick() {
    if (!TestaDireito(DireitoInserirAlterar)) return;
    const int linha = LinhaAtual(grd, q_.get());
    if (linha < 0) return;
    const int id = q_->record(linha).value(QStringLiteral("C_ID")).toInt();
    // The account as it is now, and what the save will claim, read together.
    QString banco, agencia, conta;
    {
        LeiturasJuntas juntas;
        lido_ = RegistroLido(QStringLiteral("conta_for"), QStringLiteral("c_id"), QString::number(id));
        const TNQuery q(QStringLiteral("select c_banco,c_ag,c_conta from conta_for where c_id=") +
                        QString::number(id));
        if (!q.Eof()) {
            banco = q.FieldByName(QStringLiteral("C_BANCO")).AsString().trimmed();
            agencia = q.FieldByName(QStringLiteral("C_AG")).AsString().trimmed();
            conta = q.FieldByName(QStringLiteral("C_CONTA")).AsString().trimmed();
        }
    }
    if (!lido_.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        grade();
        return;
    }
    op = u'A';
    c_id = id;
    edtN->setEditText(banco);
    edtA->setText(agencia);
    edtNC->setText(conta);
    MostraEdicao(true);
    edtN->setFocus();
}

bool TfrmIBancaria::cmdOkClick() {
    const QString banco = edtN->currentText().trimmed();
    const QString agencia = edtA->text().trimmed();
    const QString conta = edtNC->text().trimmed();
    if (banco.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Nome do Banco é obrigatório."));
        edtN->setFocus();
        return false;
    }
    if (agencia.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Agência é obrigatório."));
        edtA->setFocus();
        return false;
    }
    if (conta.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Nº da Conta é obrigatório."));
        edtNC->setFocus();
        return false;
    }
    // A failed statement was shown by the gateway; the panel stays open with what was typed.
    try {
        if (op == u'I') {
            Bdfb->ExecSQL(QStringLiteral("INSERT INTO conta_for(c_ID, p_id, c_banco, c_ag, c_conta)VALUES(") +
                          SQLProximoId(QStringLiteral("conta_for"), QStringLiteral("c_ID")) + u',' +
                          QString::number(InteiroDigitado(edtP->text())) + u',' + TextoSQL(banco) + u',' +
                          TextoSQL(agencia) + u',' + TextoSQL(conta) + u')');
            Bdfb->Posiciona_Ultimo(*grd);
        } else {
            // Changed or deleted on another workstation since the edit read it: told, nothing written, and
            // the list shows what there is now.
            if (!ReivindicaRegistroLido(lido_, QStringLiteral("UPDATE conta_for SET c_banco=") +
                                                   TextoSQL(banco) + QStringLiteral(",c_ag=") +
                                                   TextoSQL(agencia) + QStringLiteral(",c_conta=") +
                                                   TextoSQL(conta))) {
                grade();
                return false;
            }
            Bdfb->Posiciona_Registro(*grd, QStringLiteral("C_ID"), QString::number(c_id), u'D');
        }
    } catch (const AbortaSilencioso&) {
        return false;
    }
    Titulos();
    MostraEdicao(false);
    grd->setFocus();
    return true;
}

void TfrmIBancaria::cmdCClick() {
    MostraEdicao(false);
}

void TfrmIBancaria::cmdAClick() {
    if (!TestaDireito(DireitoInserirAlterar)) return;
    const int conta = ContaSelecionada();
    if (conta == 0) return;
    // The account the question is about: one changed while it is up is not deleted unseen.
    const RegistroLido lido(QStringLiteral("conta_for"), QStringLiteral("c_id"), QString::number(conta));
    if (!lido.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        grade();
        return;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar \ra conta selecionada?"), FocoSim)) return;
    ReivindicaRegistroLido(lido, QStringLiteral("delete from conta_for"));
    grade();
}

void TfrmIBancaria::cmdFClick() {
    close();
}

// ---------------------------------------------------------------- occurrence history

TfrmPesHis::TfrmPesHis(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmPesHis"));
    resize(700, 460);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Histórico de Ocorrências"));
    edtC = Pessoa(this, "edtC");
    edtC->setMaximumWidth(80);
    edtNC = Pessoa(this, "edtNC");
    cmdConsultar = BotaoPapel(this, "cmdConsultar", QStringLiteral("Selecionar Pessoa"), 0,
                              QStyle::SP_FileDialogContentsView);
    edtO = new QLineEdit(this);
    edtO->setObjectName(QStringLiteral("edtO"));
    edtO->setMaxLength(100);
    edtO->setPlaceholderText(QStringLiteral("Digite aqui o histórico"));
    ForcaMaiusculas(edtO);
    cmdI = BotaoPapel(this, "cmdI", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdR = BotaoPapel(this, "cmdR", QStringLiteral("Remover"), 3, QStyle::SP_TrashIcon);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("Fechar"), 4, QStyle::SP_DialogCloseButton);
    grd = Grade(this);

    auto* pessoa = new QHBoxLayout;
    pessoa->addWidget(new QLabel(QStringLiteral("Pessoa"), this));
    pessoa->addWidget(edtC);
    pessoa->addWidget(edtNC, 1);
    pessoa->addWidget(cmdConsultar);
    auto* texto = new QHBoxLayout;
    texto->addWidget(new QLabel(QStringLiteral("Digite aqui o histórico"), this));
    texto->addWidget(edtO, 1);
    texto->addWidget(cmdI);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdR);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addLayout(pessoa);
    corpo->addLayout(texto);
    corpo->addWidget(grd, 1);
    corpo->addLayout(botoes);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);

    connect(cmdConsultar, &QPushButton::clicked, this, [this] { Protegido(&TfrmPesHis::cmdConsultarClick); });
    connect(cmdI, &QPushButton::clicked, this, [this] { Protegido(&TfrmPesHis::cmdIClick); });
    connect(edtO, &QLineEdit::returnPressed, this, [this] { Protegido(&TfrmPesHis::cmdIClick); });
    connect(cmdR, &QPushButton::clicked, this, [this] { Protegido(&TfrmPesHis::cmdRClick); });
    connect(cmdF, &QPushButton::clicked, this, [this] { Protegido(&TfrmPesHis::cmdFClick); });
}

TfrmPesHis::~TfrmPesHis() = default;

template <typename Metodo> void TfrmPesHis::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmPesHis::CarregaHistorico() {
    const QString pessoa = edtC->text().trimmed();
    if (pessoa.isEmpty()) return;
    TrocaModelo(grd, q_,
                TNQuery(QStringLiteral("select * from pessoa_his where p_id=") +
                        QString::number(InteiroDigitado(pessoa)) + QStringLiteral(" order by ph_dh"))
                    .CriaModelo(this));
    Titulo(*q_, "PH_DH", QStringLiteral("Data Hora"));
    Titulo(*q_, "PH_OBS", QStringLiteral("Histórico"));
    Titulo(*q_, "USU_ID", QStringLiteral("Usuário"));
    EscondeColuna(grd, *q_, "P_ID");
    if (q_->rowCount() > 0) SelecionaLinha(0);
}

int TfrmPesHis::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

void TfrmPesHis::SelecionaLinha(int linha) {
    if (q_ && linha >= 0 && linha < q_->rowCount())
        grd->setCurrentIndex(q_->index(linha, q_->record().indexOf(QStringLiteral("PH_DH"))));
}

void TfrmPesHis::cmdConsultarClick() {
    if (SelecionaPessoa(edtC, edtNC)) CarregaHistorico();
}

void TfrmPesHis::cmdIClick() {
    const QString texto = edtO->text().trimmed().toUpper();
    if (texto.isEmpty() || edtC->text().trimmed().isEmpty()) return;
    Bdfb->ExecSQL(QStringLiteral("INSERT INTO PESSOA_HIS(P_ID, PH_DH, PH_OBS, USU_ID)VALUES(") +
                  QString::number(InteiroDigitado(edtC->text())) + QStringLiteral(",") +
                  DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") + TextoSQL(texto) + u',' +
                  QString::number(IdUsuario) + u')');
    CarregaHistorico();
    edtO->clear();
}

void TfrmPesHis::cmdRClick() {
    const int linha = LinhaAtual(grd, q_.get());
    if (linha < 0) return;
    const QSqlRecord r = q_->record(linha);
    // The table has no key: the entry is told apart by its second, text and user, and only one row goes,
    // so an identical entry written the same day stays.
    const QDateTime momento = r.value(QStringLiteral("PH_DH")).toDateTime();
    QString condicao;
    if (momento.isValid()) {
        const QDateTime segundo(
            momento.date(), QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
        condicao = QStringLiteral("ph_dh>=") + DataHoraSQL(segundo) + QStringLiteral(" and ph_dh<") +
                   DataHoraSQL(segundo.addSecs(1));
    } else {
        condicao = QStringLiteral("ph_dh is null");
    }
    const QVariant obs = r.value(QStringLiteral("PH_OBS"));
    condicao += obs.isNull() ? QStringLiteral(" and ph_obs is null")
                             : QStringLiteral(" and ph_obs=") + TextoSQL(obs.toString());
    const QVariant usuario = r.value(QStringLiteral("USU_ID"));
    condicao += usuario.isNull() ? QStringLiteral(" and usu_id is null")
                                 : QStringLiteral(" and usu_id=") + QString::number(usuario.toInt());
    ReivindicaRegistro(QStringLiteral("delete from pessoa_his where p_id=%1 and %2 rows 1")
                           .arg(QString::number(InteiroDigitado(edtC->text())), condicao));
    CarregaHistorico();
}

void TfrmPesHis::cmdFClick() {
    close();
}

// ---------------------------------------------------------------- from the persons registry

namespace {

// The registry's shown person goes into the screen's boxes; with none, the screen's own search runs.
// Nothing is shown when no person was chosen.
template <class Tela>
void AbreDaPessoa(TfrmPessoa& registro, QLineEdit* Tela::*codigo, QLineEdit* Tela::*nome,
                  void (Tela::*carrega)(), void (Tela::*seleciona)(), bool legenda) {
    auto tela = std::make_unique<Tela>();
    Tela* t = tela.get();
    const bool mostrada = !registro.panForm1->isHidden() && !registro.edtCodigo->isHidden() &&
                          !registro.edtCodigo->text().trimmed().isEmpty();
    if (mostrada) {
        (t->*codigo)->setText(registro.edtCodigo->text().trimmed());
        (t->*nome)->setText(registro.edtNome->text());
        (t->*carrega)();
    } else {
        (t->*seleciona)();
    }
    if ((t->*codigo)->text().trimmed().isEmpty()) return;
    if (legenda) t->setWindowTitle(registro.windowTitle());
    AbreFormModal([&tela]() -> std::unique_ptr<QDialog> { return std::move(tela); });
}

} // namespace

void TfrmPessoa::mnuInformacoesBancariasClick() {
    AbreDaPessoa<TfrmIBancaria>(*this, &TfrmIBancaria::edtP, &TfrmIBancaria::edtNP, &TfrmIBancaria::grade,
                                &TfrmIBancaria::cmdPClick, true);
}

void TfrmPessoa::mnuHistoricoOcorrenciasClick() {
    AbreDaPessoa<TfrmPesHis>(*this, &TfrmPesHis::edtC, &TfrmPesHis::edtNC, &TfrmPesHis::CarregaHistorico,
                             &TfrmPesHis::cmdConsultarClick, false);
}
