/*
 * Polls a condition with 10 ms sleeps between checks, testing it before looking at the deadline,
 * so even a zero margin gives it one chance.
 */
#include "tests/support/Eventually.h"

#include <thread>

namespace tovrinel::test {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds margin)
{
    const auto deadline = std::chrono::steady_clock::now() + margin;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace tovrinel::test
