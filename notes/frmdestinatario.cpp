#include "notes/frmdestinatario.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/notas_dest.h"
#include "notes/notas_estados.h"
#include "registries/pessoa_cadastro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ConsumidorNaoIdentificado = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
// The consumer is typed into a quote: one confirmed or deleted meanwhile keeps what it went with.
const QString AindaOrcamento = QStringLiteral(" and coalesce(not_situacao,\"\")<>\"N\"");
const QString MsgNaoMaisOrcamento =
    QStringLiteral("Esta nota foi confirmada ou apagada em outra estação. Nada foi gravado.");
constexpr int PaisBrasil = 1058;

QString CodigoOuNulo(const QString& codigo) {
    bool ok = false;
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("NULL");
}

} // namespace

QString CidadeComparavel(const QString& cidade) {
    return RemoveAcentos(RemoveAspas(cidade.trimmed())).toUpper();
}

TfrmNotas_Dest::TfrmNotas_Dest(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotas_Dest"));
    setWindowTitle(QStringLiteral("Destinatário"));
    resize(700, 300);
    auto entrada = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        if (tamanho > 0) e->setMaxLength(tamanho);
        return e;
    };
    edtCPF_CNPF = entrada("edtCPF_CNPF", 18);
    edtXNOME = entrada("edtXNOME", 60);
    edtXLGR = entrada("edtXLGR", 60);
    edtNRO = entrada("edtNRO", 10);
    edtXCPL = entrada("edtXCPL", 60);
    edtXBAIRRO = entrada("edtXBAIRRO", 60);
    edtCMUN = entrada("edtCMUN", 0);
    cboXMUN = new QComboBox(this);
    cboXMUN->setObjectName(QStringLiteral("cboXMUN"));
    edtUF = entrada("edtUF", 2);
    edtCEP = entrada("edtCEP", 9);
    edtFONE = entrada("edtFONE", 14);
    edtIE = entrada("edtIE", 18);
    edtCPAIS = entrada("edtCPAIS", 0);
    edtXPAIS = entrada("edtXPAIS", 0);
    cmdA = BotaoPapel(this, "cmdA", QStringLiteral("Atualizar"), 2, QStyle::SP_BrowserReload);
    cmdCD = BotaoPapel(this, "cmdCD", QStringLiteral("Cadastrar Destinatário"), 1,
                       QStyle::SP_FileDialogNewFolder);
    cmdF = BotaoPapel(this, "cmdF", QStringLiteral("Fechar"), 4, QStyle::SP_DialogCloseButton);

    auto* grade = new QGridLayout;
    auto poe = [&](QWidget* campo, const char* rotulo, int linha, int coluna, int largura = 1) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(campo);
        grade->addWidget(l, linha, coluna, 1, largura);
        grade->addWidget(campo, linha + 1, coluna, 1, largura);
    };
    poe(edtCPF_CNPF, "CNPJ / CPF", 0, 0);
    poe(edtXNOME, "Nome / Razão Social", 0, 1, 3);
    poe(edtXLGR, "Logradouro", 2, 0, 2);
    poe(edtNRO, "Número", 2, 2);
    poe(edtXCPL, "Complemento", 2, 3);
    poe(edtXBAIRRO, "Bairro / Distrito", 4, 0);
    poe(edtCMUN, "Cod. Cidade", 4, 1);
    poe(cboXMUN, "Cidade", 4, 2);
    poe(edtUF, "UF", 4, 3);
    poe(edtCEP, "CEP", 6, 0);
    poe(edtFONE, "Fone/Fax", 6, 1);
    poe(edtIE, "Inscrição Estadual", 6, 2);
    poe(edtCPAIS, "Cod. País", 8, 0);
    poe(edtXPAIS, "País", 8, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdA);
    botoes->addWidget(cmdCD);
    botoes->addStretch();
    botoes->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addStretch();
    tudo->addLayout(botoes);

    for (QWidget* campo : findChildren<QLineEdit*>())
        Editavel(campo, false);
    Editavel(cboXMUN, false);
    Mostra(edtCPAIS, false);
    Mostra(edtXPAIS, false);
    cmdCD->hide();

    connect(cmdA, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdAClick(); }); });
    connect(cmdCD, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdCDClick(); }); });
    connect(cmdF, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { cmdFClick(); }); });
}

void TfrmNotas_Dest::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmNotas_Dest::Mostra(QWidget* campo, bool mostra) {
    campo->setHidden(!mostra);
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == campo) l->setHidden(!mostra);
}

void TfrmNotas_Dest::Editavel(QWidget* campo, bool editavel) {
    if (auto* e = qobject_cast<QLineEdit*>(campo)) {
        e->setReadOnly(!editavel);
        e->setFocusPolicy(editavel ? Qt::StrongFocus : Qt::NoFocus);
    } else {
        campo->setEnabled(editavel);
    }
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, editavel ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    campo->setPalette(p);
}

void TfrmNotas_Dest::FormActivate() {
    const QString nota = QString::number(not_id);
    TNQuery q(QStringLiteral(
                  "select DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,DEST_XCPL,DEST_XBAIRRO,DEST_CMUN,"
                  "DEST_XMUN,DEST_UF,DEST_CEP,DEST_CPAIS,DEST_FONE,DEST_IE from notas_dest where not_id=") +
              nota);
    auto le = [&q](const char* coluna) {
        return q.Eof() ? QString() : q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
    };
    edtCPF_CNPF->setText(FormataCPFCNPJ(le("DEST_CNPJ_CPF")));
    edtXNOME->setText(le("DEST_XNOME"));
    edtXLGR->setText(le("DEST_XLGR"));
    edtNRO->setText(le("DEST_NRO"));
    edtXCPL->setText(le("DEST_XCPL"));
    edtXBAIRRO->setText(le("DEST_XBAIRRO"));
    edtCMUN->setText(le("DEST_CMUN"));
    const QString cidade = le("DEST_XMUN");
    cboXMUN->clear();
    cboXMUN->addItem(cidade);
    cboXMUN->setCurrentIndex(0);
    edtUF->setText(le("DEST_UF"));
    edtCEP->setText(le("DEST_CEP"));
    edtCPAIS->setText(le("DEST_CPAIS"));
    edtFONE->setText(le("DEST_FONE"));
    edtIE->setText(le("DEST_IE"));

    const QString modelo =
        Bdfb->SelectUmValor(QStringLiteral("select not_modelo from notas where not_id=") + nota).trimmed();
    Mostra(edtIE, modelo != NotaCodigos::ModeloNFCe);
    const bool exterior = edtUF->text() == QLatin1String("EX");
    Mostra(edtCPAIS, exterior);
    Mostra(edtXPAIS, exterior);
    // A copy without a country code has no name to look up (an empty literal would fail the query).
    edtXPAIS->setText(exterior && !edtCPAIS->text().isEmpty()
                          ? Bdfb->SelectUmValor(QStringLiteral("select nome from ta_pais where codigo=") +
                                                TextoSQL(edtCPAIS->text()))
                          : QString());

    if (tipo == u'1') {
        cmdA->hide();
        cmdCD->show();
    } else if (tipo == u'2') {
        cmdA->show();
    } else if (tipo == u'3') {
        cmdA->setText(QStringLiteral("Salvar"));
        cmdF->setText(QStringLiteral("Cancelar"));
        for (QWidget* campo :
             {static_cast<QWidget*>(edtCPF_CNPF), static_cast<QWidget*>(edtXNOME),
              static_cast<QWidget*>(edtXLGR), static_cast<QWidget*>(edtNRO), static_cast<QWidget*>(edtXCPL),
              static_cast<QWidget*>(edtXBAIRRO), static_cast<QWidget*>(edtCEP),
              static_cast<QWidget*>(edtFONE), static_cast<QWidget*>(cboXMUN)})
            Editavel(campo, true);
        edtUF->setText(UFEmpresa);
        QStringList cidades;
        Bdfb->Consulta_Em_StringList(QStringLiteral("select nome from ta_cidade where uf=") +
                                         TextoSQL(UFEmpresa) + QStringLiteral(" order by 1"),
                                     &cidades);
        cboXMUN->clear();
        cboXMUN->addItems(cidades);
        const QString procurada =
            cidade.isEmpty()
                ? CidadeComparavel(Bdfb->SelectUmValor(QStringLiteral("select PRO_MUNICIPIO from config")))
                : CidadeComparavel(cidade);
        cboXMUN->setCurrentIndex(cidades.indexOf(procurada));
    }
}

void TfrmNotas_Dest::cmdAClick() {
    if (tipo == u'2') {
        TdmoB::Insere_Notas_Dest(not_id);
        FormActivate();
    } else if (tipo == u'3') {
        if (SalvaConsumidor()) accept();
    }
}

bool TfrmNotas_Dest::SalvaConsumidor() {
    const QString nota = QString::number(not_id);
    const QString documento = NormalizaCPFCNPJ(edtCPF_CNPF->text());
    if (documento.isEmpty()) {
        // The header and the copy together, on a quote still open.
        if (!EmTransacao([&](TransacaoBanco& t) {
                t.Reivindica(QStringLiteral("update notas set CF_CPF_CNPJ=null,") +
                                 CampoIgualTexto(QStringLiteral("CF_NOME"), ConsumidorNaoIdentificado) +
                                 QStringLiteral(",CF_IE=\"ISENTO\" where not_id=") + nota + AindaOrcamento,
                             MsgNaoMaisOrcamento);
                t.Executa(QStringLiteral("delete from notas_dest where not_id=") + nota);
            }))
            return false;
        MostraMensagem(QStringLiteral("Consumidor não identificado."));
        return true;
    }
    if (documento.size() == 14 ? !ValidaCNPJ(documento) : (documento.size() != 11 || !ValidaCPF(documento))) {
        MostraMensagem(documento.size() == 14 ? QStringLiteral("CNPJ Inválido.")
                                              : QStringLiteral("CPF Inválido."));
        return false;
    }
    const QString uf = UFEmpresa;
    const QString cidade = CidadeComparavel(cboXMUN->currentText());
    const QString codigo =
        Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_cidade where uf=") + TextoSQL(uf) +
                            QStringLiteral(" and nome=") + TextoSQL(cidade));
    edtCMUN->setText(codigo);
    // Without a city of the list the XML would carry no municipality: refused before anything is written.
    if (cidade.isEmpty() || codigo.isEmpty()) {
        MostraMensagem(QStringLiteral("Cidade não definida."));
        return false;
    }
    const QStringList valores = {
        TextoSQL(documento),
        TextoSQL(CortaTexto(edtXNOME->text(), 60)),
        TextoSQL(CortaTexto(edtXLGR->text(), 60)),
        TextoSQL(CortaTexto(edtNRO->text(), 10)),
        TextoSQL(CortaTexto(edtXCPL->text(), 60)),
        TextoSQL(CortaTexto(edtXBAIRRO->text(), 60)),
        CodigoOuNulo(codigo),
        TextoSQL(CortaTexto(cidade, 60)),
        TextoSQL(uf),
        TextoSQL(SoNumeros(edtCEP->text()).left(8)),
        QString::number(PaisBrasil),
        TextoSQL(CortaTexto(edtFONE->text(), 14)),
        QStringLiteral("\"ISENTO\""),
    };
    static const QStringList colunas = {
        QStringLiteral("DEST_CNPJ_CPF"), QStringLiteral("DEST_XNOME"), QStringLiteral("DEST_XLGR"),
        QStringLiteral("DEST_NRO"),      QStringLiteral("DEST_XCPL"),  QStringLiteral("DEST_XBAIRRO"),
        QStringLiteral("DEST_CMUN"),     QStringLiteral("DEST_XMUN"),  QStringLiteral("DEST_UF"),
        QStringLiteral("DEST_CEP"),      QStringLiteral("DEST_CPAIS"), QStringLiteral("DEST_FONE"),
        QStringLiteral("DEST_IE"),
    };
    // The copy (whatever another workstation stored meanwhile, the consumer typed here replaces it whole)
    // and the header together or not at all, on a quote still open.
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update notas set ") +
                         CampoIgualTexto(QStringLiteral("CF_CPF_CNPJ"), documento) + u',' +
                         CampoIgualTexto(QStringLiteral("CF_NOME"), CortaTexto(edtXNOME->text(), 100)) +
                         QStringLiteral(",CF_IE=\"ISENTO\" where not_id=") + nota + AindaOrcamento,
                     MsgNaoMaisOrcamento);
        t.Executa(QStringLiteral("UPDATE OR INSERT INTO NOTAS_DEST(NOT_ID,") + colunas.join(u',') +
                  QStringLiteral(")VALUES(") + nota + u',' + valores.join(u',') +
                  QStringLiteral(")MATCHING(NOT_ID)"));
    });
}

void TfrmNotas_Dest::cmdCDClick() {
    if (tipo != u'1') return;
    const QString documento = NormalizaCPFCNPJ(edtCPF_CNPF->text());
    edtCPF_CNPF->setText(documento);
    if (documento.isEmpty()) return;
    if (documento.size() == 11) {
        if (!ValidaCPF(documento)) {
            MostraMensagem(QStringLiteral("CPF Inválido."));
            return;
        }
    } else if (!ValidaCNPJ(documento)) {
        MostraMensagem(QStringLiteral("CNPJ Inválido."));
        return;
    }
    if (edtXLGR->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Logradouro não definido."));
        return;
    }
    const QString existente = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 P_ID from CLIENTE where P_CPF_CNPJ=") + TextoSQL(documento));
    if (!existente.isEmpty()) {
        MostraMensagem(QStringLiteral("Destinatário já cadastrado no código \"") + existente + u'"');
        return;
    }
    const QString ie = edtIE->text().trimmed();
    DadosPessoa p;
    p.nome = edtXNOME->text();
    p.cpfCnpj = documento;
    p.ie = ie.isEmpty() ? QStringLiteral("ISENTO") : ie;
    p.endereco = edtXLGR->text();
    p.nro = edtNRO->text();
    p.complemento = edtXCPL->text();
    p.bairro = edtXBAIRRO->text();
    p.cidade = cboXMUN->currentText();
    p.uf = edtUF->text();
    p.cep = edtCEP->text();
    p.tel = edtFONE->text();
    p.cadastro = p.abertura = QDateTime(DataHoraServidor.date(), QTime(0, 0));
    int outro = 0;
    if (!EmTransacao([&](TransacaoBanco& t) { outro = GravaDadosPessoa(t, p, true); })) return;
    if (outro != 0) {
        // registered on another workstation since the check above
        MostraMensagem(QStringLiteral("Destinatário já cadastrado no código \"") + QString::number(outro) +
                       u'"');
        return;
    }
    const int p_id = p.p_id;
    MostraMensagem(QStringLiteral("O destinatário foi cadastrado agora no código \"") +
                   QString::number(p_id) + u'"');
}

void TfrmNotas_Dest::cmdFClick() {
    reject();
}
