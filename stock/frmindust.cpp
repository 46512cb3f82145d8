#include "stock/frmindust.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/grade_estoque.h"

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmIndust::TfrmIndust(QWidget* pai) : TfrmProcessos(pai) {
    auto* principal = MontaTopo("frmIndust", QStringLiteral("Industrialização por Encomenda"), 900, 620);

    auto* filtros = new QHBoxLayout;
    auto* form = new QFormLayout;
    cboT = Nomeado(new QComboBox(this), "cboT");
    cboT->addItems({QStringLiteral("Todos"), QStringLiteral("Contratação de Serviço"),
                    QStringLiteral("Prestação de Serviço")});
    form->addRow(QStringLiteral("Filtrar processos pelo TIPO"), cboT);
    form->addRow(QStringLiteral("Filtrar processos pela SITUAÇÃO"), MontaSituacao());
    filtros->addLayout(form);
    cmdConsultar = Nomeado(new QPushButton(QStringLiteral("Filtrar uma Pessoa"), this), "cmdConsultar");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Listagens"), this), "BitBtn1");
    filtros->addWidget(cmdConsultar);
    filtros->addWidget(BitBtn1);
    filtros->addStretch();
    principal->addLayout(filtros);

    grd = Grade("grd");
    principal->addWidget(grd, 1);
    ZorbDBGrid1 = Grade("ZorbDBGrid1");
    gradeMateriais = ZorbDBGrid1;
    principal->addWidget(ZorbDBGrid1, 1);

    MontaRodape(principal);
    regrasDestino.mesmoTipo = true;

    PopupMenu1 = Nomeado(new QMenu(this), "PopupMenu1");
    Item(PopupMenu1, QStringLiteral("Adicionar material"), &TfrmIndust::AdicionarMaterialClick);
    Item(PopupMenu1, QStringLiteral("Remover material selecionado"), &TfrmIndust::RemoverMaterialClick);
    Item(PopupMenu1, QStringLiteral("Transferir material para outro processo"),
         &TfrmIndust::TransferirMaterialClick);
    Item(PopupMenu1, QStringLiteral("Fechar Processo"), &TfrmIndust::FecharProcessoClick);
    Item(PopupMenu1, QStringLiteral("Fechar todos os processos vazios"), &TfrmIndust::FecharVaziosClick);
    LigaMenu(ZorbDBGrid1, PopupMenu1);
    PopupMenu2 = Nomeado(new QMenu(this), "PopupMenu2");
    Item(PopupMenu2, QStringLiteral("Estoque do processo selecionado"), &TfrmIndust::EstoqueProcessoClick);

    connect(cboT, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmIndust::AtualizaProcessos); });
    connect(cboS, &QComboBox::currentIndexChanged, this,
            [this] { Protegido(&TfrmIndust::AtualizaProcessos); });
    connect(cmdConsultar, &QPushButton::clicked, this, [this] { Protegido(&TfrmIndust::cmdConsultarClick); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PopupMenu2->popup(QCursor::pos()); });
}

void TfrmIndust::Recarrega() {
    AtualizaProcessos();
}

Processos::Movimento TfrmIndust::MovimentoDe(const Processos::Processo& p) const {
    return {p, p.tipo.isEmpty() ? QChar(u'C') : p.tipo.at(0)};
}

QString TfrmIndust::SqlProcessos() const {
    QString filtro;
    if (cboT->currentIndex() == 1) filtro += QStringLiteral(" and ind_tipo='C'");
    if (cboT->currentIndex() == 2) filtro += QStringLiteral(" and ind_tipo='P'");
    if (cboS->currentIndex() == 1) filtro += QStringLiteral(" and ind_situacao='A'");
    if (cboS->currentIndex() == 2) filtro += QStringLiteral(" and ind_situacao='F'");
    if (p_id != 0) filtro += QStringLiteral(" and a.p_id=") + QString::number(p_id);
    return QStringLiteral(
               "select a.*,b.p_nome,case when a.ind_tipo='P' then 'Prestação' else 'Contratação' end "
               "as tipo,case when a.ind_situacao='A' then 'Aberto' else 'Fechado' end as situacao "
               "from industrializacao_pro a,cliente b where a.p_id=b.p_id and ind_cfop "
               "in(1901,5901,2901,6901)") +
           filtro + QStringLiteral(" order by ind_processo");
}

void TfrmIndust::AtualizaProcessos() {
    if (!Bdfb) return;
    // The newest process selected.
    AbreProcessos(SqlProcessos(),
                  {{"IND_PROCESSO", QStringLiteral("N° Processo")},
                   {"TIPO", QStringLiteral("Tipo")},
                   {"P_ID", QStringLiteral("Pessoa")},
                   {"P_NOME", QStringLiteral("Nome da Pessoa")},
                   {"SITUACAO", QStringLiteral("Situação")}},
                  true);
}

void TfrmIndust::AtualizaMateriais() {
    const int processo = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO")).toInt();
    AbreGradeEstoque(
        ZorbDBGrid1,
        QStringLiteral("select a.*,b.mat_id,b.mat_descricao,cast(a.ind_custo as numeric(18,6)) as "
                       "custo6 from industrializacao a,materiais b where a.mat_pk=b.mat_pk and "
                       "ind_processo=") +
            QString::number(processo) + QStringLiteral(" order by b.mat_id"),
        {{"MAT_ID", QStringLiteral("Ítem")},
         {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
         {"IND_QUANT", QStringLiteral("Quantidade")},
         {"IND_QUANT_R", QStringLiteral("Reservado")},
         {"CUSTO6", QStringLiteral("Custo Unitário")}});
    if (LinhasEstoque(ZorbDBGrid1) > 0) ZorbDBGrid1->setCurrentIndex(ZorbDBGrid1->model()->index(0, 0));
}
