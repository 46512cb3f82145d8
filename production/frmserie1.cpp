#include "production/frmserie1.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "core/rotina_em_curso.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int DireitoDefineNS = 57; // USU_D_NS

QLineEdit* Numero(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(90);
    return e;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& caption) {
    auto* b = new QPushButton(caption, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

bool TeclaEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

TfrmNSerie1::TfrmNSerie1(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNSerie1"));
    setWindowTitle(QStringLiteral("Números de Série"));
    setFont(FonteSansSerif(12, false));

    labES = new QLabel(this);
    labES->setObjectName(QStringLiteral("labES"));
    labES->setFont(FonteSansSerif(16, true));
    labES->setAlignment(Qt::AlignCenter);
    labES->setStyleSheet(QStringLiteral("background:#000080;color:white;padding:4px"));
    labM = new QLabel(this);
    labM->setObjectName(QStringLiteral("labM"));
    labM->setFont(FonteSansSerif(12, true));
    edtM = new QLineEdit(this);
    edtM->setObjectName(QStringLiteral("edtM"));
    edtM->setReadOnly(true);
    edtM->setFixedWidth(160);
    edtDM = new QLineEdit(this);
    edtDM->setObjectName(QStringLiteral("edtDM"));
    edtDM->setReadOnly(true);
    edtDM->setMinimumWidth(320);
    Button2 = Botao(this, "Button2", QStringLiteral("<<"));
    cmdProx = Botao(this, "cmdProx", QStringLiteral(">>"));
    edtQT = Numero(this, "edtQT");
    edtQI = Numero(this, "edtQI");
    edtQF = Numero(this, "edtQF");
    edtI = new QLineEdit(this);
    edtI->setObjectName(QStringLiteral("edtI"));
    edtF = new QLineEdit(this);
    edtF->setObjectName(QStringLiteral("edtF"));
    for (QLineEdit* e : {edtI, edtF}) {
        ForcaMaiusculas(e);
        e->setFixedWidth(230);
        e->installEventFilter(this);
    }
    labF = new QLabel(QStringLiteral("NS Final"), this);
    cmdC = Botao(this, "cmdC", QStringLiteral("Ok"));
    radE = new QGroupBox(QStringLiteral("Exibir Definidos"), this);
    radE->setObjectName(QStringLiteral("radE"));
    radSelecionado = new QRadioButton(QStringLiteral("Material Selecionado"), radE);
    radTodos = new QRadioButton(QStringLiteral("Todos"), radE);
    radSelecionado->setChecked(true);
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(radSelecionado, 0);
    grupo->addButton(radTodos, 1);
    auto* radLayout = new QVBoxLayout(radE);
    radLayout->addWidget(radSelecionado);
    radLayout->addWidget(radTodos);
    cmdAS = Botao(this, "cmdAS", QStringLiteral("Remover Selecionado"));
    cmdAT = Botao(this, "cmdAT", QStringLiteral("Remover Todos"));
    cmdF = Botao(this, "cmdF", QStringLiteral("&Fechar"));
    lbxM = new QListWidget(this);
    lbxM->setObjectName(QStringLiteral("lbxM"));
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPixelSize(12);
    lbxM->setFont(fixa);
    lbxM->setMinimumSize(520, 300);
    auto* cabecalho = new QLabel(QStringLiteral("Material             Série                      NS"), this);
    cabecalho->setFont(fixa);
    m = new QPlainTextEdit(this);
    m->setObjectName(QStringLiteral("m"));
    m->setFixedWidth(200);
    m->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);

    auto* linhaMat = new QHBoxLayout;
    linhaMat->addWidget(edtM);
    linhaMat->addWidget(edtDM, 1);
    linhaMat->addWidget(Button2);
    linhaMat->addWidget(cmdProx);
    auto* quantidades = new QGridLayout;
    const std::pair<const char*, QLineEdit*> qtds[] = {
        {"Qtd. Total", edtQT}, {"Qtd. Informada", edtQI}, {"Qtd. Falta Inf.", edtQF}};
    int col = 0;
    for (const auto& [caption, edit] : qtds) {
        quantidades->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, col);
        quantidades->addWidget(edit, 1, col++);
    }
    quantidades->setColumnStretch(col, 1);
    auto* entrada = new QGridLayout;
    entrada->addWidget(new QLabel(QStringLiteral("NS Inicial"), this), 0, 0);
    entrada->addWidget(labF, 0, 1);
    entrada->addWidget(edtI, 1, 0);
    entrada->addWidget(edtF, 1, 1);
    entrada->addWidget(cmdC, 1, 2);
    entrada->setColumnStretch(3, 1);
    auto* lista = new QVBoxLayout;
    lista->addWidget(cabecalho);
    lista->addWidget(lbxM, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(m);
    corpo->addLayout(lista, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(radE);
    botoes->addStretch();
    botoes->addWidget(cmdAS);
    botoes->addWidget(cmdAT);
    botoes->addSpacing(30);
    botoes->addWidget(cmdF);
    auto* tela = new QVBoxLayout(this);
    tela->addWidget(labES);
    tela->addWidget(labM);
    tela->addLayout(linhaMat);
    tela->addLayout(quantidades);
    tela->addLayout(entrada);
    tela->addLayout(corpo, 1);
    tela->addLayout(botoes);

    const auto liga = [this](QPushButton* b, void (TfrmNSerie1::*acao)()) {
        connect(b, &QPushButton::clicked, this,
                [this, acao] { ExecutaProtegido([this, acao] { (this->*acao)(); }); });
    };
    liga(cmdProx, &TfrmNSerie1::cmdProxClick);
    liga(Button2, &TfrmNSerie1::Button2Click);
    liga(cmdC, &TfrmNSerie1::cmdCClick);
    liga(cmdAS, &TfrmNSerie1::cmdASClick);
    liga(cmdAT, &TfrmNSerie1::cmdATClick);
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    connect(grupo, &QButtonGroup::idClicked, this, [this] {
        ExecutaProtegido([this] { AtualizaLista(); });
        edtI->setFocus();
    });
    connect(Timer1, &QTimer::timeout, this, [this] { ExecutaProtegido([this] { Timer1Timer(); }); });
}

void TfrmNSerie1::Prepara(const DocumentoNS& documento, std::vector<MaterialNS> materiais,
                          const QStringList& lista) {
    doc = documento;
    mat_ns = std::move(materiais);
    ns_lote = lista;
    preparado_ = true;
    labES->setText((doc.ent_sai == u'E' ? QStringLiteral("Entrada") : QStringLiteral("Saida")) +
                   (doc.Nota() ? QStringLiteral(" Via Nota") : QStringLiteral(" Via Lote")));
    cmdAS->setEnabled(!doc.soconsulta);
    cmdAT->setEnabled(!doc.soconsulta);
    edtI->setReadOnly(doc.soconsulta);
    edtF->setReadOnly(doc.soconsulta);
}

void TfrmNSerie1::PreparaDasPropriedades() {
    const auto letra = [this](const char* nome, QChar padrao) {
        const QString t = property(nome).toString();
        return t.isEmpty() ? padrao : t.front();
    };
    DocumentoNS d;
    d.not_id = property("not_id").toInt();
    d.lop_id = property("lop_id").toInt();
    d.ns_sit_i = letra("ns_sit_i", u' ');
    d.ns_sit_f = letra("ns_sit_f", u'0');
    d.ent_sai = letra("ent_sai", u'E');
    d.soconsulta = property("soconsulta").toBool();
    Prepara(d, MateriaisDoDocumento(d.not_id, d.lop_id), property("ns_lote").toStringList());
}

void TfrmNSerie1::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] { FormActivate(); });
}

void TfrmNSerie1::FormActivate() {
    if (!preparado_) PreparaDasPropriedades();
    indexMat = 0;
    if (mat_ns.empty()) {
        // Opened by name for a document with nothing to enter.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    MostraMaterial();
    Timer1->start();
}

int TfrmNSerie1::Falta() const {
    return InteiroDigitado(edtQF->text());
}

void TfrmNSerie1::MostraMaterial() {
    const MaterialNS& mat = MaterialAtual();
    edtM->setText(mat.mat_id);
    edtDM->setText(TdmoB::MATDESCRICAO(mat.mat_id));
    edtQT->setText(QString::number(mat.quant));
    switch (mat.tipo.unicode()) {
    case u'C':
        labM->setText(QStringLiteral("Ítem da Série de Componentes"));
        break;
    case u'P':
        labM->setText(QStringLiteral("Ítem da Série de Produtos"));
        break;
    case u'F':
        labM->setText(QStringLiteral("Ítem da Série de Fabricantes"));
        break;
    default:
        labM->setText(QStringLiteral("Ítem da Série de Produtos Alfa"));
    }
    const bool numerico = mat.tipo == u'C' || mat.tipo == u'P';
    edtF->setVisible(numerico);
    labF->setVisible(numerico);
    edtI->setMaxLength(numerico ? 14 : mat.tipo == u'F' ? 30 : 21);
    AtualizaLista();
}

void TfrmNSerie1::AtualizaLista() {
    const QString mat_id = MaterialAtual().mat_id;
    const QStringList linhas = SeriesDefinidas(doc, radTodos->isChecked() ? QString() : mat_id);
    lbxM->clear();
    lbxM->addItems(linhas);
    const int informados = ContaDefinidos(linhas, mat_id);
    edtQI->setText(QString::number(informados));
    const int falta = MaterialAtual().quant - informados;
    edtQF->setText(QString::number(falta));
    edtQF->setStyleSheet(falta < 0 ? QStringLiteral("background:red") : QStringLiteral("background:silver"));
}

void TfrmNSerie1::cmdProxClick() {
    if (indexMat + 1 >= static_cast<int>(mat_ns.size())) return;
    ++indexMat;
    MostraMaterial();
}

void TfrmNSerie1::Button2Click() {
    if (indexMat == 0) return;
    --indexMat;
    MostraMaterial();
}

void TfrmNSerie1::AvancaSeCompleto() {
    if (Falta() == 0) cmdProxClick();
}

void TfrmNSerie1::Aplica(DestinoCampos destino) {
    switch (destino) {
    case DestinoCampos::Limpa:
        edtI->clear();
        edtF->clear();
        edtI->setFocus();
        AtualizaLista();
        AvancaSeCompleto();
        break;
    case DestinoCampos::LimpaInicial:
        edtI->clear();
        break;
    case DestinoCampos::VaiParaFinal:
        // Alphanumeric serials have no "NS Final".
        if (!edtF->isHidden()) edtF->setFocus();
        break;
    case DestinoCampos::Mantem:
        break;
    }
}

void TfrmNSerie1::edtIEnter() {
    if (doc.soconsulta) return;
    const MaterialNS& mat = MaterialAtual();
    if (mat.tipo == u'F')
        Aplica(EntraFabricante(doc, mat.mat_id, edtI->text(), Falta()));
    else
        Aplica(EntraInicialNumerica(edtI->text()));
}

void TfrmNSerie1::edtFEnter() {
    if (doc.soconsulta) return;
    const MaterialNS& mat = MaterialAtual();
    Aplica(EntraIntervalo(doc, mat.mat_id, mat.tipo, edtI->text(), edtF->text(), Falta()));
}

void TfrmNSerie1::ProcessaMemo() {
    const QStringList linhas = m->toPlainText().split(u'\n');
    for (const QString& bruta : linhas) {
        const QString linha = RemoveCaracteresEspeciais(bruta).trimmed();
        // A blank line (the scanner's last line break) is no serial at all.
        if (linha.isEmpty()) continue;
        const QChar tipo = MaterialAtual().tipo;
        edtI->setText(linha);
        edtIEnter();
        // A line refused as "NS Inicial" is not submitted again as a range.
        if ((tipo == u'C' || tipo == u'P') && !edtI->text().isEmpty()) {
            edtF->setText(linha);
            edtFEnter();
        }
    }
}

void TfrmNSerie1::cmdCClick() {
    // "Ok" takes the memo's serials; with nothing there, what was typed in the two fields, as Enter in
    // the last of them would.
    if (m->toPlainText().trimmed().isEmpty()) {
        m->clear();
        if (edtI->text().trimmed().isEmpty() || doc.soconsulta) return;
        if (edtF->isHidden())
            edtIEnter();
        else
            edtFEnter();
        return;
    }
    ProcessaMemo();
    m->clear();
    m->setFocus();
}

void TfrmNSerie1::RemoveLinha(int linha) {
    if (RemoveDefinicao(doc, lbxM->item(linha)->text())) delete lbxM->takeItem(linha);
}

void TfrmNSerie1::cmdASClick() {
    const int linha = lbxM->currentRow();
    if (linha < 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover a definição do NS selecionado?"), FocoNao))
        return;
    RemoveLinha(linha);
    AtualizaLista();
    edtI->setFocus();
}

void TfrmNSerie1::cmdATClick() {
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja remover a definição de todos os Numeros de Série?"),
            FocoNao))
        return;
    QStringList linhas;
    for (int linha = 0; linha < lbxM->count(); ++linha)
        linhas << lbxM->item(linha)->text();
    RemoveDefinicoes(doc, linhas);
    AtualizaLista();
}

void TfrmNSerie1::Timer1Timer() {
    // The batch's writes would join the transaction of the routine under way: the next tick does them.
    if (RotinaEmCurso()) return;
    Timer1->stop();
    if (ns_lote.isEmpty()) return;
    if (ns_lote.front().trimmed() == u'R') {
        m->setPlainText(ns_lote.mid(1).join(u'\n'));
        ProcessaMemo();
        m->clear();
        accept();
        return;
    }
    const bool componentes = ns_lote.front().trimmed() == u'C';
    ns_lote_mat.clear();
    ns_lote_mat << QString();
    for (qsizetype i = 1; i < ns_lote.size(); ++i) {
        const QString serie = SoNumeros(ns_lote[i]);
        if (serie.isEmpty()) {
            // Matches no material, so the line is skipped.
            ns_lote_mat << QStringLiteral(";;;;;;;;;;");
            continue;
        }
        ns_lote_mat << Bdfb->SelectUmValor(
            componentes
                ? QStringLiteral("select m.MAT_ID from NS_COMP s join MATERIAIS m on m.MAT_PK=s.MAT_PK "
                                 "where s.NSC_ID=") +
                      serie
                : QStringLiteral("select m.MAT_ID from NS_PROD s join MATERIAIS m on m.MAT_PK=s.MAT_PK "
                                 "where s.NSP_ID=") +
                      serie);
    }
    const auto percorre = [this] {
        for (qsizetype i = ns_lote.size() - 1; i >= 1; --i) {
            if (edtQF->text() == u'0') break;
            if (ns_lote_mat[i].compare(MaterialAtual().mat_id, Qt::CaseInsensitive) != 0) continue;
            edtI->setText(ns_lote[i].trimmed());
            edtF->setText(ns_lote[i].trimmed());
            const int antes = indexMat;
            edtFEnter();
            // The entry moved on by itself once the material was complete.
            if (indexMat != antes) break;
        }
    };
    const int ultimo = static_cast<int>(mat_ns.size()) - 1;
    while (indexMat < ultimo) {
        const int antes = indexMat;
        percorre();
        if (indexMat == antes) cmdProxClick();
    }
    if (edtQF->text() != u'0') percorre();
    accept();
}

bool TfrmNSerie1::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (alvo == m) {
        if (!TeclaEnter(k)) return false;
        ExecutaProtegido([this] { cmdCClick(); });
        return true;
    }
    if (alvo != edtI && alvo != edtF) return QDialog::eventFilter(alvo, evento);
    if (TeclaEnter(k)) {
        ExecutaProtegido([this, alvo] { alvo == edtI ? edtIEnter() : edtFEnter(); });
        return true;
    }
    // Manufacturer serials take any key; numbers only digits, Backspace and editing keys.
    if (alvo == edtI && !mat_ns.empty() && MaterialAtual().tipo == u'F') return false;
    const QString t = k->text();
    if (t.isEmpty() || k->key() == Qt::Key_Backspace) return false;
    return !(t.size() == 1 && t.front().isDigit() && t.front().unicode() < 128);
}

namespace TdmoB {

void DefineNS1(int not_id_l, int lop_id_l, QChar ns__situacao_i, QChar ns__situacao_f, QChar Ent_Sai_l,
               bool soconsulta, const QStringList& ns_lote_l) {
    if (not_id_l == 0 && lop_id_l == 0) return;
    std::vector<MaterialNS> materiais = MateriaisDoDocumento(not_id_l, lop_id_l);
    if (materiais.empty()) return;
    DocumentoNS d;
    d.not_id = not_id_l;
    d.lop_id = lop_id_l;
    d.ns_sit_i = ns__situacao_i;
    d.ns_sit_f = ns__situacao_f;
    d.ent_sai = Ent_Sai_l;
    d.soconsulta = soconsulta;
    AbreFormModal(
        [&]() -> std::unique_ptr<QDialog> {
            auto tela = std::make_unique<TfrmNSerie1>();
            tela->Prepara(d, materiais, ns_lote_l);
            return tela;
        },
        QStringLiteral("Números de Série"));
}

void DefineNSLote(int lop_id) {
    if (lop_id <= 0 || !TestaDireito(DireitoDefineNS)) return;
    QStringList situacao, quant, posse;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select LOP_SITUACAO,LOP_QUANT,LOP_POSSE from LOTEP where LOP_ID=%1").arg(lop_id),
        &situacao, &quant, &posse);
    if (situacao.isEmpty() || situacao.front() == u'C') return;
    if (quant.front().replace(u',', u'.').toDouble() < 1) return;
    DefineNS1(0, lop_id, u' ', posse.front() == u'V' ? u'E' : u'0', u'E', false);
}

} // namespace TdmoB
