#include "stock/frmreclass.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/dmob_estoque.h"
#include "stock/grade_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/reclassificacao.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QLineEdit* Campo(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    return e;
}

} // namespace

TfrmReclass::TfrmReclass(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmReclass"));
    setWindowTitle(QStringLiteral("Reclassificação de Material"));
    resize(900, 600);
    auto* principal = new QVBoxLayout(this);

    pan1 = new QGroupBox(this);
    pan1->setObjectName(QStringLiteral("pan1"));
    auto* l1 = new QVBoxLayout(pan1);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Visualizar a Partir de"), pan1));
    cboF = new QDateEdit(pan1);
    cboF->setObjectName(QStringLiteral("cboF"));
    cboF->setCalendarPopup(true);
    cboF->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    topo->addWidget(cboF);
    topo->addStretch();
    l1->addLayout(topo);
    ZorbDBGrid1 = new TZorbDBGrid(pan1);
    ZorbDBGrid1->setObjectName(QStringLiteral("ZorbDBGrid1"));
    ZorbDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ZorbDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l1->addWidget(ZorbDBGrid1, 1);
    auto* detalhe = new QFormLayout;
    edtDO = Campo(pan1, "edtDO", true);
    edtDD = Campo(pan1, "edtDD", true);
    edtObsL = Campo(pan1, "edtObsL", true);
    detalhe->addRow(QStringLiteral("Material de Origem"), edtDO);
    detalhe->addRow(QStringLiteral("Material de Destino"), edtDD);
    detalhe->addRow(QStringLiteral("Observação"), edtObsL);
    l1->addLayout(detalhe);
    auto* botoes = new QHBoxLayout;
    cmdI = Botao(pan1, "cmdI", QStringLiteral("Inserir"));
    cmdF = Botao(pan1, "cmdF", QStringLiteral("Fechar"));
    botoes->addWidget(cmdI);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    l1->addLayout(botoes);
    principal->addWidget(pan1, 1);

    pan = new QGroupBox(this);
    pan->setObjectName(QStringLiteral("pan"));
    auto* g = new QGridLayout(pan);
    edtO = Campo(pan, "edtO", true);
    edtDescO = Campo(pan, "edtDescO", true);
    edtD = Campo(pan, "edtD", true);
    edtDescD = Campo(pan, "edtDescD", true);
    edtQ = Campo(pan, "edtQ", false);
    edtC = Campo(pan, "edtC", true);
    edtObs = Campo(pan, "edtObs", false);
    edtObs->setMaxLength(30);
    connect(edtObs, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtObs->cursorPosition();
        edtObs->setText(t.toUpper());
        edtObs->setCursorPosition(pos);
    });
    g->addWidget(new QLabel(QStringLiteral("Material de Origem (do qual vai sair o saldo)"), pan), 0, 0, 1,
                 2);
    g->addWidget(edtO, 1, 0);
    g->addWidget(edtDescO, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Material de Destino (que vai receber o saldo)"), pan), 2, 0, 1,
                 2);
    g->addWidget(edtD, 3, 0);
    g->addWidget(edtDescD, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Quantidade"), pan), 4, 0);
    g->addWidget(edtQ, 5, 0);
    g->addWidget(new QLabel(QStringLiteral("Valor de Custo"), pan), 4, 1);
    g->addWidget(edtC, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Observação"), pan), 6, 0, 1, 2);
    g->addWidget(edtObs, 7, 0, 1, 2);
    auto* bp = new QHBoxLayout;
    cmdOk = Botao(pan, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = Botao(pan, "cmdC", QStringLiteral("Cancelar"));
    bp->addStretch();
    bp->addWidget(cmdOk);
    bp->addWidget(cmdC);
    g->addLayout(bp, 8, 0, 1, 2);
    g->setRowStretch(9, 1);
    principal->addWidget(pan);
    pan->hide();

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmReclass::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    liga(cmdI, &QPushButton::clicked, &TfrmReclass::cmdIClick);
    liga(cmdOk, &QPushButton::clicked, &TfrmReclass::cmdOkClick);
    liga(cmdC, &QPushButton::clicked, &TfrmReclass::cmdCClick);
    liga(cmdF, &QPushButton::clicked, &TfrmReclass::cmdFClick);

    const QDate hoje = DataHoraServidor.isValid() ? DataHoraServidor.date() : HojeEmpresa();
    cboF->setDate(hoje.addDays(-30));
    liga(cboF, &QDateEdit::dateChanged, &TfrmReclass::CarregaLista);
    if (Bdfb) ExecutaProtegido([this] { CarregaLista(); });
}

template <typename Metodo> void TfrmReclass::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmReclass::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmReclass::CarregaLista);
}

void TfrmReclass::MostraLista(bool lista) {
    pan1->setVisible(lista);
    pan->setVisible(!lista);
}

void TfrmReclass::CarregaLista() {
    AbreGradeEstoque(
        ZorbDBGrid1,
        QStringLiteral("select a.*,cast(a.rm_custo as numeric(18,2)) as custo_f,b.mat_descricao as "
                       "descricao_o,c.mat_descricao as descricao_d,"
                       "d.est_nome from RECLASS_MAT a left join estoques d on a.est_id=d.est_id,"
                       "materiais b,materiais c where a.mat_id_o=b.mat_id and a.mat_id_d=c.mat_id "
                       "and rm_data>=") +
            DataSQL(cboF->date()) + QStringLiteral(" order by rm_data,rm_id"),
        {{"RM_ID", QStringLiteral("ID")},
         {"RM_DATA", QStringLiteral("Data")},
         {"MAT_ID_O", QStringLiteral("Mat. Origem")},
         {"MAT_ID_D", QStringLiteral("Mat Destino")},
         {"RM_QUANT", QStringLiteral("Quantidade")},
         {"CUSTO_F", QStringLiteral("Custo")},
         {"EST_NOME", QStringLiteral("Estoque")},
         {"USU_ID", QStringLiteral("Usuário")}});
    connect(ZorbDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmReclass::ZorbDBGrid1AfterScroll); });
    const int linhas = LinhasEstoque(ZorbDBGrid1);
    if (linhas > 0) ZorbDBGrid1->setCurrentIndex(ZorbDBGrid1->model()->index(linhas - 1, 0));
    ZorbDBGrid1AfterScroll();
}

void TfrmReclass::ZorbDBGrid1AfterScroll() {
    edtDO->setText(CelulaEstoque(ZorbDBGrid1, QStringLiteral("DESCRICAO_O")));
    edtDD->setText(CelulaEstoque(ZorbDBGrid1, QStringLiteral("DESCRICAO_D")));
    edtObsL->setText(CelulaEstoque(ZorbDBGrid1, QStringLiteral("RM_OBS")));
}

bool TfrmReclass::IniciaEntrada(const QString& origem, const QString& destino) {
    Moeda custo;
    if (!Reclassificacao::OrigemAceita(origem, custo)) return false;
    custo_ = custo;
    edtO->setText(origem.trimmed());
    edtDescO->setText(TdmoB::MATDESCRICAO(origem));
    edtC->setText(FormataValorMilhar(custo));
    edtD->setText(destino.trimmed());
    edtDescD->setText(TdmoB::MATDESCRICAO(destino));
    edtQ->clear();
    edtObs->clear();
    MostraLista(false);
    edtQ->setFocus();
    return true;
}

void TfrmReclass::cmdIClick() {
    QString origem;
    if (LocalizaMaterial(origem, QStringLiteral("b.mat_ativo=\"S\""),
                         QStringLiteral("Escolha o ítem de origem:"), false, QString(), 0) != u'L')
        return;
    Moeda custo;
    if (!Reclassificacao::OrigemAceita(origem, custo)) return;
    QString destino;
    if (LocalizaMaterial(destino, QStringLiteral("b.mat_ativo=\"S\""),
                         QStringLiteral("Escolha o ítem de destino:"), false, QString(), 0) != u'L')
        return;
    IniciaEntrada(origem, destino);
}

int TfrmReclass::ConfirmaNoEstoque(int est_id) {
    const int chave =
        Reclassificacao::Confirma(est_id, edtO->text(), edtD->text(), edtQ->text(), custo_, edtObs->text());
    if (chave > 0) {
        MostraLista(true);
        CarregaLista();
    }
    return chave;
}

void TfrmReclass::cmdOkClick() {
    Moeda quant;
    if (!Reclassificacao::ConfereDigitacao(edtQ->text(), custo_, edtObs->text(),
                                           Reclassificacao::Fracionavel(edtO->text(), edtD->text()), quant)) {
        if (edtObs->text().trimmed().isEmpty() && quant > Moeda(0))
            edtObs->setFocus();
        else
            edtQ->setFocus();
        return;
    }
    const QString escolhido = ::Localiza(
        Bdfb->FDCon, QStringLiteral("est_id"), QStringLiteral("est_nome"),
        QStringLiteral("select est_id,cast(est_id as varchar(12))||\" - \"||coalesce(est_nome,\"\") as "
                       "est_nome from estoques order by est_id"),
        QStringLiteral("Defina o estoque:"));
    bool ok = false;
    const int est = escolhido.toInt(&ok);
    if (!ok || escolhido == u"0") return;
    ConfirmaNoEstoque(est);
}

void TfrmReclass::cmdCClick() {
    MostraLista(true);
}

void TfrmReclass::cmdFClick() {
    reject();
}
