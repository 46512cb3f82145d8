#pragma once
// The program's grid for a query's rows: zebra rows, the current row in navy, negative numbers in red,
// cell colours per value that a screen declares, the mouse wheel moving one row at a time, and the
// export of everything it shows to a spreadsheet.
//
//     grdLista->setModel(modelo); // e.g. TNQuery(...).CriaModelo(this).release()
//     grdLista->CorCampos << "AUDITORIA";
//     grdLista->CorValores << "??";
//     grdLista->CorCores << "255";         // red
//     grdLista->CorFonte << "16777215";    // white
//
// Colours are the system's colour values, 0x00BBGGRR. The text of a cell is the gateway's regional
// text of its value (core/bdfb.h), so the grid looks the same on any machine.
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSqlQueryModel;

// A colour value as the system stores it (0x00BBGGRR).
QColor CorDoSistema(int bgr);

class TZorbDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TZorbDBGrid(QWidget* owner = nullptr);

    // Rows are numbered from 1 as records are: the first row is odd.
    int CorLinhaImpar = 0xFFFFFF;
    int CorLinhaPar = 0xFFFFC1;
    int CorLinhaSelecionada = 0x800000;
    int CorFonteLinhaImpar = 0;
    int CorFonteLinhaPar = 0;
    int CorFonteLinhaSelecionada = 0xFFFFFF;

    // Value-colour rules, entry i of each list making rule i: a cell of the column named CorCampos[i]
    // that shows CorValores[i] (case ignored in both) gets the background CorCores[i] and, when CorFonte
    // has entries, the text colour CorFonte[i]; colours as decimal texts. A later rule wins; rules apply
    // to the current row too. A colour that isn't a number leaves the cell as it was.
    QStringList CorCampos;
    QStringList CorValores;
    QStringList CorCores;
    QStringList CorFonte;

    // The screen's own cell drawing; runs before the grid paints the cell.
    std::function<void(QPainter* painter, const QStyleOptionViewItem& opcao, const QModelIndex& celula)>
        OnDrawColumnCell;
    // The screen's wheel handlers; run first, and setting `Handled` leaves the grid alone.
    using EventoRoda = std::function<void(Qt::KeyboardModifiers teclas, QPoint posicao, bool& Handled)>;
    EventoRoda OnMouseWheelDown;
    EventoRoda OnMouseWheelUp;

    struct CoresCelula {
        QColor fundo;
        QColor fonte;
    };
    // The colours a cell is painted with (needs DadosAbertos()).
    CoresCelula CoresDaCelula(const QModelIndex& celula) const;
    // What a cell shows: the regional text of its value, the blank padding of CHAR columns dropped.
    QString TextoCelula(const QModelIndex& celula) const;
    static QString TextoDoValorGrade(const QVariant& valor);
    // The query's column name of a column (the header text for models that aren't queries).
    QString NomeCampo(int coluna) const;
    // A model with columns is bound.
    bool DadosAbertos() const;

    // Writes every row, every column (hidden ones too) to a spreadsheet and shows it; with `pai`, the
    // master grid's header and current row come first, then an empty row. `padraoLibre` is
    // KERNEL.K_PLANILHA_LIBRE. Leaves the current row on the last one.
    void ParaPlanilha(const QString& padraoLibre, TZorbDBGrid* pai = nullptr);

    // One wheel step: the screen's handler, then the focus, then one row down or up. True when handled.
    bool DoMouseWheelDown(Qt::KeyboardModifiers teclas, QPoint posicao);
    bool DoMouseWheelUp(Qt::KeyboardModifiers teclas, QPoint posicao);

    void setModel(QAbstractItemModel* modelo) override;

protected:
    void wheelEvent(QWheelEvent* evento) override;
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
    void changeEvent(QEvent* evento) override;

private:
    enum class TipoCampo { Texto, Inteiro, Decimal, DataHora, Outro };
    TipoCampo TipoDoCampo(int coluna, const QVariant& valor) const;
    const QSqlQueryModel* ModeloConsulta() const;
    bool Roda(bool paraBaixo, Qt::KeyboardModifiers teclas, QPoint posicao);
    bool MoveRegistro(int passo);
    void VaiAoPrimeiro();
    void TodasAsLinhas();
    QList<int> ColunasEmOrdem() const;
    // The texts and type codes of one row for the spreadsheet.
    void LinhaParaPlanilha(int linha, QStringList& textos, QStringList& tipos) const;
    QStringList Titulos() const;
    void AjustaAlturaLinhas();

    int restoRoda_ = 0;
    QMetaObject::Connection reinicio_;

    friend class DelegadoZorbDBGrid;
};

// Opens `sql` (double-quoted literals) into a new model bound to `grade`, every row fetched, the
// columns titled in order; the old model is freed. The model's parent is `pai`, or the grid. Throws
// ErroBanco when the statement fails.
void AbreNaGrade(TZorbDBGrid& grade, std::unique_ptr<QSqlQueryModel>& modelo, const QString& sql,
                 const QStringList& titulos = {}, QObject* pai = nullptr);

// Runs `sql` (double-quoted literals, as the gateway takes them) into `novo` and binds it to the grid,
// every row fetched; a statement the database refuses is shown and leaves the model empty. The grid's old
// selection goes; the caller keeps the model.
void CarregaModeloNaGrade(TZorbDBGrid& grade, QSqlQueryModel& novo, QString sql);
// Titles the columns of `titulos` and puts them first, in that order; with `escondeOutras` every other
// column is hidden.
void OrdenaColunasTituladas(TZorbDBGrid& grade, QSqlQueryModel& modelo,
                            const std::vector<std::pair<const char*, const char*>>& titulos,
                            bool escondeOutras = true);
