#pragma once
// Loose serial operations of the serial-number screen: create, exit, return, delete and re-link serials
// of one material by hand, optionally tied to a note, a lot, a product serial or a loose movement
// document. Each serial is judged on its own and gets one line of the result listing; the writes of a
// whole run are one transaction, and every write says the situation it read, so a serial another
// workstation moved meanwhile undoes the run instead of ending in two places.
#include <QChar>
#include <QString>
#include <QStringList>

#include "shell/autorizacao_administrador.h"

#include <optional>

namespace SerieAvulsa {

// The panel as the operator left it.
struct Painel {
    QChar opA;    // 'C' create, 'S' exit, 'R' return, 'A' delete, '1' change of entry, '2' change of exit
    QChar serieA; // MAT_NS of the material
    QString mat_id;
    QString descricao;
    bool comDocumento = false;              // the document choice is shown
    bool entrada = true;                    // "Entrada por:" (else "Saída por:")
    QString opcao = QStringLiteral("Nota"); // "Nota", "Lote", "Produto", "Avulso"
    QString documento;                      // the typed document number
    QString rotulo;                         // the caption of the document field
};

// "Criação de NS Avulso de Componentes" and the like.
QString Titulo(QChar opA, QChar serieA);
// The document choice of the mode: false when hidden; `entrada` the side it names.
bool TemDocumento(QChar opA, QChar serieA, bool& entrada);
// The caption of the document field for an option.
QString RotuloDocumento(const QString& opcao);

// Appends the range to `memo` (lines already there are not repeated). `inicial` / `final` are reduced
// to digits in place; false after the message of a refused range.
bool AdicionaIntervalo(QString& inicial, QString& final, QStringList& memo);

// The document check before anything is written; false after its message. An administrator's
// authorization it needed is kept in `autorizacao`, recorded by the run's first write.
bool ConfereDocumento(const Painel& p, std::optional<Autorizacao>& autorizacao);

// Runs the operation over the serials; the result listing (company header first). A serial another
// workstation changed meanwhile, or a failed statement, is told and undoes the whole run (throws
// AbortaSilencioso).
QStringList Aplica(const Painel& p, const QStringList& memo);

} // namespace SerieAvulsa
