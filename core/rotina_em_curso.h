#pragma once
// Whether a timer may do its work now. Timers fire wherever the screen's events run, also inside a
// routine that lets them run while it waits (the wait box painting, a call to a web server or to the tax
// authority) or that has its operation's transaction open on the session's gateway: a timer's query
// there would run inside that transaction, its write would join it, its routine could enter again the
// one under way, and a message of its own would stop the call it interrupted. The timers' slots skip
// such a tick and act at the next one.

// True while a routine is under way as said above.
bool RotinaEmCurso();

// For the life of a routine that lets the screen's events run while it works (what the wait box does);
// nested ones count.
class EventosDentroDeRotina {
public:
    EventosDentroDeRotina();
    ~EventosDentroDeRotina();
    EventosDentroDeRotina(const EventosDentroDeRotina&) = delete;
    EventosDentroDeRotina& operator=(const EventosDentroDeRotina&) = delete;
};

// Lets the screen's events run (paint, keys, a progress bar) from inside a routine: the timers that fire
// here are told a routine is under way. The one way a routine lets them run.
void ProcessaEventosDaRotina();
