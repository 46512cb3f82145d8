#include "production/frmnseriea1.h"
#include "production/telas_serie_apoio.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/moeda.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"
#include "production/pdf_texto.h"
#include "production/serie_consultas.h"
#include "stock/dmob_estoque.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

TfrmNSerieA1::TfrmNSerieA1(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNSerieA1"));
    setWindowTitle(QStringLiteral("Números de Série - Amarração"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    resize(900, 560);
    edtM = CaixaNomeada(this, "edtM", true);
    edtDM = CaixaNomeada(this, "edtDM", true);
    edtL = CaixaNomeada(this, "edtL", true);
    edtP = CaixaNomeada(this, "edtP", true);
    edtMC = CaixaNomeada(this, "edtMC", true);
    edtDMC = CaixaNomeada(this, "edtDMC", true);
    edtC = CaixaNomeada(this, "edtC", false);
    edtC->installEventFilter(this);
    lbx = new QListWidget(this);
    lbx->setObjectName(QStringLiteral("lbx"));
    lbx->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lbx->setContextMenuPolicy(Qt::CustomContextMenu);
    cmdPri = BotaoNomeado(this, "cmdPri", QStringLiteral("|<"));
    cmdAnt = BotaoNomeado(this, "cmdAnt", QStringLiteral("<<"));
    cmdProx = BotaoNomeado(this, "cmdProx", QStringLiteral(">>"));
    cmdUlt = BotaoNomeado(this, "cmdUlt", QStringLiteral(">|"));
    cmdL = BotaoNomeado(this, "cmdL", QStringLiteral("Listagem"));
    cmdAT = BotaoNomeado(this, "cmdAT", QStringLiteral("Limpar Todos"));
    cmdAS = BotaoNomeado(this, "cmdAS", QStringLiteral("Limpar Selecionado"));
    cmdE = BotaoNomeado(this, "cmdE", QStringLiteral("Impimir Etiquetas"));
    cmdF = BotaoNomeado(this, "cmdF", QStringLiteral("&Fechar"));
    m = new QPlainTextEdit(this);
    m->setObjectName(QStringLiteral("m"));
    BitBtn4 = BotaoNomeado(this, "BitBtn4", QStringLiteral("Ok"));
    PopupMenu1 = new QMenu(this);
    QAction* sequencia =
        PopupMenu1->addAction(QStringLiteral("Definir Sequência de NS para todos os Produtos"));
    QAction* produto = PopupMenu1->addAction(QStringLiteral("Localizar Produto"));
    QAction* componente = PopupMenu1->addAction(QStringLiteral("Localizar Componente"));
    QAction* incompleto = PopupMenu1->addAction(QStringLiteral("Localizar Produto Incompleto"));
    timF = new QTimer(this);
    timF->setInterval(1);
    timF->setSingleShot(true);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    g->addWidget(edtM, 0, 1);
    g->addWidget(edtDM, 0, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Lote Produção"), this), 1, 0);
    g->addWidget(edtL, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº Série Produto:"), this), 1, 2);
    g->addWidget(edtP, 1, 3);
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {cmdPri, cmdAnt, cmdProx, cmdUlt})
        nav->addWidget(b);
    g->addLayout(nav, 1, 4);
    g->addWidget(
        new QLabel(QStringLiteral(
                       "Componente                       Descrição                                           "
                       "Série   Nº Série C."),
                   this),
        2, 0, 1, 5);
    g->addWidget(lbx, 3, 0, 1, 4);
    g->addWidget(m, 3, 4);
    g->addWidget(BitBtn4, 4, 4);
    g->addWidget(new QLabel(QStringLiteral("Componente Solicitado"), this), 4, 0);
    g->addWidget(edtMC, 4, 1);
    g->addWidget(edtDMC, 4, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Nº Série Componente"), this), 5, 0);
    g->addWidget(edtC, 5, 1, 1, 2);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdL, cmdAT, cmdAS, cmdE, cmdF})
        botoes->addWidget(b);
    g->addLayout(botoes, 6, 0, 1, 5);

    auto liga = [this](QPushButton* b, auto acao) {
        connect(b, &QPushButton::clicked, this, [acao] { ExecutaProtegido(acao); });
    };
    liga(cmdPri, [this] { cmdPriClick(); });
    liga(cmdAnt, [this] { cmdAntClick(); });
    liga(cmdProx, [this] { cmdProxClick(); });
    liga(cmdUlt, [this] { cmdUltClick(); });
    liga(cmdL, [this] { cmdLClick(); });
    liga(cmdAT, [this] { cmdATClick(); });
    liga(cmdAS, [this] { cmdASClick(); });
    liga(cmdE, [this] { cmdEClick(); });
    liga(BitBtn4, [this] { BitBtn4Click(); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(timF, &QTimer::timeout, this, &QDialog::reject);
    connect(lbx, &QListWidget::itemClicked, this, [this] { lbxClick(); });
    connect(lbx, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (lbx->contextMenuPolicy() == Qt::CustomContextMenu)
            PopupMenu1->popup(lbx->viewport()->mapToGlobal(p));
    });
    connect(sequencia, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { DefinirSequencia1Click(); }); });
    connect(produto, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { LocalizarProduto1Click(); }); });
    connect(componente, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { LocalizarComponente1Click(); }); });
    connect(incompleto, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { LocalizarProdutoIncompleto1Click(); }); });
}

bool TfrmNSerieA1::Prepara(int lop_id, const QString& limitada) {
    SerieAmarracao::Amarracao lido;
    if (!SerieAmarracao::Prepara(lop_id, lido)) return false;
    Usa(lido, limitada);
    return true;
}

void TfrmNSerieA1::Usa(const SerieAmarracao::Amarracao& lido, const QString& limitada) {
    TLIMITADA = limitada == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("N");
    a = lido;
    edtM->setText(a.produto);
    edtDM->setText(a.descricao);
    edtL->setText(QString::number(a.lop_id));
    MostraLista();
}

void TfrmNSerieA1::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] {
        const QVariant modo = property("TLIMITADA").isValid() ? property("TLIMITADA") : property("limitada");
        const QString limitada = modo.typeId() == QMetaType::Bool
                                     ? (modo.toBool() ? QStringLiteral("S") : QString())
                                     : modo.toString();
        if (a.lop_id == 0 && !Prepara(property("lop_id").toInt(), limitada)) {
            timF->start();
            return;
        }
        FormActivate();
    });
}

void TfrmNSerieA1::FormActivate() {
    MostraProduto(0);
    if (TLIMITADA != QStringLiteral("S")) return;
    for (QPushButton* b : {cmdPri, cmdAnt, cmdProx, cmdUlt})
        b->hide();
    lbx->setContextMenuPolicy(Qt::NoContextMenu);
    edtP->clear();
    LocalizarProduto1Click();
    if (edtP->text().isEmpty()) timF->start();
}

void TfrmNSerieA1::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && cmdF->isHidden()) return;
    QDialog::keyPressEvent(evento);
}

bool TfrmNSerieA1::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edtC && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ExecutaProtegido([this] { edtCEnter(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfrmNSerieA1::MostraLista() {
    const int atual = Atual();
    lbx->clear();
    lbx->addItems(a.vagas);
    if (atual >= 0 && atual < lbx->count()) lbx->setCurrentRow(atual);
}

int TfrmNSerieA1::Atual() const {
    return lbx->currentRow();
}

void TfrmNSerieA1::Seleciona(int linha) {
    if (linha < 0 || linha >= lbx->count()) return;
    lbx->setCurrentRow(linha);
    lbxClick();
}

void TfrmNSerieA1::lbxClick() {
    const int i = Atual();
    if (i < 0 || i >= a.vagas.size()) return;
    const QString& vaga = a.vagas[i];
    edtMC->setText(vaga.left(20).trimmed());
    edtDMC->setText(vaga.mid(23, 50).trimmed());
    edtC->setText(vaga.mid(80, 30).trimmed());
    edtC->setFocus();
    edtC->selectAll();
}

void TfrmNSerieA1::MostraProduto(int indice) {
    if (indice < 0 || indice >= nsp_id_list.size()) return;
    indexNSP = indice;
    edtP->setText(nsp_id_list[indice]);
    AtualizaProduto();
}

void TfrmNSerieA1::AtualizaProduto() {
    QList<SerieAmarracao::Sobra> sobras;
    const int linha = SerieAmarracao::AtualizaProduto(edtP->text(), a.vagas, sobras);
    MostraLista();
    Seleciona(linha);
    SerieAmarracao::OfereceSoltarSobras(a.lop_id, edtP->text(), sobras);
}

void TfrmNSerieA1::edtCEnter() {
    const QString texto = edtC->text().trimmed();
    if (texto.isEmpty() || edtP->text().isEmpty()) return;
    int selecionado = Atual();
    const bool ligado = SerieAmarracao::Vincula(a.lop_id, edtP->text(), texto, a.vagas, selecionado);
    MostraLista();
    Seleciona(selecionado);
    edtC->clear();
    if (!ligado) return;
    if (TLIMITADA == QStringLiteral("S")) cmdF->hide();
    const int livre = SerieAmarracao::PrimeiroLivre(a.vagas);
    if (livre >= 0) {
        Seleciona(livre);
        return;
    }
    cmdProxClick();
    const int proxima = SerieAmarracao::PrimeiroLivre(a.vagas);
    Seleciona(proxima >= 0 ? proxima : 0);
}

void TfrmNSerieA1::cmdASClick(bool perguntar) {
    if (SerieAmarracao::LoteConfirmado(a.lop_id)) return;
    if (perguntar &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja remover a definição do NS selecionado?"), FocoNao))
        return;
    const int i = Atual();
    SerieAmarracao::Libera(a.lop_id, edtP->text(), a.vagas, i);
    MostraLista();
    Seleciona(i);
    if (TLIMITADA == QStringLiteral("S")) cmdF->hide();
}

void TfrmNSerieA1::cmdATClick() {
    if (SerieAmarracao::LoteConfirmado(a.lop_id)) return;
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja remover a definição de todos os Numeros de Série?"),
            FocoNao))
        return;
    // All or none: a refusal shows the product as it is now.
    if (!SerieAmarracao::LiberaTodas(a.lop_id, edtP->text(), a.vagas)) {
        AtualizaProduto();
        return;
    }
    MostraLista();
    Seleciona(0);
    cmdF->show();
}

void TfrmNSerieA1::cmdPriClick() {
    MostraProduto(0);
}

void TfrmNSerieA1::cmdAntClick() {
    if (indexNSP > 0) MostraProduto(indexNSP - 1);
}

void TfrmNSerieA1::cmdProxClick() {
    if (TLIMITADA == QStringLiteral("S")) {
        LocalizarProduto1Click();
        return;
    }
    if (indexNSP < nsp_id_list.size() - 1) MostraProduto(indexNSP + 1);
}

void TfrmNSerieA1::cmdUltClick() {
    MostraProduto(static_cast<int>(nsp_id_list.size()) - 1);
}

bool TfrmNSerieA1::PedeNS(qint64& ns) {
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Digite o NS:"), QStringLiteral("NS Inválido"), u'I', 0) ||
        valor.ParaDouble() < 1) {
        MostraMensagem(QStringLiteral("NS inválido."));
        return false;
    }
    ns = static_cast<qint64>(valor.ParaDouble());
    return true;
}

void TfrmNSerieA1::LocalizarProduto1Click() {
    qint64 ns = 0;
    if (!PedeNS(ns)) return;
    const qsizetype i = nsp_id_list.indexOf(QString::number(ns));
    if (i < 0) {
        MostraMensagem(QStringLiteral("Produto não encontrado."));
        return;
    }
    MostraProduto(static_cast<int>(i));
}

void TfrmNSerieA1::LocalizarComponente1Click() {
    qint64 ns = 0;
    if (!PedeNS(ns)) return;
    const QString produto =
        Bdfb->SelectUmValor(QStringLiteral("select cast(LN_ID_S as bigint) from NS_COMP where NSC_ID=%1 "
                                           "and NSC_S=\"L\"")
                                .arg(ns))
            .trimmed();
    const qsizetype i = produto.isEmpty() ? -1 : nsp_id_list.indexOf(produto);
    if (i < 0) {
        MostraMensagem(QStringLiteral("Produto não encontrado."));
        return;
    }
    MostraProduto(static_cast<int>(i));
    for (int l = 0; l < a.vagas.size(); ++l)
        if (SerieAmarracao::SerieSlot(a.vagas[l]) == QString::number(ns)) Seleciona(l);
}

void TfrmNSerieA1::LocalizarProdutoIncompleto1Click() {
    for (int i = 0; i < nsp_id_list.size(); ++i) {
        MostraProduto(i);
        const int livre = SerieAmarracao::PrimeiroLivre(a.vagas);
        if (livre >= 0) {
            Seleciona(livre);
            return;
        }
    }
}

void TfrmNSerieA1::DefinirSequencia1Click() {
    if (SerieAmarracao::LoteConfirmado(a.lop_id)) return;
    const int posicao = Atual();
    if (posicao < 0) return;
    int livres = 0;
    for (int i = 0; i < nsp_id_list.size(); ++i) {
        MostraProduto(i);
        if (SerieAmarracao::SlotLivre(a.vagas.value(posicao))) ++livres;
    }
    if (livres == 0) {
        MostraMensagem(QStringLiteral("Todos os NS já foram definidos para esse componente."));
        return;
    }
    Moeda vi, vf;
    if (!PedeValor(vi, QStringLiteral("Digite o NS inicial de %1:").arg(livres),
                   QStringLiteral("NS Inválido"), u'I', 0))
        return;
    if (vi.ParaDouble() < 1) {
        MostraMensagem(QStringLiteral("NS inicial inválido."));
        return;
    }
    if (!PedeValor(vf, QStringLiteral("Digite o NS final de %1:").arg(livres), QStringLiteral("NS Inválido"),
                   u'I', 0))
        return;
    if (vf.ParaDouble() < 1) {
        MostraMensagem(QStringLiteral("NS final inválido."));
        return;
    }
    const qint64 inicial = static_cast<qint64>(vi.ParaDouble()), final = static_cast<qint64>(vf.ParaDouble());
    if (final < inicial) {
        MostraMensagem(QStringLiteral("NS final não pode ser menor que o inicial."));
        return;
    }
    if (final - inicial > livres) {
        MostraMensagem(QStringLiteral("Intervalo maior que %1.").arg(livres));
        return;
    }
    qint64 atual = inicial;
    for (int i = 0; i < nsp_id_list.size() && atual <= final; ++i) {
        MostraProduto(i);
        if (!SerieAmarracao::SlotLivre(a.vagas.value(posicao))) continue;
        int selecionado = posicao;
        SerieAmarracao::Vincula(a.lop_id, edtP->text(), QString::number(atual), a.vagas, selecionado);
        ++atual;
    }
    MostraProduto(0);
}

void TfrmNSerieA1::BitBtn4Click() {
    const QStringList linhas = m->toPlainText().split(u'\n');
    for (const QString& linha : linhas) {
        edtC->setText(linha);
        edtCEnter();
    }
    m->clear();
}

void TfrmNSerieA1::cmdLClick() {
    if (RelatoriosNS().RelNumeroSerie) RelatoriosNS().RelNumeroSerie(edtP->text());
}

void TfrmNSerieA1::cmdEClick() {
    // Every label of the lot carries its product's bar code.
    const QString ean = Bdfb->SelectUmValor(QStringLiteral("select MAT_EAN from MATERIAIS where MAT_ID=") +
                                            TextoSQL(a.produto))
                            .trimmed();
    for (;;) {
        qint64 ns = 0;
        if (!PedeNS(ns)) return;
        const qsizetype i = nsp_id_list.indexOf(QString::number(ns));
        if (i < 0) {
            MostraMensagem(QStringLiteral("Produto não encontrado."));
            continue;
        }
        MostraProduto(static_cast<int>(i));
        if (!ValidaEAN13(ean)) {
            MostraMensagem(QStringLiteral("Código EAN inválido para o produto \"") + a.produto +
                           QStringLiteral("\". Corrija o cadastro."));
            return;
        }
        const QString arquivo =
            GravaEtiqueta(ParametrosEtiqueta(a.lop_id, QString::number(ns), edtDM->text(), ean));
        if (arquivo.isEmpty()) {
            MostraMensagem(QStringLiteral("Não foi possível gravar a etiqueta."));
            return;
        }
        MostraArquivoGravado(arquivo);
    }
}

QMap<QString, QString> ParametrosEtiqueta(int lop_id, const QString& nsp_id, const QString& descricao,
                                          const QString& ean) {
    QMap<QString, QString> p;
    p[QStringLiteral("edtNS")] = nsp_id;
    p[QStringLiteral("edtL1")] = descricao;
    int n = 2;
    for (TNQuery q(QStringLiteral(
                       "select m.MAT_DESC_N,i.ILP_QUANT from ITEMLP i join MATERIAIS m on m.MAT_ID=i.MAT_ID "
                       "where i.LOP_ID=%1 and trim(coalesce(m.MAT_DESC_N,\"\"))<>\"\" order by m.MAT_DESC_N")
                       .arg(lop_id));
         !q.Eof() && n <= 15; q.Next(), ++n) {
        const QString desc = q.Fields(0).AsString().trimmed();
        const double quant = q.Fields(1).AsFloat();
        p[QStringLiteral("edtL%1").arg(n)] =
            quant == 1 ? PreencheDireita(desc, 40, u' ')
                       : PreencheDireita(desc, 33, u' ') + QStringLiteral("  X ") + QString::number(quant);
    }
    TNQuery lote(
        QStringLiteral(
            "select l.MAT_ID,t1.TXT_TEXTO T1,t2.TXT_TEXTO T2 from LOTEP l left join TEXTO t1 on "
            "t1.TXT_ID=l.TXT_ID_ETIQ1 left join TEXTO t2 on t2.TXT_ID=l.TXT_ID_ETIQ2 where l.LOP_ID=%1")
            .arg(lop_id));
    const QString produto = lote.Eof() ? QString() : lote.FieldByName("MAT_ID").AsString().trimmed();
    p[QStringLiteral("edtObs1")] = lote.Eof() ? QString() : lote.FieldByName("T1").AsString().trimmed();
    p[QStringLiteral("edtObs2")] = lote.Eof() ? QString() : lote.FieldByName("T2").AsString().trimmed();
    p[QStringLiteral("edtMat_id")] = produto;
    p[QStringLiteral("edtLote")] = QString::number(lop_id);
    TNQuery config(QStringLiteral("select PRO_MUNICIPIO,PRO_UF from CONFIG"));
    p[QStringLiteral("edtCidadeUf")] = (config.Eof() ? QString() : config.Fields(0).AsString().trimmed()) +
                                       QStringLiteral(" - ") +
                                       (config.Eof() ? QString() : config.Fields(1).AsString().trimmed());
    p[QStringLiteral("edtData")] = HojeEmpresa().toString(QStringLiteral("dd/MM/yyyy"));
    p[QStringLiteral("edtEAN")] = ean;
    return p;
}

QString GravaEtiqueta(const QMap<QString, QString>& p) {
    const QString arquivo = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\etiqueta") +
                                                      p.value(QStringLiteral("edtNS")) + ".pdf");
    plataforma::PastaTemp();
    QStringList linhas{p.value(QStringLiteral("edtL1")),
                       QStringLiteral("NS: ") + p.value(QStringLiteral("edtNS")) +
                           QStringLiteral("   Lote: ") + p.value(QStringLiteral("edtLote")) +
                           QStringLiteral("   ") + p.value(QStringLiteral("edtMat_id"))};
    for (int n = 2; n <= 15; ++n)
        if (p.contains(QStringLiteral("edtL%1").arg(n))) linhas << p.value(QStringLiteral("edtL%1").arg(n));
    linhas << p.value(QStringLiteral("edtObs1")) << p.value(QStringLiteral("edtObs2"))
           << p.value(QStringLiteral("edtCidadeUf")) + QStringLiteral("   ") +
                  p.value(QStringLiteral("edtData"))
           << QStringLiteral("EAN: ") + p.value(QStringLiteral("edtEAN"));
    FormatoPdfTexto formato;
    formato.pagina = QPageLayout(QPageSize(QSizeF(100, 70), QPageSize::Millimeter), QPageLayout::Portrait,
                                 QMarginsF(3, 3, 3, 3));
    formato.fonte = QStringLiteral("Monospace");
    formato.pontos = 6.5;
    return GravaPdfTexto(arquivo, linhas, formato) ? arquivo : QString();
}
