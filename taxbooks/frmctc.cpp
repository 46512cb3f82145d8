#include "taxbooks/frmctc.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/autorizacao_administrador.h"
#include "shell/botoes_figura.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/telas_livros.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// A credit's rate on the screen; "0" where the operation takes none.
QString TextoAliquotaCredito(Moeda aliquota) {
    return aliquota == Moeda() ? QStringLiteral("0") : FormataValorVirgula(aliquota);
}

QLineEdit* Campo(QWidget* pai, const char* nome, bool leitura = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(leitura);
    return e;
}

QComboBox* Lista(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

const std::vector<std::pair<const char*, const char*>> Colunas = {
    {"CTC_ID", "ID"},
    {"CTC_DATA_EMI", "Emissão"},
    {"CTC_DATA", "Data"},
    {"P_NOME", "Transportadora"},
    {"P_UF", "UF"},
    {"CTC_NUMERO", "Número"},
    {"CFOP", "CFOP"},
    {"CTC_VT", "Valor Total"},
    {"CTC_BC_ICMS", "Base C. ICMS"},
    {"CTC_V_ICMS", "Valor ICMS"},
    {"CTC_OUTRAS", "Outras"},
    {"CTC_CIF_FOB", "Tipo Frete"},
    {"P_CPF_CNPJ", "CNPJ"},
    {"P_IE", "Insc. Estadual"},
    {"CTC_MODELO", "Modelo"},
    {"CTC_SERIE", "Série"},
    {"IND_NAT_FRT", "Nat. Frete"},
    {"CST_PIS", "CST Pis/Cof"},
    {"NAT_BC_CRED", "Nat. Bc. Crédito"},
    {"VL_BC_PIS", "VL_BC_PIS"},
    {"ALIQ_PIS", "Aliq. Pis"},
    {"VL_PIS", "Val. Pis"},
    {"ALIQ_COFINS", "Aliq. Cofins"},
    {"VL_COFINS", "Val. Cofins"},
    {"CTC_CHAVE", "Chave de Acesso"},
    {"CTC_COD_MUN_ORG", "Cod. Mun. Origem"},
    {"CTC_COD_MUN_DEST", "Cod. Mun. Destino"},
};

// The list's CFOP column shows the CFOP's text, as the note screens do.
class ModeloCTC : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& celula, int papel) const override {
        const QVariant valor = QSqlQueryModel::data(celula, papel);
        if (papel != Qt::DisplayRole || celula.column() != record().indexOf(QStringLiteral("CFOP")))
            return valor;
        return TCfopClass::acha_texto_cfop(valor.toInt());
    }
};

} // namespace

std::function<void()>& TfrmCTC::PlanConhecimentosTransporte() {
    static std::function<void()> plan;
    return plan;
}

std::function<QString()>& TfrmCTC::EscolheArquivoXml() {
    static std::function<QString()> escolhe = [] {
        QString arquivo;
        return EscolheArquivo(QString(), arquivo) ? arquivo : QString();
    };
    return escolhe;
}

TfrmCTC::TfrmCTC(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCTC"));
    setWindowTitle(QStringLiteral("Conhecimentos de Transporte"));
    resize(1100, 680);

    grd = GradeLivros(this, "grd");
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    menuGrade = new QMenu(this);
    connect(menuGrade->addAction(QStringLiteral("Definir código do município de origem")),
            &QAction::triggered, this, [this] { ExecutaProtegido([this] { DefineMunicipioLista(false); }); });
    connect(menuGrade->addAction(QStringLiteral("Definir código do município de destino")),
            &QAction::triggered, this, [this] { ExecutaProtegido([this] { DefineMunicipioLista(true); }); });
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuGrade->popup(grd->viewport()->mapToGlobal(p)); });

    panB = new QWidget(this);
    panB->setObjectName(QStringLiteral("panB"));
    cmdNovo = BotaoSemFigura(panB, "cmdNovo", QStringLiteral("Inserir"));
    cmdModificar = BotaoSemFigura(panB, "cmdModificar", QStringLiteral("Alterar"));
    cmdExcluir = BotaoSemFigura(panB, "cmdExcluir", QStringLiteral("Apagar"));
    cmdR = BotaoSemFigura(panB, "cmdR", QStringLiteral("Relatório"));
    BitBtn1 = BotaoSemFigura(panB, "BitBtn1", QStringLiteral("Localizar Pelo N° Nota"));
    cmdFT = BotaoSemFigura(panB, "cmdFT", QStringLiteral("Filtrar Transportadora"));
    cmdF = BotaoSemFigura(panB, "cmdF", QStringLiteral("Fechar"));
    edtD = DataLivros(panB, "edtD");
    auto* botoes = new QHBoxLayout(panB);
    for (QPushButton* b : {cmdNovo, cmdModificar, cmdExcluir, cmdR, BitBtn1, cmdFT})
        botoes->addWidget(b);
    botoes->addWidget(new QLabel(QStringLiteral(" Visualizar a partir de "), panB));
    botoes->addWidget(edtD);
    botoes->addStretch();
    botoes->addWidget(cmdF);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    cboD = DataLivros(pan, "cboD");
    cboDemi = DataLivros(pan, "cboDemi");
    cmdS = BotaoSemFigura(pan, "cmdS", QStringLiteral("Selecionar Transportadora"));
    edtP = Campo(pan, "edtP", true);
    edtNP = Campo(pan, "edtNP", true);
    cboC = Lista(pan, "cboC", {});
    edtN = Campo(pan, "edtN");
    cboCF = Lista(pan, "cboCF", TiposFreteCTC());
    cboM = Lista(pan, "cboM", ModelosCTC());
    edtS = Campo(pan, "edtS");
    edtChave = Campo(pan, "edtChave");
    edtChave->setMaxLength(44);
    edtV = Campo(pan, "edtV");
    edtB = Campo(pan, "edtB");
    edtIcms = Campo(pan, "edtIcms");
    edtO = Campo(pan, "edtO", true);
    radT = Lista(pan, "radT", OperacoesCTC());
    edtBC_PC = Campo(pan, "edtBC_PC", true);
    // The credit of the company's regime until an operation says otherwise, of the CT-e's date (a new one's
    // until it is typed).
    cboD->setDate(HojeEmpresa());
    const TdmoB::AliquotasPisCofins aliquotas = AliquotasCreditoContribuicoes(cboD->date());
    edtAPis = Campo(pan, "edtAPis");
    edtAPis->setText(TextoAliquotaCredito(aliquotas.pis));
    edtACof = Campo(pan, "edtACof");
    edtACof->setText(TextoAliquotaCredito(aliquotas.cofins));
    edtVpis = Campo(pan, "edtVpis");
    edtVcof = Campo(pan, "edtVcof");
    edtMo = Campo(pan, "edtMo", true);
    edtMd = Campo(pan, "edtMd", true);
    cmdMO = BotaoSemFigura(pan, "cmdMO", QStringLiteral("..."));
    cmdMD = BotaoSemFigura(pan, "cmdMD", QStringLiteral("..."));
    cmdOk = BotaoSemFigura(pan, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = BotaoSemFigura(pan, "cmdC", QStringLiteral("Cancelar"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data"), cboD);
    form->addRow(QStringLiteral("Data de Emissão"), cboDemi);
    auto* transportadora = new QHBoxLayout;
    transportadora->addWidget(cmdS);
    transportadora->addWidget(edtP);
    transportadora->addWidget(edtNP, 1);
    form->addRow(transportadora);
    form->addRow(QStringLiteral("CFOP"), cboC);
    form->addRow(QStringLiteral("Número"), edtN);
    form->addRow(QStringLiteral("Tipo do Frete"), cboCF);
    form->addRow(QStringLiteral("Modelo"), cboM);
    form->addRow(QStringLiteral("Série"), edtS);
    form->addRow(QStringLiteral("Chave de Acesso"), edtChave);
    form->addRow(QStringLiteral("Valor Total"), edtV);
    form->addRow(QStringLiteral("Base C. ICMS"), edtB);
    form->addRow(QStringLiteral("Valor ICMS"), edtIcms);
    form->addRow(QStringLiteral("Outras"), edtO);
    form->addRow(QStringLiteral("Tipo de operação"), radT);
    form->addRow(QStringLiteral("Base C. Pis/Cofins"), edtBC_PC);
    form->addRow(QStringLiteral("Aliq. Pis"), edtAPis);
    form->addRow(QStringLiteral("Aliq. Cofins"), edtACof);
    form->addRow(QStringLiteral("Valor Pis"), edtVpis);
    form->addRow(QStringLiteral("Valor Cofins"), edtVcof);
    auto* origem = new QHBoxLayout;
    origem->addWidget(edtMo);
    origem->addWidget(cmdMO);
    form->addRow(QStringLiteral("Cod. Município Origem"), origem);
    auto* destino = new QHBoxLayout;
    destino->addWidget(edtMd);
    destino->addWidget(cmdMD);
    form->addRow(QStringLiteral("Cod. Município Destino"), destino);
    auto* confirma = new QHBoxLayout;
    confirma->addWidget(cmdOk);
    confirma->addWidget(cmdC);
    form->addRow(confirma);
    pan->setLayout(form);
    pan->hide();

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(grd, 1);
    corpo->addWidget(pan);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(corpo, 1);
    tudo->addWidget(panB);

    cmdR->setEnabled(static_cast<bool>(PlanConhecimentosTransporte()));
    // The list starts 30 days back; the carrier filter is off.
    edtD->setDate(DataHoraServidor.date().addDays(-30));
    op = u'I';

    const auto liga = [this](QPushButton* b, void (TfrmCTC::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { Protegido(m); });
    };
    liga(cmdNovo, &TfrmCTC::cmdNovoClick);
    liga(cmdModificar, &TfrmCTC::cmdModificarClick);
    liga(cmdExcluir, &TfrmCTC::cmdExcluirClick);
    liga(cmdR, &TfrmCTC::cmdRClick);
    liga(BitBtn1, &TfrmCTC::BitBtn1Click);
    liga(cmdFT, &TfrmCTC::cmdFTClick);
    liga(cmdS, &TfrmCTC::cmdSClick);
    liga(cmdMO, &TfrmCTC::cmdMOClick);
    liga(cmdMD, &TfrmCTC::cmdMDClick);
    liga(cmdOk, &TfrmCTC::cmdOkClick);
    liga(cmdC, &TfrmCTC::cmdCClick);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtD, &QDateEdit::dateChanged, this, [this] {
        if (aberto_) Protegido(&TfrmCTC::AtualizaLista);
    });
    connect(radT, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmCTC::radTClick); });
    connect(edtV, &QLineEdit::textChanged, this, [this] { Protegido(&TfrmCTC::radTClick); });
    // The rates are the CT-e's date's.
    connect(cboD, &QDateEdit::dateChanged, this, [this] { Protegido(&TfrmCTC::radTClick); });
    connect(cboM, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmCTC::cboMChange); });
}

TfrmCTC::~TfrmCTC() = default;

template <typename Metodo> void TfrmCTC::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCTC::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmCTC::FormActivate);
}

void TfrmCTC::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F5) {
        ExecutaProtegido([this] { FormKeyDown(116); });
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmCTC::FormActivate() {
    aberto_ = true;
    AtualizaLista();
}

void TfrmCTC::AtualizaLista() {
    QString sql =
        QStringLiteral("select a.*,b.p_nome,p_cpf_cnpj,p_ie,p_uf,a.ctc_cfop as cfop from ctc a, cliente b "
                       "where a.p_id=b.p_id and ctc_data>=") +
        DataSQL(edtD->date());
    if (p_id_filtragem != 0) sql += QStringLiteral(" and a.p_id=") + NumeroSQL(p_id_filtragem);
    sql += QStringLiteral(" order by ctc_data,ctc_numero,ctc_id");
    auto novo = std::make_unique<ModeloCTC>(this);
    CarregaModeloNaGrade(*grd, *novo, sql);
    q_ = std::move(novo);
    OrdenaColunasTituladas(*grd, *q_, Colunas);
    if (q_->rowCount() > 0) grd->selectRow(q_->rowCount() - 1);
}

int TfrmCTC::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

int TfrmCTC::Atual() const {
    if (!q_ || !grd->selectionModel() || !grd->currentIndex().isValid()) return 0;
    return q_->data(q_->index(grd->currentIndex().row(), q_->record().indexOf(QStringLiteral("CTC_ID"))))
        .toInt();
}

bool TfrmCTC::Seleciona(int ctc_id) {
    if (!q_) return false;
    const int coluna = q_->record().indexOf(QStringLiteral("CTC_ID"));
    for (int i = q_->rowCount() - 1; i >= 0; --i)
        if (q_->data(q_->index(i, coluna)).toInt() == ctc_id) {
            grd->selectRow(i);
            return true;
        }
    return false;
}

bool TfrmCTC::PodeEditar() {
    return TestaDireito(DireitoConhecimentos);
}

void TfrmCTC::EditaPainel(bool visivel) {
    pan->setVisible(visivel);
    panB->setEnabled(!visivel);
    if (!visivel) grd->setFocus();
}

int TfrmCTC::EscolheTransportadora() {
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Transportadora:"),
                        QStringLiteral("not ") + SemInscricaoEstadualSQL(QStringLiteral("P_IE")) +
                            QStringLiteral(" and P_UF<>\"EX\" and P_TRANSPORTADORA=\"S\""),
                        false) != u'L')
        return 0;
    return id;
}

// The carrier's name, and the CFOPs its state allows.
void TfrmCTC::MostraTransportadora(int p_id) {
    const TNQuery q(QStringLiteral("select p_nome,p_uf from cliente where p_id=") + NumeroSQL(p_id));
    edtP->setText(QString::number(p_id));
    edtNP->setText(q.Fields(0).AsString().trimmed());
    cboC->clear();
    cboC->addItems(CfopsDaTransportadora(q.Fields(1).AsString()));
}

void TfrmCTC::cmdSClick() {
    const int id = EscolheTransportadora();
    if (id == 0) return;
    MostraTransportadora(id);
    cboC->setCurrentIndex(1);
}

void TfrmCTC::cmdNovoClick() {
    if (!PodeEditar()) return;
    if (PerguntaSN(QStringLiteral("Deseja importar o XML do CT-e"), FocoNao)) {
        ImportaXmlCTe();
        return;
    }
    edtP->clear();
    cmdSClick();
    if (edtP->text().isEmpty()) return;
    op = u'I';
    editando_ = 0;
    edtN->clear();
    edtChave->clear();
    cboM->setCurrentIndex(ModelosCTC().size() - 1);
    edtS->setText(QStringLiteral("1"));
    edtV->clear();
    edtB->setText(QStringLiteral("0,00"));
    edtIcms->setText(QStringLiteral("0,00"));
    edtO->setText(QStringLiteral("0,00"));
    cboCF->setCurrentIndex(0);
    cboD->setDate(HojeEmpresa());
    cboDemi->setDate(HojeEmpresa());
    edtMo->clear();
    edtMd->clear();
    cboMChange();
    EditaPainel(true);
    cboD->setFocus();
}

void TfrmCTC::cmdModificarClick() {
    if (!PodeEditar()) return;
    const int id = Atual();
    if (id == 0 || !ConhecimentoAberto(id)) return;
    DocumentoCTC d;
    if (!LeConhecimento(id, d)) return;
    op = u'A';
    editando_ = id;
    lido_ = d.lido;
    edtN->setText(d.numero);
    cboDemi->setDate(d.emissao);
    cboD->setDate(d.data);
    edtV->setText(d.total);
    cboCF->setCurrentIndex(std::max<int>(0, TiposFreteCTC().indexOf(d.tipoFrete)));
    edtB->setText(d.baseIcms);
    edtIcms->setText(d.icms);
    cboM->setCurrentIndex(ModelosCTC().indexOf(d.modelo));
    edtS->setText(d.serie);
    MostraTransportadora(d.p_id);
    cboC->setCurrentIndex(cboC->findText(d.cfop));
    radT->setCurrentIndex(OperacoesCTC().indexOf(d.operacao));
    edtChave->setText(d.chave);
    edtMo->setText(d.munOrigem);
    edtMd->setText(d.munDestino);
    cboMChange();
    radTClick();
    EditaPainel(true);
}

bool TfrmCTC::Confirma() {
    DocumentoCTC d;
    d.data = cboD->date();
    d.emissao = cboDemi->date();
    d.p_id = InteiroDigitado(edtP->text());
    d.cfop = cboC->currentText();
    d.numero = edtN->text();
    d.tipoFrete = cboCF->currentIndex() >= 0 ? cboCF->currentText() : QString();
    d.modelo = cboM->currentText();
    d.serie = edtS->text();
    d.chave = edtChave->text();
    d.total = edtV->text();
    d.baseIcms = edtB->text();
    d.icms = edtIcms->text();
    d.operacao = radT->currentText();
    d.munOrigem = edtMo->text();
    d.munDestino = edtMd->text();
    int id = op == u'A' ? editando_ : 0;
    if (op == u'A') d.lido = lido_;
    CampoCTC campo = CampoCTC::Nenhum;
    const bool gravou = ConfirmaConhecimento(d, id, campo);
    // What the rules completed shows on the panel.
    edtChave->setText(d.chave);
    edtS->setText(d.serie);
    edtB->setText(d.baseIcms);
    edtIcms->setText(d.icms);
    radT->setCurrentIndex(OperacoesCTC().indexOf(d.operacao));
    // The field the rules refused takes the focus.
    const std::pair<CampoCTC, QWidget*> focos[] = {
        {CampoCTC::Data, cboD},      {CampoCTC::Numero, edtN},     {CampoCTC::TipoFrete, cboCF},
        {CampoCTC::Chave, edtChave}, {CampoCTC::Total, edtV},      {CampoCTC::Base, edtB},
        {CampoCTC::Icms, edtIcms},   {CampoCTC::MunOrigem, cmdMO}, {CampoCTC::MunDestino, cmdMD},
    };
    for (const auto& [c, w] : focos)
        if (c == campo) w->setFocus();
    if (gravou) {
        editando_ = id;
        lido_ = d.lido;
    }
    return gravou;
}

void TfrmCTC::cmdOkClick() {
    if (!Confirma()) return;
    const int id = editando_;
    if (cmdModificar->isEnabled()) {
        AtualizaLista();
        Seleciona(id);
    }
    EditaPainel(false);
}

void TfrmCTC::cmdCClick() {
    EditaPainel(false);
}

void TfrmCTC::cmdExcluirClick() {
    if (!PodeEditar()) return;
    const int id = Atual();
    if (id == 0) return;
    if (ApagaConhecimento(id)) AtualizaLista();
}

QString TfrmCTC::EscolheMunicipio(bool destino) {
    const QString uf = EscolheUF(QStringLiteral("Escolha o estado:"));
    if (uf.isEmpty()) return {};
    int codigo = 0;
    if (Localiza2(codigo, Bdfb->FDCon, QStringLiteral("codigo"), QStringLiteral("nome"),
                  QStringLiteral("select codigo,nome from ta_cidade where uf=") + TextoSQL(uf),
                  destino ? QStringLiteral("Escolha a cidade de destino:")
                          : QStringLiteral("Escolha a cidade de origem:"),
                  false) != u'L' ||
        codigo == 0)
        return QStringLiteral("-");
    return QString::number(codigo);
}

// "-" clears the field: the user gave up on the city after choosing the state.
void TfrmCTC::PoeMunicipio(QLineEdit* campo, bool destino) {
    const QString c = EscolheMunicipio(destino);
    if (!c.isEmpty()) campo->setText(c == u"-" ? QString() : c);
}

void TfrmCTC::cmdMOClick() {
    PoeMunicipio(edtMo, false);
}

void TfrmCTC::cmdMDClick() {
    PoeMunicipio(edtMd, true);
}

void TfrmCTC::DefineMunicipioLista(bool destino) {
    const int id = Atual();
    if (id == 0) return;
    const QString coluna = destino ? QStringLiteral("ctc_cod_mun_dest") : QStringLiteral("ctc_cod_mun_org");
    if (!Bdfb->SelectUmValor(QStringLiteral("select ") + coluna + QStringLiteral(" from ctc where ctc_id=") +
                             NumeroSQL(id))
             .isEmpty())
        return;
    // Told before the state and city are asked: the database keeps a closed month's code anyway.
    if (!ConhecimentoAberto(id)) return;
    const QString c = EscolheMunicipio(destino);
    if (c.isEmpty() || c == u"-") return;
    if (DefineMunicipioConhecimento(id, destino, c.toInt())) {
        AtualizaLista();
        Seleciona(id);
    }
}

void TfrmCTC::radTClick() {
    Moeda total;
    if (!LeValorDigitado(edtV->text(), total)) total = Moeda();
    Moeda icms;
    if (!LeValorDigitado(edtIcms->text(), icms)) icms = Moeda();
    const CreditoCTC c =
        CreditoDaOperacao(radT->currentText(), total, icms, cboD->date(),
                          RegrasCreditoCTCDaEmpresa(CNPJEmpresa, cboD->date()), cboC->currentText());
    edtBC_PC->setText(FormataValorVirgula(c.base));
    edtAPis->setText(TextoAliquotaCredito(c.aliqPis));
    edtACof->setText(TextoAliquotaCredito(c.aliqCofins));
    edtVpis->setText(FormataValorVirgula(c.vPis));
    edtVcof->setText(FormataValorVirgula(c.vCofins));
}

void TfrmCTC::cboMChange() {
    edtChave->setVisible(cboM->currentText().startsWith(QStringLiteral("57")));
}

void TfrmCTC::BitBtn1Click() {
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Digite o Número da Nota Procurada:"),
                   QStringLiteral("Número Inválido."), u'I', 0))
        return;
    const qint64 numero = valor.ParaDouble();
    if (numero <= 0) {
        MostraMensagem(QStringLiteral("Número Inválido."));
        return;
    }
    const TNQuery primeira(QStringLiteral("select min(ctc_data) from ctc where ctc_numero=") +
                           NumeroSQL(double(numero)));
    if (primeira.Fields(0).IsNull()) {
        MostraMensagem(QStringLiteral("Nota não encontrada."));
        return;
    }
    edtD->blockSignals(true);
    edtD->setDate(primeira.Fields(0).AsDate());
    edtD->blockSignals(false);
    AtualizaLista();
    const int coluna = q_->record().indexOf(QStringLiteral("CTC_NUMERO"));
    for (int i = q_->rowCount() - 1; i >= 0; --i) {
        if (q_->data(q_->index(i, coluna)).toLongLong() != numero) continue;
        grd->selectRow(i);
        if (!PerguntaSNPosicao(QStringLiteral("Deseja localizar outra?"), FocoNao, 220, 40)) return;
    }
    MostraMensagem(QStringLiteral("Nota não encontrada."));
}

void TfrmCTC::cmdFTClick() {
    if (p_id_filtragem != 0) {
        p_id_filtragem = 0;
        cmdFT->setText(QStringLiteral("Filtrar Transportadora"));
        AtualizaLista();
        return;
    }
    const int id = EscolheTransportadora();
    if (id == 0) return;
    p_id_filtragem = id;
    cmdFT->setText(QStringLiteral("Limpar Filtragem"));
    AtualizaLista();
}

void TfrmCTC::cmdRClick() {
    if (PlanConhecimentosTransporte()) PlanConhecimentosTransporte()();
}

void TfrmCTC::FormKeyDown(int key) {
    if (key != 116 || Linhas() == 0) return;
    // Recorded by the first bill reconfirmed.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarConhecimentosDeTransporte);
    if (!autorizacao || !PodeEditar()) return;
    QList<int> ids;
    const int coluna = q_->record().indexOf(QStringLiteral("CTC_ID"));
    for (int i = 0; i < q_->rowCount(); ++i)
        ids << q_->data(q_->index(i, coluna)).toInt();
    ReconfirmaConhecimentos(ids);
    AtualizaLista();
}

void TfrmCTC::ImportaXmlCTe() {
    const QString arquivo = EscolheArquivoXml()();
    if (arquivo.isEmpty()) return;
    const int ultimo = ::ImportaXmlCTe(arquivo);
    AtualizaLista();
    if (ultimo) Seleciona(ultimo);
    EditaPainel(false);
}
