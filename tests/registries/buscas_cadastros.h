#pragma once
// The search dialogs answered in tests: each search that opens takes the next answer (the row whose
// key column reads `chave`, or a cancel when `chave` is empty) and is recorded with its title, so a
// test sees which search came up. A search with no answer waiting fails the test.
#include <QString>
#include <QStringList>

#include <deque>

struct BuscaVista {
    QString classe; // TfrmLocaliza2, TfrmLocalizaCli, TfrmLocalizaMat
    QString titulo;
    QStringList chaves; // every key the search offered
    bool cadastro = false;
};

class BuscasRoteiro {
public:
    BuscasRoteiro();
    ~BuscasRoteiro();
    BuscasRoteiro(const BuscasRoteiro&) = delete;
    BuscasRoteiro& operator=(const BuscasRoteiro&) = delete;

    void Escolhe(const QString& chave) { fila_.push_back(chave); }
    void Cancela() { fila_.push_back(QString()); }
    bool Pendentes() const { return !fila_.empty(); }
    const std::deque<BuscaVista>& Vistas() const { return vistas_; }

private:
    std::deque<QString> fila_;
    std::deque<BuscaVista> vistas_;
};
