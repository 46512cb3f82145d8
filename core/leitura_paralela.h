#pragma once
// A read that runs beside the caller: a thread of its own opens a second connection to the session's
// database (Bdfb's) and reads there, so that the engine works on it while the main connection walks other
// rows. Used where a long run needs a few totals only at its end.
//
//     LeituraParalela somas([&](const QSqlDatabase& banco) { total = LeTotal(banco); });
//     ... the walk, on the main connection ...
//     somas.Conclui(); // `total` is ready; a failure of the read is thrown here
#include <QSqlDatabase>

#include <exception>
#include <functional>
#include <thread>

class LeituraParalela {
public:
    // Returns once the read sees the database as it stands now: everything it reads comes from one snapshot
    // taken here, so what this session or another workstation writes meanwhile doesn't reach it. When the
    // second connection can't be opened, `leitura` runs here on the main connection, as any read does, and
    // its failure is thrown here.
    explicit LeituraParalela(std::function<void(const QSqlDatabase& banco)> leitura);
    // Waits for a read not concluded; its failure is dropped (the caller is leaving on one of its own).
    ~LeituraParalela();
    LeituraParalela(const LeituraParalela&) = delete;
    LeituraParalela& operator=(const LeituraParalela&) = delete;

    // Waits for the read, then throws its failure here as a read on the main connection would have
    // thrown it (a failure that means the connection is lost ends the session as such).
    void Conclui();
    // Whether the read has a connection of its own.
    bool EmParalelo() const { return paralela_; }

private:
    std::function<void(const QSqlDatabase&)> leitura_;
    std::thread leitor_;
    std::exception_ptr falha_;
    bool paralela_ = false;
};
