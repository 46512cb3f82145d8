#pragma once
// Reads a routine makes again for every document it builds (a note's row, its items), prepared once per
// connection through the Firebird client and run in a read-only snapshot of their own. The engine's
// preparation of a wide join costs more than the read itself, and Qt's driver prepares again in every
// transaction.
//
//     LeiturasPreparadas leituras;  // the snapshot: one per document
//     LeituraPreparada itens(leituras, "select ... where NOT_ID=?", {not_id});
//     for (; !itens.Eof(); itens.Next()) ... itens.Fields(3).AsString() ...
//
// Inside an operation (TransacaoBanco open) the reads go through the operation's transaction instead,
// where its own writes are seen, prepared at each read as any query.
#include "core/consulta.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>

class TBdfb;
struct ComandoPreparado;

// Lets go of the statements kept for `conexao`: they keep their tables in use, and a change of structure
// on the same connection would fail (ExecutaTransacaoFirebird calls it first).
void SoltaLeiturasPreparadas(const QSqlDatabase& conexao);

class LeiturasPreparadas {
public:
    LeiturasPreparadas();
    explicit LeiturasPreparadas(TBdfb& banco);
    // Read only: the snapshot ends without anything to keep or lose.
    ~LeiturasPreparadas();
    LeiturasPreparadas(const LeiturasPreparadas&) = delete;
    LeiturasPreparadas& operator=(const LeiturasPreparadas&) = delete;

    // False inside an operation: the reads are the operation's.
    bool Proprias() const { return transacao_ != 0; }
    // The innermost open on this thread for the session's connection (Bdfb); null when none.
    static LeiturasPreparadas* Abertas();

private:
    friend class LeituraPreparada;
    TBdfb& banco_;
    LeiturasPreparadas* anterior_ = nullptr;
    std::uintptr_t base_ = 0;
    std::uintptr_t transacao_ = 0;
    // Which attachment the prepared statements belong to: a connection opened again is another one.
    QString identidade_;
};

class LeituraPreparada : public CamposPorNome {
public:
    // Runs `select` (its parameters ?, filled from `valores` in order) and stands at the first row.
    // Throws ErroBanco with the database's message.
    LeituraPreparada(LeiturasPreparadas& leituras, const char* select, const QVariantList& valores = {});
    // In the readings open (LeiturasPreparadas::Abertas), or in a snapshot of its own: for a routine
    // that reads as part of a document and on its own as well.
    explicit LeituraPreparada(const char* select, const QVariantList& valores = {});
    ~LeituraPreparada();
    LeituraPreparada(const LeituraPreparada&) = delete;
    LeituraPreparada& operator=(const LeituraPreparada&) = delete;

    bool Eof() const { return eof_; }
    void Next();
    int FieldCount() const;
    // As TZorbQuery gives them: CHAR values without their padding, NULL as a typed null.
    TCampo Fields(int i) const { return TCampo(Valor(i)); }
    QVariant Valor(int i) const;
    // Throws ErroBanco when the result has no such column.
    TCampo FieldByName(QLatin1StringView nome) const override;

private:
    void Abre(const char* select, const QVariantList& valores);
    void LeLinha();
    // The statement closed and free for the next reading.
    void Devolve();

    std::unique_ptr<LeiturasPreparadas> propria_;
    LeiturasPreparadas& leituras_;
    // The engine's statement, kept for the connection; or one of its own while the kept one is open.
    ComandoPreparado* comando_ = nullptr;
    std::unique_ptr<ComandoPreparado> avulso_;
    // Inside an operation.
    std::optional<TNQueryPreparada> qt_;
    std::vector<QVariant> linha_;
    bool eof_ = true;
};
