#include "stock/frmdi_bd.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/declaracoes_importacao.h"
#include "stock/declaracoes_importacao_calculo.h"
#include "stock/grade_estoque.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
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

#include <algorithm>

namespace {

constexpr int DireitoInserirProduto = 5;

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QString Celula(const TZorbDBGrid* grade, const QString& campo) {
    const auto* modelo = qobject_cast<const QSqlQueryModel*>(grade->model());
    if (!modelo || !grade->currentIndex().isValid()) return {};
    return modelo->record(grade->currentIndex().row()).value(campo).toString().trimmed();
}

void Seleciona(TZorbDBGrid* grade, const QString& campo, int chave) {
    const auto* modelo = qobject_cast<const QSqlQueryModel*>(grade->model());
    if (!modelo) return;
    for (int linha = 0; linha < modelo->rowCount(); ++linha)
        if (modelo->record(linha).value(campo).toInt() == chave) {
            grade->setCurrentIndex(modelo->index(linha, grade->currentIndex().isValid()
                                                            ? grade->currentIndex().column()
                                                            : modelo->record().indexOf(campo)));
            return;
        }
}

} // namespace

TfrmDI_BD::TfrmDI_BD(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDI_BD"));
    setWindowTitle(QStringLiteral("Declarações de Importação"));
    auto* principal = new QVBoxLayout(this);

    auto* cab = new QGridLayout;
    const auto campo = [this, cab](const char* nome, const QString& rotulo, int linha, int coluna) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        cab->addWidget(new QLabel(rotulo, this), linha * 2, coluna);
        cab->addWidget(e, linha * 2 + 1, coluna);
        return e;
    };
    edtDI = campo("edtDI", QStringLiteral("Número da DI"), 0, 0);
    edtDI->setInputMask(QStringLiteral("99/9999999-9;_"));
    edtD = new QDateEdit(this);
    edtD->setObjectName(QStringLiteral("edtD"));
    edtD->setCalendarPopup(true);
    edtD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cab->addWidget(new QLabel(QStringLiteral("Data da DI"), this), 0, 1);
    cab->addWidget(edtD, 1, 1);
    edtP = campo("edtP", QStringLiteral("Peso Líquido"), 0, 2);
    edtF = campo("edtF", QStringLiteral("Frete (U$)"), 0, 3);
    edtS = campo("edtS", QStringLiteral("Seguro (U$)"), 0, 4);
    edtV = campo("edtV", QStringLiteral("Valor VMLD (U$)"), 0, 5);
    edtPis = campo("edtPis", QStringLiteral("PIS (R$)"), 1, 0);
    edtCof = campo("edtCof", QStringLiteral("COFINS (R$)"), 1, 1);
    edtC = campo("edtC", QStringLiteral("Taxa Dolar"), 1, 2);
    edtCap = campo("edtCap", QStringLiteral("Capatazia (R$)"), 1, 3);
    edtSis = campo("edtSis", QStringLiteral("Siscomex (R$)"), 1, 4);
    edtRP = campo("edtRP", QStringLiteral("Regime Apuração"), 1, 5);
    edtRP->setReadOnly(true);
    // The clearance, kept apart from the values: the import's NF-e states it (MOC 4.00 group I01).
    edtLD = campo("edtLD", QStringLiteral("Local do Desembaraço"), 2, 0);
    edtUFD = campo("edtUFD", QStringLiteral("UF do Desembaraço"), 2, 1);
    edtUFD->setMaxLength(2);
    edtDD = new QDateEdit(this);
    edtDD->setObjectName(QStringLiteral("edtDD"));
    edtDD->setCalendarPopup(true);
    edtDD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cab->addWidget(new QLabel(QStringLiteral("Data do Desembaraço"), this), 4, 2);
    cab->addWidget(edtDD, 5, 2);
    const auto lista = [this, cab](const char* nome, const QString& rotulo, const QStringList& itens,
                                   int linha, int coluna) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        for (qsizetype k = 0; k < itens.size(); ++k)
            c->addItem(QString::number(k + 1) + QStringLiteral(" - ") + itens[k], static_cast<int>(k + 1));
        cab->addWidget(new QLabel(rotulo, this), linha * 2, coluna);
        cab->addWidget(c, linha * 2 + 1, coluna);
        return c;
    };
    cboVia = lista("cboVia", QStringLiteral("Via de Transporte"), DI::ViasTransporte(), 2, 3);
    cboVia->insertItem(0, QString(), 0);
    edtAFRMM = campo("edtAFRMM", QStringLiteral("AFRMM (R$)"), 2, 4);
    cboInter = lista("cboInter", QStringLiteral("Forma de Importação"), DI::FormasImportacao(), 2, 5);
    edtCnpjA = campo("edtCnpjA", QStringLiteral("CNPJ do Adquirente/Encomendante"), 3, 0);
    edtUFA = campo("edtUFA", QStringLiteral("UF do Adquirente/Encomendante"), 3, 1);
    edtUFA->setMaxLength(2);
    cmdSD = Botao(this, "cmdSD", QStringLiteral("Salvar Desembaraço"));
    cab->addWidget(cmdSD, 7, 2);
    principal->addLayout(cab);

    auto* botoes = new QHBoxLayout;
    Button4 = Botao(this, "Button4", QStringLiteral("Localizar DI"));
    cmdNova = Botao(this, "cmdNova", QStringLiteral("Inserir Nova DI"));
    cmdS = Botao(this, "cmdS", QStringLiteral("Salvar DI"));
    cmdIA = Botao(this, "cmdIA", QStringLiteral("Inserir Adição"));
    cmdII = Botao(this, "cmdII", QStringLiteral("Inserir Ítem"));
    cmdA = Botao(this, "cmdA", QStringLiteral("Apagar DI Aberta"));
    ImportarDInovo1 = Botao(this, "ImportarDInovo1", QStringLiteral("Importar DI"));
    for (auto* b : {Button4, cmdNova, cmdS, cmdIA, cmdII, cmdA, ImportarDInovo1})
        botoes->addWidget(b);
    botoes->addStretch();
    principal->addLayout(botoes);

    principal->addWidget(new QLabel(QStringLiteral("Adições"), this));
    grdA = new TZorbDBGrid(this);
    grdA->setObjectName(QStringLiteral("grdA"));
    grdA->setContextMenuPolicy(Qt::CustomContextMenu);
    principal->addWidget(grdA, 30);
    labI = new QLabel(QStringLiteral("Ítens"), this);
    principal->addWidget(labI);
    grdI = new TZorbDBGrid(this);
    grdI->setObjectName(QStringLiteral("grdI"));
    grdI->setContextMenuPolicy(Qt::CustomContextMenu);
    principal->addWidget(grdI, 55);

    auto* baixo = new QHBoxLayout;
    cmdCV = Botao(this, "cmdCV", QStringLiteral("Calcular Valores"));
    cmdR = Botao(this, "cmdR", QStringLiteral("Gerar Relatório"));
    baixo->addWidget(cmdCV);
    baixo->addWidget(cmdR);
    const auto total = [this, baixo](const char* nome, const QString& rotulo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        baixo->addWidget(new QLabel(rotulo, this));
        baixo->addWidget(e);
        return e;
    };
    edtVP = total("edtVP", QStringLiteral("Valor Produtos (R$)"));
    edtIPI = total("edtIPI", QStringLiteral("Valor IPI (R$)"));
    edtVT = total("edtVT", QStringLiteral("Valor Total DI (R$)"));
    baixo->addStretch();
    cmdF = Botao(this, "cmdF", QStringLiteral("&Fechar"));
    baixo->addWidget(cmdF);
    principal->addLayout(baixo);

    popA = new QMenu(this);
    popA->setObjectName(QStringLiteral("popA"));
    QMenu* alterar = popA->addMenu(QStringLiteral("Alterar adição selecionada"));
    Alterarfornecedor1 = alterar->addAction(QStringLiteral("Alterar fornecedor"));
    Alterarvalores1 = alterar->addAction(QStringLiteral("Alterar valores"));
    Removeradioselecionada1 = popA->addAction(QStringLiteral("Remover adição selecionada"));
    DadosNFeAdicao1 = popA->addAction(QStringLiteral("Dados da adição para a NF-e"));
    popNFe = new QMenu(this);
    popNFe->addAction(DadosNFeAdicao1);
    popI = new QMenu(this);
    popI->setObjectName(QStringLiteral("popI"));
    MenuItem1 = popI->addAction(QStringLiteral("Alterar quantidade e valor do ítem selecionado"));
    MenuItem4 = popI->addAction(QStringLiteral("Remover ítem selecionado"));
    Alterarcdigodotemselecionado1 = popI->addAction(QStringLiteral("Alterar código do ítem selecionado"));
    ZerarIPIdetodaaDI1 = popI->addAction(QStringLiteral("Zerar IPI de toda a DI"));
    popI->addSeparator();
    GerarPlanilhodaDIparapreenchimento1 =
        popI->addAction(QStringLiteral("Gerar Planilha da DI para preenchimento"));
    GerarPlanilhodaDIparapreenchimento2 =
        popI->addAction(QStringLiteral("Importar Planilha da DI preenchida"));
    entaridentificarcdigospeladescrio1 =
        popI->addAction(QStringLiteral("Tentar identificar códigos pela descrição"));

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmDI_BD::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    liga(Button4, &QPushButton::clicked, &TfrmDI_BD::Button4Click);
    liga(cmdNova, &QPushButton::clicked, &TfrmDI_BD::cmdNovaClick);
    liga(cmdS, &QPushButton::clicked, &TfrmDI_BD::cmdSClick);
    liga(cmdIA, &QPushButton::clicked, &TfrmDI_BD::cmdIAClick);
    liga(cmdII, &QPushButton::clicked, &TfrmDI_BD::cmdIIClick);
    liga(cmdA, &QPushButton::clicked, &TfrmDI_BD::cmdAClick);
    liga(cmdCV, &QPushButton::clicked, &TfrmDI_BD::cmdCVClick);
    liga(cmdF, &QPushButton::clicked, &TfrmDI_BD::cmdFClick);
    liga(cmdR, &QPushButton::clicked, &TfrmDI_BD::cmdRClick);
    liga(cmdSD, &QPushButton::clicked, &TfrmDI_BD::cmdSDClick);
    liga(DadosNFeAdicao1, &QAction::triggered, &TfrmDI_BD::DadosNFeAdicaoClick);
    liga(ImportarDInovo1, &QPushButton::clicked, &TfrmDI_BD::ImportarDInovo1Click);
    liga(GerarPlanilhodaDIparapreenchimento1, &QAction::triggered,
         &TfrmDI_BD::GerarPlanilhodaDIparapreenchimento1Click);
    liga(GerarPlanilhodaDIparapreenchimento2, &QAction::triggered,
         &TfrmDI_BD::GerarPlanilhodaDIparapreenchimento2Click);
    liga(entaridentificarcdigospeladescrio1, &QAction::triggered,
         &TfrmDI_BD::entaridentificarcdigospeladescrio1Click);
    liga(Alterarfornecedor1, &QAction::triggered, &TfrmDI_BD::Alterarfornecedor1Click);
    liga(Alterarvalores1, &QAction::triggered, &TfrmDI_BD::Alterarvalores1Click);
    liga(Removeradioselecionada1, &QAction::triggered, &TfrmDI_BD::Removeradioselecionada1Click);
    liga(ZerarIPIdetodaaDI1, &QAction::triggered, &TfrmDI_BD::ZerarIPIdetodaaDI1Click);
    liga(MenuItem1, &QAction::triggered, &TfrmDI_BD::MenuItem1Click);
    liga(MenuItem4, &QAction::triggered, &TfrmDI_BD::MenuItem4Click);
    liga(Alterarcdigodotemselecionado1, &QAction::triggered, &TfrmDI_BD::Alterarcdigodotemselecionado1Click);
    for (auto* e : {edtDI, edtP, edtF, edtS, edtV, edtPis, edtCof, edtC, edtCap, edtSis})
        connect(e, &QLineEdit::textChanged, this, [this] { edtDIChange(); });
    connect(edtD, &QDateEdit::dateChanged, this, [this] { edtDIChange(); });
    const auto desembaraco = [this] {
        if (!carregando_) desembaracoAlterado_ = true;
    };
    for (auto* e : {edtLD, edtUFD, edtAFRMM, edtCnpjA, edtUFA})
        connect(e, &QLineEdit::textChanged, this, desembaraco);
    connect(edtDD, &QDateEdit::dateChanged, this, desembaraco);
    for (auto* c : {cboVia, cboInter})
        connect(c, &QComboBox::currentIndexChanged, this, desembaraco);
    connect(cboInter, &QComboBox::currentIndexChanged, this, [this] { AjustaAdquirente(); });
    connect(grdA, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        (SITUACAO == u'A' ? popA : popNFe)->popup(grdA->viewport()->mapToGlobal(p));
    });
    connect(grdI, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        if (SITUACAO == u'A') popI->popup(grdI->viewport()->mapToGlobal(p));
    });

    FormActivate();
}

template <typename Metodo> void TfrmDI_BD::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmDI_BD::FormActivate() {
    CarregaInicial();
    edtRP->setText(DI::RegimeApuracao());
}

void TfrmDI_BD::CarregaInicial() {
    CarregaDI(DI::DIInicial());
}

void TfrmDI_BD::CarregaDI(int id) {
    di_id = id;
    carregando_ = true;
    lida_ = DI::DILida(id);
    TNQuery q(QStringLiteral("select * from di where di_id=") + QString::number(id));
    auto c = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    const auto valor = [&c](const char* nome) { return DI::TextoCampo(c(nome).AsMoeda()); };
    edtDI->setText(c("DI_NUMERO").AsString());
    const QDate data = c("DI_DATA").AsDate();
    edtD->setDate(data.isValid() ? data
                                 : (DataHoraServidor.isValid() ? DataHoraServidor.date() : HojeEmpresa()));
    edtP->setText(valor("DI_PESO"));
    edtF->setText(valor("DI_FRETE"));
    edtS->setText(valor("DI_SEGURO"));
    edtV->setText(valor("DI_VMLD"));
    edtPis->setText(valor("DI_PIS"));
    edtCof->setText(valor("DI_COFINS"));
    edtC->setText(valor("DI_TAXA"));
    edtCap->setText(valor("DI_CAPATAZIA"));
    edtSis->setText(valor("DI_SISCOMEX"));
    edtVP->setText(FormataValorVirgula(c("DI_TOTAL_PRODUTOS").AsMoeda()));
    edtIPI->setText(FormataValorVirgula(c("DI_TOTAL_IPI").AsMoeda()));
    edtVT->setText(FormataValorVirgula(c("DI_TOTAL").AsMoeda()));
    edtLD->setText(c("DI_LOCAL_DESEMB").AsString().trimmed());
    edtUFD->setText(c("DI_UF_DESEMB").AsString().trimmed());
    const QDate desembaraco = c("DI_DATA_DESEMB").IsNull() ? QDate() : c("DI_DATA_DESEMB").AsDate();
    edtDD->setDate(desembaraco.isValid() ? desembaraco : edtD->date());
    cboVia->setCurrentIndex(std::max(0, cboVia->findData(c("DI_VIA_TRANSP").AsInteger())));
    edtAFRMM->setText(valor("DI_AFRMM"));
    cboInter->setCurrentIndex(std::max(0, cboInter->findData(c("DI_INTERMEDIO").AsInteger())));
    edtCnpjA->setText(c("DI_CNPJ_ADQUIRENTE").AsString().trimmed());
    edtUFA->setText(c("DI_UF_ADQUIRENTE").AsString().trimmed());
    AjustaAdquirente();
    carregando_ = false;
    desembaracoAlterado_ = false;
    SITUACAO = c("DI_SITUACAO").AsString().trimmed() == QStringLiteral("F") ? u'F' : u'A';
    AjustaSituacao();
    cmdS->setEnabled(false);
    AbreAdicoes();
}

void TfrmDI_BD::AjustaSituacao() {
    const bool aberta = SITUACAO != u'F';
    for (auto* e : {edtDI, edtP, edtF, edtS, edtV, edtPis, edtCof, edtC, edtCap, edtSis}) {
        e->setReadOnly(!aberta);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, aberta ? palette().color(QPalette::Base) : QColor(Qt::lightGray));
        e->setPalette(p);
    }
    edtD->setEnabled(aberta);
    cmdS->setVisible(aberta);
    cmdIA->setVisible(aberta);
    cmdII->setVisible(aberta);
    cmdA->setVisible(aberta);
    cmdR->setVisible(!aberta);
    cmdCV->setText(aberta ? QStringLiteral("Calcular Valores") : QStringLiteral("Abrir DI"));
}

void TfrmDI_BD::AbreAdicoes() {
    AbreGradeEstoque(
        grdA,
        QStringLiteral(
            "select a.*,b.p_nome,a.p_id||\" - \"||b.p_nome as fornecedor,substring(lpad(a.ad_ncm,8,"
            "\"0\") from 1 for 4)||\".\"||substring(lpad(a.ad_ncm,8,\"0\") from 5 for 2)||\".\"||"
            "substring(lpad(a.ad_ncm,8,\"0\") from 7 for 2) as ncm from di_adicao a left join cliente b "
            "on a.p_id=b.p_id where a.di_id=") +
            QString::number(di_id) + QStringLiteral(" order by ad_numero"),
        {{"AD_NUMERO", QStringLiteral("Num.")},
         {"FORNECEDOR", QStringLiteral("Fornecedor")},
         {"NCM", QStringLiteral("NCM")},
         {"AD_PESO", QStringLiteral("Peso")},
         {"AD_II", QStringLiteral("II (%)")},
         {"AD_IPI", QStringLiteral("IPI (%)")},
         {"AD_PIS_ALIQ", QStringLiteral("Aliq. Pis")},
         {"AD_PIS", QStringLiteral("Vlr. PIS")},
         {"AD_COFINS_ALIQ", QStringLiteral("Aliq. Cof.")},
         {"AD_COFINS", QStringLiteral("Vlr. COFINS")},
         {"AD_EXPORTADOR", QStringLiteral("Exportador")}});
    connect(grdA->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AbreItens(); });
    if (grdA->model()->rowCount() > 0) grdA->setCurrentIndex(grdA->model()->index(0, 0));
    AbreItens();
}

void TfrmDI_BD::AbreItens() {
    const int ad = AdicaoAtual();
    const QString ipi =
        ad > 0 ? NumeroSQL(CampoAdicao(QStringLiteral("AD_IPI")).toDouble()) : QStringLiteral("0");
    AbreGradeEstoque(
        grdI,
        QStringLiteral("select a.*,b.mat_descricao,cast(a.dii_quant*a.dii_valor as numeric(18,2)) as total,"
                       "cast(a.dii_quant*a.dii_valor*") +
            ipi +
            QStringLiteral("/100 as numeric(18,2)) as vipi from di_item a left join materiais b on "
                           "a.mat_id=b.mat_id where ad_id=") +
            QString::number(ad) + QStringLiteral(" order by dii_id"),
        {{"MAT_ID", QStringLiteral("Código")},
         {"MAT_DESCRICAO", QStringLiteral("Descrição")},
         {"DII_QUANT", QStringLiteral("Quant.")},
         {"DII_VUCV", QStringLiteral("VUCV")},
         {"DII_VALOR", QStringLiteral("V.Uni(R$)")},
         {"TOTAL", QStringLiteral("V.Tot(R$)")},
         {"VIPI", QStringLiteral("V.IPI(R$)")},
         {"DII_PIS_ALIQ", QStringLiteral("Aliq. Pis")},
         {"DII_PIS", QStringLiteral("Vlr. PIS")},
         {"DII_COFINS_ALIQ", QStringLiteral("Aliq. Cof.")},
         {"DII_COFINS", QStringLiteral("Vlr.COFINS")},
         {"DII_DESCRICAO", QStringLiteral("Descrição da DI")}});
    if (grdI->model()->rowCount() > 0) grdI->setCurrentIndex(grdI->model()->index(0, 0));
}

QString TfrmDI_BD::CampoAdicao(const QString& campo) const {
    return Celula(grdA, campo);
}

QString TfrmDI_BD::CampoItem(const QString& campo) const {
    return Celula(grdI, campo);
}

int TfrmDI_BD::AdicaoAtual() const {
    return CampoAdicao(QStringLiteral("AD_ID")).toInt();
}

int TfrmDI_BD::ItemAtual() const {
    return CampoItem(QStringLiteral("DII_ID")).toInt();
}

void TfrmDI_BD::SelecionaAdicao(int ad_id) {
    Seleciona(grdA, QStringLiteral("AD_ID"), ad_id);
    AbreItens();
}

void TfrmDI_BD::SelecionaItem(int dii_id) {
    Seleciona(grdI, QStringLiteral("DII_ID"), dii_id);
}

void TfrmDI_BD::edtDIChange() {
    if (!carregando_) cmdS->setEnabled(true);
}

void TfrmDI_BD::Button4Click() {
    if (!ConfirmaSaidaDaDI()) return;
    int id = Bdfb->SelectUmValor(QStringLiteral("select max(di_id)from di")).toInt();
    Localiza2(
        id, Bdfb->FDCon, QStringLiteral("DI_ID"), QStringLiteral("XXX"),
        QStringLiteral("select di_id,di_numero ||\"     de      \"||extract(DAY from di_data)||\"/\"||"
                       "extract(MONTH from di_data)||\"/\"|| extract(YEAR from di_data)||case di_situacao "
                       "when \"F\" then \"      FECHADA\" ELSE \"      ABERTA\" END as xxx from di"),
        QStringLiteral("Escolha a DI: "), false);
    if (id > 0) CarregaDI(id);
}

void TfrmDI_BD::cmdNovaClick() {
    if (!ConfirmaSaidaDaDI()) return;
    CarregaDI(DI::NovaDI());
}

DI::CamposDI TfrmDI_BD::CamposDaTela() const {
    DI::CamposDI c;
    c.numero = edtDI->displayText().replace(u'_', u' ');
    c.data = edtD->date();
    c.peso = edtP->text();
    c.frete = edtF->text();
    c.seguro = edtS->text();
    c.vmld = edtV->text();
    c.pis = edtPis->text();
    c.cofins = edtCof->text();
    c.taxa = edtC->text();
    c.capatazia = edtCap->text();
    c.siscomex = edtSis->text();
    c.totalProdutos = edtVP->text();
    c.totalIpi = edtIPI->text();
    c.total = edtVT->text();
    return c;
}

void TfrmDI_BD::cmdSClick() {
    const int falho = DI::SalvaCabecalho(lida_, CamposDaTela());
    if (falho == DI::CabecalhoRecusado) {
        Recarrega();
        return;
    }
    if (falho >= 0) {
        QLineEdit* campos[] = {edtP, edtF, edtS, edtV, edtPis, edtCof, edtC, edtCap, edtSis};
        campos[falho]->setFocus();
        return;
    }
    lida_ = DI::DILida(di_id);
    cmdS->setEnabled(false);
}

void TfrmDI_BD::cmdSDClick() {
    if (di_id > 0) SalvaDesembaracoDaTela();
}

bool TfrmDI_BD::SalvaDesembaracoDaTela() {
    DI::Desembaraco d;
    d.local = edtLD->text();
    d.uf = edtUFD->text();
    d.data = edtDD->date();
    d.via = cboVia->currentData().toInt();
    d.afrmm = edtAFRMM->text();
    d.intermedio = cboInter->currentData().toInt();
    d.cnpjAdquirente = edtCnpjA->text();
    d.ufAdquirente = edtUFA->text();
    if (!DI::SalvaDesembaraco(lida_, d)) return false;
    lida_ = DI::DILida(di_id);
    desembaracoAlterado_ = false;
    return true;
}

void TfrmDI_BD::DadosNFeAdicaoClick() {
    const int ad = AdicaoAtual();
    if (ad <= 0) return;
    const RegistroLido adicao = DI::AdicaoLida(ad);
    QString fabricante = CampoAdicao(QStringLiteral("AD_FABRICANTE")).trimmed();
    if (!PedeTexto(QStringLiteral("Código do fabricante estrangeiro:"), fabricante)) return;
    Moeda desconto;
    Moeda::DeTexto(CampoAdicao(QStringLiteral("AD_DESCONTO")), desconto);
    if (!PedeCentavos(desconto, QStringLiteral("Desconto da adição na DI (R$):"),
                      QStringLiteral("Valor Inválido."), u'F', desconto.ParaDouble()))
        return;
    QString drawback = CampoAdicao(QStringLiteral("AD_DRAWBACK")).trimmed();
    if (!PedeTexto(QStringLiteral("Número do ato concessório de drawback (vazio se não houver):"), drawback))
        return;
    if (!DI::AlteraDadosNFeAdicao(adicao, fabricante, desconto, drawback)) return Recarrega();
    AbreAdicoes();
    SelecionaAdicao(ad);
}

void TfrmDI_BD::Recarrega() {
    const int ad = AdicaoAtual();
    const int item = ItemAtual();
    CarregaDI(di_id);
    SelecionaAdicao(ad);
    SelecionaItem(item);
}

bool TfrmDI_BD::ConfirmaSaidaDaDI() {
    if (cmdS->isEnabled() && !cmdS->isHidden() &&
        PerguntaSN(QStringLiteral("Deseja salvar as alterações?"), FocoSim)) {
        cmdSClick();
        // a value refused (told) keeps the screen open on it
        if (cmdS->isEnabled()) return false;
    }
    return !(desembaracoAlterado_ && di_id > 0 &&
             PerguntaSN(QStringLiteral("Deseja salvar o desembaraço?"), FocoSim) &&
             !SalvaDesembaracoDaTela());
}

void TfrmDI_BD::cmdFClick() {
    if (ConfirmaSaidaDaDI()) accept();
}

void TfrmDI_BD::reject() {
    if (ConfirmaSaidaDaDI()) QDialog::reject();
}

void TfrmDI_BD::AjustaAdquirente() {
    const bool terceiro = cboInter->currentData().toInt() != 1;
    edtCnpjA->setEnabled(terceiro);
    edtUFA->setEnabled(terceiro);
}

void TfrmDI_BD::cmdAClick() {
    if (di_id <= 0 || SITUACAO == u'F') return;
    if (!PerguntaSN(QStringLiteral("Deseja apagar esta DI?"), FocoSim)) return;
    DI::ApagaDI(lida_);
    CarregaInicial();
}

int TfrmDI_BD::EscolheExportador(int atual, bool cadastro) {
    int p_id = atual;
    const QString exterior = QStringLiteral("p_UF=\"EX\"");
    // an exporter registered from the search is the addition's
    const QChar r = cadastro ? LocalizaClienteCadastrando(p_id, QStringLiteral("o Exportador"), exterior)
                             : LocalizaCliente(p_id, QStringLiteral("o Exportador"), exterior, false);
    return r == u'L' ? p_id : 0;
}

bool TfrmDI_BD::PedeValoresAdicao(bool comNCM, Moeda pesoInicial, Moeda iiInicial, Moeda ipiInicial,
                                  Moeda cofinsInicial) {
    Moeda peso;
    if (!PedeValor(peso, QStringLiteral("Digite o Peso da ADIÇÃO:"), {}, u'F', pesoInicial.ParaDouble()))
        return false;
    if (!DI::PesoAdicaoValido(peso)) {
        MostraMensagem(QStringLiteral("Peso Inválido."));
        return false;
    }
    if (comNCM) {
        const auto& escolhe = DI::ServicosInstaladosDI().EscolheNCM;
        if (!escolhe || !escolhe(valores_.ncm, iiInicial, ipiInicial)) return false;
    }
    Moeda ii, ipi;
    if (!PedeValor(ii, QStringLiteral("Confirme o percentual de II:"), {}, u'F', iiInicial.ParaDouble()))
        return false;
    if (!DI::PercentualValido(ii)) {
        MostraMensagem(QStringLiteral("II Inválido."));
        return false;
    }
    if (!PedeValor(ipi, QStringLiteral("Confirme o percentual de IPI:"), {}, u'F', ipiInicial.ParaDouble()))
        return false;
    if (!DI::PercentualValido(ipi)) {
        MostraMensagem(QStringLiteral("IPI Inválido."));
        return false;
    }
    // The rates of the declaration's date, also when an addition's values are changed later.
    const DI::AliquotasPisCofins aliq = DI::AliquotasPorData(edtD->date());
    // The second rate only while the extra point is due on that date.
    const QStringList opcoes =
        aliq.cofins2 != aliq.cofins1 ? QStringList{aliq.texto1, aliq.texto2} : QStringList{aliq.texto1};
    const int opcao = EscolheOpcao(QStringLiteral("Defina a alíquota da COFINS:"), opcoes, false, 1);
    if (opcao < 1) return false;
    const Moeda cofinsAliq = opcao == 1 ? aliq.cofins1 : aliq.cofins2;
    Moeda cofins, pis;
    if (!PedeCentavos(cofins, QStringLiteral("Digite o Valor do COFINS da Adição:"), {}, u'F',
                      cofinsInicial.ParaDouble()))
        return false;
    if (!PedeCentavos(pis, QStringLiteral("Digite o Valor do PIS da Adição:"), {}, u'F',
                      DI::PisSugerido(cofins, aliq.pis, cofinsAliq).ParaDouble()))
        return false;
    valores_.peso = peso;
    valores_.ii = DI::PercentualArredondado(ii);
    valores_.ipi = DI::PercentualArredondado(ipi);
    valores_.cofinsAliq = cofinsAliq;
    valores_.pisAliq = aliq.pis;
    valores_.cofins = cofins;
    valores_.pis = pis;
    return true;
}

void TfrmDI_BD::cmdIAClick() {
    if (SITUACAO == u'F') return;
    int ultimo = 0;
    const int numero = DI::ProximoNumeroAdicao(di_id, &ultimo);
    int p_id = 0;
    if (numero > 1 && PerguntaSN(QStringLiteral("A nova ADIÇÃO é do último fornecedor?"), FocoSim))
        p_id = ultimo;
    else
        p_id = EscolheExportador(0, true);
    if (p_id <= 0) return;
    valores_.ncm = 0;
    if (!PedeValoresAdicao(true, Moeda(0), Moeda(0), Moeda(0), Moeda(0))) return;
    DI::Adicao a;
    a.di_id = di_id;
    a.numero = numero;
    a.p_id = p_id;
    a.ncm = valores_.ncm;
    a.peso = valores_.peso;
    a.ii = valores_.ii;
    a.ipi = valores_.ipi;
    a.pis = valores_.pis;
    a.cofins = valores_.cofins;
    a.pisAliq = valores_.pisAliq;
    a.cofinsAliq = valores_.cofinsAliq;
    const int ad = DI::InsereAdicao(a);
    if (ad == 0) {
        Recarrega();
        return;
    }
    AbreAdicoes();
    SelecionaAdicao(ad);
}

void TfrmDI_BD::Alterarfornecedor1Click() {
    const int ad = AdicaoAtual();
    if (ad <= 0) return;
    const RegistroLido adicao = DI::AdicaoLida(ad);
    if (!PerguntaSN(QStringLiteral("Deseja alterar o fornecedor da adição selecionada?"), FocoSim)) return;
    const int p_id = EscolheExportador(CampoAdicao(QStringLiteral("P_ID")).toInt(), false);
    if (p_id <= 0) return;
    if (!DI::AlteraFornecedor(adicao, p_id)) return Recarrega();
    AbreAdicoes();
    SelecionaAdicao(ad);
}

void TfrmDI_BD::Alterarvalores1Click() {
    const int ad = AdicaoAtual();
    if (ad <= 0) return;
    const RegistroLido adicao = DI::AdicaoLida(ad);
    if (!PerguntaSN(QStringLiteral("Deseja alterar os valores da adição selecionada?"), FocoSim)) return;
    const auto m = [this](const char* campo) {
        Moeda v;
        Moeda::DeTexto(CampoAdicao(QLatin1String(campo)), v);
        return v;
    };
    if (!PedeValoresAdicao(false, m("AD_PESO"), m("AD_II"), m("AD_IPI"), m("AD_COFINS"))) return;
    if (!DI::AlteraValores(adicao, valores_.peso, valores_.ii, valores_.ipi, valores_.pisAliq, valores_.pis,
                           valores_.cofinsAliq, valores_.cofins))
        return Recarrega();
    AbreAdicoes();
    SelecionaAdicao(ad);
}

void TfrmDI_BD::Removeradioselecionada1Click() {
    const int ad = AdicaoAtual();
    if (ad <= 0) return;
    const RegistroLido adicao = DI::AdicaoLida(ad);
    if (!PerguntaSN(QStringLiteral("Deseja remover a adição selecionada e todos os seus ítens?"), FocoSim))
        return;
    if (!DI::RemoveAdicao(adicao)) return Recarrega();
    AbreAdicoes();
}

void TfrmDI_BD::ZerarIPIdetodaaDI1Click() {
    if (AdicaoAtual() <= 0) return;
    if (!PerguntaSN(QStringLiteral("Deseja zerar o IPI de todas as adições?"), FocoSim)) return;
    if (!DI::ZeraIPI(di_id)) return Recarrega();
    AbreAdicoes();
}

void TfrmDI_BD::cmdIIClick() {
    const int ad = AdicaoAtual();
    if (ad <= 0 || SITUACAO == u'F') return;
    const int ncm = CampoAdicao(QStringLiteral("AD_NCM")).toInt();
    QString mat_id;
    const QChar r =
        Localiza2Texto(mat_id, Bdfb->FDCon, QStringLiteral("MAT_ID"), QStringLiteral("MAT_DESCRICAO"),
                       DI::SQLProdutosDaNCM(ncm), QStringLiteral("Escolha o Ítem"), true);
    if (r == u'C') {
        if (!TestaDireito(DireitoInserirProduto)) return;
        const auto& cadastra = DI::ServicosInstaladosDI().CadastraProdutoImportado;
        Moeda ipi;
        Moeda::DeTexto(CampoAdicao(QStringLiteral("AD_IPI")), ipi);
        mat_id = cadastra ? cadastra(ncm, ipi).trimmed() : QString();
        if (mat_id.isEmpty()) return;
    } else if (r != u'L') {
        return;
    }
    if (!DI::ProdutoImportadoOuAvisa(mat_id)) return;
    Moeda quant;
    double vucv = 0;
    if (!PedeValor(quant, QStringLiteral("Digite a quantidade:"), {}, u'F', 0)) return;
    if (!DI::QuantidadeItemValida(quant)) {
        MostraMensagem(QStringLiteral("Quantidade Inválida."));
        return;
    }
    if (!PedeValorDouble(vucv, QStringLiteral("Digite o VUCV:"), {}, u'F', 0, DI::CasasVucv)) return;
    if (!DI::ValorItemValido(vucv)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    if (!DI::InsereItem(ad, mat_id, quant, vucv)) return Recarrega();
    AbreItens();
    if (grdI->model()->rowCount() > 0)
        grdI->setCurrentIndex(grdI->model()->index(grdI->model()->rowCount() - 1, 0));
}

void TfrmDI_BD::MenuItem1Click() {
    const int item = ItemAtual();
    if (item <= 0) return;
    const DI_ITEM_Lido lido = DI::ItemLido(item);
    Moeda quant;
    double vucv = 0;
    if (!PedeValor(quant, QStringLiteral("Digite a quantidade:"), {}, u'F',
                   CampoItem(QStringLiteral("DII_QUANT")).toDouble()))
        return;
    if (!DI::QuantidadeItemValida(quant)) {
        MostraMensagem(QStringLiteral("Quantidade Inválida."));
        return;
    }
    if (!PedeValorDouble(vucv, QStringLiteral("Digite o valor unitário em Dolar:"), {}, u'F',
                         DI::VucvDoItem(item), DI::CasasVucv))
        return;
    if (!DI::ValorItemValido(vucv)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    if (!DI::AlteraItem(lido, quant, vucv)) return Recarrega();
    AbreItens();
    SelecionaItem(item);
}

void TfrmDI_BD::MenuItem4Click() {
    const int item = ItemAtual();
    if (item <= 0) return;
    const DI_ITEM_Lido lido = DI::ItemLido(item);
    if (!PerguntaSN(QStringLiteral("Deseja remover o ítem selecionado?"), FocoSim)) return;
    if (!DI::RemoveItem(lido)) return Recarrega();
    AbreItens();
}

void TfrmDI_BD::Alterarcdigodotemselecionado1Click() {
    const int item = ItemAtual();
    if (item <= 0) return;
    const DI_ITEM_Lido lido = DI::ItemLido(item);
    QString mat_id;
    const QChar r =
        Localiza2Texto(mat_id, Bdfb->FDCon, QStringLiteral("MAT_ID"), QStringLiteral("MAT_DESCRICAO"),
                       DI::SQLProdutosImportadosDaNCM(CampoAdicao(QStringLiteral("AD_NCM")).toInt()),
                       QStringLiteral("Escolha o Ítem para ") + CampoItem(QStringLiteral("DII_DESCRICAO")) +
                           QStringLiteral(": "),
                       false);
    if (r != u'L') return;
    if (!DI::AlteraCodigoItem(lido, mat_id)) return Recarrega();
    AbreItens();
    SelecionaItem(item);
}

void TfrmDI_BD::cmdCVClick() {
    if (SITUACAO == u'F') {
        DI::AbreDI(di_id);
        const int ad = AdicaoAtual();
        CarregaDI(di_id);
        SelecionaAdicao(ad);
        return;
    }
    DI::AcoesCalculoDI acoes;
    acoes.AlteraFornecedor = [this](int ad) {
        SelecionaAdicao(ad);
        Alterarfornecedor1Click();
    };
    acoes.AlteraCodigo = [this](int item) {
        const int ad = Bdfb->SelectUmValor(QStringLiteral("select ad_id from di_item where dii_id=") +
                                           QString::number(item))
                           .toInt();
        SelecionaAdicao(ad);
        SelecionaItem(item);
        Alterarcdigodotemselecionado1Click();
    };
    const DI::ResultadoCalculoDI r =
        DI::CalculaValores(di_id, CamposDaTela(), edtRP->text() == QStringLiteral("LUCRO REAL"), acoes);
    if (!r.freteCorrigido.isEmpty()) edtF->setText(r.freteCorrigido);
    if (!r.calculado) return;
    const int ad = AdicaoAtual();
    CarregaDI(di_id);
    SelecionaAdicao(ad);
}
