#include "core/frmlocalizamat.h"

#include "core/bdfb.h"
#include "core/dialogos_qt_apoio.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>

#include <algorithm>

// The balance column shows the stored balance less the product's reserved units.
class ModeloLocalizaMat : public QSqlQueryModel {
public:
    ModeloLocalizaMat(const TfrmLocalizaMat& formulario, QObject* pai)
        : QSqlQueryModel(pai), formulario_(formulario) {}

    QVariant data(const QModelIndex& celula, int papel) const override {
        QVariant valor = QSqlQueryModel::data(celula, papel);
        if (celula.column() != colunaSaldo_ || colunaCodigo_ < 0 ||
            (papel != Qt::DisplayRole && papel != Qt::EditRole))
            return valor;
        const QString codigo = QSqlQueryModel::data(index(celula.row(), colunaCodigo_)).toString().trimmed();
        const Moeda saldo = Moeda::DeDouble(valor.toDouble()) - formulario_.QuantidadeReservada(codigo);
        return saldo.ParaDouble();
    }

protected:
    void queryChange() override {
        colunaSaldo_ = record().indexOf(QStringLiteral("MS_SALDO"));
        colunaCodigo_ = record().indexOf(QStringLiteral("MAT_ID"));
    }

private:
    const TfrmLocalizaMat& formulario_;
    int colunaSaldo_ = -1;
    int colunaCodigo_ = -1;
};

namespace {

constexpr int Margem = 12;
constexpr int AlturaTitulo = 40;
constexpr int AlturaGrade = 360;
constexpr int LarguraBotao = 116;
constexpr int AlturaBotao = 32;

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setFont(FonteSansSerif(13, true));
    return rotulo;
}

} // namespace

TfrmLocalizaMat::TfrmLocalizaMat(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmLocalizaMat"));
    setWindowTitle(QStringLiteral("Localizar Produto"));

    lab = new QLabel(QStringLiteral("Escolha o ítem:"), this);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setTextFormat(Qt::PlainText);
    lab->setFont(FonteSansSerif(19, true));
    lab->setAlignment(Qt::AlignCenter);
    lab->setWordWrap(true);

    labCodigo = Rotulo(this, "labCodigo", QStringLiteral("Código"));
    labDescricao = Rotulo(this, "labDescricao", QStringLiteral("Descrição"));
    labSaldo = Rotulo(this, "labSaldo", QStringLiteral("Saldo"));
    labSaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    ForcaMaiusculas(edt1);
    connect(edt1, &QLineEdit::textChanged, this, &TfrmLocalizaMat::edt1Change);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    ForcaMaiusculas(edt2);
    connect(edt2, &QLineEdit::textChanged, this, &TfrmLocalizaMat::edt2Change);

    chb = new QCheckBox(QStringLiteral("Ocultar Zerados"), this);
    chb->setObjectName(QStringLiteral("chb"));
    chb->setFocusPolicy(Qt::NoFocus);
    connect(chb, &QCheckBox::clicked, this, &TfrmLocalizaMat::Reordenar);

    Query1 = new ModeloLocalizaMat(*this, this);
    grd = new TZorbDBGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->horizontalHeader()->hide();
    grd->setModel(Query1);
    GradeSemFoco(*grd);
    MenuExportaPlanilha(*grd);
    connect(grd, &QAbstractItemView::doubleClicked, this, [this] {
        if (cmdSeguir->isEnabled()) Seguir();
    });

    const auto botao = [this](const char* nome, const QString& texto, QStyle::StandardPixmap icone) {
        return BotaoLocaliza(*this, nome, texto, icone);
    };
    cmdSeguir = botao("cmdSeguir", QStringLiteral("Seguir"), QStyle::SP_DialogApplyButton);
    cmdSeguir->setDefault(true);
    connect(cmdSeguir, &QPushButton::clicked, this, &TfrmLocalizaMat::Seguir);
    cmdReordenar = botao("cmdReordenar", QStringLiteral("Reordenar"), QStyle::SP_BrowserReload);
    connect(cmdReordenar, &QPushButton::clicked, this, &TfrmLocalizaMat::Reordenar);
    cmdCadastro = botao("cmdCadastro", QStringLiteral("Cadastro"), QStyle::SP_FileDialogNewFolder);
    connect(cmdCadastro, &QPushButton::clicked, this, &TfrmLocalizaMat::Cadastro);
    cmdCancelar = botao("cmdCancelar", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmLocalizaMat::reject);

    const int borda = grd->frameWidth();
    const int larguraGrade = LarguraCodigo + LarguraDescricao + LarguraSaldo + 2 * borda +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int largura = larguraGrade + 2 * Margem;
    lab->setGeometry(Margem, Margem / 2, larguraGrade, AlturaTitulo);
    const int topoRotulos = lab->geometry().bottom() + 1 + Margem / 2;
    const int alturaRotulo = labCodigo->sizeHint().height();
    labCodigo->setGeometry(Margem + borda + 2, topoRotulos, LarguraCodigo - 2, alturaRotulo);
    labDescricao->setGeometry(Margem + borda + LarguraCodigo + 2, topoRotulos, LarguraDescricao - 2,
                              alturaRotulo);
    labSaldo->setGeometry(Margem + borda + LarguraCodigo + LarguraDescricao, topoRotulos, LarguraSaldo - 4,
                          alturaRotulo);
    const int topoCaixas = topoRotulos + alturaRotulo + 2;
    const int alturaCaixa = edt1->sizeHint().height();
    edt1->setGeometry(Margem + borda, topoCaixas, LarguraCodigo, alturaCaixa);
    edt2->setGeometry(edt1->geometry().right() + 1, topoCaixas, LarguraDescricao, alturaCaixa);
    grd->setGeometry(Margem, topoCaixas + alturaCaixa + 2, larguraGrade, AlturaGrade);
    const int topoChb = grd->geometry().bottom() + 1 + 4;
    chb->setGeometry(Margem, topoChb, larguraGrade, chb->sizeHint().height());
    const int topoBotoes = chb->geometry().bottom() + 1 + Margem / 2;
    setFixedSize(largura, topoBotoes + AlturaBotao + Margem);
    CentraBotoes(*this, {cmdSeguir, cmdReordenar, cmdCadastro, cmdCancelar}, topoBotoes, LarguraBotao,
                 AlturaBotao);
    CentraNaTela(this);

    installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{edt1, edt2, grd, chb, cmdSeguir, cmdReordenar,
                                                      cmdCadastro, cmdCancelar})
        w->installEventFilter(this);
    edt1->setFocus();
}

void TfrmLocalizaMat::CarregaReservas() {
    CarregaReservadoInstalado();
    mat_reserva.clear();
    quant_reserva.clear();
    reservas_.clear();
    nreserva = 0;
    if (QtdReservado < 1) return;
    nreserva = std::min(QtdReservado, int(Reservado.size()));
    for (int i = 0; i < nreserva; ++i) {
        const QString codigo = Reservado[i].MAT_ID.trimmed();
        mat_reserva << codigo;
        quant_reserva << FormataMoedaCurta(Reservado[i].MAT_QUANT);
        // The first entry of a code counts, as a list look-up would find it.
        if (!reservas_.contains(codigo.toUpper())) reservas_.insert(codigo.toUpper(), Reservado[i].MAT_QUANT);
    }
}

Moeda TfrmLocalizaMat::QuantidadeReservada(const QString& codigo) const {
    return nreserva > 0 ? reservas_.value(codigo.trimmed().toUpper()) : Moeda();
}

bool TfrmLocalizaMat::Abre(const QString& filtro, int processo) {
    processo_ = processo;
    if (processo != 0) {
        con = QStringLiteral(
                  "select b.mat_pk,b.mat_id,b.mat_descricao,c.ind_quant as ms_saldo from materiais b "
                  "join industrializacao c on b.mat_pk=c.mat_pk where ind_processo=") +
              QString::number(processo);
        comWhere_ = true;
    } else {
        con =
            QStringLiteral("select b.mat_pk,b.mat_id,b.mat_descricao,coalesce(c.ms_saldo,0)as ms_saldo from "
                           "materiais b left join materiais_saldo c on b.mat_pk=c.mat_pk and c.est_id=1 ");
        comWhere_ = !filtro.trimmed().isEmpty();
        // In parentheses, so that the balance filter added later applies to the caller's whole condition.
        if (comWhere_) con += QStringLiteral(" where (") + filtro + u')';
    }
    TrocaCaracter(con, u'"', u'\'');
    order = u'1';
    return AbreSql(con + QStringLiteral(" order by b.MAT_ID"));
}

bool TfrmLocalizaMat::Vazia() {
    return !LinhaExiste(*Query1, 0);
}

bool TfrmLocalizaMat::AbreSql(const QString& sql) {
    const bool aberta = AbreConsultaLocaliza(*Query1, Bdfb ? Bdfb->FDCon : QSqlDatabase(), sql);
    const QSqlRecord campos = Query1->record();
    for (int coluna = 0; coluna < campos.count(); ++coluna)
        grd->setColumnHidden(
            coluna, campos.fieldName(coluna).compare(QLatin1String("MAT_PK"), Qt::CaseInsensitive) == 0);
    const struct {
        const char* campo;
        int largura;
    } larguras[] = {
        {"MAT_ID", LarguraCodigo}, {"MAT_DESCRICAO", LarguraDescricao}, {"MS_SALDO", LarguraSaldo}};
    for (const auto& l : larguras)
        if (const int coluna = campos.indexOf(QLatin1String(l.campo)); coluna >= 0)
            grd->setColumnWidth(coluna, l.largura);
    PosicionaLinha(*grd, 0);
    const bool temLinhas = !Vazia();
    cmdSeguir->setEnabled(temLinhas);
    cmdReordenar->setEnabled(temLinhas);
    return aberta;
}

// Without a balance row a product counts as 0; in a process the quantity held is the balance.
QString TfrmLocalizaMat::FiltroZerados() const {
    if (processo_ != 0) return QStringLiteral(" and c.ind_quant<>0 ");
    return (comWhere_ ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
           QStringLiteral("coalesce(c.ms_saldo,0)<>0 ");
}

void TfrmLocalizaMat::Reordenar() {
    const QString zerados = chb->isChecked() ? FiltroZerados() : QString();
    if (order == u'1') {
        AbreSql(con + zerados + QStringLiteral(" order by mat_descricao"));
        order = u'2';
    } else {
        AbreSql(con + zerados + QStringLiteral(" order by mat_id"));
        order = u'1';
    }
    if (!edt1->hasFocus() && !edt2->hasFocus()) edt1->setFocus();
}

void TfrmLocalizaMat::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    CentraBotoes(*this, {cmdSeguir, cmdReordenar, cmdCadastro, cmdCancelar}, cmdSeguir->y(), LarguraBotao,
                 AlturaBotao);
}

void TfrmLocalizaMat::edt1Change() {
    if (!cmdSeguir->isEnabled()) return;
    if (order == u'2') Reordenar();
    const int coluna = ColunaDoCampo(*Query1, QStringLiteral("MAT_ID"));
    if (coluna < 0) return;
    PosicionaLinha(*grd, LinhaProcuradaTexto(*Query1, coluna, LinhaAtual(*grd), edt1->text(), false));
}

void TfrmLocalizaMat::edt2Change() {
    if (order == u'1') Reordenar();
    const int coluna = ColunaDoCampo(*Query1, QStringLiteral("MAT_DESCRICAO"));
    if (coluna < 0) return;
    PosicionaLinha(*grd,
                   LinhaProcuradaTexto(*Query1, coluna, LinhaAtual(*grd), edt2->text().toUpper(), true));
}

void TfrmLocalizaMat::Seguir() {
    const int linha = LinhaAtual(*grd);
    const int coluna = ColunaDoCampo(*Query1, QStringLiteral("MAT_ID"));
    if (linha < 0 || coluna < 0) return;
    op = u'L';
    id = TextoCelulaLocaliza(*Query1, linha, coluna).trimmed();
    accept();
}

void TfrmLocalizaMat::Cadastro() {
    op = u'C';
    id = QStringLiteral("0");
    accept();
}

void TfrmLocalizaMat::reject() {
    op = u'A';
    id = QStringLiteral("0");
    QDialog::reject();
}

bool TfrmLocalizaMat::eventFilter(QObject* objeto, QEvent* evento) {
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
    if (objeto == edt1 || objeto == edt2) return !TeclaDigitavel(*tecla, false);
    return true;
}
