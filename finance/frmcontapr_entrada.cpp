// The entry panel of the accounts screen and the list's cancel button and the details' additions and
// discounts: the boxes are read here and the rules of finance/conta_entrada.h do the work.
#include "finance/frmcontapr.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "finance/pancontaentrada.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

void TfrmContaPR::CriaEntrada() {
    pan = new TpanContaEntrada(this);
    pan->hide();
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout())) caixa->addWidget(pan, 1);
    for (QPushButton* b : {cmdInserir, cmdAlterar, cmdCancelar, cmdInserirAcrescimo, cmdInserirDesconto})
        b->setEnabled(true);
    auto liga = [this](QPushButton* botao, void (TfrmContaPR::*metodo)()) {
        connect(botao, &QPushButton::clicked, this,
                [this, metodo] { ExecutaProtegido([this, metodo] { (this->*metodo)(); }); });
    };
    liga(cmdInserir, &TfrmContaPR::cmdNovoClick);
    liga(cmdAlterar, &TfrmContaPR::cmdModificarClick);
    liga(cmdCancelar, &TfrmContaPR::cmdApagarClick);
    liga(pan->cmdP, &TfrmContaPR::cmdPClick);
    liga(pan->cmdCC, &TfrmContaPR::cmdCCClick);
    liga(pan->BitBtn6, &TfrmContaPR::BitBtn6Click);
    liga(pan->cmdC, &TfrmContaPR::cmdCClick);
    liga(pan->cmdOk, &TfrmContaPR::cmdOkClick);
    connect(cmdInserirAcrescimo, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { cmdIAClick(false); }); });
    connect(cmdInserirDesconto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { cmdIAClick(true); }); });
    auto divide = [this] { ExecutaProtegido([this] { DivideParcelas(); }); };
    connect(pan->edtV, &QLineEdit::textEdited, this, divide);
    connect(pan->updNpa, &QSpinBox::valueChanged, this, divide);
    connect(pan->updID, &QSpinBox::valueChanged, this, divide);
    connect(pan->edtNota, &QLineEdit::textChanged, this, [this](const QString& texto) {
        const bool mostra = !texto.trimmed().isEmpty();
        pan->labNota->setVisible(mostra);
        pan->cboNota->setVisible(mostra);
    });
    pan->labNota->hide();
    pan->cboNota->hide();
}

void TfrmContaPR::DivideParcelas() {
    Moeda total;
    if (!ContaEntrada::LeValor(pan->edtV->text(), total)) total = Moeda();
    const int n = pan->updNpa->value();
    const auto parcelas = ContaEntrada::DivideParcelas(total, n, pan->cboV->date(), pan->updID->value());
    pan->panP->setVisible(n > 1);
    pan->labID->setVisible(n > 1);
    pan->updID->setVisible(n > 1);
    for (int k = 0; k < TpanContaEntrada::Parcelas; ++k) {
        const bool usada = k < parcelas.size();
        pan->cboVs[k]->setVisible(usada);
        pan->edtVs[k]->setVisible(usada);
        pan->cboVs[k]->setDate(usada ? parcelas[k].vencimento : pan->cboV->date());
        pan->edtVs[k]->setText(usada ? ContaEntrada::TextoValor(parcelas[k].valor) : QStringLiteral("0"));
    }
}

void TfrmContaPR::PreparaInsercao() {
    op = u'I';
    idAlterando_ = 0;
    pan->lab->setText(QStringLiteral("Inserindo..."));
    const QDate hoje = HojeEmpresa();
    pan->cboV->setDate(hoje);
    pan->cboNota->setDate(hoje);
    pan->edtN->clear();
    pan->edtV->clear();
    pan->edtP->clear();
    pan->edtNP->clear();
    pan->DefineValorEditavel(true);
    // An entry is open unless a forecast is asked for: a forecast is in no total, cash flow or write-off.
    pan->cboTipo->setCurrentIndex(1);
    pan->cboTipo->setEnabled(true);
    pan->cmdP->show();
    pan->labNpa->show();
    pan->updNpa->show();
    {
        const QSignalBlocker bloqueio(pan->updNpa);
        pan->updNpa->setValue(1);
    }
    DivideParcelas();
    panL->hide();
    panD->hide();
    pan->show();
    pan->edtV->setFocus();
}

void TfrmContaPR::cmdNovoClick() {
    PreparaInsercao();
    cmdPClick();
    cmdCCClick();
}

void TfrmContaPR::cmdModificarClick() {
    const int linha = LinhaAtual(*grd);
    if (Linhas() == 0 || linha < 0) return;
    if (Valor(linha, QStringLiteral("CPR_SITUACAO")).toString().trimmed() == QLatin1String("C")) return;
    auto v = [this, linha](const char* campo) { return Valor(linha, QLatin1String(campo)); };
    op = u'A';
    idAlterando_ = v("CPR_ID").toInt();
    pan->lab->setText(QStringLiteral("Alterando o registro ") + QString::number(idAlterando_));
    pan->edtN->setText(v("CPR_HISTORICO").toString().trimmed());
    const bool temPessoa = !v("P_ID").isNull();
    pan->edtP->setText(temPessoa ? v("P_ID").toString() : QString());
    pan->edtNP->setText(temPessoa ? v("P_NOME").toString().trimmed() : QString());
    pan->cmdP->setVisible(!temPessoa);
    const QString idCentro = v("CC_ID").toString();
    pan->edtCC->setText(idCentro.isEmpty()
                            ? QString()
                            : Bdfb->Select_Campo(QStringLiteral("cc_cod"), QStringLiteral("centro_custo"),
                                                 QStringLiteral("cc_id"), idCentro.toInt()));
    pan->edtNCC->setText(idCentro.isEmpty()
                             ? QString()
                             : Bdfb->Select_Campo(QStringLiteral("cc_nome"), QStringLiteral("centro_custo"),
                                                  QStringLiteral("cc_id"), idCentro.toInt()));
    const QString idConta = v("SPE_ID_SPED_0500").toString();
    pan->edtCCont->setText(idConta.isEmpty()
                               ? QString()
                               : Bdfb->Select_Campo(QStringLiteral("cod_cta"), QStringLiteral("sped_0500"),
                                                    QStringLiteral("spe_id"), idConta.toInt()));
    pan->edtNCCont->setText(idConta.isEmpty()
                                ? QString()
                                : Bdfb->Select_Campo(QStringLiteral("nome_cta"), QStringLiteral("sped_0500"),
                                                     QStringLiteral("spe_id"), idConta.toInt()));
    pan->cboV->setDate(v("CPR_VENCIMENTO").toDateTime().date());
    pan->edtV->setText(FormataValorVirgula(Moeda::DeDouble(v("CPR_VALOR").toDouble())));
    pan->DefineValorEditavel(false);
    // Altering keeps the status; the box only shows whether the account is still a forecast.
    pan->cboTipo->setCurrentIndex(v("CPR_SITUACAO").toString().trimmed() == QLatin1String("V") ? 0 : 1);
    pan->cboTipo->setEnabled(false);
    const QString titulo = v("CPR_NUM_TITULO").toString().trimmed();
    pan->edtNota->setText(titulo);
    pan->cboNota->setDate(!titulo.isEmpty() && !v("NOT_DT").isNull() ? v("NOT_DT").toDateTime().date()
                                                                     : HojeEmpresa());
    pan->labNpa->hide();
    pan->updNpa->hide();
    {
        const QSignalBlocker bloqueio(pan->updNpa);
        pan->updNpa->setValue(1);
    }
    DivideParcelas();
    panL->hide();
    panD->hide();
    pan->show();
    pan->edtN->setFocus();
}

void TfrmContaPR::cmdPClick() {
    int id = InteiroDigitado(pan->edtP->text());
    if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), {}, false) != u'L' || id == 0) return;
    pan->edtP->setText(QString::number(id));
    pan->edtNP->setText(
        Bdfb->Select_Campo(QStringLiteral("P_NOME"), QStringLiteral("CLIENTE"), QStringLiteral("P_ID"), id));
    pan->edtV->setFocus();
}

void TfrmContaPR::cmdCCClick() {
    for (;;) {
        QString codigo;
        if (Localiza2Texto(codigo, Bdfb->FDCon, QStringLiteral("CC_COD"), QStringLiteral("CC_NOME"),
                           QStringLiteral("select CC_cod,CC_nome from centro_custo"),
                           QStringLiteral("Selecione o Centro de Custo"), false) != u'L')
            return;
        if (codigo.size() <= 10) {
            MostraMensagem(QStringLiteral("Você só pode escolher um centro de custo de terceiro nível."));
            continue;
        }
        pan->edtCC->setText(codigo);
        pan->edtNCC->setText(Bdfb->SelectUmValor(QStringLiteral("select cc_nome from centro_custo where ") +
                                                 CampoIgualTexto(QStringLiteral("cc_cod"), codigo)));
        return;
    }
}

void TfrmContaPR::BitBtn6Click() {
    QString codigo;
    if (Localiza2Texto(codigo, Bdfb->FDCon, QStringLiteral("COD_CTA"), QStringLiteral("NOME_CTA"),
                       QStringLiteral("select Cod_cta,nome_cta from sped_0500"),
                       QStringLiteral("Selecione a Conta Contabil"), false) != u'L')
        return;
    pan->edtCCont->setText(codigo);
    pan->edtNCCont->setText(
        Bdfb->SelectUmValor(QStringLiteral("select first 1 nome_cta from sped_0500 where ") +
                            CampoIgualTexto(QStringLiteral("cod_cta"), codigo)));
    pan->edtV->setFocus();
}

void TfrmContaPR::FechaEntrada() {
    pan->hide();
    panL->show();
    grd->setFocus();
}

void TfrmContaPR::cmdCClick() {
    FechaEntrada();
}

ContaEntrada::Entrada TfrmContaPR::EntradaDoPainel() const {
    ContaEntrada::Entrada e;
    e.pr = pr;
    e.historico = pan->edtN->text();
    e.vencimento = pan->cboV->date();
    e.valor = pan->edtV->text();
    e.pessoa = InteiroDigitado(pan->edtP->text());
    e.titulo = pan->edtNota->text();
    e.dataTitulo = pan->cboNota->date();
    e.centroCusto = pan->edtCC->text();
    e.contaContabil = pan->edtCCont->text();
    e.nparcelas = pan->updNpa->value();
    e.previsao = pan->cboTipo->currentIndex() == 0;
    for (int k = 0; k < TpanContaEntrada::Parcelas; ++k) {
        e.vencimentos << pan->cboVs[k]->date();
        e.valores << pan->edtVs[k]->text();
    }
    return e;
}

void TfrmContaPR::cmdOkClick() {
    const ContaEntrada::Entrada e = EntradaDoPainel();
    const ContaEntrada::Resultado r =
        op == u'A' ? ContaEntrada::Altera(idAlterando_, e) : ContaEntrada::Insere(e);
    if (!r.gravado) {
        switch (r.foco) {
        case ContaEntrada::Foco::Historico:
            pan->edtN->setFocus();
            break;
        case ContaEntrada::Foco::Valor:
            pan->edtV->setFocus();
            break;
        case ContaEntrada::Foco::Parcela:
            if (r.parcela > 0) pan->edtVs[r.parcela - 1]->setFocus();
            break;
        case ContaEntrada::Foco::Nenhum:
            break;
        }
        return;
    }
    FechaEntrada();
    if (op == u'I') {
        // The new rows show in the list whatever letters were being looked at.
        const QSignalBlocker bloqueio(chlSituacao);
        const int i = int(ContasPR::LetrasSituacao.indexOf(ContaEntrada::SituacaoNova(e)));
        if (i >= 0) chlSituacao->item(i)->setCheckState(Qt::Checked);
        rdbCanceladas->setChecked(false);
    }
    LocalizaConta(r.id);
}

void TfrmContaPR::LocalizaConta(int id) {
    FiltraContas();
    for (int linha = 0; linha < Linhas(); ++linha)
        if (Valor(linha, QStringLiteral("CPR_ID")).toInt() == id) {
            Seleciona(linha);
            return;
        }
}

void TfrmContaPR::cmdApagarClick() {
    if (Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    const int id = IdAtual();
    const QChar letra = ContaEntrada::CancelaOuDescancela(id);
    if (letra.isNull()) return;
    if (letra == u'C') {
        rdbCanceladasClick();
    } else {
        rdbCanceladas->setChecked(false);
        const QSignalBlocker bloqueio(chlSituacao);
        chlSituacao->item(int(ContasPR::LetrasSituacao.indexOf(u'A')))->setCheckState(Qt::Checked);
    }
    LocalizaConta(id);
}

void TfrmContaPR::cmdIAClick(bool desconto) {
    if (Linhas() == 0 || LinhaAtual(*grd) < 0) return;
    op = desconto ? u'D' : u'A';
    const int id = IdAtual();
    const QChar letra = ContaEntrada::InsereAcrescimoDesconto(id, desconto);
    if (letra.isNull()) return;
    {
        const QSignalBlocker bloqueio(chlSituacao);
        const int i = int(ContasPR::LetrasSituacao.indexOf(letra));
        if (i >= 0) chlSituacao->item(i)->setCheckState(Qt::Checked);
    }
    rdbCanceladas->setChecked(false);
    LocalizaConta(id);
    if (IdAtual() != id) return;
    MostraDetalhes();
    CarregaAdicionaisBaixas();
}
