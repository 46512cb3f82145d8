#pragma once
// Small text files in the Windows code page (Windows-1252) with lines ended by CR LF, and folder
// listings. What a person may have saved again in an editor is read in the encoding the file shows. Paths may
// be written the Windows way (c:\tempzorb\x.txt); they are mapped to the data root. None of these raise
// errors; a writer that fails keeps its cause for CausaFalhaGravacao.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Appends the lines to an existing file, making it writable first; false on any error, a missing file
// included (nothing is created). All the lines or none: a write cut short is taken back. A link at the
// name is never written through nor has its target's permissions changed.
bool AnexaListaArquivo(const QString& arquivo, const QStringList& lista);

// The bytes at the end of the file, which is created when missing (a log for people); the same care:
// all or nothing, never through a link.
bool AnexaBytesCriando(const QString& arquivo, const QByteArray& bytes);

// The bytes these files hold for the lines (Windows-1252, every line ended by CR LF).
QByteArray BytesListaArquivo(const QStringList& lista);

// Creates or overwrites the file with the lines (an empty list gives an empty file). The file is written
// under a temporary name beside it and renamed when whole; false when it could not be, and then any older
// file of that name is left as it was.
bool SalvaListaArquivo(const QString& arquivo, const QStringList& lista);

// Creates or overwrites the file with the text as its only line (an empty text gives one empty line),
// the same way.
bool SalvaTextoArquivo(const QString& arquivo, const QString& texto);

// Adds the file's lines to the list, which is not cleared; nothing when the file can't be read. The file
// is read as TextoDosBytes reads it; CR LF, LF and a lone CR all end a line.
void CarregaArquivoLista(const QString& arquivo, QStringList& lista);

// The n-th line (from 1) without control characters and blanks at its ends; empty when n is below 1,
// the file is missing or has fewer lines.
QString LeLinhaArquivo(const QString& arquivo, int n);

// What a reading accepts at most: a document, a text or a settings file; a file stored in the database
// (an update of the program); an attachment a mail server takes.
inline constexpr qint64 LimiteLeituraPadrao = qint64(64) << 20;
inline constexpr qint64 LimiteLeituraArmazenado = qint64(512) << 20;
inline constexpr qint64 LimiteLeituraAnexo = qint64(25) << 20;

// The whole content of the regular file at the name. It is opened without blocking and without following
// a link, then checked to be a regular file: a named pipe, a device or a link left in a folder is never
// waited on nor read. A file larger than `limite` is refused before it is read. False otherwise, with the
// cause in `causa` (CausaErroArquivo's words, or the size against the limit).
bool LeArquivoComum(const QString& arquivo, QByteArray& conteudo, QString* causa = nullptr,
                    qint64 limite = LimiteLeituraPadrao);
// "O arquivo tem N MB; esta leitura aceita até M MB."
QString CausaArquivoGrandeDemais(qint64 tamanho, qint64 limite);

// Adds pasta + "/" + name for every file of the folder, hidden ones included (on this system the
// separator is "/", not "\"); with `recursivo`, subfolders are listed depth first where they come in
// the listing, which is by name ignoring case. Folders themselves are not added, and folder links are
// not followed (they could loop). Only regular files are listed: the other entries (named pipes, devices,
// sockets, links) go to `outros`, when given, for the caller to name as skipped.
void ListaArquivos(const QString& pasta, QStringList& lista, bool recursivo, QStringList* outros = nullptr);
// "Ignorado, não é um arquivo comum: NAME" for each of them.
QStringList NomeiaIgnorados(const QStringList& outros);

// True when every bit of `mascara` is set in `valor`.
bool ContemBits(int valor, int mascara);

// The text of a file's or a blob's bytes: a byte-order mark picks the encoding, even one stored into an
// 8-bit column; without one, UTF-8 when the bytes are valid UTF-8 (text blobs arrive in the connection's
// UTF8, a spreadsheet saves a sheet so), else the Windows code page.
QString TextoDosBytes(const QByteArray& bytes);
