#pragma once
// The write of a row a list or a question was about, alone in a transaction of its own or inside an
// operation: the claim names what was read, so a row another workstation changed or deleted meanwhile is
// refused in words, never written over.
#include "core/transacao_banco.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// `comando` (an update or delete that names the row as it was read) must change at least one row: none
// means another workstation deleted it, or changed what the statement expects of it, meanwhile; `recusa`
// is told and false comes back, nothing written.
bool ReivindicaRegistro(const QString& comando, const QString& recusa = MsgRegistroApagadoOutraEstacao);

inline const QString MsgRegistroMudouOutraEstacao =
    QStringLiteral("O registro foi alterado em outra estação. Nada foi gravado.");
// The same for a change of a row that names the values it was read with: when nothing changed,
// `contaPelaChave` (a count of the row by its key alone) tells whether it was changed
// (MsgRegistroMudouOutraEstacao) or deleted (MsgRegistroApagadoOutraEstacao) meanwhile.
bool ReivindicaRegistroLido(const QString& comando, const QString& contaPelaChave);

// What became of a row read earlier, seen inside the claiming operation.
enum class EstadoLido { ComoLido, Mudou, Apagado };

// A row as a screen showed it or a question was asked about it: its key and every column's value as it
// was then, texts and blobs whole. Read it when the person sees the row (at the latest when the decision
// is made); a claim on it later changes the row only when none of its columns changed meanwhile.
class RegistroLido {
public:
    RegistroLido() = default;
    // Reads the row of `tabela` whose `chave` is `valorChave` (an SQL literal: a number, or TextoSQL's).
    RegistroLido(const QString& tabela, const QString& chave, const QString& valorChave);

    // The row was there when read.
    bool Existe() const { return existe_; }
    const QString& Tabela() const { return tabela_; }
    // "CHAVE=valor": the row whatever became of it.
    QString PelaChave() const;
    // Inside the operation: the row locked for it, then each column compared with what was read.
    EstadoLido Confere(TransacaoBanco& t) const;

    // For tests of two workstations: `acao` runs once, just before the next row is read.
    static void AntesDaProximaLeitura(std::function<void()> acao);

private:
    QString tabela_, chave_, valorChave_;
    QStringList colunas_;  // every stored column, in the table's order
    QVariantList valores_; // each one's value as read
    bool existe_ = false;
};

// The row as it was read, locked for the operation: otherwise the operation is refused with
// MsgRegistroMudouOutraEstacao or MsgRegistroApagadoOutraEstacao (a row never read or never there too).
void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido);
// Then "delete from T" or "update T set ..." (without WHERE) on that row.
void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido, const QString& comando);
// The same in a transaction of its own: false when refused, nothing written.
bool ReivindicaRegistroLido(const RegistroLido& lido, const QString& comando);
