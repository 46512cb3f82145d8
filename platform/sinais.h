#pragma once
// SIGTERM and SIGINT turned into a call on the main loop, where the program can close its windows and
// connection as on a normal exit (a signal handler itself may do almost nothing).
#include <functional>

namespace plataforma {

// From now on SIGTERM and SIGINT call `aoFim` from the main loop of the running application.
bool EncerraComSinais(std::function<void()> aoFim);

} // namespace plataforma
