/*
 * Ends a failed property check: prints its condition to standard error, then aborts.
 */
#include "fuzz/support/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace tovrinel::fuzz {

void propertyFailed(const char* what)
{
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

} // namespace tovrinel::fuzz
