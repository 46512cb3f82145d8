// The note screen's list rebuild and its filters.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/resposta_motor.h"
#include "core/tab_cliente.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas.h"
#include "notes/numeros_nota.h"
#include "taxrules/cfop.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>

namespace {

constexpr int DireitoNotasOutrosUsuarios = 73; // USU_NF_OUTRO_USU
constexpr int DiasNotas = 3;
constexpr int DiasCanceladas = 150;
constexpr int DiasPessoa = 60;
constexpr int FontePreta = 0;
constexpr int FonteVermelha = 0x0000FF;

void Fundo(QWidget* painel, const QColor& cor) {
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    painel->setPalette(p);
}

} // namespace

int TfrmNotaS::Linhas() const {
    return qG->rowCount();
}

int TfrmNotaS::NotaSelecionada() const {
    const QModelIndex atual = grd->currentIndex();
    if (!atual.isValid() || Linhas() == 0) return 0;
    return qG->record(atual.row()).value(QStringLiteral("NOT_ID")).toInt();
}

void TfrmNotaS::DataInicial(QDate data) {
    const QSignalBlocker bloqueio(edtD);
    edtD->setDate(data);
}

FiltroListaNotas TfrmNotaS::FiltroAtual() const {
    FiltroListaNotas f;
    f.tipo = TipoListaNotas(qMax(0, cbo->currentIndex()));
    f.es = FiltroES(qMax(0, cboES->currentIndex()));
    f.el = FiltroEL(qMax(0, cboEL->currentIndex()));
    f.inicio = edtD->date();
    f.usuario = TemDireito(DireitoNotasOutrosUsuarios) ? 0 : IdUsuario;
    f.notIdFil = NOT_ID_FIL;
    f.notNumFil = NOT_NUM_FIL;
    if (radFC->checkedId() == 1) f.pessoa = InteiroDigitado(edtFC->text());
    for (int i = 0; i < 4; ++i) {
        f.tipos.clb1[i] = clb1->item(i)->checkState() == Qt::Checked;
        f.tipos.clb2[i] = clb2->item(i)->checkState() == Qt::Checked;
        f.tipos.clb3[i] = clb3->item(i)->checkState() == Qt::Checked;
    }
    return f;
}

void TfrmNotaS::ResetaTipos() {
    for (QListWidget* l : {clb1, clb2, clb3}) {
        const QSignalBlocker bloqueio(l);
        for (int i = 0; i < 3; ++i)
            l->item(i)->setCheckState(Qt::Checked);
        if (l != clb3) l->item(3)->setCheckState(Qt::Checked);
    }
}

void TfrmNotaS::MostraFiltroPessoa(bool mostra) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFC, edtFC, edtNFC, labFC})
        w->setVisible(mostra);
}

void TfrmNotaS::MenusDaLista(TipoListaNotas tipo) {
    const bool orc = tipo == TipoListaNotas::Orcamentos;
    const bool notas = tipo == TipoListaNotas::Notas;
    const bool canc = tipo == TipoListaNotas::Canceladas;
    cmdTN->setVisible(orc);
    cmdR->setVisible(orc);
    ConsultaSelecionado->setText(orc ? QStringLiteral("Consultar Orçamento Selecionado")
                                     : QStringLiteral("Consultar Nota Selecionada"));
    const auto mostra = [this](std::initializer_list<const char*> itens, bool visivel) {
        for (const char* c : itens)
            Mostra(QString::fromUtf8(c), visivel);
    };
    mostra({"Alterar Orçamento Selecionado", "Apagar Orçamento Selecionado", "Apagar todos os Orçamentos",
            "Alterar Orçamento para  SVC (SEFAZ Virtual de Contingência)",
            "Limpar Número do Processo do Orçamento Selecionado", "Pedido de compra"},
           orc);
    mostra({"Alterar Número de Nota"}, !canc);
    mostra({"Alterar Data e Hora de Entrada/Saída de Nota", "Gerar Danfe", "Enviar E-mail da NFe",
            "Visualizar Chave de Acesso NFe"},
           !orc);
    mostra({"Cancelar Nota Fiscal Selecionada", "Informar entrada de Importação em Trânsito",
            "Transmitir NFe", "Buscar NFe", "Carta de Correção Eletrônica"},
           notas);
    mostra({"Descancelar Nota Fiscal Selecionada", "Inutilizar Número", "Identifica Denegadas"}, canc);
    cmdFil->setVisible(notas);
}

void TfrmNotaS::cboChange(QObject* Sender) {
    grd->setEnabled(false);
    Mostra(QStringLiteral("Descancelar Nota Fiscal Selecionada"), false);
    cmdFil->hide();
    Mostra(QStringLiteral("Pedido de compra"), false);
    const auto tipo = TipoListaNotas(qMax(0, cbo->currentIndex()));
    const bool porCombo = qobject_cast<QComboBox*>(Sender) != nullptr;
    const QDate hoje = DataHoraServidor.date();
    const auto resetaPainel = [this] {
        {
            const QSignalBlocker bloqueio(radFC);
            radFC->button(0)->setChecked(true);
        }
        edtFC->clear();
        edtNFC->clear();
        MostraFiltroPessoa(false);
        ResetaTipos();
    };
    int fonte = FontePreta;
    switch (tipo) {
    case TipoListaNotas::Notas:
        if (porCombo) DataInicial(hoje.addDays(-DiasNotas));
        panF->show();
        panD->show();
        Fundo(panD, QColor(0, 0, 160));
        break;
    case TipoListaNotas::Canceladas:
        if (porCombo) DataInicial(hoje.addDays(-DiasCanceladas));
        panD->show();
        Fundo(panD, QColor(200, 0, 0));
        panF->hide();
        resetaPainel();
        fonte = FonteVermelha;
        break;
    case TipoListaNotas::Orcamentos:
        cmdFil->setText(QStringLiteral("Filtrar Nota"));
        panD->hide();
        panF->hide();
        resetaPainel();
        break;
    }
    grd->CorFonteLinhaImpar = fonte;
    grd->CorFonteLinhaPar = fonte;

    const FiltroListaNotas filtro = FiltroAtual();
    selectAtual_ = SelectListaNotas(filtro);
    const QString consulta = ConsultaListaNotas(filtro);
    qG->setQuery(consulta, Bdfb->FDCon);
    if (qG->lastError().isValid()) throw ErroBanco(MensagemErroSQL(qG->lastError(), consulta));
    while (qG->canFetchMore())
        qG->fetchMore();
    // A read that failed after its first rows would show them as the whole list: told instead.
    if (const QSqlError erro = qG->query().lastError(); erro.isValid()) {
        qG->clear();
        throw ErroBanco(MensagemErroConsulta(erro));
    }
    MenusDaLista(tipo);
    grd->resizeColumnsToContents();
    if (Linhas() > 0) {
        const int primeira = grd->horizontalHeader()->logicalIndex(0);
        const bool ultima = tipo != TipoListaNotas::Orcamentos && !edtD->hasFocus();
        grd->setCurrentIndex(qG->index(ultima ? Linhas() - 1 : 0, primeira));
    }
    qGAfterScroll();
    grd->setEnabled(true);
}

void TfrmNotaS::cboELChange() {
    cboChange(nullptr);
}

void TfrmNotaS::qGAfterScroll() {
    const QModelIndex atual = grd->currentIndex();
    if (Linhas() == 0 || !atual.isValid()) {
        labCT->clear();
        labES->clear();
        return;
    }
    const QSqlRecord r = qG->record(atual.row());
    const int ct = r.value(QStringLiteral("NOT_CT")).toInt();
    labES->setText(ct > 199 ? QStringLiteral("Saída") : QStringLiteral("Entrada"));
    labCT->setText(TCfopClass::texto_label_no(r.value(QStringLiteral("NOT_TIPO")).toString().trimmed(), ct));
}

bool TfrmNotaS::Reposiciona(int not_id) {
    cboChange(nullptr);
    const bool achou =
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("NOT_ID"), QString::number(not_id), u'A');
    qGAfterScroll();
    return achou;
}

void TfrmNotaS::radFCClick() {
    edtFC->clear();
    edtNFC->clear();
    const QDate hoje = DataHoraServidor.date();
    if (radFC->checkedId() != 1) {
        MostraFiltroPessoa(false);
        DataInicial(hoje.addDays(-DiasNotas));
    } else {
        cmdFC->setText(QStringLiteral("Selecionar Pessoa"));
        labFC->setText(QStringLiteral("Pessoa"));
        MostraFiltroPessoa(true);
        int id = 0;
        if (LocalizaCliente(id, QStringLiteral("a Pessoa:"), QString(), false) == u'A') {
            {
                const QSignalBlocker bloqueio(radFC);
                radFC->button(0)->setChecked(true);
            }
            radFCClick();
            return;
        }
        edtFC->setText(QString::number(id));
        edtNFC->setText(TTab_CLIENTE::PNOME(id));
        DataInicial(hoje.addDays(-DiasPessoa));
    }
    ResetaTipos();
    cboChange(edtD);
}

void TfrmNotaS::cmdFCClick() {
    radFCClick();
}

void TfrmNotaS::clb1ClickCheck(QListWidget* lista, int item) {
    if (item < 0) return;
    const bool transito = lista == clb3 && item == 3 && clb3->item(3)->checkState() == Qt::Checked;
    if (transito) {
        for (QListWidget* l : {clb1, clb2, clb3}) {
            const QSignalBlocker bloqueio(l);
            for (int i = 0; i < 4; ++i)
                if (!(l == clb3 && i == 3)) l->item(i)->setCheckState(Qt::Unchecked);
        }
        const QSignalBlocker b1(clb1), b2(clb2);
        clb1->item(0)->setCheckState(Qt::Checked); // Compra
        clb1->item(1)->setCheckState(Qt::Checked); // Venda
        clb2->item(3)->setCheckState(Qt::Checked); // Outras
    } else {
        const QSignalBlocker bloqueio(clb3);
        clb3->item(3)->setCheckState(Qt::Unchecked);
    }
    cboChange(edtD);
}

bool TfrmNotaS::FiltroPorValor(const QString& pergunta, const QString& invalido, bool porId) {
    Moeda valor;
    if (!PedeValor(valor, pergunta, invalido, u'I', 0)) return false;
    const double v = valor.ParaDouble();
    if (v <= 0 || v > NumeroNotaMaximo) {
        MostraMensagem(invalido);
        return false;
    }
    const int n = static_cast<int>(v);
    grd->raise();
    const QString sql =
        porId ? QStringLiteral("select not_dh from notas where not_situacao=\"N\" and not_dh_c is null "
                               "and not_id=%1 order by not_dh")
                    .arg(n)
              : QStringLiteral("select not_id,not_dh from notas where not_situacao=\"N\" and not_dh_c "
                               "is null and not_num=%1 order by not_dh")
                    .arg(n);
    TNQuery q(sql);
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("Nota não encontrada."));
        return false;
    }
    ResetaTipos();
    {
        const QSignalBlocker bloqueio(radFC);
        radFC->button(0)->setChecked(true);
    }
    edtFC->clear();
    edtNFC->clear();
    MostraFiltroPessoa(false);
    DataInicial(q.FieldByName(QStringLiteral("NOT_DH")).AsDate());
    (porId ? NOT_ID_FIL : NOT_NUM_FIL) = n;
    cboChange(nullptr);
    return true;
}

void TfrmNotaS::FiltrarpeloNmero1Click() {
    FiltroPorValor(QStringLiteral("Digite o Número da Nota Procurada:"), QStringLiteral("Número Inválido."),
                   false);
}

void TfrmNotaS::FiltrarpeloID1Click() {
    FiltroPorValor(QStringLiteral("Digite o ID da Nota Procurada:"), QStringLiteral("ID Inválido."), true);
}

void TfrmNotaS::LimparFiltragem1Click() {
    NOT_ID_FIL = 0;
    NOT_NUM_FIL = 0;
    DataInicial(DataHoraServidor.date().addDays(-DiasNotas));
    cboChange(nullptr);
}
