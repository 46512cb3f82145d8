#pragma once
// What the search dialogs share: their statement opened into a grid model, the incremental search over
// the rows, the grid's current row, the keys their entries accept, the spreadsheet pop-up and F12.
#include <QSqlDatabase>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAbstractItemModel;
class QKeyEvent;
class QPushButton;
class QWidget;
class QSqlQueryModel;
class TZorbDBGrid;

// Runs `sql`, its double quotes turned into single ones, into `modelo`. A statement the database refuses
// is shown in the gateway's error message and leaves the model empty: false then.
bool AbreConsultaLocaliza(QSqlQueryModel& modelo, const QSqlDatabase& conexao, const QString& sql);

// Row `linha` exists, fetching further rows of the result as needed.
bool LinhaExiste(QAbstractItemModel& modelo, int linha);
// The column of the result named `campo` (case ignored), -1 when there is none.
int ColunaDoCampo(const QSqlQueryModel& modelo, const QString& campo);
// A cell as the search compares it: the grid's text, without the blank padding of CHAR columns.
QString TextoCelulaLocaliza(const QAbstractItemModel& modelo, int linha, int coluna);

// The incremental search: from row `atual`, back to the first row when the sought value is below the
// current row's, then forward while it is above the row's and rows remain. So it lands on the first row
// not below it, or on the last. `compara(linha)` compares the sought value with row `linha`'s (<0, 0, >0).
// -1 for an empty result.
int LinhaProcurada(QAbstractItemModel& modelo, int atual, const std::function<int(int linha)>& compara);
// By an integer column; by a text column, ordinal, the row's text upper-cased when `maiusculas`.
int LinhaProcuradaNumero(QAbstractItemModel& modelo, int coluna, int atual, qint64 procurado);
int LinhaProcuradaTexto(QAbstractItemModel& modelo, int coluna, int atual, const QString& procurado,
                        bool maiusculas);
// A typed number; 0 when the text isn't one.
qint64 NumeroDigitado(const QString& texto);

// The grid's current row (-1 none); setting it keeps the current column.
int LinhaAtual(const TZorbDBGrid& grade);
void PosicionaLinha(TZorbDBGrid& grade, int linha);
// `passo` rows down (up when negative), stopping at the first and the last row.
void MoveLinha(TZorbDBGrid& grade, int passo);

// The buttons not hidden side by side, centred in the form's width, at `topo`.
void CentraBotoes(QWidget& formulario, std::initializer_list<QPushButton*> botoes, int topo, int largura,
                  int altura);

// The grid never takes the focus from the entries: clicks and the wheel move its row.
void GradeSemFoco(TZorbDBGrid& grade);

// A button of the search dialogs, named after its component, with the style's picture; Enter never
// falls on it by focus.
QPushButton* BotaoLocaliza(QWidget& formulario, const char* nome, const QString& texto,
                           QStyle::StandardPixmap icone);

// A key that reaches a search entry: typed characters and Backspace; with `soDigitos` only 0-9 and
// Backspace.
bool TeclaDigitavel(const QKeyEvent& tecla, bool soDigitos);

// The grid's pop-up "Exportar para Excel": everything it shows to a spreadsheet, with the installation's
// program (KERNEL.K_PLANILHA_LIBRE).
void MenuExportaPlanilha(TZorbDBGrid& grade);

// F12, the message box's emergency exit: the instance marker deleted and the program ended at once.
void SaidaEmergenciaLocaliza();
