#include "taxbooks/frmservico.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "shell/instalacao.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/nfse_importacao.h"
#include "taxbooks/servicos_sped.h"
#include "taxbooks/telas_livros.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

QButtonGroup* Grupo(QWidget* pai, QBoxLayout* onde, const QString& titulo, const QStringList& opcoes,
                    QGroupBox** caixa = nullptr) {
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(g);
    auto* grupo = new QButtonGroup(g);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i], g);
        grupo->addButton(r, i);
        l->addWidget(r);
    }
    onde->addWidget(g);
    if (caixa) *caixa = g;
    return grupo;
}

QLineEdit* Caixa(QWidget* pai, const char* nome) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

void Marca(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

} // namespace

TfrmServico::TfrmServico(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmServico"));
    setWindowTitle(QStringLiteral("Notas Fiscais de Serviço"));
    resize(1100, 680);

    lista = new QWidget(this);
    grdLista = GradeLivros(lista, "grdLista");
    grdItens = GradeLivros(lista, "grdItens");
    cmdImp =
        BotaoPapel(lista, "cmdImp", QStringLiteral("Importar"), FiguraInsere, QStyle::SP_DialogOpenButton);
    Button2 =
        BotaoPapel(lista, "Button2", QStringLiteral("Inserir"), FiguraInsere, QStyle::SP_FileDialogNewFolder);
    Button1 = BotaoPapel(lista, "Button1", QStringLiteral("Alterar"), FiguraAltera,
                         QStyle::SP_FileDialogDetailedView);
    Apagar = BotaoPapel(lista, "Apagar", QStringLiteral("Apagar"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdLancarItem =
        BotaoPapel(lista, "cmdLancarItem", QStringLiteral("Lançar Ítem"), FiguraInsere, QStyle::SP_FileIcon);
    Button5 =
        BotaoPapel(lista, "Button5", QStringLiteral("Remover Ítem"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdRet =
        BotaoPapel(lista, "cmdRet", QStringLiteral("Informar Retenções"), FiguraAltera, QStyle::SP_FileIcon);
    Button6 =
        BotaoPapel(lista, "Button6", QStringLiteral("Informar Notas TI"), FiguraAltera, QStyle::SP_FileIcon);
    cmdFechar =
        BotaoPapel(lista, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    // The actions on one row, what the list shows on another: on one row they were wider than a
    // 1280-pixel screen.
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {cmdImp, Button2, Button1, Apagar, cmdLancarItem, Button5, cmdRet, Button6})
        barra->addWidget(b);
    barra->addStretch();
    auto* filtro = new QHBoxLayout;
    radV = Grupo(lista, filtro, QStringLiteral("Visualizar"),
                 {QStringLiteral("Todas"), QStringLiteral("Contratações"), QStringLiteral("Prestações")});
    Marca(radV, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Visualizar a partir de"), lista));
    edtV = DataLivros(lista, "edtV");
    filtro->addWidget(edtV);
    filtro->addStretch();
    filtro->addWidget(cmdFechar);
    auto* l = new QVBoxLayout(lista);
    l->addLayout(barra);
    l->addLayout(filtro);
    l->addWidget(grdLista, 2);
    l->addWidget(grdItens, 1);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtCli = Caixa(pan, "edtCli");
    edtCli->setReadOnly(true);
    labCli = new QLabel(pan);
    edtNum = Caixa(pan, "edtNum");
    edtChave = Caixa(pan, "edtChave");
    edtChave->setMaxLength(44);
    edtDD = DataLivros(pan, "edtDD");
    edtDE = DataLivros(pan, "edtDE");
    edtVT = Caixa(pan, "edtVT");
    edtIss = Caixa(pan, "edtIss");
    edtPis = Caixa(pan, "edtPis");
    edtCof = Caixa(pan, "edtCof");
    edtCsll = Caixa(pan, "edtCsll");
    auto* campos = new QFormLayout;
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edtCli);
    cliente->addWidget(labCli, 1);
    campos->addRow(QStringLiteral("Cliente"), cliente);
    campos->addRow(QStringLiteral("Número"), edtNum);
    campos->addRow(QStringLiteral("Chave NFS-e"), edtChave);
    campos->addRow(QStringLiteral("Data Documento"), edtDD);
    campos->addRow(QStringLiteral("Data Execução"), edtDE);
    campos->addRow(QStringLiteral("Valor Total"), edtVT);
    campos->addRow(QStringLiteral("Valor ISS"), edtIss);
    campos->addRow(QStringLiteral("Valor Pis Retido Fonte"), edtPis);
    campos->addRow(QStringLiteral("Valor Cofins Retido Fonte"), edtCof);
    campos->addRow(QStringLiteral("Valor CSLL Retido Fonte"), edtCsll);
    auto* grupos = new QVBoxLayout;
    radO = Grupo(pan, grupos, QStringLiteral("Operação"),
                 {QStringLiteral("0 - Contratação"), QStringLiteral("1 - Prestação")});
    radS = Grupo(pan, grupos, QStringLiteral("Situação"),
                 {QStringLiteral("00 - Regular"), QStringLiteral("02 - Cancelada")});
    radP = Grupo(
        pan, grupos, QStringLiteral("Pagamento"),
        {QStringLiteral("0- A vista"), QStringLiteral("1- A prazo"), QStringLiteral("9- Sem pagamento")});
    radC = Grupo(pan, grupos, QStringLiteral("Crédito Pis/Cofins"),
                 {QStringLiteral("Sim"), QStringLiteral("Não")}, &grpC);
    Marca(radC, 0);
    radT =
        Grupo(pan, grupos, QStringLiteral("Serviço de TI"), {QStringLiteral("Sim"), QStringLiteral("Não")});
    cmdOk = BotaoPapel(pan, "cmdOk", QStringLiteral("Ok"), FiguraConfirma, QStyle::SP_DialogOkButton);
    cmdCanc =
        BotaoPapel(pan, "cmdCanc", QStringLiteral("Cancelar"), FiguraCancela, QStyle::SP_DialogCancelButton);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdCanc);
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(campos);
    painel->addLayout(grupos);
    painel->addLayout(botoes);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lista, 1);
    tudo->addWidget(pan, 1);

    const auto liga = [this](QPushButton* b, void (TfrmServico::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); });
    };
    liga(cmdImp, &TfrmServico::cmdImpClick);
    liga(Button2, &TfrmServico::Button2Click);
    liga(Button1, &TfrmServico::Button1Click);
    liga(Apagar, &TfrmServico::ApagarClick);
    liga(cmdLancarItem, &TfrmServico::cmdLancarItemClick);
    liga(Button5, &TfrmServico::Button5Click);
    liga(cmdRet, &TfrmServico::cmdRetClick);
    liga(Button6, &TfrmServico::Button6Click);
    liga(cmdOk, &TfrmServico::cmdOkClick);
    liga(cmdCanc, &TfrmServico::cmdCancClick);
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(radO, &QButtonGroup::idClicked, this, [this] { radOClick(); });
    connect(radV, &QButtonGroup::idClicked, this, [this] { ExecutaProtegido([this] { AtualizaLista(); }); });
    connect(edtV, &QDateEdit::dateChanged, this, [this] { ExecutaProtegido([this] { AtualizaLista(); }); });
}

TfrmServico::~TfrmServico() = default;

void TfrmServico::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmServico::FormActivate() {
    cmdImp->setVisible(LeiauteDoMunicipio(Bdfb->SelectUmValor(
                           QStringLiteral("select pro_municipio from config"))) != LeiauteNfse::Nenhum);
    {
        const QSignalBlocker bloqueio(edtV);
        edtV->setDate(DataHoraServidor.date().addDays(-60));
    }
    AtualizaLista();
    // The cumulative regime takes no credit on a service it buys: the choice is shown made.
    const bool cumulativa = EmpresaCumulativaContribuicoes(HojeEmpresa());
    cmdRet->setVisible(cumulativa);
    if (cumulativa) Marca(radC, 1);
    grpC->setEnabled(!cumulativa);
}

void TfrmServico::AtualizaLista() {
    QString sql =
        QStringLiteral("select case when spe_ind_oper='0' then '0 - Contratação' else '1 - Prestação' end "
                       "as operacao,spe_ind_emit,spe_cod_part,spe_cod_sit,spe_ser,spe_doc_num,spe_chv_nfse,"
                       "spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,spe_ind_pgto,spe_vl_desc,spe_vl_bc_pis,"
                       "spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,spe_vl_pis_ret,spe_vl_cofins_ret,"
                       "coalesce(spe_vl_csll_ret,0),spe_vl_iss,"
                       "case when spe_servico_ti='S' then 'Sim' else 'Não' end as ti,spe_id,spe_ind_oper "
                       "from sped_a100 where spe_dt_doc>=") +
        DataSQL(edtV->date());
    if (radV->checkedId() == 1) sql += QStringLiteral(" and SPE_IND_OPER='0' ");
    if (radV->checkedId() == 2) sql += QStringLiteral(" and SPE_IND_OPER='1' ");
    sql += QStringLiteral(" order by spe_dt_doc,spe_id");
    AbreNaGrade(
        *grdLista, q, sql,
        {QStringLiteral("Operação"),     QStringLiteral("Emissão"),      QStringLiteral("Pessoa"),
         QStringLiteral("Situação"),     QStringLiteral("Série"),        QStringLiteral("Número"),
         QStringLiteral("Chave Acesso"), QStringLiteral("Data Emissão"), QStringLiteral("Data Execução"),
         QStringLiteral("Valor Total"),  QStringLiteral("Tipo Pag."),    QStringLiteral("Desconto"),
         QStringLiteral("Base PIS"),     QStringLiteral("Valor Pis"),    QStringLiteral("Base Cofins"),
         QStringLiteral("Valor Cofins"), QStringLiteral("Pis Retido"),   QStringLiteral("Cofins Retido"),
         QStringLiteral("CSLL Retido"),  QStringLiteral("Valor Iss"),    QStringLiteral("TI")},
        this);
    grdLista->setColumnHidden(21, true);
    grdLista->setColumnHidden(22, true);
    // Every list opens a new model with its own selection: the items follow the current document.
    connect(grdLista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ExecutaProtegido([this] { CarregaItens(); }); });
    if (Linhas() > 0) PosicionaLinha(*grdLista, Linhas() - 1);
    CarregaItens();
}

void TfrmServico::CarregaItens() {
    const int id = IdSelecionado();
    AbreNaGrade(
        *grdItens, qItens,
        QStringLiteral(
            "select spe_num_item,spe_cod_item,spe_descr_compl,spe_vl_item,spe_vl_desc,spe_nat_bc_cred,"
            "spe_ind_orig_cred,spe_cst_pis,spe_vl_bc_pis,spe_aliq_pis,spe_vl_pis,spe_cst_cofins,"
            "spe_vl_bc_cofins,spe_aliq_cofins,spe_vl_cofins,spe_cod_cta,spe_cod_ccus,spe_a170_id "
            "from sped_a170 where spe_id=") +
            NumeroSQL(id) + QStringLiteral(" order by spe_num_item"),
        {QStringLiteral("Num. Item"), QStringLiteral("Cod. Item"), QStringLiteral("Descrição Complementar"),
         QStringLiteral("Valor"), QStringLiteral("Desconto"), QStringLiteral("Nat. BC. Cred"),
         QStringLiteral("Ind. Orig. Cred."), QStringLiteral("CST Pis"), QStringLiteral("BC Pis"),
         QStringLiteral("Aliq. Pis"), QStringLiteral("Val. Pis"), QStringLiteral("CST Cofins"),
         QStringLiteral("BC Cofins"), QStringLiteral("Aliq. Cofins"), QStringLiteral("Val. Cofins"),
         QStringLiteral("Cod. Conta"), QStringLiteral("Cod. Cent. Custo")},
        this);
    grdItens->setColumnHidden(17, true);
    if (qItens && qItens->rowCount() > 0) PosicionaLinha(*grdItens, 0);
}

int TfrmServico::Linhas() const {
    return q ? q->rowCount() : 0;
}

int TfrmServico::IdSelecionado() const {
    const int linha = LinhaAtual(*grdLista);
    if (!q || linha < 0 || linha >= Linhas()) return 0;
    return q->record(linha).value(QStringLiteral("SPE_ID")).toInt();
}

int TfrmServico::ItemSelecionado() const {
    const int linha = LinhaAtual(*grdItens);
    if (!qItens || linha < 0 || linha >= qItens->rowCount()) return 0;
    return qItens->record(linha).value(QStringLiteral("SPE_A170_ID")).toInt();
}

void TfrmServico::Seleciona(int spe_id) {
    for (int i = 0; i < Linhas(); ++i)
        if (q->record(i).value(QStringLiteral("SPE_ID")).toInt() == spe_id) {
            PosicionaLinha(*grdLista, i);
            break;
        }
    CarregaItens();
}

bool TfrmServico::EscolhePessoa() {
    int id = 0;
    // a person registered from the search is the service's
    if (LocalizaClienteCadastrando(id, QStringLiteral("a Pessoa:"), QString()) != u'L' || id == 0)
        return false;
    edtCli->setText(QString::number(id));
    labCli->setText(TTab_CLIENTE::PNOME(id));
    return true;
}

void TfrmServico::MostraPainel() {
    lista->hide();
    pan->show();
    radOClick();
    edtNum->setFocus();
}

void TfrmServico::MostraLista() {
    pan->hide();
    lista->show();
}

void TfrmServico::Button2Click() {
    IA = u'I';
    if (!EscolhePessoa()) return;
    edtNum->clear();
    edtChave->clear();
    edtDD->setDate(DataHoraServidor.date());
    edtDE->setDate(DataHoraServidor.date());
    for (QLineEdit* v : {edtVT, edtIss, edtPis, edtCof, edtCsll})
        v->setText(QStringLiteral("0,00"));
    Marca(radO, 0);
    Marca(radS, 0);
    Marca(radP, 1);
    Marca(radT, 1);
    editando_ = 0;
    MostraPainel();
}

void TfrmServico::Button1Click() {
    const int id = IdSelecionado();
    if (id == 0) return;
    EntradaServico e;
    if (!LeServicoParaAlterar(id, e)) return;
    IA = u'A';
    if (e.cod_part == 0) {
        if (!EscolhePessoa()) return;
    } else {
        edtCli->setText(QString::number(e.cod_part));
        labCli->setText(TTab_CLIENTE::PNOME(e.cod_part));
    }
    edtNum->setText(e.numero);
    edtChave->setText(e.chave);
    edtDD->setDate(e.dtDoc);
    edtDE->setDate(e.dtExe);
    edtVT->setText(e.total);
    edtIss->setText(e.iss);
    edtPis->setText(e.pisRetido);
    edtCof->setText(e.cofinsRetido);
    edtCsll->setText(e.csllRetido);
    Marca(radO, e.prestacao ? 1 : 0);
    Marca(radS, e.cancelada ? 1 : 0);
    Marca(radP, e.pagamento);
    Marca(radT, e.ti ? 0 : 1);
    editando_ = id;
    lido_ = e.lido;
    MostraPainel();
}

void TfrmServico::cmdOkClick() {
    EntradaServico e;
    e.cod_part = InteiroDigitado(edtCli->text());
    e.numero = edtNum->text();
    e.chave = edtChave->text();
    e.dtDoc = edtDD->date();
    e.dtExe = edtDE->date();
    e.total = edtVT->text();
    e.iss = edtIss->text();
    e.pisRetido = edtPis->text();
    e.cofinsRetido = edtCof->text();
    e.csllRetido = edtCsll->text();
    e.prestacao = radO->checkedId() == 1;
    e.cancelada = radS->checkedId() == 1;
    e.pagamento = std::max(0, radP->checkedId());
    e.credito = radC->checkedId() != 1;
    e.ti = radT->checkedId() == 0;
    e.lido = lido_;
    const ResultadoServico r = SalvaServico(IA == u'I' ? 0 : editando_, e);
    edtNum->setText(r.numero);
    switch (r.campo) {
    case CampoServico::Numero:
        edtNum->setFocus();
        break;
    case CampoServico::DataDocumento:
        edtDD->setFocus();
        break;
    case CampoServico::Total:
        edtVT->setFocus();
        break;
    case CampoServico::Iss:
        edtIss->setFocus();
        break;
    case CampoServico::PisRetido:
        edtPis->setFocus();
        break;
    case CampoServico::CofinsRetido:
        edtCof->setFocus();
        break;
    case CampoServico::CsllRetido:
        edtCsll->setFocus();
        break;
    case CampoServico::Nenhum:
        break;
    }
    if (!r.gravado) return;
    if (IA == u'I' && e.dtDoc < edtV->date()) {
        const QSignalBlocker bloqueio(edtV);
        edtV->setDate(e.dtDoc);
    }
    MostraLista();
    AtualizaLista();
    Seleciona(r.spe_id);
    // A document without its item would reach block A without a service.
    cmdLancarItemClick();
    if (!ServicoTemItem(r.spe_id)) {
        MostraMensagem(QStringLiteral(
            "Atenção: lançamento incompleto.\n\nÉ obrigatório lançar o ítem.\n\nDefina o código "
            "do serviço e a descrição."));
        cmdLancarItemClick();
    }
}

void TfrmServico::cmdCancClick() {
    MostraLista();
}

void TfrmServico::ApagarClick() {
    const int id = IdSelecionado();
    if (id == 0) return;
    if (!ApagaServico(id)) return;
    AtualizaLista();
}

void TfrmServico::cmdLancarItemClick() {
    const int id = IdSelecionado();
    if (id == 0) return;
    if (LancaItemServico(id)) CarregaItens();
}

void TfrmServico::Button5Click() {
    const int id = IdSelecionado(), item = ItemSelecionado();
    if (id == 0 || item == 0) return;
    if (RemoveItemServico(id, item)) CarregaItens();
}

void TfrmServico::Button6Click() {
    const int id = IdSelecionado();
    if (!InformaNotasTI()) return;
    AtualizaLista();
    Seleciona(id);
}

void TfrmServico::cmdRetClick() {
    const int id = IdSelecionado();
    if (!InformaRetencoes()) return;
    AtualizaLista();
    Seleciona(id);
}

void TfrmServico::radOClick() {
    grpC->setVisible(radO->checkedId() == 0);
}

void TfrmServico::cmdImpClick() {
    const LeiauteNfse leiaute =
        LeiauteDoMunicipio(Bdfb->SelectUmValor(QStringLiteral("select pro_municipio from config")));
    if (leiaute == LeiauteNfse::Nenhum) {
        MostraMensagem(QStringLiteral("Modelo de XML não definido."));
        return;
    }
    QString arquivo;
    if (!EscolheArquivo(QStringLiteral("Importar NFS-e"), arquivo)) return;
    if (ImportaNfse(leiaute, arquivo) >= 0) AtualizaLista();
}
