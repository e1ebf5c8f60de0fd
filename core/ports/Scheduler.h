#pragma once

#include <functional>
#include <memory>

namespace tovrinel {

class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Stops the timer for good; its action is never called again. Destroying it does the same.
    virtual void invalidate() = 0;
};

// Work on the main thread, later: the run-loop timers, main queue and main-actor tasks that
// the island relies on. All actions run on the main thread, one at a time.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Fires every interval seconds, first one interval from now; precise, no tolerance. While
    // a menu is open it does not fire; one due firing happens when the menu closes.
    virtual std::unique_ptr<RepeatingTimer> scheduleRepeating(double intervalSeconds, std::function<void()> action) = 0;
    // Runs the action once, delaySeconds from now.
    virtual void runAfter(double delaySeconds, std::function<void()> action) = 0;
    // Runs the action on a later turn of the main loop than the caller's.
    virtual void runLater(std::function<void()> action) = 0;
};

} // namespace tovrinel
