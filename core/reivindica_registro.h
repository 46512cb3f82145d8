#pragma once
// The write of a row a list or a question was about, alone in a transaction of its own or inside an
// operation: the claim names what was read, so a row another workstation changed or deleted meanwhile is
// refused in words, never written over.
#include "core/transacao_banco.h"

#include <QString>
#include <QStringList>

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

// A row as a screen showed it or a question was asked about it: its key and a digest of every column it
// had then. Read it when the person sees the row (at the latest just before the question); a claim on it
// later changes the row only when none of its columns changed meanwhile.
class RegistroLido {
public:
    RegistroLido() = default;
    // Reads the row of `tabela` whose `chave` is `valorChave` (an SQL literal: a number, or TextoSQL's).
    RegistroLido(const QString& tabela, const QString& chave, const QString& valorChave);

    // The row was there when read.
    bool Existe() const { return existe_; }
    const QString& Tabela() const { return tabela_; }
    // "CHAVE=valor and <digest>=<as read>": the row, only as it was read.
    QString Condicao() const;
    // "CHAVE=valor": the row whatever became of it.
    QString PelaChave() const;

private:
    QString tabela_, chave_, valorChave_;
    QStringList resumos_; // each column's hash as read, as a condition
    bool existe_ = false;
};

// "delete from T" or "update T set ..." (without WHERE) on the row as it was read, in a transaction of its
// own: false, after MsgRegistroMudouOutraEstacao or MsgRegistroApagadoOutraEstacao, when the row changed
// or went meanwhile (or was never there).
bool ReivindicaRegistroLido(const RegistroLido& lido, const QString& comando);
// The same inside an operation: the refusal undoes the whole operation (TransacaoBanco::Recusa).
void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido, const QString& comando);
// The hash expression of each of a table's columns, as the claims compare them.
QStringList ResumosDasColunas(const QString& tabela);
