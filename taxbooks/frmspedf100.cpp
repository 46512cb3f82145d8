#include "taxbooks/frmspedf100.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/frmtopo.h"
#include "core/localiza_apoio.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/botoes_figura.h"
#include "taxbooks/aluguel_creditos.h"
#include "taxbooks/telas_livros.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

TfrmSpedF100::TfrmSpedF100(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmSpedF100"));
    setWindowTitle(QStringLiteral("Registro F100 - Aluguel e Outros Créditos"));
    resize(1000, 600);
    frmTopo1 = new TfrmTopo(this);
    frmTopo1->setObjectName(QStringLiteral("frmTopo1"));
    frmTopo1->labTopo->setText(QStringLiteral("Registro F100 - Aluguel e Outros Créditos"));
    cmdNovo = BotaoPapel(this, "cmdNovo", QStringLiteral("Gerar próximo mês"), FiguraInsere,
                         QStyle::SP_FileDialogNewFolder);
    cmdExcluir = BotaoPapel(this, "cmdExcluir", QStringLiteral("Apagar último registro"), FiguraRemove,
                            QStyle::SP_TrashIcon);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);
    edtD = DataLivros(this, "edtD");
    edtD->setDate(DataHoraServidor.date().addDays(-130));
    grd = GradeLivros(this, "grd");
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    AlterarValor1 = PopupMenu1->addAction(QStringLiteral("Alterar Valor"));
    AlterarValor1->setObjectName(QStringLiteral("AlterarValor1"));

    auto* barra = new QHBoxLayout;
    barra->addWidget(cmdNovo);
    barra->addWidget(cmdExcluir);
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral(" Visualizar a partir de "), this));
    barra->addWidget(edtD);
    barra->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo1);
    tudo->addLayout(barra);
    tudo->addWidget(grd, 1);

    const auto protegido = [this](void (TfrmSpedF100::*m)()) {
        return [this, m] { ExecutaProtegido([this, m] { (this->*m)(); }); };
    };
    connect(cmdNovo, &QPushButton::clicked, this, protegido(&TfrmSpedF100::cmdNovoClick));
    connect(cmdExcluir, &QPushButton::clicked, this, protegido(&TfrmSpedF100::cmdExcluirClick));
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(AlterarValor1, &QAction::triggered, this, protegido(&TfrmSpedF100::AlterarValor1Click));
    connect(edtD, &QDateEdit::dateChanged, this, protegido(&TfrmSpedF100::edtDChange));
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(grd->viewport()->mapToGlobal(ponto)); });
}

TfrmSpedF100::~TfrmSpedF100() = default;

void TfrmSpedF100::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmSpedF100::FormActivate() {
    grd->setMinimumSize(std::max(0, width() - 50), std::max(0, height() - 200));
    AtualizaLista();
}

void TfrmSpedF100::edtDChange() {
    AtualizaLista();
}

void TfrmSpedF100::AtualizaLista() {
    AbreNaGrade(
        *grd, q,
        QStringLiteral(
            "select a.spe_id,a.spe_ind_oper,a.spe_dt_oper,a.spe_cod_part,b.p_nome,a.spe_cod_item,"
            "a.spe_vl_oper,a.spe_cst_pis,a.spe_vl_bc_pis,a.spe_aliq_pis,a.spe_vl_pis,a.spe_cst_cofins,"
            "a.spe_vl_bc_cofins,a.spe_aliq_cofins,a.spe_vl_cofins,a.spe_nat_bc_cred,"
            "a.spe_ind_orig_cred,a.spe_cod_cta,a.spe_cod_ccus,a.spe_desc_doc_oper from sped_f100 a,"
            "cliente b where a.spe_cod_part=b.p_id and spe_dt_oper>=") +
            DataSQL(edtD->date()) + QStringLiteral(" order by spe_dt_oper,spe_id"),
        {QStringLiteral("ID"),
         QStringLiteral("Ind. Op."),
         QStringLiteral("Data Operação"),
         QStringLiteral("Cod. Fornecedor"),
         QStringLiteral("Fornecedor / Locatário"),
         QStringLiteral("Cod. Ítem"),
         QStringLiteral("Valor"),
         QStringLiteral("CST Pis"),
         QStringLiteral("Base Calc. PIS"),
         QStringLiteral("Aliq. PIS"),
         QStringLiteral("Valor PIS"),
         QStringLiteral("CST Cofins"),
         QStringLiteral("Base Calc. Cofins"),
         QStringLiteral("Aliq. Cofins"),
         QStringLiteral("Valor Cofins"),
         QStringLiteral("Natureza BC Cred."),
         QStringLiteral("Ind. Origem Cred."),
         QStringLiteral("Conta Contábil"),
         QStringLiteral("Centro Custo"),
         QStringLiteral("Descrição do Documento/Operação")},
        this);
    if (Linhas() > 0) PosicionaLinha(*grd, Linhas() - 1);
}

int TfrmSpedF100::Linhas() const {
    return q ? q->rowCount() : 0;
}

int TfrmSpedF100::IdSelecionado() const {
    const int linha = LinhaAtual(*grd);
    if (!q || linha < 0 || linha >= Linhas()) return 0;
    return q->record(linha).value(QStringLiteral("SPE_ID")).toInt();
}

void TfrmSpedF100::cmdNovoClick() {
    const QDate inicio = GeraProximoMesAluguel();
    if (!inicio.isValid()) return;
    const QSignalBlocker bloqueio(edtD);
    edtD->setDate(inicio);
    AtualizaLista();
}

void TfrmSpedF100::AlterarValor1Click() {
    const int id = IdSelecionado();
    if (id == 0) return;
    if (AlteraValorAluguel(id)) {
        AtualizaLista();
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("SPE_ID"), QString::number(id), u'A');
    }
}

void TfrmSpedF100::cmdExcluirClick() {
    if (Linhas() == 0) return;
    PosicionaLinha(*grd, Linhas() - 1);
    if (!ApagaUltimoAluguel(IdSelecionado())) return;
    const QSignalBlocker bloqueio(edtD);
    edtD->setDate(DataHoraServidor.date().addDays(-130));
    FormActivate();
}
