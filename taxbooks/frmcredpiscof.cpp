#include "taxbooks/frmcredpiscof.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "taxbooks/creditos_pis_cofins.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/telas_livros.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

const char* const Legendas[13] = {
    "Valor do Crédito Apurado no Período a que se refere este registro",
    "Valor do Crédito Extemporâneo Apurado referente ao Período a que se refere este registro",
    "Valor Total do Crédito Apurado",
    "Valor do Crédito Utilizado Mediante Desconto, em Período(s) Anterior(es)",
    "Valor do Crédito Utilizado Mediante Pedido de Ressarcimento, em Período(s) Anterior(es)",
    "Valor do Crédito Utilizado Mediante Declaração de Compensação Intermediária, em Período(s) Anterior(es)",
    "Saldo do Crédito Disponível para Utilização neste Período de Escrituração",
    "Valor do Crédito descontado neste Período de Escrituração",
    "Valor do Crédito objeto de Pedido de Ressarcimento neste Período de Escrituração",
    "Valor do Crédito utilizado mediante Declaração de Compensação Intermediária neste Período de "
    "Escrituração",
    "Valor do Crédito transferido  em evento de cisão, fusão ou incorporação",
    "Valor do Crédito utilizado por outras formas",
    "Saldo de Créditos a Utilizar em Período de Apuração Futuro"};

} // namespace

void LigaCreditosPisCofins() {
    AcoesCreditosApuracao& a = CreditosApuracao();
    a.ControlePis = [](int apu_id) { AbreCreditosPisCofins(apu_id, cfPis); };
    a.ControleCofins = [](int apu_id) { AbreCreditosPisCofins(apu_id, cfCofins); };
    a.RepeteMesAnterior = [](int apu_id) {
        if (apu_id > 0) RepeteCreditosMesAnterior(apu_id);
    };
}

void AbreCreditosPisCofins(int apu_id, TCreditoFiscal credito) {
    if (apu_id <= 0) return;
    TfrmCredPisCof form;
    form.apuracao_id = apu_id;
    form.CreditoFiscal = credito;
    form.exec();
}

TfrmCredPisCof::TfrmCredPisCof(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCredPisCof"));
    resize(900, 560);
    grd = GradeLivros(this, "grd");

    pan1 = new QWidget(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    edtPeriodo = new QLineEdit(pan1);
    edtPeriodo->setObjectName(QStringLiteral("edtPeriodo"));
    edtPeriodo->setReadOnly(true);
    edtPeriodo->setMaximumWidth(80);
    cmdInserir = BotaoPapel(pan1, "cmdInserir", QStringLiteral("Inserir"), FiguraInsere,
                            QStyle::SP_FileDialogNewFolder);
    cmdEditar = BotaoPapel(pan1, "cmdEditar", QStringLiteral("Editar"), FiguraAltera,
                           QStyle::SP_FileDialogDetailedView);
    cmdRemover =
        BotaoPapel(pan1, "cmdRemover", QStringLiteral("Remover"), FiguraRemove, QStyle::SP_TrashIcon);
    cmdFechar =
        BotaoPapel(pan1, "cmdFechar", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    auto* barra = new QHBoxLayout(pan1);
    barra->addWidget(new QLabel(QStringLiteral("Período"), pan1));
    barra->addWidget(edtPeriodo);
    barra->addStretch();
    for (QPushButton* b : {cmdInserir, cmdEditar, cmdRemover, cmdFechar})
        barra->addWidget(b);

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    edtPer = new QLineEdit(pan);
    edtPer->setObjectName(QStringLiteral("edtPer"));
    edtPer->setMaximumWidth(40);
    edtPerA = new QLineEdit(pan);
    edtPerA->setObjectName(QStringLiteral("edtPerA"));
    edtPerA->setMaximumWidth(60);
    cboO = new QComboBox(pan);
    cboO->setObjectName(QStringLiteral("cboO"));
    cboO->addItems(OrigensCreditoPisCofins());
    edtCnpj = new QLineEdit(pan);
    edtCnpj->setObjectName(QStringLiteral("edtCnpj"));
    cboT = new QComboBox(pan);
    cboT->setObjectName(QStringLiteral("cboT"));
    cboT->addItems(TiposCreditoPisCofins());
    auto* campos = new QFormLayout;
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtPer);
    periodo->addWidget(new QLabel(QStringLiteral("/"), pan));
    periodo->addWidget(edtPerA);
    periodo->addStretch();
    campos->addRow(QStringLiteral("Período Apuração Crédito"), periodo);
    campos->addRow(QStringLiteral("Indicador da origem do crédito: "), cboO);
    campos->addRow(QStringLiteral("CNPJ Cedente Crédito"), edtCnpj);
    campos->addRow(QStringLiteral("Tipo de Crédito"), cboT);
    for (int i = 0; i < 13; ++i) {
        edtV[i] = new QLineEdit(pan);
        edtV[i]->setObjectName(QStringLiteral("edtV%1").arg(i + 1));
        edtV[i]->setMaximumWidth(120);
        campos->addRow(QString::fromUtf8(Legendas[i]), edtV[i]);
    }
    Button5 = BotaoPapel(pan, "Button5", QStringLiteral("Salvar"), FiguraConfirma, QStyle::SP_DialogOkButton);
    Button6 =
        BotaoPapel(pan, "Button6", QStringLiteral("Cancelar"), FiguraCancela, QStyle::SP_DialogCancelButton);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button5);
    botoes->addWidget(Button6);
    auto* painel = new QVBoxLayout(pan);
    painel->addLayout(campos);
    painel->addLayout(botoes);
    pan->hide();

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grd, 1);
    tudo->addWidget(pan1);
    tudo->addWidget(pan, 1);

    const auto liga = [this](QPushButton* b, void (TfrmCredPisCof::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); });
    };
    liga(cmdInserir, &TfrmCredPisCof::cmdInserirClick);
    liga(cmdEditar, &TfrmCredPisCof::cmdEditarClick);
    liga(cmdRemover, &TfrmCredPisCof::cmdRemoverClick);
    liga(cmdFechar, &TfrmCredPisCof::cmdFecharClick);
    liga(Button5, &TfrmCredPisCof::Button5Click);
    liga(Button6, &TfrmCredPisCof::Button6Click);
    connect(cboO, &QComboBox::currentIndexChanged, this, [this] { cboOChange(); });
}

TfrmCredPisCof::~TfrmCredPisCof() = default;

void TfrmCredPisCof::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

QString TfrmCredPisCof::Tabela() const {
    return CreditoFiscal == cfCofins ? QStringLiteral("APURACAO_SPED_1500")
                                     : QStringLiteral("APURACAO_SPED_1100");
}

void TfrmCredPisCof::FormActivate() {
    setWindowTitle(CreditoFiscal == cfCofins
                       ? QStringLiteral("1500 - Controle de Créditos Fiscais - COFINS")
                       : QStringLiteral("1100 - Controle de Créditos Fiscais - PIS/PASEP"));
    edtPeriodo->setText(PeriodoApuracaoCredito(apuracao_id));
    Reabre(0);
}

void TfrmCredPisCof::Reabre(int ase_id) {
    QStringList titulos = {QStringLiteral("ID"),
                           QStringLiteral("Apuração"),
                           QStringLiteral("Período de Apuração do Crédito"),
                           QStringLiteral("Origem do Crédito"),
                           QStringLiteral("CNPJ Cedente Crédito"),
                           QStringLiteral("Tipo de Crédito")};
    QString colunas =
        QStringLiteral("ase_id,apu_id,ase_per_apu_cred,ase_orig_cred,ase_cnpj_suc,ase_cod_cred");
    for (int i = 0; i < 13; ++i) {
        titulos << QString::fromUtf8(Legendas[i]);
        colunas += u',' + ColunasValoresCreditoSped()[i];
    }
    AbreNaGrade(*grd, q,
                QStringLiteral("select ") + colunas + QStringLiteral(" from ") + Tabela() +
                    QStringLiteral(" where apu_id=") + NumeroSQL(apuracao_id) +
                    QStringLiteral(" order by ase_id"),
                titulos, this);
    grd->setColumnHidden(0, true);
    grd->setColumnHidden(1, true);
    if (Linhas() == 0) return;
    if (ase_id > 0)
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("ASE_ID"), QString::number(ase_id), u'A');
    else
        PosicionaLinha(*grd, Linhas() - 1);
}

int TfrmCredPisCof::Linhas() const {
    return q ? q->rowCount() : 0;
}

int TfrmCredPisCof::IdSelecionado() const {
    const int linha = LinhaAtual(*grd);
    if (!q || linha < 0 || linha >= Linhas()) return 0;
    return q->record(linha).value(QStringLiteral("ASE_ID")).toInt();
}

void TfrmCredPisCof::MostraPainel() {
    pan->move(20, 40);
    pan->show();
    pan1->hide();
    grd->hide();
}

void TfrmCredPisCof::MostraLista() {
    pan->hide();
    pan1->show();
    grd->show();
}

void TfrmCredPisCof::cmdInserirClick() {
    MostraPainel();
    edtPer->clear();
    edtPerA->clear();
    cboO->setCurrentIndex(-1);
    edtCnpj->clear();
    cboT->setCurrentIndex(-1);
    for (QLineEdit* v : edtV)
        v->setText(QStringLiteral("0,00"));
    edtPer->setFocus();
    op = QStringLiteral("I");
    editando_ = 0;
}

void TfrmCredPisCof::cmdEditarClick() {
    const int id = IdSelecionado();
    if (id == 0) return;
    // The row read for the claim first, then the list again: what the panel shows is never older than
    // what the save will claim.
    lido_ = APURACAO_SPED_Lido(CreditoFiscal == cfCofins, id);
    Reabre(id);
    if (IdSelecionado() != id) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return;
    }
    const QSqlRecord r = q->record(LinhaAtual(*grd));
    MostraPainel();
    const QString periodo = r.value(QStringLiteral("ASE_PER_APU_CRED")).toString();
    edtPer->setText(periodo.mid(0, 2));
    edtPerA->setText(periodo.mid(3, 4));
    const QString origem = r.value(QStringLiteral("ASE_ORIG_CRED")).toString().trimmed();
    cboO->setCurrentIndex(origem == u"01" ? 0 : origem == u"02" ? 1 : -1);
    cboOChange();
    edtCnpj->setText(r.value(QStringLiteral("ASE_CNPJ_SUC")).toString().trimmed());
    const QString tipo = r.value(QStringLiteral("ASE_COD_CRED")).toString().trimmed();
    cboT->setCurrentIndex(-1);
    for (int i = 0; i < cboT->count(); ++i)
        if (cboT->itemText(i).section(u' ', 0, 0) == tipo) cboT->setCurrentIndex(i);
    for (int i = 0; i < 13; ++i)
        edtV[i]->setText(FormataValorVirgula(r.value(ColunasValoresCreditoSped()[i]).toDouble()));
    cboO->setFocus();
    op = QStringLiteral("E");
    editando_ = id;
}

void TfrmCredPisCof::cboOChange() {
    edtCnpj->setVisible(cboO->currentIndex() != 0);
}

void TfrmCredPisCof::Button5Click() {
    EntradaCreditoPisCofins entrada;
    entrada.mes = edtPer->text();
    entrada.ano = edtPerA->text();
    entrada.origem = cboO->currentIndex();
    entrada.cnpj = edtCnpj->text();
    entrada.tipo = cboT->currentIndex() < 0 ? QString() : cboT->currentText().section(u' ', 0, 0);
    for (int i = 0; i < 13; ++i)
        entrada.valores[i] = edtV[i]->text();
    entrada.lido = lido_;
    const ResultadoCreditoPisCofins r =
        SalvaCreditoPisCofins(CreditoFiscal == cfCofins, apuracao_id, op == u"I" ? 0 : editando_, entrada);
    if (!r.mes.isEmpty()) edtPer->setText(r.mes);
    switch (r.campo) {
    case CampoCreditoPisCofins::Mes:
        edtPer->setFocus();
        break;
    case CampoCreditoPisCofins::Origem:
        cboO->setFocus();
        break;
    case CampoCreditoPisCofins::Cnpj:
        edtCnpj->setFocus();
        break;
    case CampoCreditoPisCofins::Tipo:
        cboT->setFocus();
        break;
    case CampoCreditoPisCofins::Valor:
        edtV[r.valor]->setFocus();
        break;
    case CampoCreditoPisCofins::Nenhum:
        break;
    }
    if (!r.gravado) return;
    if (op == u"I")
        Reabre(0);
    else
        Reabre(r.ase_id);
    MostraLista();
}

void TfrmCredPisCof::Button6Click() {
    MostraLista();
}

void TfrmCredPisCof::cmdRemoverClick() {
    const int id = IdSelecionado();
    if (id == 0) return;
    // The row as it was when asked about: changed or removed on another workstation meanwhile, it stays.
    const RegistroLido lido = APURACAO_SPED_Lido(CreditoFiscal == cfCofins, id);
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o crédito selecionado?"), FocoNao)) return;
    APURACAO_SPED_Delete(lido);
    Reabre(0);
}

void TfrmCredPisCof::cmdFecharClick() {
    reject();
}
