#pragma once
// Abandoning the user's operation after the user was already told why: the screen's slot wrapper
// catches it and shows nothing more, so no exception crosses Qt's event loop.

struct AbortaSilencioso {};
