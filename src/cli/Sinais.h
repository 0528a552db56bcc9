#pragma once
// SIGINT (Ctrl-C) and SIGTERM during a run of the command line.

namespace sped::cli {

// Blocks SIGINT and SIGTERM in this thread and in every thread started after
// it (the database engine's included, so none of them reacts on its own) and
// starts a thread that takes them: the first asks the run to stop
// (PedirInterrupcao), which it does at its next step and ends with 128 + the
// signal; a second signal, or a run still going `prazoSegundos` later, ends
// the process at once with that status. Call it first thing in main, before
// any other thread exists.
void TratarSinaisDeInterrupcao(int prazoSegundos = 5);

}  // namespace sped::cli
