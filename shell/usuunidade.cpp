#include "shell/usuunidade.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/frmtopo.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

int AdicionaUnidadeUsuario(int usuId, int speId) {
    const QString cnpj = Bdfb->SelectUmValor(QStringLiteral("select cnpj from sped_0140 where spe_id=") +
                                             QString::number(speId));
    // The unit is kept by its tax id; an establishment without one names no unit.
    if (cnpj.isEmpty()) {
        MostraMensagem(QStringLiteral("O estabelecimento escolhido não tem CNPJ."));
        return 0;
    }
    const QString repetidas =
        Bdfb->SelectUmValor(QStringLiteral("select count(*)from usuario_unidade where usu_id=") +
                            QString::number(usuId) + QStringLiteral(" and uu_cnpj=") + TextoSQL(cnpj));
    if (repetidas.isEmpty()) return 0;
    if (repetidas != u'0') {
        MostraMensagem(QStringLiteral("Essa unidade já pertence ao usuário."));
        return 0;
    }
    const int id = Bdfb->novo_id(QStringLiteral("USUARIO_UNIDADE"), QStringLiteral("UU_ID"));
    const bool gravou =
        GravaComando(QStringLiteral("INSERT INTO USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ)VALUES(") +
                     QString::number(id) + u',' + QString::number(usuId) + u',' + TextoSQL(cnpj) + u')');
    return gravou ? id : 0;
}

bool RemoveUnidadeUsuario(const RegistroLido& lido) {
    return ReivindicaRegistroLido(lido, QStringLiteral("DELETE FROM USUARIO_UNIDADE"));
}

TfrmUsuUnidade::TfrmUsuUnidade(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmUsuUnidade"));
    resize(620, 400);

    frmTopo = new TfrmTopo(this);
    frmTopo->labTopo->setText(QStringLiteral("Especificar Unidades"));

    labUsuario = new QLabel(this);
    labUsuario->setObjectName(QStringLiteral("labUsuario"));

    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));

    cmdAdicionar = new QPushButton(QStringLiteral("Adicionar Unidade"), this);
    cmdAdicionar->setObjectName(QStringLiteral("cmdAdicionar"));
    cmdAdicionar->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdRemover = new QPushButton(QStringLiteral("Remover Unidade"), this);
    cmdRemover->setObjectName(QStringLiteral("cmdRemover"));
    cmdRemover->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdFechar = new QPushButton(QStringLiteral("Fechar"), this);
    cmdFechar->setObjectName(QStringLiteral("cmdFechar"));
    cmdFechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton* botao : {cmdAdicionar, cmdRemover, cmdFechar})
        botao->setAutoDefault(false);

    connect(cmdAdicionar, &QPushButton::clicked, this, &TfrmUsuUnidade::cmdAdicionarClick);
    connect(cmdRemover, &QPushButton::clicked, this, &TfrmUsuUnidade::cmdRemoverClick);
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::close);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdAdicionar);
    botoes->addWidget(cmdRemover);
    botoes->addStretch();
    botoes->addWidget(cmdFechar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 10);
    corpo->addWidget(labUsuario);
    corpo->addWidget(grd, 1);
    corpo->addLayout(botoes);

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(0, 0, 0, 0);
    tudo->setSpacing(0);
    tudo->addWidget(frmTopo);
    tudo->addLayout(corpo, 1);
}

TfrmUsuUnidade::~TfrmUsuUnidade() = default;

void TfrmUsuUnidade::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The opener passes the user's code as the caption.
    if (!carregado_) Carrega(windowTitle().trimmed().toInt());
}

void TfrmUsuUnidade::Carrega(int usuario) {
    carregado_ = true;
    usuId = usuario;
    const QString nome = Bdfb->SelectUmValor(QStringLiteral("select usu_nome from usuario where usu_id=") +
                                             QString::number(usuId));
    labUsuario->setText(QStringLiteral("Usuário: ") + QString::number(usuId) + QStringLiteral(" - ") + nome);
    LeLista();
}

void TfrmUsuUnidade::LeLista() {
    // Only this user's units, each with the establishment that gave its tax id.
    const QString consulta =
        QStringLiteral("select u.UU_ID,u.USU_ID,u.UU_CNPJ,(select first 1 s.COD_EST from SPED_0140 s "
                       "where s.CNPJ=u.UU_CNPJ)as COD_EST from usuario_unidade u where u.USU_ID=") +
        QString::number(usuId) + QStringLiteral(" order by u.UU_ID");
    std::unique_ptr<QSqlQueryModel> novo;
    try {
        novo = TNQuery(consulta).CriaModelo(this);
    } catch (const ErroBanco& erro) {
        MostraMensagem(erro.Mensagem());
        return;
    }
    while (novo->canFetchMore())
        novo->fetchMore();
    const QStringList titulos{QStringLiteral("Código"), QStringLiteral("Usuário"), QStringLiteral("CNPJ"),
                              QStringLiteral("Estabelecimento")};
    for (int i = 0; i < titulos.size(); ++i)
        novo->setHeaderData(i, Qt::Horizontal, titulos[i]);

    QItemSelectionModel* selecaoAntiga = grd->selectionModel();
    grd->setModel(novo.get());
    delete selecaoAntiga;
    modelo_ = std::move(novo);
    grd->setColumnWidth(0, 70);
    grd->setColumnWidth(1, 70);
    grd->setColumnWidth(2, 140);
    grd->horizontalHeader()->setStretchLastSection(true);
}

int TfrmUsuUnidade::UnidadeSelecionada() const {
    const QModelIndex atual = grd->currentIndex();
    if (!modelo_ || !atual.isValid()) return 0;
    return modelo_->record(atual.row()).value(QStringLiteral("UU_ID")).toInt();
}

void TfrmUsuUnidade::PosicionaUnidade(int uuId) {
    if (!modelo_ || modelo_->rowCount() == 0) return;
    int linha = 0;
    for (int i = 0; i < modelo_->rowCount(); ++i)
        if (modelo_->record(i).value(QStringLiteral("UU_ID")).toInt() == uuId) linha = i;
    grd->setCurrentIndex(modelo_->index(linha, 0));
}

void TfrmUsuUnidade::cmdAdicionarClick() {
    if (!TestaDireito(0)) return;
    int speId = 0;
    const QChar resposta =
        Localiza(speId, QStringLiteral("spe_id"), QStringLiteral("cod_est"),
                 QStringLiteral("select spe_id,cod_est from sped_0140"), QStringLiteral("Escolha a unidade"));
    if (resposta == u'A' || speId == 0) return;
    const int uuId = AdicionaUnidadeUsuario(usuId, speId);
    if (uuId == 0) return;
    LeLista();
    PosicionaUnidade(uuId);
    grd->setFocus();
}

void TfrmUsuUnidade::cmdRemoverClick() {
    if (!TestaDireito(0)) return;
    const int uuId = UnidadeSelecionada();
    if (uuId == 0) return;
    const QString cnpj =
        modelo_->record(grd->currentIndex().row()).value(QStringLiteral("UU_CNPJ")).toString().trimmed();
    // The unit the question is about: one changed or deleted while it is up is not removed unseen.
    const RegistroLido lido(QStringLiteral("USUARIO_UNIDADE"), QStringLiteral("UU_ID"),
                            QString::number(uuId));
    if (!lido.Existe()) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        LeLista();
        return;
    }
    if (!PerguntaSN(QStringLiteral("Remover a unidade ") + cnpj + QStringLiteral(" deste usuário?"), FocoNao))
        return;
    RemoveUnidadeUsuario(lido);
    LeLista();
    grd->setFocus();
}
