#include "registries/frmcst.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/frmtopo.h"
#include "core/valor_digitado.h"
#include "registries/telas_familias_apoio.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The code of a list entry: the text before " - ".
QString CodigoDaEntrada(const QString& entrada) {
    return entrada.section(QStringLiteral(" - "), 0, 0).trimmed();
}

QListWidget* Lista(QWidget* pai, const char* nome) {
    auto* lista = new QListWidget(pai);
    lista->setObjectName(QLatin1String(nome));
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    return lista;
}

QGroupBox* Quadro(QWidget* pai, const QString& titulo, QListWidget* lista) {
    auto* quadro = new QGroupBox(titulo, pai);
    auto* caixa = new QVBoxLayout(quadro);
    caixa->addWidget(lista);
    return quadro;
}

} // namespace

QStringList OrigensCST() {
    return {QStringLiteral("0 - Nacional 100%"),
            QStringLiteral("1 - Importado com similar (Exceto 6)"),
            QStringLiteral("2 - Nacionalizada com similar (Exceto 7)"),
            QStringLiteral("3 - Nacional (Maior que 40% e menor ou igual a 70% de importação)"),
            QStringLiteral("4 - Nacional com PPB"),
            QStringLiteral("5 - Nacional (Menor ou igual a 40% de importação)"),
            QStringLiteral("6 - Importado sem similar"),
            QStringLiteral("7 - Nacionalizada sem similar"),
            QStringLiteral("8 - Nacional (Maior que 70% de importação)")};
}

QStringList TributacoesCST(bool simples) {
    if (simples)
        return {
            QStringLiteral("101 - Tributada pelo Simples Nacional com permissão de crédito"),
            QStringLiteral("102 - Tributada pelo Simples Nacional sem permissão de crédito"),
            QStringLiteral("103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta"),
            QStringLiteral("201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do "
                           "ICMS por ST"),
            QStringLiteral("202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do "
                           "ICMS por ST"),
            QStringLiteral("203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com "
                           "cobrança do ICMS por ST"),
            QStringLiteral("300 - Imune"),
            QStringLiteral("400 - Não tributada pelo Simples Nacional"),
            QStringLiteral("500 - ICMS cobrado anteriormente por ST ou por antecipação"),
            QStringLiteral("900 - Outros"),
        };
    return {
        QStringLiteral("00 - Tributada integralmente"),
        QStringLiteral("10 - Tributada e com cobrança de ICMS por Substituição tributaria"),
        QStringLiteral("20 - Com redução da base de calculo do ICMS"),
        QStringLiteral("30 - Isenta ou não tributada e com cobrança de ICMS por substituição tributaria"),
        QStringLiteral("40 - Isenta"),
        QStringLiteral("41 - Não Tributada"),
        QStringLiteral("50 - Com Suspensão do ICMS"),
        QStringLiteral("51 - Com Diferimento do ICMS"),
        QStringLiteral("60 - ICMS cobrado anteriormente p/substituição tributaria"),
        QStringLiteral("70 - Com redução de base de calculo e cobrança do ICMS por substituição tributária"),
        QStringLiteral("90 - Outros"),
    };
}

QString TributacaoEquivalente(const QString& codigo) {
    // Each CSOSN works as the normal code of the same treatment: taxed, exempt, with or without ST.
    static const QList<std::pair<QString, QString>> csosn = {
        {QStringLiteral("101"), QStringLiteral("00")}, {QStringLiteral("102"), QStringLiteral("00")},
        {QStringLiteral("103"), QStringLiteral("40")}, {QStringLiteral("201"), QStringLiteral("10")},
        {QStringLiteral("202"), QStringLiteral("10")}, {QStringLiteral("203"), QStringLiteral("30")},
        {QStringLiteral("300"), QStringLiteral("41")}, {QStringLiteral("400"), QStringLiteral("41")},
        {QStringLiteral("500"), QStringLiteral("60")}, {QStringLiteral("900"), QStringLiteral("90")},
    };
    for (const auto& [simples, normal] : csosn)
        if (simples == codigo) return normal;
    for (const QString& entrada : TributacoesCST(false))
        if (CodigoDaEntrada(entrada) == codigo) return codigo;
    return {};
}

QString IncompatibilidadeCFOP(const QString& cst, const QString& codigo, int cfop) {
    if (cfop != 1403 && cfop != 2403) return {};
    const QString normal = TributacaoEquivalente(codigo);
    if (normal != QLatin1String("00") && normal != QLatin1String("20")) return {};
    return QStringLiteral("CST \"") + cst + QStringLiteral("\" incompatível com o CFOP \"") +
           QString::number(cfop) + QStringLiteral("\".");
}

TfrmCST::TfrmCST(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCST"));
    // No close box: the screen is left by "Selecionar" or "Cancelar".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(720, 520);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Código de Situação Tributária"));

    lbxA = Lista(this, "lbxA");
    lbxA->addItems(OrigensCST());
    lbxB = Lista(this, "lbxB");
    cmdSelecionar = BotaoPapel(this, "cmdSelecionar", QStringLiteral("Selecionar"), FiguraConfirma,
                               QStyle::SP_DialogOkButton);
    cmdCancelar = BotaoPapel(this, "cmdCancelar", QStringLiteral("Cancelar"), FiguraCancela,
                             QStyle::SP_DialogCancelButton);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdSelecionar);
    botoes->addWidget(cmdCancelar);
    botoes->addStretch();
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 4, 8, 8);
    corpo->addWidget(Quadro(this, QStringLiteral("Tabela A - Origem da Mercadoria"), lbxA), 9);
    corpo->addWidget(Quadro(this, QStringLiteral("Tabela B - Tributação pelo ICMS"), lbxB), 11);
    corpo->addLayout(botoes);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);

    connect(lbxA, &QListWidget::itemDoubleClicked, this, [this] { Protegido(&TfrmCST::cmdSelecionarClick); });
    connect(lbxB, &QListWidget::itemDoubleClicked, this, [this] { Protegido(&TfrmCST::cmdSelecionarClick); });
    connect(cmdSelecionar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCST::cmdSelecionarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmCST::cmdCancelarClick); });
}

template <typename Metodo> void TfrmCST::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

void TfrmCST::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!evento->spontaneous()) Protegido(&TfrmCST::FormShow);
}

void TfrmCST::FormShow() {
    perguntaBC_ = BC >= Moeda();
    perguntaMVA_ = MVA >= Moeda();
    lbxB->clear();
    lbxB->addItems(TributacoesCST(Simples));
    lbxA->setCurrentRow(-1);
    lbxB->setCurrentRow(-1);
    lbxA->clearSelection();
    lbxB->clearSelection();
    if (CST.size() < 3) return;
    const QChar origem = CST.at(0);
    if (origem >= u'0' && origem <= u'8') lbxA->setCurrentRow(origem.digitValue());
    int tributacao = 0;
    if (!LeInteiroDigitado(CST.mid(1, 3).trimmed(), tributacao)) return;
    for (int i = 0; i < lbxB->count(); ++i) {
        int codigo = 0;
        if (LeInteiroDigitado(CodigoDaEntrada(lbxB->item(i)->text()), codigo) && codigo == tributacao) {
            lbxB->setCurrentRow(i);
            break;
        }
    }
}

void TfrmCST::cmdSelecionarClick() {
    if (lbxA->currentRow() < 0) {
        MostraMensagem(QStringLiteral("Selecione uma opção da Tabela A"));
        return;
    }
    if (lbxB->currentRow() < 0) {
        MostraMensagem(QStringLiteral("Selecione uma opção da Tabela B"));
        return;
    }
    // A CSOSN keeps its three digits; cutting it to two would turn 101 and 103 into the same "10".
    const QString codigo = CodigoDaEntrada(lbxB->currentItem()->text());
    CST = lbxA->currentItem()->text().left(1) + codigo;

    const QString erro = IncompatibilidadeCFOP(CST, codigo, CFOP);
    if (!erro.isEmpty()) {
        MostraMensagem(erro);
        return;
    }

    const QString normal = TributacaoEquivalente(codigo);
    const QChar digito = normal.isEmpty() ? QChar() : normal.at(0);
    if (perguntaBC_ && (digito == u'2' || digito == u'7' || digito == u'9')) {
        Moeda base;
        if (!PedeValor(base, QStringLiteral("Digite o percentual de Base de Calculo de ICMS:"),
                       QStringLiteral("Percentual inválido."), u'D', BC.ParaDouble()))
            return;
        if (base < Moeda()) {
            MostraMensagem(QStringLiteral("Percentual inválido."));
            return;
        }
        if (base > Moeda(100)) {
            MostraMensagem(MensagemBaseAcimaDeCem);
            return;
        }
        BC = base;
    } else {
        BC = (digito == u'0' || digito == u'1') ? Moeda(100) : Moeda();
    }

    if (perguntaMVA_ && (digito == u'1' || digito == u'3' || digito == u'7')) {
        Moeda margem;
        if (!PedeValor(margem, QStringLiteral("Digite o percentual de MVA:"),
                       QStringLiteral("Percentual de MVA inválido."), u'D', MVA.ParaDouble()))
            return;
        if (margem <= Moeda()) {
            MostraMensagem(QStringLiteral("Percentual de MVA inválido."));
            return;
        }
        MVA = margem;
    } else {
        MVA = Moeda();
    }
    accept();
}

void TfrmCST::cmdCancelarClick() {
    CST.clear();
    QDialog::reject();
}

void TfrmCST::reject() {
    // Escape is "Cancelar".
    cmdCancelarClick();
}
