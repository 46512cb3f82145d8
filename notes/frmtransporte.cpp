#include "notes/frmtransporte.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/documentos.h"
#include "core/frmpedevalor.h"
#include "core/localiza.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "notes/dialogos_nota_apoio.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

Moeda PesoItensNota(int not_id) {
    Moeda peso;
    LeValorDigitado(
        Bdfb->SelectUmValor(QStringLiteral("select sum(a.mat_peso*b.itn_quant)from materiais a,itemns "
                                           "b where a.mat_id=b.mat_id and b.not_id=") +
                            QString::number(not_id)),
        peso);
    return peso;
}

TfrmTransporte::TfrmTransporte(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmTransporte"));
    setWindowTitle(QStringLiteral("Transporte"));
    resize(720, 330);
    auto entrada = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        if (tamanho > 0) e->setMaxLength(tamanho);
        ForcaMaiusculas(e);
        return e;
    };
    cboFC = new QComboBox(this);
    cboFC->setObjectName(QStringLiteral("cboFC"));
    cboFC->addItems({QString(), QStringLiteral("Emitente (CIF)"), QStringLiteral("Destinatário (FOB)")});
    edtN = entrada("edtN", 43);
    edtCNPJ = entrada("edtCNPJ", 0);
    edtCNPJ->setInputMask(MascaraCNPJ);
    edtIE = entrada("edtIE", 21);
    edtE = entrada("edtE", 43);
    edtM = entrada("edtM", 25);
    edtUF2 = entrada("edtUF2", 2);
    edtPV = entrada("edtPV", 10);
    edtUF1 = entrada("edtUF1", 2);
    edtQ = entrada("edtQ", 15);
    edtEs = entrada("edtEs", 18);
    edtMa = entrada("edtMa", 18);
    edtNU = entrada("edtNU", 15);
    edtPL = entrada("edtPL", 15);
    edtPB = entrada("edtPB", 15);
    cmdU = BotaoPapel(this, "cmdU", QString(), 0, QStyle::SP_FileDialogContentsView);
    cmdU->setToolTip(QStringLiteral("Localizar Transportadora"));
    BitBtn1 = BotaoPapel(this, "BitBtn1", QString(), 0, QStyle::SP_ArrowDown);
    BitBtn1->setToolTip(QStringLiteral("Quantidade de volumes pelos itens"));
    cmdOk = BotaoPapel(this, "cmdOk", QStringLiteral("Confirmar"), 5, QStyle::SP_DialogApplyButton);
    cmdC = BotaoPapel(this, "cmdC", QStringLiteral("Cancelar"), 6, QStyle::SP_DialogCancelButton);

    auto* grade = new QGridLayout;
    auto poe = [&](QWidget* campo, const char* rotulo, int linha, int coluna, int largura = 1) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(campo);
        grade->addWidget(l, linha, coluna, 1, largura);
        grade->addWidget(campo, linha + 1, coluna, 1, largura);
    };
    poe(cboFC, "Frete por Conta", 0, 0);
    poe(edtN, "Nome / Razão Social", 0, 1, 3);
    grade->addWidget(cmdU, 1, 4);
    poe(edtCNPJ, "CNPJ", 2, 0);
    poe(edtIE, "Inscrição Estadual", 2, 1);
    poe(edtE, "Endereço", 2, 2, 2);
    poe(edtM, "Município", 4, 0);
    poe(edtUF2, "UF Trans.", 4, 1);
    poe(edtPV, "Placa do Veículo", 4, 2);
    poe(edtUF1, "UF Veic.", 4, 3);
    poe(edtQ, "Quantidade", 6, 0);
    grade->addWidget(BitBtn1, 7, 4);
    poe(edtEs, "Espécie", 6, 1);
    poe(edtMa, "Marca", 6, 2);
    poe(edtNU, "Número", 6, 3);
    poe(edtPL, "Peso Líquido (Kg)", 8, 0);
    poe(edtPB, "Peso Bruto (Kg)", 8, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addStretch();
    tudo->addLayout(botoes);

    connect(cmdU, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdUClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { BitBtn1Click(); }); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdOkClick(); }); });
    connect(cmdC, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdCClick(); }); });
}

void TfrmTransporte::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmTransporte::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmTransporte::FormActivate() {
    TNQuery q(
        QStringLiteral("select NOT_NOME_T, NOT_ENDERECO_T, NOT_FPC_T,NOT_MUNIC_T, NOT_UF1_T, NOT_UF2_T, "
                       "NOT_PV_T, NOT_CPF_CNPJ_T, NOT_IE_T, NOT_QUANT_T, NOT_MARC_T,NOT_PB_T, NOT_NUM_T, "
                       "NOT_PL_T, NOT_ESP_T from notas where not_id=") +
        QString::number(Not_id));
    lidos_.clear();
    if (!q.Eof()) {
        auto le = [&q, this](const char* coluna) {
            const QString valor = q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
            lidos_.insert(QLatin1String(coluna), valor);
            return valor;
        };
        edtN->setText(le("NOT_NOME_T"));
        edtE->setText(le("NOT_ENDERECO_T"));
        bool ok = false;
        const int pagador = le("NOT_FPC_T").toInt(&ok);
        cboFC->setCurrentIndex(ok && pagador >= 0 && pagador < cboFC->count() ? pagador : 0);
        edtM->setText(le("NOT_MUNIC_T"));
        edtUF1->setText(le("NOT_UF1_T"));
        edtUF2->setText(le("NOT_UF2_T"));
        edtPV->setText(le("NOT_PV_T"));
        edtCNPJ->setText(le("NOT_CPF_CNPJ_T"));
        edtIE->setText(le("NOT_IE_T"));
        edtQ->setText(le("NOT_QUANT_T"));
        edtMa->setText(le("NOT_MARC_T"));
        edtPB->setText(le("NOT_PB_T"));
        edtNU->setText(le("NOT_NUM_T"));
        edtPL->setText(le("NOT_PL_T"));
        edtEs->setText(le("NOT_ESP_T"));
    }
    const Moeda peso = PesoItensNota(Not_id);
    if (peso > Moeda()) {
        edtPL->setText(FormataMoedaCurta(peso));
        edtPB->setText(FormataMoedaCurta(peso * Moeda::DeBruto(11000)));
    }
}

void TfrmTransporte::PreencheTransportadora(int p_id) {
    TNQuery q(
        QStringLiteral("select p_nome,p_endereco,p_cidade,p_uf,p_cpf_cnpj,p_ie from cliente where p_id=") +
        QString::number(p_id));
    if (q.Eof()) return;
    while (true) {
        edtN->setText(CortaTexto(q.FieldByName(QStringLiteral("P_NOME")).AsString(), 43));
        edtE->setText(CortaTexto(q.FieldByName(QStringLiteral("P_ENDERECO")).AsString(), 43));
        edtM->setText(CortaTexto(q.FieldByName(QStringLiteral("P_CIDADE")).AsString(), 25));
        edtUF2->setText(q.FieldByName(QStringLiteral("P_UF")).AsString().trimmed());
        edtCNPJ->setText(q.FieldByName(QStringLiteral("P_CPF_CNPJ")).AsString().trimmed());
        edtIE->setText(q.FieldByName(QStringLiteral("P_IE")).AsString().trimmed());
        q.Next();
        if (q.Eof()) break;
    }
}

void TfrmTransporte::cmdUClick() {
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("a Transportadora:"), QStringLiteral("P_TRANSPORTADORA=\"S\""),
                        false) != u'L')
        return;
    PreencheTransportadora(id);
}

void TfrmTransporte::BitBtn1Click() {
    edtQ->setText(Bdfb->SelectUmValor(QStringLiteral("select sum(itn_quant) from itemns where not_id=") +
                                      QString::number(Not_id)));
}

bool TfrmTransporte::Grava() {
    const QString cnpj = NormalizaCPFCNPJ(edtCNPJ->text());
    if (!cnpj.isEmpty() && !ValidaCNPJ(cnpj)) {
        MostraMensagem(QStringLiteral("CNPJ informado inválido."));
        edtCNPJ->setFocus();
        return false;
    }
    QString quantidade = edtQ->text().trimmed();
    QString bruto = edtPB->text().trimmed();
    QString liquido = edtPL->text().trimmed();
    if (!quantidade.isEmpty()) {
        static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d{1,15}$"));
        if (!inteiro.match(quantidade).hasMatch()) {
            MostraMensagem(QStringLiteral("Quantidade de volumes inválida. O campo deve ser numérico."));
            edtQ->setFocus();
            return false;
        }
        qint64 volumes = 0;
        LeInteiroDigitado(quantidade, volumes);
        quantidade = QString::number(volumes);
    }
    auto peso = [](QString& texto, QLineEdit* campo, const QString& mensagem) {
        if (texto.isEmpty()) return true;
        Moeda valor;
        if (!LeValorDigitado(texto, valor)) {
            MostraMensagem(mensagem);
            campo->setFocus();
            return false;
        }
        texto = FormataMoedaCurta(valor);
        return true;
    };
    if (!peso(bruto, edtPB, QStringLiteral("Peso bruto inválido. O campo deve ser numérico.")) ||
        !peso(liquido, edtPL, QStringLiteral("Peso líquido inválido. O campo deve ser numérico.")))
        return false;
    edtQ->setText(quantidade);
    edtPB->setText(bruto);
    edtPL->setText(liquido);

    QString ie = edtIE->text().trimmed();
    const QString uf = edtUF2->text().trimmed().toUpper();
    if (uf == QLatin1String("EX")) {
        ie = QStringLiteral("ISENTO");
    } else if (uf.isEmpty()) {
        if (!ie.isEmpty()) {
            MostraMensagem(QStringLiteral("UF da transportadora não informado."));
            edtUF2->setFocus();
            return false;
        }
    } else if (!UFValida(uf)) {
        MostraMensagem(QStringLiteral("UF da transportadora inválido."));
        edtUF2->setFocus();
        return false;
    } else if (!ValidaIE(ie, uf, false)) {
        MostraMensagem(QStringLiteral("IE \"") + ie + QStringLiteral("\" inválida para UF \"") + uf +
                       QStringLiteral("\"."));
        edtIE->setFocus();
        return false;
    }
    edtIE->setText(ie);
    edtUF2->setText(uf);

    const int pagador = cboFC->currentIndex();
    // Every column is fixed-length text: a longer value would fail the whole update. Only a field changed
    // here is written, and only where it still holds what was read.
    QStringList atribuicoes, comoLidas;
    auto coluna = [&](const char* nome, const QString& valor, int largura) {
        const QString novo = CortaTexto(valor, largura);
        const QString lido = lidos_.value(QLatin1String(nome));
        if (novo.trimmed() == lido) return;
        atribuicoes << CampoIgualTexto(QLatin1String(nome), novo);
        comoLidas << QStringLiteral("coalesce(") + QLatin1String(nome) + QStringLiteral(",\"\")=") +
                         TextoSQL(lido);
    };
    coluna("NOT_FPC_T", pagador > 0 ? QString::number(pagador) : QStringLiteral(" "), 1);
    coluna("NOT_NOME_T", edtN->text(), 43);
    coluna("NOT_CPF_CNPJ_T", cnpj, 14);
    coluna("NOT_IE_T", ie, 21);
    coluna("NOT_ENDERECO_T", edtE->text(), 43);
    coluna("NOT_MUNIC_T", edtM->text(), 25);
    coluna("NOT_UF2_T", uf, 2);
    coluna("NOT_PV_T", edtPV->text(), 10);
    coluna("NOT_UF1_T", edtUF1->text(), 2);
    coluna("NOT_QUANT_T", quantidade, 15);
    coluna("NOT_ESP_T", edtEs->text(), 18);
    coluna("NOT_MARC_T", edtMa->text(), 18);
    coluna("NOT_NUM_T", edtNU->text(), 15);
    coluna("NOT_PL_T", liquido, 15);
    coluna("NOT_PB_T", bruto, 15);
    if (atribuicoes.isEmpty()) return true;
    return EmTransacao([&](TransacaoBanco& t) {
        ReivindicaAindaOrcamento(t, Not_id);
        t.Reivindica(QStringLiteral("update notas set ") + atribuicoes.join(u',') +
                         QStringLiteral(" where not_id=") + QString::number(Not_id) +
                         QStringLiteral(" and ") + comoLidas.join(QStringLiteral(" and ")),
                     QStringLiteral("Os dados de transporte foram alterados em outra estação. Nada foi "
                                    "gravado."));
    });
}

void TfrmTransporte::cmdOkClick() {
    if (Grava()) accept();
}

void TfrmTransporte::cmdCClick() {
    reject();
}
