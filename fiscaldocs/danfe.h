#pragma once
// The DANFE, the printed form of an NF-e, or the mirror ("ESPELHO") of a note not issued yet: the data
// are gathered from the database into named fields and body lines (danfe_dados.cpp), then laid out in
// code on A4 pages (danfe_desenho.cpp) for a PDF, an image or a printer.
#include <QDate>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

// The values of one item line of the body, each drawn in its own column of the products box: code,
// description, NCM, CST, CFOP, unit, quantity, unit value, total, ICMS base, ICMS, IPI, ICMS and IPI rates
// (empty where the line has none: the code only on an item's first line, the figures on its last).
struct LinhaItemDanfe {
    QStringList valores;
    bool codigoLongo = false; // a code of 14 characters or more takes room from the description
};

struct DadosDanfe {
    bool espelho = false;
    // The form's fields by name: "Danfe", "SemValor", "chave_acesso", "protocolo", "nNF", "IC1", …
    QMap<QString, QString> parametros;
    // The item lines and their sub-lines, fixed-width text.
    QStringList corpo;
    // The item lines among them, by index in `corpo`.
    QMap<int, LinhaItemDanfe> itens;
    // The note's additional lines (its messages, the import declaration, the totals by CFOP, ...), printed
    // after its complementary text.
    QStringList adicionais;
    // The body's pages, then those that continue the complementary information.
    int paginasCorpo = 1;
    int paginas = 1;

    // Empty when not set.
    QString Parametro(const QString& nome) const { return parametros.value(nome); }
    // The complementary-information lines IC1, IC2, … in order.
    QStringList InformacoesComplementares() const;
};

// Body lines: 30 on the first page, 70 on the second, 80 on each further one.
int PaginasDanfe(int linhas);
// The body lines of page `pagina` (from 1): the first one's index and how many the page holds.
void LinhasPaginaDanfe(int pagina, int& primeira, int& quantidade);

// The complementary information that the first page's box can't hold continues, whole, on pages of its
// own after the body's: how many lines that box holds, how many a continuation page holds, and so how
// many continuation pages `linhas` lines need.
int LinhasInformacoesPrimeiraPagina();
int LinhasInformacoesContinuacao();
int PaginasInformacoesDanfe(int linhas);
// Sets the note's complementary text, then the additional lines of `d`, as the lines IC1, IC2, … of up
// to 90 characters (broken between words), and the page count and the "Folha" fields with the
// continuation pages they need.
void InformacoesComplementaresDanfe(const QString& texto, DadosDanfe& d);

// Reads note `not_id` into `d`. False, and nothing to print, for an NFC-e (model 65), for a note that
// doesn't exist, or after a message (a key that can't be built, too many lines).
bool MontaDadosDanfe(int not_id, bool espelho, bool pedeDTSaida, DadosDanfe& d);

// The invoice text of the instalments (due dates dd/mm/yyyy, values with a decimal comma) of note number
// `numero`: lines of four instalments (at least three lines), every one the XML's <dup> carries.
QStringList TextoFaturaDanfe(qint64 numero, const QStringList& datas, const QStringList& valores);

// Code 128, set C, for an even count of digits: start, one symbol per pair, check symbol, stop.
std::vector<int> SimbolosCode128C(const QString& digitos);
// The access key in Code 128: set C, switching to set B for a pair with a CNPJ's letter and back; a
// key of digits only gives the same symbols as SimbolosCode128C.
std::vector<int> SimbolosCode128Chave(const QString& chave);
// The symbols as modules, '1' bar and '0' space (11 per symbol, 13 for the stop).
QString ModulosCode128(const std::vector<int>& simbolos);

// The "FRETE POR CONTA" box of the XML's modFrete code: "0-EMITENTE", "1-DESTINATÁRIO", "2-TERCEIROS",
// "9-SEM FRETE"; another code is printed as it is.
QString TextoFreteDanfe(const QString& modFrete);

// One page (from 1) drawn on an A4 device that `p` is painting on, at the device's resolution.
void DesenhaPaginaDanfe(QPainter& p, const DadosDanfe& d, int pagina);
// All pages into `arquivo`; false when the file can't be written.
bool GravaPdfDanfe(const DadosDanfe& d, const QString& arquivo);
// One page as an image at `dpi` (to look at the layout).
QImage ImagemPaginaDanfe(const DadosDanfe& d, int pagina, int dpi = 150);

// The work-folder file of the form: c:\tempzorb\espelho<id>.pdf, <access key>.pdf or danfe<id>.pdf.
QString ArquivoDanfe(int not_id, bool espelho, bool nomeChave, const QString& chave);

// A DANFE written that no program of this machine opens: what to do, with no folder of the system's.
inline const QString MsgDanfeSemLeitorPdf =
    QStringLiteral("O DANFE foi gravado, mas nenhum programa deste computador abre arquivos PDF.\r\rInstale "
                   "um leitor de PDF e use \"Gerar Danfe\" para vê-lo.");
// The same when printing could not start.
inline const QString MsgDanfeSemImpressao =
    QStringLiteral("O DANFE foi gravado, mas não pôde ser impresso: o serviço de impressão deste computador "
                   "não respondeu.\r\rVerifique a impressora e use \"Gerar Danfe\" para imprimi-lo.");

// The whole routine: the PDF written, then opened (only where there is a screen) and/or printed; every
// failure ends with a message.
void Danfe(int not_id, bool espelho, bool abre, bool imprimi, bool pedeDTSaida, bool nomeChave);
