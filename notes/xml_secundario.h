#pragma once
// The secondary XML database: old note XML, cancellation and voiding answers, order documents and
// authority answers move into a second Firebird file beside the main one, and old stock-flow rows with
// them; a note's XML comes back from there as a file. Every main copy is cleared only after its
// secondary copy has been read back identical, so a run that stops half-way loses nothing.
#include <QSqlDatabase>
#include <QString>

#include <memory>

class TBdfb;

// <folder of the main database file> + "BANCO_XML_" + CNPJEmpresa + ".FDB" (a server path keeps its
// host).
QString ArquivoBancoXMLSecundario();

// False for a local secondary file that was never created (no transfer ever ran).
bool BancoXMLSecundarioExiste();

// The secondary database's own tables, created when missing by the structure upkeep: NOTAS_XML,
// NOTAS_CANCEL, NOTAS_INUT (key NOT_ID, one text blob each), NOTAS_PEDIDO and the copy of FLUXO_NOVO.
void EstruturaBancoXMLSecundario(TBdfb& bd);

// An open connection to the secondary database with its own gateway (no idle control); closed, and
// its work committed, when it goes.
class ConexaoBancoXML {
public:
    ConexaoBancoXML() = default;
    ~ConexaoBancoXML();
    ConexaoBancoXML(const ConexaoBancoXML&) = delete;
    ConexaoBancoXML& operator=(const ConexaoBancoXML&) = delete;

    // Opens the file with the main connection's user and password, then with the fallback password.
    // With `criaFaltante` a missing local file is created first and its tables by the upkeep; without
    // it, a missing local file gives false at once, silently. Otherwise false after showing "Não foi
    // possível estabelecer conexão com o BANCO XML...".
    bool Abre(bool criaFaltante);
    TBdfb& Bd() { return *bd_; }

private:
    QSqlDatabase con_;
    std::unique_ptr<TBdfb> bd_;
};

// Rows taken by each selection of one run: 1 to 30000.
constexpr int MaximoTransferenciaXML = 30000;

// The batch move, each selection taking the first `n` rows and at most n x 10 stock-flow rows.
void ArquivaXMLBancoSecundario(int n);

// The note's XML kept in the secondary database; empty when there is none there.
QString XMLNotaBancoSecundario(ConexaoBancoXML& conexao, int not_id);

// Writes the note's XML kept in the secondary database into `arquivo` (UTF-8, as the XML declares
// itself); "O XML dessa nota não está armazenado." when there is none there.
void RecuperaXMLBancoSecundario(int not_id, const QString& arquivo);

// Writes an XML text to a file as UTF-8; false when it can't be written.
bool GravaArquivoXML(const QString& arquivo, const QString& texto);

namespace NotaS {
// "Transfere XMLs para Banco de Dados Secundário"
void ransfere1Click();
} // namespace NotaS
