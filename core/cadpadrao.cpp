#include "core/cadpadrao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/errobanco.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    botao->setIcon(pai->style()->standardIcon(figura));
    botao->setAutoDefault(false);
    return botao;
}

bool SoLetrasEDigitos(const QString& texto, QString& reduzido) {
    reduzido.clear();
    for (const QChar c : texto)
        if (c.isLetterOrNumber()) reduzido += c;
    return !reduzido.isEmpty();
}

} // namespace

TfrmCadPadrao::TfrmCadPadrao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCadPadrao"));
    resize(620, 460);

    frmTopo = new TfrmTopo(this);

    panB = new QWidget(this);
    panB->setObjectName(QStringLiteral("panB"));
    cmdInserir = Botao(panB, "cmdInserir", QStringLiteral("Inserir"), QStyle::SP_FileDialogNewFolder);
    cmdAlterar = Botao(panB, "cmdAlterar", QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    cmdFechar = Botao(panB, "cmdFechar", QStringLiteral("Fechar"), QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout(panB);
    botoes->addWidget(cmdInserir);
    botoes->addWidget(cmdAlterar);
    botoes->addStretch();
    botoes->addWidget(cmdFechar);

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtC = new QLineEdit(pan);
    edtC->setObjectName(QStringLiteral("edtC"));
    edtC->setReadOnly(true);
    edtC->setFocusPolicy(Qt::NoFocus);
    edtC->setStyleSheet(QStringLiteral("background-color: silver;"));
    edtN = new QLineEdit(pan);
    edtN->setObjectName(QStringLiteral("edtN"));
    ForcaMaiusculas(edtN);
    cmdConfirmar = Botao(pan, "cmdConfirmar", QStringLiteral("Confirmar"), QStyle::SP_DialogApplyButton);
    cmdCancelar = Botao(pan, "cmdCancelar", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    auto* edicao = new QHBoxLayout(pan);
    edicao->addWidget(new QLabel(QStringLiteral("Código"), pan));
    edicao->addWidget(edtC);
    edicao->addWidget(new QLabel(QStringLiteral("Descrição"), pan));
    edicao->addWidget(edtN, 1);
    edicao->addWidget(cmdConfirmar);
    edicao->addWidget(cmdCancelar);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addWidget(panB);
    tudo->addWidget(grd, 1);
    tudo->addWidget(pan);

    connect(cmdInserir, &QPushButton::clicked, this, [this] { Protegido(&TfrmCadPadrao::cmdInserirClick); });
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCadPadrao::cmdAlterarClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCadPadrao::cmdFecharClick); });
    connect(cmdConfirmar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCadPadrao::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmCadPadrao::cmdCancelarClick); });
    connect(edtN, &QLineEdit::returnPressed, this, [this] { Protegido(&TfrmCadPadrao::cmdConfirmarClick); });
}

TfrmCadPadrao::~TfrmCadPadrao() = default;

template <typename Metodo> void TfrmCadPadrao::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCadPadrao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Read when the screen opens, not each time it regains the focus.
    if (!aberto_) Protegido(&TfrmCadPadrao::FormActivate);
}

void TfrmCadPadrao::FormActivate() {
    aberto_ = true;
    bool ok = false;
    const int maximo = maxl.value(1).toInt(&ok);
    edtN->setMaxLength(ok && maximo > 0 ? maximo : 10);
    Reabre();
}

void TfrmCadPadrao::Reabre() {
    auto novo = TNQuery(QStringLiteral("select ") + cam.join(u',') + QStringLiteral(" from ") + tab +
                        QStringLiteral(" order by ") + ord)
                    .CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    for (int i = 0; i < ncam.size(); ++i)
        novo->setHeaderData(i, Qt::Horizontal, ncam[i]);
    QItemSelectionModel* selecaoAntiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete selecaoAntiga;
    modelo_ = std::move(novo);
    grd->setColumnWidth(0, 92);
    grd->setColumnWidth(1, 479);
    if (modelo_->rowCount() > 0) grd->setCurrentIndex(modelo_->index(0, 0));
}

int TfrmCadPadrao::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

QString TfrmCadPadrao::ValorAtual(int coluna) const {
    const QModelIndex atual = grd->currentIndex();
    if (!modelo_ || !atual.isValid()) return {};
    return TextoDoValor(modelo_->record(atual.row()).value(coluna)).trimmed();
}

QString TfrmCadPadrao::ChaveAtual() const {
    return ValorAtual(0);
}

QString TfrmCadPadrao::DescricaoAtual() const {
    return ValorAtual(1);
}

void TfrmCadPadrao::MostraEdicao(bool mostra) {
    panB->setVisible(!mostra);
    pan->setVisible(mostra);
    if (mostra)
        edtN->setFocus();
    else
        grd->setFocus();
}

void TfrmCadPadrao::cmdInserirClick() {
    if (tip.value(0) == QLatin1String("INTEGER")) {
        edtC->setText(QString::number(Bdfb->ChavePrevista(tab, cam[0])));
    } else {
        QString chave;
        if (!PedeTexto(QStringLiteral("Informe o campo ") + ncam[0] + u':', chave)) return;
        QString reduzido;
        bool ok = false;
        const int maximo = maxl.value(0).toInt(&ok);
        if (!SoLetrasEDigitos(chave, reduzido) || (ok && reduzido.size() > maximo)) {
            MostraMensagem(QStringLiteral("Campo inválido."));
            return;
        }
        edtC->setText(chave);
    }
    edtN->clear();
    op = u'I';
    MostraEdicao(true);
}

void TfrmCadPadrao::cmdAlterarClick() {
    if (Linhas() == 0 || !grd->currentIndex().isValid()) return;
    edtC->setText(ChaveAtual());
    edtN->setText(DescricaoAtual());
    // The description as the list shows it: the save claims it.
    descricaoLida_ = TextoDoValor(modelo_->record(grd->currentIndex().row()).value(1));
    op = u'A';
    MostraEdicao(true);
}

void TfrmCadPadrao::cmdConfirmarClick() {
    const QString descricao = edtN->text().trimmed();
    if (descricao.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo ") + ncam[1] +
                       QStringLiteral(" é obrigatório."));
        edtN->setFocus();
        return;
    }
    if (!ConfereTextoCampo(ncam[1], descricao)) {
        edtN->setFocus();
        return;
    }
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from ") + tab + QStringLiteral(" where ") +
                            cam[1] + u'=' + TextoSQL(descricao) + QStringLiteral("and ") + cam[0] +
                            QStringLiteral("<>") + TextoSQL(edtC->text())) != QLatin1String("0")) {
        MostraMensagem(QStringLiteral("Registro repetido."));
        return;
    }
    if (op == u'I') {
        // Drawn again now, so a key another workstation took meanwhile is not reused.
        if (tip.value(0) == QLatin1String("INTEGER"))
            edtC->setText(QString::number(Bdfb->novo_id(tab, cam[0])));
        Bdfb->ExecSQL(QStringLiteral("INSERT INTO ") + tab + QStringLiteral(" (") + cam[0] +
                      QStringLiteral(", ") + cam[1] + QStringLiteral(") VALUES (") + TextoSQL(edtC->text()) +
                      QStringLiteral(" ,") + TextoSQL(descricao) + QStringLiteral(" )"));
        Reabre();
        if (Linhas() > 0) grd->setCurrentIndex(modelo_->index(Linhas() - 1, 0));
    } else {
        const QString chave = edtC->text().trimmed();
        const QString pelaChave = QStringLiteral(" WHERE ") + cam[0] + u'=' + TextoSQL(chave);
        // Changed or deleted on another workstation since the list showed it: told, the panel stays open.
        if (!ReivindicaRegistroLido(QStringLiteral("UPDATE ") + tab + QStringLiteral("  SET ") + cam[1] +
                                        u'=' + TextoSQL(descricao) + pelaChave +
                                        QStringLiteral(" AND coalesce(") + cam[1] +
                                        QStringLiteral(",\"\")=") + TextoSQL(descricaoLida_),
                                    QStringLiteral("select count(*) from ") + tab + pelaChave))
            return;
        Reabre();
        for (int linha = 0; linha < Linhas(); ++linha)
            if (TextoDoValor(modelo_->record(linha).value(0)).trimmed() == chave) {
                grd->setCurrentIndex(modelo_->index(linha, 0));
                break;
            }
    }
    op = QChar();
    MostraEdicao(false);
}

void TfrmCadPadrao::cmdCancelarClick() {
    op = QChar();
    MostraEdicao(false);
}

void TfrmCadPadrao::cmdFecharClick() {
    reject();
}

QString ErroArgumentosCadastroPadrao(const QString& tabela, const QString& titulo, const QStringList& campos,
                                     const QStringList& nomes, const QStringList& tipos,
                                     const QStringList& tamanhos) {
    if (tabela.trimmed().isEmpty() || titulo.trimmed().isEmpty()) return QStringLiteral("Defina tabela.");
    if (campos.isEmpty() || nomes.size() != campos.size() || tipos.size() != campos.size() ||
        tamanhos.size() != campos.size())
        return QStringLiteral("Defina Campos da tabela.");
    if (campos.size() >= 3)
        return QStringLiteral("Esse módulo não está preparado para esse número de campos.");
    // The screen keeps a key and a description: one column alone leaves nothing to type.
    if (campos.size() == 1) return QStringLiteral("Defina Campos da tabela.");
    return {};
}

void CadastroPadrao(const QString& tabela, const QString& titulo, const QString& ordem,
                    const QStringList& campos, const QStringList& nomes, const QStringList& tipos,
                    const QStringList& tamanhos) {
    const QString erro = ErroArgumentosCadastroPadrao(tabela, titulo, campos, nomes, tipos, tamanhos);
    if (!erro.isEmpty()) {
        MostraMensagem(erro);
        return;
    }
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TfrmCadPadrao>();
        form->tab = tabela;
        form->ord = ordem;
        form->cam = campos;
        form->ncam = nomes;
        form->tip = tipos;
        form->maxl = tamanhos;
        form->frmTopo->labTopo->setText(QStringLiteral("  Cadastro de ") + titulo);
        return form;
    });
}

void CadastroGrupos() {
    CadastroPadrao(QStringLiteral("GRUPO_MATERIAL"), QStringLiteral("Grupos"), QStringLiteral("GMAT_NOME"),
                   {QStringLiteral("GMAT_ID"), QStringLiteral("GMAT_NOME")},
                   {QStringLiteral("Código"), QStringLiteral("Nome do Grupo")},
                   {QStringLiteral("INTEGER"), QStringLiteral("STRING")},
                   {QStringLiteral("0"), QStringLiteral("30")});
}

void CadastroFormasPagamento() {
    CadastroPadrao(
        QStringLiteral("FPTIPO"), QStringLiteral("Formas de Pagamento"), QStringLiteral("FPT_DESCRICAO"),
        {QStringLiteral("FPT_ID"), QStringLiteral("FPT_DESCRICAO")},
        {QStringLiteral("Código"), QStringLiteral("Descrição")},
        {QStringLiteral("INTEGER"), QStringLiteral("STRING")}, {QStringLiteral("0"), QStringLiteral("30")});
}

void CadastroUnidades() {
    CadastroPadrao(QStringLiteral("UNIDADE_M"), QStringLiteral("Unidades de Medida"), QStringLiteral("UN_ID"),
                   {QStringLiteral("UN_ID"), QStringLiteral("UN_NOME")},
                   {QStringLiteral("Unidade"), QStringLiteral("Descrição")},
                   {QStringLiteral("STRING"), QStringLiteral("STRING")},
                   {QStringLiteral("5"), QStringLiteral("30")});
}

void CadastroServicosSped() {
    CadastroPadrao(QStringLiteral("sped_0200_serv"), QStringLiteral("Serviços Sped"),
                   QStringLiteral("COD_ITEM"), {QStringLiteral("COD_ITEM"), QStringLiteral("DESCR_ITEM")},
                   {QStringLiteral("Código"), QStringLiteral("Descrição")},
                   {QStringLiteral("STRING"), QStringLiteral("STRING")},
                   {QStringLiteral("13"), QStringLiteral("200")});
}
