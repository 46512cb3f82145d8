#include "finance/pancontaentrada.h"

#include "shell/botoes_figura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit* Texto(QWidget* pai, const char* nome, int maximo, bool leitura = false) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    if (maximo > 0) campo->setMaxLength(maximo);
    if (leitura) {
        campo->setReadOnly(true);
        campo->setFocusPolicy(Qt::ClickFocus);
        campo->setStyleSheet(QStringLiteral("background-color: silver;"));
    }
    return campo;
}

QDateEdit* Data(QWidget* pai, const char* nome) {
    auto* data = new QDateEdit(pai);
    data->setObjectName(QLatin1String(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

QPushButton* Busca(QWidget* pai, const char* nome, const QString& dica) {
    QPushButton* botao = BotaoPapel(pai, nome, QString(), FiguraBusca, QStyle::SP_FileDialogContentsView);
    botao->setToolTip(dica);
    return botao;
}

} // namespace

TpanContaEntrada::TpanContaEntrada(QWidget* pai) : QWidget(pai) {
    setObjectName(QStringLiteral("pan"));
    lab = new QLabel(QStringLiteral("Inserindo..."), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    edtN = Texto(this, "edtN", 80);
    cboV = Data(this, "cboV");
    edtV = Texto(this, "edtV", 15);
    edtV->setMaximumWidth(140);
    cmdP = Busca(this, "cmdP", QStringLiteral("Selecionar Pessoa"));
    edtP = Texto(this, "edtP", 0, true);
    edtP->setMaximumWidth(70);
    edtNP = Texto(this, "edtNP", 0, true);
    edtNota = Texto(this, "edtNota", 15);
    edtNota->setMaximumWidth(160);
    labNota = new QLabel(QStringLiteral("Data da Nota"), this);
    labNota->setObjectName(QStringLiteral("labNota"));
    cboNota = Data(this, "cboNota");
    cmdCC = Busca(this, "cmdCC", QStringLiteral("Selecionar Centro de Custo"));
    edtCC = Texto(this, "edtCC", 0, true);
    edtCC->setMaximumWidth(110);
    edtNCC = Texto(this, "edtNCC", 0, true);
    BitBtn6 = Busca(this, "BitBtn6", QStringLiteral("Selecionar Conta Contábil"));
    edtCCont = Texto(this, "edtCCont", 0, true);
    edtCCont->setMaximumWidth(110);
    edtNCCont = Texto(this, "edtNCCont", 0, true);
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({QStringLiteral("Previsão"), QStringLiteral("Em Aberto")});
    labNpa = new QLabel(QStringLiteral("Num. Parcelas"), this);
    updNpa = new QSpinBox(this);
    updNpa->setObjectName(QStringLiteral("updNpa"));
    updNpa->setRange(1, Parcelas);
    updNpa->setValue(1);
    labID = new QLabel(QStringLiteral("Intervalo Dias"), this);
    labID->setObjectName(QStringLiteral("labID"));
    updID = new QSpinBox(this);
    updID->setObjectName(QStringLiteral("updID"));
    updID->setRange(1, 60);
    updID->setValue(30);

    panP = new QWidget(this);
    panP->setObjectName(QStringLiteral("panP"));
    auto* grade = new QGridLayout(panP);
    grade->setContentsMargins(0, 0, 0, 0);
    for (int coluna = 0; coluna < 3; ++coluna) {
        grade->addWidget(new QLabel(QStringLiteral("Vencimentos"), panP), 0, coluna * 2);
        grade->addWidget(new QLabel(QStringLiteral("Valor Parcela"), panP), 0, coluna * 2 + 1);
    }
    for (int k = 0; k < Parcelas; ++k) {
        cboVs[k] = Data(panP, "cboV");
        cboVs[k]->setObjectName(QStringLiteral("cboV%1").arg(k + 1));
        edtVs[k] = Texto(panP, "edtV", 15);
        edtVs[k]->setObjectName(QStringLiteral("edtV%1").arg(k + 1));
        edtVs[k]->setText(QStringLiteral("0"));
        edtVs[k]->setFixedWidth(110);
        cboVs[k]->setFixedWidth(120);
        // Four per column, in the order of the instalments.
        grade->addWidget(cboVs[k], 1 + k % 4, (k / 4) * 2);
        grade->addWidget(edtVs[k], 1 + k % 4, (k / 4) * 2 + 1);
    }

    cmdOk =
        BotaoPapel(this, "cmdOk", QStringLiteral("Confirmar"), FiguraConfirma, QStyle::SP_DialogApplyButton);
    cmdC = BotaoPapel(this, "cmdC", QStringLiteral("Cancelar"), FiguraCancela, QStyle::SP_DialogCancelButton);

    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Histórico"), edtN);
    auto* linhaV = new QHBoxLayout;
    linhaV->addWidget(cboV);
    linhaV->addSpacing(16);
    linhaV->addWidget(new QLabel(QStringLiteral("Valor"), this));
    linhaV->addWidget(edtV);
    linhaV->addSpacing(16);
    linhaV->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    linhaV->addWidget(cboTipo);
    linhaV->addStretch();
    formulario->addRow(QStringLiteral("Vencimento"), linhaV);
    auto* linhaP = new QHBoxLayout;
    linhaP->addWidget(cmdP);
    linhaP->addWidget(edtP);
    linhaP->addWidget(edtNP, 1);
    formulario->addRow(QStringLiteral("Pessoa"), linhaP);
    auto* linhaNota = new QHBoxLayout;
    linhaNota->addWidget(edtNota);
    linhaNota->addSpacing(16);
    linhaNota->addWidget(labNota);
    linhaNota->addWidget(cboNota);
    linhaNota->addStretch();
    formulario->addRow(QStringLiteral("Número da Nota"), linhaNota);
    auto* linhaCC = new QHBoxLayout;
    linhaCC->addWidget(cmdCC);
    linhaCC->addWidget(edtCC);
    linhaCC->addWidget(edtNCC, 1);
    formulario->addRow(QStringLiteral("Centro de Custo"), linhaCC);
    auto* linhaCont = new QHBoxLayout;
    linhaCont->addWidget(BitBtn6);
    linhaCont->addWidget(edtCCont);
    linhaCont->addWidget(edtNCCont, 1);
    formulario->addRow(QStringLiteral("Conta Contábil"), linhaCont);
    auto* linhaNpa = new QHBoxLayout;
    linhaNpa->addWidget(updNpa);
    linhaNpa->addSpacing(16);
    linhaNpa->addWidget(labID);
    linhaNpa->addWidget(updID);
    linhaNpa->addStretch();
    formulario->addRow(labNpa, linhaNpa);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    botoes->addStretch();
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(16, 12, 16, 12);
    tudo->addWidget(lab);
    tudo->addLayout(formulario);
    tudo->addWidget(panP);
    tudo->addStretch();
    tudo->addLayout(botoes);
}

void TpanContaEntrada::DefineValorEditavel(bool editavel) {
    edtV->setReadOnly(!editavel);
    edtV->setStyleSheet(editavel ? QStringLiteral("background-color: white;")
                                 : QStringLiteral("background-color: silver;"));
}
