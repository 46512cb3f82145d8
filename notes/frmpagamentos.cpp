#include "notes/frmpagamentos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/pagamento_nota.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/notas_estados.h"
#include "shell/botoes_figura.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <functional>

namespace {

// A payment written only while the note is still not confirmed, as the form found it: a note confirmed by
// another workstation keeps the payments it went with, and the user is told.
void EscrevePagamentoDeOrcamento(int not_id, const std::function<void(TransacaoBanco&)>& escreve) {
    EmTransacao([&](TransacaoBanco& t) {
        ReivindicaAindaOrcamento(t, not_id);
        escreve(t);
    });
}

struct CodigoTexto {
    int codigo;
    const char* texto; // UTF-8
};

constexpr CodigoTexto TabelaBandeiras[] = {
    {1, "01=Visa"}, {2, "02=Mastercard"}, {3, "03=American Express"}, {4, "04=Sorocred"}, {99, "99=Outros"},
};

// Grid columns: the payment's key is kept hidden in the first one.
const QStringList ColunasGrade = {QStringLiteral("NPG_ID"),
                                  QStringLiteral("Forma de pagamento"),
                                  QStringLiteral("Valor Pagamento"),
                                  QStringLiteral("Tipo"),
                                  QStringLiteral("Credenciadora"),
                                  QStringLiteral("Bandeira operadora cartão"),
                                  QStringLiteral("Núm. autorização cartão")};

QString CodigoDaLista(const QString& texto) {
    return texto.section(u'=', 0, 0).trimmed();
}

QString LiteralOuNulo(const QString& texto) {
    return texto.isEmpty() ? QStringLiteral("null") : TextoSQL(texto);
}

} // namespace

QString TextoFormaPagamento(int tpag) {
    for (const MeioPagamentoTabela& f : TabelaMeiosPagamento())
        if (f.codigo == tpag) return QString::fromUtf8(f.texto);
    return QStringLiteral("99=Outros");
}

QString TextoBandeiraCartao(int tband) {
    if (tband == 0) return {};
    for (const CodigoTexto& b : TabelaBandeiras)
        if (b.codigo == tband) return QString::fromUtf8(b.texto);
    return QStringLiteral("99=Outros");
}

QString TextoTipoIntegracao(int tpag, const QString& tpintegra) {
    if (!MeioCartao(tpag) && (!MeioComGrupoCartao(tpag) || tpintegra.trimmed().isEmpty())) return {};
    return tpintegra.trimmed() == u'2' ? QStringLiteral("POS") : QStringLiteral("TEF");
}

QStringList FormasPagamento(QDate dia) {
    QStringList lista;
    for (const MeioPagamentoTabela& f : TabelaMeiosPagamento())
        if (MeioEmVigor(f.codigo, dia)) lista << QString::fromUtf8(f.texto);
    return lista;
}

QStringList BandeirasCartao() {
    QStringList lista{QString()};
    for (const CodigoTexto& b : TabelaBandeiras)
        lista << QString::fromUtf8(b.texto);
    return lista;
}

TfrmNotasPag::TfrmNotasPag(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotasPag"));
    setWindowTitle(QStringLiteral("Pagamentos"));
    resize(900, 420);

    auto entrada = [this](const char* nome, bool somenteLeitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(somenteLeitura);
        if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    edtVT = entrada("edtVT", true);
    edtVP = entrada("edtVP", true);
    edtVPendente = entrada("edtVPendente", true);
    cboFP = lista("cboFP");
    cboFP->addItems(FormasPagamento(HojeEmpresa()));
    cboTipo = lista("cboTipo");
    cboTipo->addItems({QStringLiteral("1=TEF"), QStringLiteral("2=POS")});
    edtValor = entrada("edtValor", false);
    cboCre = lista("cboCre");
    cboBC = lista("cboBC");
    cboBC->addItems(BandeirasCartao());
    edtNA = entrada("edtNA", false);
    edtNA->setMaxLength(128);
    edtTerm = entrada("edtTerm", false);
    edtTerm->setMaxLength(40);
    cmdR = BotaoPapel(this, "cmdR", QStringLiteral("Remover"), 3, QStyle::SP_TrashIcon);
    // A way out that a newcomer sees: the same as Esc, the payments being stored as they are typed.
    cmdOK = BotaoPapel(this, "cmdOK", QStringLiteral("OK"), FiguraConfirma, QStyle::SP_DialogOkButton);

    auto* campos = new QGridLayout;
    int coluna = 0;
    auto poe = [&](QWidget* campo, const QString& rotulo) {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(campo);
        rotulos_ << l;
        campos->addWidget(l, 0, coluna);
        campos->addWidget(campo, 1, coluna++);
    };
    poe(cboFP, QStringLiteral("Forma de pagamento"));
    poe(cboTipo, QStringLiteral("Tipo Integração"));
    poe(edtValor, QStringLiteral("Valor Pagamento"));
    poe(cboCre, QStringLiteral("Credenciadora"));
    poe(cboBC, QStringLiteral("Bandeira do Cartão"));
    poe(edtNA, QStringLiteral("Número autorização"));
    poe(edtTerm, QStringLiteral("Terminal"));
    campos->addWidget(cmdR, 1, coluna);
    campos->setColumnStretch(coluna + 1, 1);

    auto* totais = new QHBoxLayout;
    coluna = 0;
    auto* gradeTotais = new QGridLayout;
    for (auto [campo, rotulo] : {std::pair{edtVT, "Valor Total"}, std::pair{edtVP, "Valor Pago"},
                                 std::pair{edtVPendente, "Valor Pendente"}}) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(campo);
        rotulos_ << l;
        gradeTotais->addWidget(l, 0, coluna);
        gradeTotais->addWidget(campo, 1, coluna++);
    }
    totais->addLayout(gradeTotais);
    totais->addStretch();

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setContextMenuPolicy(Qt::CustomContextMenu);
    popGrd = new QMenu(this);
    VisualizarComprovante1 = popGrd->addAction(QStringLiteral("Visualizar Comprovante"));
    VisualizarComprovante1->setObjectName(QStringLiteral("VisualizarComprovante1"));
    connect(grd, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { popGrd->popup(grd->viewport()->mapToGlobal(p)); });
    connect(VisualizarComprovante1, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { VisualizarComprovante1Click(); }); });

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(totais);
    tudo->addLayout(campos);
    tudo->addWidget(grd, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(cmdOK);
    tudo->addLayout(rodape);

    q_ = std::make_unique<QStandardItemModel>();
    q_->setHorizontalHeaderLabels(ColunasGrade);
    grd->setModel(q_.get());
    grd->setColumnHidden(0, true);
    grd->horizontalHeader()->setStretchLastSection(true);

    connect(cboFP, &QComboBox::currentIndexChanged, this,
            [this] { ExecutaProtegido([this] { cboFPChange(); }); });
    connect(cboTipo, &QComboBox::currentIndexChanged, this,
            [this] { ExecutaProtegido([this] { cboFPChange(); }); });
    connect(cmdR, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdRClick(); }); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    cboFPChange();
}

TfrmNotasPag::~TfrmNotasPag() {
    grd->setModel(nullptr);
}

void TfrmNotasPag::DefineValorTotal(Moeda total) {
    edtVT->setText(FormataValorVirgula(total));
}

void TfrmNotasPag::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!aberto_) ExecutaProtegido([this] { FormActivate(); });
}

void TfrmNotasPag::Mostra(QWidget* campo, bool mostra) {
    campo->setHidden(!mostra);
    for (QLabel* l : rotulos_)
        if (l->buddy() == campo) l->setHidden(!mostra);
}

void TfrmNotasPag::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() != Qt::Key_Return && evento->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(evento);
        return;
    }
    QWidget* foco = focusWidget();
    ExecutaProtegido([this, foco] {
        if (foco == cboFP)
            (TipoIntegracaoVisivel() ? static_cast<QWidget*>(cboTipo) : edtValor)->setFocus();
        else if (foco == cboTipo)
            edtValor->setFocus();
        else if (foco == edtValor)
            edtValorKeyPress();
        else if (foco == cboCre)
            (cboBC->isHidden() ? static_cast<QWidget*>(edtNA) : cboBC)->setFocus();
        else if (foco == cboBC)
            edtNA->setFocus();
        else if (foco == edtNA)
            edtTerm->setFocus();
        else if (foco == edtTerm)
            GravaPagamento();
    });
}

void TfrmNotasPag::FormActivate() {
    aberto_ = true;
    const QString situacao =
        Bdfb->SelectUmValor(QStringLiteral("select not_situacao from notas where not_id=") +
                            QString::number(NOT_ID))
            .trimmed();
    edicao_ = situacao != NotaCodigos::SituacaoNota;
    if (edicao_) {
        strCre_id.clear();
        strCre_nome.clear();
        strCre_cnpj.clear();
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select cre_id,cre_nome,cre_cnpj from creden_cartao order by 2"), &strCre_id,
            &strCre_nome, &strCre_cnpj);
        const QSignalBlocker bloqueio(cboCre);
        cboCre->clear();
        cboCre->addItem(QString());
        cboCre->addItems(strCre_nome);
        cboCre->setCurrentIndex(0);
    } else {
        for (QWidget* campo :
             {static_cast<QWidget*>(cboFP), static_cast<QWidget*>(edtValor), static_cast<QWidget*>(cmdR),
              static_cast<QWidget*>(edtVPendente), static_cast<QWidget*>(cboTipo),
              static_cast<QWidget*>(cboCre), static_cast<QWidget*>(cboBC), static_cast<QWidget*>(edtNA),
              static_cast<QWidget*>(edtTerm)})
            Mostra(campo, false);
    }
    Atualiza();
}

void TfrmNotasPag::Atualiza() {
    const QString nota = QString::number(NOT_ID);
    q_->removeRows(0, q_->rowCount());
    TNQuery q(QStringLiteral("select * from notas_pag a left join creden_cartao b on a.cre_id=b.cre_id where "
                             "not_id=") +
              nota + QStringLiteral(" order by npg_id"));
    for (; !q.Eof(); q.Next()) {
        const int tpag = q.FieldByName(QStringLiteral("NPG_TPAG")).AsInteger();
        QList<QStandardItem*> linha;
        for (const QString& texto :
             {q.FieldByName(QStringLiteral("NPG_ID")).AsString(), TextoFormaPagamento(tpag),
              FormataValorMilhar(q.FieldByName(QStringLiteral("NPG_VPAG")).AsMoeda()),
              TextoTipoIntegracao(tpag, q.FieldByName(QStringLiteral("NPG_TPINTEGRA")).AsString()),
              q.FieldByName(QStringLiteral("CRE_NOME")).AsString().trimmed(),
              TextoBandeiraCartao(q.FieldByName(QStringLiteral("NPG_TBAND")).AsInteger()),
              q.FieldByName(QStringLiteral("NPG_CAUT")).AsString().trimmed()})
            linha << new QStandardItem(texto);
        linha[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        q_->appendRow(linha);
    }
    grd->resizeColumnsToContents();
    if (q_->rowCount() > 0) grd->setCurrentIndex(q_->index(q_->rowCount() - 1, 1));

    pago_ = Moeda();
    LeValorDigitado(
        Bdfb->SelectUmValor(QStringLiteral("select sum(npg_vpag)from notas_pag where not_id=") + nota),
        pago_);
    Moeda total;
    LeValorDigitado(edtVT->text(), total);
    pendente_ = total - pago_;
    edtVP->setText(FormataValorVirgula(pago_));
    edtVPendente->setText(FormataValorVirgula(pendente_));

    if (!cboFP->isHidden()) {
        cboFP->setFocus();
        const QSignalBlocker bloqueio(cboFP);
        cboFP->setCurrentIndex(0);
        cboFPChange();
    }
    const Moeda vistaAPagar = aVista_ ? *aVista_ - pago_ : Moeda();
    edtValor->setText(
        FormataValorVirgula(vistaAPagar > Moeda() && vistaAPagar < pendente_ ? vistaAPagar : pendente_));
    cboCre->setCurrentIndex(0);
    cboBC->setCurrentIndex(0);
    edtNA->clear();
    edtTerm->clear();
}

bool TfrmNotasPag::TipoIntegracaoVisivel() const {
    return !cboTipo->isHidden();
}

bool TfrmNotasPag::CamposCartaoVisiveis() const {
    return !cboCre->isHidden();
}

void TfrmNotasPag::cboFPChange() {
    if (!edicao_) return;
    const int codigo = InteiroDigitado(CodigoDaLista(cboFP->currentText()));
    const bool integravel = MeioComGrupoCartao(codigo);
    Mostra(cboTipo, integravel);
    const bool tef = integravel && cboTipo->currentText() == QLatin1String("1=TEF");
    Mostra(cboCre, tef);
    // a PIX has no card brand
    Mostra(cboBC, tef && MeioCartao(codigo));
    Mostra(edtNA, tef);
    Mostra(edtTerm, tef);
}

void TfrmNotasPag::edtValorKeyPress() {
    if (CamposCartaoVisiveis())
        cboCre->setFocus();
    else
        GravaPagamento();
}

void TfrmNotasPag::GravaPagamento() {
    if (!edicao_) return;
    const QString digitado = edtValor->text();
    Moeda valor;
    // Money keeps centavos: a third decimal is refused in words, never rounded unseen.
    if (const bool lido = LeCentavosDigitados(digitado, valor); !lido || valor <= Moeda()) {
        const QString invalido = QStringLiteral("Valor inválido.");
        MostraMensagem(u'"' + digitado + QStringLiteral("\"\r\r") +
                       (lido ? invalido : MotivoCentavosRecusados(digitado, invalido)));
        edtValor->setText(FormataValorVirgula(pendente_));
        return;
    }
    edtValor->setText(FormataValorVirgula(valor));
    if (valor > pendente_) {
        MostraMensagem(u'"' + FormataValorVirgula(valor) +
                       QStringLiteral("\"\r\rValor superior ao valor pendente."));
        edtValor->setText(FormataValorVirgula(pendente_));
        return;
    }
    QString integracao, credenciadora = QStringLiteral("null"), bandeira = QStringLiteral("null"),
                        autorizacao, terminal;
    if (TipoIntegracaoVisivel()) {
        if (cboTipo->currentText() == QLatin1String("2=POS")) {
            integracao = QStringLiteral("2");
        } else {
            const int cre = cboCre->currentIndex();
            const bool comBandeira = !cboBC->isHidden();
            if (cre <= 0 || (comBandeira && cboBC->currentText().isEmpty()) ||
                edtNA->text().trimmed().isEmpty()) {
                MostraMensagem(
                    comBandeira
                        ? QStringLiteral("As informações\r\r\"Credenciadora\",\r\"Bandeira do Cartão\" e\r"
                                         "\"Número autorização\"\r\rdevem ser informadas em conjunto.")
                        : QStringLiteral("As informações\r\r\"Credenciadora\" e\r\"Número autorização\"\r\r"
                                         "devem ser informadas em conjunto."));
                return;
            }
            integracao = QStringLiteral("1");
            credenciadora = QString::number(strCre_id.value(cre - 1).toInt());
            if (comBandeira) bandeira = QString::number(InteiroDigitado(CodigoDaLista(cboBC->currentText())));
            autorizacao = edtNA->text().trimmed();
            terminal = edtTerm->text().trimmed();
        }
    }
    const QString insere =
        QStringLiteral("INSERT INTO NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,CRE_ID,NPG_TBAND,"
                       "NPG_CAUT,NPG_IDTERMPAG)VALUES(GEN_ID(GEN_NOTAS_PAG_NPG_ID,1),") +
        QString::number(NOT_ID) + u',' + TextoSQL(CodigoDaLista(cboFP->currentText())) + u',' +
        NumeroSQL(valor.ParaDouble()) + u',' + LiteralOuNulo(integracao) + u',' + credenciadora + u',' +
        bandeira + u',' + LiteralOuNulo(autorizacao) + u',' + LiteralOuNulo(terminal) + u')';
    // The pending value again under the note's claim: another workstation's payment since the form read it
    // counts, so that together they never pay more than the note.
    bool excede = false;
    EscrevePagamentoDeOrcamento(NOT_ID, [&](TransacaoBanco& t) {
        Moeda pago, total;
        LeValorDigitado(
            Bdfb->SelectUmValor(QStringLiteral("select sum(npg_vpag)from notas_pag where not_id=") +
                                QString::number(NOT_ID)),
            pago);
        LeValorDigitado(edtVT->text(), total);
        excede = valor > total - pago;
        if (!excede) t.Executa(insere);
    });
    Atualiza();
    if (excede)
        MostraMensagem(u'"' + FormataValorVirgula(valor) +
                       QStringLiteral("\"\r\rValor superior ao valor pendente."));
}

int TfrmNotasPag::Linhas() const {
    return q_->rowCount();
}

int TfrmNotasPag::PagamentoSelecionado() const {
    const QModelIndex atual = grd->currentIndex();
    if (!atual.isValid()) return 0;
    // The key the list was filled with, not anything typed.
    return q_->index(atual.row(), 0).data().toInt();
}

void TfrmNotasPag::SelecionaPagamento(int npg_id) {
    for (int linha = 0; linha < q_->rowCount(); ++linha)
        if (q_->index(linha, 0).data().toInt() == npg_id) grd->setCurrentIndex(q_->index(linha, 1));
}

QString TfrmNotasPag::TextoGrade(int linha, const QString& coluna) const {
    const int c = ColunasGrade.indexOf(coluna);
    if (c < 0 || linha < 0 || linha >= q_->rowCount()) return {};
    return q_->item(linha, c)->text();
}

void TfrmNotasPag::cmdRClick() {
    const int npg = PagamentoSelecionado();
    if (npg == 0) return;
    // The payment as the question shows it: changed or removed meanwhile, it is not removed.
    const RegistroLido lido(QStringLiteral("NOTAS_PAG"), QStringLiteral("NPG_ID"), QString::number(npg));
    if (!PerguntaSN(QStringLiteral("Remover pagamento selecionado?"), FocoSim)) return;
    EscrevePagamentoDeOrcamento(NOT_ID, [&](TransacaoBanco& t) {
        ReivindicaRegistroLido(t, lido, QStringLiteral("delete from notas_pag"));
    });
    Atualiza();
}

void TfrmNotasPag::VisualizarComprovante1Click() {
    const int npg = PagamentoSelecionado();
    if (npg == 0) return;
    QStringList texto;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS_PAG"), QStringLiteral("NPG_ID"), QStringLiteral("NPG_COM_TEF"),
                        QString::number(npg), texto);
    const QString comprovante = texto.join(QStringLiteral("\r"));
    if (comprovante.trimmed().isEmpty())
        MostraMensagem(QStringLiteral("Não encontrado."));
    else
        MostraMensagem(comprovante);
}
