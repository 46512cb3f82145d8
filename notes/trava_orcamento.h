#pragma once
// The quote's lock (NOT_MAQUINA with the server connection that wrote it, NOT_CONEXAO): one routine takes
// it by one conditional write, a guard gives it back on every way out, and every change of a quote's items
// or totals claims, in its own transaction, that the quote is still held by this workstation.
#include <QString>

class TransacaoBanco;

enum class TomadaBloqueio {
    Tomado,
    Nota,       // confirmed meanwhile: no longer a quote
    DeOutro,    // held by another workstation that is still connected
    Inexistente // the row is gone
};

// Takes the quote's lock for this workstation: the write changes the row only where it is still a quote
// and its lock is free, this workstation's, or abandoned (the connection that wrote it is gone from the
// server); `antigoPassa` lets a lock with no recorded connection on a quote dated more than two days back
// pass too (the opening for change). `maquina` gets the stored lock when refused. Nothing is shown.
TomadaBloqueio TomaBloqueioOrcamento(int not_id, bool antigoPassa = false, QString* maquina = nullptr);
// Gives the lock back when this workstation still holds it on a quote.
void LiberaBloqueioOrcamento(int not_id);

// The lock held for one operation, given back when the guard ends, whatever way the operation ends.
class TravaOrcamento {
public:
    TravaOrcamento(int not_id, bool antigoPassa = false);
    ~TravaOrcamento();
    TravaOrcamento(const TravaOrcamento&) = delete;
    TravaOrcamento& operator=(const TravaOrcamento&) = delete;

    TomadaBloqueio Resultado() const { return resultado_; }
    bool Tomada() const { return resultado_ == TomadaBloqueio::Tomado; }
    // The stored lock that refused it.
    const QString& Maquina() const { return maquina_; }

private:
    int not_id_;
    QString maquina_; // before the result, which the constructor writes it with
    TomadaBloqueio resultado_;
};

// The condition of a write that may change the note only while it is a quote held by this workstation:
// alone, and after " and " to add to a WHERE.
QString OrcamentoNestaEstacaoSQL();
QString OrcamentoDestaEstacaoSQL();
// Claims in `t`, before a change of the quote's items or totals, that it is still a quote held by this
// workstation; otherwise the operation is undone and the user told why.
void ReivindicaOrcamento(TransacaoBanco& t, int not_id);
// "update notas set <atribuicao>" on the quote while it is held by this workstation, in `t`; otherwise the
// operation is undone and the user told why (`confirmada` when it became a note).
void GravaOrcamentoDestaEstacao(TransacaoBanco& t, int not_id, const QString& atribuicao,
                                const QString& confirmada);
// The refusal, in `t`, of a write that found the quote no longer held by this workstation, naming why:
// deleted, confirmed (`confirmada` is shown), or its lock taken by another workstation.
[[noreturn]] void RecusaOrcamentoPerdido(TransacaoBanco& t, int not_id, const QString& confirmada);
