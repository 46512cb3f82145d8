#pragma once
// The maker's servers. Installation data, kept beside the executable in ZORB_INSTALACAO.INI so every
// workstation reads the same:
//
//     [Fabricante]
//     ; web server of the updater, the reference tables and the uploads
//     Servidor=https://servidor.exemplo
//     ; the shared mail account of companies without their own: mailboxes nfe0 ... nfe9 of the domain
//     ServidorEmail=smtp.servidor.exemplo
//     DominioEmail=servidor.exemplo
//     SenhaEmail=********
//
// A missing file or key reads as empty, except the web server: without one it is the folder `servidor`
// beside the executable, which ships our reference tables in the server's layout (servidor/zorb/...).
#include <QString>

#include <memory>

class QSettings;

struct DadosFabricante {
    QString Servidor; // without a trailing slash; an http(s) address or a local folder
    QString ServidorEmail;
    QString DominioEmail;
    QString SenhaEmail;
};

DadosFabricante LeDadosFabricante();

// One value of the installation file by "Section/Key", whole even when it holds commas; empty when missing
// or when the file was refused.
QString LeValorInstalacao(const QString& chave);
// The installation file to read. Nothing of a refused file (DefeitoArquivoInstalacao) is applied: a file
// refused at start-up reads empty; one changed while the program runs into a refused file leaves the
// version read before in force, and the refusal is told once, when it is read.
std::unique_ptr<QSettings> AbreArquivoInstalacao();
// The program starts: the file is taken as it is now, nothing of an earlier reading stays in force (a
// refusal now is the start-up's to tell).
void PartidaArquivoInstalacao();
// "O arquivo de instalação ... não pôde ser lido: <causa>.", the words of every refusal of the file.
QString ArquivoInstalacaoNaoLido(const QString& causa);
// Why the installation file can't be taken as it is written, empty when it can (or when there is none):
// an encoding other than UTF-8, a line that is neither a section nor a key, a value that would be read
// otherwise than it is written (cut at a semicolon, quotes inside it).
QString DefeitoArquivoInstalacao();
// The same check of `bytes` as the content the file would have; when they can be taken, `valor` gets the
// value of `chave` ("Section/Key") as the program would read it.
QString DefeitoConteudoInstalacao(const QByteArray& bytes, const QString& chave, QString& valor);
// The folder shipped beside the executable that stands in for the web server.
QString PastaServidorLocal();

// The web server's address followed by `caminho` ("/zorb/ZorbDownload.exe").
QString EnderecoFabricante(const QString& caminho);
