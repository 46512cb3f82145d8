#pragma once
// The note screen's tests: the note tables emptied, the workstation's cash point forgotten, and notes
// of the list written by their state.
#include "tests/notes/nota_apoio.h"

#include <QString>

#include <optional>

class TfrmNotaS;

class TelaNotas : public BancoNota {
protected:
    // Users that create the notes, and the persons 8001 "ANA TESTE" and 8002 "BRUNO TESTE".
    static constexpr int UsuarioA = 7901;
    static constexpr int UsuarioB = 7902;

    void SetUp() override;
    void TearDown() override;

    struct Linha {
        int id;
        QString situacao = "N"; // NOT_SITUACAO
        std::optional<int> status;
        QString dh = "2024-05-20 09:00:00";
        QString atribuicoes; // more "col=valor" pairs
    };
    static void Escreve(const Linha& l);
    // The ids the screen lists, in order.
    static QList<int> Ids(const TfrmNotaS& f);
    // A column's text on the row of note `id`.
    static QString Celula(const TfrmNotaS& f, int id, const QString& campo);
};
