#include "finance/frmjuros.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/valor_digitado.h"
#include "shell/botoes_figura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A decimal typed the Brazilian way; -1 when it can't be read.
double LeDecimal(const QLineEdit* caixa) {
    double valor = 0;
    if (!LeNumeroRegional(caixa->text().trimmed(), valor) || !std::isfinite(valor)) return -1;
    return valor;
}

// A whole number; -1 when it can't be read.
int LeInteiro(const QLineEdit* caixa) {
    int valor = 0;
    return LeInteiroDigitado(caixa->text(), valor) ? valor : -1;
}

QLineEdit* Caixa(QWidget* pai, const char* nome, const QString& texto = {}) {
    auto* caixa = new QLineEdit(texto, pai);
    caixa->setObjectName(QLatin1String(nome));
    return caixa;
}

} // namespace

TfrmJuros::TfrmJuros(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmJuros"));
    setWindowTitle(QStringLiteral("Cálculo de Parcelas - Método Price"));
    edtM = Caixa(this, "edtM");
    edtE = Caixa(this, "edtE", QStringLiteral("0"));
    edtJ = Caixa(this, "edtJ");
    edtN = Caixa(this, "edtN");
    cboPP = new QComboBox(this);
    cboPP->setObjectName(QStringLiteral("cboPP"));
    cboPP->addItems({QStringLiteral("Á Vista"), QStringLiteral("Após um Mês")});
    cboPP->setCurrentIndex(1);
    cboD = new QDateEdit(HojeEmpresa(), this);
    cboD->setObjectName(QStringLiteral("cboD"));
    cboD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cboD->setCalendarPopup(true);
    Button1 =
        BotaoPapel(this, "Button1", QStringLiteral("Calcular"), FiguraConfirma, QStyle::SP_DialogApplyButton);
    Button2 =
        BotaoPapel(this, "Button2", QStringLiteral("Fechar"), FiguraFecha, QStyle::SP_DialogCloseButton);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Valor á Vista:"), edtM);
    campos->addRow(QStringLiteral("Valor da Entrada:"), edtE);
    campos->addRow(QStringLiteral("Taxa de Juros Efetiva ao Mês (%):"), edtJ);
    campos->addRow(QStringLiteral("Quantidade de Parcelas:"), edtN);
    campos->addRow(QStringLiteral("Carência da Primeira Parcela:"), cboPP);
    campos->addRow(QStringLiteral("Data da Venda:"), cboD);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    botoes->addStretch();
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    MostraListagem = [](const QStringList& linhas) { TdmoB::TelaRelatorioWeb(linhas); };
    connect(Button1, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmJuros::Button2Click() {
    reject();
}

void TfrmJuros::Button1Click() {
    Juros::Parcelamento d;
    auto recusa = [](const QString& mensagem, QLineEdit* caixa) {
        MostraMensagem(mensagem);
        caixa->setFocus();
    };
    d.avista = LeDecimal(edtM);
    if (d.avista <= 0) return recusa(QStringLiteral("O Valor á Vista Inválido."), edtM);
    d.entrada = LeDecimal(edtE);
    if (d.entrada < 0) return recusa(QStringLiteral("O Valor da Entrada Inválido."), edtE);
    if (d.avista <= d.entrada)
        return recusa(QStringLiteral("O Valor á Vista deve ser maior que a Entrada."), edtE);
    d.taxa = LeDecimal(edtJ);
    if (d.taxa <= 0) return recusa(QStringLiteral("Taxa de Juros Inválida."), edtJ);
    d.parcelas = LeInteiro(edtN);
    if (d.parcelas <= 0 || d.parcelas > Juros::MaximoParcelas)
        return recusa(QStringLiteral("Quantidade de Parcelas Inválida."), edtN);
    d.aposUmMes = cboPP->currentIndex() == 1;
    d.venda = cboD->date();
    const double p = Juros::Parcela(d.parcelas, d.aposUmMes, d.taxa, d.avista - d.entrada);
    if (p == 0) return;
    MostraListagem(Juros::TabelaParcelas(d, p));
}
