#include "stock/frmremessa.h"

#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/relatorioweb.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/instalacao.h"
#include "stock/grade_estoque.h"
#include "stock/remessas.h"

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString SqlEstoques =
    QStringLiteral("select est_id,est_id||\" - \"||est_nome as est_nome from estoques");

// A stock place chosen from the list, `proposto` shown first; false when abandoned.
bool EscolheEstoque(int proposto, const QString& titulo, int& est_id) {
    est_id = proposto;
    return Localiza2(est_id, Bdfb->FDCon, QStringLiteral("est_id"), QStringLiteral("est_nome"), SqlEstoques,
                     titulo, false) == u'L';
}

// An active material of the NCM of `mat_id`, `mat_id` shown first.
bool EscolheMesmoNCM(const QString& mat_id, const QString& titulo, QString& escolhido) {
    const QString ncm =
        Bdfb->SelectUmValor(QStringLiteral("select mat_ncm from materiais where mat_id=") + TextoSQL(mat_id));
    return LocalizaMaterial(escolhido, QStringLiteral("mat_ativo=\"S\" and mat_ncm=") + TextoSQL(ncm), titulo,
                            false, mat_id, 0) == u'L';
}

} // namespace

TfrmRemessa::TfrmRemessa(QWidget* pai) : TfrmProcessos(pai) {
    auto* principal = MontaTopo("frmRemessa", QStringLiteral("Remessas Pendentes"), 1000, 700);

    auto* filtros = new QHBoxLayout;
    auto* form = new QFormLayout;
    cboT = Nomeado(new QComboBox(this), "cboT");
    for (const Remessas::TipoRemessa& t : Remessas::Tipos())
        cboT->addItem(t.texto);
    cboT->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("Filtrar processos pelo TIPO"), cboT);
    form->addRow(QStringLiteral("Filtrar processos pela SITUAÇÃO"), MontaSituacao());
    filtros->addLayout(form);
    auto* radO = Nomeado(new QGroupBox(QStringLiteral("Ordenar Processos"), this), "radO");
    auto* lo = new QVBoxLayout(radO);
    radNumero = new QRadioButton(QStringLiteral("por Número"), radO);
    radPessoa = new QRadioButton(QStringLiteral("por Pessoa"), radO);
    radNumero->setChecked(true);
    lo->addWidget(radNumero);
    lo->addWidget(radPessoa);
    filtros->addWidget(radO);
    cmdConsultar = Nomeado(new QPushButton(QStringLiteral("Filtrar uma Pessoa"), this), "cmdConsultar");
    cmdFil = Nomeado(new QPushButton(QStringLiteral("Filtrar Nota"), this), "cmdFil");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Listagens"), this), "BitBtn1");
    for (auto* b : {cmdConsultar, cmdFil, BitBtn1})
        filtros->addWidget(b);
    filtros->addStretch();
    principal->addLayout(filtros);

    grd = Grade("grd");
    principal->addWidget(grd, 2);
    principal->addWidget(new QLabel(QStringLiteral("Materiais do Processo"), this));
    grdE = Grade("grdE");
    gradeMateriais = grdE;
    grdE->setMinimumHeight(220);
    principal->addWidget(grdE, 2);
    labS = new QLabel(QStringLiteral("Materiais do Processo Transferidos para Estoque Próprio"), this);
    principal->addWidget(labS);
    grdS = Grade("grdS");
    principal->addWidget(grdS, 1);

    MontaRodape(principal);

    PopupMenu1 = Nomeado(new QMenu(this), "PopupMenu1");
    Item(PopupMenu1, QStringLiteral("Cadastrar Substituição"), &TfrmRemessa::CadastrarSubstituicaoClick);
    Item(PopupMenu1, QStringLiteral("Transferir para estoque próprio"), &TfrmRemessa::TransferirProprioClick);
    PopupMenu1->addSeparator();
    Item(PopupMenu1, QStringLiteral("Adicionar material"), &TfrmRemessa::AdicionarMaterialClick);
    Item(PopupMenu1, QStringLiteral("Remover material selecionado"), &TfrmRemessa::RemoverMaterialClick);
    Item(PopupMenu1, QStringLiteral("Transferir material selecionado para outro processo"),
         &TfrmRemessa::TransferirMaterialClick);
    Item(PopupMenu1, QStringLiteral("Transferir todos os materiais para outro processo"),
         &TfrmRemessa::TransferirTodosClick);
    Item(PopupMenu1, QStringLiteral("Criar Processo Avulso"), &TfrmRemessa::CriarAvulsoClick);
    Item(PopupMenu1, QStringLiteral("Fechar Processo Selecionado"), &TfrmRemessa::FecharProcessoClick);
    Item(PopupMenu1, QStringLiteral("Fechar todos os processos vazios"), &TfrmRemessa::FecharVaziosClick);
    LigaMenu(grdE, PopupMenu1);
    mnuS = Nomeado(new QMenu(this), "mnuS");
    Item(mnuS, QStringLiteral("Devolver Transferência para estoque próprio"),
         &TfrmRemessa::DevolverTransferenciaClick);
    LigaMenu(grdS, mnuS);
    PopupMenu2 = Nomeado(new QMenu(this), "PopupMenu2");
    Item(PopupMenu2, QStringLiteral("Estoque do processo selecionado"), &TfrmRemessa::EstoqueProcessoClick);
    Item(PopupMenu2, QStringLiteral("Estoque dos processos abertos um a um"),
         &TfrmRemessa::EstoqueUmAUmClick);
    Item(PopupMenu2, QStringLiteral("Estoque total dos processos abertos"), &TfrmRemessa::EstoqueTotalClick);
    mnuFil = Nomeado(new QMenu(this), "mnuFil");
    Item(mnuFil, QStringLiteral("Filtrar pelo Número"), &TfrmRemessa::FiltrarpeloNumeroClick);
    Item(mnuFil, QStringLiteral("Filtrar pelo ID"), &TfrmRemessa::FiltrarpeloIDClick);

    connect(cboT, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(cboS, &QComboBox::currentIndexChanged, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(radNumero, &QRadioButton::toggled, this, [this] { Protegido(&TfrmRemessa::Recarrega); });
    connect(cmdConsultar, &QPushButton::clicked, this,
            [this] { Protegido(&TfrmRemessa::cmdConsultarClick); });
    connect(cmdFil, &QPushButton::clicked, this, [this] { Protegido(&TfrmRemessa::cmdFilClick); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PopupMenu2->popup(QCursor::pos()); });
}

void TfrmRemessa::Recarrega() {
    AtualizaProcessos(true);
}

Processos::Movimento TfrmRemessa::MovimentoDe(const Processos::Processo& p) const {
    return Remessas::MovimentoRemessa(p);
}

QString TfrmRemessa::SqlProcessos() const {
    return Remessas::SqlProcessos(cboT->currentIndex(), cboS->currentIndex(), p_id, not_id_fil, not_num_fil,
                                  radPessoa->isChecked());
}

void TfrmRemessa::AtualizaProcessos(bool ultimo) {
    if (!Bdfb) return;
    const QString sql =
        QStringLiteral("select x.*,case when x.ind_situacao='A' then 'Aberto' else 'Fechado' end "
                       "as situacao from (") +
        SqlProcessos() + QStringLiteral(") x");
    AbreProcessos(sql,
                  {{"IND_PROCESSO", QStringLiteral("N° Processo")},
                   {"IND_CFOP", QStringLiteral("Cfop")},
                   {"P_ID", QStringLiteral("Pessoa")},
                   {"P_NOME", QStringLiteral("Nome da Pessoa")},
                   {"NOTA_ID", QStringLiteral("Id Nota")},
                   {"NOT_NUM", QStringLiteral("Num. Nota")},
                   {"NOT_DH", QStringLiteral("Data Nota")},
                   {"SITUACAO", QStringLiteral("Situação")}},
                  ultimo);
}

void TfrmRemessa::AtualizaMateriais() {
    const int processo = CelulaEstoque(grd, QStringLiteral("IND_PROCESSO")).toInt();
    AbreGradeEstoque(grdE, Remessas::SqlMateriais(processo),
                     {{"MAT_ID", QStringLiteral("Ítem")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
                      {"IND_QUANT", QStringLiteral("Quantidade")},
                      {"IND_CUSTO", QStringLiteral("Custo Unitário")},
                      {"VALOR_TOTAL", QStringLiteral("Valor Total")}});
    if (LinhasEstoque(grdE) > 0) grdE->setCurrentIndex(grdE->model()->index(0, 0));
    AbreGradeEstoque(grdS, Remessas::SqlTransferidos(processo),
                     {{"MAT_ID", QStringLiteral("Ítem")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição do Ítem")},
                      {"RS_QUANT_PEN", QStringLiteral("Quantidade")},
                      {"RS_CUSTO", QStringLiteral("Custo Unitário")},
                      {"VALOR_TOTAL", QStringLiteral("Valor Total")},
                      {"USU_LOGIN", QStringLiteral("Usuário")}});
    const bool mostra = LinhasEstoque(grdS) > 0;
    if (mostra) grdS->setCurrentIndex(grdS->model()->index(0, 0));
    grdS->setVisible(mostra);
    labS->setVisible(mostra);
    grdE->setMinimumHeight(mostra ? 220 : 330);
}

QList<int> TfrmRemessa::ProcessosListados() const {
    QList<int> lista;
    for (int i = 0; i < LinhasEstoque(grd); ++i)
        lista << CelulaLinhaEstoque(grd, i, QStringLiteral("IND_PROCESSO")).toInt();
    return lista;
}

void TfrmRemessa::cmdFilClick() {
    if (not_id_fil != 0 || not_num_fil != 0) {
        not_id_fil = 0;
        not_num_fil = 0;
        cmdFil->setText(QStringLiteral("Filtrar Nota"));
        AtualizaProcessos(true);
        return;
    }
    mnuFil->popup(cmdFil->mapToGlobal(QPoint(0, cmdFil->height())));
}

namespace {
// A positive whole number typed, or the refusal shown.
bool NumeroPositivo(const QString& titulo, const QString& invalido, int& numero) {
    return PedeInteiroNaFaixa(numero, titulo, invalido, 1, MaiorNumeroChave, 0);
}
} // namespace

void TfrmRemessa::FiltrarpeloNumeroClick() {
    if (!NumeroPositivo(QStringLiteral("Digite o Número da Nota Procurada:"),
                        QStringLiteral("Número Inválido."), not_num_fil))
        return;
    cmdFil->setText(QStringLiteral("Limpar Filtragem Nota"));
    AtualizaProcessos(true);
}

void TfrmRemessa::FiltrarpeloIDClick() {
    if (!NumeroPositivo(QStringLiteral("Digite o ID da Nota Procurada:"), QStringLiteral("ID Inválido."),
                        not_id_fil))
        return;
    cmdFil->setText(QStringLiteral("Limpar Filtragem Nota"));
    AtualizaProcessos(true);
}

void TfrmRemessa::CadastrarSubstituicaoClick() {
    // No manual change of the process: the screen's authorization waits for one.
    const EscritaForaDaOperacao fora(*Bdfb);
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty()) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    if (!linha) return;
    const bool terceiros = Remessas::DeTerceiros(*p);
    int destino = 0, origem = 0;
    Moeda quant;
    if (terceiros &&
        !EscolheEstoque(2, QStringLiteral("Defina o estoque de DESTINO\rpara o ítem a ser substituido:"),
                        destino))
        return;
    if (!Remessas::PedeQuantidade(linha->quant, mat, quant)) return;
    if (terceiros &&
        !EscolheEstoque(InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa) ? 3 : 1,
                        QStringLiteral("Defina o estoque de ORIGEM\rdo ítem substituto:"), origem))
        return;
    QString substituto;
    if (!EscolheMesmoNCM(mat, QStringLiteral("Escolha o ítem substituto:"), substituto)) return;
    Remessas::CadastraSubstituicao(*p, *linha, quant, destino, origem, substituto);
    AtualizaMateriais();
}

void TfrmRemessa::TransferirProprioClick() {
    const EscritaForaDaOperacao fora(*Bdfb);
    const auto p = ProcessoAtual();
    const QString mat = MaterialAtual();
    if (!p || mat.isEmpty() || !Remessas::DeTerceiros(*p)) return;
    const auto linha = Processos::LeMaterial(p->numero, mat);
    int destino = 0;
    Moeda quant;
    if (!linha || !EscolheEstoque(2, QStringLiteral("Defina o estoque de DESTINO:"), destino)) return;
    if (!Remessas::PedeQuantidade(linha->quant, mat, quant)) return;
    if (Remessas::TransfereParaProprio(*p, *linha, quant, destino) > 0) AtualizaMateriais();
}

void TfrmRemessa::DevolverTransferenciaClick() {
    const EscritaForaDaOperacao fora(*Bdfb);
    const auto p = ProcessoAtual();
    const int rs_id = CelulaEstoque(grdS, QStringLiteral("RS_ID")).toInt();
    if (!p || rs_id == 0 || !Remessas::DeTerceiros(*p)) return;
    int origem = 0;
    if (!EscolheEstoque(CelulaEstoque(grdS, QStringLiteral("EST_ID")).toInt(),
                        QStringLiteral("Defina o estoque de ORIGEM:"), origem))
        return;
    QString mat;
    if (!EscolheMesmoNCM(CelulaEstoque(grdS, QStringLiteral("MAT_ID")), QStringLiteral("Escolha o ítem:"),
                         mat))
        return;
    Moeda pendente;
    Moeda::DeTexto(CelulaEstoque(grdS, QStringLiteral("RS_QUANT_PEN")), pendente);
    Moeda quant;
    if (!Remessas::PedeQuantidade(pendente, mat, quant)) return;
    if (Remessas::DevolveTransferencia(*p, rs_id, origem, mat, quant)) AtualizaMateriais();
}

void TfrmRemessa::TransferirTodosClick() {
    const auto p = ProcessoAtual();
    if (!p || MaterialAtual().isEmpty() || !Processos::Autoriza(autorizado)) return;
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja transferir todos os materiais para outro processo?"),
            FocoNao))
        return;
    int numero = 0;
    if (!PedeInteiroNaFaixa(numero, QStringLiteral("Digite o Número do Processo de Destino:"),
                            QStringLiteral("Processo Inválido"), 1, MaiorNumeroChave, 0))
        return;
    Remessas::TransfereTodos(*p, numero);
    AtualizaMateriais();
}

void TfrmRemessa::CriarAvulsoClick() {
    const EscritaForaDaOperacao fora(*Bdfb);
    if (cboT->currentIndex() < 3) {
        MostraMensagem(QStringLiteral("É necessário filtrar um tipo de pocesso."));
        return;
    }
    int pessoa = 0;
    if (LocalizaCliente(pessoa, QStringLiteral("a Pessoa:"), QString(), false) != u'L' || pessoa == 0) return;
    if (Remessas::CriaProcessoAvulso(cboT->currentIndex(), pessoa) == 0) return;
    {
        const QSignalBlocker bloqueio(cboS);
        cboS->setCurrentIndex(1);
    }
    AtualizaProcessos(true);
}

void TfrmRemessa::EstoqueUmAUmClick() {
    {
        const QSignalBlocker bloqueio(cboS);
        cboS->setCurrentIndex(1);
    }
    AtualizaProcessos(false);
    const QStringList stl = Remessas::LinhasProcessosUmAUm(ProcessosListados());
    if (!stl.isEmpty()) TdmoB::TelaRelatorioWeb(stl);
}

void TfrmRemessa::EstoqueTotalClick() {
    if (cboT->currentIndex() == 0) {
        {
            const QSignalBlocker bloqueio(cboT);
            cboT->setCurrentIndex(1);
        }
        AtualizaProcessos(true);
    }
    TdmoB::TelaRelatorioWeb(Remessas::LinhasEstoqueTotal(cboT->currentIndex(), cboT->currentText(), p_id));
}
