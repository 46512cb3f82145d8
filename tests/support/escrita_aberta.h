#pragma once
// Another workstation's write held open: its statements run in a transaction of a connection of its own, on a
// thread of its own, and stay uncommitted until a statement of another connection whose text contains
// `espera` is seen waiting (the engine's monitoring tables), or until the test ends it. The test's own
// operation, run meanwhile, meets the uncommitted write as a workstation does: a claim of the same rows waits
// for it, a read never does.
//
//   EscritaAberta outra({"update notas set not_posicao='S' where not_id=7890"}, "update notas");
//   ... this workstation's operation ...
//   outra.Termina();
//   EXPECT_TRUE(outra.Esperada());
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

class EscritaAberta {
public:
    // Returns once the statements ran (uncommitted). `confirma` false: rolled back at the end instead.
    EscritaAberta(QStringList comandos, QString espera, bool confirma = true);
    ~EscritaAberta();
    EscritaAberta(const EscritaAberta&) = delete;
    EscritaAberta& operator=(const EscritaAberta&) = delete;

    // This workstation's operation is over: the write ends (committed or rolled back) if it had not.
    void Termina();
    // Some statement waited on the write before it ended.
    bool Esperada() const { return esperada_; }
    // Every statement ran; false with the first failure in Falha().
    bool Escrita() const { return escrita_; }
    QString Falha() const { return falha_; }

private:
    std::atomic<bool> terminou_ = false, esperada_ = false;
    bool escrita_ = false;
    QString falha_;
    std::thread linha_;
};
