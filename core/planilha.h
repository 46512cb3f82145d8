#pragma once
// Reports as spreadsheets: title rows, header rows and typed data rows, with sums, marked cells and
// merged blocks, saved as an .xlsx file in the work folder and opened with the desktop's program.
//
//     TPlanilha p(Bdfb->SelectUmValor("select k_planilha_libre from kernel"));
//     p.AddLinha("Vendas de março");
//     p.AddLinha();
//     p.Cabecario({"Produto", "Data", "Valor"});
//     p.Tipos({"S", "D", "C"});
//     p.AddRegistro({"Parafuso", "05/03/2024", "1234,50"});
//     p.Mostrar();
//
// The cells are kept in memory and the file is written whole by Gerar, so the calls may come in the
// order the reports have always used (a mark before the value it marks, merges at any time).
//
// Column type codes: "C" money (two decimals), "C4" money with four decimals, "P" percentage, "D" date,
// "I" integer, "Q" quantity (four decimals), "F" formula shown as money, "F4" formula with four decimals,
// "F_P" formula shown as a percentage, "F_INT" integer formula; any other code (callers use "S") is text.
// Numbers and dates in cell texts are read the Brazilian way (1.234,56 and dd/mm/yyyy); a number that doesn't
// read gives 0, a date that doesn't read leaves the cell empty. Formulas use English function names
// (=SUM(D4:D10)).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPlanilha {
public:
    // The light yellow of a marked cell, as the system stores colours (0x00BBGGRR).
    static constexpr int CorMarca = 0x80FFFF;

    // `padraoLibre` is KERNEL.K_PLANILHA_LIBRE. Both programs take the same .xlsx, so it only records
    // the installation's preference.
    explicit TPlanilha(const QString& padraoLibre);
    ~TPlanilha();
    TPlanilha(const TPlanilha&) = delete;
    TPlanilha& operator=(const TPlanilha&) = delete;

    // 'L' when the installation prefers LibreOffice Calc ("S"), else 'E'.
    QChar Excel_ou_Libre;
    // The file is written by the program itself, so a sheet can always be made.
    bool Excel_ou_Calc_Instalado() const;

    // An empty row.
    void AddLinha();
    // A title row; its text goes into the first column when the sheet is finished, so it doesn't
    // widen that column.
    void AddLinha(const QString& texto);
    void AddLinhas(const QStringList& texto);
    // One header row: bold, and light blue with borders where the title isn't empty.
    void Cabecario(const QStringList& stl);
    // The column type codes, and the columns' formats, for the rows that follow.
    void Tipos(const QStringList& stl);
    // One data row read by the codes of Tipos; an empty text leaves its cell alone, a column beyond the
    // codes is text.
    void AddRegistro(const QStringList& stl);
    // One data row read and formatted cell by cell by its own codes; empty texts are written too.
    void AddRegistro(const QStringList& stl, const QStringList& stlTiposLocal);

    // Appends =SUM(Linicio:Lfim) (=COUNT(...)) to the row, L being the column the new entry takes.
    static void insereSomatorio(QStringList& s, int inicio, int fim);
    static void insereContagem(QStringList& s, int inicio, int fim);
    // Column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA".
    static QString nomeColuna(int n);

    // Colours the cell at the 0-based column `coluna` of row `linha` + 1 and gives it a thin border;
    // callers pass NumeroLinhas() and the count of the row being filled, so the mark lands on the cell
    // the next AddRegistro writes from that entry. `cor` as the system stores colours (0x00BBGGRR).
    void MarcaCelula(int linha, int coluna, int cor = CorMarca);
    // Merges QLinhas rows by QColunas columns from the 1-based cell (linha, coluna).
    void Mesclar(int linha, int coluna, int QLinhas, int QColunas);

    // The last row used (1-based), and the last header row.
    int NumeroLinhas() const { return linha; }
    int NumeroLinhaCabecario() const { return linhaCabecario; }

    // Fits the columns, writes the title rows and saves `caminho` + ".xlsx" (a c:\ path is mapped),
    // replacing an older file, or c:\tempzorb\planilha_<yyyy_mm_dd_hh_mm_ss>.xlsx when `caminho` is
    // empty, with "_2", "_3" ... before ".xlsx" when that name is taken, so it never replaces a workbook
    // made before; with `mostrar` opens it. The file's path, or empty after "Erro ao gerar planilha.".
    QString Gerar(const QString& caminho, bool mostrar);
    // Gerar("", true).
    void Mostrar();

    // The clock of the file name; tests replace it.
    std::function<QDateTime()> Agora;

private:
    struct Folha;

    int linha = 0;
    int linhaCabecario = 0;
    QStringList strTipos;
    QList<int> strNumLinhas;
    QStringList strLinhas;
    std::unique_ptr<Folha> folha_;
};

// A number typed the Brazilian way: optional sign, thousands points in groups of three, decimal comma,
// optional exponent ("-1.234,5", "1,5E-5"). False for anything else.
bool LeNumeroRegional(const QString& texto, double& valor);
