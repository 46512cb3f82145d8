#include "notes/frmreferencias.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/devolucao_nota.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/frmdevolucao.h"
#include "notes/frmreferencias_regras.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_totais.h"
#include "shell/autorizacao_administrador.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <limits>

namespace {

// A purchase return's lines typed before the purchase was named take back the credit that purchase gave.
void RecalculaDevolucaoDeCompra(int not_id) {
    TNQuery q(QStringLiteral("select not_tipo,fis_cfop from notas where not_id=") + QString::number(not_id));
    if (!q.Eof() && q.Fields(0).AsString().trimmed() == u"DC")
        RecalculaPisCofinsNota(not_id, q.Fields(1).AsInteger());
}

} // namespace

TfrmNotasDocRef::TfrmNotasDocRef(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotasDocRef"));
    resize(760, 360);
    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Documentos fiscais referenciados"));
    grd = new TZorbDBGrid(this);
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdN = BotaoPapel(this, "cmdN", QStringLiteral("Inserir Nota Fiscal"), 1, QStyle::SP_FileDialogNewFolder);
    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    InformarIDnaNFe1 = pop->addAction(QStringLiteral("Informar ID na NFe"));
    InformarIDnaNFe1->setObjectName(QStringLiteral("InformarIDnaNFe1"));
    InformarchavedeacessonaNFe1 = pop->addAction(QStringLiteral("Informar chave de acesso na NFe"));
    InformarchavedeacessonaNFe1->setObjectName(QStringLiteral("InformarchavedeacessonaNFe1"));
    InformarNumeroNota1 = pop->addAction(QStringLiteral("Informar modelo, série e número da nota"));
    InformarNumeroNota1->setObjectName(QStringLiteral("InformarNumeroNota1"));
    Button2 = BotaoPapel(this, "Button2", QStringLiteral("Inserir Cupom Fiscal"), 1,
                         QStyle::SP_FileDialogNewFolder);
    Button4 = BotaoPapel(this, "Button4", QStringLiteral("Remover Registro"), 3, QStyle::SP_TrashIcon);
    Button3 = BotaoPapel(this, "Button3", QStringLiteral("Fechar"), 4, QStyle::SP_DialogCloseButton);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdN);
    botoes->addWidget(Button2);
    botoes->addWidget(Button4);
    botoes->addStretch();
    botoes->addWidget(Button3);
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 6);
    tudo->addWidget(frmTopo);
    tudo->addWidget(grd, 1);
    tudo->addLayout(botoes);

    connect(cmdN, &QPushButton::clicked, this,
            [this] { pop->popup(cmdN->mapToGlobal(QPoint(0, cmdN->height()))); });
    connect(InformarIDnaNFe1, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { InformarIDnaNFe1Click(); }); });
    connect(InformarchavedeacessonaNFe1, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { InformarchavedeacessonaNFe1Click(); }); });
    connect(InformarNumeroNota1, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { InformarNumeroNota1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button2Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button4Click(); }); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNotasDocRef::~TfrmNotasDocRef() {
    grd->setModel(nullptr);
}

void TfrmNotasDocRef::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmNotasDocRef::FormActivate() {
    Atualiza();
}

void TfrmNotasDocRef::Atualiza() {
    AbreNaGrade(*grd, q_,
                QStringLiteral("select * from notas_nfref where not_id=") + QString::number(not_id_local));
    const QStringList colunas = {QStringLiteral("REF_TIPO"), QStringLiteral("REF_ID_DOC"),
                                 QStringLiteral("REF_TEXTO")};
    const QStringList titulos = {QStringLiteral("Tipo"), QStringLiteral("ID Documento"),
                                 QStringLiteral("Dados do documento referenciado")};
    const QSqlRecord r = q_->record();
    for (int c = 0; c < r.count(); ++c) {
        const int k = colunas.indexOf(r.fieldName(c).toUpper());
        grd->setColumnHidden(c, k < 0);
        if (k >= 0) q_->setHeaderData(c, Qt::Horizontal, titulos[k]);
    }
    if (q_->rowCount() > 0) SelecionaLinha(0);
}

int TfrmNotasDocRef::Linhas() const {
    return q_ ? q_->rowCount() : 0;
}

void TfrmNotasDocRef::SelecionaLinha(int linha) {
    if (q_ && linha >= 0 && linha < q_->rowCount())
        grd->setCurrentIndex(q_->index(linha, q_->record().indexOf(QStringLiteral("REF_TIPO"))));
}

void TfrmNotasDocRef::InformarIDnaNFe1Click() {
    if (!ReferenciasAlteraveis(not_id_local)) return;
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Digite o ID da Nota Procurada:"), QStringLiteral("ID Inválido."),
                   u'I', 0))
        return;
    const qint64 id = valor.Bruto() / Moeda::Escala;
    if (id <= 0 || id > std::numeric_limits<int>::max()) {
        MostraMensagem(QStringLiteral("ID Inválido."));
        return;
    }
    ReferenciaNota(int(id));
}

void TfrmNotasDocRef::InformarNumeroNota1Click() {
    if (!ReferenciasAlteraveis(not_id_local)) return;
    // the widths the NF-e gives them: mod two digits, serie three, nNF nine
    int modelo = 0, serie = 0, numero = 0;
    if (!PedeInteiroNaFaixa(modelo, QStringLiteral("Informe o modelo da nota:"),
                            QStringLiteral("Modelo inválido."), 1, 99, 55) ||
        !PedeInteiroNaFaixa(serie, QStringLiteral("Informe a série da nota:"),
                            QStringLiteral("Série inválida."), 0, 999, 1) ||
        !PedeInteiroNaFaixa(numero, QStringLiteral("Informe o número da nota:"),
                            QStringLiteral("Número inválido."), 1, 999999999, 0))
        return;
    const int id = NotaPeloNumero(not_id_local, modelo, serie, numero);
    if (id == 0) {
        MostraMensagem(
            QStringLiteral("Nota não encontrada: nenhuma nota da pessoa desta nota tem o modelo ") +
            QString::number(modelo) + QStringLiteral(", a série ") + QString::number(serie) +
            QStringLiteral(" e o número ") + QString::number(numero) + u'.');
        return;
    }
    ReferenciaNota(id);
}

void TfrmNotasDocRef::ReferenciaNota(int id) {
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from notas_nfref where not_id=") +
                            QString::number(not_id_local) + QStringLiteral(" and ref_id_doc=") +
                            QString::number(id) +
                            // A coupon's id is no note's id: only note references count here.
                            QStringLiteral(" and ref_tipo in(\"NFE\",\"NF\")"))
            .toInt() != 0) {
        JaReferenciada(id);
        return;
    }
    bool inserida = false;
    const bool escrita = EscreveReferencias(
        not_id_local, [&](TransacaoBanco&) { inserida = InsereNFrefNota(not_id_local, id, false); });
    Atualiza();
    if (escrita && inserida) {
        RecalculaDevolucaoDeCompra(not_id_local);
        OfereceItensDevolvidos(not_id_local, id);
    }
}

void TfrmNotasDocRef::JaReferenciada(int id) {
    // The reference written and its items never taken (the window cancelled, the program ended): a return
    // still a quote is offered them again.
    if (id > 0 && DevolucaoEmOrcamento(not_id_local)) return OfereceItensDevolvidos(not_id_local, id);
    MostraMensagem(QStringLiteral("Este documento já está referenciado."));
}

void TfrmNotasDocRef::InformarchavedeacessonaNFe1Click() {
    if (!ReferenciasAlteraveis(not_id_local)) return;
    QString digitado;
    if (!PedeObs(QStringLiteral("Informe a chave de acesso da NFe:"), digitado)) return;
    const QString chave = NormalizaChaveAcesso(digitado);
    const QString recusa = ConfereChaveNFe(chave);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        return;
    }
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from notas_nfref where not_id=") +
                            QString::number(not_id_local) + QStringLiteral(" and ref_texto=") +
                            TextoSQL(chave))
            .toInt() != 0) {
        JaReferenciada(NotaPelaChave(chave));
        return;
    }
    const bool inserida = EscreveReferencias(
        not_id_local, [&](TransacaoBanco& t) { t.Executa(InsereNFrefChaveSQL(not_id_local, chave)); });
    Atualiza();
    if (inserida) {
        RecalculaDevolucaoDeCompra(not_id_local);
        OfereceItensDevolvidos(not_id_local, NotaPelaChave(chave));
    }
}

void TfrmNotasDocRef::Button2Click() {
    if (!ReferenciasAlteraveis(not_id_local)) return;
    const auto autorizacao =
        PedeAutorizacao(OperacaoGuardada::ReferenciarCupomFiscal, MotivoNota(not_id_local));
    if (!autorizacao) return;
    QString equipamento;
    if (Localiza2Texto(equipamento, Bdfb->FDCon, QStringLiteral("num_equip"), QStringLiteral("num_ns"),
                       QStringLiteral("select * from ecf_equip"), QStringLiteral("Selecione o Equipamento"),
                       false) != u'L')
        return;
    Moeda coo;
    if (!PedeValor(coo, QStringLiteral("Digite o COO"), QStringLiteral("Número inválido."), u'I', 0)) return;
    const qint64 numero = coo.Bruto() / Moeda::Escala;
    if (numero <= 0 || numero > std::numeric_limits<int>::max()) {
        MostraMensagem(QStringLiteral("COO Inválido."));
        return;
    }
    const QString equip = QString::number(equipamento.toInt());
    TNQuery q(QStringLiteral("select CF_Id,num_equip,cf_coo from ecf where num_equip=") + equip +
              QStringLiteral(" and cf_coo=") + QString::number(numero));
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("Cupom não encontrado."));
        return;
    }
    const QString insere =
        QStringLiteral("INSERT INTO NOTAS_NFREF(REF_ID,NOT_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO)VALUES(") +
        SQLProximoId(QStringLiteral("NOTAS_NFREF"), QStringLiteral("REF_ID")) + u',' +
        QString::number(not_id_local) + QStringLiteral(",\"ECF\",") +
        QString::number(q.FieldByName(QStringLiteral("CF_ID")).AsInteger()) + u',' +
        TextoSQL(QStringLiteral("Caixa: ") + equip + QStringLiteral("  Coo: ") +
                 q.FieldByName(QStringLiteral("CF_COO")).AsString().trimmed()) +
        u')';
    EscreveReferencias(not_id_local, [&](TransacaoBanco& t) { t.Executa(insere); });
    Atualiza();
}

void TfrmNotasDocRef::Button4Click() {
    if (!ReferenciasAlteraveis(not_id_local)) return;
    const QVariant chave = ValorLinhaAtual(grd, q_.get(), QStringLiteral("REF_ID"));
    if (!chave.isValid()) return;
    // The reference as the question shows it: changed or removed meanwhile, it stays.
    QString comoLida;
    {
        TNQuery q(QStringLiteral("select ref_tipo,ref_id_doc,ref_texto from NOTAS_NFREF where REF_ID=") +
                  QString::number(chave.toInt()));
        if (q.Eof()) return Atualiza();
        comoLida =
            QStringLiteral(" and coalesce(ref_tipo,\"\")=") + TextoSQL(q.Fields(0).AsString().trimmed()) +
            QStringLiteral(" and coalesce(ref_id_doc,0)=") + QString::number(q.Fields(1).AsInteger()) +
            QStringLiteral(" and coalesce(ref_texto,\"\")=") + TextoSQL(q.Fields(2).AsString().trimmed());
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o registro selecionado?"), FocoNao))
        return;
    EscreveReferencias(not_id_local, [&](TransacaoBanco& t) {
        t.Reivindica(
            QStringLiteral("delete from NOTAS_NFREF where REF_ID=") + QString::number(chave.toInt()) +
                QStringLiteral(" and not_id=") + QString::number(not_id_local) + comoLida,
            QStringLiteral("A referência foi alterada ou removida em outra estação. Nada foi removido."));
    });
    Atualiza();
}
