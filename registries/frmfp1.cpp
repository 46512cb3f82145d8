#include "registries/frmfp1.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/cadpadrao.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/errobanco.h"
#include "core/frmpedevalor.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/reivindica_registro.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "shell/mdmo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype TamanhoDescricaoCondicao = 20; // FP_DESCRICAO

// A condition's instalments as they stand: their count and a digest of every row, to tell a plan another
// workstation changed since it was read.
QString PlanoDaCondicao(int fp) {
    return Bdfb->SelectUmValor(
        QStringLiteral("select count(*)||\":\"||coalesce(sum(mod(hash(ifp_id||\":\"||ifp_dias||\":\"||"
                       "ifp_percentual),1000000007)),0) from itemfp where fp_id=") +
        QString::number(fp));
}

constexpr int DireitoFormaPagamento = 16;

QLineEdit* Entrada(QWidget* pai, const QString& nome) {
    auto* entrada = new QLineEdit(pai);
    entrada->setObjectName(nome);
    return entrada;
}

// Percentages are summed in ten-decimal fixed point, so the equal splits add up to exactly 100.
constexpr double EscalaPercentual = 1e10;

} // namespace

QStringList PercentuaisIguais(int n) {
    auto repete = [](int vezes, const char* texto) { return QStringList(vezes, QLatin1String(texto)); };
    switch (n) {
    case 1:
        return {QStringLiteral("100")};
    case 2:
        return repete(2, "50");
    case 3:
        return repete(2, "33,3333333333") << QStringLiteral("33,3333333334");
    case 4:
        return repete(4, "25");
    case 5:
        return repete(5, "20");
    case 6:
        return repete(2, "16,6666666666") + repete(4, "16,6666666667");
    case 7:
        return repete(6, "14,2857142857") << QStringLiteral("14,2857142858");
    case 8:
        return repete(8, "12,5");
    case 9:
        return repete(8, "11,1111111111") << QStringLiteral("11,1111111112");
    case 10:
        return repete(10, "10");
    case 11:
        return repete(10, "9,0909090909") << QStringLiteral("9,090909091");
    case 12:
        return repete(8, "8,3333333333") + repete(4, "8,3333333334");
    default:
        return {};
    }
}

TfrmFP1::TfrmFP1(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFP1"));
    resize(760, 560);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Condições de Pagamento"));

    // List panel.
    pan1 = new QWidget(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    DBGrid1 = new TZorbDBGrid(pan1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    labParcelas = new QLabel(QStringLiteral("Parcelas da CP Selecionada"), pan1);
    DBGrid2 = new TZorbDBGrid(pan1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdNovo = BotaoPapel(pan1, "cmdNovo", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdModificar =
        BotaoPapel(pan1, "cmdModificar", QStringLiteral("Alterar"), 2, QStyle::SP_FileDialogDetailedView);
    cmdF = BotaoPapel(pan1, "cmdF", QStringLiteral("&Fechar"), 4, QStyle::SP_DialogCloseButton);
    BitBtn1 =
        BotaoPapel(pan1, "BitBtn1", QStringLiteral("Formas de Pagamento"), 9, QStyle::SP_FileDialogListView);
    auto* botoes1 = new QHBoxLayout;
    botoes1->addWidget(cmdNovo);
    botoes1->addWidget(cmdModificar);
    botoes1->addWidget(BitBtn1);
    botoes1->addStretch();
    botoes1->addWidget(cmdF);
    auto* lista = new QVBoxLayout(pan1);
    lista->addWidget(DBGrid1, 3);
    lista->addWidget(labParcelas);
    lista->addWidget(DBGrid2, 2);
    lista->addLayout(botoes1);

    // Edit panel.
    pan2 = new QWidget(this);
    pan2->setObjectName(QStringLiteral("pan2"));
    edtC = Entrada(pan2, QStringLiteral("edtC"));
    edtC->setReadOnly(true);
    edtC->setFocusPolicy(Qt::NoFocus);
    edtD = Entrada(pan2, QStringLiteral("edtD"));
    ForcaMaiusculas(edtD);
    edtPV = Entrada(pan2, QStringLiteral("edtPV"));
    cboD = new TLabeledComboBox(pan2);
    cboD->setObjectName(QStringLiteral("cboD"));
    cboD->setCaption(QStringLiteral("Disponível"));
    cboD->setItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cboD->setItemIndex(0);
    edtP = Entrada(pan2, QStringLiteral("edtP"));
    edtP->setReadOnly(true);
    edtP->setText(QStringLiteral("1"));
    updP = new QSpinBox(pan2);
    updP->setObjectName(QStringLiteral("updP"));
    updP->setRange(1, MaximoParcelas);
    updP->setButtonSymbols(QAbstractSpinBox::UpDownArrows);

    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Código"), pan2), 0, 0);
    dados->addWidget(edtC, 1, 0);
    dados->addWidget(new QLabel(QStringLiteral("Descrição da Condição de Pagamento"), pan2), 0, 1);
    dados->addWidget(edtD, 1, 1);
    dados->addWidget(new QLabel(QStringLiteral("Variação Preço Venda (%)"), pan2), 0, 2);
    dados->addWidget(edtPV, 1, 2);
    dados->addWidget(cboD, 0, 3, 2, 1);
    dados->addWidget(new QLabel(QStringLiteral("Nº de Parcelas"), pan2), 0, 4);
    auto* numero = new QHBoxLayout;
    numero->addWidget(edtP);
    numero->addWidget(updP);
    dados->addLayout(numero, 1, 4);

    auto* parcelas = new QGridLayout;
    for (int k = 0; k < MaximoParcelas; ++k) {
        auto* par = new QWidget(pan2);
        par->setObjectName(QStringLiteral("par%1").arg(k + 1));
        edtDias[k] = Entrada(par, QStringLiteral("edtD%1").arg(k + 1));
        edtPerc[k] = Entrada(par, QStringLiteral("edtP%1").arg(k + 1));
        auto* caixa = new QGridLayout(par);
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->addWidget(new QLabel(QStringLiteral("Nº de Dias"), par), 0, 0);
        caixa->addWidget(new QLabel(QStringLiteral("Percentual"), par), 0, 1);
        caixa->addWidget(edtDias[k], 1, 0);
        caixa->addWidget(edtPerc[k], 1, 1);
        pares_[k] = par;
        parcelas->addWidget(par, k % 6, k / 6);
    }
    cmdOk = BotaoPapel(pan2, "cmdOk", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC = BotaoPapel(pan2, "cmdC", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);
    auto* botoes2 = new QHBoxLayout;
    botoes2->addStretch();
    botoes2->addWidget(cmdOk);
    botoes2->addWidget(cmdC);
    auto* edicao = new QVBoxLayout(pan2);
    edicao->addLayout(dados);
    edicao->addLayout(parcelas);
    edicao->addStretch();
    edicao->addLayout(botoes2);
    pan2->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addWidget(pan1, 1);
    tudo->addWidget(pan2, 1);

    LimpaParcelas();
    PreencheParcelas();

    connect(cmdNovo, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::cmdNovoClick); });
    connect(cmdModificar, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::cmdModificarClick); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Protegido(&TfrmFP1::cmdModificarClick); });
    connect(cmdF, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::cmdFClick); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::BitBtn1Click); });
    connect(updP, &QSpinBox::valueChanged, this, [this] { Protegido(&TfrmFP1::updPClick); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::cmdOkClick); });
    connect(cmdC, &QPushButton::clicked, this, [this] { Protegido(&TfrmFP1::cmdCClick); });
}

TfrmFP1::~TfrmFP1() = default;

template <typename Metodo> void TfrmFP1::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmFP1::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmFP1::FormActivate);
}

void TfrmFP1::FormActivate() {
    aberto_ = true;
    Reabre();
}

void TfrmFP1::Reabre() {
    // "Disp." is worked out by the query, as the grid shows the model's columns.
    auto novo = TNQuery(QStringLiteral("select FP_ID,FP_DESCRICAO,FP_VARIACAO_PRECO,FP_ATIVO,"
                                       "case when FP_ATIVO=\"S\" then \"Sim\" else \"Não\" end as DISP "
                                       "from fp order by fp_descricao"))
                    .CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    const QStringList titulos = {QStringLiteral("Código"), QStringLiteral("Descrição"),
                                 QStringLiteral("Variação Preço (%)"), QStringLiteral("Ativo"),
                                 QStringLiteral("Disp.")};
    for (int i = 0; i < titulos.size(); ++i)
        novo->setHeaderData(i, Qt::Horizontal, titulos[i]);
    QItemSelectionModel* selecaoAntiga = DBGrid1->selectionModel();
    DBGrid1->setModel(novo.get());
    delete selecaoAntiga;
    que_ = std::move(novo);
    DBGrid1->setColumnHidden(3, true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmFP1::LeParcelas); });
    if (que_->rowCount() > 0) DBGrid1->setCurrentIndex(que_->index(0, 0));
    LeParcelas();
}

void TfrmFP1::LeParcelas() {
    auto novo = TNQuery(QStringLiteral("select ifp_dias,ifp_percentual from itemfp where fp_id=") +
                        QString::number(CondicaoSelecionada()) + QStringLiteral(" order by ifp_dias"))
                    .CriaModelo(this);
    while (novo->canFetchMore())
        novo->fetchMore();
    novo->setHeaderData(0, Qt::Horizontal, QStringLiteral("Nº de Dias"));
    novo->setHeaderData(1, Qt::Horizontal, QStringLiteral("Percentual (%)"));
    QItemSelectionModel* selecaoAntiga = DBGrid2->selectionModel();
    DBGrid2->setModel(novo.get());
    delete selecaoAntiga;
    qP_ = std::move(novo);
}

int TfrmFP1::CondicaoSelecionada() const {
    const QModelIndex atual = DBGrid1->currentIndex();
    if (!que_ || !atual.isValid()) return 0;
    return que_->record(atual.row()).value(0).toInt();
}

int TfrmFP1::LinhasCondicoes() const {
    return que_ ? que_->rowCount() : 0;
}

int TfrmFP1::LinhasParcelas() const {
    return qP_ ? qP_->rowCount() : 0;
}

void TfrmFP1::PosicionaCondicao(int id) {
    const int linhas = LinhasCondicoes();
    if (linhas == 0) return;
    int linha = linhas - 1;
    while (linha > 0 && que_->record(linha).value(0).toInt() != id)
        --linha;
    DBGrid1->setCurrentIndex(que_->index(linha, 0));
}

int TfrmFP1::NumeroParcelas() const {
    return updP->value();
}

void TfrmFP1::DefineNumeroParcelas(int n) {
    const bool bloqueado = updP->blockSignals(true);
    updP->setValue(n);
    updP->blockSignals(bloqueado);
    updPClick();
}

void TfrmFP1::updPClick() {
    edtP->setText(QString::number(updP->value()));
    PreencheParcelas();
}

void TfrmFP1::MostraPar(int k, bool mostra) {
    pares_[k]->setHidden(!mostra && k > 0);
}

void TfrmFP1::LimpaParcelas() {
    for (int k = 0; k < MaximoParcelas; ++k) {
        edtDias[k]->setText(QStringLiteral("0"));
        edtPerc[k]->setText(QStringLiteral("0"));
        MostraPar(k, k == 0);
    }
}

void TfrmFP1::PreencheParcelas() {
    const int n = NumeroParcelas();
    const QStringList textos = PercentuaisIguais(n);
    for (int k = 0; k < MaximoParcelas; ++k) {
        edtPerc[k]->setText(k < textos.size() ? textos[k] : QStringLiteral("0"));
        MostraPar(k, k < n);
    }
}

void TfrmFP1::MostraEdicao(bool mostra) {
    pan1->setVisible(!mostra);
    pan2->setVisible(mostra);
    if (mostra) edtD->setFocus();
}

void TfrmFP1::cmdNovoClick() {
    if (!TestaDireito(DireitoFormaPagamento)) return;
    op = u'I';
    edtC->setText(QString::number(Bdfb->ChavePrevista(QStringLiteral("FP"), QStringLiteral("FP_ID"))));
    edtD->clear();
    edtPV->setText(QStringLiteral("0"));
    cboD->setItemIndex(0);
    LimpaParcelas();
    DefineNumeroParcelas(1);
    MostraEdicao(true);
}

void TfrmFP1::cmdModificarClick() {
    if (!TestaDireito(DireitoFormaPagamento)) return;
    const int id = CondicaoSelecionada();
    if (id == 0) return;
    const QString chave = QString::number(id);
    // The condition and its plan as they are now, and what the save will claim, read together.
    QString descricao, ativo;
    QVariant variacao;
    QStringList dias, percentuais;
    {
        LeiturasJuntas juntas;
        lido_ = RegistroLido(QStringLiteral("FP"), QStringLiteral("FP_ID"), chave);
        planoLido_ = PlanoDaCondicao(id);
        const TNQuery q(
            QStringLiteral("select fp_descricao,fp_variacao_preco,fp_ativo from fp where fp_id=") + chave);
        if (!q.Eof()) {
            descricao = q.Fields(0).AsString().trimmed();
            variacao = q.Fields(1).Valor();
            ativo = q.Fields(2).AsString().trimmed();
        }
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select ifp_dias,ifp_percentual from itemfp where fp_id=") + chave +
                QStringLiteral(" order by ifp_dias"),
            &dias, &percentuais);
    }
    if (!lido_.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        Reabre();
        return;
    }
    op = u'A';
    edtC->setText(chave);
    edtD->setText(descricao);
    edtPV->setText(TextoDoValor(variacao));
    cboD->setItemIndex(ativo == u'S' ? 0 : 1);
    // A plan the screen can't hold (none, or more than twelve) opens within its limits.
    const int n = std::clamp(static_cast<int>(dias.size()), 1, MaximoParcelas);
    LimpaParcelas();
    DefineNumeroParcelas(n);
    for (int k = 0; k < n && k < dias.size(); ++k) {
        edtDias[k]->setText(dias[k]);
        edtPerc[k]->setText(percentuais.value(k));
    }
    MostraEdicao(true);
}

bool TfrmFP1::Confere() {
    if (edtD->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O Campo Descrição é obrigatório."));
        edtD->setFocus();
        return false;
    }
    // The box takes any length, so a pasted description is never cut without a word; the column holds 20.
    if (const qsizetype tamanho = edtD->text().trimmed().size(); tamanho > TamanhoDescricaoCondicao) {
        MostraMensagem(QStringLiteral("A descrição da condição de pagamento tem ") +
                       QString::number(tamanho) + QStringLiteral(" caracteres; cabem ") +
                       QString::number(TamanhoDescricaoCondicao) + QStringLiteral(". Abrevie-a."));
        edtD->setFocus();
        return false;
    }
    double variacao = 0;
    if (!LeValorDigitado(edtPV->text(), variacao) || variacao < -100) {
        MostraMensagem(QStringLiteral("Variação do Preço de Venda Inválida."));
        edtPV->setFocus();
        return false;
    }
    for (QLineEdit* caixa : edtDias) {
        double dias = 0;
        if (!LeValorDigitado(caixa->text(), dias) || dias < 0 || dias > std::numeric_limits<int>::max()) {
            MostraMensagem(QStringLiteral("Foi digitado algum número de dias inválido."));
            caixa->setFocus();
            return false;
        }
        // IFP_DIAS is a whole number: a fraction would be cut without a word.
        if (dias != std::trunc(dias)) {
            MostraMensagem(QStringLiteral("O número de dias das parcelas deve ser um número inteiro."));
            caixa->setFocus();
            return false;
        }
    }
    qint64 soma = 0;
    for (QLineEdit* caixa : edtPerc) {
        double percentual = 0;
        // Ten decimals, so that equal shares add up to 100: more than a typed value holds.
        if (!LeNumeroDigitado(caixa->text(), percentual) || percentual < 0) {
            MostraMensagem(QStringLiteral("Foi digitado algum percentual de parcela inválido."));
            caixa->setFocus();
            return false;
        }
        // Above 1000 % the sum can't be 100 anyway; the cap keeps the fixed point in range.
        soma += std::llround(std::min(percentual, 1000.0) * EscalaPercentual);
    }
    if (soma != std::llround(100 * EscalaPercentual)) {
        MostraMensagem(QStringLiteral("A soma dos percentuais das parcelas deve ser 100%."));
        return false;
    }
    return true;
}

void TfrmFP1::cmdOkClick() {
    if (!Confere()) return;
    double variacao = 0;
    LeValorDigitado(edtPV->text(), variacao);
    const QString ativo = cboD->Text().left(1);
    const bool nova = op == u'I';
    if (nova) edtC->setText(QString::number(Bdfb->novo_id(QStringLiteral("FP"), QStringLiteral("FP_ID"))));
    const int codigo = InteiroDigitado(edtC->text());
    const QString chave = QString::number(codigo);
    // One transaction: a failure or a refusal leaves the condition and its old plan as they were.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        if (nova) {
            t.Executa(
                QStringLiteral("INSERT INTO FP(FP_ID, FP_DESCRICAO, FP_VARIACAO_PRECO, FP_ATIVO)VALUES(") +
                chave + u',' + TextoSQL(edtD->text().trimmed()) + u',' + ValorSQL(variacao) + u',' +
                TextoSQL(ativo) + u')');
        } else {
            // The condition held while its plan is compared with the one read: another workstation's change
            // of either meanwhile is refused, never written over.
            t.Trava(QStringLiteral("update FP set FP_DESCRICAO=FP_DESCRICAO where FP_ID=") + chave);
            ReivindicaRegistroLido(
                t, lido_,
                QStringLiteral("UPDATE FP SET ") +
                    CampoIgualTexto(QStringLiteral("FP_DESCRICAO"), edtD->text().trimmed()) + u',' +
                    CampoIgualNumero(QStringLiteral("FP_VARIACAO_PRECO"), variacao) + u',' +
                    CampoIgualTexto(QStringLiteral("FP_ATIVO"), ativo));
            if (PlanoDaCondicao(codigo) != planoLido_) t.Recusa(MsgRegistroMudouOutraEstacao);
            t.Executa(QStringLiteral("delete from itemFP WHERE FP_ID=") + chave);
        }
        for (int k = 0; k < NumeroParcelas(); ++k) {
            double dias = 0, percentual = 0;
            LeValorDigitado(edtDias[k]->text(), dias);
            LeNumeroDigitado(edtPerc[k]->text(), percentual);
            t.Executa(ITEMFP_Insert(codigo, int(dias), percentual, true));
        }
    });
    if (!gravou) return;
    Reabre();
    PosicionaCondicao(codigo);
    op = QChar();
    MostraEdicao(false);
}

void TfrmFP1::cmdCClick() {
    op = QChar();
    MostraEdicao(false);
}

void TfrmFP1::BitBtn1Click() {
    CadastroFormasPagamento();
}

void TfrmFP1::cmdFClick() {
    reject();
}
