#include "notes/frmparcelas.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmtopo.h"
#include "core/pede_faixa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/dialogos_nota_apoio.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

namespace {

// A due date some 27 years past the note at most.
constexpr int MaiorDiasParcela = 9999;

QString InsereParcela(int not_id, const QString& percentual, const QString& dias) {
    return QStringLiteral("INSERT INTO PARCELANOTA(PN_ID, NOT_ID, PN_PERCENTUAL, PN_DIAS)VALUES(") +
           SQLProximoId(QStringLiteral("PARCELANOTA"), QStringLiteral("PN_ID")) + u',' +
           QString::number(not_id) + u',' + percentual + u',' + dias + u')';
}

} // namespace

bool GeraParcelasNota(int not_id) {
    const QString nota = QString::number(not_id);
    bool gerou = false;
    // The note's row first: two workstations splitting the same note go one after the other, and the second
    // finds the first's instalments. One transaction: a split is never left half copied.
    EmTransacaoRepetindo([&](TransacaoBanco& t) {
        gerou = false;
        t.Trava(QStringLiteral("update notas set fp_id=fp_id where not_id=") + nota);
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from parcelanota where not_id=") + nota)
                .toInt() != 0)
            return;
        const int fp =
            Bdfb->SelectUmValor(QStringLiteral("select fp_id from notas where not_id=") + nota).toInt();
        QStringList comandos;
        {
            TNQuery q(QStringLiteral("select IFP_DIAS,IFP_PERCENTUAL from itemfp where fp_id=") +
                      QString::number(fp));
            for (; !q.Eof(); q.Next())
                comandos << InsereParcela(
                    not_id, NumeroSQL(q.FieldByName(QStringLiteral("IFP_PERCENTUAL")).AsFloat()),
                    QString::number(q.FieldByName(QStringLiteral("IFP_DIAS")).AsInteger()));
        }
        if (comandos.isEmpty()) comandos << InsereParcela(not_id, QStringLiteral("100"), QStringLiteral("0"));
        t.Executa(comandos);
        gerou = true;
    });
    return gerou;
}

bool AlteraDiasParcela(int pn_id, int dias) {
    if (dias < 0) {
        MostraMensagem(QStringLiteral("Número de Dias Inválido."));
        return false;
    }
    // a due date changed by hand: the row follows its days, no longer the document's date; only while the
    // row is there and its note still a quote
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("UPDATE PARCELANOTA SET PN_VENCIMENTO=null,PN_DIAS=") +
                         QString::number(dias) + QStringLiteral(" WHERE PN_ID=") + QString::number(pn_id) +
                         QStringLiteral(" and exists(select 1 from notas n where n.not_id=parcelanota.not_id "
                                        "and coalesce(n.not_situacao,\"\")<>\"N\")"),
                     QStringLiteral("A parcela foi apagada ou a nota confirmada em outra estação. Nada foi "
                                    "alterado."));
    });
}

TfrmParcela::TfrmParcela(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmParcela"));
    resize(360, 320);
    frmTopo1 = new TfrmTopo(this);
    frmTopo1->setObjectName(QStringLiteral("frmTopo1"));
    frmTopo1->labTopo->setText(QStringLiteral("Parcelas da Nota Fiscal"));
    grd = new TZorbDBGrid(this);
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdA = BotaoPapel(this, "cmdA", QStringLiteral("Alterar Dias"), 2, QStyle::SP_FileDialogDetailedView);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("&Fechar"), 4, QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdA);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo1);
    tudo->addWidget(grd, 1);
    tudo->addLayout(botoes);
    connect(cmdA, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdAClick(); }); });
    connect(cmdF, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdFClick(); }); });
}

TfrmParcela::~TfrmParcela() = default;

void TfrmParcela::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmParcela::Reabre() {
    AbreNaGrade(*grd, q_,
                QStringLiteral("select pn_id,pn_percentual,pn_dias from parcelanota where not_id=") +
                    QString::number(NOT_ID) + QStringLiteral(" order by pn_dias"));
    grd->setColumnHidden(0, true);
    q_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Percentual"));
    q_->setHeaderData(2, Qt::Horizontal, QStringLiteral("Dias"));
    // "Dias" before "Percentual", as the form shows them.
    QHeaderView* cabecalho = grd->horizontalHeader();
    if (cabecalho->visualIndex(2) != 1) cabecalho->moveSection(cabecalho->visualIndex(2), 1);
    if (q_->rowCount() > 0) grd->setCurrentIndex(q_->index(0, 1));
}

void TfrmParcela::FormActivate() {
    Reabre();
    if (q_->rowCount() == 0) {
        GeraParcelasNota(NOT_ID);
        Reabre();
    }
}

int TfrmParcela::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

int TfrmParcela::ParcelaSelecionada() const {
    return ValorLinhaAtual(grd, q_.get(), QStringLiteral("PN_ID")).toInt();
}

void TfrmParcela::cmdAClick() {
    const int pn = ParcelaSelecionada();
    if (pn == 0) return;
    int dias = 0;
    if (!PedeInteiroNaFaixa(dias, QStringLiteral("Digite o Número de Dias Desta Parcela:"),
                            QStringLiteral("Número de Dias Inválido."), 0, MaiorDiasParcela,
                            ValorLinhaAtual(grd, q_.get(), QStringLiteral("PN_DIAS")).toInt()))
        return;
    if (!AlteraDiasParcela(pn, dias)) return;
    Reabre();
    VaiParaLinha(grd, q_.get(), QStringLiteral("PN_ID"), pn);
}

void TfrmParcela::cmdFClick() {
    reject();
}
