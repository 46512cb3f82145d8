#include "notes/frmnotas_cce.h"

#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/eventos_nota.h"
#include "notes/xml_nota_arquivos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

const QString CondicoesDeUso = QStringLiteral(
    "Condições de uso da Carta de Correção\r\rA Carta de Correção é disciplinada pelo parágrafo 1o-A do art. "
    "7o "
    "do Convênio S/N, de 15 de dezembro de 1970 e pode ser utilizada\rpara regularização de erro ocorrido na "
    "emissão de documento fiscal, desde que o erro não esteja relacionado com:\r           I - as variáveis "
    "que "
    "determinam o valor do imposto tais como: base de calculo, alíquota, diferença de preço, quantidade, "
    "valor\rda operação ou da prestação;\r           II - a correção de dados cadastrais que implique "
    "mudança do "
    "remetente ou do destinatário;\r           III - a data de emissão ou de saída.");

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmNotas_cce::TfrmNotas_cce(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotas_cce"));
    setWindowTitle(QStringLiteral("Carta de Correção Eletrônica"));
    resize(900, 600);
    edtCh = new QLineEdit(this);
    edtCh->setObjectName(QStringLiteral("edtCh"));
    edtCh->setReadOnly(true);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    edtT = new QPlainTextEdit(this);
    edtT->setObjectName(QStringLiteral("edtT"));
    edtT->setReadOnly(true);
    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setWordWrap(true);
    Button1 = Botao(this, "Button1", QStringLiteral("Criar Nova CC-e"));
    Button3 = Botao(this, "Button3", QStringLiteral("Salvar XML"));
    Button2 = Botao(this, "Button2", QStringLiteral("Fechar"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Chave de Acesso"), this));
    v->addWidget(edtCh);
    v->addWidget(grd, 1);
    v->addWidget(new QLabel(QStringLiteral("Texto da Carta de Correção selecionada"), this));
    v->addWidget(edtT);
    v->addWidget(lab);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Button1);
    botoes->addWidget(Button3);
    botoes->addStretch();
    botoes->addWidget(Button2);
    v->addLayout(botoes);

    connect(Button1, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { ExecutaProtegido([this] { Button3Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNotas_cce::~TfrmNotas_cce() = default;

void TfrmNotas_cce::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    lab->setText(QString(CondicoesDeUso).replace(u'\r', u'\n'));
    ExecutaProtegido([this] { CarregaLista(); });
}

int TfrmNotas_cce::Linhas() const {
    return qG ? qG->rowCount() : 0;
}

void TfrmNotas_cce::CarregaLista() {
    grd->setModel(nullptr);
    qG = TNQuery(QStringLiteral("select * from notas_cce where not_id=") + QString::number(not_id_local) +
                 QStringLiteral(" order by cce_num_ocor"))
             .CriaModelo(this);
    while (qG->canFetchMore())
        qG->fetchMore();
    grd->setModel(qG.get());
    const QSqlRecord r = qG->record();
    for (int c = 0; c < r.count(); ++c)
        grd->setColumnHidden(c, true);
    const std::pair<const char*, const char*> colunas[] = {{"CCE_NUM_OCOR", "Número Ocorrência"},
                                                           {"CCE_PROTOOLO", "Protocolo"},
                                                           {"CCE_DH_P", "Data Hora Protocolo"}};
    for (const auto& [campo, titulo] : colunas) {
        const int c = r.indexOf(QLatin1String(campo));
        if (c < 0) continue;
        grd->setColumnHidden(c, false);
        qG->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(titulo));
    }
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MostraTexto(); });
    if (Linhas() > 0)
        grd->setCurrentIndex(qG->index(Linhas() - 1, r.indexOf(QStringLiteral("CCE_NUM_OCOR"))));
    MostraTexto();
}

void TfrmNotas_cce::MostraTexto() {
    const QModelIndex atual = grd->currentIndex();
    if (!atual.isValid()) {
        edtT->clear();
        return;
    }
    edtT->setPlainText(qG->record(atual.row()).value(QStringLiteral("CCE_TEXTO")).toString().left(1000));
}

void TfrmNotas_cce::Button1Click() {
    QStringList linhas;
    if (!PedeStringList(
            QStringLiteral("Digite o Texto da Carta de Correção (mínimo 15 e máximo 1000 caracteres):"),
            linhas))
        linhas.clear();
    if (linhas.isEmpty()) {
        MostraMensagem(QStringLiteral("Texto da Carta de Correção inválido. (0 linhas)"));
        return;
    }
    QString texto;
    for (const QString& l : linhas)
        texto += l.trimmed() + u' ';
    texto = RemoveCaracteresEspeciais(texto.trimmed()).toUpper();
    const QString recusa = CriticaTextoCCe(texto);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        return;
    }
    if (TModNotaEventos::EnviaCCe3(not_id_local, texto)) CarregaLista();
}

void TfrmNotas_cce::Button3Click() {
    if (Linhas() == 0) return;
    const int ultima = Linhas() - 1;
    grd->setCurrentIndex(qG->index(ultima, grd->currentIndex().isValid() ? grd->currentIndex().column() : 0));
    const QString id = qG->record(ultima).value(QStringLiteral("CCE_ID")).toString();
    const QString escolhido = EscolheArquivoSalvarXML(QStringLiteral("xml.xml"));
    if (escolhido.isEmpty()) return;
    QStringList xml;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS_CCE"), QStringLiteral("CCE_ID"), QStringLiteral("CCE_XML"), id,
                        xml);
    const QString arquivo =
        PastaDoArquivo(escolhido) + edtCh->text().trimmed() + QStringLiteral("-env-cce.xml");
    if (!SalvaListaArquivo(arquivo, xml))
        AvisaArquivoNaoGravado(arquivo,
                               QStringLiteral("A carta de correção continua guardada no banco de dados."));
}
