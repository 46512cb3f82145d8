#include "stock/frmreserva.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/grade_estoque.h"
#include "stock/reservas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

TZorbDBGrid* Grade(QWidget* pai, const char* nome) {
    auto* g = new TZorbDBGrid(pai);
    g->setObjectName(QLatin1String(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

} // namespace

TfrmReserva::TfrmReserva(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmReserva"));
    setWindowTitle(QStringLiteral("Reserva de Material"));
    resize(1000, 640);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* principal = new QVBoxLayout(this);
    grd = Grade(this, "grd");
    DBGrid1 = Grade(this, "DBGrid1");
    principal->addWidget(grd, 3);

    auto* botoesR = new QHBoxLayout;
    cmdNovo = Botao(this, "cmdNovo", QStringLiteral("Inserir Reserva"));
    cmdModificar = Botao(this, "cmdModificar", QStringLiteral("Alterar Reserva"));
    cmdExcluir = Botao(this, "cmdExcluir", QStringLiteral("&Apagar Reserva"));
    BitBtn1 = Botao(this, "BitBtn1", QStringLiteral("Localizar"));
    BitBtn2 = Botao(this, "BitBtn2", QStringLiteral("Def. Usuario 2"));
    cmdSep = Botao(this, "cmdSep", QStringLiteral("Separação"));
    cmdR = Botao(this, "cmdR", QStringLiteral("Relatório"));
    cmdF = Botao(this, "cmdF", QStringLiteral("&Fechar"));
    for (auto* b : {cmdNovo, cmdModificar, cmdExcluir, BitBtn1, BitBtn2, cmdSep, cmdR})
        botoesR->addWidget(b);
    botoesR->addStretch();
    botoesR->addWidget(cmdF);
    principal->addLayout(botoesR);

    principal->addWidget(DBGrid1, 2);
    auto* botoesI = new QHBoxLayout;
    cmdII = Botao(this, "cmdII", QStringLiteral("Inserir Ítem"));
    cmdRI = Botao(this, "cmdRI", QStringLiteral("Remover Ítem"));
    botoesI->addWidget(cmdII);
    botoesI->addWidget(cmdRI);
    botoesI->addStretch();
    principal->addLayout(botoesI);

    ppSep = new QMenu(this);
    ppSep->setObjectName(QStringLiteral("ppSep"));
    SepararTodaReserva1 = ppSep->addAction(QStringLiteral("Separar toda a Reserva"));
    RomoverSeparacao1 = ppSep->addAction(QStringLiteral("Remover Separação"));

    const auto liga = [this](auto* emissor, auto sinal, void (TfrmReserva::*metodo)()) {
        connect(emissor, sinal, this, [this, metodo] { Protegido(metodo); });
    };
    liga(cmdNovo, &QPushButton::clicked, &TfrmReserva::cmdNovoClick);
    liga(cmdModificar, &QPushButton::clicked, &TfrmReserva::cmdModificarClick);
    liga(cmdExcluir, &QPushButton::clicked, &TfrmReserva::cmdExcluirClick);
    liga(cmdII, &QPushButton::clicked, &TfrmReserva::cmdIIClick);
    liga(cmdRI, &QPushButton::clicked, &TfrmReserva::cmdRIClick);
    liga(BitBtn1, &QPushButton::clicked, &TfrmReserva::BitBtn1Click);
    liga(BitBtn2, &QPushButton::clicked, &TfrmReserva::BitBtn2Click);
    liga(SepararTodaReserva1, &QAction::triggered, &TfrmReserva::SepararTodaReservaClick);
    liga(RomoverSeparacao1, &QAction::triggered, &TfrmReserva::RomoverSeparacaoClick);
    liga(cmdR, &QPushButton::clicked, &TfrmReserva::cmdRClick);
    liga(cmdF, &QPushButton::clicked, &TfrmReserva::cmdFClick);
    connect(cmdSep, &QPushButton::clicked, this,
            [this] { ppSep->popup(cmdSep->mapToGlobal(QPoint(0, cmdSep->height()))); });

    if (Bdfb) ExecutaProtegido([this] { CarregaReservas(); });
}

template <typename Metodo> void TfrmReserva::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmReserva::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
}

int TfrmReserva::ReservaAtual() const {
    return CelulaEstoque(grd, QStringLiteral("RES_ID")).toInt();
}

int TfrmReserva::ItemAtual() const {
    return CelulaEstoque(DBGrid1, QStringLiteral("IRE_ID")).toInt();
}

void TfrmReserva::CarregaReservas() {
    AbreGradeEstoque(grd, QStringLiteral("select * from reserva order by res_data,res_id"),
                     {{"RES_ID", QStringLiteral("Código")},
                      {"RES_DATA", QStringLiteral("Data")},
                      {"RES_OBS", QStringLiteral("Observações")},
                      {"RES_USUARIO", QStringLiteral("Usuário 1")},
                      {"RES_USUARIO_C", QStringLiteral("Usuário 2")}});
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Protegido(&TfrmReserva::CarregaItens); });
    if (LinhasEstoque(grd) > 0) grd->setCurrentIndex(grd->model()->index(LinhasEstoque(grd) - 1, 0));
    CarregaItens();
}

void TfrmReserva::CarregaItens() {
    AbreGradeEstoque(DBGrid1,
                     QStringLiteral("select a.IRE_ID, a.IRE_PRVEN, a.IRE_QUANT, b.MAT_ID,b.mat_descricao, "
                                    "a.RES_ID,a.ire_sep,cast(a.ire_prven as numeric(18,2)) as prven_f from "
                                    "ITEMRE a, materiais b where a.mat_pk=b.mat_pk and "
                                    "a.res_id=") +
                         QString::number(ReservaAtual()) + QStringLiteral(" order by b.mat_id"),
                     {{"MAT_ID", QStringLiteral("Código")},
                      {"MAT_DESCRICAO", QStringLiteral("Descrição")},
                      {"IRE_QUANT", QStringLiteral("Quantidade")},
                      {"PRVEN_F", QStringLiteral("Preço")},
                      {"IRE_SEP", QStringLiteral("Separado")}});
    if (LinhasEstoque(DBGrid1) > 0) DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 0));
}

void TfrmReserva::MostraReserva(int res_id) {
    CarregaReservas();
    Bdfb->Posiciona_Registro(*grd, QStringLiteral("RES_ID"), QString::number(res_id), u'A');
    CarregaItens();
}

void TfrmReserva::cmdNovoClick() {
    if (Reservas::NovaReserva() > 0) CarregaReservas();
}

void TfrmReserva::cmdModificarClick() {
    const int res = ReservaAtual();
    if (res > 0 && Reservas::AlteraReserva(res)) MostraReserva(res);
}

void TfrmReserva::cmdExcluirClick() {
    const int res = ReservaAtual();
    if (res > 0 && Reservas::ApagaReserva(res)) CarregaReservas();
}

void TfrmReserva::InsereItem(const QString& mat_id) {
    const int res = ReservaAtual();
    if (res > 0 && Reservas::InsereItem(res, mat_id)) CarregaItens();
}

void TfrmReserva::cmdIIClick() {
    const int res = ReservaAtual();
    if (res <= 0 || !Reservas::DonoDaReserva(Reservas::LeReserva(res))) return;
    QString id;
    if (LocalizaMaterial(id, QStringLiteral("b.mat_ativo=\"S\""), QString(), false, QString(), 0) != u'L')
        return;
    InsereItem(id);
}

void TfrmReserva::cmdRIClick() {
    const int res = ReservaAtual();
    const int item = ItemAtual();
    if (res > 0 && item > 0 && Reservas::RemoveItem(res, item)) CarregaItens();
}

void TfrmReserva::SepararTodaReservaClick() {
    const int res = ReservaAtual();
    if (res > 0 && Reservas::Separa(res, true)) CarregaItens();
}

void TfrmReserva::RomoverSeparacaoClick() {
    const int res = ReservaAtual();
    if (res > 0 && Reservas::Separa(res, false)) CarregaItens();
}

void TfrmReserva::BitBtn2Click() {
    const int res = ReservaAtual();
    if (res <= 0) return;
    const Reservas::ReservaLida lida = Reservas::LeReserva(res);
    if (!Reservas::PodeDefinirUsuario2(lida)) return;
    int usu = 0;
    if (Localiza2(usu, Bdfb->FDCon, QStringLiteral("USU_ID"), QStringLiteral("USU_NOME"),
                  QStringLiteral("select USU_id,USU_nome from usuario"),
                  QStringLiteral("Selecione o Usuário"), false) != u'L')
        return;
    Reservas::GravaUsuario2(lida, usu);
    MostraReserva(res);
}

void TfrmReserva::Localiza(const QString& texto) {
    const int linhas = LinhasEstoque(grd);
    int linha = 0;
    for (; linha < linhas; ++linha) {
        if (!CelulaLinhaEstoque(grd, linha, QStringLiteral("RES_OBS")).contains(texto, Qt::CaseSensitive))
            continue;
        grd->setCurrentIndex(grd->model()->index(linha, 0));
        if (!PerguntaSNPosicao(QStringLiteral("Deseja localizar outra?"), FocoNao, 400, 40)) return;
    }
    if (linhas > 0) grd->setCurrentIndex(grd->model()->index(linhas - 1, 0));
    if (!CelulaEstoque(grd, QStringLiteral("RES_OBS")).contains(texto, Qt::CaseSensitive))
        MostraMensagem(QStringLiteral("Não encontrada."));
}

void TfrmReserva::BitBtn1Click() {
    QString texto;
    if (!PedeTexto(QStringLiteral(":"), texto) || texto.trimmed().isEmpty()) return;
    Localiza(texto);
}

QStringList TfrmReserva::LinhasRelatorio(bool todas) const {
    QList<int> reservas;
    if (todas)
        for (int linha = 0; linha < LinhasEstoque(grd); ++linha)
            reservas << CelulaLinhaEstoque(grd, linha, QStringLiteral("RES_ID")).toInt();
    else if (ReservaAtual() > 0)
        reservas << ReservaAtual();
    return Reservas::LinhasRelatorio(reservas);
}

void TfrmReserva::cmdRClick() {
    if (LinhasEstoque(grd) == 0) return;
    const bool todas = PerguntaSNTextos(QStringLiteral("Defina a Seleção de Reserva:"),
                                        QStringLiteral("Todas"), QStringLiteral("Selecionada"), FocoSim);
    TdmoB::TelaRelatorioWeb(LinhasRelatorio(todas));
}

void TfrmReserva::cmdFClick() {
    reject();
}
