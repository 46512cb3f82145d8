#pragma once
// One operation's statements committed together or not at all. While a TransacaoBanco is open on a
// gateway, every read of that gateway sees its writes and every statement of the gateway (ExecSQL,
// ExecSQLList, blobs) runs inside it, so routines written for a statement of their own join the
// operation. A second TransacaoBanco opened meanwhile joins the first: only the outermost commits.
//
// Claims between workstations: the statement that claims a row says in its WHERE the state it expects
// and Reivindica checks that it changed a row; the loser is told and the whole operation undone. A row
// that another workstation changed and committed while this one waited for it (the engine's update
// conflict) is a lost claim as well.
#include "core/resposta_motor.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QSqlError;
class TBdfb;

// The refusal of a claim on a row that another workstation deleted meanwhile.
inline const QString MsgRegistroApagadoOutraEstacao =
    QStringLiteral("O registro foi apagado em outra estação.");
// A statement that is not a claim met a row another workstation changed at the same time.
inline const QString MsgRegistroAlteradoOutraEstacao =
    QStringLiteral("O registro foi alterado em outra estação ao mesmo tempo. A operação não foi feita.");

// Thrown, instead of the message, by a statement of a transaction opened to be repeated
// (EmTransacaoRepetindo) that met another workstation's uncommitted or newer write of the same row, or
// its insert of the same key.
struct ConflitoTransacao {};

class TransacaoBanco {
public:
    // Opens on `banco`, or on the session's gateway.
    TransacaoBanco();
    explicit TransacaoBanco(TBdfb& banco);
    // Not confirmed: everything rolled back (an inner one dooms the outermost).
    ~TransacaoBanco();
    TransacaoBanco(const TransacaoBanco&) = delete;
    TransacaoBanco& operator=(const TransacaoBanco&) = delete;

    // One statement (double-quoted literals); the number of rows it changed. A failure undoes the whole
    // operation at once, then shows the database's message and throws AbortaSilencioso.
    int Executa(const QString& comando);
    // The statements in order; the rows each changed.
    std::vector<int> Executa(const QStringList& comandos);
    // A statement that must change at least one row: otherwise the operation is undone, `recusa` shown and
    // AbortaSilencioso thrown. As the operation's first write, a row another workstation changed and
    // committed meanwhile (this one waited for it) is claimed again on a fresh start, so that the claim's
    // WHERE decides on what that one left; after another write the conflict is told as such.
    void Reivindica(const QString& comando, const QString& recusa);
    // The operation's first write, an update that locks rows other workstations lock the same way (a
    // cash box before its balance is checked); the rows it changed. When another workstation committed
    // a change to them meanwhile, the transaction starts over, so that what the operation reads next
    // includes that change. After another write it can't start over: the operation is undone.
    int Trava(const QString& comando);
    // The one row `select` (a select "with lock") finds, held for the operation: its columns, by
    // LeituraColunas, in `valores`; false when there is none. Another workstation's newer write of it
    // fails as a statement's would.
    bool LeTravando(const QString& select, QVariantList& valores);
    // The operation undone, then `mensagem` shown (rows are not held while the user reads it); throws
    // AbortaSilencioso.
    [[noreturn]] void Recusa(const QString& mensagem);
    // A write made on the gateway outside Executa (blobs): the transaction may no longer start over.
    void AnotaEscrita();

    // Commits (the outermost; an inner one only counts itself done). A doomed or failed commit rolls
    // everything back, is shown and throws AbortaSilencioso.
    void Confirma();
    // Runs after the outermost commit (questions to the user that must not hold the rows locked).
    void AposConfirmar(std::function<void()> acao);

    // Nothing done so far may be committed: it is undone at once, so that no row stays held while the
    // caller tells the user why.
    void Condena();
    bool Condenada() const;

    // The transaction open on `banco`, null when none.
    static TransacaoBanco* Aberta(const TBdfb& banco);

    // A conflict with another workstation throws ConflitoTransacao instead of failing with its message.
    void RepeteEmConflito(bool repete) { repete_ = repete; }

    // For tests of two workstations: `acao` runs once, just before the next outermost transaction
    // starts, when its operation has read what it decided on and is about to write.
    static void AntesDaProxima(std::function<void()> acao);

private:
    // A new transaction in place of this one, nothing written yet: what it reads next is what other
    // workstations committed.
    void Recomeca();
    // Dooms the operation and rolls it back on the server (the outermost does), shows `mensagem`, throws.
    [[noreturn]] void Falha(const QString& mensagem);
    // One statement; the rows it changed, or -1 with `erro` and the statement's text in `texto`.
    int Roda(const QString& comando, QString& texto, QSqlError& erro);
    TransacaoBanco& Externa() { return externa_ ? *externa_ : *this; }
    // In a transaction to be repeated, a conflict or a repeated key throws ConflitoTransacao.
    void RepeteSeConflito(const QSqlError& erro);

    TBdfb& banco_;
    TransacaoBanco* externa_ = nullptr; // the outermost this one joined
    bool confirmada_ = false;
    bool condenada_ = false;
    bool iniciada_ = false;
    bool semTransacao_ = false; // rolled back early and no transaction could be started again
    bool escreveu_ = false;     // some statement changed rows: starting over would lose it
    bool repete_ = false;       // EmTransacaoRepetindo starts the whole operation over on a conflict
    std::vector<std::function<void()>> apos_;
};

// Reads that belong together share one transaction, for the engine writes its header, synchronously,
// for every transaction that starts. The transaction starts at the block's first read through Qt's
// driver, so a block whose reads all go elsewhere (LeiturasPreparadas) starts none. Within an
// operation's transaction they simply join it; when no transaction can start, each read runs on its
// own as before. Only for reads: nothing written here could join, and the transaction it opened is
// committed quietly at the end. A block inside another is part of it.
class LeiturasJuntas {
public:
    LeiturasJuntas();
    explicit LeiturasJuntas(TBdfb& banco);
    ~LeiturasJuntas();
    LeiturasJuntas(const LeiturasJuntas&) = delete;
    LeiturasJuntas& operator=(const LeiturasJuntas&) = delete;

    // Called by the reads on `banco`'s connection before they run: starts the open block's transaction.
    static void AntesDeLer(TBdfb& banco);

private:
    TBdfb& banco_;
    bool iniciou_ = false;
    bool propria_ = false;
};

// `grava` in one transaction of the session's gateway, committed: false when the operation was
// abandoned (AbortaSilencioso, the user already told) and nothing of it stayed.
bool EmTransacao(const std::function<void(TransacaoBanco&)>& grava);
// The same, started again from scratch (a fresh snapshot) while it meets another workstation's write of
// the same rows, a few times; the last time a conflict fails with its message.
bool EmTransacaoRepetindo(const std::function<void(TransacaoBanco&)>& grava, int tentativas = 6);
