#pragma once
// One operation's statements committed together or not at all. While a TransacaoBanco is open on a
// gateway, every read of that gateway sees its writes and every statement of the gateway (ExecSQL,
// ExecSQLList, blobs) runs inside it, so routines written for a statement of their own join the
// operation. A second TransacaoBanco opened meanwhile joins the first: only the outermost commits.
//
// Claims between workstations: the statement that claims a row says in its WHERE the state it expects
// and Reivindica checks that it changed a row; the loser is told and the whole operation undone.
#include <QString>

#include <functional>
#include <vector>

class TBdfb;

// The refusal of a claim on a row that another workstation deleted meanwhile.
inline const QString MsgRegistroApagadoOutraEstacao =
    QStringLiteral("O registro foi apagado em outra estação.");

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
    // A statement that must change at least one row: otherwise the operation is undone, `recusa` shown
    // and AbortaSilencioso thrown.
    void Reivindica(const QString& comando, const QString& recusa);

    // Commits (the outermost; an inner one only counts itself done). A doomed or failed commit rolls
    // everything back, is shown and throws AbortaSilencioso.
    void Confirma();
    // Runs after the outermost commit (questions to the user that must not hold the rows locked).
    void AposConfirmar(std::function<void()> acao);

    // Nothing done so far may be committed.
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
    // Dooms the operation and rolls it back on the server (the outermost does), shows `mensagem`, throws.
    [[noreturn]] void Falha(const QString& mensagem);

    TBdfb& banco_;
    TransacaoBanco* externa_ = nullptr; // the outermost this one joined
    bool confirmada_ = false;
    bool condenada_ = false;
    bool iniciada_ = false;
    bool semTransacao_ = false;
    bool repete_ = false; // rolled back early and no transaction could be started again
    std::vector<std::function<void()>> apos_;
};

// `grava` in one transaction of the session's gateway, committed: false when the operation was
// abandoned (AbortaSilencioso, the user already told) and nothing of it stayed.
bool EmTransacao(const std::function<void(TransacaoBanco&)>& grava);
// The same, started again from scratch (a fresh snapshot) while it meets another workstation's write of
// the same rows, a few times; the last time a conflict fails with MsgConflitoEstacoes.
bool EmTransacaoRepetindo(const std::function<void(TransacaoBanco&)>& grava, int tentativas = 6);
