/*
 * Lets the user query serial numbers and create, return, issue, delete or amend them outside the
 * usual documents. A query takes the chosen radio button and the text in edtC to a SerieConsultas
 * list or a RelatoriosNS hook. An action button stores its mode in opA and opens the panel pan,
 * where choosing a material sets serieA; those two fields decide the title, the document fields
 * and which serial boxes are usable. Serials gather one per line in the memo m, and confirming
 * packs the panel into a SerieAvulsa::Painel to be checked, applied and reported. The material
 * must therefore be chosen before anything is confirmed.
 */
#include "production/frmnseriec.h"
#include "production/telas_serie_apoio.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/relatorioweb.h"
#include "core/rotina_em_curso.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "production/movimentos_avulsos.h"
#include "production/serie_avulsa.h"
#include "production/serie_consultas.h"
#include "production/serie_manutencao.h"
#include "stock/dmob_estoque.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Radio buttons under one parent exclude each other, so the parent passed here decides the group:
// the query options under one box and the document options under another never uncheck each other.
QRadioButton* Opcao(QWidget* pai, const char* nome, const QString& texto) {
    auto* r = new QRadioButton(texto, pai);
    r->setObjectName(QLatin1String(nome));
    return r;
}

} // namespace

TfrmNSerieC::TfrmNSerieC(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNSerieC"));
    setWindowTitle(QStringLiteral("Consulta de Números de Série"));
    resize(640, 460);
    auto* banner = new QLabel(QStringLiteral("Consulta de Números de Série"), this);

    grupos = new QWidget(this);
    auto* consultar = new QGroupBox(QStringLiteral("Consultar por"), grupos);
    rad1 = Opcao(consultar, "rad1", QStringLiteral("Nº Série Componente"));
    rad2 = Opcao(consultar, "rad2", QStringLiteral("Nº Série Produto"));
    rad8 = Opcao(consultar, "rad8", QStringLiteral("Nº Série Fabicante"));
    rad3 = Opcao(consultar, "rad3", QStringLiteral("ID de Nota Fiscal"));
    rad4 = Opcao(consultar, "rad4", QStringLiteral("Lote de Produção"));
    rad6 = Opcao(consultar, "rad6", QStringLiteral("Movimentação Avulsa"));
    rad5 = Opcao(consultar, "rad5", QStringLiteral("Material em Estoque"));
    rad7 = Opcao(consultar, "rad7", QStringLiteral("Todos de Um Material"));
    rad1->setChecked(true);
    edtC = CaixaNomeada(consultar, "edtC", false);
    ForcaMaiusculas(edtC);
    cmdCon = BotaoNomeado(consultar, "cmdCon", QStringLiteral("Consultar"));
    auto* g = new QGridLayout(consultar);
    // The two arrays are read in step, one pair per grid row: row 0 holds rad1 and rad4, row 3
    // holds rad3 and rad7. Both must keep the four entries the loop counts.
    QRadioButton* esquerda[] = {rad1, rad2, rad8, rad3};
    QRadioButton* direita[] = {rad4, rad6, rad5, rad7};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(esquerda[i], i, 0);
        g->addWidget(direita[i], i, 1);
    }
    g->addWidget(edtC, 4, 0);
    g->addWidget(cmdCon, 4, 1);

    auto* avulso = new QGroupBox(QStringLiteral("Acesso Avulso"), grupos);
    BitBtn1 = BotaoNomeado(avulso, "BitBtn1", QStringLiteral("Criar NS"));
    BitBtn3 = BotaoNomeado(avulso, "BitBtn3", QStringLiteral("Retorno NS"));
    BitBtn2 = BotaoNomeado(avulso, "BitBtn2", QStringLiteral("Saída NS"));
    BitBtn7 = BotaoNomeado(avulso, "BitBtn7", QStringLiteral("Apagar NS"));
    BitBtn4 = BotaoNomeado(avulso, "BitBtn4", QStringLiteral("Alterar Entrada NS"));
    BitBtn5 = BotaoNomeado(avulso, "BitBtn5", QStringLiteral("Alterar Saida NS"));
    auto* a = new QVBoxLayout(avulso);
    for (QPushButton* b : {BitBtn1, BitBtn3, BitBtn2, BitBtn7, BitBtn4, BitBtn5})
        a->addWidget(b);
    auto* lg = new QHBoxLayout(grupos);
    lg->addWidget(consultar, 1);
    lg->addWidget(avulso);

    BitBtn6 = BotaoNomeado(this, "BitBtn6", QStringLiteral("Movimentações"));
    cmdF = BotaoNomeado(this, "cmdF", QStringLiteral("&Fechar"));

    pan = new QWidget(this);
    pan->setObjectName(QStringLiteral("pan"));
    lab = new QLabel(pan);
    lab->setObjectName(QStringLiteral("lab"));
    cmdMat = BotaoNomeado(pan, "cmdMat", QStringLiteral("Selecionar Produto"));
    edtM = CaixaNomeada(pan, "edtM", true);
    edtDe = CaixaNomeada(pan, "edtDe", true);
    edtNSI = CaixaNomeada(pan, "edtNSI", false);
    edtNSF = CaixaNomeada(pan, "edtNSF", false);
    m = new QPlainTextEdit(pan);
    m->setObjectName(QStringLiteral("m"));
    radE = new QGroupBox(pan);
    radE->setObjectName(QStringLiteral("radE"));
    radNota = Opcao(radE, "radNota", QStringLiteral("Nota"));
    radLote = Opcao(radE, "radLote", QStringLiteral("Lote"));
    radAvulso = Opcao(radE, "radAvulso", QStringLiteral("Avulso"));
    auto* re = new QVBoxLayout(radE);
    re->addWidget(radNota);
    re->addWidget(radLote);
    re->addWidget(radAvulso);
    labEnt = new QLabel(QStringLiteral("ID Nota de Entrada"), pan);
    edtEnt = CaixaNomeada(pan, "edtEnt", false);
    cmdOk = BotaoNomeado(pan, "cmdOk", QStringLiteral("Confirmar"));
    cmdC = BotaoNomeado(pan, "cmdC", QStringLiteral("Cancelar"));
    auto* pg = new QGridLayout(pan);
    pg->addWidget(lab, 0, 0, 1, 3);
    pg->addWidget(cmdMat, 1, 0);
    pg->addWidget(new QLabel(QStringLiteral("Código Material"), pan), 2, 0);
    pg->addWidget(edtM, 2, 1);
    pg->addWidget(edtDe, 2, 2);
    pg->addWidget(new QLabel(QStringLiteral("Nº Série Inicial"), pan), 3, 0);
    pg->addWidget(edtNSI, 3, 1);
    pg->addWidget(new QLabel(QStringLiteral("Nº Série Final"), pan), 4, 0);
    pg->addWidget(edtNSF, 4, 1);
    pg->addWidget(m, 3, 2, 4, 1);
    pg->addWidget(radE, 5, 0, 1, 2);
    pg->addWidget(labEnt, 6, 0);
    pg->addWidget(edtEnt, 6, 1);
    pg->addWidget(cmdOk, 7, 1);
    pg->addWidget(cmdC, 7, 2);
    // The panel stays hidden until AcessoAvulso shows it, and its hidden state later tells whether
    // a material was chosen.
    pan->hide();

    mm = new QPlainTextEdit(this);
    mm->setObjectName(QStringLiteral("mm"));
    Button2 = BotaoNomeado(this, "Button2", QStringLiteral("Button2"));
    // The bulk issue memo and its button take no room in the layout until F10 shows them through
    // MostraSaidaEmMassa.
    mm->hide();
    Button2->hide();

    PopupMenu1 = new QMenu(this);
    Validar1 = PopupMenu1->addAction(QStringLiteral("Validar"));

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(BitBtn6);
    rodape->addStretch();
    rodape->addWidget(cmdF);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(banner);
    tudo->addWidget(grupos);
    tudo->addWidget(pan);
    tudo->addLayout(rodape);
    tudo->addWidget(mm);
    tudo->addWidget(Button2);

    // Runs each button's action inside ExecutaProtegido. The action is captured by value because
    // the slot outlives this constructor, while the lambda passed in is only a temporary.
    auto liga = [this](QPushButton* b, auto acao) {
        connect(b, &QPushButton::clicked, this, [acao] { ExecutaProtegido(acao); });
    };
    liga(cmdCon, [this] { cmdConClick(); });
    liga(BitBtn6, [this] { BitBtn6Click(); });
    liga(BitBtn1, [this] { AcessoAvulso(u'C'); });
    liga(BitBtn2, [this] { AcessoAvulso(u'S'); });
    liga(BitBtn3, [this] { AcessoAvulso(u'R'); });
    liga(BitBtn7, [this] { AcessoAvulso(u'A'); });
    liga(BitBtn4, [this] { AcessoAvulso(u'1'); });
    liga(BitBtn5, [this] { AcessoAvulso(u'2'); });
    liga(cmdMat, [this] { cmdMatClick(); });
    liga(cmdOk, [this] { cmdOkClick(); });
    liga(cmdC, [this] { cmdCClick(); });
    liga(Button2, [this] { Button2Click(); });
    // The clicked signal comes from the user's click and not from setChecked, so radEClick can
    // move the choice itself without being called again, and cmdMatClick has to call it by hand
    // after resetting the choice.
    for (QRadioButton* r : {radNota, radLote, radAvulso})
        connect(r, &QRadioButton::clicked, this, [this] { ExecutaProtegido([this] { radEClick(); }); });
    connect(Validar1, &QAction::triggered, this, [this] { ExecutaProtegido([this] { ValidarClick(); }); });
    connect(cmdF, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {edtC, edtNSI, edtNSF, edtEnt})
        e->installEventFilter(this);
}

// Gives Enter a meaning per box: edtC runs the query, edtNSI moves on to edtNSF, edtNSF adds the
// range to the memo, and edtEnt confirms the panel.
bool TfrmNSerieC::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == edtC)
                ExecutaProtegido([this] { cmdConClick(); });
            else if (alvo == edtNSI)
                edtNSF->setFocus();
            else if (alvo == edtNSF)
                ExecutaProtegido([this] { edtNSFEnter(); });
            else if (alvo == edtEnt)
                ExecutaProtegido([this] { cmdOkClick(); });
            // Enter is consumed here, otherwise it could travel up to the dialog, which answers it
            // by clicking its default button.
            return true;
        }
        // Handled here for the four filtered boxes and consumed, because the same key reaching
        // keyPressEvent as well would double the window width twice.
        if (tecla == Qt::Key_F10) {
            MostraSaidaEmMassa();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfrmNSerieC::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F10) {
        MostraSaidaEmMassa();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// The popup call returns at once; the work starts later, when Validar1 is triggered.
void TfrmNSerieC::contextMenuEvent(QContextMenuEvent* evento) {
    PopupMenu1->popup(evento->globalPos());
}

void TfrmNSerieC::Mostra(const QStringList& stl) {
    TdmoB::TelaRelatorioWeb(stl);
}

void TfrmNSerieC::cmdConClick() {
    QString texto = edtC->text();
    const bool vazio = texto.trimmed().isEmpty();
    QStringList stl;
    bool mostra = false;
    // The stock and material lists are tested before the empty check, so they also run with a
    // blank edtC; the options below it need a text.
    if (rad5->isChecked()) {
        mostra = SerieConsultas::ListaNSEmEstoque(texto, stl);
    } else if (rad7->isChecked()) {
        mostra = SerieConsultas::ListaNSMaterial(texto, stl);
    } else if (vazio) {
        return;
    } else if (rad1->isChecked()) {
        mostra = SerieConsultas::ConsultaNSComponente(texto, stl);
        // Puts back the text as the query left it, so the box shows the value that was really
        // searched.
        edtC->setText(texto);
    } else if (rad8->isChecked()) {
        mostra = SerieConsultas::ConsultaNSFabricante(texto, stl);
        edtC->setText(texto);
    } else if (rad2->isChecked() || rad3->isChecked() || rad4->isChecked()) {
        // These reports are function hooks that may be unset, so each is tested before the call.
        // They present their own result, hence the return without Mostra or a change of focus.
        const RelatoriosNumeroSerie& r = RelatoriosNS();
        if (rad2->isChecked() && r.RelNumeroSerie)
            r.RelNumeroSerie(texto.trimmed());
        else if (rad3->isChecked() && r.RelNumerosSerieNota)
            r.RelNumerosSerieNota(texto.trimmed(), false);
        else if (rad4->isChecked() && r.RelNumerosSerieLote)
            r.RelNumerosSerieLote(texto.trimmed());
        return;
    }
    if (mostra)
        Mostra(stl);
    else
        edtC->setFocus();
}

void TfrmNSerieC::BitBtn6Click() {
    AbreFormModal(QStringLiteral("TfrmNSAvulso"), windowTitle());
}

// With the range boxes disabled, the memo is the only place left to type serials, so focus goes
// there.
void TfrmNSerieC::FocoNaSerie() {
    if (edtNSI->isEnabled())
        edtNSI->setFocus();
    else
        m->setFocus();
}

// The mode must be set before cmdMatClick, which derives the title and document fields from it.
// Clearing edtM first makes a cancelled search hide the panel again, and the isHidden test then
// avoids focusing a box nobody can see.
void TfrmNSerieC::AcessoAvulso(QChar modo) {
    if (!MovimentosAvulsos::PodeAlterar()) return;
    opA = modo;
    edtM->clear();
    edtDe->clear();
    pan->show();
    cmdMatClick();
    if (!pan->isHidden()) FocoNaSerie();
}

// The text of radLote is returned rather than a constant because cmdMatClick switches it between
// "Lote" and "Produto". With no other option checked the answer is "Nota".
QString TfrmNSerieC::OpcaoDocumento() const {
    if (radLote->isChecked()) return radLote->text();
    if (radAvulso->isChecked()) return QStringLiteral("Avulso");
    return QStringLiteral("Nota");
}

void TfrmNSerieC::cmdMatClick() {
    QString mat_id;
    if (LocalizaMaterial(mat_id, QStringLiteral("b.MAT_ATIVO=\"S\" and b.MAT_NS<>\"N\""), {}, false, {}, 0) !=
            u'L' ||
        mat_id.isEmpty() || mat_id == QStringLiteral("0")) {
        // A cancelled search closes the panel only when no material was chosen yet; with one
        // already in edtM, the panel and what was typed stay as they were.
        if (edtM->text().trimmed().isEmpty()) pan->hide();
        return;
    }
    edtM->setText(mat_id);
    edtDe->setText(TdmoB::MATDESCRICAO(mat_id));
    const QString ns =
        Bdfb->SelectUmValor(QStringLiteral("select MAT_NS from MATERIAIS where MAT_ID=") + TextoSQL(mat_id))
            .trimmed();
    // Only the first character of MAT_NS counts, and an empty value becomes a space so that serieA
    // always holds a character. "F" disables both range boxes, leaving the memo for the serials.
    serieA = ns.isEmpty() ? u' ' : ns.at(0);
    edtNSI->setEnabled(serieA != u'F');
    edtNSF->setEnabled(serieA != u'F');
    lab->setText(SerieAvulsa::Titulo(opA, serieA));
    bool entrada = true;
    // The call also reports through entrada whether the movement is an entry or an exit, so it
    // must come before the captions that depend on it.
    const bool comDocumento = SerieAvulsa::TemDocumento(opA, serieA, entrada);
    // cmdOkClick compares this title with "Entrada por:" to recover the direction, so the wording
    // must change in both places together.
    radE->setTitle(entrada ? QStringLiteral("Entrada por:") : QStringLiteral("Saída por:"));
    radLote->setText(entrada ? QStringLiteral("Lote") : QStringLiteral("Produto"));
    radE->setVisible(comDocumento);
    edtEnt->setVisible(comDocumento);
    labEnt->setVisible(comDocumento);
    m->clear();
    edtNSI->clear();
    edtNSF->clear();
    edtEnt->clear();
    radNota->setChecked(true);
    radEClick();
    FocoNaSerie();
}

void TfrmNSerieC::radEClick() {
    // A product does not leave into another product.
    if ((opA == u'S' || opA == u'2') && serieA == u'P' && radLote->isChecked()) radAvulso->setChecked(true);
    // Done after the option may have moved to radAvulso, so the label matches the final choice;
    // cmdOkClick passes this text on as the rotulo.
    labEnt->setText(SerieAvulsa::RotuloDocumento(OpcaoDocumento()));
}

// Adds the range typed in the two boxes to the memo's lines. Both boxes are rewritten with the
// values AdicionaIntervalo leaves, but the memo is replaced only on success, after which focus
// returns to the start box for the next range.
void TfrmNSerieC::edtNSFEnter() {
    QString i = edtNSI->text(), f = edtNSF->text();
    QStringList memo = m->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    const bool ok = SerieAvulsa::AdicionaIntervalo(i, f, memo);
    edtNSI->setText(i);
    edtNSF->setText(f);
    if (!ok) {
        // The field to mend: the end when only the start reads as a number (the one reader of typed numbers).
        const auto numero = [](const QString& texto) {
            // Anything unreadable counts as 0, below the minimum of 1. With "10" and "abc" the
            // values are 10 and 0, so the end box gets focus; with an empty start, or two readable
            // numbers, the start box does. Cutting at 15 characters keeps the number well inside
            // qint64.
            qint64 n = 0;
            return LeInteiroDigitado(texto.left(15), n) ? n : 0;
        };
        (numero(i) >= 1 && numero(f) < 1 ? edtNSF : edtNSI)->setFocus();
        return;
    }
    m->setPlainText(memo.join(u'\n'));
    edtNSI->setFocus();
}

void TfrmNSerieC::cmdOkClick() {
    // Takes in a range that was typed but not yet entered, so it is part of the memo read next.
    if (!edtNSI->text().trimmed().isEmpty() && !edtNSF->text().trimmed().isEmpty()) edtNSFEnter();
    const QStringList memo = m->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    if (memo.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum Número de Série Definido."));
        return;
    }
    SerieAvulsa::Painel p;
    p.opA = opA;
    p.serieA = serieA;
    p.mat_id = edtM->text().trimmed();
    p.descricao = edtDe->text().trimmed();
    // isHidden reflects the setVisible call made on radE itself, whereas isVisible would also
    // depend on the panel and window around it.
    p.comDocumento = !radE->isHidden();
    p.entrada = radE->title() == QStringLiteral("Entrada por:");
    p.opcao = OpcaoDocumento();
    p.documento = edtEnt->text().trimmed();
    p.rotulo = labEnt->text();
    // Declared outside the check so that whatever ConfereDocumento stores in it lives until the
    // method ends, past the call to Aplica.
    std::optional<Autorizacao> autorizacao;
    if (!SerieAvulsa::ConfereDocumento(p, autorizacao)) {
        // A refused document leaves the panel open with everything typed, ready for another try.
        edtEnt->setFocus();
        return;
    }
    const QStringList stl = SerieAvulsa::Aplica(p, memo);
    Mostra(stl);
    pan->hide();
}

// Nothing is cleared here: AcessoAvulso empties the material on the next opening, and cmdMatClick
// empties the rest once a material is chosen.
void TfrmNSerieC::cmdCClick() {
    pan->hide();
}

void TfrmNSerieC::ValidarClick() {
    // The routine reports progress through this callback, which shows it as the window title and
    // then lets pending events run, so the caption can change before the routine ends.
    SerieManutencao::ValidaNSFabricante([this](const QString& legenda) {
        setWindowTitle(legenda);
        ProcessaEventosDaRotina();
    });
}

void TfrmNSerieC::MostraSaidaEmMassa() {
    mm->show();
    Button2->show();
    resize(width() * 2, height());
}

void TfrmNSerieC::Button2Click() {
    // Blank lines are kept in this split, unlike those of the serial memo, so SaidaLotesEmMassa
    // receives them too.
    SerieManutencao::SaidaLotesEmMassa(mm->toPlainText().split(u'\n'), [this](const QString& lote) {
        Button2->setText(lote);
        // repaint draws at once instead of waiting for the event loop, which does not run while
        // this handler is busy, so the button shows the current lot.
        Button2->repaint();
    });
}
