#include "production/frmrma.h"
#include "production/telas_serie_apoio.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/gravaarquivo.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/moeda.h"
#include "core/pede_faixa.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "platform/sistema.h"
#include "production/lotes_alteracoes.h"
#include "production/rma.h"
#include "stock/dmob_estoque.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

QLineEdit* Caixa(QWidget* pai, const char* nome, int tamanho, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (somenteLeitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    } else {
        ForcaMaiusculas(e);
        // Quote characters never reach the statements.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"']*")), e));
    }
    return e;
}

QString DataHora(const QVariant& v) {
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

TfrmRMA::TfrmRMA(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmRMA"));
    setWindowTitle(QStringLiteral("Controle de RMA"));
    setWindowState(Qt::WindowMaximized);
    resize(1000, 640);

    cmdSC = BotaoNomeado(this, "cmdSC", QStringLiteral("Selecionar"));
    edtC = Caixa(this, "edtC", 0, true);
    edtNC = Caixa(this, "edtNC", 0, true);
    cmdL_CP = BotaoNomeado(this, "cmdL_CP", QString());
    cmdF = BotaoNomeado(this, "cmdF", QStringLiteral("&Fechar"));
    cmdO = BotaoNomeado(this, "cmdO", QStringLiteral("Opções"));
    auto* radS = new QGroupBox(QStringLiteral("Situação"), this);
    radA = new QRadioButton(QStringLiteral("Em Andamento"), radS);
    radC = new QRadioButton(QStringLiteral("Confirmados"), radS);
    radE = new QRadioButton(QStringLiteral("Entregues"), radS);
    radA->setChecked(true);
    auto* rs = new QHBoxLayout(radS);
    rs->addWidget(radA);
    rs->addWidget(radC);
    rs->addWidget(radE);
    cmdPOS = BotaoNomeado(this, "cmdPOS", QStringLiteral("Prever OS"));
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grdI = new TZorbDBGrid(this);
    grdI->setObjectName(QStringLiteral("grdI"));
    for (TZorbDBGrid* g : {grd, grdI}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    grdI->setContextMenuPolicy(Qt::CustomContextMenu);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    pan->setAutoFillBackground(true);
    edtCod = Caixa(pan, "edtCod", 0, true);
    edtDH = Caixa(pan, "edtDH", 0, true);
    edtSit = Caixa(pan, "edtSit", 0, true);
    cboG = new QComboBox(pan);
    cboG->addItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    edtMat = Caixa(pan, "edtMat", 0, true);
    cmdMat = BotaoNomeado(pan, "cmdMat", QStringLiteral("..."));
    edtE = Caixa(pan, "edtE", 80, true);
    edtNS = new QLineEdit(pan);
    edtNS->setObjectName(QStringLiteral("edtNS"));
    edtNS->setMaxLength(80);
    edtNS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtNS));
    edtDI = Caixa(pan, "edtDI", 60, false);
    edtDC = Caixa(pan, "edtDC", 60, false);
    for (int i = 0; i < 7; ++i)
        edtO[i] = Caixa(pan, QStringLiteral("edtO%1").arg(i + 1).toLatin1().constData(), 100, false);
    edtDH_C = Caixa(pan, "edtDH_C", 0, true);
    edtDH_E = Caixa(pan, "edtDH_E", 0, true);
    cmdOk = BotaoNomeado(pan, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = BotaoNomeado(pan, "cmdC", QStringLiteral("Cancelar"));
    cmdA = BotaoNomeado(pan, "cmdA", QStringLiteral("Anterior"));
    cmdP = BotaoNomeado(pan, "cmdP", QStringLiteral("Próxima"));
    cmdFC = BotaoNomeado(pan, "cmdFC", QStringLiteral("Fechar"));
    auto* pg = new QGridLayout(pan);
    int l = 0;
    auto linha = [&](const QString& rotulo, QWidget* w, int span = 3) {
        pg->addWidget(new QLabel(rotulo, pan), l, 0);
        pg->addWidget(w, l++, 1, 1, span);
    };
    linha(QStringLiteral("Código"), edtCod);
    linha(QStringLiteral("Entrada"), edtDH);
    linha(QStringLiteral("Situação"), edtSit);
    linha(QStringLiteral("Garantia"), cboG);
    pg->addWidget(new QLabel(QStringLiteral("Equipamento"), pan), l, 0);
    pg->addWidget(edtMat, l, 1);
    pg->addWidget(cmdMat, l, 2);
    pg->addWidget(edtE, l++, 3);
    linha(QStringLiteral("Número Série"), edtNS);
    linha(QStringLiteral("Defeito Informado"), edtDI);
    linha(QStringLiteral("Defeito Constatado"), edtDC);
    for (int i = 0; i < 7; ++i)
        linha(i == 0 ? QStringLiteral("Observações") : QString(), edtO[i]);
    linha(QStringLiteral("Confirmação"), edtDH_C);
    linha(QStringLiteral("Entrega"), edtDH_E);
    auto* bp = new QHBoxLayout;
    for (QPushButton* b : {cmdOk, cmdC, cmdA, cmdP, cmdFC})
        bp->addWidget(b);
    pg->addLayout(bp, l, 0, 1, 4);
    pan->hide();

    PopupMenu1 = new QMenu(this);
    InserirRMA1 = PopupMenu1->addAction(QStringLiteral("Inserir RMA"));
    AlterarRMA1 = PopupMenu1->addAction(QStringLiteral("Alterar RMA"));
    ApagarRMA1 = PopupMenu1->addAction(QStringLiteral("Apagar RMA"));
    PopupMenu1->addSeparator();
    InserirMatparaTrocaemGarantia1 =
        PopupMenu1->addAction(QStringLiteral("Inserir Material para Troca em Garantia"));
    rocarporMatDiferente1 =
        PopupMenu1->addAction(QStringLiteral("Trocar Material Selecionado por Material Diferente"));
    RemoverTrocaporMatDiferente1 =
        PopupMenu1->addAction(QStringLiteral("Remover Troca por Material Diferente"));
    RemoverMatSelecionado1 = PopupMenu1->addAction(QStringLiteral("Remover Material Selecionado"));
    PopupMenu1->addSeparator();
    ConfirmarRMA1 = PopupMenu1->addAction(QStringLiteral("Confirmar RMA"));
    InformarEntrega1 = PopupMenu1->addAction(QStringLiteral("Informar Entrega"));
    PopupMenu2 = new QMenu(this);
    QAction* todos = PopupMenu2->addAction(QStringLiteral("Cliente Dentre Todos"));
    QAction* naoEntregues =
        PopupMenu2->addAction(QStringLiteral("Cliente Dentre os que têm RMA não entregue"));
    QAction* porCodigo = PopupMenu2->addAction(QStringLiteral("RMA pelo Código"));
    PopupMenu3 = new QMenu(this);
    QAction* nsDef = PopupMenu3->addAction(QStringLiteral("Redefinir NS Defeituoso"));
    QAction* nsSub = PopupMenu3->addAction(QStringLiteral("Redefinir NS Substituto"));
    QAction* limpaDef = PopupMenu3->addAction(QStringLiteral("Limpar NS Defeituoso"));
    QAction* limpaSub = PopupMenu3->addAction(QStringLiteral("Limpar NS Substituto"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(cmdSC);
    topo->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    topo->addWidget(edtC);
    topo->addWidget(edtNC, 1);
    topo->addWidget(cmdL_CP);
    topo->addWidget(cmdO);
    topo->addWidget(radS);
    topo->addWidget(cmdPOS);
    topo->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(pan);
    tudo->addWidget(grd, 1);
    tudo->addWidget(grdI);

    auto acao = [this](QAction* a, void (TfrmRMA::*m)()) {
        connect(a, &QAction::triggered, this, [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); });
    };
    auto botao = [this](QPushButton* b, void (TfrmRMA::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); });
    };
    acao(InserirRMA1, &TfrmRMA::InserirRMA1Click);
    acao(AlterarRMA1, &TfrmRMA::AlterarRMA1Click);
    acao(ApagarRMA1, &TfrmRMA::ApagarRMA1Click);
    acao(InserirMatparaTrocaemGarantia1, &TfrmRMA::InserirMatparaTrocaemGarantia1Click);
    acao(rocarporMatDiferente1, &TfrmRMA::rocarporMatDiferente1Click);
    acao(RemoverTrocaporMatDiferente1, &TfrmRMA::RemoverTrocaporMatDiferente1Click);
    acao(RemoverMatSelecionado1, &TfrmRMA::RemoverMatSelecionado1Click);
    acao(ConfirmarRMA1, &TfrmRMA::ConfirmarRMA1Click);
    acao(InformarEntrega1, &TfrmRMA::InformarEntrega1Click);
    acao(todos, &TfrmRMA::DentreTodos1Click);
    acao(naoEntregues, &TfrmRMA::DentreosquetmRMAnoentregue1Click);
    acao(porCodigo, &TfrmRMA::RMApeloNmero1Click);
    acao(nsDef, &TfrmRMA::RedefinirNSDefeituoso1Click);
    acao(nsSub, &TfrmRMA::RedefinirNSSubstituto1Click);
    acao(limpaDef, &TfrmRMA::LimparNSDefeituoso1Click);
    acao(limpaSub, &TfrmRMA::LimparNSSubstituto1Click);
    botao(cmdL_CP, &TfrmRMA::cmdL_CPClick);
    botao(cmdPOS, &TfrmRMA::cmdPOSClick);
    botao(cmdMat, &TfrmRMA::cmdMatClick);
    botao(cmdOk, &TfrmRMA::cmdOkClick);
    botao(cmdC, &TfrmRMA::cmdCClick);
    botao(cmdFC, &TfrmRMA::cmdCClick);
    botao(cmdA, &TfrmRMA::cmdAClick);
    botao(cmdP, &TfrmRMA::cmdPClick);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSC, &QPushButton::clicked, this,
            [this] { PopupMenu2->popup(cmdSC->mapToGlobal(QPoint(0, cmdSC->height()))); });
    connect(cmdO, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(cmdO->mapToGlobal(QPoint(0, cmdO->height()))); });
    for (QRadioButton* r : {radA, radC, radE})
        connect(r, &QRadioButton::clicked, this, [this] { ExecutaProtegido([this] { radSClick(); }); });
    connect(grd, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutaProtegido([this] { grdDblClick(); }); });
    connect(grdI, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutaProtegido([this] { grdDblClick(); }); });
    connect(grdI, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (SituacaoListada() == u'A') PopupMenu3->popup(grdI->viewport()->mapToGlobal(p));
    });
}

TfrmRMA::~TfrmRMA() = default;

void TfrmRMA::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

QChar TfrmRMA::SituacaoListada() const {
    return radA->isChecked() ? u'A' : radC->isChecked() ? u'C' : u'E';
}

void TfrmRMA::FormActivate() {
    radSClick();
    if (Linhas() == 0) {
        radC->setChecked(true);
        radSClick();
        if (Linhas() == 0) {
            radE->setChecked(true);
            radSClick();
        }
    }
}

void TfrmRMA::radSClick() {
    const QChar s = SituacaoListada();
    for (QAction* a : {AlterarRMA1, ApagarRMA1, ConfirmarRMA1, InserirMatparaTrocaemGarantia1,
                       rocarporMatDiferente1, RemoverTrocaporMatDiferente1, RemoverMatSelecionado1})
        a->setVisible(s == u'A');
    InformarEntrega1->setVisible(s != u'E');
    AtualizaLista();
}

void TfrmRMA::AtualizaLista() {
    AbreNaGrade(*grd, modelo_, RMA::SqlLista(SituacaoListada(), InteiroDigitado(edtC->text())), {}, this);
    OrdenaColunasTituladas(*grd, *modelo_,
                           {{"P_NOME", "Cliente"},
                            {"RMA_ID", "Código"},
                            {"RMA_DH", "Entrada"},
                            {"GARANTIA", "Garantia"},
                            {"RMA_NS", "Nº Série"},
                            {"RMA_EQUIPAMENTO", "Equipamento"},
                            {"RMA_DEFEITO_I", "Defeito Informado"},
                            {"RMA_DEFEITO_C", "Defeito Constatado"},
                            {"RMA_DH_CONFIRM", "Confirmação"},
                            {"RMA_DH_ENTREGA", "Entrega"}});
    grd->setColumnHidden(0, !edtC->text().isEmpty());
    if (grd->selectionModel())
        connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            if (carregandoItens_) ExecutaProtegido([this] { AtualizaItens(); });
        });
    if (Linhas() > 0) PosicionaLinha(*grd, Linhas() - 1);
    AtualizaItens();
}

void TfrmRMA::AtualizaItens() {
    if (Linhas() == 0) {
        itens_.reset();
        grdI->setModel(nullptr);
        grd->setMinimumHeight(350);
        grdI->hide();
        return;
    }
    AbreNaGrade(*grdI, itens_, RMA::SqlItens(RmaAtual()), {}, this);
    OrdenaColunasTituladas(
        *grdI, *itens_,
        {{"MAT_ID", "Código"},
         {"MAT_DESCRICAO", "Descrição do Material defeituoso para troca em G A R A N T I A "},
         {"IR_QUANT", "Quantidade"},
         {"IR_NS", "NS Defeituoso"},
         {"IR_NS_T", "NS Substituto"},
         {"MAT_ID_TROCA", "Mat. Substituto"},
         {"DESC_TROCA", "Descrição do Material Substituto em Troca Diferente"},
         {"IR_QUANT_TROCA", "Quantidade"}});
    const bool temItens = LinhasItens() > 0;
    grd->setMinimumHeight(temItens ? 248 : 350);
    grd->setMaximumHeight(temItens ? 248 : QWIDGETSIZE_MAX);
    grdI->setVisible(temItens);
}

int TfrmRMA::Linhas() const {
    return modelo_ ? modelo_->rowCount() : 0;
}

int TfrmRMA::LinhasItens() const {
    return itens_ ? itens_->rowCount() : 0;
}

int TfrmRMA::RmaAtual() const {
    const int l = LinhaAtual(*grd);
    if (!modelo_ || l < 0 || l >= Linhas()) return 0;
    return modelo_->record(l).value(QStringLiteral("RMA_ID")).toInt();
}

int TfrmRMA::ItemAtual() const {
    const int l = LinhaAtual(*grdI);
    if (!itens_ || l < 0 || l >= LinhasItens()) return 0;
    return itens_->record(l).value(QStringLiteral("IR_ID")).toInt();
}

void TfrmRMA::PosicionaRma(int rma_id) {
    carregandoItens_ = false;
    int linha = Linhas() - 1;
    while (linha > 0 && modelo_->record(linha).value(QStringLiteral("RMA_ID")).toInt() != rma_id)
        --linha;
    if (linha >= 0) PosicionaLinha(*grd, linha);
    carregandoItens_ = true;
    AtualizaItens();
}

void TfrmRMA::PosicionaItem(int ir_id) {
    for (int i = 0; i < LinhasItens(); ++i)
        if (itens_->record(i).value(QStringLiteral("IR_ID")).toInt() == ir_id) PosicionaLinha(*grdI, i);
}

void TfrmRMA::FixaClienteDoRMA() {
    if (!edtC->text().isEmpty() || Linhas() == 0) return;
    const int rma = RmaAtual();
    const QSqlRecord r = modelo_->record(LinhaAtual(*grd));
    edtC->setText(r.value(QStringLiteral("P_ID")).toString());
    edtNC->setText(TTab_CLIENTE::PNOME(r.value(QStringLiteral("P_ID")).toInt()));
    AtualizaLista();
    PosicionaRma(rma);
}

bool TfrmRMA::ChecaCliente() {
    FixaClienteDoRMA();
    return ChecaInativoLotes(InteiroDigitado(edtC->text()));
}

void TfrmRMA::DentreTodos1Click() {
    int p_id = 0;
    if (LocalizaCliente(p_id, {}, {}, false) != u'L' || p_id <= 0) return;
    edtC->setText(QString::number(p_id));
    edtNC->setText(TTab_CLIENTE::PNOME(p_id));
    AtualizaLista();
}

void TfrmRMA::DentreosquetmRMAnoentregue1Click() {
    int p_id = 0;
    if (Localiza2(
            p_id, Bdfb->FDCon, QStringLiteral("P_ID"), QStringLiteral("P_NOME"),
            QStringLiteral("select distinct c.P_ID,c.P_NOME from CLIENTE c join RMA r on r.P_ID=c.P_ID where "
                           "r.RMA_SITUACAO<>\"E\""),
            QStringLiteral("Selecione o Cliente"), false) != u'L' ||
        p_id <= 0)
        return;
    edtC->setText(QString::number(p_id));
    edtNC->setText(TTab_CLIENTE::PNOME(p_id));
    AtualizaLista();
}

void TfrmRMA::RMApeloNmero1Click() {
    int rma = 0;
    if (!PedeInteiroNaFaixa(rma, QStringLiteral("Informe o código do RMA:"),
                            QStringLiteral("Código Inválido."), 1, MaiorNumeroChave, 0))
        return;
    const QString p_id =
        Bdfb->SelectUmValor(QStringLiteral("select P_ID from RMA where RMA_ID=%1").arg(rma)).trimmed();
    edtC->setText(p_id);
    if (p_id.isEmpty()) {
        MostraMensagem(QStringLiteral("Não existe um RMA com esse código."));
        return;
    }
    edtNC->setText(TTab_CLIENTE::PNOME(p_id.toInt()));
    const QString s =
        Bdfb->SelectUmValor(QStringLiteral("select RMA_SITUACAO from RMA where RMA_ID=%1").arg(rma))
            .trimmed();
    (s == QStringLiteral("A") ? radA : s == QStringLiteral("C") ? radC : radE)->setChecked(true);
    carregandoItens_ = false;
    radSClick();
    PosicionaRma(rma);
}

void TfrmRMA::cmdL_CPClick() {
    edtC->clear();
    edtNC->clear();
    AtualizaLista();
}

void TfrmRMA::Editavel(bool dados, bool observacoes) {
    const QString cinza = QStringLiteral("background-color: #c0c0c0;");
    for (QLineEdit* e : {edtNS, edtDI, edtDC}) {
        e->setReadOnly(!dados);
        e->setStyleSheet(dados ? QString() : cinza);
    }
    cboG->setEnabled(dados);
    cboG->setStyleSheet(dados ? QString() : cinza);
    for (QLineEdit* e : edtO) {
        e->setReadOnly(!observacoes);
        e->setStyleSheet(observacoes ? QString() : cinza);
    }
}

void TfrmRMA::Botoes(bool edicao) {
    cmdOk->setVisible(edicao);
    cmdC->setVisible(edicao);
    cmdA->setVisible(!edicao);
    cmdP->setVisible(!edicao);
    cmdFC->setVisible(!edicao);
}

void TfrmRMA::MostraOrdem() {
    const QSqlRecord r = modelo_->record(LinhaAtual(*grd));
    edtCod->setText(r.value(QStringLiteral("RMA_ID")).toString());
    edtDH->setText(DataHora(r.value(QStringLiteral("RMA_DH"))));
    edtSit->setText(RMA::TextoSituacao(r.value(QStringLiteral("RMA_SITUACAO")).toString()));
    cboG->setCurrentIndex(
        r.value(QStringLiteral("RMA_GARANTIA")).toString().trimmed() == QStringLiteral("S") ? 0 : 1);
    edtMat->setText(r.value(QStringLiteral("MAT_ID")).toString().trimmed());
    edtE->setText(r.value(QStringLiteral("RMA_EQUIPAMENTO")).toString().trimmed());
    const QVariant ns = r.value(QStringLiteral("RMA_NS"));
    edtNS->setText(ns.isNull() ? QString() : QString::number(static_cast<qint64>(ns.toDouble())));
    edtDI->setText(r.value(QStringLiteral("RMA_DEFEITO_I")).toString().trimmed());
    edtDC->setText(r.value(QStringLiteral("RMA_DEFEITO_C")).toString().trimmed());
    for (int i = 0; i < 7; ++i)
        edtO[i]->setText(r.value(QStringLiteral("RMA_OBS%1").arg(i + 1)).toString().trimmed());
    edtDH_C->setText(DataHora(r.value(QStringLiteral("RMA_DH_CONFIRM"))));
    edtDH_E->setText(DataHora(r.value(QStringLiteral("RMA_DH_ENTREGA"))));
}

void TfrmRMA::grdDblClick() {
    if (Linhas() == 0) return;
    FixaClienteDoRMA();
    MostraOrdem();
    Editavel(false, false);
    Botoes(false);
    pan->show();
    op = u'C';
}

void TfrmRMA::cmdAClick() {
    const int l = LinhaAtual(*grd);
    if (l > 0) PosicionaLinha(*grd, l - 1);
    MostraOrdem();
}

void TfrmRMA::cmdPClick() {
    const int l = LinhaAtual(*grd);
    if (l + 1 < Linhas()) PosicionaLinha(*grd, l + 1);
    MostraOrdem();
}

void TfrmRMA::InserirRMA1Click() {
    if (!TestaDireito(RMA::DireitoAltera)) return;
    if (!radA->isChecked()) {
        radA->setChecked(true);
        radSClick();
    }
    if (edtC->text().isEmpty()) DentreTodos1Click();
    if (edtC->text().isEmpty()) return;
    if (!ChecaInativoLotes(InteiroDigitado(edtC->text()))) return;
    // Shown, not drawn: the order gets its number when it is written.
    edtCod->setText(QString::number(Bdfb->ChavePrevista(QStringLiteral("RMA"), QStringLiteral("RMA_ID"))));
    edtDH->setText(AgoraEmpresa().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    edtSit->setText(QStringLiteral("EM ANDAMENTO"));
    cboG->setCurrentIndex(1);
    for (QLineEdit* e : {edtMat, edtE, edtNS, edtDI, edtDC, edtDH_C, edtDH_E})
        e->clear();
    for (QLineEdit* e : edtO)
        e->clear();
    Editavel(true, true);
    Botoes(true);
    pan->show();
    cmdMat->setFocus();
    op = u'I';
}

void TfrmRMA::AlterarRMA1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || Linhas() == 0) return;
    if (!ChecaCliente()) return;
    MostraOrdem();
    edtSit->setText(QStringLiteral("EM ANDAMENTO"));
    Editavel(true, true);
    Botoes(true);
    pan->show();
    cmdMat->setFocus();
    op = u'A';
}

void TfrmRMA::ApagarRMA1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || Linhas() == 0) return;
    FixaClienteDoRMA();
    if (RMA::Apaga(RmaAtual())) AtualizaLista();
}

void TfrmRMA::cmdMatClick() {
    if (edtDI->isReadOnly()) return;
    QString mat_id;
    if (LocalizaMaterial(mat_id, {}, {}, false, {}, 0) != u'L' || mat_id == QStringLiteral("0")) return;
    edtMat->setText(mat_id);
    edtE->setText(TdmoB::MATDESCRICAO(mat_id));
    edtDI->setFocus();
}

std::array<QString, 7> TfrmRMA::Observacoes() const {
    std::array<QString, 7> obs;
    for (int i = 0; i < 7; ++i)
        obs[i] = edtO[i]->text().trimmed();
    return obs;
}

void TfrmRMA::cmdOkClick() {
    if (!RMA::ConfereGravacao(edtE->text(), edtNS->text())) {
        if (edtE->text().trimmed().isEmpty()) edtE->setFocus();
        return;
    }
    const int rma = InteiroDigitado(edtCod->text());
    RMA::Ordem o;
    o.rma_id = rma;
    o.p_id = InteiroDigitado(edtC->text());
    o.garantia = cboG->currentIndex() == 0;
    o.mat_id = edtMat->text().trimmed();
    o.equipamento = edtE->text().trimmed();
    o.ns = edtNS->text().trimmed();
    o.defeitoI = edtDI->text().trimmed();
    o.defeitoC = edtDC->text().trimmed();
    o.obs = Observacoes();
    switch (op.unicode()) {
    case u'I':
        RMA::Insere(o);
        AtualizaLista();
        break;
    case u'A':
        if (!RMA::Altera(o)) return;
        AtualizaLista();
        PosicionaRma(rma);
        break;
    case u'T':
        if (!RMA::Confirma(rma, o.obs)) return;
        radC->setChecked(true);
        radSClick();
        PosicionaRma(rma);
        break;
    case u'E': {
        const QChar situacao = SituacaoListada();
        if (!RMA::Entrega(rma, situacao, o.obs)) return;
        radE->setChecked(true);
        radSClick();
        PosicionaRma(rma);
        break;
    }
    default:
        break;
    }
    pan->hide();
}

void TfrmRMA::cmdCClick() {
    pan->hide();
}

void TfrmRMA::ConfirmarRMA1Click() {
    if (!TestaDireito(RMA::DireitoConfirma) || Linhas() == 0) return;
    if (!ChecaCliente()) return;
    grdDblClick();
    edtSit->setText(QStringLiteral("CONFIRMANDO"));
    edtDH_C->setText(AgoraEmpresa().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    Editavel(false, true);
    Botoes(true);
    edtO[2]->setFocus();
    op = u'T';
}

void TfrmRMA::InformarEntrega1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || Linhas() == 0) return;
    if (!ChecaCliente()) return;
    if (!RMA::PodeEntregar(RmaAtual(), SituacaoListada())) return;
    grdDblClick();
    edtSit->setText(QStringLiteral("ENTREGANDO"));
    edtDH_E->setText(AgoraEmpresa().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    Editavel(false, true);
    Botoes(true);
    edtO[2]->setFocus();
    op = u'E';
}

void TfrmRMA::cmdPOSClick() {
    if (Linhas() == 0) return;
    const QString arquivo = RMA::GravaPdfOS(RmaAtual());
    if (arquivo.isEmpty()) {
        MostraMensagem(QStringLiteral("Não foi possível gravar a ordem de serviço."));
        return;
    }
    MostraArquivoGravado(arquivo);
}

void TfrmRMA::InserirMatparaTrocaemGarantia1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || Linhas() == 0) return;
    if (!ChecaCliente()) return;
    const int rma = RmaAtual();
    if (!RMA::PodeInserirTroca(rma)) return;
    QString mat_id;
    if (LocalizaMaterial(mat_id, {}, {}, false, {}, 0) != u'L' || mat_id == QStringLiteral("0")) return;
    Moeda quant;
    if (!RMA::QuantidadeDoMaterial(mat_id, quant)) return;
    const int ir = RMA::InsereItem(rma, mat_id, quant);
    AtualizaItens();
    PosicionaItem(ir);
    RMA::RedefineNSDefeituoso(ir);
    RMA::RedefineNSSubstituto(ir);
    AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::rocarporMatDiferente1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || LinhasItens() == 0) return;
    const int ir = ItemAtual();
    if (!ChecaCliente()) return;
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja definir um produto \rdiferente para a troca do ítem "
                           "selecionado?"),
            FocoNao))
        return;
    QString mat_id;
    if (LocalizaMaterial(mat_id, {}, {}, false, {}, 0) != u'L' || mat_id == QStringLiteral("0")) return;
    Moeda quant;
    if (!RMA::QuantidadeDoMaterial(mat_id, quant)) return;
    RMA::DefineTrocaDiferente(ir, mat_id, quant);
    AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::RemoverTrocaporMatDiferente1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || LinhasItens() == 0) return;
    const int ir = ItemAtual();
    FixaClienteDoRMA();
    if (!RMA::RemoveTrocaDiferente(ir)) return;
    AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::RemoverMatSelecionado1Click() {
    if (!TestaDireito(RMA::DireitoAltera) || LinhasItens() == 0) return;
    const int ir = ItemAtual();
    FixaClienteDoRMA();
    if (!RMA::RemoveItem(ir)) return;
    AtualizaItens();
}

void TfrmRMA::RedefinirNSDefeituoso1Click() {
    if (LinhasItens() == 0) return;
    const int ir = ItemAtual();
    if (RMA::RedefineNSDefeituoso(ir)) AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::RedefinirNSSubstituto1Click() {
    if (LinhasItens() == 0) return;
    const int ir = ItemAtual();
    if (RMA::RedefineNSSubstituto(ir)) AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::LimparNSDefeituoso1Click() {
    if (LinhasItens() == 0) return;
    const int ir = ItemAtual();
    RMA::LimpaNS(ir, true);
    AtualizaItens();
    PosicionaItem(ir);
}

void TfrmRMA::LimparNSSubstituto1Click() {
    if (LinhasItens() == 0) return;
    const int ir = ItemAtual();
    RMA::LimpaNS(ir, false);
    AtualizaItens();
    PosicionaItem(ir);
}
