#pragma once
// The workstations connected to the database with a program older than this one. The structure upkeep
// doesn't start while one is there: it would go on writing by the structure it knows. Every connection of
// this program tells its level (core/conexao.h); one that tells none is an older program, or another one.
#include <QString>
#include <QStringList>

// One line per such connection, in words: the workstation, its address, since when and what it runs; none:
// empty. Read from the engine's monitoring tables, which show every connection to the database's
// administrator (the program's user).
QStringList EstacoesDeVersaoAnterior();

// Why the upkeep didn't start, naming them.
QString MsgEstacoesDeVersaoAnterior(const QStringList& estacoes);

// While it lives, this connection tells the others it is changing the structure (ZORB_ESTRUTURA_EM_CURSO).
// Set before the upkeep looks for older workstations: a start that finds none such looks after saying who it
// is, so either the upkeep sees that start or the start sees the upkeep.
class EstruturaEmCurso {
public:
    EstruturaEmCurso();
    ~EstruturaEmCurso();
    EstruturaEmCurso(const EstruturaEmCurso&) = delete;
    EstruturaEmCurso& operator=(const EstruturaEmCurso&) = delete;
};

// Whether another connection is changing the structure now: a session started meanwhile would write by the
// structure it read.
bool EstruturaEmCursoEmOutraEstacao();
