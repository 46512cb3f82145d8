#include "shell/usuarios.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/errobanco.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/zorbdbgrid.h"
#include "shell/senhas_usuario.h"
#include "shell/usuunidade.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int LarguraTela = 1040;
constexpr int LarguraLateral = 340;
constexpr int AlturaBotao = 30;

// The buttons' pictures by role, as every registry screen has them.
enum class Papel { Localizar, Inserir, Alterar, Remover, Fechar, Confirmar, Cancelar, Acesso };

QIcon IconePapel(const QWidget* w, Papel papel) {
    QStyle::StandardPixmap figura = QStyle::SP_DialogOkButton;
    switch (papel) {
    case Papel::Localizar:
        figura = QStyle::SP_FileDialogContentsView;
        break;
    case Papel::Inserir:
        figura = QStyle::SP_FileDialogNewFolder;
        break;
    case Papel::Alterar:
        figura = QStyle::SP_FileDialogDetailedView;
        break;
    case Papel::Remover:
        figura = QStyle::SP_TrashIcon;
        break;
    case Papel::Fechar:
        figura = QStyle::SP_DialogCloseButton;
        break;
    case Papel::Confirmar:
        figura = QStyle::SP_DialogApplyButton;
        break;
    case Papel::Cancelar:
        figura = QStyle::SP_DialogCancelButton;
        break;
    case Papel::Acesso:
        figura = QStyle::SP_FileDialogInfoView;
        break;
    }
    return w->style()->standardIcon(figura);
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, Papel papel) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    botao->setIcon(IconePapel(pai, papel));
    botao->setAutoDefault(false);
    botao->setMinimumHeight(AlturaBotao);
    return botao;
}

QLineEdit* Entrada(QWidget* pai, const char* nome, int maximo) {
    auto* entrada = new QLineEdit(pai);
    entrada->setObjectName(QLatin1String(nome));
    entrada->setMaxLength(maximo);
    ForcaMaiusculas(entrada);
    return entrada;
}

// Logins and passwords are compared as typed, and the SQL literals drop quote characters, so the
// boxes refuse them rather than store something else than what was typed.
void SemAspas(QLineEdit* entrada) {
    entrada->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^'\"`\u00B4]*")), entrada));
}

QLabel* Rotulo(QWidget* pai, const QString& texto) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setTextFormat(Qt::PlainText);
    return rotulo;
}

TLabeledComboBox* Combo(QWidget* pai, const char* nome, const QString& legenda, const QStringList& itens) {
    auto* combo = new TLabeledComboBox(pai);
    combo->setObjectName(QLatin1String(nome));
    combo->setCaption(legenda);
    combo->setItems(itens);
    combo->setItemIndex(0);
    combo->setFixedHeight(combo->AlturaDesejada());
    return combo;
}

QFrame* Painel(QWidget* pai, const char* nome) {
    auto* painel = new QFrame(pai);
    painel->setObjectName(QLatin1String(nome));
    painel->setFrameShape(QFrame::StyledPanel);
    painel->setFrameShadow(QFrame::Raised);
    return painel;
}

// The rights check list in two columns, filled top to bottom.
class ListaDuasColunas : public QListWidget {
public:
    explicit ListaDuasColunas(QWidget* pai) : QListWidget(pai) {
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    int AlturaLinha() const { return fontMetrics().height() + 1; }
    // High enough for every entry to fit in two columns.
    int AlturaDuasColunas(int entradas) const {
        return (entradas + 1) / 2 * AlturaLinha() + 2 * frameWidth() + 6;
    }

protected:
    void resizeEvent(QResizeEvent* evento) override {
        QListWidget::resizeEvent(evento);
        setGridSize(QSize(viewport()->width() / 2 - 1, AlturaLinha()));
    }
};

} // namespace

TfrmUsu::TfrmUsu(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmUsu"));
    setWindowTitle(QStringLiteral("Usuários"));

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Usuários"));

    paginas = new QStackedWidget(this);
    paginas->setObjectName(QStringLiteral("paginas"));
    MontaLista();
    MontaDados();
    MontaDireitos();
    paginas->addWidget(corpo);
    paginas->addWidget(panA);

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->setSpacing(0);
    tudo->addWidget(frmTopo);
    tudo->addWidget(paginas, 1);

    const int altura = TfrmTopo::Altura +
                       static_cast<ListaDuasColunas*>(rclA)->AlturaDuasColunas(rclA->count()) +
                       labA->sizeHint().height() + AlturaBotao + 44;
    resize(LarguraTela, std::min(altura, AreaTela().height() - 60));

    // The rights' captions and the filter are read once, when the screen opens.
    const QStringList rotulos = RotulosDireitos();
    for (int k = 0; k < rclA->count(); ++k)
        rclA->item(k)->setText(rotulos[k]);
    cboF->setItems(EntradasFiltroUsuarios(rotulos));
    cboF->setItemIndex(0);
    connect(cboF->subCombo(), &QComboBox::currentIndexChanged, this, [this] { LeLista(); });

    FechaDados();
    MostraDireitos(false);
    LeLista();
}

TfrmUsu::~TfrmUsu() = default;

void TfrmUsu::MontaLista() {
    corpo = new QWidget(paginas);
    corpo->setObjectName(QStringLiteral("corpo"));

    grd = new TZorbDBGrid(corpo);
    grd->setObjectName(QStringLiteral("grd"));
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] { Protegido(&TfrmUsu::cmdAlterarClick); });

    cmdLocalizar = Botao(corpo, "cmdLocalizar", QStringLiteral("Localizar"), Papel::Localizar);
    cmdUnidades = Botao(corpo, "cmdUnidades", QStringLiteral("Especificar Unidades"), Papel::Alterar);
    connect(cmdLocalizar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdLocalizarClick); });
    connect(cmdUnidades, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdUnidadesClick); });

    panLista = Painel(corpo, "panLista");
    cmdInserir = Botao(panLista, "cmdInserir", QStringLiteral("Inserir"), Papel::Inserir);
    cmdAlterar = Botao(panLista, "cmdAlterar", QStringLiteral("Alterar"), Papel::Alterar);
    cmdAcesso = Botao(panLista, "cmdAcesso", QStringLiteral("Acesso"), Papel::Acesso);
    cmdFechar = Botao(panLista, "cmdFechar", QStringLiteral("Fechar"), Papel::Fechar);
    cboF = Combo(panLista, "cboF", QStringLiteral("Filtrar por Acesso"), {});
    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdInserirClick); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdAlterarClick); });
    connect(cmdAcesso, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdAcessoClick); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::close);

    auto* lista = new QVBoxLayout(panLista);
    lista->setContentsMargins(12, 12, 12, 12);
    lista->setSpacing(8);
    lista->addWidget(cmdInserir);
    lista->addWidget(cmdAlterar);
    lista->addWidget(cmdAcesso);
    lista->addSpacing(16);
    lista->addWidget(cboF);
    lista->addStretch();
    lista->addWidget(cmdFechar);

    auto* abaixo = new QHBoxLayout;
    abaixo->addWidget(cmdLocalizar);
    abaixo->addWidget(cmdUnidades);
    abaixo->addStretch();

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(grd, 1);
    esquerda->addLayout(abaixo);

    auto* lado = new QHBoxLayout(corpo);
    lado->setContentsMargins(10, 10, 10, 10);
    lado->setSpacing(10);
    lado->addLayout(esquerda, 1);
    lado->addWidget(panLista);
    panLista->setFixedWidth(LarguraLateral);
}

void TfrmUsu::MontaDados() {
    pan = Painel(corpo, "pan");
    pan->setFixedWidth(LarguraLateral);

    edtCodigo = Entrada(pan, "edtCodigo", 10);
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtCodigo->setFixedWidth(90);
    QPalette cinza = edtCodigo->palette();
    cinza.setColor(QPalette::Base, QColor(192, 192, 192));
    edtCodigo->setPalette(cinza);
    edtNome = Entrada(pan, "edtNome", 50);
    edtLogin = Entrada(pan, "edtLogin", 8);
    edtLogin->setFixedWidth(120);
    SemAspas(edtLogin);
    edtSenha = Entrada(pan, "edtSenha", TamanhoMaximoSenha);
    edtConfirma = Entrada(pan, "edtConfirma", TamanhoMaximoSenha);
    for (QLineEdit* senha : {edtSenha, edtConfirma}) {
        senha->setEchoMode(QLineEdit::Password);
        SemAspas(senha);
    }
    cboAtivo =
        Combo(pan, "cboAtivo", QStringLiteral("Ativo"), {QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cboTipo = Combo(pan, "cboTipo", QStringLiteral("Tipo de Usuário"),
                    {QStringLiteral("0 - Usuário Local"), QStringLiteral("1 - Tadas as Unidades"),
                     QStringLiteral("2 - Unidades Específicas")});
    cmdConfirmar = Botao(pan, "cmdConfirmar", QStringLiteral("Confirmar"), Papel::Confirmar);
    cmdCancelar = Botao(pan, "cmdCancelar", QStringLiteral("Cancelar"), Papel::Cancelar);
    connect(cmdConfirmar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdCancelarClick); });

    auto* campos = new QGridLayout;
    campos->setHorizontalSpacing(12);
    campos->setVerticalSpacing(2);
    campos->addWidget(Rotulo(pan, QStringLiteral("Código")), 0, 0);
    campos->addWidget(edtCodigo, 1, 0);
    campos->addItem(new QSpacerItem(0, 8), 2, 0);
    campos->addWidget(Rotulo(pan, QStringLiteral("Nome do Usuário")), 3, 0, 1, 2);
    campos->addWidget(edtNome, 4, 0, 1, 2);
    campos->addItem(new QSpacerItem(0, 8), 5, 0);
    campos->addWidget(Rotulo(pan, QStringLiteral("Login")), 6, 0);
    campos->addWidget(edtLogin, 7, 0);
    campos->addItem(new QSpacerItem(0, 8), 8, 0);
    campos->addWidget(Rotulo(pan, QStringLiteral("Senha de Acesso:")), 9, 0);
    campos->addWidget(Rotulo(pan, QStringLiteral("Confirmação da Senha:")), 9, 1);
    campos->addWidget(edtSenha, 10, 0);
    campos->addWidget(edtConfirma, 10, 1);
    campos->addItem(new QSpacerItem(0, 8), 11, 0);
    campos->addWidget(cboAtivo, 12, 0);
    campos->addWidget(cboTipo, 12, 1);
    // The type's entries are the longest texts of the panel.
    campos->setColumnStretch(0, 2);
    campos->setColumnStretch(1, 3);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdConfirmar);
    botoes->addWidget(cmdCancelar);

    auto* dados = new QVBoxLayout(pan);
    dados->setContentsMargins(12, 12, 12, 12);
    dados->addLayout(campos);
    dados->addStretch();
    dados->addLayout(botoes);

    static_cast<QHBoxLayout*>(corpo->layout())->addWidget(pan);
}

void TfrmUsu::MontaDireitos() {
    panA = new QWidget(paginas);
    panA->setObjectName(QStringLiteral("panA"));

    labA = new QLabel(panA);
    labA->setObjectName(QStringLiteral("labA"));
    QFont negrito = labA->font();
    negrito.setBold(true);
    labA->setFont(negrito);

    rclA = new ListaDuasColunas(panA);
    rclA->setObjectName(QStringLiteral("rclA"));
    for (const TDireito& direito : TabelaDireitos) {
        auto* item = new QListWidgetItem(QString::fromUtf8(direito.Rotulo), rclA);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }

    cmdMarcar = Botao(panA, "cmdMarcar", QStringLiteral("Marcar Tudo"), Papel::Inserir);
    cmdDesmarcar = Botao(panA, "cmdDesmarcar", QStringLiteral("Desmarcar Tudo"), Papel::Remover);
    cmdCopiar = Botao(panA, "cmdCopiar", QStringLiteral("Copiar Acesso"), Papel::Localizar);
    cmdConfirmarA = Botao(panA, "cmdConfirmarA", QStringLiteral("Confirmar"), Papel::Confirmar);
    cmdCancelarA = Botao(panA, "cmdCancelarA", QStringLiteral("Cancelar"), Papel::Cancelar);
    connect(cmdMarcar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdMarcarClick); });
    connect(cmdDesmarcar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdDesmarcarClick); });
    connect(cmdCopiar, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdCopiarClick); });
    connect(cmdConfirmarA, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdConfirmarAClick); });
    connect(cmdCancelarA, &QPushButton::clicked, this, [this] { Protegido(&TfrmUsu::cmdCancelarAClick); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdMarcar);
    botoes->addWidget(cmdDesmarcar);
    botoes->addWidget(cmdCopiar);
    botoes->addStretch();
    botoes->addWidget(cmdConfirmarA);
    botoes->addWidget(cmdCancelarA);

    auto* direitos = new QVBoxLayout(panA);
    direitos->setContentsMargins(10, 8, 10, 10);
    direitos->setSpacing(6);
    direitos->addWidget(labA);
    direitos->addWidget(rclA, 1);
    direitos->addLayout(botoes);
}

template <typename Metodo> void TfrmUsu::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmUsu::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        if (!pan->isHidden()) return cmdCancelarClick();
        if (paginas->currentWidget() == panA) return cmdCancelarAClick();
    }
    QDialog::keyPressEvent(evento);
}

// The list.

void TfrmUsu::LeLista() {
    std::unique_ptr<QSqlQueryModel> novo;
    try {
        novo = TNQuery(ConsultaUsuarios(cboF->ItemIndex())).CriaModelo(this);
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
        return;
    }
    while (novo->canFetchMore())
        novo->fetchMore();

    struct Coluna {
        const char* nome;
        const char* titulo;
        int largura;
    };
    static constexpr Coluna Visiveis[] = {
        {"USU_ID", "Código", 60},   {"USU_NOME", "Nome do Usuário", 250},
        {"USU_LOGIN", "Login", 80}, {"USU_ATIVO", "Ativo", 45},
        {"USU_TIPO", "Tipo", 45},   {"USU_DH_ATUALIZA", "Data Atualização", 135},
    };
    const QSqlRecord registro = novo->record();
    for (const Coluna& c : Visiveis)
        novo->setHeaderData(registro.indexOf(QLatin1String(c.nome)), Qt::Horizontal,
                            QString::fromUtf8(c.titulo));

    QItemSelectionModel* selecaoAntiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete selecaoAntiga;
    modelo_ = std::move(novo);

    // The rights' columns stay in the row for whoever reads it, out of sight.
    for (int i = 0; i < registro.count(); ++i)
        grd->setColumnHidden(i, true);
    QHeaderView* cabecalho = grd->horizontalHeader();
    for (int i = 0; i < int(std::size(Visiveis)); ++i) {
        const int coluna = registro.indexOf(QLatin1String(Visiveis[i].nome));
        grd->setColumnHidden(coluna, false);
        grd->setColumnWidth(coluna, Visiveis[i].largura);
        cabecalho->moveSection(cabecalho->visualIndex(coluna), i);
    }
    cabecalho->setStretchLastSection(true);

    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LinhaMudou(); });
    if (modelo_->rowCount() > 0 && !grd->currentIndex().isValid()) grd->setCurrentIndex(modelo_->index(0, 0));
    LinhaMudou();
}

QVariant TfrmUsu::ValorAtual(const char* coluna) const {
    const QModelIndex atual = grd->currentIndex();
    if (!modelo_ || !atual.isValid()) return {};
    return modelo_->record(atual.row()).value(QLatin1String(coluna));
}

int TfrmUsu::UsuarioSelecionado() const {
    return ValorAtual("USU_ID").toInt();
}

void TfrmUsu::LinhaMudou() {
    // Only users of specific units have units to name.
    cmdUnidades->setVisible(ValorAtual("USU_TIPO").toString().trimmed() == u'2');
}

void TfrmUsu::PosicionaUsuario(int id) {
    const int linhas = modelo_ ? modelo_->rowCount() : 0;
    if (linhas == 0) return;
    int linha = 0;
    while (linha < linhas - 1 && modelo_->record(linha).value(QStringLiteral("USU_ID")).toInt() != id)
        ++linha;
    grd->setCurrentIndex(modelo_->index(linha, 0));
}

void TfrmUsu::cmdLocalizarClick() {
    int id = 0;
    const QChar resposta = Localiza(id, QStringLiteral("USU_ID"), QStringLiteral("USU_LOGIN"),
                                    QStringLiteral("select USU_id,USU_LOGIN from usuario"),
                                    QStringLiteral("Selecione o Usuário"));
    if (resposta == u'A' || id == 0) return;
    PosicionaUsuario(id);
    grd->setFocus();
}

void TfrmUsu::cmdUnidadesClick() {
    const int id = UsuarioSelecionado();
    if (id == 0 || ValorAtual("USU_TIPO").toString().trimmed() != u'2') return;
    AbreFormModal([] { return std::make_unique<TfrmUsuUnidade>(); }, QString::number(id));
}

// The data panel.

void TfrmUsu::AbreDados(QChar operacao) {
    op = operacao;
    panLista->hide();
    pan->show();
    // The list stays in sight but can't move away from the user being typed.
    for (QWidget* w : std::initializer_list<QWidget*>{grd, cmdLocalizar, cmdUnidades})
        w->setEnabled(false);
    // Enter in a box confirms.
    cmdConfirmar->setDefault(true);
    edtNome->setFocus();
}

void TfrmUsu::FechaDados() {
    op = QChar();
    pan->hide();
    panLista->show();
    for (QWidget* w : std::initializer_list<QWidget*>{grd, cmdLocalizar, cmdUnidades})
        w->setEnabled(true);
    cmdConfirmar->setDefault(false);
    grd->setFocus();
}

void TfrmUsu::cmdInserirClick() {
    if (!TestaDireito(0)) return;
    // For information only: the key is taken again when the user is stored.
    edtCodigo->setText(
        QString::number(Bdfb->ChavePrevista(QStringLiteral("USUARIO"), QStringLiteral("USU_ID"))));
    for (QLineEdit* entrada : {edtNome, edtLogin, edtSenha, edtConfirma})
        entrada->clear();
    cboAtivo->setItemIndex(0);
    cboTipo->setItemIndex(0);
    AbreDados(u'I');
}

void TfrmUsu::cmdAlterarClick() {
    if (!TestaDireito(0)) return;
    const int id = UsuarioSelecionado();
    if (id == 0) return;
    // The user as it is now: the save claims each changed field on it.
    lido_ = LeUsuario(id);
    if (!lido_.existe) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        LeLista();
        return;
    }
    edtCodigo->setText(QString::number(id));
    edtNome->setText(lido_.nome);
    edtLogin->setText(lido_.login);
    // The stored password is a hash and is never shown: empty fields keep it, a typed one replaces it.
    edtSenha->clear();
    edtConfirma->clear();
    cboAtivo->setItemIndex(lido_.ativo ? 0 : 1);
    cboTipo->setItemIndex(lido_.tipo >= 0 && lido_.tipo < cboTipo->Items().size() ? lido_.tipo : 0);
    AbreDados(u'A');
}

DadosUsuario TfrmUsu::DadosDoPainel() const {
    DadosUsuario dados;
    dados.nome = edtNome->text().trimmed().toUpper();
    dados.login = edtLogin->text().trimmed().toUpper();
    dados.senha = edtSenha->text().trimmed().toUpper();
    dados.confirmacao = edtConfirma->text().trimmed().toUpper();
    dados.ativo = cboAtivo->Text().startsWith(u'S');
    dados.tipo = std::max(0, cboTipo->ItemIndex());
    return dados;
}

void TfrmUsu::FocaCampo(CampoUsuario campo) {
    switch (campo) {
    case CampoUsuario::Nome:
        edtNome->setFocus();
        break;
    case CampoUsuario::Login:
        edtLogin->setFocus();
        break;
    case CampoUsuario::Senha:
        edtSenha->setFocus();
        break;
    case CampoUsuario::Confirmacao:
        edtConfirma->setFocus();
        break;
    case CampoUsuario::Ativo:
        cboAtivo->subCombo()->setFocus();
        break;
    case CampoUsuario::Nenhum:
        break;
    }
}

void TfrmUsu::cmdConfirmarClick() {
    if (op != u'I' && op != u'A') return;
    const DadosUsuario dados = DadosDoPainel();
    const int id = InteiroDigitado(edtCodigo->text());
    const FalhaUsuario falha = ValidaUsuario(dados, op, id);
    if (!falha.Aceito()) {
        if (!falha.mensagem.isEmpty()) MostraMensagem(falha.mensagem);
        FocaCampo(falha.campo);
        return;
    }
    if (op == u'I') {
        const int novo = Bdfb->novo_id(QStringLiteral("USUARIO"), QStringLiteral("USU_ID"));
        // The login's unique key refuses another workstation's same login saved since the check.
        if (!EmTransacao([&](TransacaoBanco& t) { t.Executa(ComandoInsereUsuario(dados, novo)); })) return;
        FechaDados();
        LeLista();
        if (modelo_ && modelo_->rowCount() > 0)
            grd->setCurrentIndex(modelo_->index(modelo_->rowCount() - 1, 0));
    } else {
        // Only what was changed here; a field changed, or the user deleted, elsewhere meanwhile is told.
        const QString comando = ComandoAlteraUsuario(dados, id, lido_);
        if (!comando.isEmpty() && !GravaUsuarioLido(comando, id, lido_.ativo && !dados.ativo)) return;
        FechaDados();
        LeLista();
        PosicionaUsuario(id);
    }
    grd->setFocus();
}

void TfrmUsu::cmdCancelarClick() {
    FechaDados();
}

// The rights panel.

void TfrmUsu::MostraDireitos(bool mostra) {
    paginas->setCurrentWidget(mostra ? panA : corpo);
    if (mostra)
        rclA->setFocus();
    else
        grd->setFocus();
}

MarcasDireitos TfrmUsu::MarcasDaLista() const {
    MarcasDireitos marcas{};
    for (int k = 0; k < QuantidadeDireitos; ++k)
        marcas[k] = rclA->item(k)->checkState() == Qt::Checked;
    return marcas;
}

void TfrmUsu::AplicaMarcas(const MarcasDireitos& marcas) {
    for (int k = 0; k < QuantidadeDireitos; ++k)
        rclA->item(k)->setCheckState(marcas[k] ? Qt::Checked : Qt::Unchecked);
}

void TfrmUsu::cmdAcessoClick() {
    const int id = UsuarioSelecionado();
    if (id == 0) return;
    usuarioA = id;
    direitosLidos_ = LeDireitos(id);
    AplicaMarcas(direitosLidos_);
    labA->setText(QStringLiteral("Acessos do Usuário: ") + QString::number(id) + QStringLiteral(" - ") +
                  ValorAtual("USU_NOME").toString().trimmed());
    rclA->setCurrentRow(0);
    MostraDireitos(true);
}

void TfrmUsu::cmdMarcarClick() {
    MarcasDireitos marcas;
    marcas.fill(true);
    AplicaMarcas(marcas);
}

void TfrmUsu::cmdDesmarcarClick() {
    AplicaMarcas(MarcasDireitos{});
}

void TfrmUsu::cmdCopiarClick() {
    int id = 0;
    const QChar resposta = Localiza(id, QStringLiteral("USU_ID"), QStringLiteral("USU_NOME"),
                                    QStringLiteral("select USU_ID,USU_NOME from usuario where usu_id<>") +
                                        QString::number(usuarioA),
                                    QStringLiteral("Escolha o Usuário"));
    if (resposta == u'A' || id == 0) return;
    AplicaMarcas(LeDireitos(id));
}

void TfrmUsu::cmdConfirmarAClick() {
    if (!TestaDireito(0)) return;
    const MarcasDireitos marcas = MarcasDaLista();
    if (!marcas[0] && UnicoAdministradorAtivo(usuarioA)) {
        MostraMensagem(MsgUltimoAdministrador);
        rclA->setCurrentRow(0);
        rclA->setFocus();
        return;
    }
    // Only the rights changed here, each on its state as read.
    const QString comando = ComandoGravaDireitos(usuarioA, direitosLidos_, marcas);
    if (!comando.isEmpty() && !GravaUsuarioLido(comando, usuarioA, direitosLidos_[0] && !marcas[0])) return;
    LeLista();
    PosicionaUsuario(usuarioA);
    MostraDireitos(false);
}

void TfrmUsu::cmdCancelarAClick() {
    MostraDireitos(false);
}
