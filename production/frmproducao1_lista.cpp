// The lot screen's list: the views, the lines of the selected lot, the filters and the locating of a lot.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmproducao1.h"
#include "shell/instalacao.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>

#include <limits>

namespace {

constexpr int CorMarrom = 0x000080;
constexpr int CorVerde = 0x008000;
constexpr int CorVermelha = 0x0000FF;
constexpr int DiasConfirmados = 10;
constexpr int DiasFiltroCliente = 60;

// Per-company switch: the companies that change the lines of confirmed lots.
const QString InterruptorItensLoteConfirmado = QStringLiteral("ItensLoteConfirmado");

QStringList Campos(const auto& colunas) {
    QStringList campos;
    for (const ColunaGradeLotes& c : colunas)
        campos << c.campo;
    return campos;
}

// Opens the model on the select; a failure is shown and leaves the grid empty.
bool AbreModelo(QSqlQueryModel& modelo, QString sql) {
    TrocaCaracter(sql, u'"', u'\'');
    modelo.setQuery(sql, Bdfb->FDCon);
    if (modelo.lastError().isValid()) {
        const QString mensagem = MensagemErroSQL(modelo.lastError(), sql);
        modelo.clear();
        MostraMensagem(mensagem);
        return false;
    }
    while (modelo.canFetchMore())
        modelo.fetchMore();
    return true;
}

} // namespace

VisaoLotes TfrmProducao1::Visao() const {
    return VisaoLotes(qBound(0, grupoVisualizar->checkedId(), 3));
}

void TfrmProducao1::DefineVisao(VisaoLotes visao) {
    const QSignalBlocker bloqueio(grupoVisualizar);
    grupoVisualizar->button(int(visao))->setChecked(true);
}

int TfrmProducao1::Linhas() const {
    return queItem->rowCount();
}

int TfrmProducao1::LinhasItens() const {
    return qR->rowCount();
}

int TfrmProducao1::LoteSelecionado() const {
    const QModelIndex atual = grd->currentIndex();
    if (!atual.isValid() || Linhas() == 0) return 0;
    return queItem->record(atual.row()).value(QStringLiteral("LOP_ID")).toInt();
}

bool TfrmProducao1::CboVComFoco() const {
    return focoCboV_ || cboV->hasFocus();
}

void TfrmProducao1::DataCboV(QDate data) {
    const QSignalBlocker bloqueio(cboV);
    cboV->setDate(data);
}

void TfrmProducao1::FocaCboV(QDate data) {
    DataCboV(data);
    cboV->setFocus();
    focoCboV_ = true;
    rad_selecionado = false;
}

void TfrmProducao1::FocaVisualizar() {
    if (QAbstractButton* b = grupoVisualizar->checkedButton()) b->setFocus();
    focoCboV_ = false;
    rad_selecionado = true;
}

void TfrmProducao1::ConfiguraVisao(VisaoLotes visao) {
    const bool aberto = visao == VisaoLotes::ComPendencia || visao == VisaoLotes::Reservados;
    const bool confirmados = visao == VisaoLotes::Confirmados;
    const bool cancelados = visao == VisaoLotes::Cancelados;
    corVisao_ = aberto ? CorMarrom : confirmados ? CorVerde : CorVermelha;
    QPalette p = radVisualizar_Lotes->palette();
    p.setColor(QPalette::WindowText, CorDoSistema(corVisao_));
    p.setColor(QPalette::ButtonText, CorDoSistema(corVisao_));
    radVisualizar_Lotes->setPalette(p);
    for (QAbstractButton* b : grupoVisualizar->buttons())
        b->setPalette(p);

    cmdConfirmar->setVisible(aberto);
    Mostra(QStringLiteral("Mudar Produto do Lote"), aberto);
    Mostra(QStringLiteral("Mudar Quantidade"), aberto);
    Mostra(QStringLiteral("Desconfirmar Lote de Produção"), confirmados);
    labV->setVisible(confirmados);
    cboV->setVisible(confirmados);
    cmdReserva->setVisible(aberto);
    cmdSeparacao->setVisible(aberto);
    cmdDefinicaoNS->setVisible(!cancelados);
    // Deleting (open lots) and cancelling (confirmed ones) each in its own place.
    cmdApagar->setVisible(aberto);
    cmdCancelar_Apagar->setVisible(confirmados);
    Mostra(QStringLiteral("Substituir Número de Série Ítem (mesmo material)"), confirmados);
    if (confirmados && !CboVComFoco()) DataCboV(DataHoraServidor.date().addDays(-DiasConfirmados));
    MostraPaineis(visao);
}

void TfrmProducao1::ColunasLotes() {
    OrdenaColunasLotes(*grd, Campos(ColunasGradeLotes()));
    const QSqlRecord r = queItem->record();
    const auto oculta = [&](const char* campo, bool ocultar) {
        if (const int i = r.indexOf(QLatin1String(campo)); i >= 0) grd->setColumnHidden(i, ocultar);
    };
    oculta("LOP_PRVEN", true);
    oculta("AUDITORIA", Visao() != VisaoLotes::Confirmados);
    oculta("LOP_DATA_C", Visao() != VisaoLotes::Cancelados);
    radPClick();
}

void TfrmProducao1::CarregaLotes(bool itens) {
    // The notes of the lot that was selected go with its lines.
    for (QLineEdit* e : {edtObs, edtObs2, edtDoc, edtV})
        e->clear();
    qR->clear();
    itensCarregados_ = false;
    rolagemLigada_ = false;
    const VisaoLotes visao = Visao();
    ConfiguraVisao(visao);

    FiltroLotes filtro;
    filtro.visao = visao;
    filtro.aPartirDe = cboV->date();
    filtro.clifil = clifil;
    grd->setEnabled(false);
    AbreModelo(*queItem, SelectListaLotes(filtro));
    ColunasLotes();
    grd->resizeColumnsToContents();
    if (Linhas() > 0) grd->setCurrentIndex(queItem->index(Linhas() - 1, 0));
    grd->setEnabled(true);
    if (itens) CarregaItens();
}

void TfrmProducao1::CarregaItens() {
    edtObs->clear();
    edtObs2->clear();
    edtDoc->clear();
    edtV->clear();
    qR->clear();
    itensCarregados_ = false;
    if (Linhas() == 0 || !grd->isEnabled()) return;
    rolagemLigada_ = true;
    const int lote = LoteSelecionado();
    if (lote == 0) return;
    if (!AbreModelo(*qR, SelectItensLote(lote))) return;
    itensCarregados_ = true;
    OrdenaColunasLotes(*grdI, Campos(ColunasGradeItensLote()));
    const bool quantidades = Visao() == VisaoLotes::ComPendencia || Visao() == VisaoLotes::Reservados;
    const QSqlRecord campos = qR->record();
    for (const char* c : {"ILP_QUANT_R", "ILP_QUANT_S"})
        if (const int i = campos.indexOf(QLatin1String(c)); i >= 0) grdI->setColumnHidden(i, !quantidades);
    grdI->resizeColumnsToContents();
    const QSqlRecord r = queItem->record(grd->currentIndex().row());
    // A null document stays empty, not "0".
    const auto texto = [&r](const char* campo) {
        return TextoDoValor(r.value(QLatin1String(campo))).trimmed();
    };
    edtObs->setText(texto("LOP_OBS"));
    edtObs2->setText(texto("LOP_OBS2"));
    edtDoc->setText(texto("LOP_DOC"));
    edtV->setText(texto("LOP_VERSAO"));
}

bool TfrmProducao1::LocalizaLote(int lop_id) {
    TNQuery q(
        QStringLiteral("select LOP_DATA,LOP_SITUACAO,LOP_DATA_C from LOTEP where LOP_ID=%1").arg(lop_id));
    if (q.Eof()) return false;
    const QString situacao = q.FieldByName(QStringLiteral("LOP_SITUACAO")).AsString().trimmed();
    VisaoLotes visao = VisaoLotes::Confirmados;
    if (situacao == LoteCodigos::Pendente)
        visao = VisaoLotes::ComPendencia;
    else if (situacao == LoteCodigos::Reservado)
        visao = VisaoLotes::Reservados;
    else if (!q.FieldByName(QStringLiteral("LOP_DATA_C")).IsNull())
        visao = VisaoLotes::Cancelados;
    DefineVisao(visao);
    ConfiguraVisao(visao);
    if (!cboV->isHidden()) FocaCboV(q.FieldByName(QStringLiteral("LOP_DATA")).AsDate());
    CarregaLotes(false);
    if (Linhas() == 0) return false;
    grd->setUpdatesEnabled(false);
    int linha = grd->currentIndex().isValid() ? grd->currentIndex().row() : Linhas() - 1;
    while (linha > 0 && queItem->record(linha).value(QStringLiteral("LOP_ID")).toInt() != lop_id)
        --linha;
    grd->setCurrentIndex(queItem->index(linha, grd->horizontalHeader()->logicalIndex(0)));
    grd->setUpdatesEnabled(true);
    CarregaItens();
    return true;
}

void TfrmProducao1::radVisualizar_LotesClick() {
    CarregaLotes(rad_selecionado);
}

void TfrmProducao1::cboVChange() {
    // Only the user changes the date with its signal on, so the picker has the focus.
    focoCboV_ = true;
    CarregaLotes(rad_selecionado || !itensCarregados_);
}

void TfrmProducao1::SelecionarumCliente1Click() {
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("o Cliente:"), QString(), false) != u'L') return;
    clifil = FiltroClienteLotes(id);
    if (!cboV->isHidden()) FocaCboV(DataHoraServidor.date().addDays(-DiasFiltroCliente));
    CarregaLotes(true);
}

void TfrmProducao1::SelecionarLotesSemDefinicaodeCliente1Click() {
    clifil = FiltroSemClienteLotes();
    if (!cboV->isHidden()) FocaCboV(DataHoraServidor.date().addDays(-DiasFiltroCliente));
    CarregaLotes(true);
}

void TfrmProducao1::SelecionarLotespeloNumerodoDocumento1Click() {
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Digite o Número do Documento:"), QStringLiteral("Número Inválido."),
                   u'I', 0))
        return;
    clifil = FiltroDocumentoLotes(static_cast<qint64>(valor.ParaDouble()));
    if (!cboV->isHidden()) FocaCboV(QDate(2001, 1, 1));
    CarregaLotes(true);
}

void TfrmProducao1::VisualizarTodos1Click() {
    clifil.clear();
    FocaVisualizar();
    CarregaLotes(true);
}

void TfrmProducao1::LocalizarLotepeloNumero1Click() {
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Digite o Número do Lote Procurado:"),
                   QStringLiteral("Número Inválido."), u'I', 0))
        return;
    const double numero = valor.ParaDouble();
    const bool cabe = numero >= std::numeric_limits<int>::min() && numero <= std::numeric_limits<int>::max();
    if (!cabe || !LocalizaLote(static_cast<int>(numero)))
        MostraMensagem(QStringLiteral("Lote não encontrado."));
}

void TfrmProducao1::MostraPaineis(VisaoLotes v) {
    // Both panels stay while the view allows them: following the pointer, the lot buttons vanished over
    // the lines and the line buttons until a line was reached.
    pan1->show();
    pan->setVisible(
        v == VisaoLotes::ComPendencia || v == VisaoLotes::Reservados ||
        (v == VisaoLotes::Confirmados && InterruptorEmpresa(InterruptorItensLoteConfirmado, CNPJEmpresa)));
}

void TfrmProducao1::MouseSobreLotes() {
    MostraPaineis(Visao());
}

void TfrmProducao1::MouseSobreItens() {
    MostraPaineis(Visao());
    if (!itensCarregados_) CarregaItens();
}
