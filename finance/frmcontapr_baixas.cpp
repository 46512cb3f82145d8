// The "Baixas" tab of the accounts screen's details: registering write-offs, title discounts and
// reversals, confirming them into a cash box and deleting registered rows; and the report menu's cash
// flow and totals per person. The rules are in
// finance/baixas.h; here the boxes are read, the box is chosen and the screen brought up to date.
#include "finance/baixas.h"
#include "finance/caixas.h"
#include "finance/fluxo_caixa.h"
#include "finance/frmcontapr.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "shell/instalacao.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

void TfrmContaPR::CriaBaixas() {
    for (QPushButton* b : {cmdCadastrarBaixa, cmdDescontarTitulo, cmdCadastrarEstorno})
        b->setEnabled(true);
    PopupBaixas = new QMenu(this);
    PopupBaixas->setObjectName(QStringLiteral("PopupBaixas"));
    ConfirmarBaixa1 = PopupBaixas->addAction(QStringLiteral("Confirmar Baixa"));
    ConfirmarBaixa1->setObjectName(QStringLiteral("ConfirmarBaixa1"));
    CancelarBaixa1 = PopupBaixas->addAction(QStringLiteral("Cancelar Baixa"));
    CancelarBaixa1->setObjectName(QStringLiteral("CancelarBaixa1"));
    Apagarregistroextornado1 = PopupBaixas->addAction(QStringLiteral("Apagar registro estornado"));
    Apagarregistroextornado1->setObjectName(QStringLiteral("Apagarregistroextornado1"));
    Apagarregistroextornado1->setVisible(Bdfb &&
                                         InterruptorEmpresa(Baixas::InterruptorApagaEstornado, CNPJEmpresa));
    ExportarparaExcel1 = PopupBaixas->addAction(QStringLiteral("Exportar para Excel"));
    ExportarparaExcel1->setObjectName(QStringLiteral("ExportarparaExcel1"));
    grdBaixas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdBaixas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupBaixas->popup(grdBaixas->viewport()->mapToGlobal(ponto)); });
    auto liga = [this](auto* origem, auto sinal, void (TfrmContaPR::*metodo)()) {
        connect(origem, sinal, this,
                [this, metodo] { ExecutaProtegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(cmdCadastrarBaixa, &QPushButton::clicked, &TfrmContaPR::BitBtn3Click);
    liga(cmdDescontarTitulo, &QPushButton::clicked, &TfrmContaPR::BitBtn2Click);
    liga(cmdCadastrarEstorno, &QPushButton::clicked, &TfrmContaPR::BitBtn4Click);
    liga(ConfirmarBaixa1, &QAction::triggered, &TfrmContaPR::ConfirmarBaixa1Click);
    liga(CancelarBaixa1, &QAction::triggered, &TfrmContaPR::CancelarBaixa1Click);
    liga(Apagarregistroextornado1, &QAction::triggered, &TfrmContaPR::Apagarregistroextornado1Click);
    liga(ExportarparaExcel1, &QAction::triggered, &TfrmContaPR::ExportarparaExcel1Click);

    // The report menu's items of the cash flow and the totals per person.
    const std::pair<const char*, void (TfrmContaPR::*)()> relatorios[] = {
        {"Fluxo de Caixa", &TfrmContaPR::FluxodeCaixa1Click},
        {"Totais em Aberto por Pessoa", &TfrmContaPR::otaisemAbertoporPessoa1Click},
        {"Totais Baixadas e Descontadas por Pessoa", &TfrmContaPR::otaisBaixadasporPessoa1Click},
    };
    cmdRelatorios->setEnabled(true);
    for (QAction* acao : mnuRelatorios->actions())
        for (const auto& [texto, metodo] : relatorios)
            if (acao->text() == QString::fromUtf8(texto)) {
                acao->setEnabled(true);
                liga(acao, &QAction::triggered, metodo);
            }
}

void TfrmContaPR::FluxodeCaixa1Click() {
    FluxoCaixa::FluxodeCaixa();
}

void TfrmContaPR::otaisemAbertoporPessoa1Click() {
    FluxoCaixa::TotaisEmAberto(pr);
}

void TfrmContaPR::otaisBaixadasporPessoa1Click() {
    FluxoCaixa::TotaisBaixados(pr);
}

int TfrmContaPR::BaixaAtual() const {
    if (!modeloBaixas_ || LinhasBaixas() == 0) return 0;
    const int linha = LinhaAtual(*grdBaixas);
    if (linha < 0) return 0;
    return modeloBaixas_->record(linha).value(QStringLiteral("CB_ID")).toInt();
}

void TfrmContaPR::VoltaAConta(int cpr_id, QChar situacao) {
    if (!situacao.isNull()) {
        const QSignalBlocker bloqueio(chlSituacao);
        const int i = int(ContasPR::LetrasSituacao.indexOf(situacao));
        if (i >= 0) chlSituacao->item(i)->setCheckState(Qt::Checked);
    }
    rdbCanceladas->setChecked(false);
    LocalizaConta(cpr_id);
    if (IdAtual() != cpr_id) return;
    MostraDetalhes();
    CarregaAdicionaisBaixas();
}

void TfrmContaPR::AposCadastro(int cpr_id, const Baixas::ResultadoCadastro& r) {
    if (r.feito == Baixas::Cadastro::Quitada) return VoltaAConta(cpr_id, u'B');
    if (r.feito == Baixas::Cadastro::Confirmada) return VoltaAConta(cpr_id, r.situacao);
    if (r.feito == Baixas::Cadastro::Registrada) CarregaAdicionaisBaixas();
}

Baixas::ConfirmacaoAgora TfrmContaPR::PerguntaConfirmaAgora(const QString& pergunta) {
    Baixas::ConfirmacaoAgora c;
    if (!PerguntaSN(pergunta, FocoNao)) return c;
    c.escolha =
        PedeDiaECaixa(c.data, c.cx_id) ? Baixas::ConfirmacaoAgora::Agora : Baixas::ConfirmacaoAgora::Desistiu;
    return c;
}

void TfrmContaPR::BitBtn3Click() {
    if (Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    const int id = IdAtual();
    AposCadastro(id, Baixas::CadastraBaixa(id, [this] {
                     return PerguntaConfirmaAgora(QStringLiteral("Deseja confirmar essa baixa agora?"));
                 }));
}

void TfrmContaPR::BitBtn2Click() {
    if (pr != u'R' || Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    const int id = IdAtual();
    AposCadastro(id, Baixas::DescontaTitulo(id, [this] {
                     return PerguntaConfirmaAgora(
                         QStringLiteral("Deseja confirmar esse desconto de título agora?"));
                 }));
}

void TfrmContaPR::BitBtn4Click() {
    if (Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    const int id = IdAtual();
    AposCadastro(id, Baixas::CadastraEstorno(id, [this] {
                     return PerguntaConfirmaAgora(QStringLiteral("Deseja confirmar esse estorno agora?"));
                 }));
}

bool TfrmContaPR::PedeDiaECaixa(QDate& dia, int& cx_id) {
    QDateTime data(HojeEmpresa(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Defina a data de Baixa:"), data)) return false;
    // A new database has no box: an empty list would say nothing of where one is registered.
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from caixa where cx_situacao=\"A\"")) ==
        QLatin1String("0")) {
        MostraMensagem(MsgNenhumCaixaAtivo);
        return false;
    }
    cx_id = 0;
    if (Localiza2(cx_id, Bdfb->FDCon, QStringLiteral("CX_ID"), QStringLiteral("CX_NOME"),
                  QStringLiteral("select CX_id,CX_nome from caixa where cx_situacao=\"A\""),
                  QStringLiteral("Selecione o Caixa"), false) != u'L' ||
        cx_id == 0)
        return false;
    dia = data.date();
    return true;
}

void TfrmContaPR::ConfirmaBaixa(int cb_id) {
    if (cb_id == 0 || !Baixas::PodeConfirmar(cb_id)) return;
    QDate dia;
    int cx_id = 0;
    if (!PedeDiaECaixa(dia, cx_id)) return;
    const int conta = IdAtual();
    const QChar situacao = Baixas::Confirma(cb_id, dia, cx_id);
    if (situacao.isNull()) return;
    VoltaAConta(conta, situacao);
}

void TfrmContaPR::ConfirmarBaixa1Click() {
    ConfirmaBaixa(BaixaAtual());
}

void TfrmContaPR::CancelarBaixa1Click() {
    const int cb_id = BaixaAtual();
    if (cb_id == 0) return;
    if (Baixas::CancelaBaixa(cb_id)) CarregaAdicionaisBaixas();
}

void TfrmContaPR::Apagarregistroextornado1Click() {
    const int cb_id = BaixaAtual();
    if (cb_id == 0 || !Apagarregistroextornado1->isVisible()) return;
    if (Baixas::ApagaEstornado(cb_id)) CarregaAdicionaisBaixas();
}

void TfrmContaPR::ExportarparaExcel1Click() {
    const QString planilha = Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel"));
    grdBaixas->ParaPlanilha(planilha);
}
