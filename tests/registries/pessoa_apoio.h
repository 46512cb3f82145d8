#pragma once
// The persons registry's test data: a few cities and countries, the company's state and city, persons
// written straight into CLIENTE, and the search dialogs answered from a queue.
#include "tests/registries/banco_cadastros.h"

#include <QChar>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <ostream>

// Readable failures.
static inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

class Pessoas : public BancoCadastros {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct PessoaTeste {
    int id;
    QString nome;
    QString documento = {};
    QString uf = QStringLiteral("SP");
    QString ativo = QStringLiteral("S");
    QString apelido = {};
    QString cliFor = QStringLiteral("C");
    QString vendedor = QStringLiteral("N");
    int idVend = 0;
    QString cidade = QStringLiteral("CAMPINAS");
};

void InserePessoa(const PessoaTeste& p);
QString ColunaPessoa(int id, const QString& coluna);

// Answers each search dialog (person search, two-column search) with the next queued answer and keeps
// what the dialogs were asked; any other form goes to `outros`, and without it fails the test.
class Buscas {
public:
    Buscas();
    ~Buscas();
    Buscas(const Buscas&) = delete;
    Buscas& operator=(const Buscas&) = delete;

    void Responde(QChar op, int id) { fila_.push_back({op, id}); }
    bool Pendentes() const { return !fila_.empty(); }

    QStringList titulos;
    QStringList condicoes;
    std::function<int(QDialog&)> outros;

private:
    std::deque<std::pair<QChar, int>> fila_;
};

extern const QDateTime AgoraTeste;
