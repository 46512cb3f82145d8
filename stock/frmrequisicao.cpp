#include "stock/frmrequisicao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/grade_estoque.h"
#include "stock/quantidades.h"
#include "stock/requisicoes.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

} // namespace

TfrmRequisicao::TfrmRequisicao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmRequisicao"));
    setWindowTitle(QStringLiteral("Requisições de Material"));
    resize(1000, 600);
    auto* principal = new QVBoxLayout(this);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(grd, 1);

    auto* baixo = new QHBoxLayout;
    rad = new QGroupBox(QStringLiteral("Visualizar"), this);
    rad->setObjectName(QStringLiteral("rad"));
    auto* lr = new QHBoxLayout(rad);
    grpRad = new QButtonGroup(this);
    radAberto = new QRadioButton(QStringLiteral("Em Aberto"), rad);
    radConfirmados = new QRadioButton(QStringLiteral("Confirmados"), rad);
    radCancelados = new QRadioButton(QStringLiteral("Cancelados"), rad);
    int id = 0;
    for (auto* r : {radAberto, radConfirmados, radCancelados}) {
        grpRad->addButton(r, id++);
        lr->addWidget(r);
    }
    radAberto->setChecked(true);
    baixo->addWidget(rad);
    cmdNovo = Botao(this, "cmdNovo", QStringLiteral("Inserir"));
    cmdCo = Botao(this, "cmdCo", QStringLiteral("Confirmar"));
    cmdA = Botao(this, "cmdA", QStringLiteral("Apagar"));
    cmdR = Botao(this, "cmdR", QStringLiteral("Listagem"));
    cmdF = Botao(this, "cmdF", QStringLiteral("Fechar"));
    for (auto* b : {cmdNovo, cmdCo, cmdA, cmdR})
        baixo->addWidget(b);
    baixo->addStretch();
    baixo->addWidget(cmdF);
    principal->addLayout(baixo);

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmRequisicao::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    liga(grpRad, &QButtonGroup::idClicked, &TfrmRequisicao::radClick);
    liga(cmdNovo, &QPushButton::clicked, &TfrmRequisicao::cmdNovoClick);
    liga(cmdCo, &QPushButton::clicked, &TfrmRequisicao::cmdCoClick);
    liga(cmdA, &QPushButton::clicked, &TfrmRequisicao::cmdAClick);
    liga(cmdR, &QPushButton::clicked, &TfrmRequisicao::cmdRClick);
    liga(cmdF, &QPushButton::clicked, &TfrmRequisicao::cmdFClick);
    if (Bdfb) ExecutaProtegido([this] { radClick(); });
}

template <typename Metodo> void TfrmRequisicao::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmRequisicao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Protegido(&TfrmRequisicao::radClick);
}

int TfrmRequisicao::VisaoAtual() const {
    return grpRad->checkedId() < 0 ? EmAberto : grpRad->checkedId();
}

int TfrmRequisicao::RequisicaoAtual() const {
    return CelulaEstoque(grd, QStringLiteral("REQ_ID")).toInt();
}

void TfrmRequisicao::MostraVisao(Visao visao) {
    grpRad->button(visao)->setChecked(true);
    radClick();
}

void TfrmRequisicao::radClick() {
    static const char* cores[] = {"#8b0000", "#008000", "#ff0000"};
    const int visao = VisaoAtual();
    rad->setStyleSheet(
        QStringLiteral("QGroupBox, QRadioButton { color: %1; }").arg(QLatin1String(cores[visao])));
    cmdA->setVisible(visao == EmAberto);
    cmdCo->setVisible(visao != Cancelados);
    cmdCo->setText(visao == Confirmados ? QStringLiteral("Cancelar") : QStringLiteral("Confirmar"));
    QString condicao;
    switch (visao) {
    case EmAberto:
        condicao = QStringLiteral("a.req_situacao=\"A\"");
        break;
    case Confirmados:
        condicao = QStringLiteral("a.req_situacao=\"C\" and a.req_dh_c is null");
        break;
    default:
        condicao = QStringLiteral("a.req_situacao=\"C\" and a.req_dh_c is not null");
        break;
    }
    AbreGradeEstoque(
        grd,
        QStringLiteral("select a.req_id,a.req_dh,b.mat_id,b.mat_descricao,cast(a.est_id as "
                       "varchar(12))||' - '||coalesce(e.est_nome,'') as estoque,a.req_quant,a.req_doc,"
                       "a.req_obs,c.usu_login as solicitante,d.usu_login as confirmacao from requisicao "
                       "a join materiais b on a.mat_pk=b.mat_pk join usuario c on a.usu_id=c.usu_id "
                       "left join usuario d on a.usu_id_c=d.usu_id left join estoques e on "
                       "a.est_id=e.est_id where ") +
            condicao + QStringLiteral(" order by a.req_dh"),
        {{"REQ_ID", QStringLiteral("Código")},
         {"REQ_DH", QStringLiteral("Data")},
         {"MAT_ID", QStringLiteral("Material")},
         {"MAT_DESCRICAO", QStringLiteral("Descrição")},
         {"ESTOQUE", QStringLiteral("Estoque")},
         {"REQ_QUANT", QStringLiteral("Quant.")},
         {"REQ_DOC", QStringLiteral("Nº Doc.")},
         {"REQ_OBS", QStringLiteral("Observações")},
         {"SOLICITANTE", QStringLiteral("Solicitante")},
         {"CONFIRMACAO", QStringLiteral("Confirmação")}});
    const int linhas = LinhasEstoque(grd);
    if (linhas > 0) grd->setCurrentIndex(grd->model()->index(linhas - 1, 0));
}

void TfrmRequisicao::cmdNovoClick() {
    if (!Requisicoes::PodeInserir()) return;
    QString mat;
    if (LocalizaMaterial(mat, QStringLiteral("b.mat_ativo=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    Moeda quant;
    if (!PedeQuantidade(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida"),
                        QuantidadeFracionavel(mat), Moeda(MaiorNumeroChave), Moeda(1)))
        return;
    const QString est = Localiza(
        Bdfb->FDCon, QStringLiteral("est_id"), QStringLiteral("est_nome"),
        QStringLiteral("select est_id,cast(est_id as varchar(12))||\" - \"||coalesce(est_nome,\"\") as "
                       "est_nome from estoques order by est_id"),
        QStringLiteral("Defina o estoque:"));
    if (est == u"0" || est.isEmpty()) return;
    QString obs;
    if (!PedeObs(QStringLiteral("Observações:"), obs)) return;
    if (Requisicoes::Insere(mat, quant, est.toInt(), obs.trimmed()) > 0) MostraVisao(EmAberto);
}

void TfrmRequisicao::cmdCoClick() {
    const int req = RequisicaoAtual();
    if (req <= 0) return;
    if (VisaoAtual() == EmAberto) {
        if (Requisicoes::Confirma(req)) MostraVisao(Confirmados);
    } else if (VisaoAtual() == Confirmados) {
        if (Requisicoes::Cancela(req)) MostraVisao(Cancelados);
    }
}

void TfrmRequisicao::cmdAClick() {
    const int req = RequisicaoAtual();
    if (req > 0 && Requisicoes::Apaga(req)) radClick();
}

void TfrmRequisicao::cmdRClick() {
    QDateTime inicio = DataHoraServidor.isValid() ? DataHoraServidor : AgoraEmpresa();
    QDateTime fim = inicio;
    inicio = inicio.addDays(-30);
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(Requisicoes::LinhasListagem(inicio.date(), fim.date()));
}

void TfrmRequisicao::cmdFClick() {
    reject();
}
