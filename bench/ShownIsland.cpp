/*
 * Shows the island in a window and measures how evenly its opening motion gets frames. runEvents()
 * turns the event loop until a condition or a time limit ends it. gapsWhileOpening() first calls
 * close() to start from rest, then notes the time of each turn in which the frame clock moved on.
 */
#include "bench/ShownIsland.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tovrinel::bench {

namespace {

constexpr double openingSeconds = 0.75; // the motion takes about 0.6 s

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

} // namespace

void runEvents(double seconds, const std::function<bool()>& done, const std::function<void()>& afterTurn)
{
    QTimer limit; // an event that ends the last wait
    limit.setSingleShot(true);
    limit.start(int(seconds * 1000));
    // The condition is asked before the first turn too, so one that already holds runs no events.
    while (limit.isActive() && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (afterTurn)
            afterTurn();
    }
}

ShownIsland::ShownIsland()
{
    hosting.resize(380, 152);
    hosting.show();
    model.objectWillChange.subscribe([this] { hosted.host.invalidate(); });
}

ShownIsland::Gaps ShownIsland::gapsWhileOpening()
{
    const FrameClock& clock = model.frameClock();
    close();
    std::vector<double> frames { now() };
    double seen = clock.lastMediaTime();
    model.setExpanded(true);
    runEvents(openingSeconds, [&] { return clock.isAsleep(); }, [&] {
        if (clock.lastMediaTime() != seen) {
            seen = clock.lastMediaTime();
            frames.push_back(now());
        }
    });
    if (!clock.isAsleep())
        frames.push_back(now()); // still moving: the wait so far counts too
    Gaps gaps;
    // Frames at 0, 0.03, 0.05 and 0.09 s give a longest gap of 0.04 and a first gap of 0.03.
    for (size_t i = 1; i < frames.size(); ++i)
        gaps.longest = std::max(gaps.longest, frames[i] - frames[i - 1]);
    gaps.first = frames.size() > 1 ? frames[1] - frames[0] : gaps.longest;
    return gaps;
}

void ShownIsland::close()
{
    const FrameClock& clock = model.frameClock();
    model.setExpanded(false);
    runEvents(2, [&] { return clock.isAsleep(); });
}

} // namespace tovrinel::bench
