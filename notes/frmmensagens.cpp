#include "notes/frmmensagens.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/frmtopo.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/dialogos_nota_apoio.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int Teal = 0x808000; // system colour value, BGR
constexpr int Branco = 0xFFFFFF;
constexpr int LarguraCatalogo = 120;

} // namespace

TfrmLMN::TfrmLMN(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmLMN"));
    resize(760, 420);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Mensagens de Notas Fiscais"));

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    tasNF = new QWidget;
    tasNF->setObjectName(QStringLiteral("tasNF"));
    tasP = new QWidget;
    tasP->setObjectName(QStringLiteral("tasP"));
    new QVBoxLayout(tasNF);
    auto* layoutP = new QVBoxLayout(tasP);
    pgc->addTab(tasNF, QStringLiteral("Mensagens Dessa Nota Fiscal"));
    pgc->addTab(tasP, QStringLiteral("Mensagens Padrão"));

    // The list, its buttons and the entry move into the tab shown.
    conteudo_ = new QWidget(tasNF);
    grd = new TZorbDBGrid(conteudo_);
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panB = new QWidget(conteudo_);
    panB->setObjectName(QStringLiteral("panB"));
    cmdI = BotaoPapel(panB, "cmdI", QStringLiteral("Inserir"), 1, QStyle::SP_FileDialogNewFolder);
    cmdA = BotaoPapel(panB, "cmdA", QStringLiteral("Alterar"), 2, QStyle::SP_FileDialogDetailedView);
    cmdR = BotaoPapel(panB, "cmdR", QStringLiteral("Remover"), 3, QStyle::SP_TrashIcon);
    cmdF = BotaoPapel(panB, "cmdF", QStringLiteral("Fechar"), 4, QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout(panB);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(cmdI);
    botoes->addWidget(cmdA);
    botoes->addWidget(cmdR);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    pan = new QWidget(conteudo_);
    pan->setObjectName(QStringLiteral("pan"));
    edtN = new QLineEdit(pan);
    edtN->setObjectName(QStringLiteral("edtN"));
    edtN->setMaxLength(150);
    ForcaMaiusculas(edtN);
    cmdOk = BotaoPapel(pan, "cmdOk", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC = BotaoPapel(pan, "cmdC", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);
    auto* entrada = new QHBoxLayout(pan);
    entrada->setContentsMargins(0, 0, 0, 0);
    entrada->addWidget(new QLabel(QStringLiteral("Mensagem"), pan));
    entrada->addWidget(edtN, 1);
    entrada->addWidget(cmdOk);
    entrada->addWidget(cmdC);
    pan->hide();
    auto* layoutConteudo = new QVBoxLayout(conteudo_);
    layoutConteudo->setContentsMargins(0, 0, 0, 0);
    layoutConteudo->addWidget(grd, 1);
    layoutConteudo->addWidget(panB);
    layoutConteudo->addWidget(pan);
    tasNF->layout()->addWidget(conteudo_);

    cmdAd = BotaoPapel(tasP, "cmdAd", QStringLiteral("Adicionar a Essa Nota"), 7, QStyle::SP_ArrowUp);
    auto* linhaAd = new QHBoxLayout;
    linhaAd->addWidget(cmdAd);
    linhaAd->addStretch();
    layoutP->addLayout(linhaAd);

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo);
    tudo->addWidget(pgc, 1);

    auto liga = [this](QPushButton* botao, void (TfrmLMN::*metodo)()) {
        connect(botao, &QPushButton::clicked, this,
                [this, metodo] { ExecutaProtegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(cmdI, &TfrmLMN::cmdIClick);
    liga(cmdA, &TfrmLMN::cmdAClick);
    liga(cmdR, &TfrmLMN::cmdRClick);
    liga(cmdF, &TfrmLMN::cmdFClick);
    liga(cmdAd, &TfrmLMN::cmdAdClick);
    liga(cmdOk, &TfrmLMN::cmdOkClick);
    liga(cmdC, &TfrmLMN::cmdCClick);
    connect(edtN, &QLineEdit::returnPressed, this, [this] { ExecutaProtegido([this] { cmdOkClick(); }); });
    connect(pgc, &QTabWidget::currentChanged, this, [this] { ExecutaProtegido([this] { pgcChange(); }); });
}

TfrmLMN::~TfrmLMN() {
    grd->setModel(nullptr);
}

void TfrmLMN::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) ExecutaProtegido([this] { FormActivate(); });
}

void TfrmLMN::ModoConsulta() {
    for (QPushButton* b : {cmdI, cmdA, cmdR, cmdAd})
        b->hide();
}

bool TfrmLMN::NaAbaNota() const {
    return pgc->currentWidget() == tasNF;
}

void TfrmLMN::FormActivate() {
    aberto_ = true;
    pgcChange();
}

void TfrmLMN::Reabre() {
    if (NaAbaNota()) {
        AbreNaGrade(*grd, q_,
                    QStringLiteral("select * from LMSG_NOTAS where not_id=") + QString::number(NOT_ID) +
                        QStringLiteral(" order by lmn_id"));
        MostraSoColuna(grd, q_.get(), QStringLiteral("LMN_MSG"), QStringLiteral("Mensagem"));
    } else {
        AbreNaGrade(*grd, q_, QStringLiteral("select * from CMSG order by MSG"));
        MostraSoColuna(grd, q_.get(), QStringLiteral("MSG"), QStringLiteral("Mensagem"));
    }
    if (q_->rowCount() > 0) SelecionaLinha(0);
}

void TfrmLMN::Cores(bool catalogo) {
    grd->CorLinhaImpar = catalogo ? Teal : 0xFFFFFF;
    grd->CorLinhaPar = catalogo ? Teal : 0xFFFFC1;
    grd->CorFonteLinhaImpar = catalogo ? Branco : 0;
    grd->CorFonteLinhaPar = catalogo ? Branco : 0;
    const QString estilo = catalogo ? QStringLiteral("background-color: #008080; color: white;") : QString();
    for (QPushButton* b : {cmdI, cmdA, cmdR, cmdF, cmdOk, cmdC})
        b->setStyleSheet(estilo);
    edtN->setStyleSheet(estilo);
    grd->viewport()->update();
}

void TfrmLMN::pgcChange() {
    QWidget* aba = pgc->currentWidget();
    if (conteudo_->parentWidget() != aba) {
        aba->layout()->addWidget(conteudo_);
        conteudo_->show();
    }
    MostraEntrada(false);
    if (NaAbaNota()) {
        const bool podeEditar = !cmdAd->isHidden();
        cmdI->setHidden(!podeEditar);
        cmdA->setHidden(!podeEditar);
        cmdR->setHidden(!podeEditar);
        Cores(false);
    } else {
        cmdI->show();
        cmdR->show();
        cmdA->hide();
        Cores(true);
    }
    Reabre();
}

void TfrmLMN::MostraEntrada(bool mostra) {
    pan->setVisible(mostra);
    panB->setVisible(!mostra);
    if (mostra)
        edtN->setFocus();
    else
        grd->setFocus();
}

bool TfrmLMN::EditandoTexto() const {
    return !pan->isHidden();
}

int TfrmLMN::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

void TfrmLMN::SelecionaLinha(int linha) {
    if (q_ && linha >= 0 && linha < q_->rowCount()) {
        for (int c = 0; c < q_->columnCount(); ++c)
            if (!grd->isColumnHidden(c)) {
                grd->setCurrentIndex(q_->index(linha, c));
                return;
            }
    }
}

QString TfrmLMN::TextoSelecionado() const {
    return ValorLinhaAtual(grd, q_.get(), NaAbaNota() ? QStringLiteral("LMN_MSG") : QStringLiteral("MSG"))
        .toString()
        .trimmed();
}

void TfrmLMN::cmdIClick() {
    if (NaAbaNota() && Bdfb->SelectUmValor(QStringLiteral("select count(*) from LMSG_NOTAS where not_id=") +
                                           QString::number(NOT_ID))
                               .toInt() >= MaximoMensagens) {
        MostraMensagem(QStringLiteral("O número máximo de mensagens por nota já foi atingido."));
        return;
    }
    edtN->clear();
    op = u'I';
    MostraEntrada(true);
}

void TfrmLMN::cmdAClick() {
    if (!NaAbaNota()) return;
    const QVariant chave = ValorLinhaAtual(grd, q_.get(), QStringLiteral("LMN_ID"));
    if (!chave.isValid()) return;
    lida_ = TextoSelecionado();
    edtN->setText(lida_);
    LMN_ID = chave.toInt();
    op = u'A';
    MostraEntrada(true);
}

void TfrmLMN::cmdOkClick() {
    const QString texto = edtN->text().trimmed();
    if (texto.isEmpty()) {
        MostraMensagem(QStringLiteral("Preenchimento obrigatório."));
        edtN->setFocus();
        return;
    }
    if (op == u'I') {
        if (NaAbaNota()) {
            // On a quote still open; the note's limit counted where no other workstation adds meanwhile.
            if (!EmTransacao([&](TransacaoBanco& t) {
                    ReivindicaAindaOrcamento(t, NOT_ID);
                    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from LMSG_NOTAS where not_id=") +
                                            QString::number(NOT_ID))
                            .toInt() >= MaximoMensagens)
                        t.Recusa(QStringLiteral("O número máximo de mensagens por nota já foi atingido."));
                    LMSG_NOTAS_Insert(NOT_ID, texto);
                }))
                return;
        } else
            // MSG holds 120 characters; the entry takes 150 for the note's own messages.
            Bdfb->ExecSQL(QStringLiteral("INSERT INTO CMSG(msg)VALUES(") +
                          TextoSQL(CortaTexto(RemoveCaracteresEspeciais(texto), LarguraCatalogo)) + u')');
        Reabre();
        VaiParaUltima(grd, q_.get());
        SelecionaLinha(q_->rowCount() - 1);
    } else if (op == u'A' && NaAbaNota()) {
        if (!EmTransacao([&](TransacaoBanco& t) {
                ReivindicaAindaOrcamento(t, NOT_ID);
                LMSG_NOTAS_Update(t, LMN_ID, lida_, texto);
            }))
            return;
        Reabre();
        VaiParaLinha(grd, q_.get(), QStringLiteral("LMN_ID"), LMN_ID);
    }
    op = QChar();
    MostraEntrada(false);
}

void TfrmLMN::cmdCClick() {
    op = QChar();
    MostraEntrada(false);
}

void TfrmLMN::cmdRClick() {
    if (NaAbaNota()) {
        const QVariant chave = ValorLinhaAtual(grd, q_.get(), QStringLiteral("LMN_ID"));
        if (!chave.isValid()) return;
        // The line as the list shows it.
        const QString lida = TextoSelecionado();
        EmTransacao([&](TransacaoBanco& t) {
            ReivindicaAindaOrcamento(t, NOT_ID);
            LMSG_NOTAS_Delete(t, chave.toInt(), lida);
        });
    } else {
        const QVariant texto = ValorLinhaAtual(grd, q_.get(), QStringLiteral("MSG"));
        if (!texto.isValid()) return;
        Bdfb->ExecSQL(QStringLiteral("delete from CMSG where msg=") + TextoSQL(texto.toString()));
    }
    Reabre();
}

void TfrmLMN::cmdAdClick() {
    if (NaAbaNota()) return;
    const QVariant texto = ValorLinhaAtual(grd, q_.get(), QStringLiteral("MSG"));
    if (!texto.isValid()) return;
    {
        const QSignalBlocker bloqueio(pgc);
        pgc->setCurrentWidget(tasNF);
    }
    pgcChange();
    cmdIClick();
    if (EditandoTexto()) edtN->setText(texto.toString().trimmed());
}

void TfrmLMN::cmdFClick() {
    grd->setModel(nullptr);
    q_.reset();
    reject();
}
