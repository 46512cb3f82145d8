#include "shell/empresa.h"

#include "core/documentos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/relogio_empresa.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString Presumido = QStringLiteral("LUCRO PRESUMIDO");
const QString Real = QStringLiteral("LUCRO REAL");
// Offered so that such a company is told it is not served, rather than saved as presumed profit.
const QString Simples = QStringLiteral("SIMPLES NACIONAL");

enum class Teclas { Todas, Digitos };

QLineEdit* Campo(QWidget* pai, const char* nome, int limite, bool maiusculas, Teclas teclas) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setMaxLength(limite);
    if (teclas == Teclas::Digitos)
        campo->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), campo));
    if (maiusculas) {
        // Typed text goes in upper case, the cursor where it was.
        QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
            const QString maior = texto.toUpper();
            if (maior == texto) return;
            const int cursor = campo->cursorPosition();
            campo->setText(maior);
            campo->setCursorPosition(cursor);
        });
    }
    return campo;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    botao->setIcon(pai->style()->standardIcon(figura));
    botao->setAutoDefault(false);
    botao->setMinimumSize(110, 30);
    return botao;
}

void Cor(QLineEdit* campo, bool somenteLeitura) {
    campo->setReadOnly(somenteLeitura);
    campo->setStyleSheet(somenteLeitura ? QStringLiteral("QLineEdit{background:#C0C0C0;}")
                                        : QStringLiteral("QLineEdit{background:white;}"));
}

} // namespace

TfrmEmp::TfrmEmp(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmEmp"));
    setWindowTitle(QStringLiteral("Cadastro da Empresa"));
    // No close box: the repair state is left only by "Confirmar" or "Cancelar".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Cadastro da Empresa"));

    auto* corpo = new QWidget(this);
    edtCNPJ = Campo(corpo, "edtCNPJ", 18, false, Teclas::Todas);
    edtCNPJ->setInputMask(MascaraCNPJ);
    edtIE = Campo(corpo, "edtIE", 14, true, Teclas::Digitos);
    edtNome = Campo(corpo, "edtNome", 100, true, Teclas::Todas);
    cboMunicipio = new QComboBox(corpo);
    cboMunicipio->setObjectName(QStringLiteral("cboMunicipio"));
    cboMunicipio->setEditable(true);
    cboMunicipio->setInsertPolicy(QComboBox::NoInsert);
    edtMunicipio = cboMunicipio->lineEdit();
    edtMunicipio->setObjectName(QStringLiteral("edtMunicipio"));
    edtMunicipio->setMaxLength(30);
    edtUF = Campo(corpo, "edtUF", 2, true, Teclas::Todas);
    edtLogradouro = Campo(corpo, "edtLogradouro", 60, true, Teclas::Todas);
    edtNumero = Campo(corpo, "edtNumero", 5, false, Teclas::Digitos);
    edtComplemento = Campo(corpo, "edtComplemento", 22, true, Teclas::Todas);
    edtBairro = Campo(corpo, "edtBairro", 20, true, Teclas::Todas);
    edtCep = Campo(corpo, "edtCep", 8, false, Teclas::Digitos);
    edtContato = Campo(corpo, "edtContato", 28, true, Teclas::Todas);
    edtTelefone = Campo(corpo, "edtTelefone", 12, false, Teclas::Digitos);
    edtFax = Campo(corpo, "edtFax", 10, false, Teclas::Digitos);
    edtDiferimento = Campo(corpo, "edtDiferimento", 20, true, Teclas::Todas);
    cboRegime = new TLabeledComboBox(corpo);
    cboRegime->setObjectName(QStringLiteral("cboRegime"));
    cboRegime->setCaption(QStringLiteral("Regime de Apuração"));
    cboRegime->setItems({Presumido, Real, Simples});
    cboRegimeContribuicoes = new TLabeledComboBox(corpo);
    cboRegimeContribuicoes->setObjectName(QStringLiteral("cboRegimeContribuicoes"));
    cboRegimeContribuicoes->setCaption(QStringLiteral("Regime do PIS/COFINS"));
    cboRegimeContribuicoes->setItems({QStringLiteral("NÃO CUMULATIVO"), QStringLiteral("CUMULATIVO")});
    edtRegimeDesde = Campo(corpo, "edtRegimeDesde", 4, false, Teclas::Digitos);
    edtCodigoFiscal = Campo(corpo, "edtCodigoFiscal", 3, false, Teclas::Digitos);
    edtSerieNFe = Campo(corpo, "edtSerieNFe", 3, false, Teclas::Digitos);
    edtFilial = Campo(corpo, "edtFilial", 3, false, Teclas::Digitos);
    edtSerieNFCe = Campo(corpo, "edtSerieNFCe", 3, false, Teclas::Digitos);

    auto* grade = new QGridLayout(corpo);
    grade->setContentsMargins(14, 10, 14, 6);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(2);
    // Each field under its label; `linha` counts label rows, fields go one row below.
    const auto poe = [&](QWidget* campo, const QString& rotulo, int linha, int coluna, int largura = 1) {
        auto* lab = new QLabel(rotulo, corpo);
        lab->setBuddy(campo);
        grade->addWidget(lab, linha * 2, coluna, 1, largura);
        grade->addWidget(campo, linha * 2 + 1, coluna, 1, largura);
    };
    poe(edtCNPJ, QStringLiteral("CNPJ (MF)"), 0, 0);
    poe(edtIE, QStringLiteral("Inscrição Estadual"), 0, 1);
    poe(edtNome, QStringLiteral("Empresa (Razão Social)"), 1, 0, 4);
    poe(edtLogradouro, QStringLiteral("Logradouro"), 2, 0, 2);
    poe(edtNumero, QStringLiteral("Número"), 2, 2);
    poe(edtComplemento, QStringLiteral("Complemento"), 2, 3);
    poe(edtBairro, QStringLiteral("Bairro"), 3, 0);
    poe(cboMunicipio, QStringLiteral("Município"), 3, 1);
    poe(edtUF, QStringLiteral("UF"), 3, 2);
    poe(edtCep, QStringLiteral("Cep"), 3, 3);
    poe(edtContato, QStringLiteral("Nome do Contato"), 4, 0);
    poe(edtTelefone, QStringLiteral("Telefone"), 4, 1);
    poe(edtFax, QStringLiteral("Fax"), 4, 2);
    poe(edtDiferimento, QStringLiteral("Habilit. Diferimento"), 4, 3);
    grade->addWidget(cboRegime, 10, 0, 2, 1);
    poe(edtCodigoFiscal, QStringLiteral("Código no Sistema Fiscal"), 5, 1);
    grade->addWidget(cboRegimeContribuicoes, 10, 2, 2, 1);
    poe(edtRegimeDesde, QStringLiteral("Desde o ano"), 5, 3);
    poe(edtSerieNFe, QStringLiteral("Série NFe"), 6, 0);
    poe(edtFilial, QStringLiteral("N° Filial"), 6, 1);
    poe(edtSerieNFCe, QStringLiteral("Série NFCe"), 6, 2);
    for (int c = 0; c < 4; ++c)
        grade->setColumnStretch(c, 1);

    cmdAlterar = Botao(this, "cmdAlterar", QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    cmdFechar = Botao(this, "cmdFechar", QStringLiteral("&Fechar"), QStyle::SP_DialogCloseButton);
    cmdConfirmar = Botao(this, "cmdConfirmar", QStringLiteral("Confirmar"), QStyle::SP_DialogApplyButton);
    cmdCancelar = Botao(this, "cmdCancelar", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    connect(cmdAlterar, &QPushButton::clicked, this, [this] { Protegido(&TfrmEmp::cmdAlterarClick); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { Protegido(&TfrmEmp::cmdFecharClick); });
    connect(cmdConfirmar, &QPushButton::clicked, this, [this] { Protegido(&TfrmEmp::cmdConfirmarClick); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Protegido(&TfrmEmp::cmdCancelarClick); });
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(14, 6, 14, 12);
    botoes->addStretch();
    for (QPushButton* b : {cmdAlterar, cmdConfirmar, cmdCancelar, cmdFechar})
        botoes->addWidget(b);

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->setSpacing(0);
    tudo->addWidget(frmTopo);
    tudo->addWidget(corpo);
    tudo->addStretch();
    tudo->addLayout(botoes);

    for (QLineEdit* e : corpo->findChildren<QLineEdit*>())
        e->installEventFilter(this);
    cboRegime->subCombo()->installEventFilter(this);
    // A change of the income-tax regime proposes its PIS/COFINS regime; the user may still change the latter.
    connect(cboRegime->subCombo(), &QComboBox::currentIndexChanged, this, [this] {
        if (edicao_) PropoeRegimeContribuicoes();
    });
    // The city's combo, not its line: the line hands its focus to the combo, and Tab skipped it.
    const QList<QWidget*> ordem{edtCNPJ,
                                edtIE,
                                edtNome,
                                edtLogradouro,
                                edtNumero,
                                edtComplemento,
                                edtBairro,
                                cboMunicipio,
                                edtUF,
                                edtCep,
                                edtContato,
                                edtTelefone,
                                edtFax,
                                edtDiferimento,
                                cboRegime->subCombo(),
                                edtCodigoFiscal,
                                cboRegimeContribuicoes->subCombo(),
                                edtRegimeDesde,
                                edtSerieNFe,
                                edtFilial,
                                edtSerieNFCe};
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    resize(760, sizeHint().height());

    Protegido(&TfrmEmp::LeDados);
}

template <typename Metodo> void TfrmEmp::Protegido(Metodo metodo) {
    ExecutaProtegido([this, metodo] { (this->*metodo)(); });
}

bool TfrmEmp::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmEmp::reject() {
    if (!edicao_) QDialog::reject();
}

void TfrmEmp::Mostra(const DadosEmpresa& d) {
    edtCNPJ->setText(d.cnpj);
    edtIE->setText(d.ie);
    edtNome->setText(d.nome);
    cboMunicipio->clear();
    cboMunicipio->addItems(CidadesDaUF(d.uf));
    edtMunicipio->setText(d.municipio);
    edtUF->setText(d.uf);
    edtLogradouro->setText(d.logradouro);
    edtNumero->setText(d.numero);
    edtComplemento->setText(d.complemento);
    edtBairro->setText(d.bairro);
    edtCep->setText(d.cep);
    edtContato->setText(d.contato);
    edtTelefone->setText(d.telefone);
    edtFax->setText(d.fax);
    edtDiferimento->setText(d.diferimento);
    cboRegime->setItemIndex(d.regime == u'R' ? 1 : 0);
    edtCodigoFiscal->setText(d.codigoFiscal);
    edtSerieNFe->setText(d.serieNFe);
    edtFilial->setText(d.filial);
    edtSerieNFCe->setText(d.serieNFCe);
}

void TfrmEmp::PropoeRegimeContribuicoes() {
    cboRegimeContribuicoes->setItemIndex(PropoeRegimeCumulativo(DadosDaTela().regime) ? 1 : 0);
}

void TfrmEmp::MostraRegimeContribuicoes() {
    regimeLido_ = RegimeContribuicoesDoAno(HojeEmpresa().year());
    cboRegimeContribuicoes->setItemIndex(regimeLido_.cumulativo ? 1 : 0);
    // None kept yet: the one the income-tax regime shown calls for.
    if (regimeLido_.desde == 0) PropoeRegimeContribuicoes();
    edtRegimeDesde->setText(regimeLido_.desde > 0 ? QString::number(regimeLido_.desde) : QString());
}

bool TfrmEmp::GravaRegimeDaTela() {
    const bool cumulativo = cboRegimeContribuicoes->ItemIndex() == 1;
    int ano = 0;
    // from the non-cumulative PIS (Lei 10.637/2002) to the next year, the latest one an option may be made
    // for
    const int ultimo = HojeEmpresa().year() + 1;
    if (!LeInteiroDigitado(edtRegimeDesde->text(), ano) || ano < 2002 || ano > ultimo) {
        MostraMensagem(QStringLiteral("Informe o ano-calendário desde o qual vale o regime do PIS/COFINS: "
                                      "de 2002 a %1.")
                           .arg(ultimo));
        edtRegimeDesde->setFocus();
        return false;
    }
    if (cumulativo == regimeLido_.cumulativo && ano == regimeLido_.desde) return true;
    if (const QString recusa = GravaRegimeContribuicoes(ano, cumulativo); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        edtRegimeDesde->setFocus();
        return false;
    }
    regimeLido_ = {ano, cumulativo};
    return true;
}

void TfrmEmp::LeDados() {
    lida_ = LeEmpresaGravada();
    const DadosEmpresa d = DadosEmpresaDe(lida_);
    Mostra(d);
    MostraRegimeContribuicoes();
    const bool valida = IdentidadeEmpresaValida(d.cnpj, d.ie, d.uf);
    ModoEdicao(!valida, !valida);
}

DadosEmpresa TfrmEmp::DadosDaTela() const {
    DadosEmpresa d;
    d.cnpj = NormalizaCPFCNPJ(edtCNPJ->text());
    d.ie = edtIE->text();
    d.nome = edtNome->text();
    d.municipio = edtMunicipio->text();
    d.uf = edtUF->text();
    d.logradouro = edtLogradouro->text();
    d.numero = edtNumero->text();
    d.complemento = edtComplemento->text();
    d.bairro = edtBairro->text();
    d.cep = edtCep->text();
    d.contato = edtContato->text();
    d.telefone = edtTelefone->text();
    d.fax = edtFax->text();
    d.diferimento = edtDiferimento->text();
    // The seventh letter of the entry: 'P', 'R' or 'S'.
    const QString regime = cboRegime->Text();
    d.regime = regime.size() > 6 ? regime[6] : u'P';
    d.codigoFiscal = edtCodigoFiscal->text();
    d.serieNFe = edtSerieNFe->text();
    d.filial = edtFilial->text();
    d.serieNFCe = edtSerieNFCe->text();
    return d;
}

bool TfrmEmp::EmReparo() const {
    return !edtCNPJ->isReadOnly();
}

bool TfrmEmp::EmEdicao() const {
    return edicao_;
}

void TfrmEmp::ModoEdicao(bool edicao, bool reparo) {
    edicao_ = edicao;
    for (QLineEdit* e :
         {edtNome, edtMunicipio, edtLogradouro, edtNumero, edtComplemento, edtBairro, edtCep, edtContato,
          edtTelefone, edtFax, edtDiferimento, edtCodigoFiscal, edtSerieNFe, edtFilial, edtSerieNFCe})
        Cor(e, !edicao);
    Cor(edtCNPJ, !reparo);
    Cor(edtIE, !reparo);
    Cor(edtUF, true);
    cboMunicipio->setEnabled(edicao);
    cboRegime->setReadOnly(!edicao);
    cboRegimeContribuicoes->setReadOnly(!edicao);
    Cor(edtRegimeDesde, !edicao);
    cmdAlterar->setVisible(!edicao);
    cmdFechar->setVisible(!edicao);
    cmdConfirmar->setVisible(edicao);
    cmdCancelar->setVisible(edicao);
    if (edicao) (reparo ? edtCNPJ : edtNome)->setFocus();
}

QLineEdit* TfrmEmp::CampoDe(CampoEmpresa campo) const {
    switch (campo) {
    case CampoEmpresa::Nome:
        return edtNome;
    case CampoEmpresa::CNPJ:
        return edtCNPJ;
    case CampoEmpresa::IE:
        return edtIE;
    case CampoEmpresa::Municipio:
        return edtMunicipio;
    case CampoEmpresa::UF:
        return edtUF;
    case CampoEmpresa::Logradouro:
        return edtLogradouro;
    case CampoEmpresa::Numero:
        return edtNumero;
    case CampoEmpresa::Cep:
        return edtCep;
    case CampoEmpresa::Contato:
        return edtContato;
    case CampoEmpresa::Telefone:
        return edtTelefone;
    case CampoEmpresa::CodigoFiscal:
        return edtCodigoFiscal;
    case CampoEmpresa::SerieNFe:
        return edtSerieNFe;
    case CampoEmpresa::SerieNFCe:
        return edtSerieNFCe;
    case CampoEmpresa::Filial:
        return edtFilial;
    case CampoEmpresa::Regime:
    case CampoEmpresa::Nenhum:
        break;
    }
    return nullptr;
}

void TfrmEmp::cmdAlterarClick() {
    if (edicao_ || !TestaDireito(14)) return;
    // The edit starts from the row as it is now; the save claims each changed field on it.
    lida_ = LeEmpresaGravada();
    Mostra(DadosEmpresaDe(lida_));
    MostraRegimeContribuicoes();
    ModoEdicao(true, EmReparo());
}

void TfrmEmp::cmdConfirmarClick() {
    if (!edicao_) return;
    const DadosEmpresa d = DadosDaTela();
    const FalhaEmpresa falha = ValidaEmpresa(d);
    if (!falha.Aceito()) {
        if (!falha.mensagem.isEmpty()) MostraMensagem(falha.mensagem);
        if (QLineEdit* campo = CampoDe(falha.campo)) campo->setFocus();
        if (falha.campo == CampoEmpresa::Regime) cboRegime->subCombo()->setFocus();
        return;
    }
    if (const QString recusa = FalhaRegimeContribuicoes(d.regime, cboRegimeContribuicoes->ItemIndex() == 1);
        !recusa.isEmpty()) {
        MostraMensagem(recusa);
        cboRegimeContribuicoes->subCombo()->setFocus();
        return;
    }
    // Only what this user changed; a refusal or failure was told and leaves the screen in edit mode.
    // the company first: a refusal of it leaves the regime unwritten too
    if (!GravaEmpresa(lida_, d) || !GravaRegimeDaTela()) return;
    lida_ = LeEmpresaGravada();
    if (EmReparo()) {
        edicao_ = false;
        accept();
        return;
    }
    ModoEdicao(false, false);
}

void TfrmEmp::cmdCancelarClick() {
    if (!edicao_) return;
    if (EmReparo()) {
        MostraMensagem(MsgEmpresaNaoConfirmada);
        PedeFimAplicacao();
        edicao_ = false;
        QDialog::reject();
        return;
    }
    LeDados();
}

void TfrmEmp::cmdFecharClick() {
    if (!edicao_) QDialog::reject();
}
