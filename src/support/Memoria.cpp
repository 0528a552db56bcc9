/*
 * Limits the glibc allocator to a single arena with mallopt.
 */
#include "support/Memoria.h"

#include <malloc.h>

namespace sped {

void UmaArenaDeMemoria() { ::mallopt(M_ARENA_MAX, 1); }

}  // namespace sped
