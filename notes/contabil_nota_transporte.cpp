#include "notes/contabil_nota_transporte.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int LarguraTransportadora = 100;
constexpr int LarguraMotorista = 100;
constexpr int LarguraCpf = 11;
constexpr int LarguraPlaca = 10;

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

QComboBox* Lista(QWidget* pai, const char* nome, bool digitavel, int largura) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(digitavel);
    if (digitavel) c->lineEdit()->setMaxLength(largura);
    c->setMinimumWidth(320);
    return c;
}

void PreencheLista(QComboBox* c, const QString& consulta) {
    QStringList itens;
    Bdfb->Consulta_Em_StringList(consulta, &itens);
    c->addItems(itens);
}

// The stored value selected in its list; one that is not there leaves nothing selected, unless the list
// takes typed text.
void Seleciona(QComboBox* c, const QString& valor) {
    const int i = valor.isEmpty() ? -1 : c->findText(valor);
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable()) c->setEditText(valor);
}

QString Campo(const QString& texto, int largura) {
    return TextoSQL(texto.trimmed().left(largura));
}

} // namespace

TfrmInf_Transt::TfrmInf_Transt(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("TfrmInf_Transt"));
    setWindowTitle(QStringLiteral("Dados de transporte"));
    lab = Rotulo(this, "lab", {});
    QFont negrito = lab->font();
    negrito.setBold(true);
    lab->setFont(negrito);
    labT1 = Rotulo(this, "labT1", {});
    labT2 = Rotulo(this, "labT2", {});
    labT3 = Rotulo(this, "labT3", {});
    labT4 = Rotulo(this, "labT4", {});
    cboT1 = Lista(this, "cboT1", false, LarguraTransportadora);
    cboT2 = Lista(this, "cboT2", true, LarguraMotorista);
    edtT3 = new QLineEdit(this);
    edtT3->setObjectName(QStringLiteral("edtT3"));
    cboT4 = Lista(this, "cboT4", false, LarguraPlaca);
    cmdSeguir = new QPushButton(QStringLiteral("Seguir"), this);
    cmdSeguir->setObjectName(QStringLiteral("cmdSeguir"));
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    edtT3->setReadOnly(true);
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = botao("Button1", QStringLiteral("+"));
    Button2 = botao("Button2", QStringLiteral("+"));
    Button3 = botao("Button3", QStringLiteral("+"));
    Button4 = botao("Button4", QStringLiteral("-"));
    Button5 = botao("Button5", QStringLiteral("-"));
    Button6 = botao("Button6", QStringLiteral("-"));
    Button7 = botao("Button7", QStringLiteral("Atualiza Tabelas"));

    auto* grade = new QGridLayout;
    grade->addWidget(labT1, 0, 0);
    grade->addWidget(cboT1, 1, 0);
    grade->addWidget(Button1, 1, 1);
    grade->addWidget(Button4, 1, 2);
    grade->addWidget(labT2, 2, 0);
    grade->addWidget(cboT2, 3, 0);
    grade->addWidget(Button2, 3, 1);
    grade->addWidget(Button5, 3, 2);
    grade->addWidget(labT3, 4, 0);
    grade->addWidget(edtT3, 5, 0);
    grade->addWidget(labT4, 6, 0);
    grade->addWidget(cboT4, 7, 0);
    grade->addWidget(Button3, 7, 1);
    grade->addWidget(Button6, 7, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Button7);
    botoes->addStretch();
    botoes->addWidget(cmdSeguir);
    botoes->addWidget(cmdCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lab);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);

    connect(cmdSeguir, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Seguir(); }); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Cancelar(); }); });
    const struct {
        QPushButton* botao;
        ListaTransporte lista;
        bool inclui;
    } listas[] = {
        {Button1, ListaTransporte::Transportadoras, true}, {Button2, ListaTransporte::Motoristas, true},
        {Button3, ListaTransporte::Placas, true},          {Button4, ListaTransporte::Transportadoras, false},
        {Button5, ListaTransporte::Motoristas, false},     {Button6, ListaTransporte::Placas, false}};
    for (const auto& l : listas) {
        const ListaTransporte lista = l.lista;
        const bool inclui = l.inclui;
        connect(l.botao, &QPushButton::clicked, this, [this, lista, inclui] {
            ExecutaProtegido([this, lista, inclui] { inclui ? Inclui(lista) : Remove(lista); });
        });
    }
    connect(Button7, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { AtualizaTabelas(); }); });
    connect(cboT2, &QComboBox::textActivated, this, [this] { ExecutaProtegido([this] { cboT2Change(); }); });
    connect(cboT2->lineEdit(), &QLineEdit::textEdited, this,
            [this] { ExecutaProtegido([this] { cboT2Change(); }); });
    connect(edtT3, &QLineEdit::returnPressed, cboT4, [this] { cboT4->setFocus(); });
}

TfrmInf_Transt::~TfrmInf_Transt() {
    if (retorno)
        *retorno = {op, {cboT1->currentText(), cboT2->currentText(), edtT3->text(), cboT4->currentText()}};
}

void TfrmInf_Transt::Seguir() {
    if (op != u'B' && cboT1->currentText().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo é obrigatório ."));
        cboT1->setFocus();
        return;
    }
    op = u'O';
    accept();
}

QComboBox* TfrmInf_Transt::ListaDe(ListaTransporte lista) const {
    switch (lista) {
    case ListaTransporte::Transportadoras:
        return cboT1;
    case ListaTransporte::Motoristas:
        return cboT2;
    case ListaTransporte::Placas:
        break;
    }
    return cboT4;
}

void TfrmInf_Transt::CarregaLista(ListaTransporte lista) {
    QComboBox* c = ListaDe(lista);
    c->clear();
    PreencheLista(c, ConsultaListaTransporte(lista));
}

void TfrmInf_Transt::cboT2Change() {
    edtT3->setText(CpfDoMotorista(cboT2->currentText()));
}

void TfrmInf_Transt::Inclui(ListaTransporte lista) {
    const QString novo = IncluiNaListaTransporte(lista);
    if (novo.isEmpty()) return;
    CarregaLista(lista);
    Seleciona(ListaDe(lista), novo);
    if (lista == ListaTransporte::Motoristas) cboT2Change();
}

void TfrmInf_Transt::Remove(ListaTransporte lista) {
    if (RemoveDaListaTransporte(lista).isEmpty()) return;
    CarregaLista(lista);
    if (lista == ListaTransporte::Motoristas) cboT2Change();
}

void TfrmInf_Transt::AtualizaTabelas() {
    const QString motorista = cboT2->currentText();
    AtualizaListasTransporte();
    CarregaLista(ListaTransporte::Motoristas);
    Seleciona(cboT2, motorista);
    cboT2Change();
}

void TfrmInf_Transt::Cancelar() {
    cboT1->setCurrentIndex(-1);
    op = u'C';
    reject();
}

namespace NotaS {

void GravaTransporteTransferencia(int not_id, const RegistroLido& lido, const DadosTransporteTransf& dados) {
    const QString id = QString::number(not_id);
    const QString transportadora = Campo(dados.transportadora, LarguraTransportadora);
    const QString motorista = Campo(dados.motorista, LarguraMotorista);
    const QString cpf = Campo(dados.cpf, LarguraCpf);
    const QString placa = Campo(dados.placa, LarguraPlaca);
    // What another workstation wrote after the dialog showed the row is told, never written over.
    if (lido.Existe()) {
        if (!ReivindicaRegistroLido(
                lido, QStringLiteral("update NOTAS_TRANSP_TRANSF set NOME_TRANSPORTADORA=") + transportadora +
                          QStringLiteral(",NOME_MOTORISTA=") + motorista + QStringLiteral(",CPF_MOTORISTA=") +
                          cpf + QStringLiteral(",PLACA_VEICULO=") + placa))
            return;
    } else if (!ReivindicaRegistro(
                   QStringLiteral("insert into NOTAS_TRANSP_TRANSF(NOT_ID,NOME_TRANSPORTADORA,"
                                  "NOME_MOTORISTA,CPF_MOTORISTA,PLACA_VEICULO)select ") +
                       id + u',' + transportadora + u',' + motorista + u',' + cpf + u',' + placa +
                       QStringLiteral(" from rdb$database where not exists(select 1 from "
                                      "NOTAS_TRANSP_TRANSF where NOT_ID=") +
                       id + u')',
                   MsgRegistroMudouOutraEstacao)) {
        return;
    }
    const QString vazias =
        QStringLiteral(" from notas_transp_transf where NOME_TRANSPORTADORA=\"\" and "
                       "NOME_MOTORISTA=\"\" and CPF_MOTORISTA=\"\" and PLACA_VEICULO=\"\"");
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)") + vazias).toInt() > 0)
        Bdfb->ExecSQL(QStringLiteral("delete") + vazias);
}

void Definirdadosdetransporte1Click(int not_id) {
    if (not_id == 0) return;
    const QString id = QString::number(not_id);
    if (Bdfb->SelectUmValor(QStringLiteral("select not_tipo from notas where not_id=") + id).trimmed() !=
        u"TE")
        return;
    DadosTransporteTransf guardados;
    const RegistroLido lido(QStringLiteral("NOTAS_TRANSP_TRANSF"), QStringLiteral("NOT_ID"), id);
    {
        TNQuery q(QStringLiteral("select * from NOTAS_TRANSP_TRANSF WHERE not_id=") + id);
        if (!q.Eof()) {
            guardados.transportadora =
                q.FieldByName(QStringLiteral("NOME_TRANSPORTADORA")).AsString().trimmed();
            guardados.motorista = q.FieldByName(QStringLiteral("NOME_MOTORISTA")).AsString().trimmed();
            guardados.cpf = q.FieldByName(QStringLiteral("CPF_MOTORISTA")).AsString().trimmed();
            guardados.placa = q.FieldByName(QStringLiteral("PLACA_VEICULO")).AsString().trimmed();
        }
    }
    auto retorno = std::make_shared<std::pair<QChar, DadosTransporteTransf>>(u'B', DadosTransporteTransf{});
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TfrmInf_Transt>();
        f->retorno = retorno;
        f->lab->setText(QStringLiteral("Informe os dados de transporte solicitados:"));
        f->labT1->setText(QStringLiteral("Nome da transportadora"));
        f->labT2->setText(QStringLiteral("Nome do motorista do caminhão"));
        f->labT3->setText(QStringLiteral("CPF motorista do caminhão"));
        f->labT4->setText(QStringLiteral("Placa do veículo"));
        f->edtT3->setMaxLength(LarguraCpf);
        f->CarregaLista(ListaTransporte::Transportadoras);
        f->CarregaLista(ListaTransporte::Motoristas);
        f->CarregaLista(ListaTransporte::Placas);
        Seleciona(f->cboT1, guardados.transportadora);
        Seleciona(f->cboT2, guardados.motorista);
        Seleciona(f->cboT4, guardados.placa);
        f->edtT3->setText(guardados.cpf);
        f->op = u'B';
        return f;
    });
    if (retorno->first == u'O') GravaTransporteTransferencia(not_id, lido, retorno->second);
}

} // namespace NotaS
