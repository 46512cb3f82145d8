#pragma once
// Text routines: padding, cutting, filtering, cleaning, splitting and reading XML by text search.
// Positions and lengths count UTF-16 units; "trimmed" drops the characters up to the blank (code <= 32),
// as the system always has.
#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

// Padding and cutting

// Listings and text reports: padded with `caractere` up to `largura`; a longer text is written whole
// (the line grows), so that no figure, code or key is ever cut.
QString PreencheDireita(const QString& texto, int largura, QChar caractere);
QString PreencheEsquerda(QChar caractere, const QString& texto, int largura);
// Right-aligned in `largura` with blanks; a longer text is written whole.
QString AlinhaDireita(const QString& texto, int largura);
// Descriptive text (a name, a description) cut to its column and padded: never a figure or a code.
QString DescricaoColuna(const QString& texto, int largura, QChar caractere = QChar(u' '));

// Fixed-layout files read by another program: every field is exactly as wide as the layout says. A
// figure, code or key that doesn't fit is refused, never cut: the file's writer catches CampoNaoCabe,
// writes nothing and tells the user which record and field.
class CampoNaoCabe : public std::runtime_error {
public:
    CampoNaoCabe(const QString& campo, const QString& valor, int largura);
    // In Portuguese, naming the record (when the writer gave it), the field, the value and the width.
    QString Mensagem() const { return mensagem_; }
    // The record the field belongs to ("Nota 123"), put before the message by the record's writer.
    CampoNaoCabe& NoRegistro(const QString& registro);
    // The same message, so that a catch-all shows the field and value too.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString mensagem_;
    std::string utf8_;
};
// Right-aligned, padded on the left with `caractere`.
QString CampoFixoEsquerda(QChar caractere, const QString& valor, int largura, const QString& campo);
// Left-aligned, padded on the right with `caractere`.
QString CampoFixoDireita(const QString& valor, int largura, QChar caractere, const QString& campo);
// Trimmed, cut to the first `largura` characters, trimmed again.
QString CortaTexto(const QString& texto, int largura);

// Filtering

// Only the characters 0-9, in order.
QString SoNumeros(const QString& texto);
// Only 0-9, a-z and A-Z; accented letters are dropped.
QString SoLetrasNumeros(const QString& texto);
// Without the double quote, apostrophe, grave accent and acute accent.
QString RemoveAspas(const QString& texto);
QString RemoveCaracter(QChar caractere, const QString& texto);
// Without points (NCM and CFOP codes).
QString RemovePontos(const QString& texto);

// Cleaning

// A character that would open a field or a line, or put a control character into the file: the bar,
// C0 and C1 controls, DEL and the Unicode line and paragraph separators.
constexpr bool QuebraLinhaSped(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == u'|' || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029;
}

// The plain 7-bit replacement of a character code up to 255; higher codes come back unchanged.
QChar CaracterSimples(char16_t codigo);
// Every character through CaracterSimples; the length stays the same.
QString RemoveCaracteresEspeciais(const QString& texto);
// Accented letters and a few signs replaced by plain ones; other characters unchanged.
QString RemoveAcentos(const QString& texto);
void RemoveAcentosLista(QStringList& lista);
// Text fields of the pipe-separated fiscal files: "|", "º", "´" and control characters (line breaks,
// tabs) become blanks, "ñ" becomes "n".
QString LimpaTextoSped(const QString& texto);
// Every `de` replaced by `para`, never searching the inserted text again; an empty `de` changes nothing.
QString SubstituiTexto(const QString& texto, const QString& de, const QString& para);

// Splitting, wrapping and column texts

// Clears `lista` and fills it with the trimmed fields between separators, empty ones included.
void SeparaTexto(const QString& texto, QChar separador, QStringList& lista);
// Appends the text word-wrapped into lines of at most `largura` characters.
void QuebraTextoLinhas(const QString& texto, int largura, QStringList& linhas);
// Appends the text as a column of `largura` characters after `prefixo`, the last line closed by `sufixo`.
void AdicionaTextoColuna(const QString& prefixo, const QString& texto, const QString& sufixo, int largura,
                         QStringList& lista);

// Cutting a text between markers (a receipt's "DOC:" … "AUTENT:"). Markers match exactly and are searched
// on the Windows-1252 form of the text, which ends at a NUL; an empty marker is never found. An XML
// document is never cut by its tags (a comment, a CDATA text or a prefix fools the cut; scripts/guardas
// refuses it): it is read through core/documento_xml.h.

// The text between the first `inicio` and the first `fim` after it; empty when either is missing.
QString TextoEntre(const QString& texto, const QString& inicio, const QString& fim);
// As TextoEntre, with `resto` = everything after that `fim`, to walk repeated groups.
void TextoEntreResto(const QString& texto, const QString& inicio, const QString& fim, QString& resto,
                     QString& valor);
// The trimmed value of the first <tag>…</tag> of the raw text: a tag in a comment or a CDATA text counts
// too. Left for the tests that look into a text they built; the program reads documents through
// core/documento_xml.h (ValorXML, ValorXMLGrupo).
QString ValorTagXML(const QString& xml, const QString& tag);

// The lines of a text the way a string list takes them: CR LF, LF or CR end a line, and a break at the
// very end opens no further line.
QStringList LinhasDoTexto(const QString& texto);
