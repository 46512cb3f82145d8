#pragma once
// Abandoning the user's operation after the user was already told why: the screen's slot wrapper
// catches it and shows nothing more, so no exception crosses Qt's event loop.
#include <functional>

struct AbortaSilencioso {};

// The slot wrapper of every screen: runs the handler; an abandoned operation ends quietly and any other
// failure (a database error above all) is shown in the message box.
void ExecutaProtegido(const std::function<void()>& acao);
