#include "taxbooks/frmecfredz.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "taxbooks/reducoes_z.h"
#include "taxbooks/telas_livros.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

TZorbDBGrid* Grade(QWidget* pai, const char* nome) {
    auto* g = GradeLivros(pai, nome);
    // A reduction or totaliser the coupons don't confirm stays red.
    g->CorCampos << QStringLiteral("AUDITORIA");
    g->CorValores << QStringLiteral("??");
    g->CorCores << QStringLiteral("255");
    g->CorFonte << QStringLiteral("16777215");
    return g;
}

const QString Auditoria = QStringLiteral("case when %1='S' then 'OK' else '?\?' end as auditoria");

} // namespace

std::function<QString()>& TfrmEcfRedZ::EscolheArquivoDump() {
    static std::function<QString()> escolhe = [] {
        QString arquivo;
        return EscolheArquivo(QString(), arquivo) ? arquivo : QString();
    };
    return escolhe;
}

TfrmEcfRedZ::TfrmEcfRedZ(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmEcfRedZ"));
    setWindowTitle(QStringLiteral("Reduções Z"));
    resize(1000, 640);
    cboEcf = new QComboBox(this);
    cboEcf->setObjectName(QStringLiteral("cboEcf"));
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::Monospace);
    cboEcf->setFont(fixa);
    edtD = DataLivros(this, "edtD");
    edtD->setDate(DataHoraServidor.date().addDays(-60));
    grd = Grade(this, "grd");
    grdTP = Grade(this, "grdTP");
    m2 = new QPlainTextEdit(this);
    m2->setObjectName(QStringLiteral("m2"));
    m2->setReadOnly(true);
    Button1 = BotaoSemFigura(this, "Button1", QStringLiteral("Importar"));
    Button3 = BotaoSemFigura(this, "Button3", QStringLiteral("Auditoria"));
    Button2 = BotaoSemFigura(this, "Button2", QStringLiteral("Espelho de Cupom"));
    cmdF = BotaoSemFigura(this, "cmdF", QStringLiteral("Fechar"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(cboEcf, 1);
    topo->addWidget(new QLabel(QStringLiteral(" Visualizar a partir de "), this));
    topo->addWidget(edtD);
    auto* grades = new QHBoxLayout;
    grades->addWidget(grd, 3);
    grades->addWidget(grdTP, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button3, Button2})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addLayout(grades, 1);
    tudo->addWidget(m2);
    tudo->addLayout(botoes);

    connect(Button1, &QPushButton::clicked, this, [this] { Protegido(&TfrmEcfRedZ::Button1Click); });
    connect(Button3, &QPushButton::clicked, this, [this] { Protegido(&TfrmEcfRedZ::Button3Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Protegido(&TfrmEcfRedZ::Button2Click); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboEcf, &QComboBox::currentIndexChanged, this, [this] {
        if (aberto_) Protegido(&TfrmEcfRedZ::AtualizaReducoes);
    });
    connect(edtD, &QDateEdit::dateChanged, this, [this] {
        if (aberto_) Protegido(&TfrmEcfRedZ::AtualizaReducoes);
    });
}

TfrmEcfRedZ::~TfrmEcfRedZ() = default;

template <typename Metodo> void TfrmEcfRedZ::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmEcfRedZ::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) Protegido(&TfrmEcfRedZ::FormActivate);
}

void TfrmEcfRedZ::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F5 || evento->key() == Qt::Key_F6) {
        const int tecla = evento->key() == Qt::Key_F5 ? 116 : 117;
        ExecutaProtegido([this, tecla] { FormKeyDown(tecla); });
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmEcfRedZ::FormActivate() {
    cboEcf->blockSignals(true);
    cboEcf->clear();
    cboEcf->addItem(QStringLiteral("Todos..."));
    // The printer's whole number goes with its line: the text shows three digits, and 3701 is not 370.
    for (TNQuery q(QStringLiteral("select num_equip,modelo,num_ns from ecf_equip order by num_equip"));
         !q.Eof(); q.Next())
        cboEcf->addItem(ZerosEsquerda(q.Fields(0).AsInteger(), 3) + QString(5, u' ') +
                            PreencheDireita(q.Fields(1).AsString().trimmed(), 20, u' ') +
                            QStringLiteral("  ") +
                            PreencheDireita(q.Fields(2).AsString().trimmed(), 20, u' '),
                        q.Fields(0).AsInteger());
    cboEcf->setCurrentIndex(0);
    cboEcf->blockSignals(false);
    aberto_ = true;
    AtualizaReducoes();
}

void TfrmEcfRedZ::AtualizaReducoes() {
    QString sql =
        QStringLiteral("select num_equip,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,erz_vl_brt,"
                       "erz_vl_pis,erz_vl_cofins,") +
        Auditoria.arg(QStringLiteral("erz_auditoria")) +
        QStringLiteral(",erz_id from ecf_red_z where (erz_dt_doc>=") + DataSQL(edtD->date()) +
        QStringLiteral(" or erz_auditoria is null) ");
    if (cboEcf->currentIndex() > 0)
        sql += QStringLiteral("and num_equip=") + NumeroSQL(cboEcf->currentData().toInt());
    sql += QStringLiteral(" order by erz_dt_doc,num_equip");
    AbreNaGrade(*grd, q_, sql,
                {QStringLiteral("Caixa"), QStringLiteral("Data"), QStringLiteral("Posição CRO"),
                 QStringLiteral("Posição CRZ"), QStringLiteral("COO da Redução Z"),
                 QStringLiteral("Grande Total Final"), QStringLiteral("Valor Venda Bruta"),
                 QStringLiteral("Total PIS"), QStringLiteral("Total Cofins"), QStringLiteral("Auditoria")},
                this);
    grd->setColumnHidden(q_->record().indexOf(QStringLiteral("ERZ_ID")), true);
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmEcfRedZ::CarregaTotalizadores); });
    if (q_->rowCount() > 0) grd->selectRow(0);
    CarregaTotalizadores();
}

void TfrmEcfRedZ::CarregaTotalizadores() {
    AbreNaGrade(*grdTP, qTp_,
                QStringLiteral("select ztp_totalizador,ztp_valor,") +
                    Auditoria.arg(QStringLiteral("ztp_auditoria")) +
                    QStringLiteral(" from ecf_red_z_tp where erz_id=") + NumeroSQL(Atual()),
                {QStringLiteral("Totalizador"), QStringLiteral("Valor"), QStringLiteral("Auditoria")}, this);
}

int TfrmEcfRedZ::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

int TfrmEcfRedZ::LinhasTotalizadores() const {
    return qTp_ ? qTp_->rowCount() : 0;
}

int TfrmEcfRedZ::Atual() const {
    if (!q_ || !grd->currentIndex().isValid()) return 0;
    return q_->data(q_->index(grd->currentIndex().row(), q_->record().indexOf(QStringLiteral("ERZ_ID"))))
        .toInt();
}

bool TfrmEcfRedZ::Seleciona(int erz_id) {
    if (!q_) return false;
    const int coluna = q_->record().indexOf(QStringLiteral("ERZ_ID"));
    for (int i = 0; i < q_->rowCount(); ++i)
        if (q_->data(q_->index(i, coluna)).toInt() == erz_id) {
            grd->selectRow(i);
            return true;
        }
    return false;
}

void TfrmEcfRedZ::Button1Click() {
    const QString arquivo = EscolheArquivoDump()();
    if (arquivo.isEmpty()) return;
    QStringList memo;
    // A file that gave nothing was told why; only a stored reduction is announced.
    const int gravadas = ImportaReducoesZ(arquivo, memo);
    m2->setPlainText(memo.join(u'\n'));
    if (gravadas == 0) return;
    AtualizaReducoes();
    MostraMensagem(QStringLiteral("Arquivo Importado."));
}

void TfrmEcfRedZ::Button3Click() {
    if (const int id = Atual()) AuditaReducaoZ(id, true);
}

void TfrmEcfRedZ::FormKeyDown(int key) {
    if (key == 116) {
        Button3Click();
    } else if (key == 117 && q_) {
        const int coluna = q_->record().indexOf(QStringLiteral("ERZ_ID"));
        for (int i = std::max(0, grd->currentIndex().row()); i < q_->rowCount(); ++i)
            AuditaReducaoZ(q_->data(q_->index(i, coluna)).toInt(), true);
    }
}

void TfrmEcfRedZ::Button2Click() {
    QString equipamento;
    if (Localiza2Texto(equipamento, Bdfb->FDCon, QStringLiteral("num_equip"), QStringLiteral("num_ns"),
                       QStringLiteral("select * from ecf_equip"), QStringLiteral("Selecione o Equipamento"),
                       false) != u'L' ||
        equipamento.isEmpty() || equipamento == u"0")
        return;
    // the COO of a fiscal printer has six digits
    int coo = 0;
    if (!PedeInteiroNaFaixa(coo, QStringLiteral("Digite o COO"), QStringLiteral("Número inválido."), 1,
                            999999, 0))
        return;
    const QStringList espelho = EspelhoCupom(equipamento.toInt(), coo);
    if (espelho.isEmpty()) {
        MostraMensagem(QStringLiteral("Cupom não encontrado."));
        return;
    }
    QStringList pagina;
    TdmoB::CabecarioEmpresa(pagina);
    pagina << espelho;
    TdmoB::TelaRelatorioWeb(pagina);
}
