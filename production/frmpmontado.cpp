#include "production/frmpmontado.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/estruturas.h"
#include "shell/botoes_figura.h"
#include "stock/compromissos.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

constexpr int DireitoMateriais = 5; // USU_IA_MAT

using namespace EstruturaProduto;

} // namespace

TfrmPMontado::TfrmPMontado(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmPMontado"));
    setWindowTitle(QStringLiteral("Componentes do Produto Industrializado"));
    resize(760, 500);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Componentes do Produto Industrializado"));
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtDe = new QLineEdit(this);
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setReadOnly(true);
    cboV = new QComboBox(this);
    cboV->setObjectName(QStringLiteral("cboV"));
    cboV->setMinimumWidth(110);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdI = BotaoPapel(this, "cmdI", QStringLiteral("Inserir Ítem"), FiguraInsere,
                      QStyle::SP_FileDialogNewFolder);
    cmdExcluir =
        BotaoPapel(this, "cmdExcluir", QStringLiteral("Remover Ítem"), FiguraRemove, QStyle::SP_TrashIcon);
    BitBtn1 =
        BotaoPapel(this, "BitBtn1", QStringLiteral("Trocar Ítem"), FiguraAltera, QStyle::SP_BrowserReload);
    BitBtn2 = BotaoPapel(this, "BitBtn2", QStringLiteral("Copiar Estrutura"), FiguraAltera,
                         QStyle::SP_FileDialogDetailedView);
    cmdV =
        BotaoPapel(this, "cmdV", QStringLiteral("Nova Versão"), FiguraInsere, QStyle::SP_FileDialogNewFolder);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("&Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    mnuCopiar = new QMenu(this);
    mnuCopiar->setObjectName(QStringLiteral("mnuCopiar"));
    ApartirdeOutroProduto1 = mnuCopiar->addAction(QStringLiteral("Apartir de Outro Produto"));
    ApartirdeUmLotedeProduo1 = mnuCopiar->addAction(QStringLiteral("Apartir de Um Lote de Produção"));
    Informarlistadecdigosequantidadesseparadospor1 =
        mnuCopiar->addAction(QStringLiteral("Informar lista de códigos e quantidades separados por \";\""));
    Informarlistadecdigosequantidadesseparadospor1->setObjectName(
        QStringLiteral("Informarlistadecdigosequantidadesseparadospor1"));

    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    dados->addWidget(edtCodigo, 1, 0);
    dados->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1);
    dados->addWidget(edtDe, 1, 1);
    dados->addWidget(new QLabel(QStringLiteral("Versão"), this), 0, 2);
    dados->addWidget(cboV, 1, 2);
    dados->setColumnStretch(1, 1);
    dados->setContentsMargins(6, 4, 6, 0);
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(6, 0, 6, 0);
    for (QPushButton* b : {cmdI, cmdExcluir, BitBtn1, BitBtn2, cmdV})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(cmdF);
    auto* lista = new QLabel(QStringLiteral("Lista de Componentes"), this);
    lista->setContentsMargins(6, 4, 6, 0);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo);
    tudo->addLayout(dados);
    tudo->addWidget(lista);
    tudo->addWidget(grd, 1);
    tudo->addLayout(botoes);

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmPMontado::*rotina)()) {
        connect(emissor, sinal, this,
                [this, rotina] { ExecutaProtegido([this, rotina] { (this->*rotina)(); }); });
    };
    liga(cboV, &QComboBox::currentIndexChanged, &TfrmPMontado::cboVChange);
    liga(cmdI, &QPushButton::clicked, &TfrmPMontado::cmdIClick);
    liga(cmdExcluir, &QPushButton::clicked, &TfrmPMontado::Button1Click);
    liga(BitBtn1, &QPushButton::clicked, &TfrmPMontado::BitBtn1Click);
    liga(BitBtn2, &QPushButton::clicked, &TfrmPMontado::BitBtn2Click);
    liga(cmdV, &QPushButton::clicked, &TfrmPMontado::cmdVClick);
    liga(cmdF, &QPushButton::clicked, &TfrmPMontado::Button2Click);
    liga(ApartirdeOutroProduto1, &QAction::triggered, &TfrmPMontado::ApartirdeOutroProduto1Click);
    liga(ApartirdeUmLotedeProduo1, &QAction::triggered, &TfrmPMontado::ApartirdeUmLotedeProduo1Click);
    liga(Informarlistadecdigosequantidadesseparadospor1, &QAction::triggered,
         &TfrmPMontado::Informarlistadecdigosequantidadesseparadospor1Click);
}

TfrmPMontado::~TfrmPMontado() = default;

void TfrmPMontado::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] { FormActivate(); });
}

QString TfrmPMontado::Produto() const {
    return edtCodigo->text().trimmed();
}

QString TfrmPMontado::Versao() const {
    return cboV->currentIndex() < 0 ? QString() : cboV->currentText();
}

int TfrmPMontado::Linhas() const {
    return queItem ? queItem->rowCount() : 0;
}

QString TfrmPMontado::ComponenteSelecionado() const {
    const int linha = grd->currentIndex().row();
    if (!queItem || linha < 0 || linha >= queItem->rowCount()) return {};
    return queItem->record(linha).value(QStringLiteral("MAT_ID_C")).toString().trimmed();
}

void TfrmPMontado::FormActivate() {
    const QStringList versoes = Versoes(Produto());
    {
        const QSignalBlocker bloqueio(cboV);
        cboV->clear();
        cboV->addItems(versoes);
        cboV->setCurrentIndex(versoes.size() - 1);
    }
    cboVChange();
}

void TfrmPMontado::cboVChange() {
    auto novo = TNQuery(SelectComponentes(Produto(), Versao())).CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    const char* titulos[] = {"Versão", "Código", "Descrição", "Quantidade"};
    for (int i = 0; i < 4; ++i)
        novo->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(titulos[i]));
    QItemSelectionModel* antiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete antiga;
    modelo_ = std::move(novo);
    queItem = modelo_.get();
    grd->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (Linhas() > 0) grd->setCurrentIndex(queItem->index(0, 1));
}

bool TfrmPMontado::GaranteVersao() {
    if (Versao().isEmpty()) cmdVClick();
    return !Versao().isEmpty();
}

void TfrmPMontado::cmdIClick() {
    if (!TestaDireito(DireitoMateriais)) return;
    if (!GaranteVersao()) return;
    QString componente;
    if (LocalizaMaterial(componente,
                         QStringLiteral("b.MAT_ATIVO=\"S\" and not ") +
                             CampoIgualTexto(QStringLiteral("b.mat_id"), Produto()),
                         QString(), false, QString(), 0) != u'L')
        return;
    QuantidadePorUnidade quant;
    if (!PedeQuantidadePorUnidade(quant, QStringLiteral("Quantidade Inválida"), 1)) return;
    GravaComponente(Produto(), Versao(), componente, quant);
    cboVChange();
}

void TfrmPMontado::Button1Click() {
    if (!TestaDireito(DireitoMateriais)) return;
    const QString componente = ComponenteSelecionado();
    if (componente.isEmpty()) return;
    const RegistroLido lido = LeComponente(Produto(), Versao(), componente);
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o ítem selecionado."), FocoNao)) return;
    RemoveComponente(lido);
    cboVChange();
}

void TfrmPMontado::BitBtn1Click() {
    if (!TestaDireito(DireitoMateriais)) return;
    const QString atual = ComponenteSelecionado();
    if (atual.isEmpty()) return;
    const QString ncm = Bdfb->Select_Campo(QStringLiteral("mat_ncm"), QStringLiteral("materiais"),
                                           QStringLiteral("mat_id"), atual);
    const QString condicaoNcm = ncm.isEmpty() ? QStringLiteral("(b.mat_ncm is null or b.mat_ncm=\"\")")
                                              : CampoIgualTexto(QStringLiteral("b.mat_ncm"), ncm);
    QString novo;
    if (LocalizaMaterial(novo,
                         QStringLiteral("b.MAT_PM=\"N\" and b.MAT_ATIVO=\"S\" and ") + condicaoNcm +
                             QStringLiteral(" and not ") + CampoIgualTexto(QStringLiteral("b.mat_id"), atual),
                         QString(), false, QString(), 0) != u'L')
        return;
    if (EhComponente(Produto(), Versao(), novo)) {
        MostraMensagem(MsgJaComponente);
        return;
    }
    TrocaComponente(Produto(), Versao(), atual, novo);
    cboVChange();
}

void TfrmPMontado::cmdVClick() {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja criar uma nova versão desse produto?"), FocoSim))
        return;
    QString digitado = Versao().isEmpty() ? QStringLiteral("1") : QString();
    if (!PedeTexto(QStringLiteral("Informe a versão:"), digitado)) return;
    QStringList existentes;
    for (int i = 0; i < cboV->count(); ++i)
        existentes << cboV->itemText(i);
    QString erro;
    const QString nome = NomeNovaVersao(digitado, existentes, erro);
    if (!erro.isEmpty()) {
        MostraMensagem(erro);
        return;
    }
    if (nome.isEmpty()) return;
    {
        const QSignalBlocker bloqueio(cboV);
        cboV->addItem(nome);
        cboV->setCurrentIndex(cboV->count() - 1);
    }
    cboVChange();
}

bool TfrmPMontado::PreparaCopia() {
    return GaranteVersao();
}

void TfrmPMontado::BitBtn2Click() {
    if (!PreparaCopia()) return;
    mnuCopiar->popup(mapToGlobal(QPoint(300, 100)));
}

void TfrmPMontado::ApartirdeOutroProduto1Click() {
    if (!TestaDireito(DireitoMateriais) || Versao().isEmpty()) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja copiar a\restrutura de outro produto?"), FocoNao))
        return;
    QString origem;
    if (LocalizaMaterial(origem, QStringLiteral("mat_pm=\"S\" and MAT_ATIVO=\"S\""), QString(), false,
                         QString(), 0) != u'L')
        return;
    const QString versaoOrigem = TdmoB::EscolheVersaoEstruturaPM(origem);
    if (versaoOrigem.isEmpty()) return;
    const QList<Linha> linhas = SemOProduto(EstruturaProduto::Linhas(origem, versaoOrigem), Produto());
    const bool limpa = PerguntaSN(QStringLiteral("Deseja limpar a estrutura existente? "), FocoNao);
    GravaLinhas(Produto(), Versao(), linhas, limpa);
    cboVChange();
}

void TfrmPMontado::ApartirdeUmLotedeProduo1Click() {
    if (!TestaDireito(DireitoMateriais) || Versao().isEmpty()) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja copiar a\restrutura de um lote de produção?"),
                    FocoNao))
        return;
    int numero = 0;
    if (!PedeInteiroNaFaixa(numero, QStringLiteral("Digite Número do Lote:"),
                            QStringLiteral("Número Inválido"), 1, MaiorNumeroChave, 0))
        return;
    // The lot is looked at before anything is asked: a wrong number leaves the structure as it is.
    const QList<Linha> linhas = SemOProduto(LinhasLote(numero), Produto());
    if (linhas.isEmpty()) {
        MostraMensagem(
            QStringLiteral("O Lote selecionado não existe ou não tem uma estrutura aproveitável."));
        return;
    }
    const bool limpa = PerguntaSN(QStringLiteral("Deseja limpar a estrutura existente? "), FocoNao);
    // Emptied and filled in one transaction: a failure keeps the version as it was.
    GravaLinhas(Produto(), Versao(), linhas, limpa);
    cboVChange();
}

void TfrmPMontado::Informarlistadecdigosequantidadesseparadospor1Click() {
    if (Versao().isEmpty()) return;
    QStringList texto;
    if (!PedeStringList(QStringLiteral("Informe o texto:"), texto)) return;
    QStringList erros;
    const QList<Linha> linhas = LeListaDigitada(texto, erros);
    for (const QString& erro : erros)
        MostraMensagem(erro);
    GravaLinhas(Produto(), Versao(), linhas, false);
    cboVChange();
}

void TfrmPMontado::Button2Click() {
    if (queItem) queItem->clear();
    reject();
}
