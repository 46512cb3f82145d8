#include "core/frmlocaliza2.h"

#include "core/dialogos_qt_apoio.h"
#include "core/localiza_apoio.h"
#include "core/textosql.h"
#include "core/zorbdbgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyle>

namespace {

constexpr int Margem = 12;
constexpr int AlturaTitulo = 50;
constexpr int AlturaGrade = 360;
constexpr int LarguraBotao = 120;
constexpr int AlturaBotao = 32;

// The key column first, the description second, nothing else.
void MostraDuasColunas(TZorbDBGrid& grade, int chave, int descricao) {
    QHeaderView* cabecalho = grade.horizontalHeader();
    for (int coluna = 0; coluna < cabecalho->count(); ++coluna)
        grade.setColumnHidden(coluna, coluna != chave && coluna != descricao);
    if (chave >= 0) {
        cabecalho->moveSection(cabecalho->visualIndex(chave), 0);
        grade.setColumnWidth(chave, TfrmLocaliza2::LarguraCodigo);
    }
    if (descricao >= 0) {
        cabecalho->moveSection(cabecalho->visualIndex(descricao), chave >= 0 ? 1 : 0);
        grade.setColumnWidth(descricao, TfrmLocaliza2::LarguraDescricao);
    }
}

} // namespace

TfrmLocaliza2::TfrmLocaliza2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmLocaliza2"));
    setWindowTitle(QStringLiteral("Localizar"));

    lab = new QLabel(this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(19, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    ForcaMaiusculas(edt1);
    connect(edt1, &QLineEdit::textChanged, this, &TfrmLocaliza2::edt1Change);

    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    ForcaMaiusculas(edt2);
    connect(edt2, &QLineEdit::textChanged, this, &TfrmLocaliza2::edt2Change);

    Query1 = new QSqlQueryModel(this);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->horizontalHeader()->hide();
    grd->setModel(Query1);
    GradeSemFoco(*grd);
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] {
        if (cmdSeguir->isEnabled()) Seguir();
    });

    const auto botao = [this](const char* nome, const QString& texto, QStyle::StandardPixmap icone) {
        return BotaoLocaliza(*this, nome, texto, icone);
    };
    cmdSeguir = botao("cmdSeguir", QStringLiteral("Seguir"), QStyle::SP_DialogApplyButton);
    cmdSeguir->setDefault(true);
    connect(cmdSeguir, &QPushButton::clicked, this, &TfrmLocaliza2::Seguir);
    cmdReordenar = botao("cmdReordenar", QStringLiteral("Reordenar"), QStyle::SP_BrowserReload);
    connect(cmdReordenar, &QPushButton::clicked, this, &TfrmLocaliza2::Reordenar);
    cmdCadastro = botao("cmdCadastro", QStringLiteral("Cadastro"), QStyle::SP_FileDialogNewFolder);
    connect(cmdCadastro, &QPushButton::clicked, this, &TfrmLocaliza2::Cadastro);
    cmdCancelar = botao("cmdCancelar", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmLocaliza2::reject);

    const int borda = grd->frameWidth();
    const int larguraGrade =
        LarguraCodigo + LarguraDescricao + 2 * borda + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int largura = larguraGrade + 2 * Margem;
    lab->setGeometry(Margem, Margem / 2, larguraGrade, AlturaTitulo);
    const int topoCaixas = lab->geometry().bottom() + 1 + Margem / 2;
    const int alturaCaixa = edt1->sizeHint().height();
    edt1->setGeometry(Margem + borda, topoCaixas, LarguraCodigo, alturaCaixa);
    edt2->setGeometry(edt1->geometry().right() + 1, topoCaixas, LarguraDescricao, alturaCaixa);
    grd->setGeometry(Margem, topoCaixas + alturaCaixa + 2, larguraGrade, AlturaGrade);
    const int topoBotoes = grd->geometry().bottom() + 1 + Margem;
    setFixedSize(largura, topoBotoes + AlturaBotao + Margem);
    CentraBotoes(*this, {cmdSeguir, cmdReordenar, cmdCadastro, cmdCancelar}, topoBotoes, LarguraBotao,
                 AlturaBotao);
    CentraNaTela(this);

    installEventFilter(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edt1, edt2, grd, cmdSeguir, cmdReordenar, cmdCadastro, cmdCancelar})
        w->installEventFilter(this);
}

void TfrmLocaliza2::Prepara(const QSqlDatabase& conexao, const QString& campo, const QString& campoM,
                            const QString& con, const QString& titulo) {
    setWindowTitle(QString());
    lab->setText(titulo);
    conexao_ = conexao;
    this->campo = campo;
    this->campoM = campoM;
    this->con = con;
    TrocaCaracter(this->con, u'"', u'\'');
}

bool TfrmLocaliza2::AbrePorDescricao() {
    order = u'2';
    CAMPO_NUMERICO = u'S';
    const bool aberta = Abre(con + QStringLiteral(" order by ") + campoM + u',' + campo);
    edt2->setFocus();
    return aberta;
}

bool TfrmLocaliza2::AbrePorCodigo() {
    order = u'1';
    CAMPO_NUMERICO = u'N';
    const bool aberta = Abre(con + QStringLiteral(" order by ") + campo);
    edt1->setFocus();
    return aberta;
}

bool TfrmLocaliza2::Vazia() {
    return !LinhaExiste(*Query1, 0);
}

bool TfrmLocaliza2::Abre(const QString& sql) {
    sqlAberto_ = sql;
    const bool aberta = AbreConsultaLocaliza(*Query1, conexao_, sql);
    MostraDuasColunas(*grd, ColunaChave(), ColunaDescricao());
    PosicionaLinha(*grd, 0);
    const bool temLinhas = !Vazia();
    cmdSeguir->setEnabled(temLinhas);
    cmdReordenar->setEnabled(temLinhas);
    return aberta;
}

void TfrmLocaliza2::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    CentraBotoes(*this, {cmdSeguir, cmdReordenar, cmdCadastro, cmdCancelar}, cmdSeguir->y(), LarguraBotao,
                 AlturaBotao);
    ativado_ = true;
    FormActivate();
}

void TfrmLocaliza2::FormActivate() {
    ativado_ = true;
    if (id.trimmed() == QLatin1String("0") || id.trimmed().isEmpty()) return;
    edt1->setText(id.trimmed());
    const int linha = LinhaAtual(*grd);
    if (linha < 0 || ColunaChave() < 0 || ColunaDescricao() < 0) return;
    if (TextoCelulaLocaliza(*Query1, linha, ColunaChave()).trimmed() == id.trimmed())
        edt2->setText(TextoCelulaLocaliza(*Query1, linha, ColunaDescricao()).toUpper());
}

void TfrmLocaliza2::Reordenar() {
    if (order == u'1') {
        Abre(con + QStringLiteral(" order by ") + campoM + u',' + campo);
        order = u'2';
    } else {
        Abre(con + QStringLiteral(" order by ") + campo);
        order = u'1';
    }
}

void TfrmLocaliza2::Reabre() {
    Abre(sqlAberto_);
}

void TfrmLocaliza2::edt1Change() {
    if (!cmdSeguir->isEnabled()) return;
    if (order == u'2') Reordenar();
    const int chave = ColunaChave();
    if (chave < 0) return;
    const int atual = LinhaAtual(*grd);
    PosicionaLinha(*grd, CAMPO_NUMERICO == u'S'
                             ? LinhaProcuradaNumero(*Query1, chave, atual, NumeroDigitado(edt1->text()))
                             : LinhaProcuradaTexto(*Query1, chave, atual, edt1->text(), false));
}

void TfrmLocaliza2::edt2Change() {
    if (order == u'1') Reordenar();
    const int descricao = ColunaDescricao();
    if (descricao < 0) return;
    PosicionaLinha(*grd,
                   LinhaProcuradaTexto(*Query1, descricao, LinhaAtual(*grd), edt2->text().toUpper(), true));
}

void TfrmLocaliza2::Seguir() {
    const int linha = LinhaAtual(*grd);
    if (linha < 0 || ColunaChave() < 0) return;
    op = u'L';
    id = TextoCelulaLocaliza(*Query1, linha, ColunaChave());
    accept();
}

void TfrmLocaliza2::Cadastro() {
    op = u'C';
    id = QStringLiteral("0");
    accept();
}

void TfrmLocaliza2::reject() {
    op = u'A';
    id = QStringLiteral("0");
    QDialog::reject();
}

int TfrmLocaliza2::ColunaChave() const {
    return ColunaDoCampo(*Query1, campo);
}

int TfrmLocaliza2::ColunaDescricao() const {
    return ColunaDoCampo(*Query1, campoM);
}

bool TfrmLocaliza2::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    switch (tecla->key()) {
    case Qt::Key_Up:
        MoveLinha(*grd, -1);
        return true;
    case Qt::Key_Down:
        MoveLinha(*grd, 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        Reordenar();
        (order == u'1' ? edt1 : edt2)->setFocus();
        return true;
    case Qt::Key_F5:
        Reabre();
        return true;
    case Qt::Key_F12:
        SaidaEmergenciaLocaliza();
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cmdSeguir->isEnabled()) Seguir();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        break;
    }
    // What the boxes may still get: typed characters and Backspace.
    if (objeto == edt1) return !TeclaDigitavel(*tecla, CAMPO_NUMERICO == u'S');
    if (objeto == edt2) return !TeclaDigitavel(*tecla, false);
    return true;
}
