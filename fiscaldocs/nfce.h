#pragma once
// The NFC-e receipt (the DANFE of a model-65 note) on the workstation's receipt printer: the data are
// gathered from the database into a list of drawing steps (nfce_dados.cpp), then laid out on narrow
// pages, one after the other, moving to a new page when one is full (nfce_desenho.cpp). The same
// drawing prints free lines such as card vouchers. Positions and sizes are in inches; the text is
// 2.9 wide after the left margin.
//
// Workstation settings, in place of HKEY_CURRENT_USER\Software\ZORB: ImpressoraNFCe (receipt printer),
// ImpressoraNFe (printer of the DANFE and of the PDF output), MargemNFCe (left margin, decimal comma).
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPageLayout;
class QPainter;

inline constexpr double LarguraTextoNFCe = 2.9;
inline constexpr double AlturaPaginaNFCe = 11;
inline constexpr double LadoQRCodeNFCe = 1.5;

struct PassoNFCe {
    enum Tipo { Texto, Regra, Imagem, Espaco };
    Tipo tipo = Texto;
    QString texto;
    QString fonte;      // "Lucida Sans", "Lucida Sans Typewriter", "Times New Roman"
    double tamanho = 8; // points
    bool negrito = true;
    QChar alinhamento = u'E'; // 'C' centred, 'D' right, anything else left
    double esquerda = 0;      // added to the margin
    double largura = LarguraTextoNFCe;
    bool mesmaLinha = false; // a text that leaves the position where it is (the next one shares its line)
    double espaco = 0;       // Espaco: how far to move down (negative: up)

    // The height the text takes on the page.
    double Altura() const { return tamanho * 1.2 / 72; }
};

struct DadosNFCe {
    std::vector<PassoNFCe> passos;
    QString qrCode; // the text of the symbol; empty: an empty symbol
    QString chave;  // the access key in display form
    QString titulo; // the PDF's title
    double margem = 0;
    int paginas = 1;                        // counted by the layout
    double alturaUltima = AlturaPaginaNFCe; // the last page is cut after what it holds
    // Card vouchers that go, after four empty lines, to a print of their own.
    QStringList comprovanteSeparado;

    // Only the texts, one per line (the texts that share a line joined by " | "), to check the receipt.
    QStringList Linhas() const;
};

// The text of a step as the receipt draws it on `dispositivo` (`fonte` gets the font): shrunk down to 70 %
// of its size when wider than its place, and only then cut.
class QFont;
class QPaintDevice;
QString TextoDesenhadoNFCe(const PassoNFCe& passo, QPaintDevice& dispositivo, QFont& fonte);

// Payment captions by the NFC-e payment code.
QString NomeFormaPagamentoNFCe(int codigo);

// Reads note `not_id` into `d` with the left margin of the output (`geraArquivo`: a PDF, never below
// 0.5). False after a message (missing header data, a key that can't be built) or for a missing note.
bool MontaDadosNFCe(int not_id, bool geraArquivo, DadosNFCe& d);
// Free lines as a receipt: left, Times New Roman bold 8.
DadosNFCe DadosLinhasNFCe(const QStringList& linhas, double margem);

// The symbol of `texto` (UTF-8 with a byte-order mark, a quiet zone of 3 modules, one pixel a module,
// black on white); a null image for an empty text or one the encoder refuses.
QImage ImagemQRCodeNFCe(const QString& texto);

// Lays the steps out and counts the pages into `d.paginas`.
void PaginaNFCe(DadosNFCe& d);
// The size of page `pagina` (from 1): the full height, the last one cut after its content.
QPageLayout LayoutPaginaNFCe(const DadosNFCe& d, int pagina);
// One page (from 1) on the device `p` paints, at its resolution.
void DesenhaPaginaNFCe(QPainter& p, const DadosNFCe& d, int pagina);
bool GravaPdfNFCe(DadosNFCe& d, const QString& arquivo);
QImage ImagemPaginaNFCe(DadosNFCe& d, int pagina, int dpi = 200);
// The page width: the margin, the text and a little on the right.
double LarguraPaginaNFCe(double margem);

// c:\tempzorb\<key in display form>.pdf with `nomeChave`, else c:\tempzorb\nfc-e<id>.pdf.
QString ArquivoNFCe(int not_id, bool nomeChave, const QString& chaveFormatada);
// MargemNFCe read as a decimal number; empty or not a number is 0.
double MargemNFCeConfigurada();

// The receipt of one note: a PDF written (and opened with `mostra`) or sent to the receipt printer.
void DanfeNFCeNF(int not_id, bool geraArquivo, bool mostra, bool nomeChave);
// Free lines on the receipt printer, or into c:\tempzorb\comprovante.pdf.
void Imprime_na_ImpresoraNFCe(const QStringList& strLinhas, bool geraArquivo, bool mostra);

// The settings commands of the note screen.
void DefineImpressoraNFCe();
void DefineImpressoraNFe();
void DefineMargemNFCe();

// The printers of this machine (the printing system's list); tests replace it.
QStringList ImpressorasInstaladas();
using ListaImpressoras = std::function<QStringList()>;
// Returns the one it replaces; an empty one goes back to the printing system's list.
ListaImpressoras InstalaListaImpressoras(ListaImpressoras lista);
