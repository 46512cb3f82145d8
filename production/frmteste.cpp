#include "production/frmteste.h"
#include "production/telas_serie_apoio.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/pede_faixa.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TfrmTeste::TfrmTeste(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmTeste"));
    setWindowTitle(QStringLiteral("Controle de Qualidade"));
    resize(860, 560);
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    cboF = new QComboBox(this);
    cboF->setObjectName(QStringLiteral("cboF"));
    cboF->addItems({QStringLiteral("MONTAGEM"), QStringLiteral("TESTE"), QStringLiteral("EMBALAGEM"),
                    QStringLiteral("RE-TRABALHO")});
    cboF->setCurrentIndex(-1);
    edtNS = new QLineEdit(this);
    edtNS->setObjectName(QStringLiteral("edtNS"));
    edtNS->hide();
    edtNS->installEventFilter(this);
    cmdR = new QPushButton(QStringLiteral("Relatório"), this);
    cmdF = new QPushButton(QStringLiteral("&Fechar"), this);
    edtL = CaixaNomeada(this, "edtL", true);
    cmdL = new QPushButton(QStringLiteral("..."), this);
    edtM = CaixaNomeada(this, "edtM", true);
    edtDM = CaixaNomeada(this, "edtDM", true);
    edtQ = CaixaNomeada(this, "edtQ", true);
    edtQM = CaixaNomeada(this, "edtQM", true);
    edtQT = CaixaNomeada(this, "edtQT", true);
    edtQE = CaixaNomeada(this, "edtQE", true);
    edtQR = CaixaNomeada(this, "edtQR", true);
    pag = new QTabWidget(this);
    lbx = new QListWidget(pag);
    lbx->setFont(fixa);
    lbx->setContextMenuPolicy(Qt::CustomContextMenu);
    lbxE = new QListWidget(pag);
    lbxE->setFont(fixa);
    auto* resumo = new QWidget(pag);
    auto* lr = new QVBoxLayout(resumo);
    lr->addWidget(new QLabel(
        QStringLiteral("  Número Série     Mont.     Teste    Embal.  Re-trab. Observações"), resumo));
    lr->addWidget(lbx);
    pag->addTab(resumo, QStringLiteral("Resumo"));
    pag->addTab(lbxE, QStringLiteral("Estrutura"));
    pag->setCurrentIndex(1);
    cboU = new QComboBox(this);
    cboU->setFont(fixa);
    PopupMenu1 = new QMenu(this);
    const std::pair<const char*, ControleQualidade::Apaga> apagar[] = {
        {"Apagar Montagem, Teste, Embalagem, Re-trabalho do Produto selecionado",
         ControleQualidade::Apaga::Tudo},
        {"Apagar Teste, Embalagem do Produto selecionado", ControleQualidade::Apaga::TesteEmbalagem},
        {"Apagar Embalagem do Produto selecionado", ControleQualidade::Apaga::Embalagem},
        {"Apagar Re-trabalho do Produto selecionado", ControleQualidade::Apaga::Retrabalho}};
    for (const auto& [texto, qual] : apagar) {
        const ControleQualidade::Apaga q = qual;
        connect(PopupMenu1->addAction(QString::fromUtf8(texto)), &QAction::triggered, this,
                [this, q] { ExecutaProtegido([this, q] { Apaga(q); }); });
    }

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Função do Usuário"), this), 0, 0);
    g->addWidget(cboF, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("NS Produto"), this), 0, 2);
    g->addWidget(edtNS, 0, 3);
    g->addWidget(cmdR, 0, 4);
    g->addWidget(cmdF, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Lote"), this), 1, 0);
    g->addWidget(edtL, 1, 1);
    g->addWidget(cmdL, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Produto"), this), 2, 0);
    g->addWidget(edtM, 2, 1);
    g->addWidget(edtDM, 2, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Qtd. Total"), this), 2, 5);
    g->addWidget(edtQ, 2, 6);
    const std::pair<const char*, QLineEdit*> progresso[] = {{"Qtd. Montada", edtQM},
                                                            {"Qtd. Testada", edtQT},
                                                            {"Qtd. Embalada", edtQE},
                                                            {"Qtd. Re-trabalho", edtQR}};
    int coluna = 0;
    for (const auto& [rotulo, caixa] : progresso) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), this), 3, coluna++);
        g->addWidget(caixa, 3, coluna++);
    }
    g->addWidget(pag, 4, 0, 1, 8);
    g->addWidget(
        new QLabel(QStringLiteral("Usuario                Qtd. Montada  Qtd. Testada  Qtd. Embalada  Qtd. "
                                  "Re-trabalhada"),
                   this),
        5, 0, 1, 8);
    g->addWidget(cboU, 6, 0, 1, 8);

    connect(cboF, &QComboBox::currentIndexChanged, this, [this](int i) {
        edtNS->setVisible(i >= 0);
        if (i >= 0) edtNS->setFocus();
    });
    connect(cmdL, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdLClick(); }); });
    connect(cmdR, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdRClick(); }); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbx, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(lbx->viewport()->mapToGlobal(p)); });
}

void TfrmTeste::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    if (lote.lop_id != 0) return;
    ExecutaProtegido([this] { cmdLClick(); });
    if (lote.lop_id == 0) QTimer::singleShot(0, this, &QDialog::reject);
}

bool TfrmTeste::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edtNS && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ExecutaProtegido([this] { edtNSEnter(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfrmTeste::cmdLClick() {
    int lop_id = 0;
    if (!PedeInteiroNaFaixa(lop_id, QStringLiteral("Digite o número do lote:"),
                            QStringLiteral("Lote Inválido."), 1, MaiorNumeroChave, 0))
        return;
    ControleQualidade::Lote escolhido;
    if (!ControleQualidade::EscolheLote(lop_id, escolhido)) return;
    lote = escolhido;
    edtL->setText(QString::number(lote.lop_id));
    edtM->setText(lote.mat_id);
    edtDM->setText(lote.descricao);
    edtQ->setText(lote.quantidade);
    AtualizaResumo();
    lbxE->clear();
    lbxE->addItems(lote.estrutura);
}

void TfrmTeste::edtNSEnter() {
    if (edtNS->text().trimmed().isEmpty()) return;
    if (cboF->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Defina a função do usuário."));
        return;
    }
    const QString serie = edtNS->text();
    edtNS->clear();
    if (ControleQualidade::RegistraEtapa(cboF->currentText(), lote, serie)) AtualizaResumo();
}

void TfrmTeste::AtualizaResumo() {
    const ControleQualidade::Resumo r = ControleQualidade::AtualizaResumo(lote.lop_id);
    edtQM->setText(QString::number(r.montadas));
    edtQT->setText(QString::number(r.testadas));
    edtQE->setText(QString::number(r.embaladas));
    edtQR->setText(QString::number(r.retrabalhadas));
    const int linha = lbx->currentRow();
    lbx->clear();
    lbx->addItems(r.linhas);
    if (linha >= 0 && linha < lbx->count()) lbx->setCurrentRow(linha);
    cboU->clear();
    cboU->addItems(r.usuarios);
}

void TfrmTeste::Apaga(ControleQualidade::Apaga qual) {
    const QString linha = lbx->currentItem() ? lbx->currentItem()->text() : QString();
    if (ControleQualidade::ApagaEtapas(qual, linha)) AtualizaResumo();
}

void TfrmTeste::cmdRClick() {
    QDateTime inicio = QDateTime(HojeEmpresa().addDays(-30), QTime()),
              fim = QDateTime(HojeEmpresa(), QTime());
    if (!PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(ControleQualidade::Relatorio(inicio.date(), fim.date()));
}
