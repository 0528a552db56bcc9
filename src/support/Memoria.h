#pragma once
// How the process takes its memory.

namespace sped {

// One malloc arena for every thread of the process. A run hands memory from
// thread to thread (batches of lines built on one and written on another, a
// file's bytes checked on a third) and frees much of what it held before its
// last steps; with an arena per thread, what one thread freed is not reused
// by another, and the peak grows by tens of megabytes. Call it first thing
// in main, before any thread starts.
void UmaArenaDeMemoria();

}  // namespace sped
