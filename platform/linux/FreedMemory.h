#pragma once

namespace tovrinel::FreedMemory {

// One malloc arena for every thread, set before any thread starts. The island's helper
// threads allocate little and seldom; an arena each would keep its own free pages besides
// the main one's.
void shareOneArena();

// Gives the pages malloc holds free back to the system. glibc keeps them for the next
// allocation, which an island that rests for hours does not make.
void giveBack();

} // namespace tovrinel::FreedMemory
