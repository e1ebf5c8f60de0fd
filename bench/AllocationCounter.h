#pragma once

#include <cstddef>

namespace tovrinel::bench {

// Heap allocations made by this process so far; the benchmark binary replaces operator new.
std::size_t allocationCount();

} // namespace tovrinel::bench
