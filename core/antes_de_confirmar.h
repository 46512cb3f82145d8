#pragma once
// What must be kept with an operation's first write and undone with it (an authorization given for the
// operation): `antes` runs inside every outermost transaction of `banco` that wrote, just before it
// commits. An empty one removes it.
#include <functional>

class TBdfb;
class TransacaoBanco;

void AntesDeConfirmarEscrita(const TBdfb& banco, std::function<void(TransacaoBanco&)> antes);
// True while something waits for `banco`'s next write: a statement on its own then runs in a transaction.
bool HaAntesDeConfirmar(const TBdfb& banco);

// A write that belongs to no operation (a wrong password counted): while one lives, `banco`'s writes
// don't carry what waits for the operation's, which goes on waiting.
class EscritaForaDaOperacao {
public:
    explicit EscritaForaDaOperacao(const TBdfb& banco);
    ~EscritaForaDaOperacao();
    EscritaForaDaOperacao(const EscritaForaDaOperacao&) = delete;
    EscritaForaDaOperacao& operator=(const EscritaForaDaOperacao&) = delete;

private:
    const TBdfb& banco_;
    std::function<void(TransacaoBanco&)> guardado_;
};
