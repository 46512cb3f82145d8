#pragma once
// The one way a file reaches its final name: written under a temporary name beside it, checked (every
// write, the flush to disk and the close) and renamed when whole. A failure leaves any older file of that
// name as it was and no temporary behind. The folder must exist. Paths may be written the Windows way
// (c:\tempzorb\x.txt).
#include <QByteArray>
#include <QString>

class QIODevice;

#include <functional>

// A temporary name beside the mapped path that no one can guess (two workstations or two windows
// writing the same file never share one). Open it only with exclusive creation (QIODevice::NewOnly), so
// that a file or link planted under that name is never written through. A long name is cut for it, so
// that any name the folder takes also has its temporary.
QString NomeTemporarioAoLado(const QString& caminho);

// Creates `caminho` (mapped) empty, exclusively and never through a link, to hold a numbered name for a
// file written right after: 1 when made, 0 when anything holds the name already (a link pointing nowhere
// too), -1 when the folder refused it (the cause kept for CausaFalhaGravacao).
int ReservaNomeArquivo(const QString& caminho);

// Creates such a temporary, exclusively and never through a link; its descriptor (the caller closes it),
// or -1 with the cause kept for CausaFalhaGravacao (a name longer than the folder takes is refused here,
// before anything is written).
int CriaTemporarioAoLado(const QString& caminho, QString& temporario);

// A scratch file in the folder of `caminho` (mapped) that has no name: O_TMPFILE, or where the file system
// has none an exclusive temporary whose name is removed at once. Read and written through the descriptor
// (the caller closes it), it is gone when closed, whatever ends the program. -1 with the cause kept.
int CriaRascunhoAoLado(const QString& caminho);

// Why the last write of this thread that failed did, in Portuguese (plataforma::CausaErroArquivo).
QString CausaFalhaGravacao();
// Keeps the cause of a failure found outside these writers (errno's value).
void GuardaCausaFalhaGravacao(int erro);
// Every writer starts with it: a failure without an errno of its own never shows an older one's cause.
void ZeraCausaFalhaGravacao();
// Every byte to `fd`, or false with the cause kept: a full disk shows as a short count or an error.
bool EscreveTudo(int fd, const char* dados, qint64 tamanho);

// Flushes the finished temporary file to disk and renames it to the mapped path; false (and the
// temporary removed) when either fails or the temporary is missing.
bool ColocaNoLugar(const QString& temporario, const QString& arquivo);

// The same for a temporary still open on `fd` (CriaTemporarioAoLado), which is closed here: the file
// written is the one the descriptor holds, never one put under its name meanwhile.
bool ColocaDescritorNoLugar(int fd, const QString& temporario, const QString& arquivo);

// The whole file at once.
bool GravaArquivo(const QString& arquivo, const QByteArray& bytes);

// For a library that writes a path itself (spreadsheets): `produz` writes the path it is given and says
// whether it succeeded; the file, when not empty, is then put in place as above. The path reaches the
// open temporary itself (/proc/self/fd/N), so a link or file put under the temporary's name meanwhile is
// never written through, and is refused, not put in place.
bool GravaArquivoPorCaminho(const QString& arquivo,
                            const std::function<bool(const QString& temporario)>& produz);

// For a writer that takes a device (PDF): it writes into memory, and the bytes go as GravaArquivo.
bool GravaArquivoPorDispositivo(const QString& arquivo,
                                const std::function<bool(QIODevice& destino)>& escreve);

// Makes the folder and its parents when missing; false with the cause kept (a file in the way, a folder
// that refuses it...). With `dentroDe` (a folder above `pasta`), every folder below it must be a folder
// itself: a link in the place of one is refused (ELOOP), never followed.
bool CriaPastas(const QString& pasta, const QString& dentroDe = {});
// "Não foi possível criar a pasta <pasta>." and the cause (CausaFalhaGravacao).
void AvisaPastaNaoCriada(const QString& pasta);
// The folder of `arquivo` made when missing; false after AvisaPastaNaoCriada.
bool PreparaPastaDoArquivo(const QString& arquivo);

// A folder made for work beside `pasta` (its name plus a random ending), for this user only, never
// through a link; its path, or empty with the cause kept. It takes `pasta`'s name only whole, through
// RenomeiaPastaFeita.
QString CriaPastaAoLado(const QString& pasta);
// Gives the work folder its final name (with the permissions a folder made directly would have); fails,
// with the cause kept, when anything (a link included) already holds that name.
bool RenomeiaPastaFeita(const QString& feita, const QString& pasta);
// Removes a folder this program made, with all it holds, without following any link: a link inside is
// removed as a link, and a link found at `pasta` itself is left alone (false).
bool RemovePastaFeita(const QString& pasta);

// Copies a file whole, the same way (with the source's permissions).
bool CopiaArquivo(const QString& origem, const QString& destino);

// "Não foi possível gravar o arquivo <arquivo>." and the cause (CausaFalhaGravacao); `complemento`, when
// given, says what still holds (a copy kept in the database).
void AvisaArquivoNaoGravado(const QString& arquivo, const QString& complemento = {});

// Shows a file the system just wrote in the desktop's program. When no program opens it, says where it
// was written, so the user can still find it. Without a display (tests, the unattended run) nothing.
void MostraArquivoGravado(const QString& arquivo);
// What opens a file on the desktop (replaced in tests): true when it was opened or there is no display.
std::function<bool(const QString& arquivo)>& AbridorArquivos();
