/*
 * Sets the end time at the first call in a loop turn; later calls in that turn measure against the
 * same end.
 */
#include "platform/qt/TurnDeadline.h"

#include <algorithm>

namespace tovrinel {

TurnDeadline::TurnDeadline(std::chrono::milliseconds length)
    : length_(length)
{
}

std::chrono::milliseconds TurnDeadline::remaining()
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (const auto turn = turn_.number(); turn != startedIn_) {
        startedIn_ = turn;
        end_ = now + length_;
    }
    return std::max(duration_cast<milliseconds>(end_ - now), milliseconds(0));
}

} // namespace tovrinel
