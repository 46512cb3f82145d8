#include "core/zorbdbgrid.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// One notch of an ordinary mouse wheel.
constexpr int PassoRoda = 120;
constexpr int Vermelho = 0x0000FF;

// Decimal text, or "$" and hex as the system also writes colour values.
bool LeCor(const QString& texto, QColor& cor) {
    bool ok = false;
    const QString t = texto.trimmed();
    const qlonglong valor = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    // Negative values are the platform's named system colours, which have no meaning here.
    if (!ok || valor < 0 || valor > 0xFFFFFF) return false;
    cor = CorDoSistema(static_cast<int>(valor));
    return true;
}

bool TextoNegativo(const QString& texto) {
    double valor = 0;
    return LeNumeroRegional(texto, valor) && Moeda::DeDouble(valor) < Moeda();
}

// Restores the painting when the export ends, also by an exception.
class SemPintura {
public:
    explicit SemPintura(QWidget* w) : w_(w), antes_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~SemPintura() { w_->setUpdatesEnabled(antes_); }
    SemPintura(const SemPintura&) = delete;
    SemPintura& operator=(const SemPintura&) = delete;

private:
    QWidget* w_;
    bool antes_;
};

} // namespace

QColor CorDoSistema(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

class DelegadoZorbDBGrid : public QStyledItemDelegate {
public:
    explicit DelegadoZorbDBGrid(TZorbDBGrid* grade) : QStyledItemDelegate(grade), grade_(grade) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& opcao,
               const QModelIndex& celula) const override {
        if (grade_->OnDrawColumnCell) {
            painter->save();
            grade_->OnDrawColumnCell(painter, opcao, celula);
            painter->restore();
        }
        QStyleOptionViewItem o(opcao);
        initStyleOption(&o, celula);
        // Whatever the screen's drawing did to the font, cells are plain at the grid's size.
        o.font = grade_->font();
        o.fontMetrics = QFontMetrics(o.font);
        if (grade_->DadosAbertos()) {
            const TZorbDBGrid::CoresCelula cores = grade_->CoresDaCelula(celula);
            // The grid paints the current row itself, in its own colours.
            o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            o.backgroundBrush = cores.fundo;
            o.palette.setColor(QPalette::Text, cores.fonte);
            const auto tipo = grade_->TipoDoCampo(celula.column(), celula.data());
            if (tipo == TZorbDBGrid::TipoCampo::Inteiro || tipo == TZorbDBGrid::TipoCampo::Decimal)
                o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        const QWidget* w = o.widget;
        QStyle* estilo = w ? w->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    }

    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& celula) const override {
        // A little air on both sides of the text.
        return QStyledItemDelegate::sizeHint(opcao, celula) + QSize(8, 0);
    }

    // Sizes come from the same text that is painted.
    QString displayText(const QVariant& valor, const QLocale&) const override {
        return TZorbDBGrid::TextoDoValorGrade(valor);
    }

private:
    TZorbDBGrid* grade_;
};

TZorbDBGrid::TZorbDBGrid(QWidget* owner) : QTableView(owner) {
    setItemDelegate(new DelegadoZorbDBGrid(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AjustaAlturaLinhas();
}

void TZorbDBGrid::AjustaAlturaLinhas() {
    // Compact rows, as list screens have always had.
    const int altura = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(altura);
    verticalHeader()->setDefaultSectionSize(altura);
    horizontalHeader()->setMinimumHeight(altura + 2);
}

void TZorbDBGrid::changeEvent(QEvent* evento) {
    QTableView::changeEvent(evento);
    if (evento->type() == QEvent::FontChange) AjustaAlturaLinhas();
}

void TZorbDBGrid::setModel(QAbstractItemModel* modelo) {
    if (modelo == model()) return;
    disconnect(reinicio_);
    QTableView::setModel(modelo);
    if (modelo)
        reinicio_ = connect(modelo, &QAbstractItemModel::modelReset, this, &TZorbDBGrid::VaiAoPrimeiro);
    VaiAoPrimeiro();
}

// An open query stands on its first record.
void TZorbDBGrid::VaiAoPrimeiro() {
    if (!model() || model()->rowCount() == 0 || currentIndex().isValid()) return;
    const QList<int> colunas = ColunasEmOrdem();
    setCurrentIndex(model()->index(0, colunas.isEmpty() ? 0 : colunas.first()));
}

bool TZorbDBGrid::DadosAbertos() const {
    return model() && model()->columnCount() > 0;
}

const QSqlQueryModel* TZorbDBGrid::ModeloConsulta() const {
    const QAbstractItemModel* m = model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    return qobject_cast<const QSqlQueryModel*>(m);
}

QString TZorbDBGrid::NomeCampo(int coluna) const {
    if (const QSqlQueryModel* consulta = ModeloConsulta()) return consulta->record().fieldName(coluna);
    return model() ? model()->headerData(coluna, Qt::Horizontal).toString() : QString();
}

TZorbDBGrid::TipoCampo TZorbDBGrid::TipoDoCampo(int coluna, const QVariant& valor) const {
    // The column's declared type, so that a NULL cell counts like its neighbours.
    const QSqlQueryModel* consulta = ModeloConsulta();
    const int tipo = consulta ? consulta->record().field(coluna).metaType().id() : valor.typeId();
    switch (tipo) {
    case QMetaType::QString:
        return TipoCampo::Texto;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TipoCampo::Inteiro;
    case QMetaType::Double:
    case QMetaType::Float:
        return TipoCampo::Decimal;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return TipoCampo::DataHora;
    default:
        return TipoCampo::Outro;
    }
}

QString TZorbDBGrid::TextoDoValorGrade(const QVariant& valor) {
    QString texto = TextoDoValor(valor);
    if (valor.typeId() == QMetaType::QString)
        while (texto.endsWith(' '))
            texto.chop(1);
    return texto;
}

QString TZorbDBGrid::TextoCelula(const QModelIndex& celula) const {
    return TextoDoValorGrade(celula.data(Qt::DisplayRole));
}

TZorbDBGrid::CoresCelula TZorbDBGrid::CoresDaCelula(const QModelIndex& celula) const {
    CoresCelula cores;
    const int registro = celula.row() + 1;
    if (currentIndex().isValid() && celula.row() == currentIndex().row()) {
        cores = {CorDoSistema(CorLinhaSelecionada), CorDoSistema(CorFonteLinhaSelecionada)};
    } else if (registro % 2 == 1) {
        cores = {CorDoSistema(CorLinhaImpar), CorDoSistema(CorFonteLinhaImpar)};
    } else {
        cores = {CorDoSistema(CorLinhaPar), CorDoSistema(CorFonteLinhaPar)};
    }

    const QString texto = TextoCelula(celula);
    if (TipoDoCampo(celula.column(), celula.data()) != TipoCampo::Texto && TextoNegativo(texto))
        cores.fonte = CorDoSistema(Vermelho);

    const QString campo = NomeCampo(celula.column());
    for (int i = 0; i < CorCampos.size() && i < CorValores.size() && i < CorCores.size(); ++i) {
        if (CorCampos[i].compare(campo, Qt::CaseInsensitive) != 0 ||
            CorValores[i].compare(texto, Qt::CaseInsensitive) != 0)
            continue;
        LeCor(CorCores[i], cores.fundo);
        if (i < CorFonte.size()) LeCor(CorFonte[i], cores.fonte);
    }
    return cores;
}

void TZorbDBGrid::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
    QTableView::currentChanged(atual, anterior);
    // The whole row changes colour, not just the cell.
    viewport()->update();
}

void TZorbDBGrid::wheelEvent(QWheelEvent* evento) {
    restoRoda_ += evento->angleDelta().y();
    const QPoint posicao = evento->position().toPoint();
    bool passou = false;
    bool tratado = false;
    for (; restoRoda_ <= -PassoRoda; restoRoda_ += PassoRoda, passou = true)
        tratado = DoMouseWheelDown(evento->modifiers(), posicao) || tratado;
    for (; restoRoda_ >= PassoRoda; restoRoda_ -= PassoRoda, passou = true)
        tratado = DoMouseWheelUp(evento->modifiers(), posicao) || tratado;
    // Fine-grained wheels build a notch up over several events.
    evento->setAccepted(tratado || !passou);
}

bool TZorbDBGrid::DoMouseWheelDown(Qt::KeyboardModifiers teclas, QPoint posicao) {
    return Roda(true, teclas, posicao);
}

bool TZorbDBGrid::DoMouseWheelUp(Qt::KeyboardModifiers teclas, QPoint posicao) {
    return Roda(false, teclas, posicao);
}

bool TZorbDBGrid::Roda(bool paraBaixo, Qt::KeyboardModifiers teclas, QPoint posicao) {
    const EventoRoda& evento = paraBaixo ? OnMouseWheelDown : OnMouseWheelUp;
    if (evento) {
        bool Handled = false;
        evento(teclas, posicao, Handled);
        if (Handled) return true;
    }
    if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
    // The window need not be the active one for the wheel to reach it.
    if (window()->focusWidget() != this) return false;
    return DadosAbertos() && MoveRegistro(paraBaixo ? 1 : -1);
}

bool TZorbDBGrid::MoveRegistro(int passo) {
    const QModelIndex atual = currentIndex();
    const int linha = (atual.isValid() ? atual.row() : 0) + passo;
    if (linha < 0) return false;
    while (linha >= model()->rowCount() && model()->canFetchMore(QModelIndex()))
        model()->fetchMore(QModelIndex());
    if (linha >= model()->rowCount()) return false;
    const QList<int> colunas = ColunasEmOrdem();
    const int coluna = atual.isValid() ? atual.column() : colunas.isEmpty() ? 0 : colunas.first();
    setCurrentIndex(model()->index(linha, coluna));
    return true;
}

QList<int> TZorbDBGrid::ColunasEmOrdem() const {
    QList<int> colunas;
    if (!model()) return colunas;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
        colunas << horizontalHeader()->logicalIndex(visual);
    return colunas;
}

void TZorbDBGrid::TodasAsLinhas() {
    while (model()->canFetchMore(QModelIndex()))
        model()->fetchMore(QModelIndex());
}

QStringList TZorbDBGrid::Titulos() const {
    QStringList titulos;
    for (int coluna : ColunasEmOrdem())
        titulos << model()->headerData(coluna, Qt::Horizontal).toString();
    return titulos;
}

void TZorbDBGrid::LinhaParaPlanilha(int linha, QStringList& textos, QStringList& tipos) const {
    textos.clear();
    tipos.clear();
    for (int coluna : ColunasEmOrdem()) {
        const QModelIndex celula = model()->index(linha, coluna);
        const QString texto = celula.isValid() ? TextoCelula(celula) : QString();
        textos << texto;
        switch (TipoDoCampo(coluna, celula.data())) {
        case TipoCampo::Decimal:
            tipos << QStringLiteral("C");
            break;
        case TipoCampo::Inteiro:
            tipos << QStringLiteral("I");
            break;
        case TipoCampo::DataHora:
            tipos << (texto.isEmpty() ? QStringLiteral("S") : QStringLiteral("D"));
            break;
        default:
            tipos << QStringLiteral("S");
        }
    }
}

void TZorbDBGrid::ParaPlanilha(const QString& padraoLibre, TZorbDBGrid* pai) {
    TPlanilha planilha(padraoLibre);
    if (!planilha.Excel_ou_Calc_Instalado() || !DadosAbertos()) return;
    {
        SemPintura semPintura(this);
        TodasAsLinhas();
        QStringList textos, tipos;
        if (pai && pai->DadosAbertos()) {
            planilha.Cabecario(pai->Titulos());
            const QModelIndex atual = pai->currentIndex();
            pai->LinhaParaPlanilha(atual.isValid() ? atual.row() : 0, textos, tipos);
            planilha.AddRegistro(textos, tipos);
            planilha.AddLinha();
        }
        planilha.Cabecario(Titulos());
        const int linhas = model()->rowCount();
        for (int linha = 0; linha < linhas; ++linha) {
            LinhaParaPlanilha(linha, textos, tipos);
            // The first row decides each column's format for the whole sheet.
            if (linha == 0) planilha.Tipos(tipos);
            planilha.AddRegistro(textos);
        }
        if (linhas > 0) {
            const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
            setCurrentIndex(model()->index(linhas - 1, coluna));
        }
    }
    planilha.Mostrar();
}

void AbreNaGrade(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql,
                 const QStringList& titulos, QObject* pai) {
    auto novo = TNQuery(sql).CriaModelo(pai ? pai : &grade);
    while (novo->canFetchMore())
        novo->fetchMore();
    for (int i = 0; i < titulos.size(); ++i)
        novo->setHeaderData(i, Qt::Horizontal, titulos[i]);
    QItemSelectionModel* selecaoAntiga = grade.selectionModel();
    grade.setModel(novo.get());
    delete selecaoAntiga;
    modelo = std::move(novo);
}

void CarregaModeloNaGrade(TZorbDBGrid& grade, QSqlQueryModel& novo, QString sql) {
    TrocaCaracter(sql, u'"', u'\'');
    novo.setQuery(QSqlQuery(sql, Bdfb->FDCon));
    if (novo.lastError().isValid()) {
        MostraMensagem(MensagemErroSQL(novo.lastError(), sql));
        novo.clear();
    }
    while (novo.canFetchMore())
        novo.fetchMore();
    QItemSelectionModel* antiga = grade.selectionModel();
    grade.setModel(&novo);
    delete antiga;
}

void OrdenaColunasTituladas(TZorbDBGrid& grade, QSqlQueryModel& modelo,
                            const std::vector<std::pair<const char*, const char*>>& titulos,
                            bool escondeOutras) {
    const QSqlRecord registro = modelo.record();
    if (escondeOutras)
        for (int i = 0; i < registro.count(); ++i)
            grade.setColumnHidden(i, true);
    QHeaderView* cabecalho = grade.horizontalHeader();
    int posicao = 0;
    for (const auto& [campo, titulo] : titulos) {
        const int logica = registro.indexOf(QLatin1String(campo));
        if (logica < 0) continue;
        grade.setColumnHidden(logica, false);
        modelo.setHeaderData(logica, Qt::Horizontal, QString::fromUtf8(titulo));
        cabecalho->moveSection(cabecalho->visualIndex(logica), posicao++);
    }
}
