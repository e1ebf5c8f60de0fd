/*
 * Limits glibc malloc's arenas and trims its free memory.
 */
#include "platform/linux/FreedMemory.h"

#include <malloc.h>

namespace tovrinel::FreedMemory {

void shareOneArena()
{
    mallopt(M_ARENA_MAX, 1);
}

void giveBack()
{
    malloc_trim(0);
}

} // namespace tovrinel::FreedMemory
